/*
 * Answers questions about page sizes, trays, resolutions and units for one printer and devmode,
 * from the device or from a bound data model. Page-size lookups mostly try a small quick
 * dictionary first and turn to the full one only on a miss, after RebuildPaperData has merged the
 * device's paper list into it. The lists and the full dictionary are filled on demand and guarded
 * by loaded flags, which the reset methods clear. Once feature services are bound, the lists count
 * as loaded and an unforced rebuild no longer asks the device. ResetAll also drops the bound
 * interfaces, so BindDataModelInterfaces has to come after construction and after each Retarget
 * that returns true.
 */
#include "complugins/ApplicationFeatureServices.h"

#include <algorithm>

#include "complugins/KDevmode.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/devcaps/TrayHandler.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/CForms.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace DataModelIds;

namespace {

// These are compared with ids that come from the dictionaries and the data model, so they must
// stay equal to the ids used there.
constexpr tagValueEnum kLetter = static_cast<tagValueEnum>(6430);
constexpr tagValueEnum kA4 = static_cast<tagValueEnum>(6436);
constexpr tagValueEnum kB5Envelope = static_cast<tagValueEnum>(6446);
constexpr tagValueEnum kEnvelope = static_cast<tagValueEnum>(6806);
constexpr tagValueEnum kSystemUnits = static_cast<tagValueEnum>(7490);
constexpr tagValueEnum kMillimetres = static_cast<tagValueEnum>(7491);
constexpr tagValueEnum kInches = static_cast<tagValueEnum>(7492);

// Turns a group type into the single types it covers; a single type yields just itself, so callers
// can loop over the result in either case. A new group needs a case here and has to fall into the
// range that IsGroup tests.
std::vector<PageSizeTypeEnum> MembersOf(PageSizeTypeEnum type) {
    switch (type) {
    case PAGE_SIZE_TYPE_ANY_CUSTOM:
        return {PAGE_SIZE_TYPE_KOVRA_CUSTOM, PAGE_SIZE_TYPE_MS_CUSTOM, PAGE_SIZE_TYPE_TRANSIENT,
                PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES};
    case PAGE_SIZE_TYPE_ANY_KOVRA_NAMED: return {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE};
    case PAGE_SIZE_TYPE_ANY_KOVRA_OR_MS_NAMED:
        return {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_KOVRA_ENVELOPE, PAGE_SIZE_TYPE_MS_STANDARD};
    case PAGE_SIZE_TYPE_ANY_STANDARD_SIZE: return {PAGE_SIZE_TYPE_KOVRA_STANDARD, PAGE_SIZE_TYPE_MS_STANDARD};
    default: return {type};
    }
}

// Works by enum order: the group types must lie together between these two ends, with no single
// type among them.
bool IsGroup(PageSizeTypeEnum type) { return type >= PAGE_SIZE_TYPE_ANY_CUSTOM && type <= PAGE_SIZE_TYPE_ANY_STANDARD_SIZE; }

FeatureIdWithContext MediaColSizeOption() {
    FeatureIdWithContext option{FeatureId(FEATURE_MEDIA_COL)};
    option.PushFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION));
    return option;
}

// Appends without clearing, which lets GetPageSizesByType gather several member types into one
// list. Null entries and those flagged for deletion are passed over.
void AddUnflagged(PageSizeDictionary& dictionary, const PageSizeDictionary::EntryRefs& entries,
                  std::vector<PageSize>& out) {
    for (const PageSizeDictionaryEntry* entry : entries)
        if (entry && !entry->IsFlaggedForDeletion()) out.emplace_back(dictionary, *entry);
}

}  // namespace

ApplicationFeatureServices::ApplicationFeatureServices(int32_t mode, ProductStringLoader* strings, uint8_t* devmode,
                                                       size_t devmodeSize, plat::PrinterHandle printer,
                                                       MSDeviceCapabilities* deviceCapabilities)
    : m_pDeviceCapabilities(deviceCapabilities), m_devmodeSize(devmodeSize) {
    m_iMode = mode;
    m_pProductStringLoader = strings;
    m_pDevmode = devmode;
    m_hPrinter = reinterpret_cast<intptr_t>(printer);
    if (devmode && devmodeSize) {
        m_ownKDevmode = std::make_unique<KDevmode>(devmode, devmodeSize, true);
        m_pKDevmode = m_ownKDevmode.get();
    }
    // Has to follow the creation of the accessor, because ResetAll builds the tray handler, which
    // is given m_pKDevmode.
    ResetAll();
}

// Takes an accessor that belongs to the caller: m_ownKDevmode stays empty, so nothing here deletes
// it, and it has to outlive this object or be replaced through Retarget.
ApplicationFeatureServices::ApplicationFeatureServices(int32_t mode, ProductStringLoader* strings, KDevmode* devmode,
                                                       plat::PrinterHandle printer,
                                                       MSDeviceCapabilities* deviceCapabilities)
    : m_pDeviceCapabilities(deviceCapabilities), m_pKDevmode(devmode) {
    m_iMode = mode;
    m_pProductStringLoader = strings;
    // Holds the accessor itself here, not raw devmode bytes. The cast to bytes in GetKDevmode is
    // not reached with it, as that needs m_pKDevmode to be null, and then this pointer is null
    // too.
    m_pDevmode = devmode;
    m_hPrinter = reinterpret_cast<intptr_t>(printer);
    m_bDevmodeAccessorToBeCreated = false;
    ResetAll();
}

