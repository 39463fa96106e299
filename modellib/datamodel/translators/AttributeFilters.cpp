/*
 * Decides, setting by setting, whether an attribute of the data model takes part when settings are
 * exported to or imported from a given format. CreateAttributeFilterForFormat turns a format
 * number into a concrete filter, which is then asked through IsIncludedOnExport and
 * IsIncludedOnImport. The kinds built on StandardAttributeFilter pass both calls to StandardTest,
 * which combines the kind's own Selects with the shared context rule and then applies the
 * inclusive or exclusive sense. The all-features kind uses the context rule alone, and the custom
 * kind runs its own test over selections that the caller sets beforehand. Most of the knowledge
 * about single features is held by FeaturePolicies; where a kind needs it and has none, its
 * Selects treats the setting as not selected.
 */
#include "modellib/datamodel/translators/AttributeFilters.h"

#include <new>
#include <utility>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/vocabulary/FeatureIds.h"

using namespace DataModelIds;

namespace {

// The table is made out of line: the test of the filters' every call stays
// a load and a compare.
[[gnu::noinline]] std::vector<uint8_t> MakeVocabularyFeatureKinds()
{
    // One slot more than the highest number, so that a feature number is its own index, the last
    // one included. Slots that the loop does not reach or fill keep E_VOCABULARY_NO_FEATURE.
    std::vector<uint8_t> table(static_cast<size_t>(kLastGeneratedPublicFeatureEnum) + 1, E_VOCABULARY_NO_FEATURE);
    for (int32_t n = FEATURE_JOB_LEVEL + 1; n <= kLastGeneratedPublicFeatureEnum; ++n) {
        const auto id = static_cast<tagFeatureEnum>(n);
        // Existence is checked before a FeatureId is asked about its context. A gap in the
        // numbering therefore stays E_VOCABULARY_NO_FEATURE, which PassesContextRule lets through
        // because it is not the context kind.
        if (FeatureId::DoesFeatureIdExist(id))
            table[static_cast<size_t>(n)] = FeatureId(id).IsCpssContextFeature() ? E_VOCABULARY_CPSS_CONTEXT_FEATURE
                                                                                  : E_VOCABULARY_FEATURE_OUTSIDE_CONTEXTS;
    }
    return table;
}

} // namespace

// Hands out the bare table without its length, so the caller has to check the range: valid indexes
// run from 0 to kLastGeneratedPublicFeatureEnum. The pointer can be kept, as the vector is const
// and never resized after it is built.
const uint8_t* VocabularyFeatureKinds()
{
    // A function-local static is built once, on the first call, and C++ makes simultaneous first
    // calls wait for it. Later calls find the finished table.
    static const std::vector<uint8_t> kinds = MakeVocabularyFeatureKinds();
    return kinds.data();
}

namespace {

bool IsFeatureSetting(const SettingIdWithContext& setting)
{
    return setting.GetSetting().GetAttributeIdType() == AttributeId::E_FEATURE_ID;
}

// Reads the number from the leaf without looking at the id type or at the parents. The same
// feature under two different parents gives the same number, so the sets tested with it cannot
// tell such places apart.
int32_t OwnFeatureEnum(const SettingIdWithContext& setting)
{
    return setting.GetSetting().GetFeatureEnum();
}

// The parent of a setting, as the slot of the parent asks it; empty at the root.
std::unique_ptr<SettingIdWithContext> ParentOf(const SettingIdWithContext& setting)
{
    // The parent is asked for only when there is one, so a null result means the root. The
    // exclusive tests rely on this to end their climb.
    if (!setting.HasSettingParent())
        return nullptr;
    return setting.GetSettingParent();
}

// Stores plain int32_t numbers, the form in which OwnFeatureEnum delivers them for lookup. A
// feature named twice is kept once.
std::set<int32_t> MakeSet(std::initializer_list<tagFeatureEnum> features)
{
    std::set<int32_t> result;
    for (tagFeatureEnum feature : features)
        result.insert(feature);
    return result;
}

// Set A of the default settings.
std::set<int32_t> DefaultSettingsListed()
{
    return MakeSet({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_KDRV_APPLICATION_COL, FEATURE_FEED_ORIENTATION,
                    FEATURE_KDRV_MSDEVCAP_INPUT_TRAY, FEATURE_KDRV_LANFAX_FIRSTTIME, FEATURE_KDRV_PRINT_KPIF,
                    FEATURE_MAX_RECIPIENTS_COL_SUPPORTED, FEATURE_KDRV_LANFAX_REMOVE_RECIPIENT_PROMPT,
                    FEATURE_KDRV_LANFAX_PERSIST_RECIPIENTS, FEATURE_KDRV_LANFAX_ADD_DUPLICATE_RECIPIENTS_PROMPT,
                    FEATURE_KDRV_LANFAX_PERSIST_COVERSHEET_NOTES, FEATURE_JOB_PASSWORD, FEATURE_SAVE_PASSWORD});
}

// Set A without the effective collection and the first-time flag.
std::set<int32_t> SavedSettingsListed()
{
    // Derived from the default list rather than written out again, so a feature added there is
    // listed for saved settings too unless it is erased here. Of the thirteen names, eleven
    // remain.
    std::set<int32_t> listed = DefaultSettingsListed();
    listed.erase(FEATURE_KDRV_EFFECTIVE_COL);
    listed.erase(FEATURE_KDRV_LANFAX_FIRSTTIME);
    return listed;
}

}  // namespace

// ---- base ------------------------------------------------------------------------

