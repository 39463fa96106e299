#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "netio/cloud/KCloudPrintAPI.h"
#include "netio/cloud/KCloudRecords.h"
#include "netio/http/KHttp.h"
#include "netio/http/tests/HttpTestServer.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/RegistryKey.h"

using kovra_test::HttpTestServer;

namespace {

std::string Iso(int64_t secondsFromNow) {
    UtcTime t;
    t.SetSecondsSinceEpoch(t.GetSecondsSinceEpoch() + secondsFromNow);
    return t.GetAsIso8601String().ToUtf8();
}

ByteBuffer Bytes(const std::string& s) {
    return ByteBuffer(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

// ---- records ---------------------------------------------------------------

TEST(KCloudRecords, TokenValidityAndBlob) {
    KCloudUserToken token;
    EXPECT_FALSE(token.IsTokenValid());
    token.SetUserToken(u"tok");
    token.SetSecondaryURL(u"https://second");
    token.SetExpirationTime(CKString::FromUtf8(Iso(119)));
    EXPECT_FALSE(token.IsTokenValid());
    token.SetExpirationTime(CKString::FromUtf8(Iso(125)));
    EXPECT_TRUE(token.IsTokenValid());
    token.SetSecondaryURL(CKString());
    EXPECT_FALSE(token.IsTokenValid());
    token.SetPrimaryURL(u"https://first");
    token.SetCreationTime(CKString::FromUtf8(Iso(-60)));

    const ByteBuffer blob = token.GetUserTokenDataBlob();
    const std::string text(reinterpret_cast<const char*>(blob.data()), blob.size());
    EXPECT_EQ(0u, text.find(std::string("1.0\0https://first\0\0", 19)));
    EXPECT_EQ('\0', text.back());
    KCloudUserToken back;
    ASSERT_TRUE(back.ReconstructToken(text.data(), text.size()));
    EXPECT_EQ(CKString(u"https://first"), back.GetPrimaryURL());
    EXPECT_EQ(CKString(u"tok"), back.GetUserTokenData());
    EXPECT_EQ(token.GetExpirationTime().GetSecondsSinceEpoch(), back.GetExpirationTime().GetSecondsSinceEpoch());
    EXPECT_TRUE(back.IsTokenValid());

    std::string other = text;
    other[2] = '1';  // "1.1"
    EXPECT_FALSE(back.ReconstructToken(other.data(), other.size()));
    EXPECT_FALSE(back.IsTokenValid());
    // A text whose last field is not terminated within the bytes.
    EXPECT_FALSE(back.ReconstructToken(text.data(), text.size() - 1));
}

TEST(KCloudRecords, MessagesAndFriendlyTimes) {
    KCloudAPIMessage message;
    message.SetAlertMessage(u"Failed");
    message.SetErrorCode(u"E12");
    EXPECT_EQ(CKString(u"Failed (E12)"), message.GetFormattedAlertMessage());
    message.SetErrorCode(CKString());
    EXPECT_EQ(CKString(u"Failed"), message.GetFormattedAlertMessage());
    message.SetAlertTitle(CKString());
    EXPECT_FALSE(message.HaveAlertMessage());
    message.SetAlertTitle(u"Title");
    EXPECT_TRUE(message.HaveAlertMessage());

    plat::ScopedEnvironmentVariable tz("TZ", "UTC");
    tzset();
    KCloudAPIJob job;
    job.SetSubmissionDate(u"2024-03-05T14:07:09Z");
    EXPECT_EQ(CKString(u"2024-3-5 2:07:09 PM"), job.GetFriendlySubmissionDate());

    UIParam param;
    EXPECT_EQ(UIParam::KEYBOARD_DEFAULT, param.m_keyboardType);
    EXPECT_FALSE(param.m_isRequired || param.m_isSecure || param.m_isVisible);
}

// ---- client ----------------------------------------------------------------

const char16_t* kQueue = u"Cloud Queue";

class KCloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* v : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy"})
            m_env.emplace_back(std::make_unique<plat::ScopedEnvironmentVariable>(v, nullptr));
        m_root = std::make_unique<plat::ScopedKovraRoot>();
    }
    void TearDown() override {
        m_root.reset();
        m_env.clear();
    }
    static RegistryKey QueueKey() {
        return RegistryKey::CreateRegistryKey(
            plat::HKEY_LOCAL_MACHINE,
            CKString(u"Software\\Kovra\\PrinterDriver\\V5.0\\") +
                KovraUtilities::ConvertPrinterNameToRegistryKey(kQueue) + u"\\Cloud Printing",
            plat::KEY_ALL_ACCESS);
    }
    std::vector<std::unique_ptr<plat::ScopedEnvironmentVariable>> m_env;
    std::unique_ptr<plat::ScopedKovraRoot> m_root;
};

TEST_F(KCloudTest, SettingsOfTheQueue) {
    EXPECT_EQ(45u, KCloudPrintAPI(kQueue, 45).GetTimeout());
    EXPECT_EQ(30u, KCloudPrintAPI(kQueue, 5).GetTimeout());
    EXPECT_EQ(CKString(KCloudPrintAPI::kBuiltInLoginServiceUrl), KCloudPrintAPI(kQueue, 45).GetLoginServiceUrl());
    EXPECT_EQ(CKString(u"https://dflt/EmailLookup/email"),
              KCloudPrintAPI(kQueue, u"https://dflt/", u"C1", 45).GetLoginServiceUrl());
    EXPECT_EQ(CKString(u"C1"), KCloudPrintAPI(kQueue, u"", u"C1", 45).GetCompanyId());

    RegistryKey key = QueueKey();
    key.SetLongValue(KCloudPrintAPI::kTimeoutValue, 10);
    EXPECT_EQ(30u, KCloudPrintAPI(kQueue, 45).GetTimeout());
    key.SetLongValue(KCloudPrintAPI::kTimeoutValue, 100000);
    EXPECT_EQ(65535u, KCloudPrintAPI(kQueue, 45).GetTimeout());
    key.DeleteValue(KCloudPrintAPI::kTimeoutValue);
    // The key exists without the value: 30.
    EXPECT_EQ(30u, KCloudPrintAPI(kQueue, 45).GetTimeout());
    key.SetStringValue(KCloudPrintAPI::kLoginServiceValue, u"https://login.test/CommonLoginService.svc//");
    key.SetStringValue(KCloudPrintAPI::kCompanyIdValue, u"ACME");
    KCloudPrintAPI api(kQueue, u"https://dflt", u"C1", 45);
    EXPECT_EQ(CKString(u"https://login.test/CommonLoginService.svc/EmailLookup/email"), api.GetLoginServiceUrl());
    EXPECT_EQ(CKString(u"ACME"), api.GetCompanyId());

    CKString host, path;
    KCloudPrintAPI::SplitServiceURL(u"HTTPS://h:8443/a/b//", host, path);
    EXPECT_EQ(CKString(u"h:8443"), host);
    EXPECT_EQ(CKString(u"a/b"), path);
    EXPECT_EQ(CKString(u"a%26amp%3Bb%40x.y"), KCloudPrintAPI::PercentEncodeComponent(u"a&amp;b@x.y"));
}

TEST_F(KCloudTest, AnswersAreRecognisedByTheirFirstElement) {
    KCloudPrintAPI api(kQueue, 45);
    EXPECT_FALSE(api.ProcessXMLResponse(Bytes("<?xml version=\"1.0\"?><Job ><JobId>1</JobId></Job>")));
    EXPECT_FALSE(api.ProcessXMLResponse(ByteBuffer()));
    EXPECT_TRUE(api.ProcessXMLResponse(Bytes("<Job xmlns=\"urn:x\"><JobId>7</JobId><Name>n</Name></Job>")));
    EXPECT_EQ(CKString(u"7"), api.GetJob().GetJobId());
    EXPECT_FALSE(api.ProcessXMLResponse(Bytes("<Error><Detail>Failed</Detail><KvrErrorCode>E12</KvrErrorCode></Error>")));
    // A token answer that expires in 60 seconds leaves the client signed out.
    const std::string token = "<AuthenticationResult><PrimaryURL>https://p/</PrimaryURL><ReturnToken>t</ReturnToken>"
                              "<TokenExpirationDate>" + Iso(60) + "</TokenExpirationDate></AuthenticationResult>";
    EXPECT_FALSE(api.ProcessXMLResponse(Bytes(token)));
    EXPECT_FALSE(api.IsAuthenticated());
    // Malformed documents are no answer but no failure either.
    EXPECT_TRUE(api.ProcessXMLResponse(Bytes("<ArrayOfJobPart <<<")));
    EXPECT_TRUE(api.GetJobParts().empty());
}

TEST_F(KCloudTest, SignInTokenAndJobAgainstTheService) {
    kovra_test::TrustTestCa();
    HttpTestServer https;
    https.Start("127.0.0.1", HttpTestServer::Tls::Trusted);
    const std::string base = https.BaseUrl(true);
    RegistryKey key = QueueKey();
    key.SetStringValue(KCloudPrintAPI::kLoginServiceValue, CKString::FromUtf8(base + "/CommonLoginService.svc"));
    key.SetStringValue(KCloudPrintAPI::kCompanyIdValue, u"ACME");
    key.SetStringValue(KCloudPrintAPI::kAppIdValue, u"01234567-89AB-CDEF-0123-456789ABCDEF");

    https.SetRoute("/CommonLoginService.svc/EmailLookup/email=", 200,
                   "<AuthenticationResponse xmlns=\"urn:t\"><Alert></Alert><Description>Sign in</Description>"
                   "<IsStep>True </IsStep><IsThirdPartyAuthentication>false</IsThirdPartyAuthentication>"
                   "<ServiceURL>" + base + "/Auth/Step/</ServiceURL><UIParamGroups><UIParamGroup>"
                   "<Description>Account</Description><UIParams>"
                   "<UIParam><Description>d</Description><DictionaryName>password</DictionaryName>"
                   "<DictionaryValue></DictionaryValue><IsRequired>true</IsRequired><IsSecure>true</IsSecure>"
                   "<IsVisible>true</IsVisible><KeyboardType>1</KeyboardType><Label>Password</Label>"
                   "<PlaceHolder></PlaceHolder></UIParam>"
                   "<UIParam><DictionaryName>companyid</DictionaryName><IsVisible>true</IsVisible></UIParam>"
                   "<UIParam><DictionaryName>hidden</DictionaryName><DictionaryValue>h</DictionaryValue></UIParam>"
                   "</UIParams></UIParamGroup></UIParamGroups></AuthenticationResponse>");
    https.SetRoute("/Auth/Step", 200,
                   "<AuthenticationResult><PrimaryURL>https://127.0.0.1:1/dead/</PrimaryURL><SecondaryURL>" + base +
                       "/api/</SecondaryURL><ReturnToken>TOKEN-1</ReturnToken><TokenCreationDate>" + Iso(0) +
                       "</TokenCreationDate><TokenExpirationDate>" + Iso(3600) +
                       "</TokenExpirationDate></AuthenticationResult>");
    https.SetRoute("/api/Job/Create", 200,
                   "<Job xmlns=\"urn:t\"><ConfirmationPin>1234</ConfirmationPin><JobClient>c</JobClient>"
                   "<JobId>J/../42</JobId><Name>Report &lt;1&gt;</Name>"
                   "<SubmissionDate>2024-03-05T14:07:09Z</SubmissionDate></Job>");
    https.SetRoute("/api/Job/Part/Add/J%2F..%2F42", 200,
                   "<ArrayOfJobPart xmlns=\"urn:t\"><JobPart><ConversionBlobId>b1</ConversionBlobId>"
                   "<FileName>f.pdf</FileName><IsAdvertisement>false</IsAdvertisement><JobPartId>p1</JobPartId>"
                   "<JobPartNumber>1</JobPartNumber><MimeType><FileExtension>pdf</FileExtension>"
                   "<MimeTypeId>3</MimeTypeId><MimeTypeValue>application/pdf</MimeTypeValue>"
                   "<SupportedType>true</SupportedType></MimeType><OriginalFileSize>5</OriginalFileSize></JobPart>"
                   "<JobPart><JobPartId>p2</JobPartId></JobPart></ArrayOfJobPart>");

    KCloudPrintAPI api(kQueue, 45);
    KCloudAPIResponse& email = api.GetKCloudAPIResponse();
    EXPECT_EQ(KCloudPrintAPI::STATE_EMAIL_STEP, api.GetCurrentState());
    ASSERT_EQ(1u, email.m_groups.size());
    ASSERT_EQ(1u, email.m_groups[0].m_params.size());
    EXPECT_EQ(UIParam::KEYBOARD_EMAIL, email.m_groups[0].m_params[0].m_keyboardType);
    EXPECT_TRUE(api.UpdateCloudAPIResponse(email, u"email", u"a&b@example.com",
                                           KCloudPrintAPI::FIELD_DICTIONARY_VALUE, true));
    ASSERT_TRUE(api.SendToServer(email));
    EXPECT_EQ(KCloudPrintAPI::STATE_SIGN_IN_STEP, api.GetCurrentState());
    EXPECT_EQ(CKString(u"a&b@example.com"), api.GetAssociatedEmailAddress());
    std::string request = https.LastRequest();
    EXPECT_EQ(0u, request.find("GET /CommonLoginService.svc/EmailLookup/email=a%26amp%3Bb%40example.com HTTP/1.1\r\n"))
        << request;
    EXPECT_NE(std::string::npos, request.find("User-Agent: Kovra Print Driver/5.303.24.0N 2013.03.29\r\n"));
    EXPECT_NE(std::string::npos, request.find("Accept: application/xml\r\n"));
    EXPECT_NE(std::string::npos, request.find("Appid: 01234567-89AB-CDEF-0123-456789ABCDEF\r\n"));

    KCloudAPIResponse& step = api.GetKCloudAPIResponse();
    EXPECT_TRUE(step.m_isStep);
    EXPECT_EQ(CKString(base.c_str()) + u"/Auth/Step", step.m_serviceUrl);
    ASSERT_EQ(1u, step.m_groups.size());
    ASSERT_EQ(3u, step.m_groups[0].m_params.size());
    const UIParam& password = step.m_groups[0].m_params[0];
    EXPECT_TRUE(password.m_isRequired && password.m_isSecure && password.m_isVisible);
    EXPECT_EQ(UIParam::KEYBOARD_DEFAULT, password.m_keyboardType);
    EXPECT_EQ(CKString(u"ACME"), step.m_groups[0].m_params[1].m_placeHolder);
    api.UpdateCloudAPIResponse(step, u"password", u"p<w>&d", KCloudPrintAPI::FIELD_DICTIONARY_VALUE, true);
    api.UpdateCloudAPIResponse(step, u"companyid", u"ACME", KCloudPrintAPI::FIELD_DICTIONARY_VALUE, true);
    ASSERT_TRUE(api.SendToServer(step));
    EXPECT_TRUE(api.IsAuthenticated());
    request = https.LastRequest();
    EXPECT_EQ(0u, request.find("POST /Auth/Step HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, request.find("Content-Type: application/xml; charset=utf-8\r\n"));
    const std::string body = request.substr(request.find("\r\n\r\n") + 4);
    EXPECT_EQ("<ArrayOfKeyValueOfstringstring xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">\r\n"
              " <KeyValueOfstringstring>\r\n  <Key>password</Key>\r\n  <Value>p&lt;w&gt;&amp;d</Value>\r\n"
              " </KeyValueOfstringstring>\r\n"
              " <KeyValueOfstringstring>\r\n  <Key>companyid</Key>\r\n  <Value>ACME</Value>\r\n"
              " </KeyValueOfstringstring>\r\n"
              " <KeyValueOfstringstring>\r\n  <Key>email</Key>\r\n  <Value>a&amp;b@example.com</Value>\r\n"
              " </KeyValueOfstringstring>\r\n"
              "</ArrayOfKeyValueOfstringstring>",
              body);

    // The token survives a round trip through protected storage.
    const ByteBuffer sealed = api.GetEncryptedUserTokenData();
    ASSERT_FALSE(sealed.empty());
    EXPECT_EQ(std::string::npos, std::string(sealed.data(), sealed.data() + sealed.size()).find("TOKEN-1"));
    KCloudPrintAPI restored(kQueue, 45);
    ASSERT_TRUE(restored.RestoreEncryptedUserTokenData(sealed));
    EXPECT_TRUE(restored.IsAuthenticated());
    EXPECT_EQ(CKString(u"a&b@example.com"), restored.GetAssociatedEmailAddress());

    // Jobs: the dead primary URL gives no answer, the secondary one takes over.
    ASSERT_TRUE(restored.CreatJob(u"Report <1>"));
    EXPECT_EQ(CKString(u"J/../42"), restored.GetJob().GetJobId());
    request = https.LastRequest();
    EXPECT_EQ(0u, request.find("POST /api/Job/Create HTTP/1.1\r\n"));
    EXPECT_NE(std::string::npos, request.find("Authorization: TOKEN-1\r\n"));
    EXPECT_EQ("<string xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/\">Report &lt;1&gt;</string>",
              request.substr(request.find("\r\n\r\n") + 4));
    ASSERT_TRUE(restored.SendJob(Bytes(std::string("%PDF\0x", 6))));
    request = https.LastRequest();
    EXPECT_EQ(0u, request.find("POST /api/Job/Part/Add/J%2F..%2F42 HTTP/1.1\r\n")) << request;
    EXPECT_NE(std::string::npos, request.find("Content-Type: application/raw\r\n"));
    EXPECT_NE(std::string::npos, request.find("Filename: Report <1>\r\n"));
    EXPECT_EQ(std::string("%PDF\0x", 6), request.substr(request.find("\r\n\r\n") + 4));
    ASSERT_EQ(2u, restored.GetJobParts().size());
    EXPECT_EQ(CKString(u"application/pdf"), restored.GetJobParts()[0].GetMimeTypeValue());
    EXPECT_TRUE(restored.GetJobParts()[0].GetSupportedType());
    EXPECT_EQ(CKString(u"p2"), restored.GetJobParts()[1].GetJobPartId());

    // An error document with status 500 fills the alert.
    https.SetRoute("/api/Job/Create", 500, "<Error><Detail>Failed</Detail><KvrErrorCode>E12</KvrErrorCode></Error>");
    EXPECT_FALSE(restored.CreatJob(u"x"));
    EXPECT_EQ(500u, restored.GetHttpStatus());
    EXPECT_EQ(CKString(u"Failed (E12)"), restored.GetKCloudAPIResponse().GetAlertMessage());
}

TEST_F(KCloudTest, RestoreRefusesOldVersionsAndForeignBytes) {
    KCloudPrintAPI api(kQueue, 45);
    KCloudUserToken token;
    token.SetPrimaryURL(u"https://p");
    token.SetUserToken(u"t");
    token.SetExpirationTime(CKString::FromUtf8(Iso(3600)));
    for (const char* version : {"1.0", "1.1"}) {
        ByteBuffer plain;
        plain.append(CKString(version).GetAsMultiByte());
        plain.append(CKString(u"email").GetAsMultiByte());
        plain.append(CKString(u"a@b").GetAsMultiByte());
        plain.append(token.GetUserTokenDataBlob());
        plain.appendNullByte();
        EXPECT_EQ(std::string(version) == "1.1", api.RestoreEncryptedUserTokenData(DataEncrypter::EncryptBytes(plain)))
            << version;
        EXPECT_EQ(std::string(version) == "1.1" ? KCloudPrintAPI::STATE_SIGNED_IN : KCloudPrintAPI::STATE_NONE,
                  api.GetCurrentState());
    }
    EXPECT_FALSE(api.RestoreEncryptedUserTokenData(Bytes("not protected at all")));
    EXPECT_EQ(KCloudPrintAPI::STATE_NONE, api.GetCurrentState());
    EXPECT_TRUE(api.GetEncryptedUserTokenData().empty());
}

}  // namespace
