// The workflow library loader: the choice, the checked load beside the
// plug-in, the forwarding, and the one release.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <fstream>

#include "complugins/DataSourceProvider.h"
#include "complugins/WorkflowObject.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/registry/Registry.h"
#include "platform/testing/LoadedModules.h"
#include "platform/testing/ScopedEnvironmentVariable.h"
#include "toolbox/core/DebugMessageConfig.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/TestAutomationSupport.h"
#include "workflow/WorkflowBase.h"

namespace {

// Raised by KovraTestNoteWorkflowReleased and shared by the whole test process, so a test that
// checks it sets it back to 0 first.
int g_releases = 0;

bool IsMapped(const char* name) { return plat::IsModuleMapped(name); }

class Provider : public DataSourceProvider {
public:
    // Offers no sources: the tests need just a provider whose address can be compared and which
    // lets the data model be instantiated.
    void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>&) override {}
};

// Text stands for a value that is present but has the wrong registry type (REG_SZ "1" instead of a
// REG_DWORD).
enum class Stored { Missing, Dword, Text };

class WorkflowLoader : public queuetest::QueueFixture {
protected:
    // `value` counts for Stored::Dword alone: Missing writes nothing, and Text stores the string
    // "1" whatever is passed. A failed ASSERT here ends this helper, not the test that called it.
    void SetChoice(plat::PrinterHandle q, Stored kind, uint32_t value) {
        if (kind == Stored::Missing)
            return;
        const std::vector<uint8_t> data =
            kind == Stored::Dword ? plat::RegEncodeDword(value) : plat::RegEncodeString(u"1");
        ASSERT_EQ(plat::SetPrinterDataEx(q, plat::kPrinterDriverDataKey, WorkflowObject::kChoiceValue,
                                         kind == Stored::Dword ? plat::REG_DWORD : plat::REG_SZ, data.data(),
                                         uint32_t(data.size())),
                  plat::ERROR_SUCCESS);
    }
    // The stored choice, or -1 when none is stored as REG_DWORD.
    int64_t StoredChoice(plat::PrinterHandle q) {
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (plat::GetPrinterDataEx(q, plat::kPrinterDriverDataKey, WorkflowObject::kChoiceValue, &type, &data) !=
                plat::ERROR_SUCCESS ||
            type != plat::REG_DWORD)
            return -1;
        // The lowest byte is enough for the choices used here (1, 3 and 4); a value above 255
        // would need the whole DWORD.
        return data[0];
    }
};

}  // namespace

// C linkage keeps the name unmangled and default visibility exports it, so that a separately
// loaded library can look it up in the test program.
extern "C" __attribute__((visibility("default"))) void KovraTestNoteWorkflowReleased() { ++g_releases; }

TEST_F(WorkflowLoader, ChoiceFromValueOrDependentFiles) {
    struct Case {
        const char16_t* queue;
        Stored stored;
        uint32_t value;
        std::vector<std::u16string> dependents;
        bool loads;
        int64_t storedAfter;  // -1: no REG_DWORD stored
    };
    // The rows show that 0, a missing value and a value of the wrong type all lead to the
    // dependent files, and that the result is written back as REG_DWORD. FLOWLIB.DLL is matched in
    // capitals and gives 1, while flowlib3.dll gives 3, which is stored although nothing stays
    // loaded. A stored 1 loads without any dependent file, and a stored 4 is kept and loads
    // nothing.
    const Case cases[] = {
        {u"Missing none named", Stored::Missing, 0, {u"kvrdrv.ini"}, false, -1},
        {u"Zero ours named", Stored::Dword, 0, {u"kvrdrv.ini", u"FLOWLIB.DLL"}, true, 1},
        // Two named: the driver's first dependent file that names one decides.
        {u"Missing two named", Stored::Missing, 0, {u"flowlib.dll", u"flowlib3.dll"}, true, 1},
        {u"Missing two named other", Stored::Missing, 0, {u"flowlib3.dll", u"flowlib.dll"}, false, 3},
        {u"Text value", Stored::Text, 0, {u"flowlib.dll"}, true, 1},
        {u"Four", Stored::Dword, 4, {u"flowlib.dll"}, false, 4},
        {u"One", Stored::Dword, 1, {}, true, 1},
    };
    for (const Case& c : cases) {
        plat::PrinterHandle q = AddQueue(c.queue, c.dependents);
        SetChoice(q, c.stored, c.value);
        // The constructor runs the load, and the wrapper dies at the end of each pass, so no
        // library is carried over to the next row.
        WorkflowObject wf(q);
        EXPECT_EQ(wf.IsLoaded(), c.loads) << plat::Utf16ToUtf8(c.queue);
        EXPECT_EQ(wf.GetModule() != nullptr, c.loads) << plat::Utf16ToUtf8(c.queue);
        // Read after the construction, because the load itself records the choice it derived.
        EXPECT_EQ(StoredChoice(q), c.storedAfter) << plat::Utf16ToUtf8(c.queue);
    }
    EXPECT_FALSE(IsMapped("libflowlib.so"));  // every wrapper let it go
}