bool AttributeFilter::PassesContextRule(const SettingIdWithContext& setting) const
{
    // Contexts matter only to a filter that excludes them. Under any other context rule every
    // setting passes without a look at its keys.
    if (m_eContexts != IOECONTEXT_EXCLUSIVE)
        return true;
    // The leaf setting read from the key's entries: a vocabulary feature is
    // answered from the table of context features, a capability passes.
    const SettingIdWithContext::ComparisonKeyVector& keys = setting.GetComparisonKeys();
    // Walks from the last key to the first, and the first capability or feature key met decides.
    // Keys of other kinds are stepped over: for a feature key followed by one of another kind, the
    // feature decides. The decrement sits inside the condition because i is unsigned; with three
    // keys the body sees 2, 1, 0, and with none it does not run.
    for (uint32_t i = keys.size(); i-- > 0;) {
        const uint64_t key = keys[i];
        if (SettingIdWithContext::IsCapabilityKey(key))
            return true;
        if (!SettingIdWithContext::IsFeatureKey(key))
            continue;
        const int32_t feature = SettingIdWithContext::FeatureOfKey(key);
        // Both bounds have to hold before the table is read, as the upper one keeps the index
        // inside it. Only the context kind fails the rule; E_VOCABULARY_NO_FEATURE passes just
        // like a feature outside the contexts.
        if (feature > FEATURE_JOB_LEVEL && feature <= kLastGeneratedPublicFeatureEnum)
            return VocabularyFeatureKinds()[feature] != E_VOCABULARY_CPSS_CONTEXT_FEATURE;
        // A feature number beyond the table's range cannot be answered here. Leaving the loop,
        // instead of going on to the parent's key, makes the code below ask the leaf setting
        // itself.
        break;
    }
    const SettingId& own = setting.GetSetting();
    // The type check must come before the cast below, which is valid only for a feature id.
    // Settings of other types have no context to exclude and pass.
    if (own.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return true;
    return !static_cast<const FeatureId&>(own).IsCpssContextFeature();
}

// The same rule for an id that stands alone, without a path. There are no comparison keys to read,
// so the feature is asked directly and the table is not used.
bool AttributeFilter::PassesContextRuleForName(const AttributeId& named) const
{
    if (m_eContexts != IOECONTEXT_EXCLUSIVE || named.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return true;
    return !static_cast<const FeatureId&>(named).IsCpssContextFeature();
}

// The null test comes first because the return statement dereferences the policies. The job root
// is never reported as a managed parent, and a context feature is refused when the filter excludes
// contexts.
bool AttributeFilter::IsManagedContextParent(const SettingIdWithContext& setting) const
{
    if (!m_pFeaturePolicies || !IsFeatureSetting(setting) || setting.IsFeatJob())
        return false;
    return m_pFeaturePolicies->IsManagedParent(FeatureIdWithContext(setting)) && PassesContextRule(setting);
}

bool AttributeFilter::IsManagedAndContextParent(const SettingIdWithContext& setting) const
{
    // The order matters: IsManagedContextParent returns false when there are no policies, and the
    // short circuit then keeps the right side from dereferencing a null pointer.
    return IsManagedContextParent(setting) && m_pFeaturePolicies->IsContextParent(FeatureIdWithContext(setting));
}

// ---- standard test -----------------------------------------------------------------

bool StandardAttributeFilter::StandardTest(const SettingIdWithContext& setting, bool import) const
{
    bool selected;
    // A feature must be selected by its kind and also pass the context rule. Another setting is
    // tested only if the filter covers all settings; otherwise NonFeatureAnswer is final and the
    // inclusive or exclusive sense below is not applied to it.
    if (IsFeatureSetting(setting))
        selected = Selects(setting, import) && PassesContextRule(setting);
    else if (CoversAllSettings())
        selected = Selects(setting, import);
    else
        return NonFeatureAnswer();
    if (IsInclusive())
        return selected;
    // From here on the filter is exclusive. Whatever is not selected stays in, and that includes a
    // feature which the kind selects but the context rule refuses.
    if (!selected)
        return true;
    // A selected setting is left out only if its parent is left out as well. Take B below A, both
    // features: with only B selected, A answers true and B stays in; with both selected, A is the
    // root and answers false, so B is left out too. A single included ancestor thus keeps the
    // chain below it.
    std::unique_ptr<SettingIdWithContext> parent = ParentOf(setting);
    if (!parent)
        return false;
    // The parent is asked through the public method of the same direction, so an override of that
    // method applies to ancestors too. The climb ends because each step is one level nearer the
    // root. The methods here leave the second argument unnamed and do not use it.
    return import ? IsIncludedOnImport(*parent, true) : IsIncludedOnExport(*parent, true);
}

bool StandardAttributeFilter::IsIncludedOnExport(const SettingIdWithContext& setting, bool) const
{
    return StandardTest(setting, false);
}

bool StandardAttributeFilter::IsIncludedOnImport(const SettingIdWithContext& setting, bool) const
{
    return StandardTest(setting, true);
}

// ---- all features ------------------------------------------------------------------

AllFeaturesAttributeFilter::AllFeaturesAttributeFilter(const FeaturePolicies* policies,
                                                       IncludeOrExcludeContextsEnum contexts,
                                                       int32_t unspecifiedValuesClass)
    : AttributeFilter(policies, contexts, IOEFE_INCLUSIVE, unspecifiedValuesClass,
                      contexts != IOECONTEXT_EXCLUSIVE && unspecifiedValuesClass == E_INCLUDE_UNSPECIFIED)
{
}

// Neither the policies nor the inclusive or exclusive sense has a say; the constructor fixes the
// sense to inclusive. With contexts not excluded, this is true for every setting.
bool AllFeaturesAttributeFilter::IsIncludedOnExport(const SettingIdWithContext& setting, bool) const
{
    return PassesContextRule(setting);
}

bool AllFeaturesAttributeFilter::IsIncludedOnImport(const SettingIdWithContext& setting, bool) const
{
    return PassesContextRule(setting);
}

// Clone has to name the concrete class, since copying through a base would lose the kind and its
// members. The caller owns the copy. A std::bad_alloc leaves this method as an exception, whereas
// CreateAttributeFilterForFormat turns it into null. The same goes for the Clone methods of the
// other kinds.
std::unique_ptr<AttributeFilter> AllFeaturesAttributeFilter::Clone() const
{
    return std::make_unique<AllFeaturesAttributeFilter>(*this);
}

// ---- kinds with a list of their own features ---------------------------------------

ListedFeaturesAttributeFilter::ListedFeaturesAttributeFilter(const FeaturePolicies* policies,
                                                             IncludeOrExcludeContextsEnum contexts,
                                                             IncludeOrExcludeFeaturesEnum features,
                                                             int32_t unspecifiedValuesClass, std::set<int32_t> listed)
    : StandardAttributeFilter(policies, contexts, features, unspecifiedValuesClass, false), m_oListed(std::move(listed))
{
}

// This is where the list is read. The Selects methods of the saved settings, default settings and
// devmode kinds go by the policies alone, so a change to a list does not alter what they select.
bool ListedFeaturesAttributeFilter::IsListedFeature(const SettingIdWithContext& setting) const
{
    return m_oListed.count(OwnFeatureEnum(setting)) != 0;
}

// ---- saved settings, default settings, driver defaults ------------------------------

SavedSettingsAttributeFilter::SavedSettingsAttributeFilter(const FeaturePolicies* policies, DataModelModeEnum mode,
                                                           IncludeOrExcludeContextsEnum contexts,
                                                           IncludeOrExcludeFeaturesEnum features)
    : ListedFeaturesAttributeFilter(policies, contexts, features, E_MAY_INCLUDE_UNSPECIFIED_LISTS,
                                    SavedSettingsListed()),
      m_eMode(mode)
{
}

// Saving and loading are separate questions to the policies, so a feature may take part in one
// direction and not in the other. The mode given at construction goes into both questions.
bool SavedSettingsAttributeFilter::Selects(const SettingIdWithContext& setting, bool import) const
{
    const FeaturePolicies* policies = Policies();
    // Without policies nothing is selected. StandardTest then answers false for features if the
    // filter is inclusive, but true if it is exclusive, because an unselected setting is not
    // excluded.
    if (!policies)
        return false;
    const FeatureIdWithContext feature(setting);
    return import ? policies->IsLoadedFromSavedSettings(feature, m_eMode)
                  : policies->IsSavedInSavedSettings(feature, m_eMode);
}

std::unique_ptr<AttributeFilter> SavedSettingsAttributeFilter::Clone() const
{
    return std::make_unique<SavedSettingsAttributeFilter>(*this);
}

// Uses the full default list and includes unspecified values, where the saved settings kind uses
// the shortened list and E_MAY_INCLUDE_UNSPECIFIED_LISTS.
DefaultSettingsAttributeFilter::DefaultSettingsAttributeFilter(const FeaturePolicies* policies,
                                                               DataModelModeEnum mode,
                                                               IncludeOrExcludeContextsEnum contexts,
                                                               IncludeOrExcludeFeaturesEnum features)
    : ListedFeaturesAttributeFilter(policies, contexts, features, E_INCLUDE_UNSPECIFIED, DefaultSettingsListed()),
      m_eMode(mode)
{
}

// Works as in SavedSettingsAttributeFilter, but with the policies' pair of questions for default
// settings. No policies again means that nothing is selected.
bool DefaultSettingsAttributeFilter::Selects(const SettingIdWithContext& setting, bool import) const
{
    const FeaturePolicies* policies = Policies();
    if (!policies)
        return false;
    const FeatureIdWithContext feature(setting);
    return import ? policies->IsLoadedFromDefaultSettings(feature, m_eMode)
                  : policies->IsSavedInDefaultSettings(feature, m_eMode);
}

std::unique_ptr<AttributeFilter> DefaultSettingsAttributeFilter::Clone() const
{
    return std::make_unique<DefaultSettingsAttributeFilter>(*this);
}

DriverDefaultsAttributeFilter::DriverDefaultsAttributeFilter(const FeaturePolicies* policies, DataModelModeEnum mode,
                                                             IncludeOrExcludeContextsEnum contexts,
                                                             IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_MAY_INCLUDE_UNSPECIFIED_LISTS, false), m_eMode(mode)
{
}

// The direction is ignored: a feature affected by driver defaults in this mode is selected for
// export and import alike. The null test stands to the left of the call that needs it.
bool DriverDefaultsAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    const FeaturePolicies* policies = Policies();
    return policies && policies->IsAffectedByDriverDefaults(FeatureIdWithContext(setting), m_eMode);
}

std::unique_ptr<AttributeFilter> DriverDefaultsAttributeFilter::Clone() const
{
    return std::make_unique<DriverDefaultsAttributeFilter>(*this);
}

// ---- device capabilities, defaults, devmode -----------------------------------------

DeviceCapabilitiesAttributeFilter::DeviceCapabilitiesAttributeFilter(const FeaturePolicies* policies,
                                                                     IncludeOrExcludeContextsEnum contexts,
                                                                     IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_MAY_INCLUDE_UNSPECIFIED_LISTS, false)
{
}

// The policies get the setting with its path, and the answer is the same for both directions.
// IsFeatureValueIncludedOnExport asks the same question about a feature that occurs as a value.
bool DeviceCapabilitiesAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    const FeaturePolicies* policies = Policies();
    return policies && policies->IsSavedInDeviceCapabilties(setting);
}

