/*
 * Answers page-size, margin, unit and media-type questions from one page-size dictionary that
 * GetPageSizeDictionary builds on first use. The Collect methods turn dictionary entries into
 * PageSize objects and skip those flagged for deletion; the Get methods wrap them with this
 * object's own dictionary and return the list by value. ChoosePageSize sits on top and narrows
 * such a list to one size, with help from the bound feature services. Support questions go to the
 * bound capabilities integrator, so BindDataModelInterfaces has to come first for them to have any
 * effect. Dropping the dictionary ends the life of each pointer handed out for it; the next
 * question builds a new one.
 */
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"

#include <algorithm>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "toolbox/env/OperatingSystem.h"

using namespace DataModelIds;

namespace {

constexpr tagValueEnum kLetter = static_cast<tagValueEnum>(6430);
constexpr tagValueEnum kA4 = static_cast<tagValueEnum>(6436);
constexpr tagValueEnum kEnvelope = static_cast<tagValueEnum>(6806);
// GetDisplayUnits answers with one of these two values. ChoosePageSize compares with kMillimetres
// alone, so any other default, an unspecified one included, leads to kLetter.
constexpr tagValueEnum kMillimetres = static_cast<tagValueEnum>(7491);
constexpr tagValueEnum kInches = static_cast<tagValueEnum>(7492);

// The single types a question type stands for.
std::vector<PageSizeTypeEnum> MembersOf(PageSizeTypeEnum type)
{
    // The order inside each list matters to GetPageSizesByType, which returns its sizes grouped in
    // that order: for PAGE_SIZE_TYPE_ANY_STANDARD_SIZE all PAGE_SIZE_TYPE_KOVRA_STANDARD sizes
    // come before the PAGE_SIZE_TYPE_MS_STANDARD ones.
    switch (type) {
    case PAGE_SIZE_TYPE_ANY_CUSTOM:
        // IsCustomPageSizeList spells out the same four types by hand, so a type added here has to
        // be added there too if both are to agree on what is custom.
        return {PAGE_SIZE_TYPE_KOVRA_CUSTOM, PAGE_SIZE_TYPE_MS_CUSTOM, PAGE_SIZE_TYPE_TRANSIENT,
                PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES};
    case PAGE_SIZE_TYPE_ANY_KOVRA_NAMED:
        return {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE};
    case PAGE_SIZE_TYPE_ANY_KOVRA_OR_MS_NAMED:
        return {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE, PAGE_SIZE_TYPE_MS_STANDARD};
    case PAGE_SIZE_TYPE_ANY_STANDARD_SIZE:
        return {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_MS_STANDARD};
    // A single type stands for itself, which lets callers loop over the result without asking
    // whether they were given a group.
    default:
        return {type};
    }
}

}  // namespace

ApplicationFeatureServicesStandIn::ApplicationFeatureServicesStandIn(ProductStringLoader* loader,
                                                                     ProductData* productData)
    : m_pProductData(productData)
{
    // The loader is a member of the base class, so it can't go in the initializer list. It has to
    // be in place before the first GetPageSizeDictionary call, which passes it to the dictionary.
    m_pProductStringLoader = loader;
}

ApplicationFeatureServicesStandIn::~ApplicationFeatureServicesStandIn() = default;

// The pointers are kept as given and not owned, so they must outlive their use here or be unbound
// with four nulls. Unbinding counts as a binding too: one bind followed by ResetAll leaves
// m_iBindings at 2.
void ApplicationFeatureServicesStandIn::BindDataModelInterfaces(FeatureServices* featureServices,
                                                                ICapabilitiesIntegrator* capabilities,
                                                                SourceDataIntegratorInterfaces* integrator,
                                                                DataModelFeatureServices* dataModelFeatureServices)
{
    ++m_iBindings;
    m_pFeatureServices = featureServices;
    m_pCapabilities = capabilities;
    m_pSourceDataIntegratorInterfaces = integrator;
    m_pDataModelFeatureServices = dataModelFeatureServices;
}

