// The document events through the plug-in object: the answers per event
// and path, QUERYFILTER, the devmode handed out at CREATEDCPRE, the XPS
// print path's record and replay, and what STARTDOCPOST reports of the
// start-document work.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/JobQueueFixture.h"
#include "complugins/kovraui/documentevents/DocumentEvents.h"
#include "complugins/kovraui/documentevents/StartDocPost.h"
#include "complugins/kovraui/tests/PluginObjects.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/coredriver/JobDataStore.h"
#include "toolbox/env/PrintDriver.h"
#include "platform/gdi/DeviceContext.h"

namespace {

// Drives the plug-in object through its DocumentEvent entry point with a real test queue. The base
// fixture is set up before the plug-in is created and torn down after it is released, so the queue
// exists for the plug-in's whole life.
class DocumentEventTest : public queuetest::JobQueueFixture {
protected:
    DocumentEventTest() : JobQueueFixture(u"Events") {}
    void SetUp() override {
        JobQueueFixture::SetUp();
        m_ui = plugintest::NewPlugin();
    }
    void TearDown() override {
        if (m_ui)
            m_ui->Release();
        JobQueueFixture::TearDown();
    }
    // Sends to the fixture's own queue and device context; the XPS tests name theirs through
    // SendTo.
    int32_t Send(int32_t event, uint32_t inSize = 0, void* in = nullptr, uint32_t outSize = 0, void* out = nullptr,
                 HRESULT* hr = nullptr) {
        return SendTo(m_queue, m_dc, event, inSize, in, outSize, out, hr);
    }
    int32_t SendTo(plat::PrinterHandle queue, HDC dc, int32_t event, uint32_t inSize = 0, void* in = nullptr,
                   uint32_t outSize = 0, void* out = nullptr, HRESULT* hr = nullptr) {
        // A marker that differs from the 0, 1 and -1 expected elsewhere, so getting 77 back shows
        // that the event left the result untouched.
        int32_t result = 77;
        const HRESULT h = m_ui->DocumentEvent(queue, dc, event, inSize, in, outSize, out, &result);
        if (hr)
            *hr = h;
        return result;
    }
    // A queue of an XPS driver (the XPS paths).
    plat::PrinterHandle AddXpsQueue(const char16_t* queue) {
        const std::u16string s = plat::Utf8ToUtf16(m_staging) + u"/";
        plat::DriverInfo d;
        d.name = std::u16string(u"Kovra Test ") + queue;
        d.driverPath = s + u"mxdwdrv.dll";
        d.configFile = s + u"unidrvui.dll";
        d.dataFile = s + u"KVRTEST.GPD";
        // The files have to exist before the driver is added, because APD_COPY_ALL_FILES makes the
        // spooler copy them.
        for (const char16_t* f : {u"mxdwdrv.dll", u"unidrvui.dll", u"KVRTEST.GPD"})
            Touch(plat::Utf16ToUtf8(f));
        EXPECT_EQ(plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES), plat::ERROR_SUCCESS);
        plat::PrinterInfo q;
        q.printerName = queue;
        q.driverName = d.name;
        q.portName = u"LPT1:";
        plat::PrinterHandle h = nullptr;
        EXPECT_EQ(plat::AddPrinter(q, &h), plat::ERROR_SUCCESS);
        m_queues.push_back(h);
        return h;
    }

    KovraUI* m_ui = nullptr;
};

}  // namespace