// Judges the feature that is the value, not the setting that holds it, so the two settings are
// unused. No context rule and no climb to the parents apply here; an exclusive filter simply
// inverts the answer.
bool DeviceCapabilitiesAttributeFilter::IsFeatureValueIncludedOnExport(const SettingIdWithContext&,
                                                                       const SettingIdWithContext&,
                                                                       const FeatureId& feature) const
{
    const FeaturePolicies* policies = Policies();
    // Missing policies count as not saved. An inclusive filter then refuses the value and an
    // exclusive one accepts it, in line with StandardTest for an unselected setting.
    const bool saved = policies && policies->IsSavedInDeviceCapabilties(feature);
    return IsInclusive() ? saved : !saved;
}

// Import takes the export answer, so a change to the export method changes both directions.
bool DeviceCapabilitiesAttributeFilter::IsFeatureValueIncludedOnImport(const SettingIdWithContext& context,
                                                                       const SettingIdWithContext& setting,
                                                                       const FeatureId& feature) const
{
    return IsFeatureValueIncludedOnExport(context, setting, feature);
}

std::unique_ptr<AttributeFilter> DeviceCapabilitiesAttributeFilter::Clone() const
{
    return std::make_unique<DeviceCapabilitiesAttributeFilter>(*this);
}

DeviceDefaultsAttributeFilter::DeviceDefaultsAttributeFilter(const FeaturePolicies* policies,
                                                             IncludeOrExcludeContextsEnum contexts,
                                                             IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_MAY_INCLUDE_UNSPECIFIED_LISTS, false)
{
}

// One question to the policies serves both directions, so what is selected for writing device
// defaults is also selected for reading them.
bool DeviceDefaultsAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    const FeaturePolicies* policies = Policies();
    return policies && policies->IsSavedInDeviceDefaults(FeatureIdWithContext(setting));
}

std::unique_ptr<AttributeFilter> DeviceDefaultsAttributeFilter::Clone() const
{
    return std::make_unique<DeviceDefaultsAttributeFilter>(*this);
}

// The twelve names are written out here and not derived from DefaultSettingsListed, although nine
// of them occur there as well. A change to that shared list does not reach this one.
DevModeAttributeFilter::DevModeAttributeFilter(const FeaturePolicies* policies, IncludeOrExcludeContextsEnum contexts,
                                               IncludeOrExcludeFeaturesEnum features)
    : ListedFeaturesAttributeFilter(policies, contexts, features, E_MAY_INCLUDE_UNSPECIFIED_LISTS,
                                    MakeSet({FEATURE_KDRV_RECIPIENT_NAME_PREFERENCE, FEATURE_KDRV_SENDER_NAME_PREFERENCE,
                                             FEATURE_KDRV_JOB_NAME_PREFERENCE, FEATURE_KDRV_MSDEVCAP_INPUT_TRAY,
                                             FEATURE_KDRV_LANFAX_FIRSTTIME, FEATURE_MAX_RECIPIENTS_COL_SUPPORTED,
                                             FEATURE_KDRV_LANFAX_REMOVE_RECIPIENT_PROMPT,
                                             FEATURE_KDRV_LANFAX_PERSIST_RECIPIENTS,
                                             FEATURE_KDRV_LANFAX_ADD_DUPLICATE_RECIPIENTS_PROMPT,
                                             FEATURE_KDRV_LANFAX_PERSIST_COVERSHEET_NOTES, FEATURE_JOB_PASSWORD,
                                             FEATURE_SAVE_PASSWORD}))
{
}

