#include "netio/cloud/KCloudRecords.h"

#include <cstring>

#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/TextResourceLoader.h"

namespace {

constexpr uint32_t kTextServiceName = 1021;

void AppendAnsi(ByteBuffer& out, const CKString& text) {
    out.append(text.GetAsMultiByte());  // with its zero byte
}

// The next zero-terminated text at offset; false when no terminator follows.
bool ReadAnsi(const char* text, size_t length, size_t& offset, CKString& out) {
    if (offset >= length)
        return false;
    const void* end = std::memchr(text + offset, 0, length - offset);
    if (!end)
        return false;
    const size_t n = static_cast<const char*>(end) - (text + offset);
    out = CKString(text + offset, static_cast<int>(n));
    offset += n + 1;
    return true;
}

}  // namespace

// ---- KCloudUserToken ----------------------------------------------------

KCloudUserToken::KCloudUserToken() {
    Invalidate();
}

CKString KCloudUserToken::GetFriendlyCreationTime() const {
    return m_creation.FormatTimeInCurrentTimeZone(kCloudFriendlyTimeFormat);
}

CKString KCloudUserToken::GetFriendlyExpirationTime() const {
    return m_expiration.FormatTimeInCurrentTimeZone(kCloudFriendlyTimeFormat);
}

void KCloudUserToken::SetCreationTime(const CKString& iso8601) {
    m_creation.SetWithIso8601String(iso8601, false);
}

void KCloudUserToken::SetExpirationTime(const CKString& iso8601) {
    m_expiration.SetWithIso8601String(iso8601, false);
}

int32_t KCloudUserToken::GetNumberOfSecondsTilExpiration() const {
    UtcTime now;
    return now.GetDeltaInSecondsBetweenTwoClocks(m_expiration);
}

bool KCloudUserToken::IsTokenValid() const {
    return !m_userToken.IsEmpty() && (!m_primaryUrl.IsEmpty() || !m_secondaryUrl.IsEmpty()) &&
           GetNumberOfSecondsTilExpiration() >= kMinimumSecondsLeft;
}

void KCloudUserToken::Invalidate() {
    m_primaryUrl.Empty();
    m_secondaryUrl.Empty();
    m_userToken.Empty();
    m_creation.SetToCurrentTime();
    m_expiration.SetToCurrentTime();
}

ByteBuffer KCloudUserToken::GetUserTokenDataBlob() const {
    ByteBuffer out;
    AppendAnsi(out, CKString(kBlobVersion));
    AppendAnsi(out, m_primaryUrl);
    AppendAnsi(out, m_secondaryUrl);
    AppendAnsi(out, m_creation.GetAsIso8601String());
    AppendAnsi(out, m_expiration.GetAsIso8601String());
    AppendAnsi(out, m_userToken);
    return out;
}

bool KCloudUserToken::ReconstructToken(const char* text, size_t length) {
    Invalidate();
    if (!text || length == 0)
        return false;
    size_t offset = 0;
    CKString version, primary, secondary, creation, expiration, token;
    if (!ReadAnsi(text, length, offset, version) || version != CKString(kBlobVersion))
        return false;
    if (!ReadAnsi(text, length, offset, primary) || !ReadAnsi(text, length, offset, secondary) ||
        !ReadAnsi(text, length, offset, creation) || !ReadAnsi(text, length, offset, expiration) ||
        !ReadAnsi(text, length, offset, token))
        return false;
    m_primaryUrl = primary;
    m_secondaryUrl = secondary;
    SetCreationTime(creation);
    SetExpirationTime(expiration);
    m_userToken = token;
    return true;
}

// ---- the other records -----------------------------------------------------

void KCloudAPIMimeType::Invalidate() {
    m_fileExtension.Empty();
    m_mimeTypeId.Empty();
    m_mimeTypeValue.Empty();
    m_supported = false;
}

void KCloudAPIJobPart::Invalidate() {
    m_conversionBlobId.Empty();
    m_fileName.Empty();
    m_isAdvertisement = false;
    m_jobPartId.Empty();
    m_jobPartNumber.Empty();
    m_originalFileSize.Empty();
    m_mimeType.Invalidate();
}

KCloudAPIJob::KCloudAPIJob() {
    Invalidate();
}

CKString KCloudAPIJob::GetFriendlySubmissionDate() const {
    return m_submissionDate.FormatTimeInCurrentTimeZone(kCloudFriendlyTimeFormat);
}

void KCloudAPIJob::SetSubmissionDate(const CKString& iso8601) {
    m_submissionDate.SetWithIso8601String(iso8601, false);
}

void KCloudAPIJob::Invalidate() {
    m_confirmationPin.Empty();
    m_jobClient.Empty();
    m_jobId.Empty();
    m_jobName.Empty();
    m_submissionDate.SetToCurrentTime();
}

KCloudAPIMessage::KCloudAPIMessage() {
    Invalidate();
}

CKString KCloudAPIMessage::GetFormattedAlertMessage() const {
    if (m_errorCode.IsEmpty())
        return m_alertMessage;
    return KovraUtilities::SafeFormatString(u"%s (%s)", m_alertMessage, m_errorCode);
}

void KCloudAPIMessage::Invalidate() {
    m_alertMessage.Empty();
    m_errorCode.Empty();
    m_alertTitle = TextResourceLoader::LoadStringW(kTextServiceName);
}

void KCloudAPIResponse::Invalidate() {
    m_isStep = false;
    m_isThirdPartyAuthentication = false;
    m_description.Empty();
    m_serviceUrl.Empty();
    m_groups.clear();
    m_message.Invalidate();
}
