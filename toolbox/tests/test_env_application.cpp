// The calling application: its path, names, version and description, and
// the applications recognised by name.

#include <gtest/gtest.h>

#include "platform/os/FileVersion.h"
#include "test_env_support.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/OperatingSystem.h"

using envtest::EnvVar;
using envtest::Linux;

TEST(Application, ThisProcessIsTheApplication) {
    Application application;
    CKString expected = envtest::Windows(envtest::SelfPath());
    expected.MakeLower();
    EXPECT_EQ(expected, application.GetCallingApplicationPathAndFilename());
    EXPECT_EQ(expected, application.GetCallingApplicationOrDllPathAndFilename());
    EXPECT_EQ(CKString(u"toolbox_tests"), application.GetCallingApplicationFilename());
    EXPECT_EQ(CKString(u"toolbox_tests"), application.GetCallingApplicationFilenameWithoutExtension());
    EXPECT_EQ(CKString(u"toolbox_tests"), application.GetCallingApplicationFilenameWithoutExtensionOrSpaces());
    EXPECT_TRUE(application.GetCallingApplicationOrDllVersionString().IsEmpty());
    EXPECT_TRUE(application.GetCallingApplicationDescription().IsEmpty());
    CKString name = u"stale", version = u"stale";
    EXPECT_TRUE(Application::GetApplicationNameAndVersionForKpif(name, version));
    EXPECT_EQ(CKString(u"toolbox_tests"), name);
    EXPECT_TRUE(version.IsEmpty());
    EXPECT_FALSE(Application::IsCallingApplicationTheBoundsCheckerTestApp());
    EXPECT_FALSE(Application::IsCallingApplicationUsingPhotoWizDll());
    EXPECT_FALSE(Application::DoesApplicationNeedCustomSizeRemovedFromPrintCapabilitiesXml());
}

TEST(Application, CleaningAndTheLibraryUnderRundll32) {
    const struct {
        const char16_t* text;
        const char16_t* clean;
        bool exe;
    } cases[] = {
        {u"\"C:\\Program Files\\Word\\WINWORD.EXE\" /n", u"c:\\program files\\word\\winword.exe", true},
        {u"  C:\\Tools\\App.exe.config.exe ", u"c:\\tools\\app.exe", true},
        {u" \"python3\" script.py ", u"python3 script.py", false},
        {u"", u"", false},
    };
    for (const auto& c : cases) {
        bool exe = !c.exe;
        EXPECT_EQ(CKString(c.clean), Application::CleanApplicationText(c.text, &exe)) << CKString(c.text).ToUtf8();
        EXPECT_EQ(c.exe, exe);
    }
    EXPECT_EQ(CKString(u"printui.dll,printuientry /p /n \"q\""),
              Application::GetRundll32Target(u"C:\\Windows\\System32\\RUNDLL32.EXE printui.dll,PrintUIEntry /p /n \"Q\""));
    EXPECT_TRUE(Application::GetRundll32Target(u"rundll32.exe").IsEmpty());
}

TEST(Application, TranslationChoice) {
    const struct {
        std::vector<uint32_t> table;
        uint16_t user;
        uint32_t chosen;
    } cases[] = {
        {{0x04B00409}, 0x0407, 0x04B00409},
        {{0x04B00409, 0x04E40407}, 0x0407, 0x04E40407},
        {{0x04B00409, 0x04E40807}, 0x0407, 0x04E40807},  // same primary language
        {{0x04B00407, 0x04E40807}, 0x0407, 0x04B00407},  // the first one is already German
        {{0x04B00409, 0x04E4040C}, 0x0407, 0x04B00409},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.chosen, Application::ChooseTranslation(c.table.data(), c.table.size(), c.user));
    EXPECT_EQ(0u, Application::ChooseTranslation(nullptr, 0, 0x0409));
}