// Import and export ask different questions, as for saved settings, but no data model mode is
// involved: the kind stores none.
bool DevModeAttributeFilter::Selects(const SettingIdWithContext& setting, bool import) const
{
    const FeaturePolicies* policies = Policies();
    if (!policies)
        return false;
    const FeatureIdWithContext feature(setting);
    return import ? policies->IsLoadedFromDevMode(feature) : policies->IsSavedInDevMode(feature);
}

std::unique_ptr<AttributeFilter> DevModeAttributeFilter::Clone() const
{
    return std::make_unique<DevModeAttributeFilter>(*this);
}

// ---- job tickets, restrictions, jobs ------------------------------------------------

KpifAttributeFilter::KpifAttributeFilter(const FeaturePolicies* policies, int32_t format,
                                         IncludeOrExcludeContextsEnum contexts, IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_EXCLUDE_UNSPECIFIED, false),
      m_iFormat(format == FPE_KPIF_FILE_FEATURES ? FPE_KPIF_FILE_FEATURES : FPE_KPIF_PRINT_FEATURES)
{
}

// The constructor reduces the format to one of two values, and any number other than
// FPE_KPIF_FILE_FEATURES becomes the print format. The code here can therefore treat "not print"
// as "file".
bool KpifAttributeFilter::Selects(const SettingIdWithContext& setting, bool import) const
{
    const FeaturePolicies* policies = Policies();
    if (!policies)
        return false;
    const FeatureIdWithContext feature(setting);
    // The print format asks one question whatever the direction. Only the file format tells
    // features that can be imported from those that can be exported.
    if (m_iFormat == FPE_KPIF_PRINT_FEATURES)
        return policies->IsPrintedKpifCapableFeature(feature);
    return import ? policies->IsImportKpifCapableFeature(feature) : policies->IsExportKpifCapableFeature(feature);
}

std::unique_ptr<AttributeFilter> KpifAttributeFilter::Clone() const
{
    return std::make_unique<KpifAttributeFilter>(*this);
}

CbrAttributeFilter::CbrAttributeFilter(const FeaturePolicies* policies, IncludeOrExcludeContextsEnum contexts,
                                       IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_EXCLUDE_UNSPECIFIED, false)
{
}

// Selection is the same for both directions and rests on the policies alone; without them nothing
// is selected.
bool CbrAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    const FeaturePolicies* policies = Policies();
    return policies && policies->IsSavedInCbrs(setting);
}

std::unique_ptr<AttributeFilter> CbrAttributeFilter::Clone() const
{
    return std::make_unique<CbrAttributeFilter>(*this);
}

// The four feature sets are not filled here but by the Add methods. As long as the job sets are
// empty, Selects refuses every setting with a second feature below job-object-attributes.
GetJobsAttributeFilter::GetJobsAttributeFilter(const FeaturePolicies* policies, IncludeOrExcludeContextsEnum contexts,
                                               IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_EXCLUDE_UNSPECIFIED, false)
{
}

namespace {
// Adds to what the set already holds, so the Add methods can be called repeatedly and duplicates
// do no harm. Only the feature number is kept.
void AddAll(std::set<int32_t>& set, const std::vector<FeatureId>& features)
{
    for (const FeatureId& feature : features)
        set.insert(feature.GetFeatureEnum());
}
}  // namespace

// The sets are split by direction and by place: job sets are for features directly below
// job-object-attributes, root sets for features at the top level. A feature needed both ways has
// to be added to the export and the import set.
void GetJobsAttributeFilter::AddExportJobAttributes(const std::vector<FeatureId>& features)
{
    AddAll(m_oExportJob, features);
}

void GetJobsAttributeFilter::AddImportJobAttributes(const std::vector<FeatureId>& features)
{
    AddAll(m_oImportJob, features);
}

void GetJobsAttributeFilter::AddImportRootAttributes(const std::vector<FeatureId>& features)
{
    AddAll(m_oImportRoot, features);
}

void GetJobsAttributeFilter::AddExportRootAttributes(const std::vector<FeatureId>& features)
{
    AddAll(m_oExportRoot, features);
}

