#include "complugins/ptpcprovider/PtPcPageTranslators.h"

#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MRUReaderWriter.h"

namespace {

constexpr uint32_t kStringMediaType = 816;
constexpr int32_t kFeatureMediaOrderCount = 176;
constexpr int32_t kFeatureMediaPrePrinted = 184;
constexpr int32_t kFeatureMediaRecycled = 185;
constexpr int32_t kFeaturePrinterName = 255;
// Values above this one were made at run time (custom media types).
constexpr int32_t kLastBuiltInValue = 11034;
constexpr int32_t kCustomEntryValue = 11035;
constexpr char16_t kCustomTypePrefix[] = u"CustomType_";

FeatureIdWithContext Path(std::initializer_list<int32_t> features) {
    FeatureIdWithContext path;
    for (int32_t f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}

ValueId Value(int32_t v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

// The entry's non-empty properties as QName scored properties.
void AppendProperties(PrintSchemaXmlDocument& document, XmlDomElement& option, const MediaTypeDataEntry& entry,
                      const CKString& psk) {
    const std::pair<const char16_t*, const CKString*> properties[] = {
        {u"BackCoating", &entry.backCoating}, {u"FrontCoating", &entry.frontCoating},
        {u"Material", &entry.material},       {u"PrePrinted", &entry.prePrinted},
        {u"PrePunched", &entry.prePunched},   {u"Recycled", &entry.recycled},
    };
    for (const auto& [name, value] : properties)
        if (!value->IsEmpty())
            document.AppendChildQNameScoredProperty(option, name, PrintSchemaXmlDocument::MakeQName(psk, *value));
}

}  // namespace

CKString PtPcPageMediaType::CustomOptionName(const CKString& name) {
    CKString text;
    text.Format(u"%s%u", kCustomTypePrefix,
                static_cast<unsigned>(Crc32::GetCrc(name.View().data(), name.GetLength() * sizeof(char16_t))));
    return text;
}

std::vector<MediaTypeDataEntry> PtPcPageMediaType::BuildMediaTypeList() {
    std::vector<MediaTypeDataEntry> list;
    std::vector<std::pair<uint16_t, CKString>> types;
    Provider().GetMediaTypes(types);
    for (const auto& [number, name] : types) {
        const int32_t value = number == 1 ? 6800 : number == 2 ? 6801 : number == 3 ? 6820 : number;
        MediaTypeDataEntry entry = MediaTypeDataEntry::GetMediaTypeAndPrintSchemaMappings(value);
        if (!name.IsEmpty())
            entry.displayName = name;
        list.push_back(entry);
    }
    MRUReaderWriter recent;
    recent.Initialize(Services().GetOptionFeature(Feature(kFeaturePrinterName)).GetValue().GetDisplayString(),
                      Provider().GetPrinterHandle());
    std::vector<CKString> names;
    recent.GetMostRecentlyUsedStrings(ptpc::kFeatureMediaType, names);
    for (const CKString& name : names) {
        MediaTypeDataEntry entry;
        entry.displayName = name;
        entry.value = kCustomEntryValue;
        entry.optionName = CustomOptionName(name);
        list.push_back(entry);
    }
    return list;
}

HRESULT PtPcPageMediaType::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                   PrintTicketXmlDocument&, plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageMediaType::UpdatePrintCapabilities";
        const std::vector<MediaTypeDataEntry> list = BuildMediaTypeList();
        if (list.empty())
            return E_FAIL;
        const CKString psk = Keywords(capabilities, where);
        capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kPageMediaType);
        XmlDomElement feature;
        Check(capabilities.CreatePickOneFeature(ptpc::kPageMediaType, String(kStringMediaType), feature), where);
        HRESULT hr = S_OK;
        for (const MediaTypeDataEntry& entry : list) {
            XmlDomElement option;
            Check(capabilities.CreateOption(entry.optionName, OptionPrefix(capabilities, entry.isPublic, where),
                                            entry.displayName, ptpc::kNone, option),
                  where);
            AppendProperties(capabilities, option, entry, psk);
            hr = feature.appendChild(option).isValid() ? S_OK : E_FAIL;
        }
        Check(capabilities.AppendChildToRootNode(feature), where);
        return hr;
    });
}