TEST(Application, DescriptionFromTheVersionBlock) {
    plat::ScopedKovraRoot root;
    EnvVar all("LC_ALL", "en_US.UTF-8");
    ASSERT_TRUE(OperatingSystem::CreateDirectoryW(u"C:\\Apps"));
    struct FileCase {
        const char16_t* file;
        plat::FileVersionRecord record;
        const char16_t* description;  // null: throws
    };
    auto table = [](uint16_t language, uint16_t codePage,
                    std::vector<std::pair<std::u16string, std::u16string>> strings) {
        return plat::VersionStringTable{language, codePage, std::move(strings)};
    };
    std::vector<FileCase> cases(6);
    cases[0] = {u"C:\\Apps\\english.exe", {}, u"English Editor"};
    cases[0].record.stringTables = {table(0x0409, 1252, {{u"FileDescription", u"English Editor"}})};
    cases[1] = {u"C:\\Apps\\german.exe", {}, u"Textverarbeitung"};
    cases[1].record.stringTables = {table(0x0407, 1252, {{u"FileDescription", u"Textverarbeitung"}})};
    cases[1].record.translations = {{0x0407, 1252}};
    cases[2] = {u"C:\\Apps\\product.exe", {}, u"Produkt"};
    cases[2].record.stringTables = {table(0x0407, 1252, {{u"ProductName", u"Produkt"}, {u"InternalName", u"intern"}})};
    cases[2].record.translations = {{0x0407, 1252}};
    cases[3] = {u"C:\\Apps\\internal.exe", {}, u"intern"};
    cases[3].record.stringTables = {table(0x0407, 1252, {{u"InternalName", u"intern"}})};
    cases[3].record.translations = {{0x0407, 1252}};
    cases[4] = {u"C:\\Apps\\nothing.exe", {}, nullptr};
    cases[4].record.stringTables = {table(0x0407, 1252, {{u"Comments", u"x"}})};
    cases[4].record.translations = {{0x0407, 1252}};
    cases[5] = {u"C:\\Apps\\notable.exe", {}, nullptr};
    cases[5].record.stringTables = {table(0x0407, 1252, {{u"FileDescription", u"y"}})};
    Application application;
    for (const FileCase& c : cases) {
        const std::string path = Linux(c.file);
        envtest::WriteFile(path);
        plat::RegisterFileVersion(path, c.record);
        if (c.description)
            EXPECT_EQ(CKString(c.description), application.GetCallingApplicationDescription(c.file));
        else
            EXPECT_THROW(application.GetCallingApplicationDescription(c.file), ExceptionApplicationFailure);
        plat::UnregisterFileVersion(path);
    }
    EXPECT_THROW(application.GetCallingApplicationDescription(CKString()), ExceptionApplicationFailure);
    // A file without a block: the application's (which has none either).
    envtest::WriteFile(Linux(u"C:\\Apps\\plain.exe"));
    EXPECT_TRUE(application.GetCallingApplicationDescription(u"C:\\Apps\\plain.exe").IsEmpty());
}

TEST(Application, ApplicationsByName) {
    EXPECT_EQ(Application::EXPLORER_CONTEXT_NOT_EXPLORER, Application::GetDriverDefaultsContext(u"winword.exe", true));
    EXPECT_EQ(Application::EXPLORER_CONTEXT_NOT_EXPLORER, Application::GetDriverDefaultsContext(u"MMC.EXE", true));
    EXPECT_EQ(Application::EXPLORER_CONTEXT_NONE, Application::GetDriverDefaultsContext(u"mmc.exe", true));
    EXPECT_EQ(Application::EXPLORER_CONTEXT_NONE, Application::GetDriverDefaultsContext(u"explorer.exe", false));
    EXPECT_EQ(Application::EXPLORER_CONTEXT_NOT_EXPLORER, Application::GetDriverDefaultsContext(false));

    for (const char16_t* name : {u"acrobat.exe", u"AcroRd32.exe", u"ACRORD64.EXE"})
        EXPECT_TRUE(Application::IsApplicationFromAdobeAcrobatFamily(name));
    EXPECT_FALSE(Application::IsApplicationFromAdobeAcrobatFamily(u"acrord32.exe.bak"));
    EXPECT_TRUE(Application::IsApplicationMicrosoftWord(u"WinWord.EXE"));
    EXPECT_FALSE(Application::IsApplicationMicrosoftWord(u"word.exe"));
    Application application;
    EXPECT_TRUE(application.IsMsBinderTempSpoolFile(u"C:\\Temp\\OBD12.TMP"));
    EXPECT_FALSE(application.IsMsBinderTempSpoolFile(u"C:\\Temp\\x12.tmp"));
    EXPECT_FALSE(application.IsMsBinderTempSpoolFile(u"C:\\obd\\x.doc"));
}
