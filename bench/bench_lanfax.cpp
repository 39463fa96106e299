// The LAN-fax directories against their anchors, in the same run:
// - a directory search for "Smith" (StartTLS, anonymous, four attributes,
//   1000 of 1,200 entries) through LDAPPhonebook::SearchLDAPPhonebook against
//   the same connection, bind and search by libldap's ldap_search_ext_s with
//   every value walked; goal: at most 1.25;
// - loading a full phone book (1,000 records, 100 of them groups) through
//   PhonebookDB::LoadPhonebook against reading the same rows from SQLite
//   into the same records; goal: at most 1.0.

#include <ldap.h>
#include <sqlite3.h>

#include "bench_support.h"
#include "modellib/lanfax/LDAPPhonebook.h"
#include "modellib/lanfax/PhonebookDB.h"
#include "modellib/lanfax/tests/slapd_fixture.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

// The printer and port names together form the registry key under which World stores the LDAP
// settings. BM_SearchLDAPPhonebook passes the same pair, so both uses must stay in step or the
// search finds no server.
constexpr const char16_t* kPrinter = u"Bench Fax";
constexpr const char16_t* kPort = u"IP_10.0.0.9";

// Shared fixture for all four benchmarks. The root is declared first, so it exists before the
// constructor body writes to the registry and is destroyed after the other members.
struct World {
    plat::ScopedKovraRoot root;
    std::unique_ptr<slapdfix::Slapd> server;
    std::string folder;
    std::string book;
    std::string database;
    ScriptedUiPrompts prompts;