ApplicationFeatureServices::~ApplicationFeatureServices() {
    m_forms.reset();
    m_ownKDevmode.reset();
    m_fullDictionary.reset();
    m_quickDictionary.reset();
    m_trayHandler.reset();
    m_ownDeviceCapabilities.reset();
    m_papers.clear();
    m_resolutions.clear();
}

// Points the object at another product, string loader, devmode or printer. Returns false, with all
// caches and bound interfaces kept, when nothing differs; products, loaders and devmodes are
// compared by address. Returns true after a full reset, and then the caller has to bind the data
// model again.
bool ApplicationFeatureServices::Retarget(const ProductData* product, ProductStringLoader* strings, uint8_t* devmode,
                                          size_t devmodeSize, plat::PrinterHandle printer) {
    const bool sameDevmode = devmode == GetDevmodeBytes() && devmodeSize == m_devmodeSize;
    if (product == m_pProductSource && strings == m_pProductStringLoader && sameDevmode && printer == Printer())
        return false;
    m_pProductSource = product;
    m_productData = product ? *product : ProductData();
    m_pProductStringLoader = strings;
    m_hPrinter = reinterpret_cast<intptr_t>(printer);
    if (!sameDevmode) {
        // The old accessor goes first, together with the pointer to it, so that m_pKDevmode does
        // not dangle when the new devmode is null or empty and no accessor takes its place.
        m_ownKDevmode.reset();
        m_pKDevmode = nullptr;
        m_pDevmode = devmode;
        m_devmodeSize = devmodeSize;
        m_bDevmodeAccessorToBeCreated = true;
        if (devmode && devmodeSize) {
            m_ownKDevmode = std::make_unique<KDevmode>(devmode, devmodeSize, true);
            m_pKDevmode = m_ownKDevmode.get();
        }
    }
    ResetAll();
    return true;
}

bool ApplicationFeatureServices::HasValidPrinter() const { return Printer::IsValidHandle(Printer()); }

// Makes its own object when the constructor was given none, so callers in this class use the
// result without a null test.
MSDeviceCapabilities* ApplicationFeatureServices::GetDeviceCapabilities() {
    if (!m_pDeviceCapabilities) {
        m_ownDeviceCapabilities = std::make_unique<MSDeviceCapabilities>(new int32_t(-1), true);
        m_pDeviceCapabilities = m_ownDeviceCapabilities.get();
    }
    return m_pDeviceCapabilities;
}

// Keeps plain pointers without taking ownership. Binding feature services also changes where
// answers come from: RebuildPaperData and LoadResolutions then treat their lists as loaded.
// Passing null for all four, as ResetAll does, undoes that.
void ApplicationFeatureServices::BindDataModelInterfaces(FeatureServices* featureServices,
                                                         ICapabilitiesIntegrator* capabilities,
                                                         SourceDataIntegratorInterfaces* integrator,
                                                         DataModelFeatureServices* dataModelFeatureServices) {
    m_pFeatureServices = featureServices;
    m_pCapabilities = capabilities;
    m_pSourceDataIntegratorInterfaces = integrator;
    m_pDataModelFeatureServices = dataModelFeatureServices;
}

// The allSizes choice takes effect only with strings and a valid printer. Otherwise the dictionary
// is made without a string loader and with true, even when it is meant as the quick one.
std::unique_ptr<PageSizeDictionary> ApplicationFeatureServices::MakeDictionary(bool withStrings, bool allSizes) {
    if (withStrings && HasValidPrinter()) {
        TextResourceLoader::Initialize(Printer(), false);
        return std::make_unique<PageSizeDictionary>(m_pProductStringLoader, allSizes);
    }
    return std::make_unique<PageSizeDictionary>(nullptr, true);
}

// The withStrings flag matters only on the call that creates the dictionary; later calls get the
// same object whatever they pass, until DropPageSizeDictionary discards it.
PageSizeDictionary* ApplicationFeatureServices::GetPageSizeDictionary(bool withStrings) {
    if (!m_fullDictionary) m_fullDictionary = MakeDictionary(withStrings, true);
    return m_fullDictionary.get();
}

PageSizeDictionary* ApplicationFeatureServices::GetQuickPageSizeDictionary(bool withStrings) {
    if (!m_quickDictionary) m_quickDictionary = MakeDictionary(withStrings, false);
    return m_quickDictionary.get();
}

// The handler is handed the accessor and printer of the moment, so it must be recreated whenever
// either changes. ResetAll and ResetPaperData do that through ResetTrays(true).
TrayHandler* ApplicationFeatureServices::GetTrayHandler(bool recreate) {
    if (!m_trayHandler || recreate)
        m_trayHandler = std::make_unique<TrayHandler>(m_pProductStringLoader, m_pKDevmode, Printer(),
                                                      GetDeviceCapabilities());
    return m_trayHandler.get();
}

