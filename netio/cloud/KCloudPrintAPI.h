#pragma once
// KCloudPrintAPI: client of the maker's cloud print service for one queue.
//
// It signs a user in (an e-mail lookup, then the sign-in steps the service
// describes), keeps the user's access token and hands it out protected for
// storage (DataEncrypter), creates cloud print jobs and uploads their data.
// Every exchange is an HTTPS request through KHttp whose answer is an XML
// document; answers are capped at kMaximumAnswerSize bytes.
//
// Per-queue machine settings, in the HKLM key
// "Software\Kovra\PrinterDriver\V5.0\<queue>\Cloud Printing": "CommonLoginService" (text), "CompanyId" (text),
// "CloudTimeout" (32-bit seconds, clamped to 30..65535) and "Appid" (the
// application identifier sent with every request, a 36-character GUID text;
// the built-in identifier when unset or malformed).
//
// Texts taken from outside (the user's entries, the service's answers, the
// settings) never change the shape of a request: dictionary keys and values
// are escaped in the XML bodies, the e-mail address is entity-escaped and
// then percent-encoded in the lookup path, a job id is percent-encoded as a
// path segment, and line breaks are dropped from header values.

#include <cstdint>
#include <vector>

#include "netio/cloud/KCloudRecords.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class KCloudPrintAPI {
public:
    enum E_STATE : int32_t {
        STATE_NONE = 0,
        STATE_EMAIL_STEP = 1,
        STATE_SIGN_IN_STEP = 2,
        STATE_SIGNED_IN = 3,
        STATE_CREATING_JOB = 4,
        STATE_SENDING_JOB = 5,
    };
    enum E_FIELD : int32_t {
        FIELD_DICTIONARY_VALUE = 1,
        FIELD_PLACE_HOLDER = 2,
    };

    static constexpr const char16_t* kSettingsKeyFormat = u"Software\\Kovra\\PrinterDriver\\%s\\%s\\%s";
    static constexpr const char16_t* kLoginServiceValue = u"CommonLoginService";
    static constexpr const char16_t* kCompanyIdValue = u"CompanyId";
    static constexpr const char16_t* kTimeoutValue = u"CloudTimeout";
    static constexpr const char16_t* kAppIdValue = u"Appid";
    static constexpr const char16_t* kDefaultAppId = u"7C2D59B0-E4A1-4F6B-B83C-15D9E0A2C4F8";
    static constexpr const char16_t* kBuiltInLoginServiceUrl =
        u"https://login.cloud.kovra.com/CommonLoginService.svc/EmailLookup/email";
    static constexpr const char16_t* kEmailLookupSuffix = u"/EmailLookup/email";
    static constexpr const char16_t* kUserAgentName = u"Kovra Print Driver";
    static constexpr const char16_t* kDriverVersionText = u"5.303.24.0N 2013.03.29";
    static constexpr const char* kPersistedVersion = "1.1";
    static constexpr uint32_t kMinimumTimeout = 30;
    static constexpr uint32_t kMaximumTimeout = 65535;
    static constexpr size_t kMaximumAnswerSize = 4u * 1024u * 1024u;

    KCloudPrintAPI(const CKString& printerName, uint32_t timeoutSeconds);
    KCloudPrintAPI(const CKString& printerName, const CKString& defaultLoginServiceUrl,
                   const CKString& defaultCompanyId, uint32_t timeoutSeconds);

    KCloudAPIResponse& GetKCloudAPIResponse();
    bool SendToServer(KCloudAPIResponse& step);
    bool UpdateCloudAPIResponse(KCloudAPIResponse& step, const CKString& dictionaryName, const CKString& text,
                                E_FIELD field, bool onlyVisible);
    bool IsAuthenticated() const noexcept { return m_tokenValid && m_state == STATE_SIGNED_IN; }
    bool IsResponseValid() const noexcept { return m_state != STATE_NONE; }
    bool CreatJob(const CKString& jobName);
    bool SendJob(const ByteBuffer& data);
    ByteBuffer GetEncryptedUserTokenData();
    bool RestoreEncryptedUserTokenData(const ByteBuffer& protectedBytes);
    const CKString& GetAssociatedEmailAddress() const noexcept { return m_emailAddress; }
    CKString GetExpirationTime() const { return m_token.GetFriendlyExpirationTime(); }
    CKString GetJobName() const { return m_job.GetJobName(); }
    CKString GetJobSubmissionTime() const { return m_job.GetFriendlySubmissionDate(); }
    uint32_t GetHttpStatus() const noexcept { return m_httpStatus; }
    static CKString GetPersistedDataName() { return CKString(u"CloudUserTokenData"); }
    void Invalidate();

    // Read-only views for callers and tests.
    E_STATE GetCurrentState() const noexcept { return m_state; }
    const KCloudUserToken& GetUserToken() const noexcept { return m_token; }
    const KCloudAPIJob& GetJob() const noexcept { return m_job; }
    const std::vector<KCloudAPIJobPart>& GetJobParts() const noexcept { return m_jobParts; }
    uint32_t GetTimeout() const noexcept { return m_timeoutSeconds; }
    const CKString& GetLoginServiceUrl() const noexcept { return m_loginServiceUrl; }
    const CKString& GetCompanyId() const noexcept { return m_companyId; }

    // Dispatches a service answer by the element it begins with and fills
    // the records (the one parser of outside bytes here). True for an
    // accepted answer.
    bool ProcessXMLResponse(const ByteBuffer& answer);

    // Pieces with rules of their own (public for their tests).
    static void SplitServiceURL(const CKString& url, CKString& host, CKString& path);
    // RFC 3986 percent-encoding of a path component (unreserved characters stay).
    static CKString PercentEncodeComponent(const CKString& text);
    ByteBuffer ConvertToXML(const KCloudAPIResponse& step) const;

