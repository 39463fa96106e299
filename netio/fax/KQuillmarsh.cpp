#include "netio/fax/KQuillmarsh.h"

#include <algorithm>
#include <cstring>

#include "netio/http/KHttp.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/Number.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr uint8_t kGroupCount = 0;
constexpr uint8_t kGroupRead = 1;
constexpr uint8_t kCommandEntries = 3;
constexpr uint8_t kCommandPassCode = 7;

uint16_t ReadBe16(const ByteBuffer& b, size_t offset) {
    return static_cast<uint16_t>((b.data()[offset] << 8) | b.data()[offset + 1]);
}

uint32_t ReadBe32(const ByteBuffer& b, size_t offset) {
    const uint8_t* p = b.data() + offset;
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void AppendBe16(ByteBuffer& b, uint16_t v) {
    b.appendByte(static_cast<uint8_t>(v >> 8)).appendByte(static_cast<uint8_t>(v));
}

void AppendBe32(ByteBuffer& b, uint32_t v) {
    AppendBe16(b, static_cast<uint16_t>(v >> 16));
    AppendBe16(b, static_cast<uint16_t>(v));
}

bool IsAcceptableHostText(const CKString& host) {
    if (host.IsBlank())
        return false;
    for (int i = 0; i < host.GetLength(); ++i) {
        const char16_t c = host[i];
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
              c == u'-' || c == u':'))
            return false;
    }
    return true;
}

// An ANSI text of at most `size` bytes, up to its terminator.
CKString AnsiField(const uint8_t* bytes, size_t size) {
    size_t n = 0;
    while (n < size && bytes[n] != 0)
        ++n;
    return CKString(reinterpret_cast<const char*>(bytes), static_cast<int>(n));
}

}  // namespace

KQuillmarsh::KQuillmarsh(const CKString& deviceAddress, bool encrypted)
    : m_deviceAddress(deviceAddress), m_encrypted(encrypted) {
    LoadSettings();
}

KQuillmarsh::~KQuillmarsh() {
    // The pass code does not outlive the object in its buffer.
    std::fill(m_passCodeBytes.bytes().begin(), m_passCodeBytes.bytes().end(), 0);
}

void KQuillmarsh::LoadSettings() {
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, kSettingsKey, plat::KEY_READ))
            return;
        const ByteBuffer cipherKey = key.GetBytesValue(kCipherKeyValue);
        if (m_encrypted && !cipherKey.empty() && cipherKey.size() <= 56)
            m_haveCipherKey = m_cipher.SetPassword(cipherKey.data(), cipherKey.size());
        const ByteBuffer mask = key.GetBytesValue(kPassCodeMaskValue);
        if (mask.size() == 4)
            m_passCodeMask = mask;
        const CKString host = key.GetStringValue(kNamespaceHostValue);
        if (IsAcceptableHostText(host))
            m_namespaceHost = host;
    } catch (...) {
        // Unreadable settings count as unset.
    }
}

bool KQuillmarsh::IsReady() const {
    return !m_deviceAddress.IsEmpty() && !m_deviceAddress.IsBlank();
}

void KQuillmarsh::SetPassword(const CKString& passCode) {
    std::fill(m_passCodeBytes.bytes().begin(), m_passCodeBytes.bytes().end(), 0);
    m_passCodeBytes.clear();
    const uint32_t value = static_cast<uint32_t>(Number(passCode).GetIntValue(Number::kdRoundHalfAwayFromZero));
    ByteBuffer bytes;
    AppendBe32(bytes, value);
    if (!m_encrypted) {
        // Plain mode hides the pass code under the devices' mask; without
        // the mask setting no pass code is sent.
        if (m_passCodeMask.size() != 4)
            return;
        for (size_t i = 0; i < 4; ++i)
            bytes.getLpbyte()[i] ^= m_passCodeMask.data()[i];
    }
    m_passCodeBytes = bytes;
}