TEST_F(DocumentEventTest, AnswersPerEventAndPath) {
    plat::PrinterHandle xps = AddXpsQueue(u"EventsXps");
    HDC xpsDc = plat::CreateDCW(u"EventsXps");
    struct Case {
        int32_t event;
        int32_t gdi;
        int32_t xps;
    };
    // The page events tell the paths apart: 1 for the GDI queue, 0 for the XPS queue. The escape
    // event and the unknown code 99 give 0 on both and still return S_OK, so not handling an event
    // is not an error.
    for (Case c : {Case{docevent::kCreateDcPre, 1, 1}, Case{docevent::kStartPage, 1, 0},
                   Case{docevent::kEndPage, 1, 0}, Case{docevent::kAbortDoc, 1, 1}, Case{docevent::kDeleteDc, 1, 1},
                   Case{docevent::kEndDocPost, 1, 1}, Case{docevent::kEscape, 0, 0}, Case{99, 0, 0}}) {
        // Starts as a failure, so the S_OK expected below must have been written by the call.
        HRESULT hr = E_FAIL;
        EXPECT_EQ(Send(c.event, 0, nullptr, 0, nullptr, &hr), c.gdi) << c.event;
        EXPECT_EQ(hr, S_OK) << c.event;
        EXPECT_EQ(SendTo(xps, xpsDc, c.event, 0, nullptr, 0, nullptr, &hr), c.xps) << c.event;
        EXPECT_EQ(hr, S_OK) << c.event;
    }
    int32_t result = 0;
    // A null printer is an error in both channels: E_FAIL as the return value and -1 as the
    // result.
    EXPECT_EQ(m_ui->DocumentEvent(nullptr, m_dc, docevent::kStartDoc, 0, nullptr, 0, nullptr, &result), E_FAIL);
    EXPECT_EQ(result, -1);

    // A driver whose installation is recorded as not run answers nothing.
    PrintDriver::SetInstallationState(m_queue, PrintDriver::kInstallNo);
    // These two events gave 1 in the table above, so the 0 comes from the installation state;
    // setting it to completed brings the 1 back.
    EXPECT_EQ(Send(docevent::kStartPage), 0);
    EXPECT_EQ(Send(docevent::kAbortDoc), 0);
    PrintDriver::SetInstallationState(m_queue, PrintDriver::kInstallCompleted);
    EXPECT_EQ(Send(docevent::kStartPage), 1);
    plat::DeleteDC(xpsDc);
}

TEST_F(DocumentEventTest, QueryFilterCodesAndNeededCounts) {
    plat::PrinterHandle xps = AddXpsQueue(u"EventsXps");
    HDC xpsDc = plat::CreateDCW(u"EventsXps");
    // The lists are compared element by element, so order and repeats count: 5 and 8 stand twice,
    // which makes 13 entries of 11 different codes. The print path also needs 13, but with each
    // code from 1 to 13 once.
    const std::vector<uint32_t> gdi = {2, 3, 4, 5, 5, 6, 7, 8, 8, 9, 10, 12, 13};
    const std::vector<uint32_t> xpsCodes = {2, 3, 4, 5, 5, 8, 8, 9, 10, 12, 13};
    const std::vector<uint32_t> printPath = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    struct Case {
        plat::PrinterHandle queue;
        HDC dc;
        uint32_t allocated;
        const std::vector<uint32_t>* codes;  // null: only the needed count
        uint32_t needed;
        int32_t result;
    };
    const HDC path = docevent::XpsPrintPathContext();
    // One slot too few reports the needed count and returns no codes. The result is then left
    // alone (77) on the two device contexts but is 1 on the print path. With enough slots the
    // needed count is 0, and spare slots, as in 20 for 13, do no harm.
    const Case cases[] = {
        {m_queue, m_dc, 12, nullptr, 13, 77}, {m_queue, m_dc, 13, &gdi, 0, 1},   {m_queue, m_dc, 20, &gdi, 0, 1},
        {xps, xpsDc, 10, nullptr, 11, 77},    {xps, xpsDc, 11, &xpsCodes, 0, 1}, {xps, path, 12, nullptr, 13, 1},
        {xps, path, 13, &printPath, 0, 1},
    };
    for (const Case& c : cases) {
        // Four words of header followed by the code slots: 12 slots make 16 words, or 64 bytes.
        // The fill pattern shows whether a slot was written.
        std::vector<uint32_t> buffer(4 + c.allocated, 0xEEEEEEEE);
        auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
        filter->cbSize = uint32_t(buffer.size() * 4);
        filter->cElementsAllocated = c.allocated;
        filter->cElementsNeeded = 0;
        filter->cElementsReturned = 0;
        const int32_t result = SendTo(c.queue, c.dc, docevent::kQueryFilter, 0, nullptr,
                                      uint32_t(buffer.size() * 4), filter);
        EXPECT_EQ(result, c.result) << c.allocated;
        EXPECT_EQ(filter->cElementsNeeded, c.needed) << c.allocated;
        if (c.codes) {
            // Stops the test on a mismatch, because the next line uses the expected count to index
            // into the buffer.
            ASSERT_EQ(filter->cElementsReturned, c.codes->size());
            EXPECT_EQ(std::vector<uint32_t>(buffer.begin() + 4, buffer.begin() + 4 + c.codes->size()), *c.codes);
        } else {
            EXPECT_EQ(filter->cElementsReturned, 0u);
            // The first code slot still holds the fill pattern, so a list that does not fit is not
            // written in part.
            EXPECT_EQ(buffer[4], 0xEEEEEEEEu);
        }
    }
    // An output that claims more room than it has gets nothing.
    std::vector<uint32_t> small(4 + 2, 0);
    // The buffer has 6 words, which is room for 2 codes, while the header claims 13. The event has
    // to go by the byte size it is given, or it would write past the end.
    auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(small.data());
    filter->cElementsAllocated = 13;
    EXPECT_EQ(Send(docevent::kQueryFilter, 0, nullptr, uint32_t(small.size() * 4), filter), 77);
    EXPECT_EQ(filter->cElementsReturned, 0u);
    // No output: nothing, on every path.
    EXPECT_EQ(Send(docevent::kQueryFilter), 77);
    EXPECT_EQ(SendTo(xps, path, docevent::kQueryFilter), 77);
    plat::DeleteDC(xpsDc);
}

