#pragma once
// PtPcFeature: one print-schema feature translator of the print-ticket
// provider. The provider creates its translators at binding and calls them
// in creation order from each conversion; a translator reads and writes the
// printer's data model through the provider's current feature services.
//
// Every operation answers an HRESULT; the base answers S_OK, and
// S_PT_NO_CONFLICT for validation. A KovraComException inside a translator
// becomes its result; other exceptions (failures of the feature services)
// reach the provider.

#include <cstdint>
#include <utility>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/ptpcprovider/PtPcVocabulary.h"
#include "complugins/ptxml/PrintCapabilitiesXmlDocument.h"
#include "complugins/ptxml/PrintTicketXmlDocument.h"
#include "modellib/datamodel/FeatureServices.h"
#include "toolbox/core/KovraException.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"

class ApplicationFeatureServicesBase;
class PageSizeDictionary;
class ProductData;
struct _tag_FormsInfoRec;

// What the translators ask of their provider.
class PtPcTranslatorHost {
public:
    virtual ~PtPcTranslatorHost() = default;
    // The data model's feature services of the current conversion; null
    // when there is no model.
    virtual FeatureServices* GetFeatureServicesPtr() = 0;
    // A product string by number (display names); empty when unknown.
    virtual CKString LoadProductString(uint32_t id) = 0;
    // The display string of a data-model value; empty when unknown.
    virtual CKString LoadProductStringForValue(int32_t valueEnum) = 0;
    // The PDL flags of the printer's product.
    virtual uint32_t GetPdlFlags() = 0;
    // The base driver's capabilities (bit 4: an XPS driver with the
    // PostScript user interface).
    virtual uint64_t GetBaseDriverCapabilities() = 0;
    // The printer's maximum copy count for the devmode (DC_COPIES).
    virtual int32_t GetMaximumCopies(plat::DevModeView devmode) = 0;
    // The printer's product data; null when unknown.
    virtual ProductData* GetProductData() = 0;
    // The queue's driver is the PocketTransit kind (Printer.h).
    virtual bool IsKovraPocketTransitDriver() = 0;
    // The printer's cached input bins: (bin number, tray value) pairs and
    // the bin names, both in the device's order; empty when unknown.
    virtual void GetInputBins(std::vector<std::pair<uint16_t, int32_t>>& bins, std::vector<CKString>& names) = 0;
    // The printer's paper records (the forms query), from the capability
    // data the devmode carries when it does (null: the printer's own);
    // empty when unknown.
    virtual void GetPaperRecords(plat::DevModeView devmode, std::vector<_tag_FormsInfoRec>& papers) = 0;
    // The printer's resolutions: (x, y, name) in the device's order.
    struct Resolution {
        int32_t x;
        int32_t y;
        CKString name;
    };
    virtual void GetResolutions(plat::DevModeView devmode, std::vector<Resolution>& resolutions) = 0;
    // The printer's cached media types: (media number, name) pairs.
    virtual void GetMediaTypes(std::vector<std::pair<uint16_t, CKString>>& types) = 0;
    // The page-size dictionary of the printer's sizes; null when unknown.
    virtual PageSizeDictionary* GetPageSizeDictionary() = 0;
    // The application feature services of the printer's model (paper
    // reconciliation of devmodes); null when there are none.
    virtual ApplicationFeatureServicesBase* GetApplicationFeatureServices() = 0;
    // The spooler's answer to a device-capability query without output
    // (DC_MINEXTENT, DC_MAXEXTENT, ...); -1 when it cannot be asked.
    virtual int32_t QueryDeviceCapability(uint16_t index, plat::DevModeView devmode) = 0;
    // The imageable-area margins of the printer's language for a paper, in
    // microns: left, top, right, bottom.
    virtual void GetPaperImageableMarginsInMicrons(const _tag_FormsInfoRec& paper, int32_t margins[4]) = 0;
    // The bound printer (null when none).
    virtual plat::PrinterHandle GetPrinterHandle() const = 0;
    // The product is a colour device (product information 14 "color").
    virtual bool IsColorDevice() = 0;
    // The printer's driver supports Windows colour system profiles.
    virtual bool IsWcsSupported() = 0;
    // PrintDriver::GetDriverCapability of the printer for a group mask.
    virtual uint64_t GetDriverCapability(uint64_t mask) = 0;
};

