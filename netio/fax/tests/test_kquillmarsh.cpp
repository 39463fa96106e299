#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "netio/fax/FaxRecipient.h"
#include "netio/fax/KQuillmarsh.h"
#include "netio/http/KHttp.h"
#include "netio/http/tests/HttpTestServer.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/BlowFish.h"
#include "toolbox/persist/RegistryKey.h"

using kovra_test::HttpTestServer;

namespace {

// Test values of the three settings (not the devices' own).
const uint8_t kTestKey[7] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
const uint8_t kTestMask[4] = {0xA5, 0x5A, 0x0F, 0xF0};
const char16_t* kTestNamespaceHost = u"aio.example.test";

ByteBuffer Bytes(std::initializer_list<int> values) {
    ByteBuffer b;
    for (int v : values)
        b.appendByte(static_cast<uint8_t>(v));
    return b;
}

ByteBuffer Bytes(const std::string& s) {
    return ByteBuffer(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string Str(const ByteBuffer& b) {
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

void Be16(ByteBuffer& b, uint16_t v) {
    b.appendByte(static_cast<uint8_t>(v >> 8)).appendByte(static_cast<uint8_t>(v));
}
void Be32(ByteBuffer& b, uint32_t v) {
    Be16(b, static_cast<uint16_t>(v >> 16));
    Be16(b, static_cast<uint16_t>(v));
}

BlowFish TestCipher() {
    BlowFish c;
    c.SetPassword(kTestKey, sizeof kTestKey);
    return c;
}

// An answer frame: header (status, payload length), inner length, the two
// command headers and data; padded to 8 and encrypted when asked.
ByteBuffer AnswerFrame(uint16_t status, uint8_t group, uint8_t command, uint16_t count, const ByteBuffer& data,
                       bool encrypted, int32_t innerOverride = -1, int32_t payloadOverride = -1) {
    ByteBuffer inner;
    Be16(inner, 1);
    inner.appendByte(1).appendByte(0);
    Be16(inner, 0);
    Be32(inner, 0);
    Be32(inner, 0);
    inner.appendByte(group).appendByte(command);
    Be16(inner, 0);
    Be16(inner, count);
    inner.append(data);
    ByteBuffer payload;
    Be32(payload, innerOverride >= 0 ? static_cast<uint32_t>(innerOverride) : static_cast<uint32_t>(inner.size()));
    payload.append(inner);
    while (payload.size() % 8)
        payload.appendByte(0);
    if (encrypted)
        TestCipher().EncryptData(payload.getLpbyte(), payload.size());
    ByteBuffer frame = Bytes({0x00, 0xD0});
    Be16(frame, status);
    Be32(frame, payloadOverride >= 0 ? static_cast<uint32_t>(payloadOverride) : static_cast<uint32_t>(payload.size()));
    frame.append(payload);
    return frame;
}

ByteBuffer Record(uint16_t number, const std::string& name, const std::string& fax) {
    ByteBuffer r;
    Be16(r, number);
    ByteBuffer n(34, 0), f(54, 0);
    std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 34), n.getLpbyte());
    std::copy(fax.begin(), fax.begin() + std::min<size_t>(fax.size(), 54), f.getLpbyte());
    return r.append(n).append(f);
}

// The device's multipart answer around a binary frame.
std::string MultipartAnswer(const ByteBuffer& frame) {
    const std::string b = "--uuid:0f1e2d3c";
    return b +
           "\r\nContent-Type: application/xop+xml; charset=utf-8; type=\"application/soap+xml\"\r\n"
           "Content-Transfer-Encoding: binary\r\nContent-Id: <soap-env:Envelope>\r\n\r\n"
           "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap-env:Envelope><soap-env:Body><ns1:AioCmdBinResponse>"
           "<ns1:Data><xop:Include href=\"cid:id7a\"/></ns1:Data></ns1:AioCmdBinResponse></soap-env:Body>"
           "</soap-env:Envelope>\r\n" +
           b + "\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n"
               "Content-Id: <id7a>\r\n\r\n" +
           Str(frame) + "\r\n" + b + "--";
}

class KQuillmarshTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            m_env.emplace_back(std::make_unique<plat::ScopedEnvironmentVariable>(v, nullptr));
        m_root = std::make_unique<plat::ScopedKovraRoot>();
    }
    void TearDown() override {
        KHttp::SetPortsForTesting(0, 0);
        m_root.reset();
        m_env.clear();
    }
    static void WriteSettings(bool key, bool mask, bool host) {
        RegistryKey k = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, KQuillmarsh::kSettingsKey,
                                                       plat::KEY_ALL_ACCESS);
        if (key)
            k.SetBytesValue(KQuillmarsh::kCipherKeyValue, kTestKey, sizeof kTestKey);
        if (mask)
            k.SetBytesValue(KQuillmarsh::kPassCodeMaskValue, kTestMask, sizeof kTestMask);
        if (host)
            k.SetStringValue(KQuillmarsh::kNamespaceHostValue, kTestNamespaceHost);
    }
    std::vector<std::unique_ptr<plat::ScopedEnvironmentVariable>> m_env;
    std::unique_ptr<plat::ScopedKovraRoot> m_root;
};

