/*
 * Drives the print ticket provider through its COM-style calls and checks the returned codes, the
 * XML or devmode bytes, and the provider's own counters for model builds, re-initialisations and
 * translators. The fixture installs a factory that gives the provider a small in-memory data-model
 * source, so a devmode's duplex field travels into the model, out to ticket XML and back. Most
 * tests bind the queue first, because binding creates the source and the translators that the
 * conversions use. Counting sources and builds is how cache hits and per-thread models are told
 * apart from repeated work. One test removes the factory to use the provider's own source.
 */
#include <gtest/gtest.h>

#include "complugins/devcaps/MSDeviceCapabilities.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/WorkflowObject.h"
#include "complugins/ptpcprovider/KovraPtProvider.h"
#include "complugins/ptpcprovider/PrintTicketManager.h"
#include "complugins/ptpcprovider/tests/TranslatorFixture.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KBase64.h"

namespace {
using namespace translatortest;

// The demo queue's model as the provider's data-model source; the public
// devmode's duplex field stands for the devmode settings the platform
// feature manager maps (1 or none simplex, 2 long edge, 3 short edge).
class DemoSource : public PtPcDataModelSource {
public:
    // The counter belongs to the fixture and outlives this object; it goes up once per source
    // created, which lets a test see when the provider asked the factory for another one.
    explicit DemoSource(std::atomic<int>& made) { ++made; }
    bool LoadWorkflowForPrinter(PrinterHandle printer) override {
        m_workflow = std::make_unique<TraditionalWorkflow>(&m_provider);
        m_workflow->SetPrinter(printer);
        return true;
    }
    bool IsWorkflowLoaded() const override { return m_workflow != nullptr; }
    // The queue's product data only for the tests that ask for it.
    static inline bool withProductData = false;
    // Null has two causes here: the test left the flag off, or no workflow has been loaded yet.
    ProductData* GetProductData() override {
        return withProductData && m_workflow ? m_workflow->GetProductDataObj() : nullptr;
    }
    // Needs LoadWorkflowForPrinter to have run, since m_workflow is dereferenced at once. A new
    // model takes its settings through ReinitializeDataModel, so building and re-initialising
    // apply the same mapping. A null result means the model could not be instantiated.
    FeatureServices* BuildDataModel(const ByteBuffer& devmode) override {
        if (!m_workflow->InstantiateDatamodel(1, 3))
            return nullptr;
        ReinitializeDataModel(devmode);
        return &Services();
    }
    void ReinitializeDataModel(const ByteBuffer& devmode) override {
        // The whole devmode is kept, not just the duplex field, because GetDevmodeBytes must later
        // return it with its other fields intact.
        m_devmode = devmode;
        int16_t duplex = plat::DevModeView(m_devmode.getLpbyte(), m_devmode.size()).Short(plat::DevModeLayout::kDuplex);
        if (duplex == 0)
            duplex = 1;
        // The enum values follow the duplex numbers in order: 1 gives 5420, 2 gives 5421, 3 gives
        // 5422. Zero was turned into 1 above; a value outside 1 to 3 leaves the feature as it
        // stands.
        if (duplex >= 1 && duplex <= 3)
            Services().GetOptionFeature(F(ptpc::kFeatureSides)).SetValue(V(5419 + duplex));
    }
    // The inverse of the mapping above, applied to the stored copy: 5421 becomes duplex 2. Other
    // values leave the field alone and still count as success. The caller sees the change through
    // GetDevmodeBytes.
    bool UpdateDevmodeWithDataModelData() override {
        const int32_t sides = static_cast<int32_t>(Services().GetOptionFeature(F(ptpc::kFeatureSides)).GetValue().GetValueEnum());
        if (sides >= 5420 && sides <= 5422)
            plat::DevModeView(m_devmode.getLpbyte(), m_devmode.size())
                .SetShort(plat::DevModeLayout::kDuplex, static_cast<int16_t>(sides - 5419));
        return true;
    }
    KDevmode& GetKDevmode() override { return m_kdm; }
    ByteBuffer GetDevmodeBytes() override { return m_devmode; }

private:
    FeatureServices& Services() { return m_workflow->GetDataModel()->GetFeatureServices(); }
    // Declared ahead of m_workflow, which is given a pointer to it: members are destroyed in
    // reverse order, so the workflow goes first.
    workflowtest::Provider m_provider;
    std::unique_ptr<TraditionalWorkflow> m_workflow;
    KDevmode m_kdm;
    ByteBuffer m_devmode;
};

// A full-size devmode that is zero apart from what InitializeFullSize writes and the duplex field.
// Two calls with the same argument give equal bytes, which the cache tests depend on.
std::vector<uint8_t> Devmode(int16_t duplex) {
    std::vector<uint8_t> bytes(plat::DevModeLayout::kFullSize, 0);
    plat::DevModeView::InitializeFullSize(bytes.data(), 0);
    plat::DevModeView(bytes.data(), bytes.size()).SetShort(plat::DevModeLayout::kDuplex, duplex);
    return bytes;
}

class ProviderTest : public workflowtest::WorkflowFixture {
protected:
    void SetUp() override {
        WorkflowFixture::SetUp();
        // Installed before any binding, as binding is what asks for a source. The lambda captures
        // the fixture, so it must not stay installed after the test; TearDown clears it.
        KovraPtProvider::SetDataModelSourceFactory([this] { return std::make_unique<DemoSource>(sourcesMade); });
        provider = static_cast<KovraPtProvider*>(CreateKovraPtProvider());  // IUnknown is its first base
    }
    void TearDown() override {
        // The flag is static and would otherwise carry over into the next test.
        DemoSource::withProductData = false;
        provider->Release();
        KovraPtProvider::SetDataModelSourceFactory(nullptr);
        WorkflowFixture::TearDown();
    }
    // Binds with version 1 and returns the memory the call handed out: each string first, then the
    // array that holds them. A failed ASSERT here leaves only this helper, and the calling test
    // carries on after it.
    void Bind() {
        int32_t options = -1, count = -1;
        BSTR* namespaces = nullptr;
        ASSERT_EQ(provider->BindPrinter(queue, 1, &options, &count, &namespaces), S_OK);
        for (int32_t i = 0; i < count; ++i)
            SysFreeString(namespaces[i]);
        CoTaskMemFree(namespaces);
    }
    // Converts into an empty ticket document and returns its XML. The result code is checked with
    // EXPECT, so the text comes back even when the conversion is meant to fail.
    std::string ToTicket(std::vector<uint8_t>& dm, HRESULT expected = S_OK) {
        auto doc = Load("");
        EXPECT_EQ(provider->ConvertDevModeToPrintTicket(static_cast<uint32_t>(dm.size()), dm.data(), 0, nullptr,
                                                        doc.get()),
                  expected);
        return Xml(doc.get());
    }