// A hit in the quick dictionary answers without a look at the device's paper list, which is read
// only on a miss.
bool ApplicationFeatureServices::AnyPageSizeExists(const Dimension& width, const Dimension& length) {
    if (GetQuickPageSizeDictionary(true)->AnyExist(width, length)) return true;
    RebuildPaperData(false, false);
    return GetPageSizeDictionary(true)->AnyExist(width, length);
}

bool ApplicationFeatureServices::IsPageSizeKnown(const ValueId& value) {
    PageSizeDictionary* dictionary = GetQuickPageSizeDictionary(true);
    if (!dictionary->Exists(value)) {
        RebuildPaperData(false, false);
        dictionary = GetPageSizeDictionary(true);
        if (!dictionary->Exists(value)) return false;
    }
    // A size flagged for deletion counts as unknown and stays flagged, unlike in
    // GetPageSizeFromDictionary, which brings it back.
    return !dictionary->GetPageSizeEntryRef(value).IsFlaggedForDeletion();
}

void ApplicationFeatureServices::CollectPageSizesByName(PageSizeDictionary* dictionary, const CKString& name,
                                                        std::vector<PageSize>& out) {
    out.clear();
    if (!dictionary || name.IsEmpty()) return;
    AddUnflagged(*dictionary, dictionary->GetPageSizeEntryRefs(name), out);
}

// Tries three sources in turn: the dictionary, the device's paper list, then the system forms.
// Each is asked only when the ones before it gave nothing, and id 0 always yields an empty list.
void ApplicationFeatureServices::CollectPageSizesByPaperId(PageSizeDictionary* dictionary, int32_t paperId,
                                                           bool noFormsFallback, std::vector<PageSize>& out) {
    out.clear();
    if (paperId == 0) return;
    if (dictionary) AddUnflagged(*dictionary, dictionary->GetPageSizeEntryRefs(paperId), out);
    bool reserved = false;
    if (out.empty())
        for (const devcaps::PaperRecord& r : m_papers) {
            if (r.paperId != paperId) continue;
            // A paper of this type yields no size, but its id is taken, so it also blocks the
            // forms fallback below, where the same number could name an unrelated form.
            if (r.pageSizeType == PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES)
                reserved = true;
            else
                out.push_back(GetPageSizeForValue(ValueId(static_cast<tagValueEnum>(r.mediaSizeValue))));
        }
    if (!out.empty() || noFormsFallback || reserved) return;
    if (!m_forms) m_forms = std::make_unique<CForms>(Printer(), true);
    // The id serves as a form number here, so it has to lie within the number of forms: with 120
    // forms, id 300 ends with an empty list.
    if (paperId < 0 || static_cast<uint32_t>(paperId) > m_forms->GetNumForms()) return;
    const KVR_FORM_INFO* form = m_forms->GetFormW(static_cast<uint32_t>(paperId));
    if (!form) return;
    const Dimension width(form->width, Dimension::UNITS_1000THS_OF_MMS);
    const Dimension length(form->height, Dimension::UNITS_1000THS_OF_MMS);
    // Forms are measured in thousandths of a millimetre, so 210000 is 210 mm. Both flags are true:
    // only supported sizes are taken, and when none fits a transient custom size is added, so this
    // lookup can change the dictionary.
    out = GetPageSizesByDimensions(width, length, true, true);
}