TEST_F(DocumentEventTest, XpsCreateDcPostKeepsOnlyAFullDevmode) {
    plat::PrinterHandle xps = AddXpsQueue(u"EventsXps");
    HDC xpsDc = plat::CreateDCW(u"EventsXps");
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    uint8_t* pointer = d.data();
    // The event's input is the address of a pointer to the devmode, not the devmode itself, so the
    // size passed is that of a pointer.
    EXPECT_EQ(SendTo(xps, xpsDc, docevent::kCreateDcPost, sizeof(pointer), &pointer), 1);
    std::vector<uint8_t> kept;
    VirtualizedPDevJobDataMgr data(xpsDc, xps, 0u);
    ASSERT_TRUE(data.GetBinaryValue(vertical::item::kDocumentDevmode, kept));
    const plat::DevModeView view(d.data(), d.size());
    // What is kept is as long as the devmode's own two size fields say: the public part plus the
    // driver's extra bytes.
    EXPECT_EQ(kept.size(), size_t(view.Size()) + view.DriverExtra());
    EXPECT_EQ(0, std::memcmp(kept.data(), d.data(), kept.size()));

    // A short public part is not a devmode of a job: the kept one stays.
    std::vector<uint8_t> shortOne(d.data(), d.data() + d.size());
    // Cuts the public part by its size field alone; the buffer keeps its full length, so the
    // refusal must come from reading that field.
    plat::DevModeView(shortOne.data(), shortOne.size()).SetWord(plat::DevModeLayout::kSize, 100);
    pointer = shortOne.data();
    EXPECT_EQ(SendTo(xps, xpsDc, docevent::kCreateDcPost, sizeof(pointer), &pointer), 1);
    ASSERT_TRUE(data.GetBinaryValue(vertical::item::kDocumentDevmode, kept));
    // `view` still looks at the first devmode, so this compares with the size kept before the
    // short one was sent.
    EXPECT_EQ(kept.size(), size_t(view.Size()) + view.DriverExtra());

    // DELETEDC releases the job's record.
    EXPECT_EQ(SendTo(xps, xpsDc, docevent::kDeleteDc), 1);
    // Emptied by hand and the read's answer ignored, so that a read that finds nothing leaves an
    // empty vector behind.
    kept.clear();
    data.GetBinaryValue(vertical::item::kDocumentDevmode, kept);
    EXPECT_TRUE(kept.empty());
    plat::DeleteDC(xpsDc);
}

