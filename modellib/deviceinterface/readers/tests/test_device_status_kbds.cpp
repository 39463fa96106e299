// The HTTP status reader against the HTTPS peer: the query, answers that
// differ only in their creation time, the one retry, LDAP settings taken
// from the answer (and no second query for them), refusals, a silent peer
// that the destructor does not wait for, and the document imported into
// the real data model.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/deviceinterface/readers/DeviceQuery.h"
#include "modellib/deviceinterface/readers/DeviceStatusKBDS.h"
#include "modellib/deviceinterface/readers/tests/http_test_support.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"

using namespace readertest;

namespace {

// The port is deliberately not a whole number, to show how it is rounded, and no backup host is
// given, so that field has to stay empty in the record.
const std::string kLdap =
    "<ldap-col syntax=\"collection\"><ldap-primary-host syntax=\"text\">ldap.example.test</ldap-primary-host>"
    "<ldap-primary-port syntax=\"text\">389.6</ldap-primary-port>"
    "<ldap-search-root syntax=\"text\">o=lab</ldap-search-root></ldap-col>\n";

// Facts are built anew on each call and differ from their defaults in kbdsSupport alone. The retry
// flag goes straight to the base class.
class TestStatusKBDS : public DeviceStatusKBDS {
public:
    explicit TestStatusKBDS(bool retry) : DeviceStatusKBDS(nullptr, 2, retry) {}
    ProductFacts ReadProductFacts() override
    {
        ProductFacts facts;
        facts.kbdsSupport = u"yes";
        return facts;
    }
};

// The readers get a raw pointer to the product in root. They are locals of the test bodies, so
// they end before the fixture's members do; a reader kept beyond its test would be left with a
// dangling pointer.
class StatusKbdsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kovra_test::TrustTestCa();
        server.Start("127.0.0.2", kovra_test::HttpTestServer::Tls::Trusted);
        // The ports are known only once the server has started, hence the order. The plain port
        // leads to the silent peer, so the answers of these tests come from the TLS server.
        KHttp::SetPortsForTesting(unused.Port(), server.Port());
    }
    void TearDown() override { KHttp::SetPortsForTesting(0, 0); }
    // Initialises the reader without attaching a data model; the tests then call Update or
    // GetLDAPServerData themselves and check the result at once.
    std::unique_ptr<TestStatusKBDS> Reader(bool retry, const char16_t* address = u"127.0.0.2")
    {
        auto reader = std::make_unique<TestStatusKBDS>(retry);
        reader->Initialize(ThreadedBidi::TERMINATION_MODE_1, CKString(address), root.product.get(), false);
        return reader;
    }
    // Sets the route again under the same path, which lets a test change the answer between two
    // calls of Update.
    void Answer(int status, const std::string& body) { server.SetRoute("/get-printer-attributes", status, body); }
    ReaderRoot root;
    SilentTcpPeer unused{"127.0.0.2"};
    kovra_test::HttpTestServer server;
};

TEST_F(StatusKbdsTest, QueryAnswersAndTheirCreationTime)
{
    auto reader = Reader(false);
    Answer(200, DeviceAnswer("2026-12-31T10:00:00", kLdap));
    ASSERT_TRUE(reader->Update());
    const std::string request = server.LastRequest();
    // The match ends at the equals sign, so the user name that follows is not pinned to one value.
    EXPECT_NE(request.find("GET /get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=ENU"
                           "&document-format=application%2Foctet-stream&job-originating-user-name="),
              std::string::npos)
        << request;
    // The blank at the end of the search text is the one before the HTTP version in the request
    // line. It proves that the attribute list ends there.
    EXPECT_NE(request.find("&requested-attributes=input-trays-col,colorant-housing-col,alert-status-col,"
                           "printer-location,ldap-col,installable-options-actual-col "),
              std::string::npos)
        << request;
    const ByteBuffer first = reader->GetDeviceDocument();
    EXPECT_TRUE(DeviceQuery::IsDeviceAnswer(first));

    // Only the creation time changed, same length: the held document stays.
    Answer(200, DeviceAnswer("2026-12-31T10:00:09", kLdap));
    // Update reports success although it keeps the old document. Both times have 19 characters;
    // the one with the Z below has 20, which is enough to make the answer new.
    ASSERT_TRUE(reader->Update());
    EXPECT_EQ(reader->GetDeviceDocument(), first);
    // A creation time of another length counts as new.
    Answer(200, DeviceAnswer("2026-12-31T10:00:09Z", kLdap));
    ASSERT_TRUE(reader->Update());
    EXPECT_NE(reader->GetDeviceDocument(), first);

    // Refused answers leave the document.
    const ByteBuffer held = reader->GetDeviceDocument();
    // Three ways to be refused: a good status with a foreign body, a device answer under status
    // 500, and an empty body. Status and content are thus both needed.
    for (const auto& [status, body] : std::vector<std::pair<int, std::string>>{
             {200, "<html>not a device</html>"}, {500, DeviceAnswer("x", "")}, {200, ""}}) {
        Answer(status, body);
        EXPECT_FALSE(reader->Update()) << status << body;
        EXPECT_EQ(reader->GetDeviceDocument(), held);
    }
}

