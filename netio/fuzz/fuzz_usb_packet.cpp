// The USB status protocol's answer reader on arbitrary bytes from the
// device: packet headers, payload lengths, reassembly into the caller's
// buffer (small and large) and into a file; and the IEEE 1284 device-ID
// model reader.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "netio/discovery/USBStatus.h"
#include "netio/discovery/USBUtilities.h"

namespace {

// The device's bytes, handed out in the pieces asked for; writes vanish.
class MemoryPipe : public USBStatusPipe {
public:
    MemoryPipe(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    ssize_t Write(const uint8_t*, size_t length) override { return static_cast<ssize_t>(length); }
    ssize_t Read(uint8_t* bytes, size_t length) override {
        const size_t n = std::min(length, m_size - m_position);
        std::copy(m_data + m_position, m_data + m_position + n, bytes);
        m_position += n;
        return static_cast<ssize_t>(n);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint32_t sizes[] = {1, 16, 5000};
    for (uint32_t given : sizes) {
        USBStatus status;
        status.AttachPipesForTesting(std::make_unique<MemoryPipe>(data + 1, size - 1),
                                     std::make_unique<MemoryPipe>(data + 1, size - 1));
        std::vector<char16_t> buffer(given);
        uint32_t length = given;
        if (status.RequestXML(u"<q/>", buffer.data(), length) == 0 && buffer[length - 1] != u'\0')
            std::abort();
    }
    if (data[0] & 1) {
        static const std::string file = [] {
            char pattern[] = "/tmp/kovra-fuzz-usb-XXXXXX";
            if (!mkdtemp(pattern))
                std::abort();
            return std::string(pattern) + "/answer.xml";
        }();
        USBStatus status;
        status.AttachPipesForTesting(std::make_unique<MemoryPipe>(data + 1, size - 1),
                                     std::make_unique<MemoryPipe>(data + 1, size - 1));
        status.RequestXMLToFile(u"<q/>", CKString(file.c_str()));
    }
    USBUtilities::ModelFromDeviceId(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