PageSizeDictionary* ApplicationFeatureServicesStandIn::GetPageSizeDictionary(bool)
{
    // The flag for strings is ignored, as the one dictionary serves both kinds of caller. The
    // pointer returned stays owned by m_pDictionary and is valid until DropPageSizeDictionary.
    if (!m_pDictionary)
        m_pDictionary = std::make_unique<PageSizeDictionary>(m_pProductStringLoader, true);
    return m_pDictionary.get();
}

bool ApplicationFeatureServicesStandIn::AnyPageSizeExists(const Dimension& width, const Dimension& length)
{
    return GetPageSizeDictionary(true)->AnyExist(width, length);
}

bool ApplicationFeatureServicesStandIn::IsPageSizeKnown(const ValueId& value)
{
    PageSizeDictionary* dictionary = GetPageSizeDictionary(true);
    // Existence is tested first so that GetPageSizeEntryRef is asked only for a value the
    // dictionary holds.
    if (!dictionary->Exists(value))
        return false;
    return !dictionary->GetPageSizeEntryRef(value).IsFlaggedForDeletion();
}

void ApplicationFeatureServicesStandIn::CollectPageSizesByName(PageSizeDictionary* dictionary, const CKString& name,
                                                               std::vector<PageSize>& out)
{
    // Cleared before the checks, so a null dictionary or an empty name gives an empty list and not
    // the caller's old contents.
    out.clear();
    if (!dictionary || name.IsEmpty())
        return;
    for (const PageSizeDictionaryEntry* entry : dictionary->GetPageSizeEntryRefs(name))
        if (entry && !entry->IsFlaggedForDeletion())
            out.emplace_back(*dictionary, *entry);
}

void ApplicationFeatureServicesStandIn::CollectPageSizesByPaperId(PageSizeDictionary* dictionary, int32_t paperId,
                                                                  bool, std::vector<PageSize>& out)
{
    out.clear();
    // Paper id 0 means no id here and matches nothing. AddCustomPageSize is given 0 for transient
    // sizes, and this test keeps them from being found by it.
    if (paperId == 0 || !dictionary)
        return;
    for (const PageSizeDictionaryEntry* entry : dictionary->GetPageSizeEntryRefs(paperId))
        if (entry && !entry->IsFlaggedForDeletion())
            out.emplace_back(*dictionary, *entry);
}

// Works in three steps whose order matters: collect the matches, drop the unsupported ones, then
// add a transient size if nothing is left. Results are appended to out, and the later steps look
// at everything in it; GetPageSizesByDimensions therefore starts with an empty vector.
void ApplicationFeatureServicesStandIn::CollectPageSizesByDimensions(PageSizeDictionary* dictionary,
                                                                     const Dimension& width, const Dimension& length,
                                                                     bool onlySupported, bool addCustomWhenNone,
                                                                     std::vector<PageSize>& out)
{
    if (dictionary)
        for (const PageSizeDictionaryEntry* entry : dictionary->GetPageSizeEntryRefs(width, length))
            if (entry && !entry->IsFlaggedForDeletion())
                out.emplace_back(*dictionary, *entry);
    // Without a bound capabilities integrator there is nothing to compare with, and the list stays
    // unfiltered even when onlySupported is set.
    if (onlySupported && m_pCapabilities) {
        FeatureIdWithContext option{FeatureId(FEATURE_MEDIA_COL)};
        option.PushFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION));
        std::vector<ValueId> supported;
        m_pCapabilities->GetOptions(option, supported);
        // remove_if keeps the remaining sizes in their order, which ChoosePageSize relies on when
        // it takes the front element or the first match.
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&supported](const PageSize& size) {
                                     return std::find(supported.begin(), supported.end(), size.GetValueId()) ==
                                            supported.end();
                                 }),
                  out.end());
    }
    // Coming after the filter, this also covers dimensions that are in the dictionary but not
    // supported, and the added size is itself not filtered. The new entry goes into this object's
    // own dictionary, whichever one was passed in, so a query with addCustomWhenNone can change
    // the dictionary.
    if (out.empty() && addCustomWhenNone)
        out.push_back(AddCustomPageSize(width, length, CKString(), 0, PAGE_SIZE_TYPE_TRANSIENT, true));
}