    World() {
        // libldap reads this variable when it first initialises, so it is set before anything
        // else. It keeps the machine's own ldap.conf and user settings from changing either side
        // of the comparison.
        setenv("LDAPNOINIT", "1", 1);
        UiPrompts::SetCurrent(&prompts);
        folder = slapdfix::Scratch("bench-books");
        // The server has to exist before the settings below are stored, because its address and
        // port are read from it.
        server = std::make_unique<slapdfix::Slapd>(slapdfix::Persona{}, "bench");
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\utility\\ldap",
                                                         plat::KEY_ALL_ACCESS);
        key.SetStringValue(u"TrustedCAFile", CKString::FromUtf8(slapdfix::Certificates::Get().CaFile()));
        User user(u"PrinterDriver");
        const CKString reg = KovraUtilities::CombinePrinterNameAndPortIntoRegistryKey(kPrinter, kPort);
        user.StoreUserDataStringInRegistry(reg, u"KLDAPPriIP", true, CKString::FromUtf8(server->Address()), true);
        user.StoreUserDataLongInRegistry(reg, u"KLDAPPriPort", true, server->Port(), true);
        // The search root and the four attribute names repeat the literals in
        // BM_ldap_search_ext_s. Changing them in one place only would make the two sides fetch
        // different data.
        user.StoreUserDataStringInRegistry(reg, u"KLDAPDirRoot", true, u"dc=example,dc=test", true);
        user.StoreUserDataStringInRegistry(reg, u"KLDAPAttribName", true, u"cn", true);
        user.StoreUserDataStringInRegistry(reg, u"KLDAPAttribEmail", true, u"mail", true);
        user.StoreUserDataStringInRegistry(reg, u"KLDAPAttribPhone", true, u"telephoneNumber", true);
        user.StoreUserDataStringInRegistry(reg, u"KLDAPAttribFax", true, u"facsimileTelephoneNumber", true);
        MakeBooks();
    }

    // Writes the same 1000 records to a phone book and to an SQLite table, so that the two load
    // benchmarks read equal content. It needs the folder to be set already.
    void MakeBooks() {
        book = folder + "/full.kpb";
        database = folder + "/full.sqlite";
        PhonebookDB db;
        db.Initialize(nullptr, CKString(), false);
        db.CreatePhonebook(CKString::FromUtf8(book), true);
        sqlite3* sql = nullptr;
        sqlite3_open(database.c_str(), &sql);
        // The BEGIN at the end opens one transaction that lasts until the COMMIT after the loop,
        // which spares a disk commit for each of the 1000 inserts.
        sqlite3_exec(sql,
                     "CREATE TABLE records(id INTEGER PRIMARY KEY, type INTEGER, name TEXT, fax TEXT, org TEXT, "
                     "voice TEXT, email TEXT, mailbox INTEGER); BEGIN;",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(sql, "INSERT INTO records VALUES(?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
        for (int i = 0; i < 1000; ++i) {
            // Indexes 0 to 899 become persons and 900 to 999 groups: 899 gives "Person 899", 900
            // gives "Group 900".
            const bool group = i >= 900;
            char name[32], fax[32], email[64];
            std::snprintf(name, sizeof name, group ? "Group %03d" : "Person %03d", i);
            // For a group the format is empty, so the surplus argument is ignored and the buffer
            // holds an empty string. For a person the index is padded to four digits, so 42 ends
            // in 0042.
            std::snprintf(fax, sizeof fax, group ? "" : "+1 555 %04d", i);
            std::snprintf(email, sizeof email, group ? "" : "person%03d@example.com", i);
            if (group) {
                CKString g = CKString::FromUtf8(name);
                db.AddGroup(g, nullptr, false);
            } else {
                db.AddEntry(CKString::FromUtf8(name), CKString::FromUtf8(fax), u"Example Works", u"+1 555 0000",
                            CKString::FromUtf8(email), u"7", false);
            }
            // Ids run from 1 to 1000 in insertion order, which is the order BM_SqliteRows asks
            // for. Type 2 marks a group there and type 1 a person.
            sqlite3_bind_int(insert, 1, i + 1);
            sqlite3_bind_int(insert, 2, group ? 2 : 1);
            // SQLITE_TRANSIENT makes SQLite take its own copy, since the buffers live only for
            // this pass of the loop.
            sqlite3_bind_text(insert, 3, name, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, fax, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, group ? "" : "Example Works", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, group ? "" : "+1 555 0000", -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, email, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 8, group ? 0 : 7);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(sql, "COMMIT;", nullptr, nullptr, nullptr);
        sqlite3_close(sql);
        db.ClosePhonebook();
    }
};

// Built on the first call. main makes that call before the benchmarks run, which keeps the server
// start and the writing of the books out of the timings.
World& TheWorld() {
    static World world;
    return world;
}

void BM_SearchLDAPPhonebook(benchmark::State& state) {
    World& w = TheWorld();
    int32_t n = 0;
    benchsupport::Time(state, "SearchLDAPPhonebook", [&] {
        // The phonebook object is made inside the timed body, just as the anchor opens its own
        // connection on every pass.
        LDAPPhonebook book(nullptr, kPrinter, kPort);
        FaxRecipientList list;
        n = book.SearchLDAPPhonebook(u"Smith", list);
        benchmark::DoNotOptimize(list.data());
    });
    // Tests the value returned by the last pass, not the list's size, so that a failed search
    // cannot pass for a fast one. The figure is one above the limit of 1000 that the anchor
    // requests.
    if (n != 1001)
        state.SkipWithError("the search did not answer 1001");
    (void)w;
}

void BM_ldap_search_ext_s(benchmark::State& state) {
    World& w = TheWorld();
    const std::string uri = "ldap://" + w.server->Address() + ":" + std::to_string(w.server->Port());
    const std::string ca = slapdfix::Certificates::Get().CaFile();
    size_t values = 0;
    benchsupport::Time(state, "ldap_search_ext_s", [&] {
        LDAP* ld = nullptr;
        ldap_initialize(&ld, uri.c_str());
        int version = LDAP_VERSION3, demand = LDAP_OPT_X_TLS_DEMAND, fresh = 0;
        ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
        ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
        ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &demand);
        ldap_set_option(ld, LDAP_OPT_X_TLS_CACERTFILE, ca.c_str());
        // Builds a new client TLS context (0 means not a server) from the options set so far, so
        // it must follow the certificate options and precede StartTLS.
        ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &fresh);
        ldap_start_tls_s(ld, nullptr, nullptr);
        // A null name with an empty password is an anonymous simple bind.
        berval empty{0, nullptr};
        ldap_sasl_bind_s(ld, nullptr, LDAP_SASL_SIMPLE, &empty, nullptr, nullptr, nullptr);
        char a0[] = "cn", a1[] = "mail", a2[] = "telephoneNumber", a3[] = "facsimileTelephoneNumber";
        char* attrs[] = {a0, a1, a2, a3, nullptr};
        LDAPMessage* result = nullptr;
        ldap_search_ext_s(ld, "dc=example,dc=test", LDAP_SCOPE_SUBTREE, "(cn=Smith*)", attrs, 0, nullptr, nullptr,
                          nullptr, 1000, &result);
        // Reset on each pass, so the sum covers one search. It adds up value lengths in bytes, not
        // the number of values.
        values = 0;
        for (LDAPMessage* e = ldap_first_entry(ld, result); e; e = ldap_next_entry(ld, e)) {
            BerElement* ber = nullptr;
            // libldap allocates each attribute name and each value array separately, and the
            // caller frees both, with different functions.
            for (char* a = ldap_first_attribute(ld, e, &ber); a; a = ldap_next_attribute(ld, e, ber)) {
                if (berval** v = ldap_get_values_len(ld, e, a)) {
                    for (size_t i = 0; v[i]; ++i)
                        values += v[i]->bv_len;
                    ldap_value_free_len(v);
                }
                ldap_memfree(a);
            }
            // The 0 frees only the cursor and leaves its buffer alone, because that belongs to the
            // result message released below.
            if (ber)
                ber_free(ber, 0);
        }
        ldap_msgfree(result);
        ldap_unbind_ext_s(ld, nullptr, nullptr);
        benchmark::DoNotOptimize(values);
    });
}

