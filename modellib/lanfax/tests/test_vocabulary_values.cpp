// The value numbers this folder writes are the vocabulary's.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "modellib/lanfax/LDAPPhonebook.h"
#include "modellib/vocabulary/ValueTable.h"
#include "toolbox/env/TextResourceLoader.h"

namespace {

class Names : public ValueRowSink {
public:
    std::map<int32_t, std::string> byId;
    void AddValueRow(const ValueTableRow& row) override { byId[static_cast<int32_t>(row.valueEnum)] = row.name; }
};

}  // namespace

TEST(LanFaxVocabulary, ServerTypesAndRecipientTypesNameTheirValues) {
    Names names;
    ValDictionary dictionary(names);
    dictionary.AddAllEntries();
    const std::pair<int32_t, const char*> expected[] = {
        {LDAPPhonebook::kServerTypeExchange, "exchange"},
        {LDAPPhonebook::kServerTypeDomino, "domino"},
        {LDAPPhonebook::kServerTypeActiveDirectory, "active-directory"},
        {LDAPPhonebook::kServerTypeNetscape, "netscape"},
        {LDAPPhonebook::kServerTypeNetware, "netware"},
        {LDAPPhonebook::kServerTypeOther, "other"},
        {FAX_RECIPIENT::kTypePersonalGroup, "kdrv-priv-ui-lanfax-recipient-personal-group"},
        {FAX_RECIPIENT::kTypePersonalEntry, "kdrv-priv-ui-lanfax-recipient-personal-entry"},
        {FAX_RECIPIENT::kTypeSharedGroup, "kdrv-priv-ui-lanfax-recipient-shared-group"},
        {FAX_RECIPIENT::kTypeSharedEntry, "kdrv-priv-ui-lanfax-recipient-shared-entry"},
        {FAX_RECIPIENT::kTypeLdapEntry, "kdrv-priv-ui-lanfax-recipient-ldap-entry"},
    };
    for (const auto& [id, name] : expected)
        EXPECT_EQ(name, names.byId[id]) << id;
}

TEST(LanFaxVocabulary, EveryTextThePhoneBookAndTheDirectoryShowHasWording) {
    for (uint32_t id : {314u, 538u, 582u, 938u, 1004u, 1798u, 1872u, 2034u, 2155u, 2462u, 2995u, 3035u, 3148u, 3457u,
                        3605u, 3614u, 3808u, 4023u, 4324u, 3219u, 359u, 2778u, 4131u, 1090u, 559u})
        EXPECT_FALSE(TextResourceLoader::LoadStringW(id).IsEmpty()) << id;
    // The formatted ones take their arguments.
    for (uint32_t id : {314u, 538u, 1798u, 1872u, 2462u})
        EXPECT_NE(-1, TextResourceLoader::LoadStringW(id).Find(u"%s")) << id;
    for (uint32_t id : {4023u, 4324u})
        EXPECT_NE(-1, TextResourceLoader::LoadStringW(id).Find(u"%d")) << id;
}
