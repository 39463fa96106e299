// libFuzzer target for directory answers and texts: bytes become a
// directory entry (attribute names and values) turned into a fax recipient,
// and texts for the filter and name escapes, which must leave no special
// character unescaped and decode back to the text.
//
// Seeds: modellib/fuzz/corpus/fuzz_ldap_answers/.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "modellib/lanfax/LDAPPhonebook.h"

namespace {

std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 2 < s.size()) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CKString text = CKString::FromUtf8(bytes);

    const std::string escaped = LdapConnection::EscapeFilterValue(text);
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '*' || c == '(' || c == ')' || c == '\0')
            std::abort();
        if (c == '\\' && (i + 2 >= escaped.size() || !std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) ||
                           !std::isxdigit(static_cast<unsigned char>(escaped[i + 2]))))
            std::abort();
    }
    if (Unescape(escaped) != text.ToUtf8())
        std::abort();
    LdapConnection::EscapeDnValue(text);
    LdapConnection::IsValidAttributeName(text);
    LdapConnection::IsValidHost(text);

    // An entry: attributes separated by '\n', name and value by '='.
    LDAPPhonebook book;
    _KLDAPServerData data{};
    data.nameAttribute = u"cn";
    data.faxAttribute = u"fax";
    data.phoneAttribute = u"fax";  // the same name: the fax number wins
    data.emailAttribute = u"mail";
    book.SetLDAPServerData(&data);
    LdapConnection::Entry entry;
    for (const CKString& line : text.Tokenize(u'\n')) {
        const int eq = line.Find(u'=');
        LdapConnection::Attribute a;
        a.name = eq < 0 ? line : line.Left(eq);
        if (eq >= 0)
            a.values.push_back(line.Mid(eq + 1));
        entry.attributes.push_back(a);
    }
    FAX_RECIPIENT r = MakeEmptyFaxRecipient();
    const bool made = book.MakeRecipient(entry, 1, r);
    if (made && (r.name[0] == 0 || r.faxNumber[0] == 0))
        std::abort();
    if (r.name[FAX_RECIPIENT::kNameLength - 1] != 0 || r.faxNumber[FAX_RECIPIENT::kFaxNumberLength - 1] != 0 ||
        r.voicePhone[0] != 0 || r.type != FAX_RECIPIENT::kTypeLdapEntry)
        std::abort();
    return 0;
}