std::vector<PageSize> ApplicationFeatureServicesStandIn::GetPageSizesByName(const CKString& name)
{
    std::vector<PageSize> out;
    CollectPageSizesByName(GetPageSizeDictionary(true), name, out);
    return out;
}

std::vector<PageSize> ApplicationFeatureServicesStandIn::GetPageSizesByPaperId(int32_t paperId, bool noFormsFallback)
{
    std::vector<PageSize> out;
    CollectPageSizesByPaperId(GetPageSizeDictionary(true), paperId, noFormsFallback, out);
    return out;
}

std::vector<PageSize> ApplicationFeatureServicesStandIn::GetPageSizesByType(PageSizeTypeEnum type)
{
    std::vector<PageSize> out;
    PageSizeDictionary* dictionary = GetPageSizeDictionary(true);
    // Each entry is looked up by single type, so a group type needs one lookup per member.
    for (PageSizeTypeEnum member : MembersOf(type))
        for (const PageSizeDictionaryEntry* entry : dictionary->GetPageSizeEntryRefs(member))
            if (entry && !entry->IsFlaggedForDeletion())
                out.emplace_back(*dictionary, *entry);
    return out;
}

std::vector<PageSize> ApplicationFeatureServicesStandIn::GetPageSizesByDimensions(const Dimension& width,
                                                                                  const Dimension& length,
                                                                                  bool onlySupported,
                                                                                  bool addCustomWhenNone)
{
    std::vector<PageSize> out;
    CollectPageSizesByDimensions(GetPageSizeDictionary(true), width, length, onlySupported, addCustomWhenNone, out);
    return out;
}

PageSize ApplicationFeatureServicesStandIn::GetPageSizeFromDictionary(PageSizeDictionary* dictionary,
                                                                      const ValueId& value)
{
    // The dictionary must not be null, unlike in the Collect methods, because it is used without a
    // test.
    const PageSizeDictionaryEntry& entry = dictionary->GetPageSizeEntryRef(value);
    if (entry.IsFlaggedForDeletion()) {
        // Asking for a deleted size brings it back: a copy gets the flag cleared and the transient
        // type, then takes the old entry's place. The result is built from what ReplaceEntry
        // returns, not from the reference to the replaced entry.
        PageSizeDictionaryEntry restored(entry);
        restored.SetFlagForDeletion(false);
        restored.SetType(PAGE_SIZE_TYPE_TRANSIENT);
        return PageSize(*dictionary, dictionary->ReplaceEntry(entry, restored));
    }
    return PageSize(*dictionary, entry);
}

PageSize ApplicationFeatureServicesStandIn::GetPageSizeForValue(const ValueId& value)
{
    return GetPageSizeFromDictionary(GetPageSizeDictionary(true), value);
}

