#pragma once
// The job-level translators: collation, copies, duplex, pages per sheet,
// the secure-print pass code and the private job-ticket parameter.

#include <memory>
#include <vector>

#include "complugins/ptpcprovider/PtPcFeature.h"

// Localises the core driver's "DocumentCollate" feature.
class PtPcCollate : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
};

// Defines the copy count parameter (1 to the printer's maximum).
class PtPcJobCopiesAllDocuments : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
};

// Duplex (feature 46): one-sided, long edge, short edge and the device's default.
class PtPcJobDuplexAllDocumentsContiguously : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;
};

// Pages per sheet (feature 215): 1, 2, 4, 6, 9 or 16.
class PtPcJobNUpAllDocumentsContiguously : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;

    // 2, 4, 6, 9, 16 to their values; anything else is one page (7240).
    static int32_t ValueForPagesPerSheet(int32_t pages) noexcept;
    static int32_t PagesPerSheetForValue(int32_t value) noexcept;
};

// The secure-print pass code (feature 960) as the private parameter
// "JobSimpleSecurePrint", Base64 of its UTF-16 text.
class PtPcJobSimpleSecurePrint : public PtPcFeature {
public:
    static constexpr int32_t kMaximumEncodedLength = 512;

    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;
    HRESULT ValidatePrintTicket(PrintTicketXmlDocument& ticket) override;

private:
    bool IsSecurePrintSupported() const;
    // The decoded pass code of the ticket; false when it has none.
    bool ReadPassCode(PrintTicketXmlDocument& ticket, CKString& passCode, const char* where) const;
};

// The private job-ticket parameter "JobKovraKpifJobTicket" (PDL flag 0x400
// only): defined in capabilities, never written into tickets.
class PtPcJobKovraKpifJobTicket : public PtPcFeature {
public:
    static constexpr int32_t kMaximumEncodedLength = 3500000;

    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;
};

// Staple positions ("JobStapleAllDocuments") that both the installed
// finisher and the model allow, as the stapling value in the model's
// "finishings" list; the list's other finishing values are kept. Does
// nothing for the PocketTransit driver.
class PtPcStaple : public PtPcFeature {
public:
    using PtPcFeature::PtPcFeature;
    HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument& ticket,
                                    plat::DevModeView devmode) override;
    HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode) override;
    HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode) override;

    // Built on first use: the finisher's stapling values the model offers,
    // in the finisher's order, then "None" (5001) when any was listed.
    const std::vector<PtPcOptionEntry>& GetStapleList();

private:
    std::unique_ptr<std::vector<PtPcOptionEntry>> m_pStapleList;
};