void ApplicationFeatureServices::CollectPageSizesByDimensions(PageSizeDictionary* dictionary, const Dimension& width,
                                                              const Dimension& length, bool onlySupported,
                                                              bool addCustomWhenNone, std::vector<PageSize>& out) {
    // Adds to the list without clearing it first, unlike the lookups by name and by paper id, so
    // the caller passes an empty one.
    if (dictionary) AddUnflagged(*dictionary, dictionary->GetPageSizeEntryRefs(width, length), out);
    if (onlySupported) {
        // With a capabilities integrator its option list decides which sizes stay. Without one, a
        // paper list read from the device stands in: a size with MS id 0 was not matched to any
        // paper and is dropped. With neither, nothing is filtered.
        if (ICapabilitiesIntegrator* caps = GetCapabilitiesIntegrator()) {
            std::vector<ValueId> supported;
            caps->GetOptions(MediaColSizeOption(), supported);
            out.erase(std::remove_if(out.begin(), out.end(),
                                     [&](const PageSize& s) {
                                         return std::find(supported.begin(), supported.end(), s.GetValueId()) ==
                                                supported.end();
                                     }),
                      out.end());
        } else if (!m_papers.empty()) {
            out.erase(std::remove_if(out.begin(), out.end(), [](const PageSize& s) { return s.GetMsId() == 0; }),
                      out.end());
        }
    }
    // The new size goes into the full dictionary, whichever dictionary was passed in.
    if (out.empty() && addCustomWhenNone)
        out.push_back(AddCustomPageSize(width, length, CKString(), 0, PAGE_SIZE_TYPE_TRANSIENT, true));
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizesByName(const CKString& name) {
    std::vector<PageSize> out;
    CollectPageSizesByName(GetQuickPageSizeDictionary(true), name, out);
    if (out.empty()) {
        // Strings are asked for here because in a spooler context this call may be the one that
        // creates the full dictionary. Made without them, it would stay so, and the
        // GetPageSizeDictionary(true) below would not add them.
        RebuildPaperData(false, true);
        CollectPageSizesByName(GetPageSizeDictionary(true), name, out);
    }
    return out;
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizesByPaperId(int32_t paperId, bool noFormsFallback) {
    std::vector<PageSize> out;
    // Letter and A4 are the quick dictionary's alone.
    if (paperId == 1 || paperId == 9) {
        CollectPageSizesByPaperId(GetQuickPageSizeDictionary(true), paperId, true, out);
        return out;
    }
    RebuildPaperData(false, false);
    CollectPageSizesByPaperId(GetPageSizeDictionary(true), paperId, noFormsFallback, out);
    return out;
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizesByType(PageSizeTypeEnum type) {
    RebuildPaperData(false, false);
    std::vector<PageSize> out;
    PageSizeDictionary* dictionary = GetPageSizeDictionary(true);
    for (PageSizeTypeEnum member : MembersOf(type)) AddUnflagged(*dictionary, dictionary->GetPageSizeEntryRefs(member), out);
    return out;
}

std::vector<PageSize> ApplicationFeatureServices::GetPageSizesByDimensions(const Dimension& width,
                                                                           const Dimension& length, bool onlySupported,
                                                                           bool addCustomWhenNone) {
    std::vector<PageSize> out;
    // The quick dictionary is searched with both flags off, so onlySupported and addCustomWhenNone
    // take effect only when it has no size of these dimensions.
    CollectPageSizesByDimensions(GetQuickPageSizeDictionary(true), width, length, false, false, out);
    if (out.empty()) {
        RebuildPaperData(false, false);
        CollectPageSizesByDimensions(GetPageSizeDictionary(true), width, length, onlySupported, addCustomWhenNone, out);
    }
    return out;
}

// Looking up a size flagged for deletion revives it: a copy with the flag cleared and the type set
// to transient replaces the entry. So this can write to the dictionary; an unknown value gives an
// empty PageSize.
PageSize ApplicationFeatureServices::GetPageSizeFromDictionary(PageSizeDictionary* dictionary, const ValueId& value) {
    if (!dictionary || !dictionary->Exists(value)) return PageSize();
    const PageSizeDictionaryEntry& entry = dictionary->GetPageSizeEntryRef(value);
    if (entry.IsFlaggedForDeletion()) {
        PageSizeDictionaryEntry restored(entry);
        restored.SetFlagForDeletion(false);
        restored.SetType(PAGE_SIZE_TYPE_TRANSIENT);
        return PageSize(*dictionary, dictionary->ReplaceEntry(entry, restored));
    }
    return PageSize(*dictionary, entry);
}

PageSize ApplicationFeatureServices::GetPageSizeForValue(const ValueId& value) {
    // These two are answered from the quick dictionary alone, with no rebuild of the paper data.
    if (value.GetValueEnum() == kLetter || value.GetValueEnum() == kA4)
        return GetPageSizeFromDictionary(GetQuickPageSizeDictionary(true), value);
    RebuildPaperData(false, false);
    return GetPageSizeFromDictionary(GetPageSizeDictionary(true), value);
}

// Picks one size out of several with the same dimensions. The rules run in order and the first
// that applies wins: a lone candidate, the default units, an envelope for envelope media, the size
// currently in effect, and last a preference by type. A null or empty candidate list is replaced
// by a lookup by dimensions.
PageSize ApplicationFeatureServices::ChoosePageSize(const Dimension& width, const Dimension& length,
                                                    const ValueId& mediaType, bool byDefaultUnits,
                                                    std::vector<PageSize>* candidates) {
    RebuildPaperData(false, false);
    std::vector<PageSize> own;
    if (!candidates || candidates->empty()) {
        own = GetPageSizesByDimensions(width, length, true, true);
        candidates = &own;
    }
    if (candidates->empty()) return PageSize();
    PageSize result = candidates->front();
    if (candidates->size() < 2) return result;
    if (byDefaultUnits) {
        ValueId units(VALUE_UNSPECIFIED);
        if (m_pFeatureServices) {
            FeatureIdWithContext path{FeatureId(FEATURE_MEDIA_COL)};
            path.PushFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_UNITS));
            m_pFeatureServices->GetOptionFeature(path).GetDefaultValue(units);
        }
        // The candidates play no part here: a default of millimetres gives A4, and anything else,
        // an unset value included, gives Letter.
        return GetPageSizeForValue(ValueId(units.GetValueEnum() == kMillimetres ? kA4 : kLetter));
    }
    if (mediaType.GetValueEnum() == kEnvelope)
        for (const PageSize& size : *candidates)
            if (size.GetType() == PAGE_SIZE_TYPE_KOVRA_ENVELOPE) return size;
    if (m_pFeatureServices) {
        FeatureIdWithContext output{FeatureId(FEATURE_KDRV_EFFECTIVE_COL)};
        output.PushFeature(FeatureId(FEATURE_MEDIA_COL)).PushFeature(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION));
        ValueId current;
        if (m_pFeatureServices->GetOptionFeature(output).GetValue(current))
            for (const PageSize& size : *candidates)
                if (size.GetValueId() == current) return size;
    }
    // The first Kovra standard size ends the search. Without one, the last size that is neither
    // envelope nor private wins: MS standard followed by MS custom gives the MS custom one. If all
    // are envelope or private, the first candidate chosen above stays.
    for (const PageSize& size : *candidates) {
        if (size.GetType() == PAGE_SIZE_TYPE_KOVRA_ENVELOPE || size.GetType() == PAGE_SIZE_TYPE_PRIVATE) continue;
        result = size;
        if (size.GetType() == PAGE_SIZE_TYPE_KOVRA_STANDARD) break;
    }
    return result;
}

