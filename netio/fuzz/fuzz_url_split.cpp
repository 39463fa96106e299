// URL handling of the HTTP and cloud clients on arbitrary UTF-8 text: the
// full-URL split, the service-URL split, the path escaping and the
// underscore encodings. The split host never holds a "/", and an escaped
// path never holds a blank, a control character or a non-ASCII character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "netio/cloud/KCloudPrintAPI.h"
#include "netio/common/IPAddress.h"
#include "netio/http/KHttp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CKString url = CKString::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    CKString host, path;
    KHttp::SplitFullUrlIntoParts(url, host, path);
    if (host.Find(u'/') >= 0)
        std::abort();
    CKString escaped = path;
    if (KHttp::EncodeUrlPathAndExtraInfo(host.IsEmpty() ? CKString(u"h") : host, KHttp::HTTP_PROTOCOL_HTTPS,
                                         escaped)) {
        for (int i = 0; i < escaped.GetLength(); ++i) {
            const char16_t c = escaped[i];
            if (c <= 0x20 || c >= 0x7F)
                std::abort();
        }
    }
    CKString value = url;
    KHttp::UnderscoreEncodeStringForUseAsUrlParameter(value);
    KHttp::ConvertUnderscoreEncodingToPercentEncoding(value);
    CIPAddress::WrapIPv6URLIfNeeded(&host);
    CKString wrappedUrl = url;
    CIPAddress::WrapIPv6URLIfNeeded(&wrappedUrl);
    CKString serviceHost, servicePath;
    KCloudPrintAPI::SplitServiceURL(url, serviceHost, servicePath);
    KCloudPrintAPI::PercentEncodeComponent(url);
    return 0;
}