TEST_F(DocumentEventTest, CreateDcPreHandsOutTheJobsDevmode) {
    // The queue's default: a devmode with our block, paper 9, source 7.
    devmodetest::Devmode defaults = devmodetest::MakeDevmode();
    // The default gets paper 9 and the application's devmode paper 1, so the paper size handed out
    // tells whose public fields were used.
    defaults.view().SetWord(plat::DevModeLayout::kPaperSize, 9);
    {
        KDevmode k(defaults.data(), defaults.size(), false);
        ASSERT_TRUE(k.SetStringAttribute(4, CKString(u"default-user")));
        ASSERT_TRUE(k.WriteAttributesToOemBlock(false));
    }
    plat::PrinterInfo info;
    info.devMode = defaults.bytes;
    // Level 9 sets the current user's default devmode for the queue.
    ASSERT_EQ(plat::SetPrinter(m_queue, 9, &info, 0), plat::ERROR_SUCCESS);

    // The application's devmode has no attributes of ours: for an
    // information context the default comes back with the application's
    // public fields and the marker.
    devmodetest::Devmode application = devmodetest::MakeDevmode();
    application.view().SetWord(plat::DevModeLayout::kPaperSize, 1);
    application.view().SetWord(plat::DevModeLayout::kDefaultSource, 7);
    struct Case {
        int32_t ic;
        bool marker;
    };
    // The same input is sent twice and differs in the information-context flag alone: with 1 the
    // marker must be there, with 0 it must not. The merged content is expected in both cases.
    for (Case c : {Case{1, true}, Case{0, false}}) {
        DOCEVENT_CREATEDCPRE pre{nullptr, u"Events", application.data(), c.ic};
        uint8_t* handed = nullptr;
        // The output is a pointer that the event fills in, hence its address and the size of a
        // pointer. The assertions stop the test before a null one is read.
        ASSERT_EQ(Send(docevent::kCreateDcPre, sizeof(pre), &pre, sizeof(handed), &handed), 1);
        ASSERT_NE(handed, nullptr);
        // The whole size is not known yet, so the first view covers the fixed part only; its two
        // size fields then give the total used to open the devmode.
        const plat::DevModeView view(handed, plat::DevModeLayout::kFullSize);
        const size_t total = size_t(view.Size()) + view.DriverExtra();
        EXPECT_EQ(total, defaults.size());
        // Paper 1 comes from the application, while the user name checked below comes from the
        // default, so the result is a merge of both.
        EXPECT_EQ(view.Word(plat::DevModeLayout::kPaperSize), 1);
        EXPECT_EQ(HasDevmodeMarker(handed, total), c.marker) << c.ic;
        KDevmode k(handed, total, false);
        CKString user;
        EXPECT_TRUE(k.GetStringAttribute(4, user));
        EXPECT_EQ(user.ToU16String(), u"default-user");
        // dmDefaultSource is kept as attribute 11.
        const ByteBuffer* source = k.GetAttribute(11);
        ASSERT_NE(source, nullptr);
        // The application's source 7, found again as the first byte of the attribute.
        EXPECT_EQ(source->data()[0], 7);
        // CREATEDCPOST frees what was handed out (ASan sees a second free
        // or a leak).
        EXPECT_EQ(Send(docevent::kCreateDcPost, sizeof(handed), &handed), 1);
    }
    // A devmode with our persistent attributes is taken as it is.
    {
        KDevmode k(application.data(), application.size(), false);
        const uint8_t list[4] = {1, 2, 3, 4};
        // With these attributes and a user name of its own, the application's devmode must keep
        // its name; "default-user" here would mean that the queue's default had been merged in.
        ASSERT_TRUE(k.SetAttribute(1, ByteBuffer(list, sizeof list)));
        ASSERT_TRUE(k.SetStringAttribute(4, CKString(u"application-user")));
        ASSERT_TRUE(k.WriteAttributesToOemBlock(false));
    }
    DOCEVENT_CREATEDCPRE pre{nullptr, u"Events", application.data(), 0};
    uint8_t* handed = nullptr;
    ASSERT_EQ(Send(docevent::kCreateDcPre, sizeof(pre), &pre, sizeof(handed), &handed), 1);
    ASSERT_NE(handed, nullptr);
    {
        KDevmode k(handed, application.size(), false);
        CKString user;
        EXPECT_TRUE(k.GetStringAttribute(4, user));
        EXPECT_EQ(user.ToU16String(), u"application-user");
    }
    EXPECT_EQ(Send(docevent::kCreateDcPost, sizeof(handed), &handed), 1);
    // Without input: no devmode.
    handed = reinterpret_cast<uint8_t*>(&pre);
    // The pointer holds a non-null address beforehand, so the null checked next must have been
    // written by the event.
    EXPECT_EQ(Send(docevent::kCreateDcPre, 0, nullptr, sizeof(handed), &handed), 1);
    EXPECT_EQ(handed, nullptr);

    // A default devmode whose public part is cut short cannot be the job's:
    // the event fails (result 1, E_FAIL) and hands nothing out.
    devmodetest::Devmode cut = devmodetest::MakeDevmode();
    cut.view().SetWord(plat::DevModeLayout::kSize, 100);
    info.devMode = cut.bytes;
    ASSERT_EQ(plat::SetPrinter(m_queue, 9, &info, 0), plat::ERROR_SUCCESS);
    DOCEVENT_CREATEDCPRE plain{nullptr, u"Events", defaults.data(), 1};
    HRESULT hr = S_OK;
    handed = nullptr;
    // The result and the return value disagree on purpose: the result is 1 although the call
    // returns E_FAIL, so a caller has to look at both.
    EXPECT_EQ(Send(docevent::kCreateDcPre, sizeof(plain), &plain, sizeof(handed), &handed, &hr), 1);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(handed, nullptr);
}

