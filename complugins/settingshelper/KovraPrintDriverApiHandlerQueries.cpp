// Supported values and features, and the product queries.

#include <algorithm>
#include <iterator>

#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"
#include "complugins/verticalfeatures/FinishingVerticalFeature.h"
#include "modellib/datamodel/AttributeStringConverter.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/deviceinterface/DCPUpdateHandler.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductData.h"

using namespace KovraDriverSettings;

namespace {

constexpr const char16_t* kInstalledOptionsPrefix = u"installable-options-actual-col/";


ValueId Value(int32_t value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

bool StartsWith(const CKString& text, const char16_t* prefix) {
    const CKString p(prefix);
    return text.GetLength() >= p.GetLength() && text.Left(p.GetLength()) == p;
}

CKString AfterLastSlash(const CKString& text) { return text.Mid(text.ReverseFind(u'/') + 1); }

constexpr const char16_t* kStapleFeatures[] = {
    u"kdrv-ui-finshing-simple-staple", u"kdrv-ui-finshing-1-staple", u"kdrv-ui-finshing-center-staple",
    u"kdrv-ui-finshing-2-staples",     u"kdrv-ui-finshing-4-staples", u"kdrv-ui-finshing-multi-staple"};

// The stapling values by number with the keyword a listing shows (8064 is
// "multi-staple-left" in one controller family).
struct StapleName {
    int32_t value;
    const char16_t* name;
};
constexpr StapleName kStapleNames[] = {
    {8061, u"one-staple"},           {8023, u"one-staple-left-corner"},   {8024, u"one-staple-bottom-corner"},
    {8025, u"one-staple-top-corner"}, {8026, u"one-staple-right-corner"}, {8027, u"one-staple-left-center"},
    {8030, u"one-staple-bottom-center"}, {8028, u"one-staple-top-center"}, {8029, u"one-staple-right-center"},
    {8064, u"multi-staple"},         {8062, u"two-staple"},               {8031, u"two-staple-left"},
    {8034, u"two-staple-bottom"},    {8032, u"two-staple-top"},           {8033, u"two-staple-right"},
    {8063, u"four-staple"},          {10242, u"four-staple-left"},        {10245, u"four-staple-bottom"},
    {10243, u"four-staple-top"},     {10244, u"four-staple-right"},
};

constexpr std::pair<int32_t, const char16_t*> kAccountingNames[] = {
    {7620, u"none"},
    {7621, u"standard"},
    {7622, u"network"},
    {7623, u"accounting-vonta-user-only"},
    {7624, u"accounting-vonta-account-only"},
    {7625, u"accounting-vonta-billing-only"},
    {7626, u"accounting-vonta-user-and-account"},
    {7627, u"accounting-vonta-all"},
    {7628, u"local-billing-secure"},
    {7629, u"network-billing"},
    {7630, u"internal-tallimet"},
    {7631, u"billing"},
};

constexpr std::pair<uint64_t, const char16_t*> kPdlNames[] = {
    {0x40, u"pdl-pclxl"}, {0x80, u"pdl-pcl5"}, {0x100, u"pdl-raster"}, {0x200, u"pdl-ps"}, {0x400, u"pdl-xps"}};

bool IsDottedSysObjectId(const char16_t* text) { return CKString(text).Find(u'.') >= 0; }

CKString Formatted(const char16_t* format, const char16_t* text) {
    CKString key;
    key.Format(format, text);
    return key;
}

}  // namespace

// ------------------------------------------------------------------ support tests

HRESULT KovraPrintDriverApiHandler::IsInstallableOptionSupported(const CKString& name, bool& supported) {
    FeatureIdWithContext key;
    if (const HRESULT hr = Convert(CKString(kInstalledOptionsPrefix) + name, key); FAILED(hr))
        return hr;
    supported = m_pFeatureServices->IsFeatureSupported(key, true);
    return S_OK;
}

HRESULT KovraPrintDriverApiHandler::IsSupported(const CKString& keyword, bool& supported) {
    supported = false;
    if (keyword.GetLength() > kMaxKeywordLength)
        return E_KVR_KEYWORD;
    if (AttributeStringConverter::IsHelperAttribute(keyword)) {
        const Resolved r = Resolve(keyword, true, m_mAliases);
        try {
            std::vector<CKString> values;
            switch (r.rule) {
            case Rule::kStapling: {
                if (!IsSupported(u"kdrv-device-staple"))
                    return E_KVR_UNSUPPORTED;
                const OptionFeatureRef staple =
                    m_pFeatureServices->GetOptionFeature(Key(CKString(u"kdrv-device-staple")));
                if (staple.GetValue().GetValueEnum() != FinishingVerticalFeature::kStaplingCapable)
                    return S_OK;
                if (const HRESULT hr = StaplingValues(values); FAILED(hr))
                    return hr;
                supported = !values.empty();
                return S_OK;
            }
            case Rule::kOutputColor:
                supported = IsSupported(u"color-adjustment-set") || IsSupported(u"color-effects-type");
                return supported ? S_OK : E_KVR_UNSUPPORTED;
            case Rule::kAccountingSystem:
                return IsInstallableOptionSupported(CKString(u"kdrv-dev-job-accounting-system-selection"), supported);
            case Rule::kBanner:
                if (FAILED(BannerValues(values)) || values.empty())
                    return E_KVR_UNSUPPORTED;
                supported = true;
                return S_OK;
            case Rule::kSecurePrint:
                supported = IsSupported(u"kdrv-job-password-override") && IsSupported(u"kdrv-job-type");
                return supported ? S_OK : E_KVR_UNSUPPORTED;
            case Rule::kUnknown:
                return E_KVR_KEYWORD;
            case Rule::kFitToNewSize:
            case Rule::kPlain:
                if (StartsWith(r.feature, kInstalledOptionsPrefix) && m_mAliases.count(keyword))
                    return IsInstallableOptionSupported(AfterLastSlash(r.feature), supported);
                break;
            }
            FeatureIdWithContext key;
            if (const HRESULT hr = Convert(r.feature, key); FAILED(hr))
                return hr;
            supported = m_pFeatureServices->IsFeatureSupported(key, true);
            return supported ? S_OK : E_KVR_UNSUPPORTED;
        } catch (...) {
            supported = false;
            return E_KVR_UNSUPPORTED;
        }
    }
    if (StartsWith(keyword, kInstalledOptionsPrefix))
        return IsInstallableOptionSupported(AfterLastSlash(keyword), supported);
    FeatureIdWithContext key;
    if (const HRESULT hr = Convert(keyword, key); FAILED(hr))
        return hr;
    supported = m_pFeatureServices->IsFeatureSupported(key, true);
    return supported ? S_OK : E_KVR_UNSUPPORTED;
}

HRESULT KovraPrintDriverApiHandler::IsFeatureSupported(const char16_t* keyword, bool* supported) {
    if (!supported)
        return E_POINTER;
    *supported = false;
    if (!keyword)
        return E_POINTER;
    try {
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        bool answer = false;
        const HRESULT hr = IsSupported(CKString(keyword), answer);
        *supported = answer;
        return hr;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::IsFeatureSupported")
}

// ------------------------------------------------------------------ value lists

HRESULT KovraPrintDriverApiHandler::StaplingValues(std::vector<CKString>& values) {
    const bool left = IsMultiStapleLeftFamily();
    for (const char16_t* name : kStapleFeatures) {
        const FeatureIdWithContext& key = Key(CKString(name));
        if (!m_pFeatureServices->IsFeatureSupported(key, true) ||
            key.GetFeatureId().GetUniqueSyntax() != AttributeValueKinds::AVTE_OPTION)
            continue;
        values.emplace_back(u"no-staple");
        const std::unique_ptr<OptionCapability> caps = m_pFeatureServices->GetOptionFeature(key).GetOptionCapabilities();
        for (int32_t i = 0; i < caps->GetNumberOfValues(); ++i) {
            const int32_t v = caps->GetOptionWithState(static_cast<unsigned>(i)).GetValueId().GetValueEnum();
            for (const StapleName& s : kStapleNames)
                if (s.value == v)
                    values.emplace_back(v == 8064 && left ? u"multi-staple-left" : s.name);
        }
    }
    return S_OK;
}

HRESULT KovraPrintDriverApiHandler::BannerValues(std::vector<CKString>& values) {
    const FeatureIdWithContext& key = Key(CKString(u"job-sheets"));
    if (!m_pFeatureServices->IsFeatureSupported(key, true))
        return E_KVR_UNSUPPORTED;
    const std::unique_ptr<OptionCapability> caps = m_pFeatureServices->GetOptionFeature(key).GetOptionCapabilities();
    if (caps->ValueIsSupported(Value(9587)))
        values.emplace_back(u"on");
    if (caps->ValueIsSupported(Value(9585)))
        values.emplace_back(u"off");
    return S_OK;
}

HRESULT KovraPrintDriverApiHandler::OptionDisplayTexts(const CKString& keyword, std::vector<CKString>& values) {
    FeatureIdWithContext key;
    if (const HRESULT hr = Convert(keyword, key); FAILED(hr))
        return hr;
    if (!m_pFeatureServices->IsFeatureSupported(key, true))
        return E_KVR_UNSUPPORTED;
    switch (key.GetFeatureId().GetUniqueSyntax()) {
    case AttributeValueKinds::AVTE_OPTION: {
        const std::unique_ptr<OptionCapability> caps = m_pFeatureServices->GetOptionFeature(key).GetOptionCapabilities();
        for (int32_t i = 0; i < caps->GetNumberOfValues(); ++i)
            values.push_back(caps->GetOptionWithState(static_cast<unsigned>(i)).GetOptionDisplayString());
        return S_OK;
    }
    case AttributeValueKinds::AVTE_LISTOFATTRIBUTES: {
        const std::unique_ptr<ListOfFeaturesCapability> caps =
            m_pFeatureServices->GetListOfFeatures(key).GetListOfFeaturesCapabilities();
        for (unsigned i = 0; i < caps->GetNumberOfFeatures(); ++i) {
            const CKString& name = caps->GetFeatureId(i).GetUniqueName();
            if (!StartsWith(name, u"kdrv-"))
                values.push_back(name);
        }
        return S_OK;
    }
    default:
        return E_KVR_KIND;
    }
}

HRESULT KovraPrintDriverApiHandler::PlainSupportedValues(const CKString& keyword, std::vector<CKString>& values) {
    if (StartsWith(keyword, kInstalledOptionsPrefix))
        return OptionDisplayTexts(CKString(kInstalledOptionsPrefix) + AfterLastSlash(keyword), values);
    if (IsProtected(keyword))
        return E_KVR_PROTECTED;
    return OptionDisplayTexts(keyword, values);
}

HRESULT KovraPrintDriverApiHandler::SupportedValues(const CKString& keyword, std::vector<CKString>& values) {
    if (!AttributeStringConverter::IsHelperAttribute(keyword))
        return PlainSupportedValues(keyword, values);
    if (IsWriteOnlyHelper(keyword))
        return E_KVR_PROTECTED;
    const Resolved r = Resolve(keyword, true, m_mAliases);
    switch (r.rule) {
    case Rule::kStapling: return StaplingValues(values);
    case Rule::kOutputColor: {
        FeatureIdWithContext key;
        if (const HRESULT hr = ColorFeature(key); FAILED(hr))
            return hr;
        if (key.GetFeatureId().GetUniqueSyntax() != AttributeValueKinds::AVTE_OPTION)
            return E_KVR_KIND;
        const std::unique_ptr<OptionCapability> caps = m_pFeatureServices->GetOptionFeature(key).GetOptionCapabilities();
        bool custom = false;
        for (int32_t i = 0; i < caps->GetNumberOfValues(); ++i) {
            switch (static_cast<int32_t>(caps->GetOptionWithState(static_cast<unsigned>(i)).GetValueId().GetValueEnum())) {
            case 5001:
            case 5970:
            case 6019: values.emplace_back(u"automatic-color-output"); break;
            case 5971:
            case 6018: values.emplace_back(u"force-mono-output"); break;
            default:
                if (!custom)
                    values.emplace_back(u"custom-color-output");
                custom = true;
            }
        }
        return S_OK;
    }
    case Rule::kAccountingSystem: {
        const FeatureIdWithContext key =
            Key(CKString(kInstalledOptionsPrefix) + CKString(u"kdrv-dev-job-accounting-system-selection"));
        if (!m_pFeatureServices->IsFeatureSupported(key, true))
            return E_KVR_UNSUPPORTED;
        const std::unique_ptr<OptionCapability> caps = m_pFeatureServices->GetOptionFeature(key).GetOptionCapabilities();
        for (int32_t i = 0; i < caps->GetNumberOfValues(); ++i) {
            const int32_t v = caps->GetOptionWithState(static_cast<unsigned>(i)).GetValueId().GetValueEnum();
            const auto* it = std::find_if(std::begin(kAccountingNames), std::end(kAccountingNames),
                                          [&](const auto& a) { return a.first == v; });
            values.emplace_back(it != std::end(kAccountingNames) ? it->second : u"none");
        }
        return S_OK;
    }
    case Rule::kBanner: return BannerValues(values);
    case Rule::kSecurePrint: return E_KVR_PROTECTED;
    case Rule::kUnknown: return E_KVR_KEYWORD;
    case Rule::kFitToNewSize: {
        values.emplace_back(u"none");
        return OptionDisplayTexts(r.feature, values);
    }
    case Rule::kPlain:
        if (m_mAliases.count(keyword))
            return OptionDisplayTexts(r.feature, values);
        return PlainSupportedValues(r.feature, values);
    }
    return E_KVR_KEYWORD;
}

HRESULT KovraPrintDriverApiHandler::GetSupportedKeywordValues(const char16_t* keyword, KovraStringArray* values,
                                                              int32_t* count) {
    if (!keyword || !values || !count)
        return E_POINTER;
    *values = nullptr;
    *count = 0;
    try {
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        const CKString text(keyword);
        if (text.GetLength() > kMaxKeywordLength)
            return E_KVR_KEYWORD;
        std::vector<CKString> list;
        if (const HRESULT hr = SupportedValues(text, list); FAILED(hr))
            return hr;
        StoreArray(text, list, values, count);
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetSupportedKeywordValues")
}

HRESULT KovraPrintDriverApiHandler::GetSupportedIntValues(const char16_t* keyword, int32_t* lowest, int32_t* highest) {
    if (!keyword || !lowest || !highest)
        return E_FAIL;
    try {
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        if (AttributeStringConverter::IsHelperAttribute(CKString(keyword)))
            return E_KVR_KIND;
        FeatureIdWithContext key;
        if (const HRESULT hr = SupportedFeature(keyword, AttributeValueKinds::AVTE_INTEGER, key); FAILED(hr))
            return hr;
        const RangeOfInteger range =
            m_pFeatureServices->GetIntegerFeature(key).GetRangeCapabilities()->GetLargestAndSmallestRangeValues();
        *lowest = range.GetLowerBound();
        *highest = range.GetUpperBound();
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetSupportedIntValues")
}

HRESULT KovraPrintDriverApiHandler::GetSupportedFeatures(const char16_t* key, KovraStringArray* features,
                                                         int32_t* count) {
    if (!key || !features || !count)
        return E_POINTER;
    *features = nullptr;
    *count = 0;
    try {
        std::vector<CKString> list;
        for (const CKString& keyword : m_vKeywords) {
            bool supported = false;
            if (SUCCEEDED(IsFeatureSupported(keyword.c_str(), &supported)) && supported)
                list.push_back(keyword);
        }
        StoreArray(CKString(key), list, features, count);
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetSupportedFeatures")
}

HRESULT KovraPrintDriverApiHandler::GetSupportedStaplingFinishers(const char16_t* key, KovraStringArray* finishers,
                                                                  int32_t* count) {
    if (!key || !finishers || !count)
        return E_POINTER;
    *finishers = nullptr;
    *count = 0;
    try {
        std::vector<CKString> list;
        if (SUCCEEDED(SetUpDataModel()) && m_pWorkflow) {
            const CKString unit(u"installable-output-delivery-unit-actual");
            std::vector<CKString> names;
            if (SUCCEEDED(OptionDisplayTexts(CKString(kInstalledOptionsPrefix) + unit, names))) {
                const FeatureId feature(unit);
                for (const CKString& name : names)
                    if (ValueId::DoesValueIdExist(feature, name) &&
                        m_pWorkflow->GetProvider().GetFinishingVerticalFeature()->IsFinisherValueAvailable(
                            ValueId(feature, name).GetValueEnum()))
                        list.push_back(name);
            }
        }
        StoreArray(Formatted(u"%s.stapling_finishers", key), list, finishers, count);
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetSupportedStaplingFinishers")
}

// ------------------------------------------------------------------ product queries

HRESULT KovraPrintDriverApiHandler::ProductQuery(const char16_t* text, bool sysObjectId, ProductData*& product) {
    if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
        return hr;
    product = m_pWorkflow ? m_pWorkflow->GetProductDataObj() : nullptr;
    if (!product || !product->IsInitialized())
        return E_KVR_SETUP;
    if (sysObjectId && !IsDottedSysObjectId(text))
        return E_KVR_SYSOBJECTID;
    return S_OK;
}

// kind 0 controller, 1 colour mode, 2 model.
HRESULT KovraPrintDriverApiHandler::OneAnswer(const char16_t* text, bool sysObjectId, int kind, const char16_t** out) {
    if (!text || !out)
        return E_POINTER;
    *out = nullptr;
    try {
        ProductData* product = nullptr;
        if (const HRESULT hr = ProductQuery(text, sysObjectId, product); FAILED(hr))
            return hr;
        const CKString query(text);
        if (kind == 2) {
            const CKString model = product->GetModelFromSysObjectId(query);
            if (model.IsEmpty())
                return E_KVR_NO_ANSWER;
            *out = Pool(model);
            return S_OK;
        }
        int32_t value = DataModelIds::VALUE_UNSPECIFIED;
        if (kind == 0)
            value = sysObjectId ? product->GetPrinterControllerFromSysObjectId(query)
                                : product->GetPrinterControllerFromModel(query);
        else
            value = sysObjectId ? product->GetPrinterColorModeSupportedFromSysObjectId(query)
                                : product->GetPrinterColorModeSupportedFromModel(query);
        if (value == DataModelIds::VALUE_UNSPECIFIED)
            return kind == 0 ? E_KVR_NO_CONTROLLER : E_KVR_NO_ANSWER;
        *out = Pool(Value(value).GetValueName());
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::ProductQuery")
}

HRESULT KovraPrintDriverApiHandler::GetPrinterControllerFromSysObjectId(const char16_t* sysObjectId,
                                                                        const char16_t** controller) {
    return OneAnswer(sysObjectId, true, 0, controller);
}

HRESULT KovraPrintDriverApiHandler::GetPrinterControllerFromModel(const char16_t* model,
                                                                  const char16_t** controller) {
    return OneAnswer(model, false, 0, controller);
}

HRESULT KovraPrintDriverApiHandler::GetPrinterColorModeSupportedFromSysObjectId(const char16_t* sysObjectId,
                                                                                const char16_t** colorMode) {
    return OneAnswer(sysObjectId, true, 1, colorMode);
}

HRESULT KovraPrintDriverApiHandler::GetPrinterColorModeSupportedFromModel(const char16_t* model,
                                                                          const char16_t** colorMode) {
    return OneAnswer(model, false, 1, colorMode);
}

HRESULT KovraPrintDriverApiHandler::GetPrinterModelFromSysObjectId(const char16_t* sysObjectId,
                                                                   const char16_t** model) {
    return OneAnswer(sysObjectId, true, 2, model);
}

HRESULT KovraPrintDriverApiHandler::GetSysObjectIdsFromPrinterModel(const char16_t* model, KovraStringArray* ids,
                                                                    int32_t* count) {
    if (!model || !ids || !count)
        return E_POINTER;
    *ids = nullptr;
    *count = 0;
    try {
        ProductData* product = nullptr;
        if (const HRESULT hr = ProductQuery(model, false, product); FAILED(hr))
            return hr;
        std::vector<CKString> list;
        if (!product->GetSysObjectIdsFromModel(CKString(model), list))
            return E_KVR_NO_ANSWER;
        StoreArray(Formatted(u"%s.sysobjectids", model), list, ids, count);
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetSysObjectIdsFromPrinterModel")
}

HRESULT KovraPrintDriverApiHandler::GetSupportedModelsFromController(const char16_t* controller,
                                                                     KovraStringArray* models, int32_t* count) {
    if (!controller || !models || !count)
        return E_POINTER;
    *models = nullptr;
    *count = 0;
    try {
        ProductData* product = nullptr;
        if (const HRESULT hr = ProductQuery(controller, false, product); FAILED(hr))
            return hr;
        const FeatureId family(CKString(u"kdrv-printer-controller-family"));
        const CKString name(controller);
        if (name.IsEmpty() || name.GetLength() > kMaxValueLength || !ValueId::DoesValueIdExist(family, name))
            return E_KVR_NO_CONTROLLER;
        std::vector<CKString> list;
        if (!product->GetSupportedModelsFromController(ValueId(family, name).GetValueEnum(), list))
            return E_KVR_NO_CONTROLLER;
        StoreArray(Formatted(u"%s.models", controller), list, models, count);
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetSupportedModelsFromController")
}

HRESULT KovraPrintDriverApiHandler::PdlQuery(const char16_t* text, bool sysObjectId, KovraStringArray* pdls,
                                             int32_t* count) {
    if (!text || !pdls || !count)
        return E_POINTER;
    *pdls = nullptr;
    *count = 0;
    try {
        ProductData* product = nullptr;
        if (const HRESULT hr = ProductQuery(text, sysObjectId, product); FAILED(hr))
            return hr;
        const uint64_t bits = sysObjectId ? product->GetPrinterPDLsSupportedFromSysObjectId(CKString(text))
                                          : product->GetPrinterPDLsSupportedFromModel(CKString(text));
        if ((bits & 0x7C0) == 0)
            return E_KVR_SYSOBJECTID;
        std::vector<CKString> list;
        for (const auto& [bit, name] : kPdlNames)
            if (bits & bit)
                list.emplace_back(name);
        StoreArray(Formatted(u"%s.pdls", text), list, pdls, count);
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetSupportedPDLs")
}

HRESULT KovraPrintDriverApiHandler::GetSupportedPDLsFromSysObjectId(const char16_t* sysObjectId,
                                                                    KovraStringArray* pdls, int32_t* count) {
    return PdlQuery(sysObjectId, true, pdls, count);
}

HRESULT KovraPrintDriverApiHandler::GetSupportedPDLsFromModel(const char16_t* model, KovraStringArray* pdls,
                                                              int32_t* count) {
    return PdlQuery(model, false, pdls, count);
}

// ------------------------------------------------------------------ packs

HRESULT KovraPrintDriverApiHandler::UpdateDCPs(const char16_t* location) {
    if (!location)
        return E_POINTER;
    if (m_eSession != kPrinterProperties)
        return E_KVR_NEEDS_PROPERTIES;
    try {
        // The packs rewrite machine-wide product mappings: an administering
        // handle is needed.
        if ((plat::GetPrinterHandleAccess(m_hPrinter) & plat::PRINTER_ACCESS_ADMINISTER) == 0)
            return E_ACCESSDENIED;
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        ProductData* product = m_pWorkflow ? m_pWorkflow->GetProductDataObj() : nullptr;
        if (!product || !product->IsInitialized())
            return E_KVR_SETUP;
        const CKString folder(location);
        DCPUpdateHandler handler(CKString(), *product, &folder);
        if (!handler.CheckForAndInstallDCPUpdates(true, nullptr))
            return E_FAIL;
        product->UpdateRegistryMappings(folder, true);
        product->UpdateCachedMapData(true);
        const char16_t* models = nullptr;
        bool specified = false;
        if (SUCCEEDED(GetStringOrKeywordValue(u"kdrv-universal-driver-models", &models, &specified)) && models)
            product->Initialize(m_hPrinter, CKString(models), ProductData::eModelTypeModelNameOnly, CKString());
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::UpdateDCPs")
}
