// The value numbers this folder writes are the vocabulary's.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "modellib/lanfax/LDAPPhonebook.h"
#include "modellib/vocabulary/ValueTable.h"

namespace {

// Collects the table as a map from value number to name. If a number came twice, the later row
// would replace the earlier one.
class Names : public ValueRowSink {
public:
    std::map<int32_t, std::string> byId;
    void AddValueRow(const ValueTableRow& row) override { byId[static_cast<int32_t>(row.valueEnum)] = row.name; }
};

}  // namespace

TEST(LanFaxVocabulary, ServerTypesAndRecipientTypesNameTheirValues) {
    Names names;
    // The dictionary writes into names, so the map holds nothing until AddAllEntries has run.
    ValDictionary dictionary(names);
    dictionary.AddAllEntries();
    // Pairs each constant with its literal name, so renumbering either the constants or the table
    // makes the test fail.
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
    // Looking up a missing number inserts an empty string, which then differs from the expected
    // name, so a missing row shows up as an ordinary mismatch with its number printed.
    for (const auto& [id, name] : expected)
        EXPECT_EQ(name, names.byId[id]) << id;
}