TEST_F(DocumentEventTest, StartDocPostReportsTheWorkWithinTheRoomGiven) {
    EXPECT_EQ(Send(docevent::kStartDoc), 1);
    char out[512];
    // Filled with a character other than zero, so the string built from the buffer ends correctly
    // only if the event wrote the terminator.
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(Send(docevent::kStartDocPost, sizeof(m_jobId), &m_jobId, sizeof out, out), 1);
    const std::string text(out);
    // rfind with position 0 matches at the very start or not at all, so this checks that job
    // accounting is the first step reported.
    EXPECT_EQ(text.rfind("job accounting: passed\n", 0), 0u) << text;
    EXPECT_NE(text.find("watermark: passed\n"), std::string::npos);
    // "printed" and its line break are 8 characters, so the outcome has to be the last line.
    EXPECT_EQ(text.substr(text.size() - 8), "printed\n");
    // The work wrote the job's fields.
    plat::JobInfo info;
    ASSERT_EQ(plat::GetJob(m_queue, m_jobId, 2, info), plat::ERROR_SUCCESS);
    EXPECT_NE(info.parameters.find(u"S46="), std::u16string::npos);

    char small[8];
    std::memset(small, 'x', sizeof small);
    EXPECT_EQ(Send(docevent::kStartDocPost, sizeof(m_jobId), &m_jobId, sizeof small, small), 1);
    // A room of 8 holds 7 characters and the terminator, so the text is cut in the middle of "job
    // accounting".
    EXPECT_EQ(std::string(small), "job acc");
}

TEST(DocumentEventText, CancelledWorkNamesTheStep) {
    // Filled in by hand without running any step, so the test checks the wording alone.
    StartDocumentRunner::Result result;
    result.steps = {{"job accounting", true}, {"secure print", false}};
    result.outcome = StartDocumentRunner::Outcome::kCancelled;
    result.refusedBy = "secure print";
    EXPECT_EQ(docevents::DescribeResult(result),
              "job accounting: passed\nsecure print: refused\ncancelled by secure print\n");
}