    std::atomic<int> sourcesMade{0};
    KovraPtProvider* provider = nullptr;
};

// Serves both as the body of an input ticket and as a substring searched for in output, so its
// spelling and attribute order must match the serialised form exactly.
const char kLongEdge[] =
    "<psf:Feature name=\"psk:JobDuplexAllDocumentsContiguously\"><psf:Option name=\"psk:TwoSidedLongEdge\"/>"
    "</psf:Feature>";

}  // namespace

TEST_F(ProviderTest, BindingChecksItsArgumentsFirst) {
    int32_t options = 0, count = 7;
    // Starts as a non-null dummy that is never dereferenced, so the null check below can only pass
    // if BindPrinter cleared it.
    BSTR* namespaces = reinterpret_cast<BSTR*>(&count);
    EXPECT_EQ(provider->BindPrinter(queue, 1, nullptr, &count, &namespaces), E_INVALIDARG);
    EXPECT_EQ(count, 7);  // nothing written
    EXPECT_EQ(provider->BindPrinter(nullptr, 1, &options, &count, &namespaces), E_INVALIDARG);
    // An unsupported version, unlike a missing output pointer, does reset the outputs. It is
    // refused before a source is made, hence the zero count below.
    EXPECT_EQ(provider->BindPrinter(queue, 2, &options, &count, &namespaces), E_VERSION_NOT_SUPPORTED);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(namespaces, nullptr);
    EXPECT_EQ(sourcesMade, 0);

    Bind();
    EXPECT_EQ(sourcesMade, 1);
    // Compared with itself after a second binding, so the test does not depend on how many
    // translators the queue gets. Appending instead of replacing would raise the number.
    const size_t translators = provider->GetTranslatorCount();
    Bind();  // a second binding replaces the translators
    EXPECT_EQ(provider->GetTranslatorCount(), translators);

    BSTR uri = nullptr;
    const HRESULT hr = provider->QueryDeviceDefaultNamespace(&uri);
    // Either answer is right, depending on the flags of the bound queue: the namespace string,
    // which the caller frees, or E_NOTIMPL.
    if (provider->GetPdlFlags() & ptpc::kPdlFlagXmlJobTicket) {
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(plat::BstrView(uri), std::u16string_view(ptxml::kUserKeywordsUri));
        SysFreeString(uri);
    } else {
        EXPECT_EQ(hr, E_NOTIMPL);
    }
    // The array is allocated by the provider and freed here with CoTaskMemFree.
    int32_t* versions = nullptr;
    ASSERT_EQ(provider->GetSupportedVersions(queue, &versions, &count), S_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(versions[0], 1);
    CoTaskMemFree(versions);
    EXPECT_EQ(provider->GetSupportedVersions(queue, nullptr, &count), E_INVALIDARG);
    EXPECT_EQ(provider->ExpandIntentOptions(nullptr), E_INVALIDARG);
    EXPECT_EQ(provider->PublishPrintTicketHelperInterface(nullptr), E_INVALIDARG);
}

TEST_F(ProviderTest, ConvertsBothWaysAndAnswersRepeatsFromTheCache) {
    Bind();
    std::vector<uint8_t> dm = Devmode(2);
    const std::string first = ToTicket(dm);
    EXPECT_NE(first.find(kLongEdge), std::string::npos) << first;
    EXPECT_EQ(provider->GetDataModelBuildCount(), 1);

    // The same devmode again: a cache hit, the same text (now declared
    // UTF-8), no model work.
    const std::string hit = ToTicket(dm);
    EXPECT_EQ(hit.substr(0, 5), "<?xml");
    // The hit starts with an XML declaration that the first text lacks, so the comparison begins
    // at the root element.
    EXPECT_EQ(hit.substr(hit.find("<psf:PrintTicket")), first);
    EXPECT_EQ(provider->GetDataModelReinitializeCount(), 0);

    // Ticket to devmode.
    std::vector<uint8_t> out = Devmode(1);
    auto ticket = Load(kLongEdge);
    ASSERT_EQ(provider->ConvertPrintTicketToDevMode(ticket.get(), static_cast<uint32_t>(out.size()), out.data(), 0,
                                                    nullptr),
              S_OK);
    EXPECT_EQ(plat::DevModeView(out.data(), out.size()).Short(plat::DevModeLayout::kDuplex), 2);
    const int32_t reinitializations = provider->GetDataModelReinitializeCount();
    EXPECT_EQ(reinitializations, 1);  // the devmode changed
    // Equal devmode, equal ticket: the cached devmode, no re-initialisation.
    std::vector<uint8_t> again = Devmode(1);
    ASSERT_EQ(provider->ConvertPrintTicketToDevMode(ticket.get(), static_cast<uint32_t>(again.size()), again.data(),
                                                    0, nullptr),
              S_OK);
    EXPECT_EQ(again, out);
    EXPECT_EQ(provider->GetDataModelReinitializeCount(), reinitializations);

    // Bad arguments and a devmode shorter than it says.
    EXPECT_EQ(provider->ConvertPrintTicketToDevMode(nullptr, 220, out.data(), 0, nullptr), E_INVALIDARG);
    EXPECT_EQ(provider->ConvertDevModeToPrintTicket(0, out.data(), 0, nullptr, ticket.get()), E_INVALIDARG);
    std::vector<uint8_t> shortDm(100, 0);
    ToTicket(shortDm, E_FAIL);
}

TEST_F(ProviderTest, TicketTextConvertsThroughTheSameConversion) {
    // The print-schema helper's form: a provider of its own, bound to the
    // queue, converts the queue's default devmode.
    const CKString text = CKString::FromUtf8(Xml(Load(kLongEdge).get()));
    std::vector<uint8_t> devmode;
    ASSERT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(queue, text, devmode), S_OK);
    ASSERT_GE(devmode.size(), plat::DevModeLayout::kFullSize);
    const plat::DevModeView view(devmode.data(), devmode.size());
    // The public size and the driver's extra bytes together must account for the whole buffer,
    // with nothing left over.
    EXPECT_EQ(size_t(view.Size()) + view.DriverExtra(), devmode.size());
    EXPECT_EQ(view.Short(plat::DevModeLayout::kDuplex), 2);
    // This test never binds the fixture's provider, so the one source counted comes from the
    // provider that the conversion created for itself.
    EXPECT_EQ(sourcesMade, 1);

    // The C entry point the plug-in calls hands the same bytes out.
    uint8_t* block = reinterpret_cast<uint8_t*>(&devmode);
    uint32_t size = 7;
    ASSERT_EQ(KovraGetDevmodeFromPrintTicketString(queue, text.c_str(), uint32_t(text.GetLength()), &block, &size),
              S_OK);
    EXPECT_EQ(std::vector<uint8_t>(block, block + size), devmode);
    CoTaskMemFree(block);

    // What is not a print ticket converts nothing and leaves the devmode.
    const std::vector<uint8_t> before = devmode;
    const struct {
        const char* text;
        HRESULT expected;
    } refused[] = {
        {"", E_INVALIDARG},
        {"<psf:PrintTicket", E_FAIL},
        {"<PrintTicket/>", E_FAIL},  // no print-schema namespace
        {"<psf:PrintCapabilities version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
         "printschemaframework\"/>",
         E_FAIL},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(queue, CKString::FromUtf8(r.text), devmode),
                  r.expected)
            << r.text;
        EXPECT_EQ(devmode, before) << r.text;
    }
    EXPECT_EQ(PrintTicketManager::GetDevmodeFromPrintTicketString(nullptr, text, devmode), E_INVALIDARG);
    // `block` still holds the address freed above and `size` the old length, so the null and zero
    // below show that a failing call clears both outputs.
    EXPECT_EQ(KovraGetDevmodeFromPrintTicketString(queue, u"<x", 2, &block, &size), E_FAIL);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(size, 0u);
}

