#include "platform/os/OsVersion.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win/Text.h"

namespace plat {

namespace {

std::mutex g_profileLock;
std::optional<OsVersionInfo> g_profile;

bool ParseNumber(std::string_view text, uint32_t& out) {
    if (text.empty() || text.size() > 9)
        return false;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    out = value;
    return true;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

bool ParseOsVersionProfile(const std::string& text, OsVersionInfo& out) {
    OsVersionInfo info;
    std::string_view rest(text);
    std::vector<std::string_view> fields;
    while (true) {
        const size_t semi = rest.find(';');
        fields.push_back(Trim(rest.substr(0, semi)));
        if (semi == std::string_view::npos)
            break;
        rest.remove_prefix(semi + 1);
    }
    // The version numbers.
    std::string_view version = fields[0];
    uint32_t parts[3] = {0, 0, 0};
    size_t count = 0;
    while (count < 3) {
        const size_t dot = version.find('.');
        if (!ParseNumber(version.substr(0, dot), parts[count]))
            return false;
        ++count;
        if (dot == std::string_view::npos)
            break;
        version.remove_prefix(dot + 1);
        if (count == 3)
            return false;
    }
    if (count < 2)
        return false;
    info.majorVersion = parts[0];
    info.minorVersion = parts[1];
    info.buildNumber = count == 3 ? parts[2] : 0;
    size_t next = 1;
    if (next < fields.size()) {
        const std::string_view kind = fields[next];
        if (kind == "workstation" || kind.empty())
            info.productType = VER_NT_WORKSTATION, ++next;
        else if (kind == "server")
            info.productType = VER_NT_SERVER, ++next;
        else if (kind == "dc")
            info.productType = VER_NT_DOMAIN_CONTROLLER, ++next;
    }
    if (next < fields.size()) {
        const std::string_view arch = fields[next];
        if (arch == "x64")
            info.processorArchitecture = PROCESSOR_ARCHITECTURE_AMD64, ++next;
        else if (arch == "x86")
            info.processorArchitecture = PROCESSOR_ARCHITECTURE_INTEL, ++next;
        else if (arch == "ia64")
            info.processorArchitecture = PROCESSOR_ARCHITECTURE_IA64, ++next;
    }
    if (next < fields.size()) {
        info.servicePack = Utf8ToUtf16(fields[next]);
        ++next;
    }
    if (next < fields.size())
        return false;
    // "Service Pack N" gives the service-pack number too.
    constexpr std::u16string_view kServicePack = u"Service Pack ";
    if (info.servicePack.rfind(kServicePack, 0) == 0) {
        const std::u16string digits = info.servicePack.substr(kServicePack.size());
        if (!digits.empty() && digits.size() < 4 && digits.find_first_not_of(u"0123456789") == std::u16string::npos)
            for (char16_t c : digits)
                info.servicePackMajor = static_cast<uint16_t>(info.servicePackMajor * 10 + (c - u'0'));
    }
    out = info;
    return true;
}

OsVersionInfo GetOsVersion() {
    {
        std::lock_guard<std::mutex> lock(g_profileLock);
        if (g_profile)
            return *g_profile;
    }
    OsVersionInfo info;
    if (const char* text = std::getenv("KOVRA_OS_VERSION"); text && *text)
        ParseOsVersionProfile(text, info);
    return info;
}

void SetOsVersionProfile(const OsVersionInfo& info) {
    std::lock_guard<std::mutex> lock(g_profileLock);
    g_profile = info;
}

void ResetOsVersionProfile() {
    std::lock_guard<std::mutex> lock(g_profileLock);
    g_profile.reset();
}

}  // namespace plat