namespace {

// A property collection built from (name, value) pairs: int32 values for
// "JobIdentifier", text for the rest, bytes for "PrintTicket".
class Properties {
public:
    Properties& Int(const char16_t* name, int32_t value) {
        PrintNamedProperty& p = Add(name);
        p.propertyValue.ePropertyType = kPropertyTypeInt32;
        p.propertyValue.value.propertyInt32 = value;
        return *this;
    }
    Properties& Text(const char16_t* name, const std::u16string& value) {
        // Owned through a pointer so that the characters stay where they are when the vector
        // grows; the property keeps only their raw address.
        m_texts.push_back(std::make_unique<std::u16string>(value));
        PrintNamedProperty& p = Add(name);
        p.propertyValue.ePropertyType = kPropertyTypeString;
        p.propertyValue.value.propertyString = m_texts.back()->data();
        return *this;
    }
    Properties& Bytes(const char16_t* name, const std::string& value) {
        m_bytes.push_back(std::make_unique<std::string>(value));
        PrintNamedProperty& p = Add(name);
        p.propertyValue.ePropertyType = kPropertyTypeBuffer;
        // The size travels with the pointer, since the bytes need not end in a zero.
        p.propertyValue.value.propertyBlob.cbBuf = uint32_t(value.size());
        p.propertyValue.value.propertyBlob.pBuf = m_bytes.back()->data();
        return *this;
    }
    // Count and address are refreshed on each call. The returned collection points into this
    // object, so it is valid until the next property is added or the object goes away.
    PrintPropertiesCollection* get() {
        m_collection.numberOfProperties = uint32_t(m_properties.size());
        m_collection.propertiesCollection = m_properties.data();
        return &m_collection;
    }

private:
    // The reference is good until the next Add, which may move the vector's elements; the callers
    // fill it in at once.
    PrintNamedProperty& Add(const char16_t* name) {
        m_names.push_back(std::make_unique<std::u16string>(name));
        m_properties.push_back(PrintNamedProperty{});
        m_properties.back().propertyName = m_names.back()->data();
        return m_properties.back();
    }
    std::vector<std::unique_ptr<std::u16string>> m_names, m_texts;
    std::vector<std::unique_ptr<std::string>> m_bytes;
    std::vector<PrintNamedProperty> m_properties;
    PrintPropertiesCollection m_collection{};
};

// A ticket of more than 2000 bytes whose first attribute names its level.
std::string Ticket(const std::string& level, size_t size = 2100) {
    std::string t = "<psf:PrintTicket level=\"" + level + "\">";
    // Pads with spaces up to exactly the given size, so a test can hit the 2000-byte limit
    // precisely; a size below the markup's length would cut it off.
    t.resize(size, ' ');
    return t;
}

}  // namespace

// Sends events the way the XPS print path does, with its special context in place of a device
// context and property collections as input. The conversion of tickets is replaced by a function
// that records its input, so the tests can see which tickets were converted.
class XpsPrintPathTest : public DocumentEventTest {
protected:
    void SetUp() override {
        DocumentEventTest::SetUp();
        m_xps = AddXpsQueue(u"PrintPath");
        // The job must really be in the queue, because Parameters reads it back from the spooler.
        ASSERT_EQ(plat::AddJob(m_xps, &m_xpsJob, nullptr), plat::ERROR_SUCCESS);
        // The converter stands for the print-schema helper: the devmode's
        // paper size tells which ticket it came from.
        docevents::SetPrintTicketConverter([this](PrinterHandle, const CKString& ticket, std::vector<uint8_t>& out) {
            // Recorded so that a test can count the conversions as well as see their result.
            m_converted.push_back(ticket.ToU16String());
            devmodetest::Devmode d = devmodetest::MakeDevmode();
            const std::u16string text = ticket.ToU16String();
            // Paper 7 stands for a sequence ticket, 8 for a document ticket and 9 for any other
            // text. The first two are the same numbers as the ticket levels in the steps below.
            d.view().SetWord(plat::DevModeLayout::kPaperSize,
                             text.find(u"sequence") != std::u16string::npos ? 7
                             : text.find(u"document") != std::u16string::npos ? 8 : 9);
            out = d.bytes;
            return true;
        });
    }
    void TearDown() override {
        // The converter captured this fixture and must be taken out before the object goes away,
        // or it would be left with a dangling pointer.
        docevents::SetPrintTicketConverter(nullptr);
        DocumentEventTest::TearDown();
    }
    int32_t Xps(int32_t event, Properties* properties = nullptr) {
        // The collection is passed with an input size of 0, so on this path the event cannot rely
        // on the size to tell whether there is input.
        return SendTo(m_xps, docevent::XpsPrintPathContext(), event, 0, properties ? properties->get() : nullptr);
    }
    uint32_t Item(uint32_t id) {
        uint32_t v = 0;  // absent reads as 0
        VirtualizedPDevJobDataMgr(docevent::XpsPrintPathContext(), m_xps, 0u).GetDwordValue(id, v);
        return v;
    }
    // The paper size of the devmode held in item 1; 0 when none.
    uint16_t HeldPaper() {
        std::vector<uint8_t> d;
        VirtualizedPDevJobDataMgr(docevent::XpsPrintPathContext(), m_xps, 0u)
            .GetBinaryValue(vertical::item::kDocumentDevmode, d);
        // Shorter data counts as no devmode, so the paper size is not read from bytes that may not
        // be there.
        return d.size() >= 220 ? plat::DevModeView(d.data(), d.size()).Word(plat::DevModeLayout::kPaperSize) : 0;
    }
    std::u16string Parameters() {
        plat::JobInfo info;
        EXPECT_EQ(plat::GetJob(m_xps, m_xpsJob, 2, info), plat::ERROR_SUCCESS);
        return info.parameters;
    }