void BM_LoadPhonebook(benchmark::State& state) {
    World& w = TheWorld();
    size_t n = 0;
    benchsupport::Time(state, "LoadPhonebook", [&] {
        PhonebookDB db;
        db.Initialize(nullptr, CKString(), false);
        db.OpenPhonebook(CKString::FromUtf8(w.book), true);
        FaxRecipientList list;
        db.SetPhonebookFilter(CKString());
        db.LoadPhonebook(list, true);
        n = list.size();
        benchmark::DoNotOptimize(list.data());
    });
    // Expects all 900 persons and 100 groups that MakeBooks wrote.
    if (n != 1000)
        state.SkipWithError("the book did not load whole");
}

// Anchor for LoadPhonebook: opening the database, reading the rows and filling the same record
// type are all timed.
void BM_SqliteRows(benchmark::State& state) {
    World& w = TheWorld();
    size_t n = 0;
    benchsupport::Time(state, "sqlite rows", [&] {
        sqlite3* sql = nullptr;
        sqlite3_open_v2(w.database.c_str(), &sql, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(sql, "SELECT id, type, name, fax, org, voice, email, mailbox FROM records ORDER BY id", -1,
                           &select, nullptr);
        FaxRecipientList list;
        list.reserve(200);
        while (sqlite3_step(select) == SQLITE_ROW) {
            SharedPtr<FAX_RECIPIENT> r(new FAX_RECIPIENT(MakeEmptyFaxRecipient()));
            r->id = sqlite3_column_int(select, 0);
            const bool group = sqlite3_column_int(select, 1) == 2;
            // The pointer from SQLite lasts only until the next step, so a row's fields are filled
            // before the loop moves on. No text column is NULL, as MakeBooks binds every one.
            auto text = [&](int column) {
                return CKString::FromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, column)));
            };
            // Group names are put in brackets, so "Group 900" becomes "[Group 900]".
            CopyToFaxRecipientField(r->name, FAX_RECIPIENT::kNameLength, group ? u"[" + text(2) + u"]" : text(2));
            CopyToFaxRecipientField(r->faxNumber, FAX_RECIPIENT::kFaxNumberLength, text(3));
            CopyToFaxRecipientField(r->organization, FAX_RECIPIENT::kOrganizationLength, text(4));
            CopyToFaxRecipientField(r->voicePhone, FAX_RECIPIENT::kVoicePhoneLength, text(5));
            CopyToFaxRecipientField(r->email, FAX_RECIPIENT::kEmailLength, text(6));
            r->mailbox = sqlite3_column_int(select, 7);
            r->type = group ? FAX_RECIPIENT::kTypePersonalGroup : FAX_RECIPIENT::kTypePersonalEntry;
            list.push_back(r);
        }
        sqlite3_finalize(select);
        sqlite3_close(sql);
        n = list.size();
        benchmark::DoNotOptimize(list.data());
    });
    if (n != 1000)
        state.SkipWithError("the rows did not load whole");
}

// Wall time is used because a search spends part of its time waiting for the server, which this
// thread's CPU time would not show.
BENCHMARK(BM_SearchLDAPPhonebook)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ldap_search_ext_s)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadPhonebook)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SqliteRows)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    if (!TheWorld().server->Ready()) {
        std::fprintf(stderr, "bench_lanfax: slapd did not start\n");
        return 1;
    }
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    // The names must match the strings given to benchsupport::Time exactly, as they identify the
    // recorded results.
    benchsupport::PrintRatio("SearchLDAPPhonebook", "ldap_search_ext_s", 2, 1.25);
    benchsupport::PrintRatio("LoadPhonebook", "sqlite rows", 1, 1.0);
    // The prompts object belongs to the static World, which is destroyed after main returns, so
    // the global pointer is cleared first.
    UiPrompts::SetCurrent(nullptr);
    return 0;
}
