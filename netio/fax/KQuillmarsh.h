#pragma once
// KQuillmarsh: client of a multifunction device's fax address-book service.
//
// Every exchange is one POST of a SOAP 1.2 message with an XOP attachment to
// "/aio-svc/abook" of the device (per-host protocol memory of KHttp: HTTPS
// first unless plain HTTP is remembered). The attachment is a big-endian
// binary command frame, optionally Blowfish-encrypted after its first 8
// bytes; the answer carries a frame of the same shape.
//
// Machine settings (HKLM "Software\Kovra\utility\fax"), none built in:
//   "AddressBookCipherKey"      REG_BINARY, the devices' Blowfish key
//                               (7 bytes); without it encrypted mode sends
//                               nothing.
//   "AddressBookPassCodeMask"   REG_BINARY, 4 bytes: the plain-mode mask of
//                               the pass code; without it no pass code is
//                               sent in plain mode.
//   "AddressBookNamespaceHost"  REG_SZ, the host part of the service's
//                               namespace URIs; without it nothing is sent.
//
// Everything the device sends is checked against the bytes received: frame
// lengths, the inner length, the echoed command and the record count.
// Failures never throw: they show as status 0xFF00 (no usable answer), a
// device status other than 0, or counts that stay -1.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "netio/fax/FaxRecipient.h"
#include "toolbox/core/BlowFish.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class KQuillmarsh {
public:
    // 0 = success, 0xFF00 = no valid answer yet; other values are the device's 16-bit status.
    enum E_STATUS : uint32_t {
        STATUS_SUCCESS = 0,
        STATUS_NO_ANSWER = 0xFF00,
    };

    static constexpr const char16_t* kSettingsKey = u"Software\\Kovra\\utility\\fax";
    static constexpr const char16_t* kCipherKeyValue = u"AddressBookCipherKey";
    static constexpr const char16_t* kPassCodeMaskValue = u"AddressBookPassCodeMask";
    static constexpr const char16_t* kNamespaceHostValue = u"AddressBookNamespaceHost";
    static constexpr const char* kBoundary = "==KvrQMWGoodLifeBadFood==";
    static constexpr const char16_t* kServicePath = u"/aio-svc/abook";
    static constexpr const char16_t* kUserAgentName = u"Kovra Print Driver";
    static constexpr const char16_t* kDriverVersionText = u"5.303.24.0N 2013.03.29";
    static constexpr uint32_t kDeadlineMs = 30000;
    static constexpr size_t kMaximumRecipients = 200;
    static constexpr size_t kRecordSize = 90;
    static constexpr size_t kRecordNameSize = 34;
    static constexpr size_t kRecordFaxNumberSize = 54;
    static constexpr size_t kFrameHeaderSize = 8;
    static constexpr size_t kDataOffset = 32;
    // Longest answer accepted (a full book of 65,535 records fits).
    static constexpr size_t kMaximumAnswerSize = 8u * 1024u * 1024u;

    KQuillmarsh(const CKString& deviceAddress, bool encrypted);
    KQuillmarsh(const KQuillmarsh&) = default;
    KQuillmarsh& operator=(const KQuillmarsh&) = default;
    ~KQuillmarsh();

    bool IsReady() const;
    bool IsPasswordRequired();
    void SetPassword(const CKString& passCode);
    bool IsPasswordValid(const CKString& passCode);
    E_STATUS GetDeviceFaxAddressBook(std::vector<SharedPtr<FAX_RECIPIENT>>& recipients);
    E_STATUS GetStatus() const noexcept { return m_status; }
    int32_t GetEntryCount() const noexcept { return m_entryCount; }
    int32_t GetReturnedCount() const noexcept { return m_returnedCount; }

    // ---- frames (public for their tests and the fuzz target)
    // The request frame of a command: 8-byte header, length 20, command
    // headers 1 and 2, padding to the rounded length; encrypted after the
    // header in encrypted mode. Empty when it cannot be built.
    ByteBuffer BuildCommandFrame(uint8_t group, uint8_t command, bool withPassCode, uint16_t wantedEntries) const;
    // The SOAP body around a frame (empty when the namespace host is unset).
    bool CreateRequestBody(const ByteBuffer& frame, ByteBuffer& body) const;
    // The binary attachment of an answer; true when it is not empty.
    static bool GetByteBufferFromResponse(const ByteBuffer& response, ByteBuffer& binary);
    // Checks an answer frame (decrypting it in encrypted mode) and sets the
    // status. True when the status is 0 and the lengths hold together: the
    // payload length within the bytes received, the inner length within the
    // payload, and the command echoed. payloadLength and innerLength are set.
    bool CheckAnswerFrame(ByteBuffer& frame, uint8_t group, uint8_t command, uint32_t& payloadLength,
                          uint32_t& innerLength);
    // Runs the checks on an already-received answer as the read command does
    // and fills recipients (for tests and fuzzing of the answer parser).
    E_STATUS ParseAddressBookAnswer(const ByteBuffer& response, std::vector<SharedPtr<FAX_RECIPIENT>>& recipients);

    // ---- text and buffer functions
    static void AppendString(ByteBuffer& buffer, const CKString& text, bool withTerminator);
    static void AppendString(ByteBuffer& buffer, const char16_t* text, bool withTerminator);
    static void AddPadding(ByteBuffer& buffer, size_t targetLength, size_t currentLength);
    static CKString EscapeEntity(const CKString& text);
    static CKString UnEscapeEntity(const CKString& text);
    static CKString StripTrailingSlash(const char16_t* text);
    // First (or, backwards, last) position of pattern; a zero byte in the
    // pattern matches any byte. -1 when absent or start is out of range.
    static int32_t FindSubBuffer(const ByteBuffer& buffer, const ByteBuffer& pattern, int32_t start, bool backwards);
    static int32_t FindSubBuffer(const ByteBuffer& buffer, const char* pattern, int32_t start, bool backwards);
    static int32_t FindSubBuffer(const ByteBuffer& buffer, const CKString& pattern, int32_t start, bool backwards);

private:
    void SetStatus(uint32_t status) noexcept { m_status = static_cast<E_STATUS>(status); }
    void LoadSettings();
    bool PostDataToServer(const ByteBuffer& frame, ByteBuffer& response, bool carriesSecret);
    // One command: frame, post, attachment; false when no attachment came.
    bool Exchange(uint8_t group, uint8_t command, bool withPassCode, uint16_t wantedEntries, ByteBuffer& binary);
    void GetNumberOfFaxEntriesFromDevice();
    const uint8_t* GetAllDeviceFaxAddressEntries();
    bool AcceptReadAnswer(ByteBuffer& binary);
    void FillRecipients(const uint8_t* records, std::vector<SharedPtr<FAX_RECIPIENT>>& recipients) const;

    CKString m_deviceAddress;
    int32_t m_entryCount = -1;
    int32_t m_returnedCount = -1;
    ByteBuffer m_binaryAnswer;
    ByteBuffer m_passCodeBytes;
    BlowFish m_cipher;
    bool m_encrypted = false;
    E_STATUS m_status = STATUS_NO_ANSWER;
    uint32_t m_innerLength = 20;
    uint32_t m_payloadLength = 24;
    // Settings.
    bool m_haveCipherKey = false;
    ByteBuffer m_passCodeMask;
    CKString m_namespaceHost;
};
