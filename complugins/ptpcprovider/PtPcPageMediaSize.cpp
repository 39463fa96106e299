#include "complugins/ptpcprovider/PtPcPageTranslators.h"

#include <algorithm>

#include "complugins/KDevmode.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/OperatingSystem.h"

namespace {

constexpr uint32_t kStringPageMediaSize = 2045;
constexpr int32_t kFeatureApplicationCol = 478;
constexpr int32_t kFeatureMediaSize = 164;
constexpr int32_t kFeatureMediaSizeOption = 168;
constexpr int32_t kFeatureXDimension = 172;
constexpr int32_t kFeatureYDimension = 173;
constexpr uint16_t kDcMinExtent = 4;
constexpr uint16_t kDcMaxExtent = 5;
constexpr double kMillimetreTolerance = 0.499999;

FeatureIdWithContext Path(std::initializer_list<int32_t> features) {
    FeatureIdWithContext path;
    for (int32_t f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}

bool IsCustomType(int32_t type) {
    return type == DataModelIds::PAGE_SIZE_TYPE_KOVRA_CUSTOM || type == DataModelIds::PAGE_SIZE_TYPE_MS_CUSTOM ||
           type == DataModelIds::PAGE_SIZE_TYPE_TRANSIENT;
}

int32_t DefaultSizeValue() {
    return OperatingSystem().UseEnglishPaperSizes() ? 6430 : 6436;
}

// Microns to tenths of a millimetre, to the nearest tenth.
int32_t MicronsToTenths(int32_t microns) {
    return Dimension(microns, Dimension::UNITS_1000THS_OF_MMS)
        .GetValue(Dimension::UNITS_10THS_OF_MMS)
        .GetLongValue(kMillimetreTolerance);
}

bool SameSizeInMillimetres(int32_t tenthsA, int32_t micronsB) {
    return Dimension::IsEquivalent(Dimension(tenthsA, Dimension::UNITS_10THS_OF_MMS),
                                   Dimension(micronsB, Dimension::UNITS_1000THS_OF_MMS), Dimension::UNITS_MMS,
                                   kMillimetreTolerance);
}

}  // namespace

bool PtPcPageMediaSize::IsPostScript() { return (Provider().GetPdlFlags() & 0x200) != 0; }

std::vector<FormsInfoRec> PtPcPageMediaSize::PaperList(plat::DevModeView devmode) {
    std::vector<FormsInfoRec> papers;
    Provider().GetPaperRecords(devmode, papers);
    return PageMediaSizePtPcHelper::FilterPaperSizeListForPrintTicket(papers);
}

PageSizeDictionary& PtPcPageMediaSize::Dictionary() {
    PageSizeDictionary* dictionary = Provider().GetPageSizeDictionary();
    if (!dictionary)
        KOVRA_THROW_COM(E_FAIL, "PtPcPageMediaSize: no page-size dictionary");
    return *dictionary;
}

HRESULT PtPcPageMediaSize::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                   PrintTicketXmlDocument&, plat::DevModeView devmode) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageMediaSize::UpdatePrintCapabilities";
        const CKString psk = Keywords(capabilities, where);
        const bool postScript = IsPostScript();
        capabilities.DeleteFeatureNodeIfExists(psk, ptpc::kPageMediaSize);
        XmlDomElement feature;
        Check(capabilities.CreatePickOneFeature(ptpc::kPageMediaSize, String(kStringPageMediaSize), feature), where);
        HRESULT hr = S_OK;
        for (const FormsInfoRec& paper : PaperList(devmode)) {
            if (paper.pageSizeType == DataModelIds::PAGE_SIZE_TYPE_TRANSIENT)
                continue;
            const bool custom = paper.paperNumber == FormsInfoRec::kCustomPaperNumber;
            if (custom && Application::DoesApplicationNeedCustomSizeRemovedFromPrintCapabilitiesXml())
                continue;
            CKString name;
            MsPrintTicketNamespacesEnum ns = eMsPtNsPrintSchemaKeywords;
            Check(PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(custom, postScript, Dictionary(), paper, name,
                                                                        ns),
                  where);
            CKString prefix;
            Check(capabilities.GetNsPrefix(ns, prefix), where);
            XmlDomElement option;
            Check(capabilities.CreateOption(name, prefix, paper.GetName(), ptpc::kNone, option), where);
            if (custom) {
                for (const auto& r : PageMediaSizePtPcHelper::GetCustomSizeParameters(postScript))
                    Check(capabilities.AppendChildParameterRefScoredProperty(option, psk, r.property, psk, r.parameter),
                          where);
            } else {
                Check(capabilities.AppendChildIntegerScoredProperty(option, u"MediaSizeWidth", paper.width * 100),
                      where);
                Check(capabilities.AppendChildIntegerScoredProperty(option, u"MediaSizeHeight", paper.length * 100),
                      where);
            }
            hr = feature.appendChild(option).isValid() ? S_OK : E_FAIL;
        }
        Check(capabilities.AppendChildToRootNode(feature), where);

        for (bool kind : {true, false})
            for (const auto& r : PageMediaSizePtPcHelper::GetCustomSizeParameters(kind))
                capabilities.DeleteParameterDefNodeIfExists(psk, r.parameter);
        // x in the low 16 bits, y in the high ones, tenths of a millimetre;
        // an extent that cannot be asked for is 0.
        const int32_t minimum = std::max(0, Provider().QueryDeviceCapability(kDcMinExtent, devmode));
        const int32_t maximum = std::max(0, Provider().QueryDeviceCapability(kDcMaxExtent, devmode));
        const int32_t minWidth = (minimum & 0xFFFF) * 100, minHeight = ((minimum >> 16) & 0xFFFF) * 100;
        const int32_t maxWidth = (maximum & 0xFFFF) * 100, maxHeight = ((maximum >> 16) & 0xFFFF) * 100;
        struct Definition {
            const char16_t* name;
            int32_t values[4];
        };
        const std::vector<Definition> definitions =
            postScript ? std::vector<Definition>{{u"PageMediaSizePSWidth", {minWidth, minWidth, maxWidth, 1}},
                                                 {u"PageMediaSizePSHeight", {minHeight, minHeight, maxHeight, 1}},
                                                 {u"PageMediaSizePSWidthOffset", {0, 0, 0, 1}},
                                                 {u"PageMediaSizePSHeightOffset", {0, 0, 0, 1}},
                                                 {u"PageMediaSizePSOrientation", {1, 1, 1, 1}}}
                       : std::vector<Definition>{{u"PageMediaSizeMediaSizeWidth", {minWidth, minWidth, maxWidth, 1}},
                                                 {u"PageMediaSizeMediaSizeHeight", {minHeight, minHeight, maxHeight, 1}}};
        for (const Definition& d : definitions) {
            XmlDomElement parameter;
            Check(capabilities.CreateIntegerParameterDef(psk, d.name, ptpc::kUnconditional, CKString(), d.values[0],
                                                         d.values[1], d.values[2], d.values[3], u"microns", parameter),
                  where);
            Check(capabilities.AppendChildToRootNode(parameter), where);
        }
        return hr;
    });
}

