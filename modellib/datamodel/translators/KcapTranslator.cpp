/*
 * Reads and writes capability documents made of five sections, numbered 2 to 6, each tied to its
 * own settings object and filter. The contents of interest choose the sections; on import the
 * operation named by the translator or the document can narrow or change that choice. An import
 * creates the state, prescans the root, prepares the included destinations, reads the sections in
 * ascending order and reports the changes, with one sub state per section carried through the last
 * three steps. The active section number is shared by these steps and must be set before work on a
 * section starts.
 */
#include "modellib/datamodel/translators/KcapTranslator.h"

#include <utility>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IAttributeFilterCreator.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/CapabilitiesTransformer.h"
#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/XmlDocumentTemplates.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

using namespace DataModelIds;

namespace {

// Ordered by section number, from 2 for the capabilities to 6 for the current settings. The arrays
// of settings and filters use the same order, so an entry moved here alone would pair a name with
// the wrong destination.
constexpr const char16_t* kSectionNames[KcapImportState::kSections] = {
    u"capabilities-attributes", u"default-settings-attributes", u"supplemental-defaults", u"printer-defaults",
    u"current-settings"};

bool IsSection(int32_t section) noexcept
{
    return section >= KcapImportState::kFirstSection && section <= KcapImportState::kLastSection;
}

// Works on a copy because Trim changes the string in place.
CKString Trimmed(const CKString& text)
{
    CKString out(text);
    out.Trim();
    return out;
}

}  // namespace

// ---- the import state ------------------------------------------------------------------

KcapImportState::KcapImportState(AttributeTranslator* translator, const ValueId& operation,
                                 const std::vector<CKString>& requestedAttributes,
                                 std::array<SectionParts, kSections> sections)
    : m_pTranslator(translator), m_oOperation(operation), m_vRequestedAttributes(requestedAttributes)
{
    for (size_t i = 0; i < kSections; ++i)
        m_aSections[i].parts = std::move(sections[i]);
}

KcapImportState::~KcapImportState() = default;

// Turns a section number into an array index and refuses numbers outside the range: 2 gives index
// 0, 6 gives index 4, and 7 throws. The other accessors go through here, so they need no range
// test of their own.
KcapImportState::Section& KcapImportState::At(int32_t section)
{
    if (!IsSection(section))
        KOVRA_THROW(ExceptionIndexOutOfBounds, "");
    return m_aSections[static_cast<size_t>(section - kFirstSection)];
}

const KcapImportState::Section& KcapImportState::At(int32_t section) const
{
    // The cast only reuses the range test and the index arithmetic; the non-const overload changes
    // nothing itself.
    return const_cast<KcapImportState*>(this)->At(section);
}

bool KcapImportState::IsSectionIncluded(int32_t section) const
{
    return At(section).included;
}

void KcapImportState::SetSectionIncluded(int32_t section, bool included)
{
    At(section).included = included;
}

const AttributeFilter& KcapImportState::GetSectionFilter(int32_t section) const
{
    const Section& s = At(section);
    // Creating the sub state moves the filter out of the parts, so from then on the sub state is
    // the one place to find it.
    return s.state ? s.state->GetFilter() : *s.parts.filter;
}

void KcapImportState::SetSectionFilter(int32_t section, std::unique_ptr<AttributeFilter> filter)
{
    Section& s = At(section);
    // A filter can be exchanged only until the sub state exists, since the sub state has taken the
    // old one by then. Null is refused because GetSectionFilter dereferences the filter without a
    // test.
    if (s.state || !filter)
        KOVRA_THROW(ExceptionInvalidArgument, "");
    s.parts.filter = std::move(filter);
}

Settings& KcapImportState::GetSectionSettings(int32_t section) const
{
    return *At(section).parts.settings;
}

// Creates the sub state on first use and returns the same one afterwards, so what preparation
// records is still there for the import and the report. The first call also fixes the section's
// filter, so any tailoring has to come before it.
SingleSettingsImportState& KcapImportState::GetSubState(int32_t section)
{
    Section& s = At(section);
    if (!s.state)
        s.state = std::make_unique<SingleSettingsImportState>(m_pTranslator, std::move(s.parts.filter),
                                                              *s.parts.settings, *s.parts.list, *s.parts.list);
    return *s.state;
}