TEST_F(WorkflowLoader, LoadsOnceForwardsAndReleases) {
    plat::PrinterHandle q = AddQueue(u"Office", {u"flowlib.dll"});
    {
        WorkflowObject wf;
        // A default-constructed wrapper has no workflow to forward to, so its calls throw until a
        // load has succeeded.
        EXPECT_THROW(wf.GetWorkFlowType(), ExceptionWorkflowObjectNotInitialized);
        EXPECT_THROW(wf.SetUserPrivileges(true), ExceptionWorkflowObjectNotInitialized);
        ASSERT_TRUE(wf.LoadWorkflowForPrinter(q));
        // Kept from the first load, so that the repeated call can be shown to leave both the
        // module and the object in place.
        void* module = wf.GetModule();
        WorkflowBase* workflow = wf.GetWorkflowPtr();
        ASSERT_TRUE(wf.LoadWorkflowForPrinter(q));  // no second load
        EXPECT_EQ(wf.GetModule(), module);
        EXPECT_EQ(wf.GetWorkflowPtr(), workflow);
        EXPECT_EQ(wf.GetWorkFlowType(), 1);
        EXPECT_EQ(workflow->GetPrinterHandle(), q);

        // The data model needs a provider in the workflow.
        EXPECT_THROW(wf.InstantiateDatamodel(1, 3), ExceptionWorkflowObjectNotInitialized);
        Provider provider;
        wf.SetDataSourceProviderPtr(&provider);
        // Asked of the workflow itself, not of the wrapper, to prove that the pointer was passed
        // on.
        EXPECT_EQ(workflow->GetDataSourceProvider(), &provider);
        wf.InstantiateDatamodel(1, 3);
        EXPECT_EQ(workflow->GetDataModelLevel(), 3);
        wf.SetUserPrivileges(true);
        EXPECT_TRUE(workflow->m_bNoDevicePermission);
        // Checked while the wrapper is alive; without it, the check after the block would also
        // pass if the library had not been mapped at all.
        EXPECT_TRUE(IsMapped("libflowlib.so"));
    }
    EXPECT_FALSE(IsMapped("libflowlib.so"));
}

