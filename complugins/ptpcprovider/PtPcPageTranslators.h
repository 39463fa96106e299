#pragma once
// Page-level translators: orientation and output quality.

#include <memory>
#include <vector>

#include "complugins/ptpcprovider/PtPcFeature.h"

// Removes a duplicate "PageOrientation"; on XPS drivers with the PostScript
// user interface also reads the ticket's orientation into the model.
class PtPcPageOrientation : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;
};

// The device's quality levels ("print-quality-level") as "PageOutputQuality",
// in place of the core driver's "PageResolution".
class PtPcPageOutputQuality : public PtPcFeature {
public:
    using Entry = PtPcOptionEntry;

    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;

    const std::vector<Entry>& GetOutputQualityList();

private:
    void BuildOutputQualityList();
    bool CanRemovePageResolution() const;

    std::unique_ptr<std::vector<Entry>> m_pQualityList;
};

// The printer's paper bins as "PageInputBin", and the model's input tray
// ("media-col" / "input-tray") from a ticket's bin.
class PtPcPageInputBin : public PtPcFeature {
public:
    struct Entry {
        CKString binName;
        int32_t trayValue;
        uint16_t binNumber;
        CKString optionName;
        bool isPublic;
    };

    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;

    // Built on first use and kept once it is not empty; as many bins as the
    // shorter of the device's bin and name lists.
    const std::vector<Entry>& BuildInputBinList();

private:
    std::vector<Entry> m_vBins;
    bool m_bListBuilt = false;
};