// A model belongs to the thread that built it. The build counter therefore rises when a new thread
// converts a devmode that the cache cannot answer, and the steps below rely on its exact value.
TEST_F(ProviderTest, AnotherThreadRebuildsTheModel) {
    Bind();
    std::vector<uint8_t> dm = Devmode(3);
    ToTicket(dm);
    EXPECT_EQ(provider->GetDataModelBuildCount(), 1);
    // Joined at once, so the conversion is finished before the counters are read and the captured
    // locals stay alive throughout.
    std::thread([&] {
        std::vector<uint8_t> other = Devmode(1);
        const std::string xml = ToTicket(other);
        EXPECT_NE(xml.find("psk:OneSided"), std::string::npos) << xml;
    }).join();
    EXPECT_EQ(sourcesMade, 2);
    EXPECT_EQ(provider->GetDataModelBuildCount(), 2);

    // A later thread may be given the id of one that ended: it is still
    // another thread, whose vocabulary lacks the values of the ended
    // thread's model, so it builds its own.
    for (int i = 0; i < 3; ++i) {
        std::thread([&] {
            std::vector<uint8_t> other = Devmode(2);  // another cache key each time
            plat::DevModeView(other.data(), other.size()).SetShort(plat::DevModeLayout::kCopies, int16_t(10 + i));
            const std::string xml = ToTicket(other);
            EXPECT_NE(xml.find("psk:TwoSidedLongEdge"), std::string::npos) << xml;
        }).join();
        // Two builds came before the loop, so the passes expect 3, 4 and 5. A thread mistaken for
        // an earlier one would leave the count behind.
        EXPECT_EQ(provider->GetDataModelBuildCount(), 3 + i);
    }

    // Two threads at once: one provider serialises them, each conversion
    // on the model of its own thread.
    std::atomic<int> failures{0};
    // The two workers step through the duplex values out of phase: argument 0 gives 1, 2, 3 and
    // argument 1 gives 2, 3, 1. Their order of execution is not fixed, so only success and the
    // presence of the duplex feature are checked, not build counts.
    auto work = [&](int16_t duplex) {
        for (int i = 0; i < 3; ++i) {
            std::vector<uint8_t> d = Devmode(static_cast<int16_t>(1 + (duplex + i) % 3));
            auto doc = Load("");
            if (provider->ConvertDevModeToPrintTicket(static_cast<uint32_t>(d.size()), d.data(), 0, nullptr,
                                                      doc.get()) != S_OK ||
                Xml(doc.get()).find("psk:JobDuplexAllDocumentsContiguously") == std::string::npos)
                ++failures;
        }
    };
    std::thread a(work, 0), b(work, 1);
    a.join();
    b.join();
    EXPECT_EQ(failures, 0);
}

