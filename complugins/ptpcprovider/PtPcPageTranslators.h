#pragma once
// Page-level translators: colour, input bin, orientation, resolution,
// output quality, media type, media size and imageable size.

#include <memory>
#include <vector>

#include "complugins/ptpcprovider/PtPcFeature.h"
#include "complugins/ptxml/MediaTypeDataEntry.h"
#include "complugins/ptxml/PageMediaSizePtPcHelper.h"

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

// The printer's papers as "PageMediaSize" (named sizes with their extents,
// the custom size through parameters), the model's media size from a
// ticket's paper, and the devmode's paper into a ticket.
class PtPcPageMediaSize : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;

    // The paper the ticket asks for among papers; false when the default
    // size had to be used (out is then the default paper, when listed).
    bool GetFormFromPrintTicket(PrintTicketXmlDocument& ticket, const std::vector<FormsInfoRec>& papers,
                                FormsInfoRec& out);
    // The paper a devmode describes among papers (out unchanged when none).
    bool GetFormFromDevmode(plat::DevModeView devmode, const std::vector<FormsInfoRec>& papers, FormsInfoRec& out);
    // The printer's papers that may appear in tickets.
    std::vector<FormsInfoRec> PaperList(plat::DevModeView devmode);

private:
    bool IsPostScript();
    PageSizeDictionary& Dictionary();
};

// The printer's media types and the user's recent custom types as
// "PageMediaType"; a ticket's type into the model's media-type features.
class PtPcPageMediaType : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;

    std::vector<MediaTypeDataEntry> BuildMediaTypeList();
    // "CustomType_" + the decimal CRC-32 of the name's UTF-16 bytes.
    static CKString CustomOptionName(const CKString& name);
};

// Windows colour management ("PageColorManagement", "PageICMRenderingIntent")
// on colour devices; the ticket's method into "kdrv-ms-icm-method".
class PtPcPageColorFeatures : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;

private:
    // The plug-in core's devmode value table of the feature (null: none).
    const struct MsValueTableRow* ValueTable(int32_t feature);
    int32_t ModelValueFromDevmodeValue(int32_t feature, int32_t devmodeValue);
    int32_t DevmodeValueFromModelValue(int32_t feature, int32_t modelValue);
};

// The core driver's "PageResolution" options named as the device names
// them; the ones the device does not report removed.
class PtPcPageResolution : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
};

// "PageImageableSize" of the ticket's paper and orientation (XPS printers).
class PcPageImageableSize : public PtPcFeature {
public:
    struct Values {
        int32_t imageableWidth, imageableHeight, originWidth, originHeight, extentWidth, extentHeight;
    };

    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;

    // The property's values for a paper w x h (microns), margins and orientation.
    static Values ComputeValues(int32_t w, int32_t h, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                bool landscape, bool reversed);

private:
    static HRESULT AppendProperty(PrintCapabilitiesXmlDocument& capabilities, const Values& v, const char* where);
};
