#include <algorithm>

#include "complugins/ptpcprovider/PtPcPageTranslators.h"

namespace {

constexpr uint32_t kStringInputBin = 1569;

FeatureIdWithContext InputTray() {
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureMediaCol)));
    path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureInputTray)));
    return path;
}

}  // namespace

const std::vector<PtPcPageInputBin::Entry>& PtPcPageInputBin::BuildInputBinList() {
    if (m_bListBuilt)
        return m_vBins;
    m_vBins.clear();
    std::vector<std::pair<uint16_t, int32_t>> bins;
    std::vector<CKString> names;
    Provider().GetInputBins(bins, names);
    const size_t count = std::min(bins.size(), names.size());
    m_bListBuilt = count != 0;
    for (size_t i = 0; i < count; ++i) {
        const int32_t tray = bins[i].second;
        Entry entry{names[i], tray, bins[i].first, CKString(), true};
        if (tray == ptpc::kValueUnspecified || tray == ptpc::kValueTrayAutomatic) {
            entry.optionName = ptpc::kAutoSelect;
        } else if (tray == ptpc::kValueTrayManual) {
            entry.optionName = ptpc::kManual;
        } else {
            entry.optionName = ValueId(static_cast<DataModelIds::tagValueEnum>(tray)).GetValueName();
            entry.isPublic = false;
        }
        m_vBins.push_back(entry);
    }
    return m_vBins;
}

HRESULT PtPcPageInputBin::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument&,
                                                  plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageInputBin::UpdatePrintCapabilities";
        const std::vector<Entry> list = BuildInputBinList();
        if (list.empty())
            return E_FAIL;
        capabilities.DeleteFeatureNodeIfExists(Keywords(capabilities, where), ptpc::kPageInputBin);
        return AppendPickOneFeature(capabilities, ptpc::kPageInputBin, String(kStringInputBin), list,
                                    [](const Entry& e) { return e.binName; }, where);
    });
}

HRESULT PtPcPageInputBin::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView) {
    RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageInputBin::ConvertPrintTicketToDevmode";
        CKString option, prefix;
        if (ticket.GetFeatureOption(ptpc::kPageInputBin, option, prefix) == kHrNotFound)
            return S_OK;
        const std::vector<Entry> list = BuildInputBinList();
        if (list.empty())
            return S_OK;
        // A bin this printer does not list selects its first bin.
        const Entry* chosen = &list.front();
        for (const Entry& entry : list)
            if (entry.optionName == option && OptionPrefix(ticket, entry.isPublic, where) == prefix) {
                chosen = &entry;
                break;
            }
        OptionFeatureRef tray = Services().GetOptionFeature(InputTray());
        if (tray.IsSpecified())
            tray.SetValue(ValueId(static_cast<DataModelIds::tagValueEnum>(chosen->trayValue)), true, false);
        return S_OK;
    });
    return S_OK;
}

HRESULT PtPcPageInputBin::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcPageInputBin::ConvertDevmodeToPrintTicket";
        const std::vector<Entry> list = BuildInputBinList();
        if (list.empty())
            return E_FAIL;
        const uint16_t source = devmode.GetPublicDevmode().Word(plat::DevModeLayout::kDefaultSource);
        for (const Entry& entry : list) {
            if (entry.binNumber != source)
                continue;
            ticket.DeleteFeatureNodeIfExists(Keywords(ticket, where), ptpc::kPageInputBin);
            XmlDomElement feature, option;
            Check(ticket.CreateFeatureOptionPair(true, ptpc::kPageInputBin, entry.isPublic, entry.optionName, feature,
                                                 option),
                  where);
            Check(ticket.AppendChildToRootNode(feature), where);
            break;
        }
        return S_OK;
    });
}