HRESULT PtPcPageMediaType::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView) {
    RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageMediaType::ConvertPrintTicketToDevmode";
        CKString option, prefix;
        if (ticket.GetFeatureOption(ptpc::kPageMediaType, option, prefix) == kHrNotFound)
            return S_OK;
        const std::vector<MediaTypeDataEntry> list = BuildMediaTypeList();
        if (list.empty())
            return S_OK;
        // A type this printer does not list selects its first one.
        const MediaTypeDataEntry* chosen = nullptr;
        for (const MediaTypeDataEntry& entry : list)
            if (entry.optionName == option && OptionPrefix(ticket, entry.isPublic, where) == prefix)
                chosen = &entry;
        if (!chosen)
            chosen = &list.front();

        FeatureServices& services = Services();
        ScopedMassSet massSet(services);
        const bool prePrinted = services.IsFeatureSupported(Path({ptpc::kFeatureMediaCol, kFeatureMediaPrePrinted}), true);
        const bool orderCount = services.IsFeatureSupported(Path({ptpc::kFeatureMediaCol, kFeatureMediaOrderCount}), true);
        const bool recycled = services.IsFeatureSupported(Path({ptpc::kFeatureMediaCol, kFeatureMediaRecycled}), true);
        OptionFeatureRef effective =
            services.GetOptionFeature(Path({ptpc::kFeatureEffectiveCol, ptpc::kFeatureMediaCol, ptpc::kFeatureMediaType}));
        const int32_t value = chosen->value;
        if (static_cast<int32_t>(effective.GetValue().GetValueEnum()) == value) {
            massSet.End();
            return S_OK;
        }
        const bool byName = value > kLastBuiltInValue;
        auto setType = [&](OptionFeatureRef feature, int32_t v) {
            if (v > kLastBuiltInValue)
                feature.SetValue(chosen->displayName, true);
            else
                feature.SetValue(Value(v), true, false);
        };
        setType(effective, value);
        OptionFeatureRef type = services.GetOptionFeature(Path({ptpc::kFeatureMediaCol, ptpc::kFeatureMediaType}));
        OptionFeatureRef printed = services.GetOptionFeature(Path({ptpc::kFeatureMediaCol, kFeatureMediaPrePrinted}));
        OptionFeatureRef recycledRef = services.GetOptionFeature(Path({ptpc::kFeatureMediaCol, kFeatureMediaRecycled}));
        IntegerFeatureRef count = services.GetIntegerFeature(Path({ptpc::kFeatureMediaCol, kFeatureMediaOrderCount}));
        const ValueId unspecified = Value(ptpc::kValueUnspecified);
        switch (byName ? 0 : value) {
        case 6803:
        case 6879:
        case 6865:
        case 6881:
            type.SetValue(Value(value), true, false);
            printed.SetValue(unspecified, true, false);
            recycledRef.SetValue(unspecified, true, false);
            count.SetValue(value == 6803 || value == 6879 ? 3 : 5);
            break;
        case 6821:
            if (prePrinted) {
                type.SetValue(unspecified, true, false);
                printed.SetValue(Value(6892), true, false);
            }
            if (recycled)
                recycledRef.SetValue(unspecified, true, false);
            if (orderCount)
                count.SetIsSpecified(false, false);
            break;
        case 6834:
            type.SetValue(unspecified, true, false);
            printed.SetValue(Value(6890), true, false);
            recycledRef.SetValue(unspecified, true, false);
            count.SetIsSpecified(false, false);
            break;
        case 6839:
            type.SetValue(unspecified, true, false);
            printed.SetValue(unspecified, true, false);
            recycledRef.SetValue(Value(6910), true, false);
            count.SetIsSpecified(false, false);
            break;
        default:
            setType(type, value);
            printed.SetValue(unspecified, true, false);
            recycledRef.SetValue(unspecified, true, false);
            if (orderCount)
                count.SetIsSpecified(false, false);
            break;
        }
        massSet.End();
        return S_OK;
    });
    return S_OK;
}

HRESULT PtPcPageMediaType::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageMediaType::ConvertDevmodeToPrintTicket";
        const ValueId current =
            Services().GetOptionFeature(Path({ptpc::kFeatureEffectiveCol, ptpc::kFeatureMediaCol, ptpc::kFeatureMediaType})).GetValue();
        CKString customKey;
        if (current.IsDynamicallyGeneratedAttributeId()) {
            // A run-time value this thread's vocabulary does not know has no
            // name to match.
            CKString name;
            try {
                name = current.GetValueName();
            } catch (const KovraException&) {
            }
            if (!name.IsEmpty())
                customKey = CustomOptionName(name);
        }
        const std::vector<MediaTypeDataEntry> list = BuildMediaTypeList();
        if (list.empty())
            return E_FAIL;
        const MediaTypeDataEntry* chosen = &list.front();
        for (const MediaTypeDataEntry& entry : list)
            if (entry.value == static_cast<int32_t>(current.GetValueEnum()) ||
                (entry.value > kLastBuiltInValue && !customKey.IsEmpty() && entry.optionName == customKey)) {
                chosen = &entry;
                break;
            }
        const CKString psk = Keywords(ticket, where);
        ticket.DeleteFeatureNodeIfExists(psk, ptpc::kPageMediaType);
        XmlDomElement feature, option;
        Check(ticket.CreateFeatureOptionPair(true, ptpc::kPageMediaType, chosen->isPublic, chosen->optionName, feature,
                                             option),
              where);
        AppendProperties(ticket, option, *chosen, psk);
        Check(ticket.AppendChildToRootNode(feature), where);
        return S_OK;
    });
}