// Each row folds its results from left to right, starting at S_PT_NO_CONFLICT. A resolved conflict
// outranks no conflict, and a failure outranks both and then sticks: E_INVALIDARG, resolved,
// E_FAIL ends as E_INVALIDARG. A plain S_OK leaves the result unchanged.
TEST(KovraPtProviderRules, ValidationKeepsTheFirstFailure) {
    const struct {
        std::vector<HRESULT> results;
        HRESULT expected;
    } cases[] = {
        {{}, S_PT_NO_CONFLICT},
        {{S_OK, S_PT_NO_CONFLICT}, S_PT_NO_CONFLICT},
        {{S_PT_NO_CONFLICT, S_PT_CONFLICT_RESOLVED, S_PT_NO_CONFLICT}, S_PT_CONFLICT_RESOLVED},
        {{S_PT_CONFLICT_RESOLVED, E_FAIL}, E_FAIL},
        {{E_INVALIDARG, S_PT_CONFLICT_RESOLVED, E_FAIL}, E_INVALIDARG},
    };
    for (const auto& c : cases) {
        HRESULT result = S_PT_NO_CONFLICT;
        for (HRESULT r : c.results)
            result = KovraPtProvider::CombineValidationResult(result, r);
        EXPECT_EQ(result, c.expected);
    }
}

