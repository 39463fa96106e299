/*
 * Gives translator tests a real data model and a host whose answers they control. Set-up builds
 * the model through the workflow fixture; the class then passes itself to translators as their
 * PtPcTranslatorHost. Model and product data come from the live workflow, while most device
 * answers come from plain members that a test sets before it calls a translator. Load and Xml turn
 * ticket text into a DOM document and back, so that tests can state input and expected output as
 * strings.
 */
#pragma once
// Translator tests on a real data model: the demo queue's model built by the
// workflow library, with the fixture standing in for the provider.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "complugins/ptpcprovider/PtPcFeature.h"
#include "complugins/ptxml/PageMediaSizePtPcHelper.h"
#include "complugins/ptxml/PtXmlDomDocument.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "workflow/tests/WorkflowFixture.h"

namespace translatortest {


using ptxml::ComPtr;

// This is the opening tag alone; Load adds the body and the closing tag. A test body may use the
// prefixes psf, psk, xsi, xsd and kk because they are declared here.
inline const std::string kRoot =
    "<psf:PrintTicket version=\"1\" "
    "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:kk=\"http://schemas.kovra.example/enterprise/print/driver/native/printSchemaPrivateKeywords/2006/11\">";

inline ValueId V(int32_t n) { return ValueId(static_cast<DataModelIds::tagValueEnum>(n)); }
inline FeatureIdWithContext F(int32_t n) { return FeatureIdWithContext(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(n))); }

inline ComPtr<IXMLDOMDocument2> Load(const std::string& body, const char* root = "PrintTicket") {
    std::string text = kRoot + body + "</psf:PrintTicket>";
    if (std::string(root) != "PrintTicket") {
        // The first match is the opening tag and the last one the closing tag, so a body that
        // mentions PrintTicket is left alone. 11 is the length of "PrintTicket".
        text.replace(text.find("PrintTicket"), 11, root);
        text.replace(text.rfind("PrintTicket"), 11, root);
    }
    ComPtr<IXMLDOMDocument2> doc(PtXmlDomDocument::Create());
    plat::ScopedBstr bstr(CKString::FromUtf8(text).View());
    VARIANT_BOOL ok = VARIANT_FALSE;
    // EXPECT and not ASSERT, because ASSERT macros need a function that returns void. After a
    // failed load the document is still returned and the test goes on.
    EXPECT_EQ(doc->loadXML(bstr.get(), &ok), S_OK) << text;
    return doc;
}

inline std::string Xml(IXMLDOMDocument2* doc) {
    plat::ScopedBstr xml;
    doc->get_xml(xml.receive());
    return CKString(xml.view()).ToUtf8();
}