// Returns null for a section whose sub state was not created yet, and does not create one.
SingleSettingsImportState* KcapImportState::FindSubState(int32_t section) const
{
    return At(section).state.get();
}

// ---- the translator ----------------------------------------------------------------------

KcapTranslator::KcapTranslator(KcapContentsOfInterestEnum contents, const std::vector<CKString>& requestedAttributes,
                               const ValueId& operation, KcapFullyPopulateOnImportEnum fullyPopulate,
                               TranslatorUpgradeServices& upgradeServices, SpecialPagesServices* specialPages,
                               IAttributeFilterCreator& filterCreator, const FeaturePolicies& featurePolicies,
                               Settings& capabilities, Settings& defaultSettings, Settings& supplementalDefaults,
                               Settings& printerDefaults, Settings& currentSettings)
    : AttributeTranslatorForXml(
          [&] {
              // Runs before the members are initialised, so it may use the constructor's
              // parameters but not the members that hold them. The built-in filter steps in when
              // the creator supplies none.
              std::unique_ptr<AttributeFilter> all =
                  filterCreator.CreateAttributeFilter(FPE_ALL_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
              if (!all)
                  all = std::make_unique<AllFeaturesAttributeFilter>(&featurePolicies, IOECONTEXT_INCLUSIVE,
                                                                     AttributeFilter::E_EXCLUDE_UNSPECIFIED);
              return all;
          }(),
          filterCreator, featurePolicies, upgradeServices, specialPages, false),
      m_eContents(contents), m_vRequestedAttributes(requestedAttributes), m_oOperation(operation),
      m_eFullyPopulate(fullyPopulate), m_rFilterCreator(filterCreator), m_rFeaturePolicies(featurePolicies),
      m_aSectionSettings{&capabilities, &defaultSettings, &supplementalDefaults, &printerDefaults, &currentSettings}
{
    // These calls read the filter creator and the feature policies from members, which is why they
    // stand in the body, after the initialiser list.
    m_aSectionFilters[Index(2)] = MakeSectionFilter(FPE_DEVCAP_FEATURES, IOECONTEXT_INCLUSIVE);
    m_aSectionFilters[Index(3)] = MakeSectionFilter(FPE_DEVDEFAULTS_FEATURES, IOECONTEXT_INCLUSIVE);
    m_aSectionFilters[Index(4)] = MakeSectionFilter(FPE_DEVDEFAULTS_FEATURES, IOECONTEXT_INCLUSIVE);
    m_aSectionFilters[Index(5)] = MakeSectionFilter(FPE_DEVDEFAULTS_FEATURES, IOECONTEXT_INCLUSIVE);
    // The stock contents limit the current settings to their own stock list, so that importing a
    // stock file does not reach the other settings. Every other contents value takes all features.
    const FeaturesParticipatingInFormatEnum current = contents == EKCAP_PRINTER_STOCKS ? FPE_PRINTER_STOCK_LIST_FEATURES
                                                      : contents == EKCAP_USER_STOCKS  ? FPE_USER_STOCK_LIST_FEATURES
                                                                                       : FPE_ALL_FEATURES;
    m_aSectionFilters[Index(6)] = MakeSectionFilter(current, IOECONTEXT_EXCLUSIVE);
}

KcapTranslator::~KcapTranslator() = default;

// Asks the creator first and falls back to the standard filter for the format; if both give
// nothing it throws, so callers can use the result untested. Whichever source supplied the filter,
// unspecified values are excluded afterwards.
std::unique_ptr<AttributeFilter> KcapTranslator::MakeSectionFilter(FeaturesParticipatingInFormatEnum format,
                                                                   IncludeOrExcludeContextsEnum contexts) const
{
    std::unique_ptr<AttributeFilter> filter = m_rFilterCreator.CreateAttributeFilter(format, contexts, IOEFE_INCLUSIVE);
    if (!filter)
        filter = CreateAttributeFilterForFormat(&m_rFeaturePolicies, m_rFeaturePolicies.GetMode(), format, contexts,
                                                IOEFE_INCLUSIVE);
    if (!filter)
        KOVRA_THROW(ExceptionOutOfMemory, "");
    filter->SetUnspecifiedValuesClass(AttributeFilter::E_EXCLUDE_UNSPECIFIED);
    return filter;
}

CKString KcapTranslator::GetDebugDisplayString(KcapContentsOfInterestEnum contents)
{
    switch (contents) {
    case EKCAP_DRIVER:
        return CKString(u"EKCAP_DRIVER");
    case EKCAP_PRINTER:
        return CKString(u"EKCAP_PRINTER");
    case EKCAP_PRINTER_STOCKS:
        return CKString(u"EKCAP_PRINTER_STOCKS");
    case EKCAP_USER_STOCKS:
        return CKString(u"EKCAP_USER_STOCKS");
    case EKCAP_KSDF:
        return CKString(u"EKCAP_KSDF");
    }
    // Reached only by a value that matches none of the cases.
    return CKString(u"UNKNOWN!");
}

CKString KcapTranslator::GetDebugDisplayStringForFullyPopulatePolicy(KcapFullyPopulateOnImportEnum policy)
{
    switch (policy) {
    case EKCAP_FULLY_POPULATE_ON_IMPORT:
        return CKString(u"EKCAP_FULLY_POPULATE_ON_IMPORT");
    case EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT:
        return CKString(u"EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT");
    }
    return CKString(u"UNKNOWN!");
}

// A number outside 2 to 6 gives an empty name instead of an exception, so a caller that builds an
// element from it has to test the number first, as GetParentNode does.
CKString KcapTranslator::GetSectionElementName(int32_t section)
{
    return IsSection(section) ? CKString(kSectionNames[Index(section)]) : CKString();
}

// Gives the default choice of sections for a contents value. EKCAP_PRINTER, for example, takes the
// capabilities (2) and the printer defaults (5). EKCAP_KSDF leaves the switch and shares the last
// line with values that match no case: capabilities and current settings.
bool KcapTranslator::IsSectionOfContents(KcapContentsOfInterestEnum contents, int32_t section)
{
    switch (contents) {
    case EKCAP_DRIVER:
        return section == 2 || section == 3 || section == 4;
    case EKCAP_PRINTER:
        return section == 2 || section == 5;
    case EKCAP_PRINTER_STOCKS:
    case EKCAP_USER_STOCKS:
        return section == 6;
    case EKCAP_KSDF:
        break;
    }
    return section == 2 || section == 6;
}

// Holds the per-section export settings. The conversion is also used by the import, so changing it
// here changes how a section is read back as well as how it is written. The default branch serves
// section 6.
KcapTranslator::SectionExport KcapTranslator::GetSectionExportArguments(int32_t section)
{
    switch (section) {
    case 2:
        return {E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION,
                true, false};
    case 3:
        return {E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS, E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS, true, false};
    case 4:
    case 5:
        return {E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS, E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS, true, true};
    default:
        return {E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS, E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, true, true};
    }
}

// ---- export ---------------------------------------------------------------------------------

void KcapTranslator::ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const
{
    auto* kcap = dynamic_cast<KcapDomDocument*>(&document);
    // A document of another class cannot carry the current section number, so nothing is written
    // to it.
    if (!kcap)
        return;
    for (int32_t section = KcapImportState::kFirstSection; section <= KcapImportState::kLastSection; ++section) {
        if (!IsSectionOfContents(m_eContents, section))
            continue;
        ExecutionContextLifetime context(new BasicExecutionContext(
            ECIE_KCAP_TRANSLATOR, __FILE__, u"KcapTranslator::ExportToDomDocument", __LINE__, false, CKString()));
        // Set before the export of the list, because GetParentNode reads the number back from the
        // document to choose the section element for top-level attributes.
        kcap->SetCurrentCapabilitySection(section);
        m_iActiveSection = section;
        const Settings& settings = *m_aSectionSettings[Index(section)];
        const SectionExport args = GetSectionExportArguments(section);
        ExportAttributeList(settings, GetListOfAttributesFromSettings(settings), *m_aSectionFilters[Index(section)],
                            FeatureIdWithContext(), document, root, args.conversion, args.expansion, args.topLevel,
                            args.closeCategories);
    }
}

// Nested attributes stay under the parent they were given. Top-level ones go under the element of
// the current section, which is created on first need and found again for the attributes that
// follow.
XmlDomElement KcapTranslator::GetParentNode(KovraDomDocument& document, XmlDomElement& parent, bool topLevel,
                                            const AttributeId&) const
{
    auto* kcap = dynamic_cast<KcapDomDocument*>(&document);
    if (!topLevel || !kcap)
        return parent;
    const int32_t section = kcap->GetCurrentCapabilitySection();
    if (!IsSection(section))
        KOVRA_THROW_KPIF(26, "");
    return kcap->GetOrCreateCategoryElement(parent, GetSectionElementName(section), 1);
}

// The class matters: the export and GetParentNode cast the document to KcapDomDocument, and with
// another class the export would write nothing.
std::unique_ptr<KovraDomDocument> KcapTranslator::CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                                         bool layout) const
{
    return std::make_unique<KcapDomDocument>(std::move(document), layout);
}