private:
    void SetCurrentState(E_STATE state) noexcept { m_state = state; }
    bool IsTokenValid();
    void InvalidateUserToken();
    CKString GenerateRegKeyPath() const;
    CKString GetCommonLoginServicesURL(const CKString& defaultUrl) const;
    CKString GetCompanyIdPreConfig(const CKString& defaultId) const;
    uint32_t GetJobTimeout(uint32_t seconds) const;
    CKString GetAppId() const;
    CKString BuildHeaders(bool emailLookup) const;
    bool PostDataToServer(const CKString& url, const ByteBuffer& body, ByteBuffer& answer);
    bool ValidateEmailAddress(KCloudAPIResponse& step);
    bool PersistEmailAddress(const KCloudAPIResponse& step);
    bool PostCloudResponseToServer(KCloudAPIResponse& step);
    bool PostJobRequest(const CKString& suffix, const ByteBuffer& body);
    void SetupEmailKCloudAPIResponse();
    bool ProcessAuthenticationResponse(const ByteBuffer& answer);
    bool ProcessTokenResponse(const ByteBuffer& answer);
    bool ProcessJobResponse(const ByteBuffer& answer);
    bool ProcessJobPartResponse(const ByteBuffer& answer);
    bool ProcessErrorResponse(const ByteBuffer& answer);
    void Initialise(const CKString& defaultLoginServiceUrl, const CKString& defaultCompanyId,
                    uint32_t timeoutSeconds);

    KCloudUserToken m_token;
    KCloudAPIResponse m_response;
    KCloudAPIJob m_job;
    std::vector<KCloudAPIJobPart> m_jobParts;
    E_STATE m_state = STATE_NONE;
    bool m_tokenValid = false;
    bool m_usePrimaryUrl = true;
    CKString m_emailParameterName;
    CKString m_emailAddress;
    CKString m_companyId;
    CKString m_loginServiceUrl;
    CKString m_printerName;
    uint32_t m_timeoutSeconds = kMinimumTimeout;
    uint32_t m_httpStatus = 200;
};