TEST_F(ProviderTest, CapabilitiesKeyAndCaching) {
    // A4 portrait: height and width in tenths of a millimetre.
    EXPECT_EQ(KovraPtProvider::PrintCapabilitiesKey(210000, 297000, CKString(), false), 0x0B9A0834u);
    const uint32_t base = 0x0B9A0834u;
    const CKString landscape(u"Landscape");
    // An orientation is hashed on top of the size key: first the four bytes of the base, then the
    // nine UTF-16 units of the word, 18 bytes without a terminator.
    EXPECT_EQ(KovraPtProvider::PrintCapabilitiesKey(210000, 297000, landscape, false),
              Hash32::AddToHash32(Hash32::GetHash32(&base, 4), landscape.c_str(), 18));
    // Without a size the orientation plays no part and the key is 0; with the last argument true
    // it is 0xFFFFFFFF instead.
    EXPECT_EQ(KovraPtProvider::PrintCapabilitiesKey(0, 0, landscape, false), 0u);
    EXPECT_EQ(KovraPtProvider::PrintCapabilitiesKey(0, 0, CKString(), true), 0xFFFFFFFFu);

    // The printer's cached bins, media types and resolutions (without them
    // the capabilities fail and are not cached), papers and extents.
    const std::vector<uint8_t> installed = plat::RegEncodeString(u"phase2bdone");
    ASSERT_EQ(plat::SetPrinterDataEx(queue, plat::kPrinterDriverDataKey, u"kInstallCompleted", plat::REG_SZ,
                                     installed.data(), uint32_t(installed.size())),
              plat::ERROR_SUCCESS);
    // Collects one block per group and writes them out together with SaveCapabilityCaches. That
    // has to happen before the capabilities are requested below, as they are completed from these
    // caches.
    MSDeviceCapabilities builder;
    ASSERT_TRUE(builder.Initialize(queue, false, 0, 1, false));
    builder.SetGroupBlock(devcaps::Group::Bins, devcaps::MakeBinsBlock({{15, 7165, CKString(u"Auto")},
                                                                        {1, 6412, CKString(u"Tray 1")}}));
    builder.SetGroupBlock(devcaps::Group::MediaTypes,
                          devcaps::MakeMediaTypesBlock({{6800, CKString(u"Plain paper")}, {6825, CKString(u"Photo")}}));
    builder.SetGroupBlock(devcaps::Group::Resolutions, devcaps::MakeResolutionsBlock({{0, 600, 600, CKString(u"600 dpi")}}));
    devcaps::PaperRecord a4;
    a4.paperId = 9;
    // Paper sizes are in tenths of a millimetre, while the XML carries microns: 2100 here is
    // expected as 210000 below.
    a4.width = 2100;
    a4.length = 2970;
    a4.mediaSizeValue = 6436;
    a4.pageSizeType = 25001;
    a4.name = u"A4";
    // Has no width or length of its own; its limits come from the device extents that follow.
    devcaps::PaperRecord custom;
    custom.paperId = 256;
    custom.pageSizeType = 25006;
    custom.name = u"Custom";
    builder.SetGroupBlock(devcaps::Group::Papers, devcaps::MakePapersBlock(0, 0, {a4, custom}));
    devcaps::DeviceRecord device;
    // Marks the extents as the valid part of the record. The expected text shows the conversion by
    // 100: minimum width 760 becomes 76000 and maximum width 3300 becomes 330000.
    device.validity = devcaps::kDevExtents;
    device.minWidth = 760;
    device.minLength = 1270;
    device.maxWidth = 3300;
    device.maxLength = 4830;
    builder.SetGroupBlock(devcaps::Group::Device, devcaps::MakeDeviceBlock(device));
    ASSERT_TRUE(builder.SaveCapabilityCaches());

    Bind();
    // The document already holds a feature before completion, so the test can see whether the
    // provider keeps or removes it.
    auto caps = Load("<psf:Feature name=\"kk:JobKvrHalftone\"/>", "PrintCapabilities");
    ASSERT_EQ(provider->CompletePrintCapabilities(nullptr, caps.get()), S_OK);
    const std::string completed = Xml(caps.get());
    EXPECT_NE(completed.find("psk:JobDuplexAllDocumentsContiguously"), std::string::npos);
    EXPECT_NE(completed.find("<psf:Option name=\"psk:AutoSelect\""), std::string::npos) << completed;
    // The option's name is looked up from the tray's value, so the test follows the provider's
    // naming table instead of repeating a spelling.
    EXPECT_NE(completed.find("<psf:Option name=\"kk:" + ValueId(static_cast<DataModelIds::tagValueEnum>(6412)).GetValueName().ToUtf8() + "\""),
              std::string::npos) << completed;
    // Papers: the named size with its extents, the custom size through the
    // parameters whose ranges are the device's extents in microns.
    for (const char* expected :
         {"<psf:Option name=\"psk:ISOA4\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\"><psf:Value "
          "xsi:type=\"xsd:string\">A4</psf:Value></psf:Property><psf:ScoredProperty name=\"psk:MediaSizeWidth\"><psf:Value "
          "xsi:type=\"xsd:integer\">210000</psf:Value></psf:ScoredProperty><psf:ScoredProperty "
          "name=\"psk:MediaSizeHeight\"><psf:Value xsi:type=\"xsd:integer\">297000</psf:Value>",
          "<psf:Option name=\"psk:CustomMediaSize\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\"><psf:Value "
          "xsi:type=\"xsd:string\">Custom</psf:Value></psf:Property><psf:ScoredProperty "
          "name=\"psk:MediaSizeWidth\"><psf:ParameterRef name=\"psk:PageMediaSizeMediaSizeWidth\"/>",
          "<psf:Value xsi:type=\"xsd:integer\">76000</psf:Value></psf:Property><psf:Property "
          "name=\"psf:MinValue\"><psf:Value xsi:type=\"xsd:integer\">76000</psf:Value></psf:Property><psf:Property "
          "name=\"psf:MaxValue\"><psf:Value xsi:type=\"xsd:integer\">330000</psf:Value>",
          "<psf:Option name=\"psk:Plain\" constrained=\"psk:None\"><psf:Property name=\"psk:DisplayName\"><psf:Value "
          "xsi:type=\"xsd:string\">Plain paper</psf:Value>"})
        EXPECT_NE(completed.find(expected), std::string::npos) << expected << "\n" << completed;
    // The core driver's GPD features go only with base capability bit 0.
    EXPECT_EQ(completed.find("JobKvrHalftone") == std::string::npos,
              (provider->GetBaseDriverCapabilities() & 1) != 0);
    ByteBuffer cached;
    // Key 0 is the one for a request without a size, which matches the null ticket passed above.
    EXPECT_TRUE(provider->GetCache().TryToGetPrintCapabilitiesFromCache(0, cached));
    // Starts without the feature that the first document held, yet must end with the same text. As
    // with tickets, the comparison skips whatever precedes the root element.
    auto second = Load("", "PrintCapabilities");
    ASSERT_EQ(provider->CompletePrintCapabilities(nullptr, second.get()), S_OK);
    const std::string hit = Xml(second.get());
    EXPECT_EQ(hit.substr(hit.find("<psf:PrintCapabilities")), completed);
    EXPECT_EQ(provider->CompletePrintCapabilities(nullptr, nullptr), E_INVALIDARG);
}

