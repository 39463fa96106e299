// The fax address-book answer parser on arbitrary bytes: the multipart
// answer, the frame checks (both modes; the encrypted one under a test key)
// and the recipient records. The first byte picks the mode (bit 0) and
// whether the rest is a whole answer or only the binary frame, which is then
// wrapped in a fixed multipart answer (bit 1).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "netio/fax/KQuillmarsh.h"
#include "platform/registry/Registry.h"
#include "toolbox/persist/RegistryKey.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A store of its own: the fuzzer never reads or writes the user's.
    char pattern[] = "/tmp/kovra-fuzz-fax-XXXXXX";
    if (!mkdtemp(pattern))
        std::abort();
    setenv("KOVRA_ROOT", pattern, 1);
    const uint8_t key[7] = {1, 2, 3, 4, 5, 6, 7};
    RegistryKey k = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, KQuillmarsh::kSettingsKey,
                                                   plat::KEY_ALL_ACCESS);
    k.SetBytesValue(KQuillmarsh::kCipherKeyValue, key, sizeof key);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool encrypted = data[0] & 1;
    ByteBuffer response;
    if (data[0] & 2) {
        static const std::string head =
            "--b\r\nContent-Type: application/xop+xml; charset=utf-8; type=\"application/soap+xml\"\r\n\r\n"
            "<x:AioCmdBinResponse><xop:Include href=\"cid:id01\"/></x:AioCmdBinResponse>\r\n--b\r\n"
            "Content-Id: <id01>\r\n\r\n";
        response.appendLpbyte(reinterpret_cast<const uint8_t*>(head.data()), head.size());
        response.appendLpbyte(data + 1, size - 1);
        response.appendLpbyte(reinterpret_cast<const uint8_t*>("\r\n--b--"), 7);
    } else {
        response.appendLpbyte(data + 1, size - 1);
    }
    KQuillmarsh q(u"device", encrypted);
    std::vector<SharedPtr<FAX_RECIPIENT>> recipients;
    q.ParseAddressBookAnswer(response, recipients);
    if (recipients.size() > KQuillmarsh::kMaximumRecipients)
        std::abort();
    for (const auto& r : recipients) {
        if (r->name[FAX_RECIPIENT::kNameLength - 1] != 0 || r->faxNumber[FAX_RECIPIENT::kFaxNumberLength - 1] != 0)
            std::abort();
    }
    ByteBuffer binary;
    KQuillmarsh::GetByteBufferFromResponse(response, binary);
    return 0;
}