// ---- trays: forwarded to the tray handler

uint32_t ApplicationFeatureServices::GetBinForTrayValue(const ValueId& tray, bool extra) {
    // The tray methods do not create the handler themselves. Without one they give a neutral
    // answer (0, unspecified, an empty name or false) and leave lists passed in as they were.
    return m_trayHandler ? m_trayHandler->GetBinForTrayValue(tray.GetValueEnum(), extra) : 0;
}

ValueId ApplicationFeatureServices::GetTrayValueForBin(uint32_t bin) {
    return m_trayHandler ? ValueId(static_cast<tagValueEnum>(m_trayHandler->GetTrayValueForBin(bin)))
                         : ValueId(VALUE_UNSPECIFIED);
}

tagValueEnum ApplicationFeatureServices::GetMediaTypeForTrayValue(const ValueId& tray) {
    return m_trayHandler ? static_cast<tagValueEnum>(m_trayHandler->GetMediaTypeForTrayValue(tray.GetValueEnum()))
                         : VALUE_UNSPECIFIED;
}

tagValueEnum ApplicationFeatureServices::GetTrayValueEnumForBin(uint32_t bin) {
    return m_trayHandler ? static_cast<tagValueEnum>(m_trayHandler->GetTrayValueEnumForBin(bin)) : VALUE_UNSPECIFIED;
}

CKString ApplicationFeatureServices::GetBinNameForBin(uint32_t bin) {
    return m_trayHandler ? m_trayHandler->GetBinNameForBin(bin) : CKString();
}

CKString ApplicationFeatureServices::GetBinNameForTrayValue(const ValueId& tray, bool extra) {
    return m_trayHandler ? m_trayHandler->GetBinNameForTrayValue(tray.GetValueEnum(), extra) : CKString();
}

bool ApplicationFeatureServices::IsTrayValueAMediaTypeName(const ValueId& tray) {
    return m_trayHandler && TrayHandler::IsTrayValueAMediaTypeName(tray.GetValueEnum());
}

bool ApplicationFeatureServices::HasTrayMappings() { return m_trayHandler && m_trayHandler->HasTrayMappings(); }

void ApplicationFeatureServices::GetBinList(std::vector<_tag_InputBinRec>& bins) {
    if (m_trayHandler) m_trayHandler->GetBinList(bins);
}

bool ApplicationFeatureServices::UpdateTrayMappings(CKString& mappingName, std::vector<_tag_InputBinRec>& bins) {
    return m_trayHandler && m_trayHandler->UpdateTrayMappings(mappingName, bins);
}

bool ApplicationFeatureServices::WriteTrayMappings(CKString& mappingName) {
    return m_trayHandler && m_trayHandler->WriteTrayMappings(mappingName);
}

void ApplicationFeatureServices::AddTrayMapping(const ValueId& tray, uint32_t bin, const CKString& name) {
    if (m_trayHandler) m_trayHandler->AddTrayMapping(tray.GetValueEnum(), bin, name);
}

// Same effect as the overload above with the first two arguments swapped; the handler always gets
// tray, bin, name.
void ApplicationFeatureServices::AddTrayMapping(uint32_t bin, const ValueId& tray, const CKString& name) {
    if (m_trayHandler) m_trayHandler->AddTrayMapping(tray.GetValueEnum(), bin, name);
}

void ApplicationFeatureServices::AddTrayMapping(const ValueId& tray, uint32_t bin) {
    if (m_trayHandler) m_trayHandler->AddTrayMapping(tray.GetValueEnum(), bin, CKString());
}

void ApplicationFeatureServices::RefreshTrays() {
    // The data model's tray list is the model's own here; only the bin
    // list is brought up to date.
    if (m_trayHandler) m_trayHandler->BuildTrayMappings();
}

bool ApplicationFeatureServices::IsBinSupported(uint32_t bin) { return m_trayHandler && m_trayHandler->IsBinSupported(bin); }

bool ApplicationFeatureServices::IsTrayValueSupported(const ValueId& tray) {
    return m_trayHandler && m_trayHandler->IsTrayValueSupported(tray.GetValueEnum());
}

// With recreate the handler is built anew for the present devmode and printer; without it the
// existing one stays. Either way the added mappings are cleared, and a handler exists afterwards.
void ApplicationFeatureServices::ResetTrays(bool recreate) { GetTrayHandler(recreate)->ClearAddedTrayMappings(); }

CKString ApplicationFeatureServices::GetTrayMappingName() {
    return m_trayHandler ? m_trayHandler->GetTrayMappingName() : CKString();
}