    plat::PrinterHandle m_xps = nullptr;
    uint32_t m_xpsJob = 0;
    std::vector<std::u16string> m_converted;
};

TEST_F(XpsPrintPathTest, JobIdentityAndTicketLevels) {
    Properties sequence;
    // Spelled in lower case here and as "JobIdentifier" further down, which checks that property
    // names are matched without regard to case.
    sequence.Int(u"jobidentifier", int32_t(m_xpsJob)).Text(u"JobName", u"Quarterly report");
    EXPECT_EQ(Xps(docevent::kXpsSequencePre, &sequence), 1);
    EXPECT_EQ(Item(docevents::kItemStartPending), 1u);
    EXPECT_EQ(Item(docevents::kItemTicketLevel), docevents::kNoTicketLevel);
    EXPECT_EQ(Item(vertical::item::kJobId), m_xpsJob);
    CKString name;
    VirtualizedPDevJobDataMgr(docevent::XpsPrintPathContext(), m_xps, 0u).GetStringValue(vertical::item::kJobName, name);
    EXPECT_EQ(name.ToU16String(), u"Quarterly report");

    // A ticket of 2000 bytes carries nothing; the document's ticket is
    // taken, then the sequence's wins over it; a later document or page
    // ticket is ignored.
    Properties small, document, pageTicket;
    // Exactly at the limit: 2000 bytes are still too few, while the default of 2100 used by the
    // other tickets is enough.
    small.Bytes(u"PrintTicket", Ticket("sequence", 2000));
    document.Bytes(u"printticket", Ticket("document"));
    pageTicket.Bytes(u"PrintTicket", Ticket("page"));
    Properties sequenceTicket = Properties();
    sequenceTicket.Int(u"JobIdentifier", int32_t(m_xpsJob)).Bytes(u"PrintTicket", Ticket("sequence"));
    struct Step {
        int32_t event;
        Properties* properties;
        uint16_t paper;   // held afterwards
        uint32_t level;
    };
    // Traced by level: the small ticket changes nothing, the document's sets 8, the sequence's
    // replaces it with 7, and then neither a document nor a page ticket gets past 7.
    const Step steps[] = {
        {docevent::kXpsDocumentPrintTicketPre, &small, 0, docevents::kNoTicketLevel},
        {docevent::kXpsDocumentPrintTicketPre, &document, 8, 8},
        {docevent::kXpsSequencePrintTicketPre, &sequenceTicket, 7, 7},
        {docevent::kXpsDocumentPrintTicketPre, &document, 7, 7},
        {docevent::kXpsPagePrintTicketPre, &pageTicket, 7, 7},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Xps(s.event, s.properties), 1);
        EXPECT_EQ(HeldPaper(), s.paper) << s.event;
        EXPECT_EQ(Item(docevents::kItemTicketLevel), s.level) << s.event;
    }
    // Of the five events two led to a conversion, so the small ticket and the two ignored ones
    // were dropped before converting, not after.
    EXPECT_EQ(m_converted.size(), 2u);

    // The same job again does not start over; another job does.
    EXPECT_EQ(Xps(docevent::kXpsSequencePre, &sequence), 1);
    // Level 7 is still there, so the same identifier left the record alone.
    EXPECT_EQ(Item(docevents::kItemTicketLevel), 7u);
    Properties other;
    // An identifier that differs is enough to count as another job; the record starts over and the
    // held devmode goes with it.
    other.Int(u"JobIdentifier", int32_t(m_xpsJob + 1));
    EXPECT_EQ(Xps(docevent::kXpsSequencePre, &other), 1);
    EXPECT_EQ(Item(docevents::kItemTicketLevel), docevents::kNoTicketLevel);
    EXPECT_EQ(HeldPaper(), 0);
    // The cancel event releases the record.
    EXPECT_EQ(Xps(docevent::kXpsCancelJob), 1);
    // Item reads an absent value as 0, so this shows that the identifier is gone.
    EXPECT_EQ(Item(vertical::item::kJobId), 0u);
    // Codes outside 1-14 are not supported; others are answered.
    EXPECT_EQ(Xps(15), 0);
    EXPECT_EQ(Xps(0), 0);
    EXPECT_EQ(Xps(docevent::kXpsDocumentPost), 1);
}