bool PtPcPageMediaSize::GetFormFromPrintTicket(PrintTicketXmlDocument& ticket, const std::vector<FormsInfoRec>& papers,
                                               FormsInfoRec& out) {
    int32_t chosen = 0, width = 0, length = 0;
    bool custom = false, foundByValue = false, foundBySize = false, usedDefault = false;
    CKString option, prefix;
    if (!ticket.IsValid() || ticket.GetFeatureOption(ptpc::kPageMediaSize, option, prefix) == kHrNotFound) {
        chosen = DefaultSizeValue();
        usedDefault = true;
    } else {
        auto read = [&](const char16_t* w, const char16_t* h) {
            return ticket.GetScoredPropertyValue(ptpc::kPageMediaSize, w, width) == S_OK &&
                   ticket.GetScoredPropertyValue(ptpc::kPageMediaSize, h, length) == S_OK;
        };
        bool ok;
        if (option == u"PSCustomMediaSize") {
            ok = read(u"PSWidth", u"PSHeight");
        } else if (!option.IsEmpty()) {
            ok = read(u"MediaSizeWidth", u"MediaSizeHeight");
        } else if (read(u"PSWidth", u"PSHeight") && width >= 1 && length >= 1) {
            option = u"PSCustomMediaSize";
            ok = true;
        } else {
            ok = read(u"MediaSizeWidth", u"MediaSizeHeight");
        }
        custom = option == u"CustomMediaSize" || option == u"PSCustomMediaSize";
        if (!ok || width < 1 || length < 1) {
            if (custom) {
                chosen = DefaultSizeValue();
                usedDefault = true;
                custom = false;
            }
            width = length = 0;
        }
    }
    if (!usedDefault) {
        PageSizeDictionary& dictionary = Dictionary();
        bool resolved = false;
        if (width > 0 && length > 0) {
            const PageSizeDictionary::EntryRefs entries = dictionary.GetPageSizeEntryRefs(
                Dimension(width, Dimension::UNITS_1000THS_OF_MMS), Dimension(length, Dimension::UNITS_1000THS_OF_MMS));
            if (!option.IsEmpty()) {
                for (const PageSizeDictionaryEntry* entry : entries)
                    if (entry->GetMsPageMediaSizeOptionName() == option) {
                        chosen = static_cast<int32_t>(entry->GetValueId().GetValueEnum());
                        resolved = true;
                    }
            } else {
                option = entries.empty() ? CKString(u"CustomMediaSize") : entries.front()->GetMsPageMediaSizeOptionName();
                resolved = true;
            }
        }
        if (!resolved)
            for (DataModelIds::PageSizeTypeEnum type :
                 {DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE}) {
                bool hit = false;
                for (const PageSizeDictionaryEntry* entry : dictionary.GetPageSizeEntryRefs(type))
                    if (entry->GetMsPageMediaSizeOptionName() == option) {
                        chosen = static_cast<int32_t>(entry->GetValueId().GetValueEnum());
                        hit = true;
                        break;
                    }
                if (hit)
                    break;
            }
    }
    for (const FormsInfoRec& paper : papers) {
        if (chosen != 0 && paper.mediaSizeValue == chosen) {
            out = paper;
            foundByValue = true;
            break;
        }
        if (width > 0 && length > 0 && paper.pageSizeType != DataModelIds::PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES &&
            SameSizeInMillimetres(paper.width, width) && SameSizeInMillimetres(paper.length, length)) {
            out = paper;
            foundBySize = true;
            custom = false;
        }
    }
    if (papers.empty() || (!foundByValue && !foundBySize)) {
        if (width == 0 || length == 0) {
            const int32_t fallback = DefaultSizeValue();
            for (const FormsInfoRec& paper : papers)
                if (paper.mediaSizeValue == fallback) {
                    out = paper;
                    break;
                }
            return false;
        }
    }
    if (custom || (!foundByValue && !foundBySize)) {
        out = FormsInfoRec();
        out.paperNumber = FormsInfoRec::kCustomPaperNumber;
        out.width = MicronsToTenths(width);
        out.length = MicronsToTenths(length);
        out.pageSizeType = DataModelIds::PAGE_SIZE_TYPE_TRANSIENT;
    }
    return !usedDefault;
}