TEST_F(StatusKbdsTest, OneRetryOnlyWithTheFlag)
{
    Answer(500, "busy");
    auto once = Reader(false);
    EXPECT_FALSE(once->Update());
    EXPECT_EQ(once->GetRequestCount(), 1);
    // The count includes the first request, so one retry makes two. The last reader has the flag
    // as well but stays at one, since its first answer was accepted.
    auto twice = Reader(true);
    EXPECT_FALSE(twice->Update());
    EXPECT_EQ(twice->GetRequestCount(), 2);
    Answer(200, DeviceAnswer("t", ""));
    auto good = Reader(true);
    EXPECT_TRUE(good->Update());
    EXPECT_EQ(good->GetRequestCount(), 1);
}

TEST_F(StatusKbdsTest, LdapSettingsComeWithTheStatusAndAreNotAskedAgain)
{
    auto reader = Reader(false);
    Answer(200, DeviceAnswer("t", kLdap));
    ASSERT_TRUE(reader->Update());
    LDAPServerRecord record;
    ASSERT_TRUE(reader->GetLDAPRecord(record));
    EXPECT_EQ(record.primaryHostName, CKString(u"ldap.example.test"));
    // The text 389.6 is rounded to the nearest whole port, not cut to 389.
    EXPECT_EQ(record.primaryPort, 390);
    EXPECT_EQ(record.searchRoot, CKString(u"o=lab"));
    EXPECT_TRUE(record.backupHostName.IsEmpty());  // not in the answer
    // Counting requests on both sides of the call shows that the settings held since Update are
    // enough for a true result.
    const int sent = reader->GetRequestCount();
    EXPECT_TRUE(reader->GetLDAPServerData());
    EXPECT_EQ(reader->GetRequestCount(), sent);

    // A reader without them asks with ldap-col alone.
    auto fresh = Reader(false);
    server.SetRoute("/get-printer-attributes", 200, DeviceAnswer("t", kLdap));
    // Clears what the first reader sent, so the request checked below can only be the new
    // reader's.
    server.ForgetLastRequest();
    EXPECT_TRUE(fresh->GetLDAPServerData());
    EXPECT_NE(server.LastRequest().find("&requested-attributes=ldap-col "), std::string::npos);
}

TEST_F(StatusKbdsTest, SilentPeerDoesNotHoldTheDestructor)
{
    SilentTcpPeer silent("127.0.0.2");
    // Both ports lead to the silent peer, so the reader meets no answer whichever it tries.
    KHttp::SetPortsForTesting(silent.Port(), silent.Port());
    Model model;
    auto reader = std::make_unique<TestStatusKBDS>(false);
    reader->Initialize(ThreadedBidi::TERMINATION_MODE_3, CKString(u"127.0.0.2"), root.product.get(), false);
    reader->UpdateDataModel(&model.manager, &model.manager, nullptr);
    // The destructor is timed only once the control thread runs; before that there might be
    // nothing to wait for and the limit of 200 ms would prove little.
    ASSERT_TRUE(PumpUntil(*reader, [&] { return reader->IsControlThreadRunning(); }));
    const auto start = std::chrono::steady_clock::now();
    reader.reset();
    EXPECT_LT(MillisecondsSince(start), 200);
}

TEST_F(StatusKbdsTest, TheDocumentIsImportedIntoTheModel)
{
    Answer(200, DeviceAnswer("t", "<current-settings><printer-location syntax=\"text\">Room 12</printer-location>"
                                  "</current-settings>\n"));
    // The reader is declared before the model because the model is given its address. It therefore
    // also outlives the model when the test ends.
    TestStatusKBDS reader(false);
    Model model({&reader});
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_3, CKString(u"127.0.0.2"), root.product.get(), false);
    reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
    FeatureServices& services = model.manager;
    FeatureIdWithContext location;
    location.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(907)));
    FeatureIdWithContext connection;
    connection.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(421)));
    // The location is read once, straight after the connection feature (421) reaches 8202. The
    // test thus relies on the imported document being in the model by the time that value is seen.
    EXPECT_TRUE(PumpUntil(reader, [&] {
        return services.GetOptionFeature(connection).GetValue().GetValueEnum() == 8202;
    }));
    CKString text;
    services.GetStringFeature(location).GetValue(text);
    EXPECT_EQ(text, CKString(u"Room 12"));
}

}  // namespace