ByteBuffer KQuillmarsh::BuildCommandFrame(uint8_t group, uint8_t command, bool withPassCode,
                                          uint16_t wantedEntries) const {
    if (m_encrypted && !m_haveCipherKey)
        return ByteBuffer();
    const bool sendPassCode = withPassCode && m_passCodeBytes.size() == 4;
    const uint32_t rounded = (m_payloadLength + 7u) & ~7u;
    ByteBuffer frame;
    // Frame header.
    frame.appendByte(0x00).appendByte(0xD0);
    AppendBe16(frame, m_encrypted ? 1 : 0);
    AppendBe32(frame, rounded);
    // Inner length, then command header 1 (14 bytes).
    AppendBe32(frame, m_innerLength);
    AppendBe16(frame, 1);
    frame.appendByte(1).appendByte(0);
    AppendBe16(frame, sendPassCode ? 2 : 0);
    if (sendPassCode)
        frame.appendLpbyte(m_passCodeBytes.data(), 4);
    else
        AppendBe32(frame, 0);
    AppendBe32(frame, 0);
    // Command header 2 (6 bytes).
    frame.appendByte(group).appendByte(command);
    AppendBe16(frame, 0);
    AppendBe16(frame, wantedEntries);
    AddPadding(frame, kFrameHeaderSize + rounded, frame.size());
    if (m_encrypted && !m_cipher.EncryptData(frame.getLpbyte() + kFrameHeaderSize, frame.size() - kFrameHeaderSize))
        return ByteBuffer();
    return frame;
}

bool KQuillmarsh::CreateRequestBody(const ByteBuffer& frame, ByteBuffer& body) const {
    body.clear();
    if (frame.empty() || m_namespaceHost.IsEmpty())
        return false;
    const CKString boundary = CKString(kBoundary);
    const CKString ns = CKString(u"http://") + m_namespaceHost + u"/2009/09/aio-svc";
    const CKString envelope = KovraUtilities::formatString(
        u"<soap-env:Envelope xmlns:soap-env=\"http://www.w3.org/2003/05/soap-envelope\" "
        u"xmlns:SOAP-ENC=\"http://www.w3.org/2003/05/soap-encoding\" "
        u"xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        u"xmlns:xop=\"http://www.w3.org/2004/08/xop/include\" xmlns:xmime4=\"http://www.w3.org/2004/11/xmlmime\" "
        u"xmlns:ns2=\"%s/AioCmdBin\" xmlns:ns1=\"%s\"><soap-env:Body><ns1:AioCmdBin>"
        u"<ns1:Data xmime4:contentType=\"application/octet-stream\"><xop:Include href=\"cid:id3\"/></ns1:Data>"
        u"</ns1:AioCmdBin></soap-env:Body></soap-env:Envelope>",
        ns, ns);
    AppendString(body, KovraUtilities::formatString(u"--%s", boundary), false);
    AppendString(body,
                 u"\r\nContent-Type: application/xop+xml; charset=utf-8; type=\"application/soap+xml\"\r\n"
                 u"Content_Transfer-Encoding: binary\r\nContent-ID: <soap-env:Envelope>\r\n",
                 false);
    AppendString(body, u"\r\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n", false);
    AppendString(body, envelope, false);
    AppendString(body, u"\r\n", false);
    AppendString(body, KovraUtilities::formatString(u"--%s", boundary), false);
    AppendString(body,
                 u"\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n"
                 u"Content-ID: <id3>\r\n\r\n",
                 false);
    body.append(frame);
    AppendString(body, KovraUtilities::formatString(u"\r\n--%s--", boundary), false);
    return true;
}

bool KQuillmarsh::PostDataToServer(const ByteBuffer& frame, ByteBuffer& response, bool carriesSecret) {
    response.clear();
    if (frame.empty())
        return false;
    try {
        ByteBuffer body;
        if (!CreateRequestBody(frame, body))
            return false;
        const CKString headers = KovraUtilities::formatString(
            u"User-Agent: %s/%s\r\n%s%s%s", kUserAgentName, kDriverVersionText,
            u"Content-Type: multipart/related; charset=utf-8; boundary=\"", CKString(kBoundary),
            u"\"; type=\"application/xop+xml\"; start=\"<soap-env:Envelope>\"; start-info=\"application/soap+xml\"");
        KHttp http(nullptr, kDeadlineMs, nullptr);
        http.SetMaximumResponseSize(kMaximumAnswerSize);
        http.SetRequestCarriesSecret(carriesSecret);
        CKString host = m_deviceAddress;
        host.Trim();
        return http.PostToServer(host, kServicePath, headers, body, response, nullptr, nullptr, false);
    } catch (...) {
        return false;
    }
}