// The provider's own source: the plug-in's workflow object and the workflow
// library beside this program.
TEST_F(ProviderTest, BuildsTheModelThroughTheWorkflowLibrary) {
    // The fixture's provider already exists, but it has not been bound and so has no source yet.
    // Clearing the factory now makes the coming Bind use the provider's own.
    KovraPtProvider::SetDataModelSourceFactory(nullptr);
    const uint32_t ours = 1;  // the workflow library "flowlib.dll"
    // Stored before Bind, so that the choice of library is in place when the source loads its
    // workflow.
    ASSERT_EQ(plat::SetPrinterDataEx(queue, u"PrinterDriverData", WorkflowObject::kChoiceValue, plat::REG_DWORD,
                                     reinterpret_cast<const uint8_t*>(&ours), 4),
              plat::ERROR_SUCCESS);
    Bind();
    std::vector<uint8_t> dm = Devmode(1);
    const std::string xml = ToTicket(dm);
    EXPECT_NE(xml.find("psk:JobNUpAllDocumentsContiguously"), std::string::npos) << xml;
    EXPECT_EQ(provider->GetDataModelBuildCount(), 1);
}

TEST_F(ProviderTest, EmbeddedSnapshotOfThisProductSeedsTheModel) {
    // Set before Bind so that product data is available from the start; the product's unique id is
    // needed to build a matching snapshot.
    DemoSource::withProductData = true;
    Bind();
    ProductData* product = provider->GetProductData();
    ASSERT_NE(product, nullptr);
    // A snapshot names its product in the stored document properties; its
    // duplex stands for the settings it carries.
    auto snapshotOf = [](const CKString& productId, uint16_t coreSize) {
        devmodetest::Devmode d = devmodetest::MakeDevmode(devmodetest::Core::Unidrv, coreSize);
        AttributeBytesRawList doc;
        doc.AddAttributeBytes(AttributeBytesFeatureId(543), AttributeBytesStringValue(productId, true));
        devmodetest::WritePersistentAttributes(d, doc);
        d.view().SetShort(plat::DevModeLayout::kDuplex, 3);
        return d.bytes;
    };
    // Wraps the snapshot as Base64 text in the ticket parameter from which the provider reads it.
    auto ticketWith = [](const std::vector<uint8_t>& snapshot) {
        const std::u16string text = KBase64::Encode(snapshot.data(), snapshot.size());
        return Load("<psf:ParameterInit name=\"kk:PageDevmodeSnapshot\"><psf:Value xsi:type=\"xsd:string\">" +
                    CKString(text).ToUtf8() + "</psf:Value></psf:ParameterInit>");
    };
    const CKString id = product->GetPrinterProductUniqueId();
    // Only the first row matches in both product and size and yields 3. The others differ in one
    // respect each, or decode to bytes that are no devmode, and the caller's 1 remains.
    const struct {
        const char* what;
        std::vector<uint8_t> snapshot;
        int16_t duplex;
    } cases[] = {
        {"this product, the caller's size", snapshotOf(id, 200), 3},
        {"another product", snapshotOf(id + u"-other", 200), 1},
        {"another size", snapshotOf(id, 100), 1},
        {"no Base64 devmode", std::vector<uint8_t>(100, 0x41), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row because the conversion overwrites it; a 3 left by the first row
        // would spoil the rows after it.
        devmodetest::Devmode caller = devmodetest::MakeDevmode();
        caller.view().SetShort(plat::DevModeLayout::kDuplex, 1);
        auto ticket = ticketWith(c.snapshot);
        // S_OK is required in every row: a snapshot that does not apply is passed over and does
        // not fail the conversion.
        ASSERT_EQ(provider->ConvertPrintTicketToDevMode(ticket.get(), static_cast<uint32_t>(caller.size()),
                                                        caller.data(), 0, nullptr),
                  S_OK);
        EXPECT_EQ(caller.view().Short(plat::DevModeLayout::kDuplex), c.duplex);
    }
}

namespace {
// The core driver's object: the provider keeps its print-core interface
// pointer and calls only IUnknown's slots.
class CoreObject : public IUnknown {
public:
    // Follows the COM rule that a successful query adds a reference and a failed one sets the
    // output to null. Only the print-core interface is offered, not even IUnknown itself.
    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        *ppv = riid == IID_IPrintCoreHelper ? this : nullptr;
        if (*ppv)
            ++m_nRefs;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_nRefs; }
    // Only counts and never deletes, because the test's single instance has static storage.
    uint32_t Release() override { return --m_nRefs; }

private:
    std::atomic<int32_t> m_nRefs{1};
};
}  // namespace

