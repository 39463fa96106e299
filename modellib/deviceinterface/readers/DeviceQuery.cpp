#include "modellib/deviceinterface/readers/DeviceQuery.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "netio/http/KHttp.h"
#include "platform/threads/Thread.h"
#include "toolbox/env/User.h"

namespace DeviceQuery {

namespace {

std::string_view View(const ByteBuffer& bytes)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

CKString Encoded(CKString text)
{
    KHttp::UnderscoreEncodeStringForUseAsUrlParameter(text);
    return text;
}

}  // namespace

CKString AttributeQuery(const CKString& language, const CKString& requestedAttributes)
{
    CKString user, domain;
    User::GetCurrentUserName(user);
    User::GetCurrentUsersDomain(domain);
    CKString path;
    path.Format(u"get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=%s&document-format=%s"
                u"&job-originating-user-name=%s&job-originating-user-domain=%s&requested-attributes=",
                Encoded(language).c_str(), Encoded(CKString(u"application/octet-stream")).c_str(),
                Encoded(user).c_str(), Encoded(domain).c_str());
    return path + requestedAttributes;
}

bool Fetch(plat::Event* stopEvent, const CKString& host, const CKString& path, bool retry, ByteBuffer& answer,
           int* attempts)
{
    answer.clear();
    if (host.IsBlank())
        return false;
    const int tries = retry ? 2 : 1;
    for (int i = 0; i < tries; ++i) {
        if (stopEvent && stopEvent->IsSet())
            return false;
        KHttp http(stopEvent, retry ? kRetryTimeoutMs : kSingleTimeoutMs, KHttp::ProgressCallback());
        http.SetMaximumResponseSize(kMaximumAnswerSize);
        if (attempts)
            ++*attempts;
        ByteBuffer bytes;
        if (http.DownloadHttpContent(host, path, bytes, true, nullptr, nullptr) && !bytes.empty()) {
            answer = std::move(bytes);
            return true;
        }
    }
    return false;
}

bool IsDeviceAnswer(const ByteBuffer& answer)
{
    return View(answer).find("<GetPrinterElementsResponse") != std::string_view::npos;
}

ByteBuffer StripCreationTime(const ByteBuffer& answer)
{
    static constexpr std::string_view kOpen = "<date-time-at-creation syntax";
    static constexpr std::string_view kClose = "</date-time-at-creation>";
    const std::string_view text = View(answer);
    const size_t open = text.find(kOpen);
    if (open == std::string_view::npos)
        return answer;
    const size_t close = text.find(kClose, open);
    if (close == std::string_view::npos)
        return answer;
    ByteBuffer out;
    out.appendLpbyte(answer.data(), open);
    const size_t rest = close + kClose.size();
    out.appendLpbyte(answer.data() + rest, answer.size() - rest);
    return out;
}

}  // namespace DeviceQuery
