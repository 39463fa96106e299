#pragma once
// Value records of the cloud print client: the user's access token with its
// service addresses, the created job and its parts, the alert of an answer
// and the description of a sign-in step as groups of input fields. All are
// plain copyable values.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/UtcTime.h"

// The format of the friendly time texts.
inline constexpr const char16_t* kCloudFriendlyTimeFormat = u"%#Y-%#m-%#d %#I:%M:%S %p";

class KCloudUserToken {
public:
    // A token with less time left than this is not valid.
    static constexpr int32_t kMinimumSecondsLeft = 120;
    static constexpr const char* kBlobVersion = "1.0";

    KCloudUserToken();

    const CKString& GetPrimaryURL() const noexcept { return m_primaryUrl; }
    const CKString& GetSecondaryURL() const noexcept { return m_secondaryUrl; }
    const CKString& GetUserTokenData() const noexcept { return m_userToken; }
    UtcTime GetCreationTime() const { return m_creation; }
    UtcTime GetExpirationTime() const { return m_expiration; }
    CKString GetFriendlyCreationTime() const;
    CKString GetFriendlyExpirationTime() const;
    void SetPrimaryURL(const CKString& url) { m_primaryUrl = url; }
    void SetSecondaryURL(const CKString& url) { m_secondaryUrl = url; }
    void SetUserToken(const CKString& token) { m_userToken = token; }
    // ISO 8601 texts; a text that is no date leaves the time as it was.
    void SetCreationTime(const CKString& iso8601);
    void SetExpirationTime(const CKString& iso8601);

    int32_t GetNumberOfSecondsTilExpiration() const;
    // A token text, at least one URL and at least 120 seconds left.
    bool IsTokenValid() const;
    void Invalidate();

    // "1.0", primary URL, secondary URL, creation and expiration time (ISO
    // 8601), user token: each in the ANSI code page with a zero byte after it.
    ByteBuffer GetUserTokenDataBlob() const;
    // Reads that form from length bytes. False (token invalidated) when the
    // version is not "1.0" or a text is not terminated within the bytes.
    bool ReconstructToken(const char* text, size_t length);

private:
    CKString m_primaryUrl;
    CKString m_secondaryUrl;
    UtcTime m_creation;
    UtcTime m_expiration;
    CKString m_userToken;
};

class KCloudAPIMimeType {
public:
    const CKString& GetFileExtension() const noexcept { return m_fileExtension; }
    const CKString& GetMimeTypeId() const noexcept { return m_mimeTypeId; }
    const CKString& GetMimeTypeValue() const noexcept { return m_mimeTypeValue; }
    bool GetSupportedType() const noexcept { return m_supported; }
    void SetFileExtension(const CKString& v) { m_fileExtension = v; }
    void SetMimeTypeId(const CKString& v) { m_mimeTypeId = v; }
    void SetMimeTypeValue(const CKString& v) { m_mimeTypeValue = v; }
    void SetSupportedType(bool v) noexcept { m_supported = v; }
    void Invalidate();

private:
    CKString m_fileExtension;
    CKString m_mimeTypeId;
    CKString m_mimeTypeValue;
    bool m_supported = false;
};

class KCloudAPIJobPart {
public:
    const CKString& GetConversionBlobId() const noexcept { return m_conversionBlobId; }
    const CKString& GetFileName() const noexcept { return m_fileName; }
    bool GetIsAdvertisement() const noexcept { return m_isAdvertisement; }
    const CKString& GetJobPartId() const noexcept { return m_jobPartId; }
    const CKString& GetJobPartNumber() const noexcept { return m_jobPartNumber; }
    const CKString& GetOriginalFileSize() const noexcept { return m_originalFileSize; }
    CKString GetFileExtension() const { return m_mimeType.GetFileExtension(); }
    CKString GetMimeTypeId() const { return m_mimeType.GetMimeTypeId(); }
    CKString GetMimeTypeValue() const { return m_mimeType.GetMimeTypeValue(); }
    bool GetSupportedType() const { return m_mimeType.GetSupportedType(); }
    void SetConversionBlobId(const CKString& v) { m_conversionBlobId = v; }
    void SetFileName(const CKString& v) { m_fileName = v; }
    void SetIsAdvertisement(bool v) noexcept { m_isAdvertisement = v; }
    void SetJobPartId(const CKString& v) { m_jobPartId = v; }
    void SetJobPartNumber(const CKString& v) { m_jobPartNumber = v; }
    void SetOriginalFileSize(const CKString& v) { m_originalFileSize = v; }
    void SetMimeFileExtension(const CKString& v) { m_mimeType.SetFileExtension(v); }
    void SetMimeTypeId(const CKString& v) { m_mimeType.SetMimeTypeId(v); }
    void SetMimeTypeValue(const CKString& v) { m_mimeType.SetMimeTypeValue(v); }
    void SetMimeSupportedType(bool v) { m_mimeType.SetSupportedType(v); }
    void Invalidate();

private:
    CKString m_conversionBlobId;
    CKString m_fileName;
    bool m_isAdvertisement = false;
    CKString m_jobPartId;
    CKString m_jobPartNumber;
    CKString m_originalFileSize;
    KCloudAPIMimeType m_mimeType;
};