CKString ApplicationFeatureServices::GetTrayMappingDebugText(uint32_t bin) {
    return m_trayHandler ? m_trayHandler->GetTrayMappingDebugText(bin) : CKString(u"No mapping debug entries");
}

// ---- margins, resolutions, units, devmode

void ApplicationFeatureServices::GetDefaultMargins(Dimension& left, Dimension& top, Dimension& right, Dimension& bottom) {
    GetPageSizeDictionary(true)->GetDefaultMargins(left, top, right, bottom);
}

void ApplicationFeatureServices::SetDefaultMargins(const Dimension& left, const Dimension& top, const Dimension& right,
                                                   const Dimension& bottom) {
    GetPageSizeDictionary(true)->SetDefaultMargins(left, top, right, bottom);
}

// Falls back to 600 x 600 dpi. With the integrator interfaces bound, only the model's default
// settings can replace that and the device is not asked; otherwise the first device record whose
// flags are 0 is taken.
Resolution ApplicationFeatureServices::GetCurrentResolution() {
    Resolution result(600, 600, Resolution::UNITS_DPI);
    if (m_pSourceDataIntegratorInterfaces) {
        Resolution value;
        if (m_pSourceDataIntegratorInterfaces->GetDefaultSettings()
                .GetResolutionFeature(FeatureIdWithContext(FeatureId(FEATURE_PRINTER_RESOLUTION)))
                .GetValue(value))
            result = value;
        return result;
    }
    LoadResolutions();
    for (const ResolutionRecord& r : m_resolutions)
        if (r.flags == 0) return Resolution(r.crossFeed, r.feed, Resolution::UNITS_DPI);
    return result;
}

// Worked out once from the system's paper-size preference and then kept; the reset methods here do
// not clear it.
ValueId ApplicationFeatureServices::GetDisplayUnits() {
    if (m_displayUnits.GetValueEnum() == VALUE_UNSPECIFIED)
        m_displayUnits = ValueId(OperatingSystem().UseEnglishPaperSizes() ? kInches : kMillimetres);
    return m_displayUnits;
}

// On entry outputSize holds the room in output, on return the result of the query. It is left
// untouched when the call gives up early with E_FAIL, but is written even if the query itself
// fails.
HRESULT ApplicationFeatureServices::QueryDeviceCapabilities(uint16_t capability, void* output, uint32_t* outputSize) {
    KDevmode* devmode = static_cast<KDevmode*>(GetKDevmode(true));
    MSDeviceCapabilities* caps = GetDeviceCapabilities();
    if (!devmode || !caps || !HasValidPrinter() || !outputSize) return E_FAIL;
    uint32_t result = 0;
    const HRESULT hr = caps->GetCachedDeviceCapabilities(nullptr, Printer(), nullptr, capability, output, *outputSize,
                                                         devmode, nullptr, MSDeviceCapabilities::kNoOldResult, result);
    *outputSize = result;
    return hr;
}

AttributeBytesReader* ApplicationFeatureServices::GetKDevmode(bool create) {
    const bool wasToBeCreated = m_bDevmodeAccessorToBeCreated;
    m_bDevmodeAccessorToBeCreated = false;
    if (!m_pKDevmode && (create || wasToBeCreated) && m_pDevmode && m_devmodeSize) {
        m_ownKDevmode = std::make_unique<KDevmode>(static_cast<uint8_t*>(m_pDevmode), m_devmodeSize, true);
        m_pKDevmode = m_ownKDevmode.get();
        // The paper list, resolutions and tray handler were made without an accessor, so they are
        // rebuilt. m_pKDevmode has to be set before this, because RebuildPaperData calls back into
        // this method and would otherwise enter this branch again.
        ResetPaperData();
    }
    return m_pKDevmode;
}

// ---- adding sizes

PageSize ApplicationFeatureServices::AddPageSize(const Dimension& width, const Dimension& length, const ValueId& units,
                                                 bool generateName, int32_t paperId, CKString& formName) {
    PageSizeDictionary* dictionary = GetPageSizeDictionary(true);
    CKString name;
    if (generateName) {
        name.Format(TextResourceLoader::LoadStringW(1311).c_str(),
                    PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(width, length, units, true).c_str());
        // With generateName the caller's formName is an output: whatever it held is overwritten by
        // the generated name.
        formName = name;
    }
    const PageSizeDictionaryEntry& entry = dictionary->AddNewEntry(
        width, length, units, generateName ? PAGE_SIZE_TYPE_MS_CUSTOM : PAGE_SIZE_TYPE_MS_STANDARD, name, paperId,
        formName);
    // From here on the paper data counts as loaded, so an unforced RebuildPaperData returns early
    // instead of reading the device.
    if (paperId != 0) m_paperDataLoaded = true;
    return PageSize(*dictionary, entry);
}

