#pragma once
// USBStatus: the status protocol of a USB printer, an XML (SOAP) request
// and answer in small packets over the bulk end points of the printer's
// still-image interface.
//
// The printer behind a port: the spooler's port record names its device in
// the value "Device" (the printer interface's name, "lp0") of its key
// "Monitors\<monitor>\Ports\<port>" below the spooler's HKLM key
// "SYSTEM\CurrentControlSet\Control\Print". The status pipes are the
// first bulk OUT (write) and the first bulk IN (read) end point of the last
// still-image interface (class 06) of the same USB device, driven through
// usbfs (DEV/bus/usb/BBB/DDD) unless a test supplies its own pipes.
//
// Packet: 0x78, version 1, last-packet flag, 0 (0..2 accepted when
// received), payload length, 1, message kind (2 = XML request), all 16-bit
// fields big-endian; then the payload. Sent payloads are at most 4,096 bytes
// a packet. Every length the device gives is checked against the bytes it
// sends; an answer is capped (kMaximumAnswerSize, kMaximumFileAnswerSize).

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/core/CKString.h"

// One direction of the status pipes.
class USBStatusPipe {
public:
    virtual ~USBStatusPipe() = default;
    // Bytes moved, or -1.
    virtual ssize_t Write(const uint8_t* bytes, size_t length) = 0;
    virtual ssize_t Read(uint8_t* bytes, size_t length) = 0;
};

// Where the status pipes of a printer are.
struct USBStatusEndpoints {
    std::string deviceDir;
    int busNumber = 0;
    int deviceNumber = 0;
    int interfaceNumber = 0;
    uint8_t outEndpoint = 0;
    uint8_t inEndpoint = 0;
};

class USBStatus {
public:
    enum : int {
        USB_STATUS_SUCCESS = 0,
        USB_STATUS_NO_DEVICE_FOR_PORT = 15000,
        USB_STATUS_NO_MEMORY = 15001,
        USB_STATUS_READ_FAILED = 15002,
        USB_STATUS_BAD_HEADER = 15003,
        USB_STATUS_DOES_NOT_FIT = 15004,
        USB_STATUS_WRITE_FAILED = 15005,
        USB_STATUS_PIPES_NOT_OPEN = 15007,
        USB_STATUS_NO_DEVICE_SETUP = 15008,
    };

    struct packetheader {
        uint8_t marker = kMarker;
        uint8_t version = kVersion;
        uint8_t lastPacket = 1;
        uint8_t reserved = 0;
        uint16_t length = 0;
        uint16_t one = 1;
        uint16_t kind = kKindXmlRequest;
    };

    static constexpr uint8_t kMarker = 0x78;
    static constexpr uint8_t kVersion = 1;
    static constexpr uint16_t kKindXmlRequest = 2;
    static constexpr size_t kHeaderSize = 10;
    static constexpr size_t kMaximumPayload = 4096;
    static constexpr size_t kMaximumFilePacketPayload = 4146;
    static constexpr size_t kRequestBufferSize = 500;
    static constexpr size_t kMaximumAnswerSize = 1024 * 1024;
    static constexpr size_t kMaximumFileAnswerSize = 64u * 1024 * 1024;
    static constexpr const char16_t* kPortsKeyFormat =
        u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\%s\\Ports\\%s";
    static constexpr const char16_t* kDeviceValue = u"Device";

    using PipeFactory = std::function<bool(const USBStatusEndpoints& where, std::unique_ptr<USBStatusPipe>& write,
                                           std::unique_ptr<USBStatusPipe>& read)>;
    // Test seam: null restores the usbfs pipes.
    static void SetPipeFactoryForTesting(PipeFactory factory);

    USBStatus();
    ~USBStatus();
    USBStatus(const USBStatus&) = delete;
    USBStatus& operator=(const USBStatus&) = delete;

    int FindStatusEndPointFromPrinterPort(const CKString& portName);
    // answer: the caller's buffer of length characters; length comes back as
    // the answer's byte count plus one (15004 when the buffer is too small).
    int RequestXML(const CKString& body, char16_t* answer, uint32_t& length);
    int RequestXMLToFile(const CKString& body, const CKString& filePath);

    // Uses the given pipes as the status pipes (tests and fuzzing).
    void AttachPipesForTesting(std::unique_ptr<USBStatusPipe> write, std::unique_ptr<USBStatusPipe> read) {
        m_writePipe = std::move(write);
        m_readPipe = std::move(read);
    }

    // Pieces with rules of their own (public for their tests and fuzzing).
    static std::vector<uint8_t> EncodeHeader(const packetheader& header);
    // 15003 for a malformed header, else 0 and the fields.
    static int DecodeHeader(const uint8_t* bytes, packetheader& header);
    // The status end points of a USB device folder; false when it has none.
    static bool FindStatusEndpoints(const std::string& deviceDir, USBStatusEndpoints& where);

private:
    int WriteRequest(const uint8_t* bytes, size_t length, uint16_t kind);
    int ReadHeader(packetheader& header);
    int ReadExactly(uint8_t* bytes, size_t length);
    int SendXmlRequest(const CKString& body);

    std::unique_ptr<USBStatusPipe> m_writePipe;
    std::unique_ptr<USBStatusPipe> m_readPipe;
};
