// The readers without a model: which products fetch restrictions, their
// queries, the restrictions document against the HTTPS peer (accepted only
// with the restrictions' name, else the cache), and detection against the
// simulator.

#include <gtest/gtest.h>

#include <string>

#include "modellib/deviceinterface/readers/DeviceDetection.h"
#include "modellib/deviceinterface/readers/tests/http_test_support.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"
#include "modellib/deviceinterface/readers/tests/status_test_support.h"
#include "netio/common/NetioPorts.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/tests/snmp_peers.h"

using namespace readertest;

namespace {

// Puts the product facts in the test's hands: ReadProductFacts returns the public member, so a
// case picks its product by writing fields before the reader needs them. Base must have a nested
// ProductFacts type and a virtual ReadProductFacts.
template <class Base>
class WithFacts : public Base {
public:
    // Passes constructor arguments through unchanged, because the two readers used here differ:
    // the restrictions reader is built without any, the detection reader takes the string
    // "public".
    template <class... A>
    explicit WithFacts(A&&... args) : Base(std::forward<A>(args)...)
    {
    }
    typename Base::ProductFacts facts;
    typename Base::ProductFacts ReadProductFacts() override { return facts; }
};

TEST(RestrictionsReader, ProductsAndQueries)
{
    ReaderRoot root;
    // The rows sit on both sides of two limits. Support 0.9 is enough by itself; 0.8 is not, even
    // with version 9 in family 5001. Family 8430 runs from version 3.7 on: 3.7 passes with 0.8,
    // 3.6 fails with an empty string, 3.8 passes with an unreadable one.
    const struct {
        const char16_t* cbr;
        int32_t family;
        double version;
        bool runs;
    } rows[] = {{u"0.9", 5001, 0, true}, {u"0.8", 5001, 9, false}, {u"0.8", 8430, 3.7, true},
                {u"", 8430, 3.6, false}, {u"junk", 8430, 3.8, true}};
    for (const auto& r : rows) {
        WithFacts<ContextBasedRestrictions> reader;
        reader.facts.cbrSupport = r.cbr;
        reader.facts.controllerFamily = r.family;
        reader.facts.platformVersion = r.version;
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_1, CKString(u"127.0.0.2"), root.product.get(), false);
        EXPECT_EQ(reader.IsBidiAllowed(), r.runs) << CKString(r.cbr).ToUtf8() << r.family;
    }
    // The underscore of the user name goes out as "__x_", so ann_b becomes ann__x_b. This form
    // leaves the application name out.
    EXPECT_EQ(ContextBasedRestrictions::BuildQuery(false, CKString(u"ann_b"), CKString(u"Word")),
              CKString(u"device.xml?&cbr=1&username=ann__x_b"));
    EXPECT_EQ(ContextBasedRestrictions::BuildQuery(true, CKString(u"ann"), CKString(u"Word")),
              CKString(u"get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language=en-us"
                       u"&requesting-user-name=ann&user-name=ann&applications=Word"));
    // For this application name the applications attribute is dropped, while the rest of the query
    // stays the same.
    EXPECT_EQ(ContextBasedRestrictions::BuildQuery(true, CKString(u"ann"), CKString(u"kvrjobtracker")),
              CKString(u"get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language=en-us"
                       u"&requesting-user-name=ann&user-name=ann"));
}

TEST(RestrictionsReader, OnlyARestrictionsAnswerIsTakenElseTheCache)
{
    ReaderRoot root;
    kovra_test::TrustTestCa();
    // The first port leads to a peer that does not answer and the second to the TLS server, so a
    // document that arrives must have come over HTTPS.
    SilentTcpPeer unused("127.0.0.2");
    kovra_test::HttpTestServer server;
    server.Start("127.0.0.2", kovra_test::HttpTestServer::Tls::Trusted);
    KHttp::SetPortsForTesting(unused.Port(), server.Port());
    const std::string answer = "<GetPrintContextBasedRestrictionsResponse><context-based-restrictions/>"
                               "</GetPrintContextBasedRestrictionsResponse>";
    server.SetRoute("/device.xml?&cbr=1", 200, answer);
    {
        // The block ends this reader before the next one starts, so the second cannot take the
        // document from the first one's memory. What they share is the product in root and the
        // address.
        WithFacts<ContextBasedRestrictions> reader;
        reader.facts.cbrSupport = u"1.0";
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.2"), root.product.get(), false);
        ByteBuffer document;
        ASSERT_TRUE(reader.GetRestrictions(document));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(document.data()), document.size()), answer);
    }
    // Another answer: the cached one is handed out.
    server.SetRoute("/device.xml?&cbr=1", 200, "<html>no</html>");
    WithFacts<ContextBasedRestrictions> later;
    later.facts.cbrSupport = u"1.0";
    later.Initialize(ThreadedBidi::TERMINATION_MODE_0, CKString(u"127.0.0.2"), root.product.get(), false);
    ByteBuffer document;
    // The result is still true after the refused answer, so a caller cannot tell a cached document
    // from a fresh one by it.
    ASSERT_TRUE(later.GetRestrictions(document));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(document.data()), document.size()), answer);
    KHttp::SetPortsForTesting(0, 0);
}

TEST(DetectionReader, TheDeviceIsIdentifiedOverSnmp)
{
    CSNMPTransaction::ResetProcessStateForTests();
    ReaderRoot root;
    snmppeers::SnmpsimAgent agent("127.0.0.52",
                                  {{"public", Snmprec({{"1.3.6.1.2.1.1.2.0", "6|1.3.6.1.4.1.908.2.7"},
                                                       {"1.3.6.1.2.1.1.4.0", "4|ops"},
                                                       {"1.3.6.1.2.1.1.5.0", "4|detect-me"},
                                                       {"1.3.6.1.2.1.1.6.0", "4|Hall"},
                                                       {"1.3.6.1.2.1.25.3.2.1.3.1", "4|Kovra Model 7"}})}});
    // Checked before the override is set, because 0 is the value that clears the override at the
    // end of this test.
    ASSERT_NE(agent.Port(), 0);
    NetioPorts::SetSnmpPortOverride(agent.Port());
    WithFacts<BasicDeviceDetection> reader(CKString(u"public"));
    reader.facts.productId = u"PB72";
    reader.facts.kbdsSupport = u"yes";  // but PB72 is asked over SNMP
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_4, CKString(u"127.0.0.52"), root.product.get(), false);
    EXPECT_TRUE(reader.IsDetected());
    CKString model, object;
    reader.GetIdentification(model, object);
    EXPECT_EQ(object, CKString(u"1.3.6.1.4.1.908.2.7"));
    EXPECT_EQ(model, CKString(u"Kovra Model 7"));
    NetioPorts::SetSnmpPortOverride(0);
}

}  // namespace
