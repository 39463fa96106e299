// The help location: the online address only from a configured https://
// endpoint; a configured folder by family and language.

#include <filesystem>

#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "workflow/tests/WorkflowFixture.h"

using namespace workflowtest;

namespace {

// Writes the value to the machine-wide part of the registry, under Configuration. The tests call
// it before Make, so the workflow finds the value when it is asked for the help location.
void Configure(const char16_t* name, const CKString& value) {
    User(plat::HKEY_LOCAL_MACHINE, CKString(u"PrinterDriver"))
        .StoreDataStringInHklmRegistry(CKString(u"Configuration"), CKString(name), false, value, false);
}

}  // namespace

TEST_F(WorkflowFixture, OnlineHelpOnlyFromAnHttpsEndpoint) {
    // Another scheme, an empty value and a bare host name must each give an empty help address.
    const struct {
        const char16_t* endpoint;
        bool online;
    } cases[] = {{u"https://help.example.test/", true}, {u"http://help.example.test", false}, {u"", false},
                 {u"help.example.test", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(CKString(c.endpoint).ToUtf8());
        Configure(u"HelpEndpoint", CKString(c.endpoint));
        TraditionalWorkflow& wf = Make();
        CKString help, configured;
        wf.GetHelpLocation(help, configured);
        if (c.online) {
            // The endpoint is configured with a trailing slash, and the address still has a single
            // slash before cgi-bin.
            const CKString expected = CKString(u"https://help.example.test/cgi-bin/printer.pl?APP=KDRV&Page=color&"
                                               u"Model=FAM_O2&PgName=driverhelp&FileName=unknown/");
            // Only the beginning is compared, because the address goes on with a part that names
            // the language. The %s must survive in it as a placeholder.
            EXPECT_EQ(help.Left(expected.GetLength()), expected);
            EXPECT_NE(help.Find(u"/%s&Language="), -1);
        } else {
            EXPECT_TRUE(help.IsEmpty()) << help.ToUtf8();
        }
        workflow.reset();
    }
}

TEST_F(WorkflowFixture, ConfiguredHelpFolderByFamilyAndLanguage) {
    std::string folder;
    ASSERT_EQ(plat::MapWindowsPath(u"C:\\Help", folder), 0u);
    // Only the en-us folder is created, under the family name FAM_O2.
    std::filesystem::create_directories(folder + "/FAM_O2/en-us");
    Configure(u"HelpFileUNCPath", CKString(u"C:\\Help"));
    TraditionalWorkflow& wf = Make();
    CKString help, configured;
    wf.GetHelpLocation(help, configured);
    EXPECT_EQ(configured, u"C:\\Help");
    const CKString language = TextResourceLoader::GetCurrentLanguage();
    // If the user's language has no folder, the path falls back to en-us. The exact path is
    // checked when that fallback applies or when en-us is the current language anyway.
    if (language == u"en-us" || !std::filesystem::exists(folder + "/FAM_O2/" + language.ToUtf8())) {
        EXPECT_EQ(help, u"C:\\Help\\FAM_O2\\en-us\\%s.html");
    }
    // A folder that is not there gives no help path.
    std::filesystem::remove_all(folder + "/FAM_O2");
    // The same workflow is asked again: the folder is looked up on each call, and the path from
    // the first call must not remain in help.
    wf.GetHelpLocation(help, configured);
    EXPECT_TRUE(help.IsEmpty());
}