bool KQuillmarsh::GetByteBufferFromResponse(const ByteBuffer& response, ByteBuffer& binary) {
    binary.clear();
    static const char kXopPart[] =
        "\r\nContent-Type: application/xop+xml; charset=utf-8; type=\"application/soap+xml\"";
    static const char kResponse[] = "AioCmdBinResponse";
    static const char kInclude[] = "Include href=\"cid:";
    const int32_t xop = FindSubBuffer(response, kXopPart, 0, false);
    if (xop <= 0)
        return false;
    const ByteBuffer boundaryLine(response.data(), static_cast<size_t>(xop));
    const int32_t answer = FindSubBuffer(response, kResponse, xop + static_cast<int32_t>(std::strlen(kXopPart)), false);
    if (answer <= 0)
        return false;
    const int32_t include =
        FindSubBuffer(response, kInclude, answer + static_cast<int32_t>(std::strlen(kResponse)), false);
    if (include <= 0)
        return false;
    const size_t idStart = static_cast<size_t>(include) + std::strlen(kInclude);
    if (idStart + 4 > response.size())
        return false;
    const std::string id(reinterpret_cast<const char*>(response.data()) + idStart, 4);
    if (id.find('\0') != std::string::npos)
        return false;
    const std::string contentId = "Content-Id: <" + id + ">\r\n\r\n";
    const int32_t part =
        FindSubBuffer(response, contentId.c_str(), include + static_cast<int32_t>(contentId.size()), false);
    if (part <= 0)
        return false;
    const int32_t start = part + static_cast<int32_t>(contentId.size());
    const int32_t last = FindSubBuffer(response, boundaryLine, static_cast<int32_t>(response.size()), true);
    if (last > 0 && last > start) {
        // The attachment ends before the line break that precedes the closing boundary.
        const int32_t count = last - start - 1;
        if (count > 0)
            binary.setWithLpbyte(response.data() + start, static_cast<size_t>(count));
    }
    return !binary.empty();
}

bool KQuillmarsh::CheckAnswerFrame(ByteBuffer& frame, uint8_t group, uint8_t command, uint32_t& payloadLength,
                                   uint32_t& innerLength) {
    payloadLength = innerLength = 0;
    if (frame.size() < kFrameHeaderSize) {
        SetStatus(STATUS_NO_ANSWER);
        return false;
    }
    SetStatus(ReadBe16(frame, 2));
    if (m_status != STATUS_SUCCESS)
        return false;
    payloadLength = ReadBe32(frame, 4);
    if (payloadLength > frame.size() - kFrameHeaderSize)
        return false;
    if (m_encrypted) {
        if (payloadLength % BlowFish::kBlockSize != 0 || !m_haveCipherKey)
            return false;
        m_cipher.DecryptData(frame.getLpbyte() + kFrameHeaderSize, payloadLength);
    }
    if (payloadLength < 4)
        return false;
    innerLength = ReadBe32(frame, kFrameHeaderSize);
    // Both command headers must lie inside the payload.
    if (innerLength > payloadLength - 4 || innerLength < 20)
        return false;
    return frame.data()[26] == group && frame.data()[27] == command;
}

bool KQuillmarsh::Exchange(uint8_t group, uint8_t command, bool withPassCode, uint16_t wantedEntries,
                           ByteBuffer& binary) {
    binary.clear();
    const ByteBuffer frame = BuildCommandFrame(group, command, withPassCode, wantedEntries);
    const bool secret = withPassCode && m_passCodeBytes.size() == 4;
    ByteBuffer response;
    if (!PostDataToServer(frame, response, secret))
        return false;
    return GetByteBufferFromResponse(response, binary);
}