// One option a translator offers: its display name, the data-model value,
// the print-schema option name and whether that name is a public keyword.
struct PtPcOptionEntry {
    CKString displayName;
    int32_t value;
    CKString optionName;
    bool isPublic;
};

class PtPcFeature {
public:
    explicit PtPcFeature(PtPcTranslatorHost* provider) : m_pProvider(provider) {}
    virtual ~PtPcFeature() = default;
    PtPcFeature(const PtPcFeature&) = delete;
    PtPcFeature& operator=(const PtPcFeature&) = delete;

    // ticket may be invalid (no ticket given); devmode is null from the provider.
    virtual HRESULT UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                            PrintTicketXmlDocument& ticket, plat::DevModeView devmode);
    virtual HRESULT ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView devmode);
    virtual HRESULT ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode& devmode);
    virtual HRESULT ValidatePrintTicket(PrintTicketXmlDocument& ticket);
    virtual void Dump() const {}

protected:
    PtPcTranslatorHost& Provider() const noexcept { return *m_pProvider; }
    // The current feature services; ExceptionInvalidState without a model.
    FeatureServices& Services() const;
    static FeatureIdWithContext Feature(int32_t number);
    bool IsSupported(int32_t feature) const;
    CKString String(uint32_t id) const { return m_pProvider->LoadProductString(id); }
    // Raises a KovraComException carrying hr when it is a failure.
    static void Check(HRESULT hr, const char* where);
    // A prefix of the document (GetNsPrefix); raised on failure.
    static CKString Keywords(PrintSchemaXmlDocument& document, const char* where);
    static CKString UserKeywords(PrintSchemaXmlDocument& document, const char* where);
    // The prefix an option of the document carries: the public keywords
    // prefix when isPublic, else the user keywords prefix.
    static CKString OptionPrefix(PrintSchemaXmlDocument& document, bool isPublic, const char* where);
    // Makes the pick-one feature with one option per entry (its optionName
    // under OptionPrefix, the text displayOf(entry) gives) and appends it to
    // the root; failures are raised. The last option's result.
    template <class Entry, class DisplayOf>
    static HRESULT AppendPickOneFeature(PrintCapabilitiesXmlDocument& capabilities, const CKString& name,
                                        const CKString& displayName, const std::vector<Entry>& entries,
                                        DisplayOf displayOf, const char* where)
    {
        XmlDomElement feature;
        Check(capabilities.CreatePickOneFeature(name, displayName, feature), where);
        HRESULT hr = S_OK;
        for (const Entry& entry : entries) {
            XmlDomElement option;
            hr = capabilities.CreateAndAppendOption(feature, entry.optionName,
                                                    OptionPrefix(capabilities, entry.isPublic, where),
                                                    displayOf(entry), ptpc::kNone, option);
            Check(hr, where);
        }
        Check(capabilities.AppendChildToRootNode(feature), where);
        return hr;
    }
    // Replaces the private, optional Base64 text parameter definition name
    // (0 to maximumLength characters) and appends it to the root; failures
    // are raised.
    static HRESULT AppendBase64ParameterDef(PrintCapabilitiesXmlDocument& capabilities, const char16_t* name,
                                            int32_t maximumLength, const char* where);

private:
    PtPcTranslatorHost* m_pProvider;
};

// Runs a translator operation's body: a KovraComException gives its HRESULT.
template <class F>
HRESULT RunTranslator(F&& body) {
    try {
        return body();
    } catch (const KovraComException& e) {
        return e.GetHresult();
    }
}