void KcapTranslator::GetXmlValidationDetails(bool& validate, CKString& location) const
{
    validate = false;
    location = CKString();
}

void KcapTranslator::GetXmlTemplate(ByteBuffer& out) const
{
    XmlDocumentTemplates::GetKcapTemplate(out);
}

KindOfDriverDataEnum KcapTranslator::GetKindOfDriverData() const
{
    return KIND_OF_DRIVER_DATA_KSDF;
}

// Compares the trimmed node name with all five section names, whatever the contents of interest
// are. A section that this translator does not import is therefore still recognised as a category.
bool KcapTranslator::IsDocumentCategory(const XmlDomNode& node) const
{
    if (!node.isElement())
        return false;
    const CKString name = Trimmed(node.getNodeName());
    for (const char16_t* section : kSectionNames)
        if (name == section)
            return true;
    return false;
}

// ---- import ---------------------------------------------------------------------------------

std::unique_ptr<ImportState> KcapTranslator::CreateImportState(std::unique_ptr<AttributeFilter>)
{
    // The filter passed in is not used, since each section brings its own. The filters are cloned,
    // so the prescan can exchange one for this import while the translator keeps its own for the
    // next import or export.
    std::array<KcapImportState::SectionParts, KcapImportState::kSections> parts;
    for (size_t i = 0; i < KcapImportState::kSections; ++i) {
        Settings& settings = *m_aSectionSettings[i];
        parts[i] = {m_aSectionFilters[i]->Clone(), &settings, &GetListOfAttributesFromSettings(settings)};
    }
    auto state = std::make_unique<KcapImportState>(this, m_oOperation, m_vRequestedAttributes, std::move(parts));
    // The starting choice, taken from the contents of interest; the prescan may still override it
    // for the operation found.
    for (int32_t section = KcapImportState::kFirstSection; section <= KcapImportState::kLastSection; ++section)
        state->SetSectionIncluded(section, IsSectionOfContents(m_eContents, section));
    return state;
}