void KQuillmarsh::GetNumberOfFaxEntriesFromDevice() {
    m_entryCount = m_returnedCount = -1;
    SetStatus(STATUS_NO_ANSWER);
    if (!Exchange(kGroupCount, kCommandEntries, true, 0, m_binaryAnswer))
        return;
    uint32_t payload = 0, inner = 0;
    if (CheckAnswerFrame(m_binaryAnswer, kGroupCount, kCommandEntries, payload, inner) && payload >= 28 &&
        inner == 24)
        m_entryCount = ReadBe16(m_binaryAnswer, kDataOffset);
}

bool KQuillmarsh::AcceptReadAnswer(ByteBuffer& binary) {
    uint32_t payload = 0, inner = 0;
    if (!CheckAnswerFrame(binary, kGroupRead, kCommandEntries, payload, inner) || payload < 24 || inner <= 20)
        return false;
    const uint32_t records = ReadBe16(binary, 30);
    if (inner < 20 + kRecordSize * records)
        return false;
    m_returnedCount = static_cast<int32_t>(records);
    return true;
}

const uint8_t* KQuillmarsh::GetAllDeviceFaxAddressEntries() {
    SetStatus(STATUS_NO_ANSWER);
    GetNumberOfFaxEntriesFromDevice();
    if (m_status != STATUS_SUCCESS || m_entryCount < 0)
        return nullptr;
    SetStatus(STATUS_NO_ANSWER);
    if (!Exchange(kGroupRead, kCommandEntries, true, static_cast<uint16_t>(m_entryCount & 0xFFFF), m_binaryAnswer))
        return nullptr;
    if (!AcceptReadAnswer(m_binaryAnswer))
        return nullptr;
    return m_binaryAnswer.data() + kDataOffset;
}

bool KQuillmarsh::IsPasswordRequired() {
    SetStatus(STATUS_NO_ANSWER);
    if (!Exchange(kGroupRead, kCommandPassCode, false, 0, m_binaryAnswer))
        return false;
    uint32_t payload = 0, inner = 0;
    if (CheckAnswerFrame(m_binaryAnswer, kGroupRead, kCommandPassCode, payload, inner) && payload >= 28 &&
        inner == 24)
        return m_binaryAnswer.data()[33] == 1;
    return true;
}

bool KQuillmarsh::IsPasswordValid(const CKString& passCode) {
    SetPassword(passCode);
    GetNumberOfFaxEntriesFromDevice();
    std::fill(m_passCodeBytes.bytes().begin(), m_passCodeBytes.bytes().end(), 0);
    m_passCodeBytes.clear();
    return m_status == STATUS_SUCCESS;
}

void KQuillmarsh::FillRecipients(const uint8_t* records, std::vector<SharedPtr<FAX_RECIPIENT>>& recipients) const {
    const size_t count = std::min(static_cast<size_t>(std::max(m_returnedCount, 0)), kMaximumRecipients);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* record = records + i * kRecordSize;
        auto* r = new FAX_RECIPIENT(MakeEmptyFaxRecipient());
        SharedPtr<FAX_RECIPIENT> owner(r);
        r->id = static_cast<int32_t>((record[0] << 8) | record[1]);
        const CKString name = AnsiField(record + 2, kRecordNameSize);
        CKString number = AnsiField(record + 2 + kRecordNameSize, kRecordFaxNumberSize);
        number.Replace(u'-', u',');
        CopyToFaxRecipientField(r->name, FAX_RECIPIENT::kNameLength, name);
        CopyToFaxRecipientField(r->faxNumber, FAX_RECIPIENT::kFaxNumberLength, number);
        r->type = FAX_RECIPIENT::kTypeDeviceEntry;
        recipients.push_back(owner);
    }
}