bool GetJobsAttributeFilter::Selects(const SettingIdWithContext& setting, bool import) const
{
    // The job root, and job-object-attributes at the root.
    if (setting.IsFeatJob())
        return true;
    // The feature numbers along the path, with entries of other types left out. A path of
    // job-object-attributes, a list item and X gives {job-object-attributes, X}, so X is at index
    // 1 with or without the item between them.
    std::vector<int32_t> chain;
    const uint32_t n = setting.GetNumberOfEntries();
    for (uint32_t i = 0; i < n; ++i) {
        const AttributeId& entry = setting.GetEntry(i);
        if (entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            chain.push_back(static_cast<const SettingId&>(entry).GetFeatureEnum());
    }
    // Top-level settings are settled before the chain is looked at. Job-object-attributes itself
    // and the listed root features pass even without policies; for an export the root features
    // come from m_oExportRoot, for an import from m_oImportRoot.
    const bool atRoot = !setting.HasSettingParent();
    const int32_t own = OwnFeatureEnum(setting);
    if (atRoot && own == FEATURE_JOB_OBJECT_ATTRIBUTES)
        return true;
    const std::set<int32_t>& root = import ? m_oImportRoot : m_oExportRoot;
    if (atRoot && root.count(own))
        return true;
    // The empty test protects the access to chain[0]. Everything that was not accepted above and
    // does not lie under job-object-attributes ends here.
    if (chain.empty() || chain[0] != FEATURE_JOB_OBJECT_ATTRIBUTES)
        return false;
    const std::set<int32_t>& job = import ? m_oImportJob : m_oExportJob;
    // Only the feature directly below job-object-attributes has to be listed. For
    // job-object-attributes, X, Y the set must hold X, while Y needs no entry of its own and is
    // judged by the test that follows. A chain of length one skips this check.
    if (chain.size() > 1 && !job.count(chain[1]))
        return false;
    // The last condition concerns the leaf: it must be a CPSS setting according to the policies.
    // Without policies nothing below job-object-attributes is selected.
    const FeaturePolicies* policies = Policies();
    return policies && policies->IsCpssSetting(setting.GetSetting());
}

std::unique_ptr<AttributeFilter> GetJobsAttributeFilter::Clone() const
{
    return std::make_unique<GetJobsAttributeFilter>(*this);
}

// ---- device settings, stock lists, validation ----------------------------------------

DeviceSettingsAttributeFilter::DeviceSettingsAttributeFilter(const FeaturePolicies* policies,
                                                             IncludeOrExcludeContextsEnum contexts,
                                                             IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_MAY_INCLUDE_UNSPECIFIED_LISTS, false)
{
}

// Follows the pattern of the devmode kind: the direction picks the question, no mode is involved,
// and missing policies select nothing.
bool DeviceSettingsAttributeFilter::Selects(const SettingIdWithContext& setting, bool import) const
{
    const FeaturePolicies* policies = Policies();
    if (!policies)
        return false;
    const FeatureIdWithContext feature(setting);
    return import ? policies->IsLoadedFromDeviceSettings(feature) : policies->IsSavedInDeviceSettings(feature);
}

std::unique_ptr<AttributeFilter> DeviceSettingsAttributeFilter::Clone() const
{
    return std::make_unique<DeviceSettingsAttributeFilter>(*this);
}

// One class serves several stock lists; m_eList says which. CreateAttributeFilterForFormat uses it
// for the user list and for the printer list.
StockListAttributeFilter::StockListAttributeFilter(const FeaturePolicies* policies, StockListParticipateEnum list,
                                                   IncludeOrExcludeContextsEnum contexts,
                                                   IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_MAY_INCLUDE_UNSPECIFIED_LISTS, false), m_eList(list)
{
}

// The list is passed along with the feature, so two filters that differ only in m_eList can answer
// differently for the same setting. The direction plays no part.
bool StockListAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    const FeaturePolicies* policies = Policies();
    return policies && policies->IsParticipatingInStockList(FeatureIdWithContext(setting), m_eList);
}

std::unique_ptr<AttributeFilter> StockListAttributeFilter::Clone() const
{
    return std::make_unique<StockListAttributeFilter>(*this);
}

SettingsValidationAttributeFilter::SettingsValidationAttributeFilter(const FeaturePolicies* policies,
                                                                     IncludeOrExcludeContextsEnum contexts,
                                                                     IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_INCLUDE_UNSPECIFIED, false)
{
}

bool SettingsValidationAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    // IsAllValidationDenied answers true for every feature that is validated
    // at all (the name reads the other way round): such features take part.
    const FeaturePolicies* policies = Policies();
    return policies && policies->IsAllValidationDenied(FeatureIdWithContext(setting));
}

// Repeats the logic of StandardTest with an exchangeable question, so that support and values can
// be judged separately from Selects. Being a template defined in this source file, it can be
// instantiated only from code that sees this definition, as the two methods below do.
template <class Predicate>
bool SettingsValidationAttributeFilter::Validated(const FeatureIdWithContext& feature, Predicate predicate) const
{
    const FeaturePolicies* policies = Policies();
    // Here the result is false whatever the sense of the filter. That differs from StandardTest,
    // where an exclusive filter without policies includes every feature.
    if (!policies)
        return false;
    const bool selected = predicate(*policies, feature) && PassesContextRule(feature);
    if (IsInclusive())
        return selected;
    if (!selected)
        return true;
    // As in StandardTest, an exclusive filter drops a selected feature only if the parent is
    // dropped too. At the root there is no parent left to keep it, so the answer is false.
    std::unique_ptr<SettingIdWithContext> parent = ParentOf(feature);
    if (!parent)
        return false;
    // The parent is tested with the same predicate, not through IsIncludedOnExport. The climb for
    // support therefore asks about support at each level, and the climb for values asks about
    // values.
    return Validated(FeatureIdWithContext(*parent), predicate);
}

// Supplies only the question; the context rule, the inclusive or exclusive sense and the parents
// are handled by Validated.
bool SettingsValidationAttributeFilter::IsSupportValidated(const FeatureIdWithContext& feature) const
{
    return Validated(feature, [](const FeaturePolicies& policies, const FeatureIdWithContext& f) {
        return policies.IsSupportForFeatureValidated(f);
    });
}

// Differs from IsSupportValidated in the question alone, so the two can give different answers for
// one feature.
bool SettingsValidationAttributeFilter::AreValuesValidated(const FeatureIdWithContext& feature) const
{
    return Validated(feature, [](const FeaturePolicies& policies, const FeatureIdWithContext& f) {
        return policies.AreValuesForFeatureValidated(f);
    });
}

std::unique_ptr<AttributeFilter> SettingsValidationAttributeFilter::Clone() const
{
    return std::make_unique<SettingsValidationAttributeFilter>(*this);
}

// ---- background forms, fax print, driver versions -------------------------------------

UsedBackgroundFormAttributeFilter::UsedBackgroundFormAttributeFilter(const FeaturePolicies* policies,
                                                                     IncludeOrExcludeContextsEnum contexts,
                                                                     IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_EXCLUDE_UNSPECIFIED, false)
{
    // Item 0 of the forms collection, kept as a path because the four members added below hang
    // under it. With the collection, the item, the members and the three single features, the list
    // comes to nine paths.
    const FeatureIdWithContext formItem(FeatureId(FEATURE_FORMS_COL), ListOfValuesItemId(0));
    m_vSettings.emplace_back(FeatureId(FEATURE_KDRV_APPLY_FORM_PAGES));
    m_vSettings.emplace_back(FeatureId(FEATURE_FORMS_COL));
    m_vSettings.push_back(formItem);
    for (tagFeatureEnum member :
         {FEATURE_FORM_NAME, FEATURE_FORM_CYCLE_START, FEATURE_FORMS_X_IMAGE_SHIFT, FEATURE_FORMS_Y_IMAGE_SHIFT})
        m_vSettings.emplace_back(formItem, FeatureId(member));
    m_vSettings.emplace_back(FeatureId(FEATURE_KDRV_FORM_IMAGE_SHIFT_UNITS));
    m_vSettings.emplace_back(FeatureId(FEATURE_KDRV_JOB));
}

// Compares whole paths and not just leaf numbers, so FEATURE_FORM_NAME is looked for below the
// form item and not as a bare feature. The policies are not consulted, but StandardTest still
// applies the context rule to the result.
bool UsedBackgroundFormAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    for (const FeatureIdWithContext& listed : m_vSettings)
        if (listed.IsEqual(setting))
            return true;
    return false;
}