TEST_F(KQuillmarshTest, RequestFramesInBothModes) {
    WriteSettings(true, true, true);
    const ByteBuffer plainCount = Bytes({0x00, 0xD0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00,
                                         0x14, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00});
    KQuillmarsh plain(u"10.0.0.5", false);
    EXPECT_EQ(plainCount, plain.BuildCommandFrame(0, 3, true, 0));

    KQuillmarsh encrypted(u"10.0.0.5", true);
    ByteBuffer frame = encrypted.BuildCommandFrame(0, 3, true, 0);
    ASSERT_EQ(32u, frame.size());
    EXPECT_EQ(Bytes({0x00, 0xD0, 0x00, 0x01, 0x00, 0x00, 0x00, 0x18}), ByteBuffer(frame.data(), 8));
    TestCipher().DecryptData(frame.getLpbyte() + 8, 24);
    EXPECT_EQ(ByteBuffer(plainCount.data() + 8, 24), ByteBuffer(frame.data() + 8, 24));

    // Pass code 1: unmasked in encrypted mode, masked in plain mode.
    encrypted.SetPassword(u"1");
    frame = encrypted.BuildCommandFrame(0, 3, true, 0);
    TestCipher().DecryptData(frame.getLpbyte() + 8, 24);
    EXPECT_EQ(Bytes({0x00, 0x02, 0x00, 0x00, 0x00, 0x01}), ByteBuffer(frame.data() + 16, 6));
    // The pass-code command never carries the pass code.
    frame = encrypted.BuildCommandFrame(1, 7, false, 0);
    TestCipher().DecryptData(frame.getLpbyte() + 8, 24);
    EXPECT_EQ(Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), ByteBuffer(frame.data() + 16, 6));

    plain.SetPassword(u"1234");
    frame = plain.BuildCommandFrame(1, 3, true, 0x0102);
    EXPECT_EQ(Bytes({0x00, 0x02, 0x00 ^ 0xA5, 0x00 ^ 0x5A, 0x04 ^ 0x0F, 0xD2 ^ 0xF0}), ByteBuffer(frame.data() + 16, 6));
    EXPECT_EQ(Bytes({0x01, 0x03, 0x00, 0x00, 0x01, 0x02}), ByteBuffer(frame.data() + 26, 6));
}

TEST_F(KQuillmarshTest, MissingSettingsSendNoPassCodeAndNoFrame) {
    WriteSettings(false, false, true);
    KQuillmarsh plain(u"10.0.0.5", false);
    plain.SetPassword(u"1234");
    const ByteBuffer frame = plain.BuildCommandFrame(0, 3, true, 0);
    EXPECT_EQ(Bytes({0x00, 0x00, 0x00, 0x00, 0x00, 0x00}), ByteBuffer(frame.data() + 16, 6));
    KQuillmarsh encrypted(u"10.0.0.5", true);
    EXPECT_TRUE(encrypted.BuildCommandFrame(0, 3, true, 0).empty());

    m_root.reset();
    m_root = std::make_unique<plat::ScopedKovraRoot>();
    KQuillmarsh noHost(u"10.0.0.5", false);
    ByteBuffer body;
    EXPECT_FALSE(noHost.CreateRequestBody(noHost.BuildCommandFrame(0, 3, false, 0), body));
}