KQuillmarsh::E_STATUS KQuillmarsh::GetDeviceFaxAddressBook(std::vector<SharedPtr<FAX_RECIPIENT>>& recipients) {
    recipients.clear();
    if (!IsReady())
        return m_status;
    const uint8_t* records = GetAllDeviceFaxAddressEntries();
    if (!records)
        return m_status;
    FillRecipients(records, recipients);
    return m_status;
}

KQuillmarsh::E_STATUS KQuillmarsh::ParseAddressBookAnswer(const ByteBuffer& response,
                                                          std::vector<SharedPtr<FAX_RECIPIENT>>& recipients) {
    recipients.clear();
    m_returnedCount = -1;
    SetStatus(STATUS_NO_ANSWER);
    if (!GetByteBufferFromResponse(response, m_binaryAnswer))
        return m_status;
    if (AcceptReadAnswer(m_binaryAnswer))
        FillRecipients(m_binaryAnswer.data() + kDataOffset, recipients);
    return m_status;
}

// ---- text and buffer functions ------------------------------------------

void KQuillmarsh::AppendString(ByteBuffer& buffer, const CKString& text, bool withTerminator) {
    const ByteBuffer bytes = text.GetAsMultiByte();
    const size_t n = bytes.size() - (withTerminator || bytes.empty() ? 0 : 1);
    buffer.appendLpbyte(bytes.data(), n);
}

void KQuillmarsh::AppendString(ByteBuffer& buffer, const char16_t* text, bool withTerminator) {
    AppendString(buffer, CKString(text), withTerminator);
}

void KQuillmarsh::AddPadding(ByteBuffer& buffer, size_t targetLength, size_t currentLength) {
    for (size_t n = currentLength; n < targetLength; ++n)
        buffer.appendNullByte();
}

CKString KQuillmarsh::EscapeEntity(const CKString& text) {
    CKString s = text;
    s.Replace(u"&", u"&amp;");
    s.Replace(u"<", u"&lt;");
    s.Replace(u">", u"&gt;");
    s.Replace(u"\"", u"&quot;");
    s.Replace(u"'", u"&apos;");
    return s;
}

CKString KQuillmarsh::UnEscapeEntity(const CKString& text) {
    CKString s = text;
    s.Replace(u"&lt;", u"<");
    s.Replace(u"&gt;", u">");
    s.Replace(u"&quot;", u"\"");
    s.Replace(u"&apos;", u"'");
    s.Replace(u"&amp;", u"&");
    return s;
}

CKString KQuillmarsh::StripTrailingSlash(const char16_t* text) {
    CKString s(text);
    s.Trim();
    while (!s.IsEmpty() && s[s.GetLength() - 1] == u'/')
        s = s.Left(s.GetLength() - 1);
    return s;
}

int32_t KQuillmarsh::FindSubBuffer(const ByteBuffer& buffer, const ByteBuffer& pattern, int32_t start,
                                   bool backwards) {
    const int64_t size = static_cast<int64_t>(buffer.size());
    const int64_t n = static_cast<int64_t>(pattern.size());
    if (start < 0 || start > size || n == 0)
        return -1;
    auto matches = [&](int64_t at) {
        for (int64_t k = 0; k < n; ++k) {
            const uint8_t p = pattern.data()[k];
            if (p != 0 && p != buffer.data()[at + k])
                return false;
        }
        return true;
    };
    if (!backwards) {
        for (int64_t i = start; i + n <= size; ++i)
            if (matches(i))
                return static_cast<int32_t>(i);
    } else {
        for (int64_t i = static_cast<int64_t>(start) - n; i >= 0; --i)
            if (matches(i))
                return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t KQuillmarsh::FindSubBuffer(const ByteBuffer& buffer, const char* pattern, int32_t start, bool backwards) {
    if (!pattern)
        return -1;
    return FindSubBuffer(buffer, ByteBuffer(reinterpret_cast<const uint8_t*>(pattern), std::strlen(pattern)), start,
                         backwards);
}

int32_t KQuillmarsh::FindSubBuffer(const ByteBuffer& buffer, const CKString& pattern, int32_t start,
                                   bool backwards) {
    return FindSubBuffer(buffer, pattern.GetAsMultiByte(), start, backwards);
}