std::unique_ptr<AttributeFilter> UsedBackgroundFormAttributeFilter::Clone() const
{
    return std::make_unique<UsedBackgroundFormAttributeFilter>(*this);
}

// The list is a fixed part of the kind and is the same for both directions. Being on it is
// necessary but not sufficient, as Selects also asks the policies.
FaxPrintAttributeFilter::FaxPrintAttributeFilter(const FeaturePolicies* policies,
                                                 IncludeOrExcludeContextsEnum contexts,
                                                 IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_EXCLUDE_UNSPECIFIED, false),
      m_oFeatures(MakeSet({
          FEATURE_COPIES,
          FEATURE_SHEET_COLLATE,
          FEATURE_SIDES,
          FEATURE_COLOR_EFFECTS_TYPE,
          FEATURE_MEDIA_COL,
          FEATURE_INPUT_TRAY,
          FEATURE_MEDIA_COLOR,
          FEATURE_MEDIA_TYPE,
          FEATURE_TRAY_FEED,
          FEATURE_PRINT_QUALITY_LEVEL,
          FEATURE_KDRV_PAGE_ROTATION,
          FEATURE_PRINT_SETTINGS,
          FEATURE_PRINTER_RESOLUTION,
          FEATURE_OUTPUT_BIN,
          FEATURE_OUTPUT_GLOSS_COL,
          FEATURE_OUTPUT_GLOSS_LEVEL,
          FEATURE_PRINT_OPTIMIZATION_MIXED_COLOR_BW,
          FEATURE_RGB_MONOCHROME_GRAYLINE_MAPPING,
          FEATURE_SPOT_COLOR_MAPPING,
          FEATURE_JOB_NAME,
          FEATURE_DOCUMENT_FORMAT,
          FEATURE_REQUESTING_USER_NAME,
          FEATURE_JOB_PASSWORD,
          FEATURE_JOB_PASSWORD_ENCRYPTION,
          FEATURE_PRINTER_URI,
          FEATURE_CREATOR_NAME_ATTRIBUTES,
          FEATURE_CREATOR_NAME_PDL,
          FEATURE_CREATOR_VERSION_ATTRIBUTES,
          FEATURE_CREATOR_VERSION_PDL,
          FEATURE_FILE_NAME,
          FEATURE_JOB_ID_FROM_CLIENT,
          FEATURE_JOB_ORIGINATING_USER_NAME,
          FEATURE_JOB_ORIGINATING_USER_DOMAIN,
          FEATURE_HOST_ADDRESS_COL,
          FEATURE_JOB_ACCOUNT_ID,
          FEATURE_JOB_ACCOUNT_GENERAL_ID,
          FEATURE_JOB_ACCOUNT_GROUP_ID,
          FEATURE_JOB_ACCOUNTING_USER_ID,
          FEATURE_JOB_ACCOUNTING_USER_PASSCODE,
          FEATURE_JOB_ACCOUNTING_USER_PASSCODE_ENCRYPTION,
          FEATURE_JOB_BILLING_ID,
          FEATURE_JOB_BILLING_PASSCODE,
          FEATURE_JOB_BILLING_PASSCODE_ENCRYPTION,
          FEATURE_JOB_ACCOUNTING_DATA,
          FEATURE_FAX_OUT_COL,
          FEATURE_SENDER_COL,
          FEATURE_CHARGE_NUMBER,
          FEATURE_CONFIRMATION_SHEET,
          FEATURE_SEND_SPEED,
          FEATURE_JOB_HOLD_UNTIL,
          FEATURE_JOB_HOLD_UNTIL_TIME,
          FEATURE_OUTPUT_QUALITY,
          FEATURE_RECIPIENTS_COL,
          FEATURE_RECIPIENT_NAME,
          FEATURE_DESTINATION_URI,
          FEATURE_RECIPIENT_ORGANIZATION,
          FEATURE_RECIPIENT_MAILBOX_NUMBER,
          FEATURE_RECIPIENT_EMAIL_ADDRESS,
          FEATURE_RECIPIENT_VOICE_PHONE_NUMBER,
          FEATURE_JOB_ORIGINATING_USER_PASSWORD,
          FEATURE_JOB_ORIGINATING_USER_PASSWORD_ENCRYPTION,
      }))
{
}

// Both conditions must hold: FEATURE_COPIES is on the list, yet it is selected only if the
// policies count it as capable of printed KPIF in its place. The set lookup goes by the leaf
// number alone; the policies receive the full path.
bool FaxPrintAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    const FeaturePolicies* policies = Policies();
    return policies && m_oFeatures.count(OwnFeatureEnum(setting)) &&
           policies->IsPrintedKpifCapableFeature(FeatureIdWithContext(setting));
}

std::unique_ptr<AttributeFilter> FaxPrintAttributeFilter::Clone() const
{
    return std::make_unique<FaxPrintAttributeFilter>(*this);
}

// The kind of driver data is fixed at construction. The format factory passes
// KIND_OF_DRIVER_DATA_ANY, so a narrower kind needs a direct construction.
DriverVersionAttributeFilter::DriverVersionAttributeFilter(const FeaturePolicies* policies,
                                                           KindOfDriverDataEnum kind,
                                                           IncludeOrExcludeContextsEnum contexts,
                                                           IncludeOrExcludeFeaturesEnum features)
    : StandardAttributeFilter(policies, contexts, features, E_MAY_INCLUDE_UNSPECIFIED_LISTS, false), m_eKind(kind)
{
}

// Needs no policies: DriverVersionAttributes decides from the setting and the kind, so a null
// policies pointer does not change what is selected.
bool DriverVersionAttributeFilter::Selects(const SettingIdWithContext& setting, bool) const
{
    return DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(setting, m_eKind);
}

std::unique_ptr<AttributeFilter> DriverVersionAttributeFilter::Clone() const
{
    return std::make_unique<DriverVersionAttributeFilter>(*this);
}

// ---- custom selections ----------------------------------------------------------------

CustomAttributeFilter::CustomAttributeFilter(const FeaturePolicies* policies, IncludeOrExcludeContextsEnum contexts,
                                             IncludeOrExcludeFeaturesEnum features)
    : AttributeFilter(policies, contexts, features, E_EXCLUDE_UNSPECIFIED, false)
{
}