class KCloudAPIJob {
public:
    KCloudAPIJob();
    const CKString& GetConfirmationPin() const noexcept { return m_confirmationPin; }
    const CKString& GetJobClient() const noexcept { return m_jobClient; }
    const CKString& GetJobId() const noexcept { return m_jobId; }
    const CKString& GetJobName() const noexcept { return m_jobName; }
    UtcTime GetSubmissionDate() const { return m_submissionDate; }
    CKString GetFriendlySubmissionDate() const;
    void SetConfirmationPin(const CKString& v) { m_confirmationPin = v; }
    void SetJobClient(const CKString& v) { m_jobClient = v; }
    void SetJobId(const CKString& v) { m_jobId = v; }
    void SetJobName(const CKString& v) { m_jobName = v; }
    void SetSubmissionDate(const CKString& iso8601);
    void Invalidate();

private:
    CKString m_confirmationPin;
    CKString m_jobClient;
    CKString m_jobId;
    CKString m_jobName;
    UtcTime m_submissionDate;
};

class KCloudAPIMessage {
public:
    KCloudAPIMessage();
    const CKString& GetAlertTitle() const noexcept { return m_alertTitle; }
    const CKString& GetErrorCode() const noexcept { return m_errorCode; }
    const CKString& GetRawErrorMessage() const noexcept { return m_alertMessage; }
    void SetAlertMessage(const CKString& v) { m_alertMessage = v; }
    void SetAlertTitle(const CKString& v) { m_alertTitle = v; }
    void SetErrorCode(const CKString& v) { m_errorCode = v; }
    bool HaveAlertMessage() const noexcept { return !m_alertMessage.IsEmpty() && !m_alertTitle.IsEmpty(); }
    // The alert message, with " (code)" when there is an error code.
    CKString GetFormattedAlertMessage() const;
    // Message and code emptied; the title becomes the service's name text.
    void Invalidate();

private:
    CKString m_alertMessage;
    CKString m_alertTitle;
    CKString m_errorCode;
};

class UIParam {
public:
    enum E_KEYBOARDTYPE : int32_t {
        KEYBOARD_EMAIL = 3,
        KEYBOARD_DEFAULT = 5,
    };

    CKString m_description;
    CKString m_dictionaryName;
    CKString m_dictionaryValue;
    bool m_isRequired = false;
    bool m_isSecure = false;
    bool m_isVisible = false;
    E_KEYBOARDTYPE m_keyboardType = KEYBOARD_DEFAULT;
    CKString m_label;
    CKString m_placeHolder;
};

class UIParamGroup {
public:
    CKString m_description;
    std::vector<UIParam> m_params;
};

class KCloudAPIResponse {
public:
    KCloudAPIMessage m_message;
    CKString m_description;
    bool m_isStep = false;
    bool m_isThirdPartyAuthentication = false;
    CKString m_serviceUrl;
    std::vector<UIParamGroup> m_groups;

    CKString GetAlertTitle() const { return m_message.GetAlertTitle(); }
    CKString GetAlertMessage() const { return m_message.GetFormattedAlertMessage(); }
    void SetAlertMessage(const CKString& v) { m_message.SetAlertMessage(v); }
    void SetAlertTitle(const CKString& v) { m_message.SetAlertTitle(v); }
    void SetErrorCode(const CKString& v) { m_message.SetErrorCode(v); }
    bool HaveAlertMessage() const noexcept { return m_message.HaveAlertMessage(); }
    void InvalidateAlertMessage() { m_message.Invalidate(); }
    void Invalidate();
};