std::unique_ptr<SettingIdWithContext> KcapTranslator::GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                                    const AttributeId& id,
                                                                                    bool mapCpssContext, bool)
{
    // The child id is built by the settings of the active section, so a stale section number would
    // resolve it against the wrong settings object.
    return m_aSectionSettings[Index(m_iActiveSection)]->CreateChildSettingId(parent, id, mapCpssContext);
}

// Tailors the state to the document before anything is prepared: it refuses foreign roots, settles
// the operation and the requested names, and for two operations replaces the filters and the
// choice of sections. It has to run before the first GetSubState call, because SetSectionFilter
// throws once a sub state exists.
void KcapTranslator::PrescanDomTreeToTailorImport(XmlDomDocument&, XmlDomNode& root,
                                                  const DriverVersionAttributes& version, ImportState& baseState)
{
    auto* state = dynamic_cast<KcapImportState*>(&baseState);
    if (!state)
        return;
    // Another kind of document (a job ticket, say) holds no section, and
    // the preparation that follows would empty the destinations: it is
    // refused as a document without a capability-document root. A device's
    // attribute answer (root "GetPrinterElementsResponse") carries the same
    // sections and is read by the device's contents.
    const CKString rootName = root.isElement() ? Trimmed(root.getNodeName()) : CKString();
    if (rootName != u"kcap" && !(m_eContents == EKCAP_KSDF && rootName == u"GetPrinterElementsResponse"))
        KOVRA_THROW_KPIF(MicrosoftXmlParser::kParseCodeEmptyDocument, "");

    // 1, 2: the operation and the names asked for, the document's when the
    // translator has none.
    ValueId operation = m_oOperation;
    // The translator's own operation wins; the document's is used only when the translator's is
    // unspecified. The requested names follow the same rule, with an empty list as the sign that
    // none were given.
    if (operation.GetValueEnum() == kOperationUnspecified)
        operation = version.GetOperationId();
    state->SetOperation(operation);
    std::vector<CKString> names = m_vRequestedAttributes;
    if (names.empty())
        names = version.GetRequestedAttributesAsStrings();
    const std::vector<SharedPtr<AttributeId>> ids = DriverVersionAttributes::ProcessRequestedAttributeStringsToGetIds(
        names, version.GetUnsupportedRequestedAttributesAsStrings());
    state->GetRequestedAttributes() = names;

    CustomAttributeFilter::IdVector features;
    CustomAttributeFilter::IdVector capabilities;
    std::vector<FeatureId> featureList;
    // Sorts the ids by kind, because features select from the current settings and capabilities
    // from the capabilities section. Null entries and ids of other kinds are dropped.
    for (const SharedPtr<AttributeId>& id : ids) {
        if (!id)
            continue;
        if (id->GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
            features.emplace_back(id->Clone().release());
            featureList.push_back(static_cast<const FeatureId&>(*id));
        } else if (id->GetAttributeIdType() == AttributeId::E_CAPABILITY_ID) {
            capabilities.emplace_back(id->Clone().release());
        }
    }

    if (operation.GetValueEnum() == kOperationGetJobs) {
        // 3: a get-jobs answer carries jobs: the current settings only.
        std::unique_ptr<AttributeFilter> made =
            m_rFilterCreator.CreateAttributeFilter(FPE_GET_JOBS_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        // Ownership moves in two steps: the new pointer takes the cast object, then the old one
        // lets go of it. If the creator returned another filter class the cast gives null, the old
        // pointer keeps and later destroys that object, and a filter of the needed class is made
        // instead.
        std::unique_ptr<GetJobsAttributeFilter> jobs(dynamic_cast<GetJobsAttributeFilter*>(made.get()));
        if (jobs)
            made.release();
        else
            jobs = std::make_unique<GetJobsAttributeFilter>(&m_rFeaturePolicies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
        jobs->SetUnspecifiedValuesClass(AttributeFilter::E_EXCLUDE_UNSPECIFIED);
        jobs->AddImportRootAttributes({FeatureId(FEATURE_PRINTER_URI)});
        // Without requested features the filter keeps its own choice of job attributes; an empty
        // list is not passed on.
        if (!featureList.empty()) {
            jobs->AddExportJobAttributes(featureList);
            jobs->AddImportJobAttributes(featureList);
        }
        state->SetSectionFilter(6, std::move(jobs));
        // Overrides the contents of interest in both directions. With EKCAP_PRINTER, which starts
        // with sections 2 and 5, those two are switched off and section 6 is switched on.
        for (int32_t section = KcapImportState::kFirstSection; section <= KcapImportState::kLastSection; ++section)
            state->SetSectionIncluded(section, section == 6);
        return;
    }
    if (operation.GetValueEnum() == kOperationGetPrinterAttributes) {
        // 4: the features asked for into the current settings, the
        // capabilities asked for into the capabilities; nothing else.
        const auto custom = [this](const CustomAttributeFilter::IdVector& selection) {
            std::unique_ptr<AttributeFilter> made =
                m_rFilterCreator.CreateAttributeFilter(FPE_CUSTOM_FEATURES, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
            std::unique_ptr<CustomAttributeFilter> filter(dynamic_cast<CustomAttributeFilter*>(made.get()));
            if (filter)
                made.release();
            else
                filter = std::make_unique<CustomAttributeFilter>(&m_rFeaturePolicies, IOECONTEXT_INCLUSIVE,
                                                                 IOEFE_INCLUSIVE);
            filter->SetUnspecifiedValuesClass(AttributeFilter::E_EXCLUDE_UNSPECIFIED);
            filter->SetExportSelection(selection, 2, true, 1, true);
            filter->SetImportSelection(selection, 2, true, 1, true);
            return filter;
        };
        if (!features.empty())
            state->SetSectionFilter(6, custom(features));
        // Inclusion follows the request and not the contents of interest. Two features and no
        // capability give section 6 alone; if no name leads to an id of either kind, no section is
        // included and the later steps touch no destination.
        state->SetSectionIncluded(6, !features.empty());
        if (!capabilities.empty())
            state->SetSectionFilter(2, custom(capabilities));
        state->SetSectionIncluded(2, !capabilities.empty());
        for (int32_t section : {3, 4, 5})
            state->SetSectionIncluded(section, false);
    }
    // 5: any other operation keeps what the contents of interest chose.
}

// Readies each included destination before the document is read. This is the step that creates the
// sub states, so the sections' filters are final from here on.
void KcapTranslator::PrepareDestinationForImport(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                                 ImportState& baseState)
{
    auto* state = dynamic_cast<KcapImportState*>(&baseState);
    if (!state)
        return;
    for (int32_t section = KcapImportState::kFirstSection; section <= KcapImportState::kLastSection; ++section) {
        if (!state->IsSectionIncluded(section))
            continue;
        m_iActiveSection = section;
        SingleSettingsImportState& sub = state->GetSubState(section);
        // The clearing comes before the general preparation and only with full population, where
        // the document replaces everything held. Otherwise the old capabilities stay, subject to
        // the general preparation below.
        if (section == 2 && m_eFullyPopulate == EKCAP_FULLY_POPULATE_ON_IMPORT)
            ClearCapabilitiesForImport(sub);
        PrepareAttributeListForImport(sub.GetFilter(), source, action, sub, FeatureIdWithContext(),
                                      sub.GetListToPrepare(), false, false);
    }
}

void KcapTranslator::ClearCapabilitiesForImport(SingleSettingsImportState& sub)
{
    // The document describes the device completely: what the capabilities
    // held before goes. The lists of features are remembered first, so that
    // the report names the features that were lost; every setting removed
    // is reported as changed.
    Settings& capabilities = sub.GetDestination();
    ListOfAttributes& root = sub.GetRoot();
    SetOfSettingIds held;
    // The ids are collected before the deletion, since afterwards the root no longer shows what it
    // held. They serve twice: to find the lists of features now, and to report the removed
    // settings later.
    capabilities.CollectSettingIds(FeatureIdWithContext(), root, held);
    for (const auto& id : held) {
        if (!Settings::IsListOfFeaturesCapabilityId(*id))
            continue;
        // The value is read in place, so this loop has to finish before the attributes are
        // deleted. A list capability whose value is not a list is passed over.
        const AttributeValue* value = capabilities.FindValue(root, *id, nullptr);
        if (value && value->IsList())
            PrepareToImportListOfFeatures(sub, *id, value->GetListValue());
    }
    root.DeleteAllAttributes();
    // The caches were built from the lists just deleted and would go on answering with them.
    capabilities.GetFeatureListCaches().Clear();
    for (const auto& id : held)
        sub.RecordValueChanged(*id);
    if (IListOfFeaturesNotifier* notifier = capabilities.GetSettingsContext().GetListOfFeaturesNotifier())
        notifier->ClearSupportedAnswers();
}

void KcapTranslator::ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                                   const DriverVersionAttributes& version,
                                                   SourceOfTranslatorDataEnum source,
                                                   ImportListOfValuesActionEnum action, ImportState& baseState)
{
    auto* state = dynamic_cast<KcapImportState*>(&baseState);
    if (!state)
        return;
    // Ascending order puts the capabilities first, so they are imported and, if asked for,
    // completed before sections 3 to 6 are read.
    for (int32_t section = KcapImportState::kFirstSection; section <= KcapImportState::kLastSection; ++section) {
        if (!state->IsSectionIncluded(section))
            continue;
        TryToImportDomTreeIntoAnAttributeList(document, root, version, source, action, *state, section);
        if (section != 2)
            continue;
        // Answers given before the import no longer hold.
        if (IListOfFeaturesNotifier* notifier =
                state->GetSectionSettings(2).GetSettingsContext().GetListOfFeaturesNotifier())
            notifier->ClearSupportedAnswers();
        // Also runs when the document has no capabilities element, since the section import
        // returns early in that case without telling its caller.
        if (m_eFullyPopulate == EKCAP_FULLY_POPULATE_ON_IMPORT)
            FullyPopulateCapabilities();
    }
}

// Imports one section through the sub state made during preparation. A section missing from the
// document is no error: the method returns, and the section's destination keeps the state that
// preparation gave it.
void KcapTranslator::TryToImportDomTreeIntoAnAttributeList(XmlDomDocument& document, XmlDomNode& root,
                                                           const DriverVersionAttributes& version,
                                                           SourceOfTranslatorDataEnum source,
                                                           ImportListOfValuesActionEnum action, KcapImportState& state,
                                                           int32_t section)
{
    m_iActiveSection = section;
    SingleSettingsImportState& sub = state.GetSubState(section);
    const CKString name = GetSectionElementName(section);
    // A direct child of the root is preferred; the search through deeper levels is for documents
    // that wrap their sections in further elements.
    XmlDomNodePtr element = root.FindNamedChildElementNode(name);
    if (!element)
        element = root.FindNamedChildElementNodeRecursive(name, 0);
    if (!element)
        return;
    // The source version is passed on only when this section's settings have upgrade services, and
    // before the tree is imported, so that it is in place while values are read.
    Settings& settings = sub.GetDestination();
    if (settings.GetSettingsContext().GetUpgradeServices())
        GetUpgradeServices().SetSourceDriverVersionAttributes(version);
    // The section's conversion both ways: the capabilities of a collection's
    // members are written under its context feature and read back under
    // the collection itself.
    ImportDomTree(sub.GetFilter(), source, action, GetSectionExportArguments(section).conversion, sub,
                  sub.GetRootContext(), document, *element, sub.IsRootUnspecified(), sub.IsRootUnspecified(), false,
                  sub.GetRoot());
    // Both calls come after the tree import because they work on what it left in the sub state.
    UnspecifyTheseParents(source, action, sub);
    FinishImport(sub);
}

void KcapTranslator::ReportImportChanges(ImportState& baseState)
{
    auto* state = dynamic_cast<KcapImportState*>(&baseState);
    if (!state)
        return;
    for (int32_t section = KcapImportState::kFirstSection; section <= KcapImportState::kLastSection; ++section) {
        if (!state->IsSectionIncluded(section))
            continue;
        // Looks the sub state up without creating it, so a section that was never prepared has
        // nothing to report. Copies made by the full population are not in these states; the
        // transformer reports them itself.
        if (SingleSettingsImportState* sub = state->FindSubState(section)) {
            m_iActiveSection = section;
            // The class name in the call is essential. Without it the call would come back to this
            // override, which finds no KcapImportState in a single section's state and would
            // return without reporting.
            AttributeTranslatorForXml::ReportImportChanges(*sub);
        }
    }
}

// ---- full population ----------------------------------------------------------------------

CapabilitiesManager* KcapTranslator::FindCapabilitiesManager() const
{
    Settings& capabilities = *m_aSectionSettings[Index(2)];
    if (auto* manager = dynamic_cast<CapabilitiesManager*>(capabilities.GetSettingsContext().GetListOfFeaturesNotifier()))
        if (&manager->GetCapabilitiesSettings() == &capabilities)
            return manager;
    // The policies are held as const, while the population needs a manager it can change, hence
    // the cast.
    auto* manager = dynamic_cast<CapabilitiesManager*>(const_cast<FeaturePolicies*>(&m_rFeaturePolicies));
    if (manager && &manager->GetCapabilitiesSettings() == &capabilities)
        return manager;
    return nullptr;
}

void KcapTranslator::FullyPopulateCapabilities()
{
    CapabilitiesManager* manager = FindCapabilitiesManager();
    // No matching manager is not treated as a failure: the imported capabilities stay as read, and
    // the debug message is the only sign that they were not completed.
    if (!manager) {
        DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDataModel,
                                          u"KcapTranslator: the capabilities belong to no capabilities manager; "
                                          u"they are not completed");
        return;
    }
    // The transformer is built for a single run on the same settings that section 2 was imported
    // into.
    CapabilitiesTransformer transformer(*manager, *m_aSectionSettings[Index(2)]);
    transformer.FullyPopulateCapabilities();
}