class TranslatorTest : public workflowtest::WorkflowFixture, public PtPcTranslatorHost {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        // Without a model no test here can run, so a failure ends the set-up as fatal, and
        // GoogleTest then skips the test body.
        ASSERT_TRUE(Make().InstantiateDatamodel(1, 3));
    }
    FeatureServices* GetFeatureServicesPtr() override { return &Services(); }
    // The made-up texts show in the output which lookup was used and with what: id 12 gives "S12"
    // here, while value 5420 gives "V5420" from the next method.
    CKString LoadProductString(uint32_t id) override {
        CKString text;
        text.Format(u"S%u", id);
        return text;
    }
    CKString LoadProductStringForValue(int32_t value) override {
        CKString text;
        text.Format(u"V%d", value);
        return text;
    }
    uint32_t GetPdlFlags() override { return pdlFlags; }
    uint64_t GetBaseDriverCapabilities() override { return baseDriverCapabilities; }
    int32_t GetMaximumCopies(plat::DevModeView) override { return 999; }
    ProductData* GetProductData() override { return workflow->GetProductDataObj(); }
    bool IsKovraPocketTransitDriver() override { return pocketTransit; }
    void GetInputBins(std::vector<std::pair<uint16_t, int32_t>>& bins, std::vector<CKString>& names) override {
        bins = deviceBins;
        names = deviceBinNames;
    }
    void GetPaperRecords(plat::DevModeView, std::vector<FormsInfoRec>& out) override { out = papers; }
    void GetResolutions(plat::DevModeView, std::vector<Resolution>& out) override { out = resolutions; }
    void GetMediaTypes(std::vector<std::pair<uint16_t, CKString>>& out) override { out = mediaTypes; }
    PageSizeDictionary* GetPageSizeDictionary() override { return &pageSizes; }
    ApplicationFeatureServicesBase* GetApplicationFeatureServices() override { return nullptr; }
    // An index the test has not entered answers -1, so by default every query fails as an
    // unsupported capability would.
    int32_t QueryDeviceCapability(uint16_t index, plat::DevModeView) override {
        auto it = deviceCapabilities.find(index);
        return it == deviceCapabilities.end() ? -1 : it->second;
    }
    // The same four margins are given for every paper; the record is not looked at.
    void GetPaperImageableMarginsInMicrons(const FormsInfoRec&, int32_t out[4]) override {
        std::copy(std::begin(margins), std::end(margins), out);
    }
    plat::PrinterHandle GetPrinterHandle() const override { return queue; }
    bool IsColorDevice() override { return colorDevice; }
    bool IsWcsSupported() override { return wcs; }
    // Only the bits asked for come back: with 0x6 set, a mask of 0x2 gives 0x2.
    uint64_t GetDriverCapability(uint64_t mask) override { return driverCapabilities & mask; }

    // A paper record as the forms query gives it.
    static FormsInfoRec Paper(uint16_t number, int32_t width, int32_t length, int32_t value, int32_t type,
                              const char16_t* name) {
        FormsInfoRec r;
        r.paperNumber = number;
        r.width = width;
        r.length = length;
        r.mediaSizeValue = value;
        r.pageSizeType = type;
        // At most kNameChars - 1 characters are copied, so a longer name is cut and the last place
        // is never written.
        for (size_t i = 0; name[i] && i + 1 < FormsInfoRec::kNameChars; ++i)
            r.name[i] = name[i];
        return r;
    }

    // The demo model has no secure-print job type; tests of the pass code
    // give it one, with pass codes of 4 to 8 digits.
    void AllowSecurePrint() {
        // This changes the live model, so a test can call a translator before and after it and see
        // both behaviours.
        ICapabilitiesIntegrator& caps = workflow->GetDataModel()->GetCapabilitiesIntegrator();
        caps.AddOptionsCapability(F(ptpc::kFeatureJobType), {V(ptpc::kValueJobTypeSecurePrint)}, true);
        caps.AddIntegerRangeCapability(F(ptpc::kFeatureJobPassword), 4, 8);
        caps.AddSupportedCharactersCapability(F(ptpc::kFeatureJobPassword), u"0123456789");
    }

    // The cast to a plain integer lets a failed comparison print the value number.
    int32_t Option(int32_t feature) { return static_cast<int32_t>(Services().GetOptionFeature(F(feature)).GetValue().GetValueEnum()); }

    // GoogleTest makes a new fixture object for each test, so what one test sets here does not
    // reach the next. The host methods read these members at the time of the call, so a change
    // also reaches translators that already exist.
    uint32_t pdlFlags = 0;
    uint64_t baseDriverCapabilities = 0;
    bool pocketTransit = false;
    std::vector<std::pair<uint16_t, int32_t>> deviceBins;
    std::vector<CKString> deviceBinNames;
    std::vector<FormsInfoRec> papers;
    std::vector<Resolution> resolutions;
    std::vector<std::pair<uint16_t, CKString>> mediaTypes;
    PageSizeDictionary pageSizes{nullptr, true};
    std::map<uint16_t, int32_t> deviceCapabilities;
    int32_t margins[4] = {0, 0, 0, 0};
    bool colorDevice = false;
    bool wcs = false;
    uint64_t driverCapabilities = 0;
    std::vector<uint8_t> devmodeBytes = std::vector<uint8_t>(plat::DevModeLayout::kFullSize, 0);
    KDevmode kdm;
};

}  // namespace translatortest