// Tries its rules from strongest to weakest: a lone candidate, the default units, an envelope for
// envelope media, the size now in effect, and finally the preferred type. The first rule that
// yields a size ends the search.
PageSize ApplicationFeatureServicesStandIn::ChoosePageSize(const Dimension& width, const Dimension& length,
                                                           const ValueId& mediaType, bool byDefaultUnits,
                                                           std::vector<PageSize>* candidates)
{
    // Declared outside the if because candidates may point at it for the rest of the method.
    std::vector<PageSize> own;
    if (!candidates || candidates->empty()) {
        own = GetPageSizesByDimensions(width, length, true, true);
        candidates = &own;
    }
    if (candidates->empty())
        return PageSize();
    PageSize result = candidates->front();
    if (candidates->size() < 2)
        return result;
    // This rule doesn't look through the candidates: it returns A4 or letter from the dictionary
    // by the default of the units feature, even if neither is in the list.
    if (byDefaultUnits && m_pFeatureServices) {
        FeatureIdWithContext units{FeatureId(FEATURE_MEDIA_COL)};
        units.PushFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_UNITS));
        ValueId value;
        m_pFeatureServices->GetOptionFeature(units).GetDefaultValue(value);
        return GetPageSizeForValue(ValueId(value.GetValueEnum() == kMillimetres ? kA4 : kLetter));
    }
    if (mediaType.GetValueEnum() == kEnvelope)
        for (const PageSize& size : *candidates)
            if (size.GetType() == PAGE_SIZE_TYPE_KOVRA_ENVELOPE)
                return size;
    if (m_pFeatureServices) {
        FeatureIdWithContext output{FeatureId(FEATURE_KDRV_EFFECTIVE_COL)};
        output.PushFeature(FeatureId(FEATURE_MEDIA_COL)).PushFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION));
        ValueId current;
        // The current value is used only when GetValue reports success and the value is among the
        // candidates; otherwise the type rule below decides.
        if (m_pFeatureServices->GetOptionFeature(output).GetValue(current))
            for (const PageSize& size : *candidates)
                if (size.GetValueId() == current)
                    return size;
    }
    // Without a PAGE_SIZE_TYPE_KOVRA_STANDARD size the last acceptable candidate wins, since
    // result is overwritten on each pass. For envelope, MS standard, Kovra standard, MS custom the
    // loop skips the first, takes the second, then takes the third and stops. If all are envelopes
    // or private, the front element set earlier stays.
    for (const PageSize& size : *candidates) {
        if (size.GetType() == PAGE_SIZE_TYPE_KOVRA_ENVELOPE || size.GetType() == PAGE_SIZE_TYPE_PRIVATE)
            continue;
        result = size;
        if (size.GetType() == PAGE_SIZE_TYPE_KOVRA_STANDARD)
            break;
    }
    return result;
}

tagValueEnum ApplicationFeatureServicesStandIn::GetMediaTypeForTrayValue(const ValueId& tray)
{
    // The check guarantees that a media type of that name exists before a ValueId is built from
    // the name. The tray and the media type share only the name; their enum values are separate.
    if (!IsTrayValueAMediaTypeName(tray))
        return VALUE_UNSPECIFIED;
    return ValueId(FeatureId(FEATURE_MEDIA_TYPE), tray.GetValueName()).GetValueEnum();
}

bool ApplicationFeatureServicesStandIn::IsTrayValueAMediaTypeName(const ValueId& tray)
{
    // The tray value itself must exist before its name is asked for.
    if (tray.GetValueEnum() == VALUE_UNSPECIFIED || !ValueId::DoesValueIdExist(tray.GetValueEnum()))
        return false;
    return ValueId::DoesValueIdExist(FeatureId(FEATURE_MEDIA_TYPE), tray.GetValueName());
}

void ApplicationFeatureServicesStandIn::GetDefaultMargins(Dimension& left, Dimension& top, Dimension& right,
                                                          Dimension& bottom)
{
    // The margins live in the dictionary, so even reading them creates it, and margins set earlier
    // go away with a dropped dictionary.
    GetPageSizeDictionary(true)->GetDefaultMargins(left, top, right, bottom);
}

void ApplicationFeatureServicesStandIn::SetDefaultMargins(const Dimension& left, const Dimension& top,
                                                          const Dimension& right, const Dimension& bottom)
{
    GetPageSizeDictionary(true)->SetDefaultMargins(left, top, right, bottom);
}

ValueId ApplicationFeatureServicesStandIn::GetDisplayUnits()
{
    // VALUE_UNSPECIFIED marks units not yet determined. The operating system is asked once and the
    // answer is kept for the life of the object; ResetAll doesn't clear it.
    if (m_oDisplayUnits.GetValueEnum() == VALUE_UNSPECIFIED) {
        OperatingSystem os;
        m_oDisplayUnits = ValueId(os.UseEnglishPaperSizes() ? kInches : kMillimetres);
    }
    return m_oDisplayUnits;
}

HRESULT ApplicationFeatureServicesStandIn::QueryDeviceCapabilities(uint16_t, void*, uint32_t*)
{
    // Neither output nor outputSize is written, so callers must test the result before reading
    // them.
    return E_FAIL;
}