// Lets the caller choose the handling of unspecified values and the take-all flag, which the
// shorter constructor fixes to E_EXCLUDE_UNSPECIFIED and false. Neither constructor sets a
// selection; SetExportSelection and SetImportSelection do that, each for its own direction.
CustomAttributeFilter::CustomAttributeFilter(const FeaturePolicies* policies, IncludeOrExcludeContextsEnum contexts,
                                             IncludeOrExcludeFeaturesEnum features, int32_t unspecifiedValuesClass,
                                             bool takeAll)
    : AttributeFilter(policies, contexts, features, unspecifiedValuesClass, takeAll)
{
}

namespace {
// The mode, the flags and the depth are replaced, but the ids are added to those already there.
// After a call with A and B and another with C, the set holds all three under the settings of the
// second call.
void SetSelection(CustomAttributeFilter::Selection& selection, const CustomAttributeFilter::IdVector& ids,
                  int32_t mode, bool cpssOnly, int32_t depth, bool rootPasses)
{
    selection.mode = mode;
    selection.cpssOnly = cpssOnly;
    selection.depth = depth;
    selection.rootPasses = rootPasses;
    // Null pointers are passed over, so the set never receives one and a vector with gaps is
    // accepted.
    for (const CustomAttributeFilter::IdPtr& id : ids)
        if (id)
            selection.ids.insert(id);
}

// The set is keyed by IdPtr, so the id has to be wrapped as one for the lookup. The cast only
// serves to build that key; the id is not changed here.
bool Contains(const std::set<CustomAttributeFilter::IdPtr>& ids, const AttributeId& id)
{
    return ids.count(CustomAttributeFilter::IdPtr(const_cast<AttributeId*>(&id), false)) != 0;
}
}  // namespace

// Affects exports only. A filter used in both directions needs SetImportSelection as well, and the
// two selections may differ in mode, depth and ids.
void CustomAttributeFilter::SetExportSelection(const IdVector& ids, int32_t mode, bool cpssOnly, int32_t depth,
                                               bool rootPasses)
{
    SetSelection(m_oExport, ids, mode, cpssOnly, depth, rootPasses);
}

void CustomAttributeFilter::SetImportSelection(const IdVector& ids, int32_t mode, bool cpssOnly, int32_t depth,
                                               bool rootPasses)
{
    SetSelection(m_oImport, ids, mode, cpssOnly, depth, rootPasses);
}

