// The XPS print path's ticket converted by the print-ticket provider library
// (the document events' own conversion, none set for the process), on the
// demo queue that `host demo` makes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/kovraui/documentevents/DocumentEvents.h"
#include "complugins/kovraui/tests/PluginObjects.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "host/tests/host_run_support.h"
#include "platform/spooler/DocumentEvents.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/persist/AttributeBytes.h"

namespace {

constexpr char16_t kDemoQueue[] = u"Kovra Demo Printer";
constexpr int32_t kFeaturePageLayout = 215;
constexpr int32_t kTwoUp = 7241;  // the queue's default is one-up (7240)

// A ticket asking for two pages per sheet, padded past the 2000 bytes below
// which a ticket carries nothing.
std::string TwoUpTicket() {
    std::string t =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<psf:PrintTicket version=\"1\" "
        "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
        "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
        "<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option>"
        "<psf:ScoredProperty name=\"psk:PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">2</psf:Value>"
        "</psf:ScoredProperty></psf:Option></psf:Feature></psf:PrintTicket>";
    t.resize(2100, ' ');
    return t;
}

class XpsTicketOnDemoQueue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(hosttest::RunHost({"demo"}).exitCode, 0);
        plat::SetSpoolerAdministratorOverride(true);
        plat::PrinterDefaults admin;
        admin.desiredAccess = plat::PRINTER_ALL_ACCESS;
        ASSERT_EQ(plat::OpenPrinter(kDemoQueue, &m_queue, &admin), plat::ERROR_SUCCESS);
        // The demo queue as an XPS driver with the core driver's interface
        // (the print path's events reach only those).
        const uint8_t xps[8] = {0x28, 0x04, 0, 0, 0, 0, 0, 0};
        ASSERT_EQ(plat::SetPrinterDataEx(m_queue, plat::kPrinterDriverDataKey, u"kBaseDriverCaps", plat::REG_BINARY,
                                         xps, sizeof xps),
                  plat::ERROR_SUCCESS);
        ASSERT_EQ(plat::AddJob(m_queue, &m_job, nullptr), plat::ERROR_SUCCESS);
        m_ui = plugintest::NewPlugin();
    }
    void TearDown() override {
        if (m_ui)
            m_ui->Release();
        if (m_queue)
            plat::ClosePrinter(m_queue);
        plat::SetSpoolerAdministratorOverride(false);
    }
    // Sends an XPS print-path event with the job's identifier and, when
    // given, a "PrintTicket" property.
    int32_t Send(int32_t event, std::string* ticket = nullptr) {
        std::u16string idName(u"JobIdentifier"), ticketName(u"PrintTicket");
        PrintNamedProperty property[2] = {{idName.data(), {}}, {ticketName.data(), {}}};
        property[0].propertyValue.ePropertyType = kPropertyTypeInt32;
        property[0].propertyValue.value.propertyInt32 = int32_t(m_job);
        if (ticket) {
            property[1].propertyValue.ePropertyType = kPropertyTypeBuffer;
            property[1].propertyValue.value.propertyBlob.cbBuf = uint32_t(ticket->size());
            property[1].propertyValue.value.propertyBlob.pBuf = ticket->data();
        }
        PrintPropertiesCollection properties{ticket ? 2u : 1u, property};
        int32_t result = 77;
        m_ui->DocumentEvent(m_queue, docevent::XpsPrintPathContext(), event, 0, &properties, 0, nullptr, &result);
        return result;
    }
    // The print path's per-job record (kept in the process, whatever the
    // queue's PDL).
    VirtualizedPDevJobDataMgr Record() {
        return {docevent::XpsPrintPathContext(), m_queue, VirtualizedPDevJobDataMgr::kXpsPdlFlag, 0u};
    }

    plat::ScopedKovraRoot m_root;
    plat::PrinterHandle m_queue = nullptr;
    uint32_t m_job = 0;
    KovraUI* m_ui = nullptr;
};

}  // namespace

TEST_F(XpsTicketOnDemoQueue, SequenceTicketGivesTheDocumentsDevmode) {
    ASSERT_EQ(Send(docevent::kXpsSequencePre), 1);
    std::string ticket = TwoUpTicket();
    ASSERT_EQ(Send(docevent::kXpsSequencePrintTicketPre, &ticket), 1);

    uint32_t level = 0;
    ASSERT_TRUE(Record().GetDwordValue(docevents::kItemTicketLevel, level));
    EXPECT_EQ(level, uint32_t(docevent::kXpsSequencePrintTicketPre));
    std::vector<uint8_t> devmode;
    ASSERT_TRUE(Record().GetBinaryValue(vertical::item::kDocumentDevmode, devmode));
    KDevmode held;
    ASSERT_TRUE(held.LoadFromDevmode(devmode.data(), devmode.size(), true));
    ASSERT_TRUE(held.HasAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES));
    bool found = false;
    EXPECT_EQ(held.GetAttributeBytesIndexedListRef().GetOptionValue(AttributeBytesFeatureId(kFeaturePageLayout), &found),
              kTwoUp);
    EXPECT_TRUE(found);
}