PageSize ApplicationFeatureServices::AddCustomPageSize(const Dimension& width, const Dimension& length,
                                                       const CKString& name, int32_t paperId, PageSizeTypeEnum type,
                                                       bool registerForm) {
    CKString text = name;
    if (text.IsEmpty())
        text.Format(TextResourceLoader::LoadStringW(1311).c_str(),
                    PageSizeDictionaryEntry::GetPageSizeStringFromDimensions(width, length, GetDisplayUnits(), true)
                        .c_str());
    // An id of 0 or less means none was given, and one is derived from the name. That is why the
    // name has to be settled before this step.
    if (paperId <= 0) paperId = PageSizeDictionary::GetCustomSizeMsId(text);
    PageSizeDictionary* dictionary = GetPageSizeDictionary(true);
    const PageSizeDictionaryEntry& entry =
        dictionary->AddNewEntry(width, length, GetDisplayUnits(), type, text, paperId, CKString());
    PageSize size(*dictionary, entry);
    if (registerForm)
        if (ICapabilitiesIntegrator* caps = GetCapabilitiesIntegrator())
            caps->AddOptionsCapability(MediaColSizeOption(), {size.GetValueId()}, true);
    return size;
}

// ---- resets and the paper list

void ApplicationFeatureServices::ResetAll() {
    DropPageSizeDictionary();
    ClearResolutions();
    ResetTrays(true);
    BindDataModelInterfaces(nullptr, nullptr, nullptr, nullptr);
}

// Unlike ResetAll, this keeps the bound interfaces and reads the paper list again at once. The
// dictionary is dropped first so that the papers are merged into a fresh one.
void ApplicationFeatureServices::ResetPaperData() {
    DropPageSizeDictionary();
    RebuildPaperData(true, false);
    ClearResolutions();
    ResetTrays(true);
}

// The paper list, its flag and the full dictionary go together: with the flag left set, a new
// dictionary would never receive the device's papers. The quick dictionary is not touched.
void ApplicationFeatureServices::DropPageSizeDictionary() {
    m_papers.clear();
    m_paperDataLoaded = false;
    m_fullDictionary.reset();
    m_forms.reset();
}

void ApplicationFeatureServices::ClearResolutions() {
    m_resolutions.clear();
    m_resolutionsLoaded = false;
}

// Reads a capability in two calls, the first with no buffer to learn the count and the second to
// fetch the records. No records, more than 65,535 of them or a failed call give false.
bool ApplicationFeatureServices::QueryRecords(uint16_t index, size_t recordSize, ByteBuffer& records) {
    records.clear();
    MSDeviceCapabilities* caps = GetDeviceCapabilities();
    uint32_t count = 0;
    if (caps->GetCachedDeviceCapabilities(nullptr, Printer(), nullptr, index, nullptr, 0, m_pKDevmode, nullptr,
                                          MSDeviceCapabilities::kNoOldResult, count) < 0 ||
        count == 0 || count > 0xFFFF)
        return false;
    records.resize(size_t(count) * recordSize);
    uint32_t filled = 0;
    if (caps->GetCachedDeviceCapabilities(nullptr, Printer(), nullptr, index, records.getLpbyte(), records.size(),
                                          m_pKDevmode, nullptr, MSDeviceCapabilities::kNoOldResult, filled) < 0)
        return false;
    // A second block may hold fewer records than the first said.
    records.resize(size_t(std::min(filled, count)) * recordSize);
    return !records.empty();
}

void ApplicationFeatureServices::RebuildPaperData(bool force, bool withStrings) {
    // Must come before the dictionary is fetched: creating the accessor runs ResetPaperData, which
    // discards the full dictionary and would leave an earlier pointer dangling.
    GetKDevmode(true);
    const bool spooler = DriverLoadedContext().IsSpoolerContext();
    // In a spooler context strings are left out unless asked for; elsewhere the dictionary always
    // requests them.
    PageSizeDictionary* dictionary = GetPageSizeDictionary(withStrings || !spooler);
    m_paperDataLoaded = (m_paperDataLoaded || m_pFeatureServices) && dictionary;
    if (m_paperDataLoaded && !force) return;
    if (HasValidPrinter() && m_pKDevmode) {
        ByteBuffer records;
        m_papers.clear();
        if (QueryRecords(0xFFF5, devcaps::kPaperRecord, records)) {
            ByteBuffer block(devcaps::kPaperHeader, 0);
            // The device gives bare records, while ReadPapers takes a block with a header, so a
            // zeroed header carrying the record count at byte 12 is put in front.
            devcaps::WriteDword(block.getLpbyte() + 12, static_cast<uint32_t>(records.size() / devcaps::kPaperRecord));
            block.append(records);
            m_papers = devcaps::ReadPapers(block);
        }
        // An empty or failed read leaves the flag false, so the next call asks the device again.
        m_paperDataLoaded = !m_papers.empty();
    }
    if (!m_paperDataLoaded) return;
    for (const devcaps::PaperRecord& r : m_papers) {
        // Sizes arrive in tenths of a millimetre: 2100 by 2970 is 210 by 297 mm.
        const Dimension width(r.width, Dimension::UNITS_10THS_OF_MMS), length(r.length, Dimension::UNITS_10THS_OF_MMS);
        switch (r.pageSizeType) {
        case PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES: break;
        case PAGE_SIZE_TYPE_MS_CUSTOM: {
            CKString formName = r.name;
            AddPageSize(width, length, ValueId(kSystemUnits), true, r.paperId, formName);
            break;
        }
        case PAGE_SIZE_TYPE_KOVRA_CUSTOM:
            if (spooler) dictionary->AddCustomSize(r.name, width, length, GetDisplayUnits().GetValueEnum(), r.paperId);
            break;
        default: {
            const ValueId value(static_cast<tagValueEnum>(r.mediaSizeValue));
            if (!dictionary->Exists(value)) break;
            const PageSizeDictionaryEntry* entry = &dictionary->GetPageSizeEntryRef(value);
            // Only an entry without an MS id takes the device's paper id. The pointer moves to the
            // entry SetMsId returns, so that the reads below see the updated one.
            if (entry->GetMsId() == 0) entry = &dictionary->SetMsId(*entry, r.paperId);
            CKString shown = entry->GetOverrideDisplayString();
            if (shown.IsEmpty()) shown = entry->GetMsFormName();
            if (shown.IsEmpty()) shown = entry->GetDefaultDisplayString();
            // The device's name is stored only if it differs from the name the entry would show
            // anyway: the override text, else the MS form name, else the default text.
            if (shown != r.name) dictionary->SetMsFormName(*entry, r.name);
        }
        }
    }
}

