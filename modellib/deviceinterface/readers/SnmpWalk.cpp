#include "modellib/deviceinterface/readers/SnmpWalk.h"

namespace SnmpWalk {

std::vector<uint32_t> Components(const CKString& oid)
{
    std::vector<uint32_t> out;
    uint64_t n = 0;
    bool digit = false;
    bool first = true;
    for (char16_t c : oid.View()) {
        if (c >= u'0' && c <= u'9') {
            n = n * 10 + static_cast<uint64_t>(c - u'0');
            if (n > 0xFFFFFFFFull)
                return {};
            digit = true;
        } else if (c == u'.' && digit) {
            out.push_back(static_cast<uint32_t>(n));
            n = 0;
            digit = false;
        } else if (c == u'.' && first) {
            // a leading dot
        } else {
            return {};
        }
        first = false;
    }
    if (!digit)
        return {};
    out.push_back(static_cast<uint32_t>(n));
    return out;
}

int32_t LastComponent(const CKString& oid)
{
    const std::vector<uint32_t> parts = Components(oid);
    if (parts.size() < 2 || parts.back() > 0x7FFFFFFFu)
        return -1;
    return static_cast<int32_t>(parts.back());
}

bool IsDigitsAndDots(const CKString& text, int maxLength)
{
    if (text.IsEmpty() || text.GetLength() > maxLength)
        return false;
    char16_t previous = u'.';
    for (char16_t c : text.View()) {
        const bool dot = c == u'.';
        if (!dot && (c < u'0' || c > u'9'))
            return false;
        if (dot && previous == u'.')
            return false;
        previous = c;
    }
    return previous != u'.';
}

bool IsInside(const std::vector<uint32_t>& subtree, const std::vector<uint32_t>& oid)
{
    return !subtree.empty() && oid.size() > subtree.size() && std::equal(subtree.begin(), subtree.end(), oid.begin());
}

}  // namespace SnmpWalk