TEST_F(KQuillmarshTest, SoapBodyIsByteExact) {
    WriteSettings(false, false, true);
    KQuillmarsh q(u"10.0.0.5", false);
    const ByteBuffer frame = q.BuildCommandFrame(0, 3, false, 0);
    ByteBuffer body;
    ASSERT_TRUE(q.CreateRequestBody(frame, body));
    const std::string expected =
        "--==KvrQMWGoodLifeBadFood==\r\n"
        "Content-Type: application/xop+xml; charset=utf-8; type=\"application/soap+xml\"\r\n"
        "Content_Transfer-Encoding: binary\r\n"
        "Content-ID: <soap-env:Envelope>\r\n"
        "\r\n"
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<soap-env:Envelope xmlns:soap-env=\"http://www.w3.org/2003/05/soap-envelope\" "
        "xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:xop=\"http://www.w3.org/2004/08/xop/include\" xmlns:xmime4=\"http://www.w3.org/2004/11/xmlmime\" "
        "xmlns:ns2=\"http://aio.example.test/2009/09/aio-svc/AioCmdBin\" "
        "xmlns:ns1=\"http://aio.example.test/2009/09/aio-svc\"><soap-env:Body><ns1:AioCmdBin>"
        "<ns1:Data xmime4:contentType=\"application/octet-stream\"><xop:Include href=\"cid:id3\"/></ns1:Data>"
        "</ns1:AioCmdBin></soap-env:Body></soap-env:Envelope>\r\n"
        "--==KvrQMWGoodLifeBadFood==\r\n"
        "Content-Type: application/octet-stream\r\n"
        "Content-Transfer-Encoding: binary\r\n"
        "Content-ID: <id3>\r\n"
        "\r\n" +
        Str(frame) + "\r\n--==KvrQMWGoodLifeBadFood==--";
    EXPECT_EQ(expected, Str(body));
}