HRESULT PtPcPageMediaSize::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) {
    return RunTranslator([&]() -> HRESULT {
        FormsInfoRec paper;
        if (!GetFormFromPrintTicket(ticket, PaperList(devmode), paper))
            return S_OK;
        FeatureServices& services = Services();
        if (IsCustomType(paper.pageSizeType)) {
            ScopedMassSet massSet(services);
            services.GetDimensionFeature(Path({kFeatureApplicationCol, ptpc::kFeatureMediaCol, kFeatureMediaSize,
                                               kFeatureXDimension}))
                .SetValue(Dimension(paper.width, Dimension::UNITS_10THS_OF_MMS));
            services.GetDimensionFeature(Path({kFeatureApplicationCol, ptpc::kFeatureMediaCol, kFeatureMediaSize,
                                               kFeatureYDimension}))
                .SetValue(Dimension(paper.length, Dimension::UNITS_10THS_OF_MMS));
            massSet.End();
        } else {
            services.GetOptionFeature(Path({kFeatureApplicationCol, ptpc::kFeatureMediaCol, kFeatureMediaSizeOption}))
                .SetValue(ValueId(static_cast<DataModelIds::tagValueEnum>(paper.mediaSizeValue)), true, false);
        }
        return S_OK;
    });
}

bool PtPcPageMediaSize::GetFormFromDevmode(plat::DevModeView devmode, const std::vector<FormsInfoRec>& papers,
                                           FormsInfoRec& out) {
    if (devmode.IsNull() || devmode.Length() < plat::DevModeLayout::kFullSize)
        return false;
    // The paper fields normalised for the printer, on a copy.
    std::vector<uint8_t> copy(devmode.Bytes(), devmode.Bytes() + devmode.Length());
    bool result = true;
    if (ApplicationFeatureServicesBase* services = Provider().GetApplicationFeatureServices())
        result = !KDevmode::ReconcilePaperSizeWithForms(Provider().GetPrinterHandle(), copy.data(), copy.size(),
                                                        services);
    const plat::DevModeView dm(copy.data(), copy.size());
    const uint16_t number = dm.Word(plat::DevModeLayout::kPaperSize);
    const int32_t width = static_cast<int16_t>(dm.Word(plat::DevModeLayout::kPaperWidth));
    const int32_t length = static_cast<int16_t>(dm.Word(plat::DevModeLayout::kPaperLength));
    auto usable = [](const FormsInfoRec& p) {
        return p.pageSizeType != DataModelIds::PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES;
    };
    if (dm.Fields() & DM_PAPERSIZE)
        for (const FormsInfoRec& paper : papers)
            if (paper.paperNumber == number && usable(paper)) {
                out = paper;
                return result;
            }
    for (const FormsInfoRec& paper : papers)
        if (paper.width == width && paper.length == length && usable(paper)) {
            out = paper;
            return result;
        }
    for (const FormsInfoRec& paper : papers)
        if (paper.paperNumber == FormsInfoRec::kCustomPaperNumber) {
            out = paper;
            out.width = width;
            out.length = length;
        }
    return result;
}

HRESULT PtPcPageMediaSize::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) {
    return RunTranslator([&]() -> HRESULT {
        const plat::DevModeView dm = devmode.GetPublicDevmode();
        FormsInfoRec paper;
        GetFormFromDevmode(dm, PaperList(dm), paper);
        if (paper.width <= 0 || paper.length <= 0)
            return S_OK;
        return PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(ticket, IsPostScript(), Dictionary(), paper);
    });
}