AttributeBytesReader* ApplicationFeatureServicesStandIn::GetKDevmode(bool)
{
    m_bDevmodeAccessorToBeCreated = false;
    return nullptr;
}

PageSize ApplicationFeatureServicesStandIn::AddPageSize(const Dimension& width, const Dimension& length,
                                                        const ValueId& units, bool generateName, int32_t paperId,
                                                        CKString& formName)
{
    PageSizeDictionary* dictionary = GetPageSizeDictionary(true);
    CKString name;
    // With generateName the text made from the dimensions becomes both the entry's name and the
    // caller's formName, replacing what was passed in, and the type is MS custom. Without it the
    // name stays empty, formName is used as given and the type is MS standard.
    if (generateName) {
        name = PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(width, length, units, true);
        formName = name;
    }
    const PageSizeDictionaryEntry& entry = dictionary->AddNewEntry(
        width, length, units, generateName ? PAGE_SIZE_TYPE_MS_CUSTOM : PAGE_SIZE_TYPE_MS_STANDARD, name, paperId,
        formName);
    return PageSize(*dictionary, entry);
}

PageSize ApplicationFeatureServicesStandIn::AddCustomPageSize(const Dimension& width, const Dimension& length,
                                                              const CKString& name, int32_t paperId,
                                                              PageSizeTypeEnum type, bool)
{
    PageSizeDictionary* dictionary = GetPageSizeDictionary(true);
    const PageSizeDictionaryEntry& entry =
        dictionary->AddNewEntry(width, length, GetDisplayUnits(), type, name, paperId, CKString());
    return PageSize(*dictionary, entry);
}

void ApplicationFeatureServicesStandIn::ResetAll()
{
    // The product data, string loader, display units and tray counters are kept, so the object can
    // be bound again and will build a new dictionary when asked.
    DropPageSizeDictionary();
    BindDataModelInterfaces(nullptr, nullptr, nullptr, nullptr);
}

bool ApplicationFeatureServicesStandIn::IsResolutionSupported(const Resolution& resolution)
{
    // With no integrator bound no resolution counts as supported, whereas the page-size filter
    // lets everything through in that case.
    if (!m_pCapabilities)
        return false;
    std::vector<Resolution> resolutions;
    m_pCapabilities->GetResolutions(FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(94))), resolutions,
                                    nullptr);
    return std::find(resolutions.begin(), resolutions.end(), resolution) != resolutions.end();
}

bool ApplicationFeatureServicesStandIn::HasPageSizeOfType(const std::vector<PageSize>& sizes, PageSizeTypeEnum type)
{
    const std::vector<PageSizeTypeEnum> members = MembersOf(type);
    // The first size of a matching type settles the answer and later ones aren't looked at. A
    // group type matches any of its members.
    for (const PageSize& size : sizes)
        if (std::find(members.begin(), members.end(), size.GetType()) != members.end())
            return !(type == PAGE_SIZE_TYPE_KOVRA_ENVELOPE &&
                     size.GetValueId().GetValueEnum() == static_cast<tagValueEnum>(6446));
    return false;
}

bool ApplicationFeatureServicesStandIn::IsCustomPageSizeList(const std::vector<PageSize>& sizes, int32_t paperId)
{
    // An empty list counts as custom, as does any paper id from 10000 up, whatever the sizes are.
    // Otherwise one custom size among several is enough.
    if (paperId >= 10000 || sizes.empty())
        return true;
    for (const PageSize& size : sizes) {
        const PageSizeTypeEnum type = size.GetType();
        if (type == PAGE_SIZE_TYPE_KOVRA_CUSTOM || type == PAGE_SIZE_TYPE_MS_CUSTOM || type == PAGE_SIZE_TYPE_TRANSIENT ||
            type == PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES)
            return true;
    }
    return false;
}

bool ApplicationFeatureServicesStandIn::IsCustomPaperId(int32_t paperId)
{
    // Ids above 9999 are answered without a lookup. Id 0 gives an empty list and so counts as
    // custom, while 9999 depends on the sizes found for it.
    return paperId > 9999 || IsCustomPageSizeList(GetPageSizesByPaperId(paperId, false), paperId);
}