void ApplicationFeatureServices::LoadResolutions() {
    m_resolutionsLoaded = m_resolutionsLoaded || m_pFeatureServices;
    // The accessor is created before the list is filled, since creating it resets the paper data
    // and clears the resolutions.
    if (m_resolutionsLoaded || !HasValidPrinter() || !GetKDevmode(true)) return;
    ByteBuffer records;
    m_resolutions.clear();
    if (QueryRecords(0xFFF7, devcaps::kResolutionRecord, records))
        for (size_t at = 0; at + devcaps::kResolutionRecord <= records.size(); at += devcaps::kResolutionRecord)
            m_resolutions.push_back({static_cast<int32_t>(devcaps::ReadDword(records, at)),
                                     static_cast<int32_t>(devcaps::ReadDword(records, at + 4)),
                                     static_cast<int32_t>(devcaps::ReadDword(records, at + 8)),
                                     devcaps::ReadName(records, at + 12, devcaps::kResolutionTextChars)});
    m_resolutionsLoaded = !m_resolutions.empty();
}

// The capabilities integrator has the last word when there is one, even if its list is empty; the
// device's records are compared only without it.
bool ApplicationFeatureServices::IsResolutionSupported(const Resolution& resolution) {
    if (ICapabilitiesIntegrator* caps = GetCapabilitiesIntegrator()) {
        std::vector<Resolution> list;
        list.reserve(9);
        caps->GetResolutions(FeatureIdWithContext(FeatureId(FEATURE_PRINTER_RESOLUTION)), list, nullptr);
        return std::find(list.begin(), list.end(), resolution) != list.end();
    }
    LoadResolutions();
    return std::any_of(m_resolutions.begin(), m_resolutions.end(), [&](const ResolutionRecord& r) {
        return r.crossFeed == resolution.GetCrossFeedValue() && r.feed == resolution.GetFeedValue();
    });
}

// ---- page-size classification

bool ApplicationFeatureServices::HasPageSizeOfType(const std::vector<PageSize>& sizes, PageSizeTypeEnum type) {
    if (sizes.empty()) return false;
    const std::vector<PageSizeTypeEnum> members = MembersOf(type);
    for (const PageSize& size : sizes) {
        if (std::find(members.begin(), members.end(), size.GetType()) == members.end()) continue;
        if (IsGroup(type)) return true;
        // For a single type the first size of that type decides the answer. The B5 envelope is an
        // exception: it does not count as a Kovra envelope here, though it does count in a group
        // that includes envelopes.
        return !(type == PAGE_SIZE_TYPE_KOVRA_ENVELOPE && size.GetValueId().GetValueEnum() == kB5Envelope);
    }
    return false;
}

bool ApplicationFeatureServices::IsCustomPageSizeList(const std::vector<PageSize>& sizes, int32_t paperId) {
    // An empty list counts as custom, so a paper id that matches no size is reported as custom; id
    // 0 is such a case.
    if (paperId >= 10000 || sizes.empty()) return true;
    return HasPageSizeOfType(sizes, PAGE_SIZE_TYPE_ANY_CUSTOM);
}

bool ApplicationFeatureServices::IsCustomPaperId(int32_t paperId) {
    // Ids from 10000 up are custom by number alone, which spares the lookup. Below that the lookup
    // may fall back to the system forms and add a transient size, and a transient size also counts
    // as custom.
    return paperId > 9999 || IsCustomPageSizeList(GetPageSizesByPaperId(paperId, false), paperId);
}

// Fetched from the integrator interfaces on first use if none was bound directly, and then kept
// until the interfaces are bound again. Null means that no data model is bound, and callers then
// go by the device's lists.
ICapabilitiesIntegrator* ApplicationFeatureServices::GetCapabilitiesIntegrator() {
    if (!m_pCapabilities && m_pSourceDataIntegratorInterfaces)
        m_pCapabilities = &m_pSourceDataIntegratorInterfaces->GetCapabilitiesIntegrator();
    return m_pCapabilities;
}

// Clears only the stored device answers. Papers and resolutions already read stay until
// ResetPaperData or ResetAll.
void ApplicationFeatureServices::ClearCapabilityCaches() { GetDeviceCapabilities()->DeleteAllCapabilityCaches(); }