TEST_F(XpsPrintPathTest, FirstPageReplaysTheStartOfTheDocumentOnce) {
    Properties sequence;
    sequence.Int(u"JobIdentifier", int32_t(m_xpsJob)).Text(u"JobName", u"Letter");
    ASSERT_EQ(Xps(docevent::kXpsSequencePre, &sequence), 1);
    // The sequence event on its own writes no fields to the job; the check makes sure that a later
    // "S46=" comes from the page event.
    EXPECT_EQ(Parameters().find(u"S46="), std::u16string::npos);
    // No ticket came: the replay takes the user's default devmode.
    plat::PrinterInfo defaults;
    defaults.devMode = devmodetest::MakeDevmode().bytes;
    // The default devmode is set after the sequence event, so the replay has to read it when the
    // first page arrives.
    ASSERT_EQ(plat::SetPrinter(m_xps, 9, &defaults, 0), plat::ERROR_SUCCESS);
    EXPECT_EQ(Xps(docevent::kXpsFixedPagePre), 1);
    const std::u16string after = Parameters();
    // The job's fields are there now, although no start-document event was sent to this queue by
    // the test.
    EXPECT_NE(after.find(u"S46="), std::u16string::npos) << plat::Utf16ToUtf8(after);
    // The record is gone: the next page does nothing.
    EXPECT_EQ(Item(docevents::kItemStartPending), 0u);
    plat::JobInfo info;
    info.parameters.clear();
    ASSERT_EQ(plat::GetJob(m_xps, m_xpsJob, 2, info), plat::ERROR_SUCCESS);
    // Clears what the first page wrote, so that a second replay would show up as a new "S46=" in
    // the job's parameters.
    info.parameters = u"";
    // Written back to the spooler, since the change above affects the local copy only.
    ASSERT_EQ(plat::SetJob(m_xps, m_xpsJob, 2, &info, 0), plat::ERROR_SUCCESS);
    EXPECT_EQ(Xps(docevent::kXpsFixedPagePre), 1);
    EXPECT_EQ(Parameters().find(u"S46="), std::u16string::npos);
}

TEST(PrintTicketText, ReadAsItsEncodingSays) {
    struct Case {
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        // UTF-8 with a byte-order mark, with a declaration, without one.
        {"\xEF\xBB\xBF<a>\xC3\xA9</a>", u"<a>\u00E9</a>"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xC3\xA9</a>",
         u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\u00E9</a>"},
        {"<?xml version='1.0'?><a>\xC3\xA9</a>", u"<?xml version='1.0'?><a>\u00E9</a>"},
        {"<a>\xC3\xA9</a>", u"<a>\u00E9</a>"},
        // Named otherwise: the ANSI code page.
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xE9\x80</a>",
         u"<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\u00E9\u20AC</a>"},
        // Bytes before the first '<' are skipped.
        {"\r\n  junk<a/>", u"<a/>"},
        {"no markup", u""},
    };
    for (const Case& c : cases) {
        // The length is passed along, so the decoder does not depend on a terminating zero.
        const CKString text =
            docevents::DecodePrintTicket(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        EXPECT_EQ(text.ToU16String(), c.text) << c.bytes;
    }
}