TEST_F(WorkflowLoader, ALoadRecordsTheDriversBuildOnlyForTestAutomation) {
    plat::PrinterHandle q = AddQueue(u"Office", {u"flowlib.dll"});
    // Turns a missing value into "(none)", so that the same comparison serves for "nothing
    // recorded" and for a version text.
    auto recorded = [] {
        CKString text;
        return DebugMessageConfig::ReadString(TestAutomationSupport::kKeyPath, u"PrinterBuildType", text)
                   ? text
                   : CKString(u"(none)");
    };
    {
        // First load with the automation switch unset: it must succeed and still record nothing.
        WorkflowObject wf(q);
        ASSERT_TRUE(wf.IsLoaded());
    }
    EXPECT_EQ(recorded(), CKString(u"(none)"));
    plat::DriverInfo driver;
    ASSERT_EQ(plat::GetPrinterDriver(q, u"", 6, driver), plat::ERROR_SUCCESS);
    driver.driverVersion = uint64_t(5) << 48 | uint64_t(1) << 32 | 2u << 16 | 30u;
    // Registers the record just read again, so that the version is the one field that differs.
    ASSERT_EQ(plat::AddPrinterDriverEx(u"", 6, driver, 0), plat::ERROR_SUCCESS);
    ASSERT_TRUE(DebugMessageConfig::WriteDword(TestAutomationSupport::kKeyPath, u"AutomationEnabled", 1));
    {
        WorkflowObject wf(q);
        ASSERT_TRUE(wf.IsLoaded());
    }
    EXPECT_EQ(recorded(), CKString(u"5.1.2.30"));
}

TEST_F(WorkflowLoader, NoObjectOrNoExportUnloadsAndOneReleasePerObject) {
    plat::PrinterHandle other = AddQueue(u"Other", {u"flowlib2.dll"});
    plat::PrinterHandle none = AddQueue(u"None", {u"flowlib3.dll"});
    {
        WorkflowObject nullObject(other);  // its GetWorkflowObject answers null
        EXPECT_FALSE(nullObject.IsLoaded());
        // Checked with the failed wrapper still in scope: the library has to go as soon as the
        // load fails, not when the wrapper is destroyed.
        EXPECT_FALSE(IsMapped("libflowlib2.so"));
        WorkflowObject noExport(none);
        EXPECT_FALSE(noExport.IsLoaded());
        EXPECT_FALSE(IsMapped("libflowlib3.so"));
    }
    // With this variable set, the queue that gave no object above gets one, so the same library
    // now loads.
    plat::ScopedEnvironmentVariable object("KOVRA_TEST_WORKFLOW_OBJECT", "1");
    g_releases = 0;
    {
        WorkflowObject wf(other);
        ASSERT_TRUE(wf.IsLoaded());
        EXPECT_EQ(wf.GetWorkFlowType(), 2);
    }
    // The release comes with the end of the wrapper's life, so the count is read after the block;
    // 1 rules out both a forgotten and a doubled release.
    EXPECT_EQ(g_releases, 1);
    EXPECT_FALSE(IsMapped("libflowlib2.so"));
}

TEST_F(WorkflowLoader, IniSectionPairsBecomePrinterDataAndDefs) {
    plat::PrinterHandle q = AddQueue(u"Office", {});
    const std::string ini = m_root.Path() + "/kvrdrv.ini";
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before ReadIniSectionPairs opens it.
    std::ofstream(ini) << "[Defaults]\nKTray=Auto\nKDuplex=On\n[Broken]\nKTray=Auto\nno equals sign\n";
    EXPECT_TRUE(WorkflowObject::ReadIniSectionPairs(q, CKString(u"Defaults"), CKString::FromUtf8(ini)));
    uint32_t type = 0;
    std::vector<uint8_t> data;
    ASSERT_EQ(plat::GetPrinterDataEx(q, plat::kPrinterDriverDataKey, u"KDuplex", &type, &data), plat::ERROR_SUCCESS);
    EXPECT_EQ(type, plat::REG_SZ);
    EXPECT_EQ(data, plat::RegEncodeString(u"On"));
    ASSERT_EQ(plat::GetPrinterDataEx(q, plat::kPrinterDriverDataKey, u"Defs", &type, &data), plat::ERROR_SUCCESS);
    EXPECT_EQ(type, plat::REG_MULTI_SZ);
    // Defs lists the names of the section's keys, without their values, in the order of the file.
    EXPECT_EQ(data, plat::RegEncodeMultiString({u"KTray", u"KDuplex"}));
    // One line without an equals sign fails the section, even though the pair before it is well
    // formed.
    EXPECT_FALSE(WorkflowObject::ReadIniSectionPairs(q, CKString(u"Broken"), CKString::FromUtf8(ini)));
}
