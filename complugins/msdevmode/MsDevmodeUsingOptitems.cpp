/*
 * Reads and writes platform features through the option items of the driver's property sheet, as
 * if the user had changed them there. A feature's row is matched to an item by public number, or
 * else by name; rows that identify no item use the public devmode fields instead. Values are
 * translated to item selections with the value tables, except collation, which is a check box.
 * After a change the item is marked and the driver is told, so that it can update its own
 * settings.
 */
#include "complugins/msdevmode/MsDevmodeUsingOptitems.h"

#include "platform/resources/ModuleStrings.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"

namespace {
constexpr int32_t kWorkflowDocumentSheet = 1;
constexpr int32_t kMaxResourceChars = 256;

// A name may be a resource number in pointer form, which must not be read as text, so that test
// comes before the string is touched.
bool SameText(const char16_t* a, const std::u16string& b) {
    return a && !IsResourceName(a) && std::u16string_view(a) == b;
}
}  // namespace

MsDevmodeUsingOptitems::MsDevmodeUsingOptitems(OEMCUIPPARAM* param, IPrintOemDriverUI* driverUi, uint8_t* devmode,
                                               size_t length, int32_t workflowType)
    : MsDevmodeUsingOptitems(param, driverUi, devmode, length, workflowType,
                             DriverClasses::Query(param ? static_cast<PrinterHandle>(param->hPrinter) : nullptr)) {}

MsDevmodeUsingOptitems::MsDevmodeUsingOptitems(OEMCUIPPARAM* param, IPrintOemDriverUI* driverUi, uint8_t* devmode,
                                               size_t length, int32_t workflowType, const DriverClasses& classes)
    : MsDevmodeBase(param ? static_cast<PrinterHandle>(param->hPrinter) : nullptr, devmode, length, classes),
      m_pParam(param),
      m_pDriverUi(driverUi),
      m_nWorkflowType(workflowType) {
    if (m_pDriverUi)
        m_pDriverUi->AddRef();
    Build(classes);
    RemoveUnsupportedMsFeatures();
}

MsDevmodeUsingOptitems::~MsDevmodeUsingOptitems() {
    if (m_pDriverUi)
        m_pDriverUi->Release();
}

// Gives the input tray row a value table made from the printer's own bins, as no constant table
// can know them. If this returns early, the row stays without a public number and the tray is read
// from its devmode field.
void MsDevmodeUsingOptitems::Build(const DriverClasses&) {
    if (IsPostScriptUi() || m_nWorkflowType != kWorkflowDocumentSheet)
        return;
    MsFeatureTableRow* row = FindRowForUpdate(FEAT_MS_INTERNAL_INPUT_TRAY_DEFSOURCE);
    if (!row)
        return;
    const std::vector<int16_t> bins = GetSupportedBins(m_hPrinter);
    if (bins.empty())
        return;
    MsValueTableRow* table = AddValueTable(bins.size());
    // The selection is the bin's position: with bins 15 and 7, selection 1 means bin 7. Platform
    // and model value are both the bin number. The placeholder name must not be null, as that
    // would end the table.
    for (size_t i = 0; i < bins.size(); ++i)
        table[i] = {bins[i], bins[i], u"(value name not available)", nullptr, static_cast<int32_t>(i)};
    row->values = table;
    // From here on FindOptitem looks for an item for the tray instead of pointing to the public
    // field.
    row->dmPubId = DMPUB_DEFSOURCE;
}

std::u16string MsDevmodeUsingOptitems::LoadResourceText(const OPTITEM* item, uint32_t id) const {
    std::u16string text;
    const bool unidrv = (m_oClasses.base & msdm::kBaseMask) == msdm::kBaseUnidrv ||
                        (m_oClasses.base & msdm::kBaseMask) == msdm::kBaseXpsUnidrvUi;
    // If the item names its own module, only that one is asked; the resource number belongs to it,
    // and the same number could be another text elsewhere.
    if (item && item->pOIExt && item->pOIExt->hInstCaller) {
        plat::LoadStringW(item->pOIExt->hInstCaller, id, text, kMaxResourceChars);
    } else {
        std::u16string folder;
        try {
            if (m_hPrinter)
                folder = PrintDriver().GetDriverPathFromHandle(m_hPrinter).c_str();
        } catch (const KovraException&) {
            // A missing driver path isn't fatal, since compstui.dll is still tried below without a
            // folder.
            folder.clear();
        }
        if (plat::ModuleHandle module = plat::GetModuleHandleW(folder + (unidrv ? u"\\unidrvui.dll" : u"\\ps5ui.dll")))
            plat::LoadStringW(module, id, text, kMaxResourceChars);
        if (text.empty())
            if (plat::ModuleHandle module = plat::GetModuleHandleW(u"compstui.dll"))
                plat::LoadStringW(module, id, text, kMaxResourceChars);
        if (text.empty() && unidrv)
            if (plat::ModuleHandle module = plat::GetModuleHandleW(folder + u"\\UNIRES.DLL"))
                plat::LoadStringW(module, id, text, kMaxResourceChars);
    }
    // Removes the shortcut markers so that names compare equal: "&Copies" becomes "Copies", "A&&B"
    // becomes "A&B", and a single & at the end is dropped.
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (++i >= text.size())
                break;
        }
        out.push_back(text[i]);
    }
    return out;
}