TEST_F(ProviderTest, BindingLeavesThePrintCoreInterfaceToApplicationJobsOnly) {
    // An XPS queue: the job data of no device context lives in the process.
    const std::vector<uint8_t> xps = plat::RegEncodeString(u"xps");
    // The queue's page language is set before the first Bind, so all three cases run against an
    // XPS queue.
    ASSERT_EQ(plat::SetPrinterData(queue, u"kPDL", plat::REG_SZ, xps.data(), static_cast<uint32_t>(xps.size())),
              plat::ERROR_SUCCESS);
    static CoreObject core;  // outlives the provider, which lets go of it last
    // The application case comes last, so nothing it publishes can be found by the two cases that
    // expect the items to be absent.
    const struct {
        plat::PrintExecutionContext context;
        bool published;
    } cases[] = {
        {plat::PrintExecutionContext::SpoolerService, false},
        {plat::PrintExecutionContext::FilterPipeline, false},
        {plat::PrintExecutionContext::Application, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.context));
        plat::SetPrintExecutionContext(c.context);
        // This first Bind prepares the provider for the call below. Publication is tested by the
        // second one, which runs with the interface already in hand.
        Bind();
        ASSERT_EQ(provider->PublishPrintTicketHelperInterface(&core), S_OK);
        Bind();  // the interface is held now
        // Opened with the same queue and no device context, to read back what the binding may have
        // stored: item 40 holds the pointer and item 41 the process id.
        VirtualizedPDevJobDataMgr jobData(VirtualizedPDevJobDataMgr::kNoDeviceContext, queue, 1024);
        std::vector<uint8_t> pointer;
        uint32_t pid = 0;
        // Absent items read as empty.
        jobData.GetBinaryValue(40, pointer);
        jobData.GetDwordValue(41, pid);
        EXPECT_EQ(!pointer.empty(), c.published);
        EXPECT_EQ(pid != 0, c.published);
        if (c.published) {
            // The stored bytes are the raw pointer value, so size and content are compared
            // directly. The process id goes with it because a pointer has meaning only inside the
            // process that stored it.
            const IPrintCoreHelper* expected = provider->GetIPrintCoreHelperPtr();
            ASSERT_EQ(pointer.size(), sizeof expected);
            EXPECT_EQ(std::memcmp(pointer.data(), &expected, sizeof expected), 0);
            EXPECT_EQ(pid, static_cast<uint32_t>(::getpid()));
        }
    }
    // The execution context is global to the process, so it is put back for the tests that run
    // later.
    plat::ResetPrintExecutionContext();
}