TEST_F(KQuillmarshTest, TextAndBufferFunctions) {
    EXPECT_EQ(CKString(u"a&amp;b&lt;c&gt;&quot;d&apos;"), KQuillmarsh::EscapeEntity(u"a&b<c>\"d'"));
    EXPECT_EQ(CKString(u"a&b<c>\"d'"), KQuillmarsh::UnEscapeEntity(u"a&amp;b&lt;c&gt;&quot;d&apos;"));
    // Every reference is replaced once.
    EXPECT_EQ(CKString(u"&lt;"), KQuillmarsh::UnEscapeEntity(u"&amp;lt;"));
    EXPECT_EQ(CKString(u"https://h/x"), KQuillmarsh::StripTrailingSlash(u"  https://h/x/// "));

    const ByteBuffer buffer = Bytes(std::string("abcXabcY"));
    struct Case {
        const char* pattern;
        int32_t start;
        bool backwards;
        int32_t expected;
    } cases[] = {
        {"abc", 0, false, 0}, {"abc", 1, false, 4}, {"abc", 8, true, 4}, {"abc", 6, true, 0},
        {"abc", 7, true, 4},  {"Y", 8, false, -1},  {"Y", 7, false, 7},  {"abc", -1, false, -1},
        {"abc", 9, true, -1}, {"zz", 0, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, KQuillmarsh::FindSubBuffer(buffer, c.pattern, c.start, c.backwards))
            << c.pattern << " " << c.start << " " << c.backwards;
    // A zero byte in the pattern matches any byte; a CKString pattern carries its terminator.
    EXPECT_EQ(4, KQuillmarsh::FindSubBuffer(buffer, Bytes({'a', 0, 'c', 'Y'}), 0, false));
    EXPECT_EQ(0, KQuillmarsh::FindSubBuffer(buffer, CKString(u"abc"), 0, false));
    EXPECT_EQ(-1, KQuillmarsh::FindSubBuffer(buffer, CKString(u"abcY"), 0, false));
}

TEST_F(KQuillmarshTest, AddressBookAnswerIsCheckedAndCut) {
    WriteSettings(true, true, true);
    ByteBuffer records;
    records.append(Record(0x0102, "Alice", "03-1234-5678"));
    records.append(Record(7, std::string(34, 'N'), std::string(54, '9')));
    for (uint16_t i = 2; i < 250; ++i)
        records.append(Record(i, "n" + std::to_string(i), "1"));
    for (bool encrypted : {false, true}) {
        KQuillmarsh q(u"10.0.0.5", encrypted);
        std::vector<SharedPtr<FAX_RECIPIENT>> list;
        EXPECT_EQ(KQuillmarsh::STATUS_SUCCESS,
                  q.ParseAddressBookAnswer(Bytes(MultipartAnswer(AnswerFrame(0, 1, 3, 250, records, encrypted))),
                                           list));
        ASSERT_EQ(200u, list.size());
        EXPECT_EQ(250, q.GetReturnedCount());
        EXPECT_EQ(0x0102, list[0]->id);
        EXPECT_EQ(CKString(u"Alice"), FaxRecipientFieldText(list[0]->name, FAX_RECIPIENT::kNameLength));
        EXPECT_EQ(CKString(u"03,1234,5678"),
                  FaxRecipientFieldText(list[0]->faxNumber, FAX_RECIPIENT::kFaxNumberLength));
        EXPECT_EQ(FAX_RECIPIENT::kTypeDeviceEntry, list[0]->type);
        EXPECT_EQ(CKString(std::u16string(31, u'N')),
                  FaxRecipientFieldText(list[1]->name, FAX_RECIPIENT::kNameLength));
        EXPECT_EQ(CKString(std::u16string(46, u'9')),
                  FaxRecipientFieldText(list[1]->faxNumber, FAX_RECIPIENT::kFaxNumberLength));
        EXPECT_EQ(0, list[1]->mailbox);
    }

    // Device-supplied lengths that do not hold together give no records.
    KQuillmarsh q(u"10.0.0.5", false);
    std::vector<SharedPtr<FAX_RECIPIENT>> list;
    const ByteBuffer two = ByteBuffer(records.data(), 180);
    struct Bad {
        const char* what;
        ByteBuffer frame;
    } bad[] = {
        {"count beyond the records", AnswerFrame(0, 1, 3, 3, two, false)},
        {"payload beyond the bytes", AnswerFrame(0, 1, 3, 2, two, false, -1, 4000)},
        {"inner beyond the payload", AnswerFrame(0, 1, 3, 2, two, false, 5000)},
        {"inner too short", AnswerFrame(0, 1, 3, 0, ByteBuffer(), false, 12)},
        {"other command", AnswerFrame(0, 1, 7, 2, two, false)},
        {"short frame", Bytes({0x00, 0xD0, 0x00})},
    };
    for (auto& b : bad) {
        EXPECT_EQ(b.frame.size() < 8 ? KQuillmarsh::STATUS_NO_ANSWER : KQuillmarsh::STATUS_SUCCESS,
                  q.ParseAddressBookAnswer(Bytes(MultipartAnswer(b.frame)), list))
            << b.what;
        EXPECT_TRUE(list.empty()) << b.what;
        EXPECT_EQ(-1, q.GetReturnedCount()) << b.what;
    }
    EXPECT_EQ(0x1234u, q.ParseAddressBookAnswer(Bytes(MultipartAnswer(AnswerFrame(0x1234, 1, 3, 2, two, false))),
                                                list));
    EXPECT_EQ(KQuillmarsh::STATUS_NO_ANSWER, q.ParseAddressBookAnswer(Bytes(std::string("<html/>")), list));
}

TEST_F(KQuillmarshTest, FaxRecipientRecordLayout) {
    FAX_RECIPIENT r = MakeEmptyFaxRecipient();
    r.id = -2;
    CopyToFaxRecipientField(r.name, FAX_RECIPIENT::kNameLength, u"Name");
    CopyToFaxRecipientField(r.email, FAX_RECIPIENT::kEmailLength, u"a@b");
    r.mailbox = 7;
    r.type = FAX_RECIPIENT::kTypeDeviceEntry;
    ByteBuffer bytes;
    WriteFaxRecipient(r, bytes);
    ASSERT_EQ(504u, bytes.size());
    EXPECT_EQ(Bytes({0xFE, 0xFF, 0xFF, 0xFF, 'N', 0}), ByteBuffer(bytes.data(), 6));
    EXPECT_EQ(Bytes({'a', 0, '@', 0}), ByteBuffer(bytes.data() + 376, 4));
    EXPECT_EQ(Bytes({7, 0, 0, 0, 0x95, 0x29, 0, 0}), ByteBuffer(bytes.data() + 496, 8));
    FAX_RECIPIENT back = MakeEmptyFaxRecipient();
    ASSERT_TRUE(ReadFaxRecipient(bytes.data(), bytes.size(), back));
    EXPECT_EQ(0, std::memcmp(&r, &back, sizeof r));
    EXPECT_FALSE(ReadFaxRecipient(bytes.data(), 503, back));
}

TEST_F(KQuillmarshTest, TalksToTheServiceInBothModes) {
    WriteSettings(true, true, true);
    kovra_test::TrustTestCa();
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    KHttp::SetPortsForTesting(0, https.Port());

    ByteBuffer records;
    records.append(Record(1, "Bob", "555-0100")).append(Record(2, "Carol", "555-0101"));
    for (bool encrypted : {false, true}) {
        KQuillmarsh q(u"127.0.0.1", encrypted);
        // Requests as the device will see them, answers keyed by them.
        const ByteBuffer askPassCode = q.BuildCommandFrame(1, 7, false, 0);
        q.SetPassword(u"4321");
        const ByteBuffer countWithCode = q.BuildCommandFrame(0, 3, true, 0);
        const ByteBuffer readWithCode = q.BuildCommandFrame(1, 3, true, 2);
        q.SetPassword(u"9999");
        const ByteBuffer countWrongCode = q.BuildCommandFrame(0, 3, true, 0);
        https.SetRoute("/aio-svc/abook", 200,
                       MultipartAnswer(AnswerFrame(0, 1, 7, 0, Bytes({0x00, 0x01, 0, 0}), encrypted)), "text/plain",
                       Str(askPassCode));
        https.SetRoute("/aio-svc/abook", 200,
                       MultipartAnswer(AnswerFrame(0, 0, 3, 0, Bytes({0x00, 0x02, 0, 0}), encrypted)), "text/plain",
                       Str(countWithCode));
        https.SetRoute("/aio-svc/abook", 200, MultipartAnswer(AnswerFrame(0, 1, 3, 2, records, encrypted)),
                       "text/plain", Str(readWithCode));
        https.SetRoute("/aio-svc/abook", 200, MultipartAnswer(AnswerFrame(0x0101, 0, 3, 0, ByteBuffer(), encrypted)),
                       "text/plain", Str(countWrongCode));

        EXPECT_TRUE(q.IsPasswordRequired());
        const std::string request = https.LastRequest();
        EXPECT_EQ(0u, request.find("POST /aio-svc/abook HTTP/1.1\r\n"));
        EXPECT_NE(std::string::npos, request.find("User-Agent: Kovra Print Driver/5.303.24.0N 2013.03.29\r\n"));
        EXPECT_NE(std::string::npos,
                  request.find("Content-Type: multipart/related; charset=utf-8; boundary=\"==KvrQMWGoodLifeBadFood==\"; "
                               "type=\"application/xop+xml\"; start=\"<soap-env:Envelope>\"; "
                               "start-info=\"application/soap+xml\"\r\n"));

        EXPECT_FALSE(q.IsPasswordValid(u"9999"));
        EXPECT_EQ(0x0101u, q.GetStatus());
        EXPECT_TRUE(q.IsPasswordValid(u"4321"));
        EXPECT_EQ(2, q.GetEntryCount());

        std::vector<SharedPtr<FAX_RECIPIENT>> list;
        q.SetPassword(u"4321");
        EXPECT_EQ(KQuillmarsh::STATUS_SUCCESS, q.GetDeviceFaxAddressBook(list));
        ASSERT_EQ(2u, list.size());
        EXPECT_EQ(CKString(u"Carol"), FaxRecipientFieldText(list[1]->name, FAX_RECIPIENT::kNameLength));
        EXPECT_EQ(CKString(u"555,0101"), FaxRecipientFieldText(list[1]->faxNumber, FAX_RECIPIENT::kFaxNumberLength));
    }

    // An address of blanks: nothing is sent.
    https.ForgetLastRequest();
    KQuillmarsh blank(u"   ", false);
    std::vector<SharedPtr<FAX_RECIPIENT>> list;
    EXPECT_FALSE(blank.IsReady());
    EXPECT_EQ(KQuillmarsh::STATUS_NO_ANSWER, blank.GetDeviceFaxAddressBook(list));
    EXPECT_TRUE(https.LastRequest().empty());
}

}  // namespace