bool CustomAttributeFilter::IsSelected(const Selection& selection, const SettingIdWithContext& setting) const
{
    // With rootPasses the job root is accepted before the mode is looked at. It then needs no id
    // in the set, and the cpssOnly test is not applied to it.
    const bool isRoot = setting.IsFeatJob() && setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID;
    if (selection.rootPasses && isRoot)
        return true;
    // The ids along the path without the list items, so that an index or depth counts named levels
    // only. Unlike the chain in GetJobsAttributeFilter, it keeps ids that are not features. The
    // pointers refer to entries of the setting and are used only within this call.
    std::vector<const AttributeId*> chain;
    const uint32_t n = setting.GetNumberOfEntries();
    for (uint32_t i = 0; i < n; ++i) {
        const AttributeId& entry = setting.GetEntry(i);
        if (entry.GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            chain.push_back(&entry);
    }
    bool passed = false;
    switch (selection.mode) {
    // Mode 1 looks at the setting's own id; where it stands in the tree does not matter.
    case 1:
        passed = Contains(selection.ids, setting.GetSetting());
        break;
    case 2:
        // Mode 2 looks at the topmost id of the path. A path without one is tested as
        // FEATURE_KDRV_JOB, and that answer is returned at once, without the cpssOnly test further
        // down.
        if (chain.empty())
            return Contains(selection.ids, FeatureId(FEATURE_KDRV_JOB));
        passed = Contains(selection.ids, *chain.front());
        break;
    case 3:
        // Mode 3 demands that every id on the path be in the set. For A, B, C with only A and B in
        // the set the result is false. An empty path passes, as nothing contradicts it.
        passed = true;
        for (const AttributeId* id : chain)
            passed = passed && Contains(selection.ids, *id);
        break;
    case 4: {
        passed = true;
        // Mode 4 checks only the first levels. With a depth of 2 and the path A, B, C, the ids A
        // and B must be in the set and C is free; a shorter path is checked in full. A negative
        // depth is taken as 0 before the conversion to size_t, which would make it huge, and a
        // depth of 0 lets every path through.
        const size_t depth = selection.depth < 0 ? 0 : static_cast<size_t>(selection.depth);
        for (size_t i = 0; i < chain.size() && i < depth; ++i)
            passed = passed && Contains(selection.ids, *chain[i]);
        break;
    }
    default:
        // A mode outside 1 to 4 selects nothing. Through IsIncluded that means an inclusive filter
        // refuses the setting, while an exclusive one keeps it if the context rule allows.
        return false;
    }
    if (!passed)
        return false;
    // An additional condition on top of the mode: with cpssOnly the leaf must also be a CPSS
    // setting. This requires policies, and without them the setting is not selected.
    if (!selection.cpssOnly)
        return true;
    const FeaturePolicies* policies = GetFeaturePolicies();
    return policies && policies->IsCpssSetting(setting.GetSetting());
}

bool CustomAttributeFilter::IsIncluded(const Selection& selection, const SettingIdWithContext& setting,
                                       bool import) const
{
    const bool feature = IsFeatureSetting(setting);
    if (selection.mode != 3) {
        // In these modes a feature refused by the context rule is out whatever the sense of the
        // filter. In mode 3 and in StandardTest it merely counts as unselected, so an exclusive
        // filter would keep it.
        if (feature && !PassesContextRule(setting))
            return false;
        // Comparing the two flags covers both senses: an inclusive filter returns the selection as
        // it is, an exclusive one its opposite. The parents are not asked, so a selected setting
        // is excluded even if its parent stays in.
        return IsSelected(selection, setting) == IsInclusive();
    }
    // Mode 3: the standard test over every setting.
    const bool selected = IsSelected(selection, setting) && (!feature || PassesContextRule(setting));
    if (IsInclusive())
        return selected;
    if (!selected)
        return true;
    // In mode 3 an exclusive filter removes a selected setting only when its parent is removed
    // too, up to the root. Settings that are not features take the same way, without the context
    // rule and without NonFeatureAnswer.
    std::unique_ptr<SettingIdWithContext> parent = ParentOf(setting);
    if (!parent)
        return false;
    // The public method of the same direction leads back here with the same selection, so one
    // climb never mixes export and import ids.
    return import ? IsIncludedOnImport(*parent, true) : IsIncludedOnExport(*parent, true);
}

bool CustomAttributeFilter::IsIncludedOnExport(const SettingIdWithContext& setting, bool) const
{
    return IsIncluded(m_oExport, setting, false);
}

bool CustomAttributeFilter::IsIncludedOnImport(const SettingIdWithContext& setting, bool) const
{
    return IsIncluded(m_oImport, setting, true);
}

// The copy carries both selections, so a clone needs no new calls to the setters. Later setter
// calls on either filter do not add ids to the other's sets.
std::unique_ptr<AttributeFilter> CustomAttributeFilter::Clone() const
{
    return std::unique_ptr<AttributeFilter>(new CustomAttributeFilter(*this));
}

// ---- creation ---------------------------------------------------------------------------

namespace {
// Turns the distance from the first format of a group into a mode: 0 is document and device, 1
// document, 2 device, and any other distance keeps the caller's mode. This relies on the
// numbering: the document format must be one above the group's first and the device format two
// above, so renumbering the formats would silently change the modes.
DataModelModeEnum ModeOfFormat(int32_t format, int32_t first, DataModelModeEnum own)
{
    switch (format - first) {
    case 0:
        return DM_MODE_DOC_AND_DEVICE;
    case 1:
        return DM_MODE_DOCUMENT;
    case 2:
        return DM_MODE_DEVICE;
    default:
        return own;
    }
}
}  // namespace

// The caller owns the result and has to test it for null, which stands for a failed allocation. An
// unknown format is not an error and yields a filter for all features.
std::unique_ptr<AttributeFilter> CreateAttributeFilterForFormat(const FeaturePolicies* policies,
                                                                DataModelModeEnum mode, int32_t format,
                                                                IncludeOrExcludeContextsEnum contexts,
                                                                IncludeOrExcludeFeaturesEnum features)
{
    try {
        switch (format) {
        // The caller's context rule is respected here, but the inclusive or exclusive choice is
        // dropped, because the all-features kind has no exclusive form.
        case FPE_ALL_FEATURES:
            return std::make_unique<AllFeaturesAttributeFilter>(policies, contexts,
                                                                AttributeFilter::E_INCLUDE_UNSPECIFIED);
        case FPE_ALL_SAVED_SETTINGS_FEATURES:
        case FPE_SAVED_SETTINGS_DOCUMENT_FEATURES:
        case FPE_SAVED_SETTINGS_DEVICE_FEATURES:
        case FPE_SAVED_SETTINGS_FEATURES:
            // The first three formats of the group fix the mode themselves; only with
            // FPE_SAVED_SETTINGS_FEATURES does the caller's mode count. The default settings and
            // driver defaults groups below work the same way.
            return std::make_unique<SavedSettingsAttributeFilter>(
                policies, ModeOfFormat(format, FPE_ALL_SAVED_SETTINGS_FEATURES, mode), contexts, features);
        case FPE_ALL_DEFAULT_SETTINGS_FEATURES:
        case FPE_DEFAULT_SETTINGS_DOCUMENT_FEATURES:
        case FPE_DEFAULT_SETTINGS_DEVICE_FEATURES:
        case FPE_DEFAULT_SETTINGS_FEATURES:
            return std::make_unique<DefaultSettingsAttributeFilter>(
                policies, ModeOfFormat(format, FPE_ALL_DEFAULT_SETTINGS_FEATURES, mode), contexts, features);
        case FPE_ALL_DRIVER_DEFAULTS_FEATURES:
        case FPE_DRIVER_DEFAULTS_DOCUMENT_FEATURES:
        case FPE_DRIVER_DEFAULTS_DEVICE_FEATURES:
        case FPE_DRIVER_DEFAULTS_FEATURES:
            return std::make_unique<DriverDefaultsAttributeFilter>(
                policies, ModeOfFormat(format, FPE_ALL_DRIVER_DEFAULTS_FEATURES, mode), contexts, features);
        case FPE_DEVCAP_FEATURES:
            return std::make_unique<DeviceCapabilitiesAttributeFilter>(policies, contexts, features);
        case FPE_DEVDEFAULTS_FEATURES:
            return std::make_unique<DeviceDefaultsAttributeFilter>(policies, contexts, features);
        case FPE_DEVMODE_FEATURES:
            return std::make_unique<DevModeAttributeFilter>(policies, contexts, features);
        case FPE_KPIF_FILE_FEATURES:
        case FPE_KPIF_PRINT_FEATURES:
            // The format goes along because one class handles both KPIF formats and chooses its
            // questions by it.
            return std::make_unique<KpifAttributeFilter>(policies, format, contexts, features);
        case FPE_CBR_FEATURES:
            return std::make_unique<CbrAttributeFilter>(policies, contexts, features);
        case FPE_GET_JOBS_FEATURES:
            return std::make_unique<GetJobsAttributeFilter>(policies, contexts, features);
        case FPE_CUSTOM_FEATURES:
            // The filter comes without any selection of its own. The caller has to set the export
            // or import selection on the CustomAttributeFilter before the answers reflect a choice
            // of ids.
            return std::make_unique<CustomAttributeFilter>(policies, contexts, features);
        case FPE_DEVICE_FEATURES:
            return std::make_unique<DeviceSettingsAttributeFilter>(policies, contexts, features);
        case FPE_USER_STOCK_LIST_FEATURES:
            return std::make_unique<StockListAttributeFilter>(policies, E_STOCK_LIST_USER_ONLY, contexts, features);
        case FPE_PRINTER_STOCK_LIST_FEATURES:
            return std::make_unique<StockListAttributeFilter>(policies, E_STOCK_LIST_PRINTER_ONLY, contexts,
                                                              features);
        case FPE_SETTINGS_VALIDATION_FEATURES:
            return std::make_unique<SettingsValidationAttributeFilter>(policies, contexts, features);
        case FPE_USED_BACKGROUND_FORM_FEATURES:
            return std::make_unique<UsedBackgroundFormAttributeFilter>(policies, contexts, features);
        case FPE_FAX_PRINT_FEATURES:
            return std::make_unique<FaxPrintAttributeFilter>(policies, contexts, features);
        case FPE_DRIVER_VERSION_FEATURES:
            return std::make_unique<DriverVersionAttributeFilter>(policies, KIND_OF_DRIVER_DATA_ANY, contexts,
                                                                  features);
        default:
            // 222 (user preferences) and every number without a kind of its
            // own: all features, whatever rules the caller passed.
            return std::make_unique<AllFeaturesAttributeFilter>(policies, IOECONTEXT_INCLUSIVE,
                                                                AttributeFilter::E_INCLUDE_UNSPECIFIED);
        }
    } catch (const std::bad_alloc&) {
        // Also covers memory that runs out inside a constructor, for instance while a feature set
        // is built. Exceptions of other types go through to the caller.
        return nullptr;
    }
}