OPTITEM* MsDevmodeUsingOptitems::MatchOptitem(const MsFeatureTableRow& row) {
    OPTITEM* items = m_pParam ? m_pParam->pDrvOptItems : nullptr;
    const uint32_t count = items ? m_pParam->cDrvOptItems : 0;
    // A public number is decisive: if no item has it, the names aren't tried.
    if (row.dmPubId) {
        for (uint32_t i = 0; i < count; ++i)
            if (items[i].DMPubID == row.dmPubId)
                return &items[i];
        return nullptr;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const char16_t* name = items[i].pName;
        if (row.nameResource) {
            // An item may carry its name as a resource number or as text. Numbers are compared
            // directly; for text, the row's resource is loaded and the strings compared.
            if (IsResourceName(name)) {
                if (name && ResourceNameId(name) == row.nameResource)
                    return &items[i];
            } else if (SameText(name, LoadResourceText(&items[i], row.nameResource))) {
                return &items[i];
            }
        } else if (row.nameText && SameText(name, std::u16string(row.nameText))) {
            return &items[i];
        }
    }
    return nullptr;
}

// Null means "this row has no item, use the public field", whereas an item that should exist but
// doesn't is an exception. Callers rely on that difference.
OPTITEM* MsDevmodeUsingOptitems::FindOptitem(const MsFeatureTableRow& row) {
    if (!row.dmPubId && !row.nameResource && !row.nameText)
        return nullptr;
    if (OPTITEM* item = MatchOptitem(row))
        return item;
    KOVRA_THROW(ExceptionCpsuiOptitemNotFound, "");
}

int32_t MsDevmodeUsingOptitems::GetMsFeatureValue(int32_t feature, int32_t mode) {
    const MsFeatureTableRow* row = FindRow(feature);
    if (!row)
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    OPTITEM* item = FindOptitem(*row);
    if (!item)
        return GetPublicDmFeatureValue_Helper(m_oDevmode, feature, mode);
    if (feature == FEAT_MS_COLLATION) {
        bool checked = (item->Flags & OPTIF_ECB_CHECKED) != 0;
        // On Windows 2000 a hidden or disabled collation box that is unchecked is still reported
        // as collated, 5410. This holds for model values only; the platform value stays 0.
        if (mode == kModelValue && !checked && OperatingSystem::GetCurrentOS() == OperatingSystem::OS_WIN2000 &&
            (item->Flags & (OPTIF_HIDE | OPTIF_EXT_DISABLED)))
            checked = true;
        return mode == kModelValue ? (checked ? 5410 : 5411) : (checked ? 1 : 0);
    }
    return GetFeatureValueFromOptitemSelValue_Helper(feature, item->Sel, mode);
}

// `item` comes from the array in m_pParam, so m_pParam isn't null here. The changed flag is set
// before the driver is called, so the driver sees it.
void MsDevmodeUsingOptitems::UpdateSetting(OPTITEM& item) {
    item.Flags |= OPTIF_CHANGED;
    const uint32_t how = m_nWorkflowType == kWorkflowDocumentSheet ? OEMCUIP_DOCPROP : OEMCUIP_PRNPROP;
    const HRESULT hr = m_pDriverUi ? m_pDriverUi->DrvUpdateUISetting(m_pParam->poemuiobj, &item, 0, how) : E_FAIL;
    if (FAILED(hr))
        KOVRA_THROW(ExceptionCpsuiDrvUpdateUISettingFailed, "");
}

void MsDevmodeUsingOptitems::SetMsFeatureValue(int32_t feature, int32_t value, int32_t mode) {
    const MsFeatureTableRow* row = FindRow(feature);
    if (!row)
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    OPTITEM* item = FindOptitem(*row);
    if (!item) {
        SetPublicDmFeatureValue_Helper(m_oDevmode, feature, value, mode);
        return;
    }
    if (feature == FEAT_MS_COLLATION) {
        // Accepts the platform value 1 and the model value 5410 alike, whatever the mode; any
        // other value unchecks the box.
        const uint32_t flags = (value == 1 || value == 5410) ? item->Flags | OPTIF_ECB_CHECKED
                                                             : item->Flags & ~OPTIF_ECB_CHECKED;
        if (flags == item->Flags)
            return;
        item->Flags = flags;
        UpdateSetting(*item);
        return;
    }
    // Both features share one item. At selection 2 (4-up) the booklet already reads as off;
    // writing "off" anyway could move the item to selection 0 and lose the 4-up setting.
    if ((feature == FEAT_MS_INTERNAL_NUP || feature == FEAT_MS_INTERNAL_BOOKLET) &&
        GetMsFeatureValue(feature, mode) == value)
        return;
    const int32_t sel = GetOptitemSelValueFromFeatureValue_Helper(feature, value, mode);
    // An unchanged selection returns before the item is marked or the driver called.
    if (sel == item->Sel)
        return;
    item->Sel = sel;
    UpdateSetting(*item);
}

bool MsDevmodeUsingOptitems::IsMsFeatureSupported(int32_t feature) {
    const MsFeatureTableRow* row = FindRow(feature);
    if (!row)
        return false;
    if (row->publicField)
        return true;
    // Uses MatchOptitem because FindOptitem throws when the item is absent, and here absence is
    // simply the answer.
    if (row->dmPubId || row->nameResource || row->nameText)
        return MatchOptitem(*row) != nullptr;
    return false;
}
