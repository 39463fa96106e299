/*
 * Loads the workflow library that belongs to a printer, gets a workflow object from it and
 * forwards calls to that object. The library is picked by a number kept in the printer's driver
 * data or, when there is none, found among the driver's files and then stored. Loading has to
 * succeed before a forwarding method is called, since these throw without a workflow. A release
 * can also keep the library open, so that a later load of the same choice takes it over.
 */
#include "complugins/WorkflowObject.h"

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/TestAutomationSupport.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/UTF8Ini.h"
#include "workflow/WorkflowBase.h"

namespace {

using GetWorkflowObjectFunction = WorkflowBase* (*)(DataSourceProvider*);
using ReleaseWorkflowObjectFunction = void (*)(WorkflowBase*);

constexpr const char16_t* kLibraryNames[] = {u"flowlib.dll", u"flowlib2.dll", u"flowlib3.dll"};

// The folder of the module this code is built into, with its trailing '/'
// (found once: the module stays where it was loaded for the process's life).
std::string OwnFolder() {
    static const std::string folder = [] {
        // The address of a static object lies inside this module, so dladdr names the module's own
        // file. "/opt/p/plug.so" gives "/opt/p/"; a name without a slash gives an empty folder,
        // and LoadWorkflowLibrary then opens nothing.
        static const int anchor = 0;
        Dl_info info{};
        if (!dladdr(&anchor, &info) || !info.dli_fname)
            return std::string();
        char resolved[PATH_MAX];
        std::string file = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
        const size_t slash = file.find_last_of('/');
        return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    }();
    return folder;
}

// Gives the object back to the library that made it.
void ReleaseWorkflow(void* module, WorkflowBase*& workflow) noexcept {
    if (workflow && module)
        if (auto release = reinterpret_cast<ReleaseWorkflowObjectFunction>(dlsym(module, "ReleaseWorkflowObject")))
            release(workflow);
    workflow = nullptr;
}

// Gives the object back to the library that made it, then unloads that.
void ReleaseWorkflowAndModule(void*& module, WorkflowBase*& workflow) noexcept {
    // The object's code lives in the library, so it has to go back before dlclose can unmap it.
    ReleaseWorkflow(module, workflow);
    if (module)
        dlclose(module);
    module = nullptr;
}

}  // namespace

WorkflowObject::WorkflowObject() = default;

WorkflowObject::WorkflowObject(PrinterHandle printer) : m_hPrinter(printer) { EnsureWorkflowLoaded(printer); }

WorkflowObject::~WorkflowObject() { Release(); }

void WorkflowObject::Release() noexcept {
    ReleaseWorkflowAndModule(m_hModule, m_pWorkflow);
    if (m_hKeptModule)
        dlclose(m_hKeptModule);
    m_hKeptModule = nullptr;
    m_nKeptChoice = 0;
    m_hPrinter = nullptr;
    m_bLoaded = false;
}

// Gives the workflow back but holds the library handle, with the choice it was loaded for, until
// the next load or Release. At most one library is kept: an earlier one is closed before its place
// is taken. With no module loaded, an earlier kept one stays.
void WorkflowObject::ReleaseWorkflowKeepingLibrary() noexcept {
    void* module = m_hModule;
    const int32_t choice = m_nModuleChoice;
    m_hModule = nullptr;
    ReleaseWorkflow(module, m_pWorkflow);
    if (module) {
        if (m_hKeptModule)
            dlclose(m_hKeptModule);
        m_hKeptModule = module;
        m_nKeptChoice = choice;
    }
    m_hPrinter = nullptr;
    m_bLoaded = false;
}

// Once a workflow is loaded the printer argument is ignored; to switch printers, release the
// workflow first.
void WorkflowObject::EnsureWorkflowLoaded(PrinterHandle printer) {
    if (!m_bLoaded)
        LoadWorkflowForPrinter(printer);
}

bool WorkflowObject::LoadWorkflowForPrinter(PrinterHandle printer) {
    if (m_bLoaded)
        return true;
    m_hPrinter = printer;
    LoadWorkflowLibrary(printer, m_hModule, m_pWorkflow, nullptr);
    m_bLoaded = m_pWorkflow != nullptr;
    return m_bLoaded;
}

// Choices count from 1: 2 gives flowlib2.dll, while 0, 4 or a negative number gives an empty name.
CKString WorkflowObject::GetWorkflowLibraryFileName(int32_t choice) {
    return choice >= 1 && choice <= 3 ? CKString(kLibraryNames[choice - 1]) : CKString();
}

int32_t WorkflowObject::ReadChoice(PrinterHandle printer) {
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // A value that is missing, not a REG_DWORD or not four bytes long counts as 0, no choice. A
    // number outside 1 to 3 is returned as stored.
    if (plat::GetPrinterDataEx(printer, plat::kPrinterDriverDataKey, kChoiceValue, &type, &data) !=
            plat::ERROR_SUCCESS ||
        type != plat::REG_DWORD || data.size() != 4)
        return 0;
    return static_cast<int32_t>(uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                                uint32_t(data[3]) << 24);
}

// Fills the caller's two references together: the choice picks the library, and its
// GetWorkflowObject export makes the object. After a normal return a null workflow comes with a
// null module, so the caller has no library left to close.
bool WorkflowObject::LoadWorkflowLibrary(PrinterHandle printer, void*& module, WorkflowBase*& workflow,
                                         DataSourceProvider* provider) {
    if (workflow)
        return true;
    try {
        // The texts the workflow shows come from the printer's product.
        TextResourceLoader::Initialize(printer, false);
        // Only 0 starts the search in the driver's files. With no library open yet, a stored 7
        // skips the search, names no file and ends in false.
        int32_t choice = ReadChoice(printer);
        if (choice == 0)
            choice = DetermineWorkflowLibraryChoice(printer);
        // The library a release kept serves the same choice again.
        if (&module == &m_hModule && m_hKeptModule) {
            // The kept handle either moves into module or is closed, and its field is cleared both
            // ways, so the library has one owner. With flowlib2.dll kept and the choice now 1,
            // flowlib2.dll is closed and flowlib.dll is loaded instead.
            if (!module && choice != 0 && choice == m_nKeptChoice)
                module = m_hKeptModule;
            else
                dlclose(m_hKeptModule);
            m_hKeptModule = nullptr;
            m_nKeptChoice = 0;
        }
        if (!module && choice != 0) {
            // One of the three fixed names, beside the plug-in, through the
            // checked loader; any other choice names no file.
            const CKString name = GetWorkflowLibraryFileName(choice);
            const std::string folder = OwnFolder();
            if (!name.IsEmpty() && !folder.empty())
                module = OperatingSystem::LoadTrustedModule(
                    CKString::FromUtf8(folder) + OperatingSystem::GetLinuxModuleFileName(name));
        }
        if (&module == &m_hModule)
            m_nModuleChoice = module ? choice : 0;
        if (module) {
            if (auto get = reinterpret_cast<GetWorkflowObjectFunction>(dlsym(module, "GetWorkflowObject"))) {
                workflow = get(provider);
                if (workflow) {
                    workflow->SetPrinter(printer);
                    RecordPrinterBuildType(printer);
                }
            }
        }
    } catch (const ExceptionPrinterFailure&) {
        // printer failures end the load quietly
    } catch (...) {
        // The constructor can be the caller, and after a throw no destructor would run; object and
        // library are therefore given back before the exception goes on.
        ReleaseWorkflowAndModule(module, workflow);
        m_hPrinter = nullptr;
        m_bLoaded = false;
        throw;
    }
    if (!workflow && module) {
        dlclose(module);
        module = nullptr;
    }
    return workflow != nullptr;
}

void WorkflowObject::RecordPrinterBuildType(PrinterHandle printer) {
    if (!TestAutomationSupport::IsAutomationEnabled())
        return;
    // The build of the printer's driver: its version, four 16-bit parts.
    plat::DriverInfo driver;
    if (plat::GetPrinterDriver(printer, u"", 6, driver) != plat::ERROR_SUCCESS)
        return;
    const uint64_t v = driver.driverVersion;
    CKString text;
    text.Format(u"%u.%u.%u.%u", unsigned(v >> 48 & 0xFFFF), unsigned(v >> 32 & 0xFFFF), unsigned(v >> 16 & 0xFFFF),
                unsigned(v & 0xFFFF));
    TestAutomationSupport::RecordPrinterBuildTypeIfAutomationEnable(text);
}

int32_t WorkflowObject::DetermineWorkflowLibraryChoice(PrinterHandle printer) {
    int32_t choice = 0;
    try {
        CKString files = PrintDriver().GetDriverFiles(printer, 8);
        files.MakeLower();
        // The first name found wins, so 1 comes before 3 when both are listed. "flowlib2.dll" does
        // not contain "flowlib.dll", as the digit sits before the dot, so a substring search tells
        // them apart.
        for (int32_t i = 0; i < 3 && choice == 0; ++i) {
            CKString name(kLibraryNames[i]);
            if (files.Find(name.c_str()) >= 0)
                choice = i + 1;
        }
        if (choice != 0) {
            // Stored so that the next ReadChoice needs no search. The write's result is ignored:
            // the choice holds for this load even if it cannot be stored. A miss is not stored, so
            // the search runs again next time.
            const std::vector<uint8_t> value = plat::RegEncodeDword(static_cast<uint32_t>(choice));
            plat::SetPrinterDataEx(printer, plat::kPrinterDriverDataKey, kChoiceValue, plat::REG_DWORD, value.data(),
                                   static_cast<uint32_t>(value.size()));
        }
    } catch (const ExceptionPrintDriverFailure&) {
    } catch (const ExceptionPrinterFailure&) {
    }
    return choice;
}

// Copies the section's name=value lines into the printer's driver data, then writes the list of
// their names under kDefsValue. A failed write or a line without "=" does not stop the copying; it
// turns the result to false.
bool WorkflowObject::ReadIniSectionPairs(PrinterHandle printer, const CKString& section, const CKString& profileFile) {
    std::vector<CKString> lines;
    UTF8Ini::GetPrivateProfileSectionW(section, lines, profileFile);
    bool ok = true;
    size_t characters = 0;
    std::vector<std::u16string> names;
    for (const CKString& line : lines) {
        // Each line counts with one terminator. Lines of 600 and 500 characters add up to 601,
        // then 1102, so the second and all after it are left out; this alone does not make the
        // result false.
        characters += static_cast<size_t>(line.GetLength()) + 1;
        if (characters > 1024)
            break;  // the section is read up to 1024 characters
        const int equals = line.Find(u"=");
        if (equals < 0) {
            ok = false;
            continue;
        }
        const std::u16string name(line.c_str(), static_cast<size_t>(equals));
        const std::vector<uint8_t> value = plat::RegEncodeString(std::u16string_view(line.c_str() + equals + 1));
        if (plat::SetPrinterDataEx(printer, plat::kPrinterDriverDataKey, name, plat::REG_SZ, value.data(),
                                   static_cast<uint32_t>(value.size())) != plat::ERROR_SUCCESS)
            ok = false;
        names.push_back(name);
    }
    // Written even when no line held a pair, so the list from an earlier call is replaced.
    const std::vector<uint8_t> defs = plat::RegEncodeMultiString(names);
    if (plat::SetPrinterDataEx(printer, plat::kPrinterDriverDataKey, kDefsValue, plat::REG_MULTI_SZ, defs.data(),
                               static_cast<uint32_t>(defs.size())) != plat::ERROR_SUCCESS)
        ok = false;
    return ok;
}

// ---------------------------------------------------------------------------
// Forwarding
// ---------------------------------------------------------------------------

ProductData* WorkflowObject::GetProductDataObj() {
    // Like the other forwarding methods, this throws before a load, after a failed one and after a
    // release.
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    return m_pWorkflow->GetProductDataObj();
}

void WorkflowObject::SetMsFeatureManager(MsFeatureManager* manager) {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    // The pointer is stored in the workflow, not in this object, so it is gone after a release and
    // has to be set again after the next load. The same holds for the three setters below.
    m_pWorkflow->m_pMsFeatureManager = manager;
}

void WorkflowObject::SetApplicationFeatureServicesBase(ApplicationFeatureServicesBase* services) {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    m_pWorkflow->m_pApplicationFeatureServices = services;
}

void WorkflowObject::SetDataSourceProviderPtr(DataSourceProvider* provider) {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    m_pWorkflow->m_pDataSourceProvider = provider;
}

void WorkflowObject::SetUserPrivileges(bool noDevicePermission) {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    m_pWorkflow->m_bNoDevicePermission = noDevicePermission;
}

bool WorkflowObject::InstantiateDatamodel(int32_t mode, int32_t level) {
    // A loaded workflow is not enough: it must also give a data source provider, or the same
    // exception is thrown. LoadWorkflowForPrinter hands the library a null provider;
    // SetDataSourceProviderPtr can set one afterwards.
    if (!m_pWorkflow || !m_pWorkflow->GetDataSourceProviderForDataModel())
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    return m_pWorkflow->InstantiateDatamodel(mode, level);
}

bool WorkflowObject::UpdateRegistryWithDataModelData() {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    return m_pWorkflow->UpdateRegistryWithDataModelData();
}

bool WorkflowObject::UpdatePublicAndPrivateDevmodeWithDataModelData() {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    return m_pWorkflow->UpdatePublicAndPrivateDevmodeWithDataModelData();
}

// level comes before mode here, the reverse of InstantiateDatamodel; both are int32_t, so the
// compiler accepts swapped arguments.
bool WorkflowObject::LoadSettingsInitializeDataModelAndWriteDevmode(MsFeatureManager* manager, int32_t level,
                                                                    int32_t mode, bool applyAdminDocDefaults,
                                                                    bool writeDevmode) {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    return m_pWorkflow->LoadSettingsInitializeDataModelAndWriteDevmode(manager, level, mode, applyAdminDocDefaults,
                                                                       writeDevmode);
}

bool WorkflowObject::LoadCommonlyUsedFeaturesFromXmlConfigFile(int32_t featureKey) {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    return m_pWorkflow->LoadCommonlyUsedFeaturesFromXmlConfigFile(featureKey);
}

int32_t WorkflowObject::GetWorkFlowType() {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    return m_pWorkflow->GetWorkFlowType();
}

// The pointer stays owned by this object and must not be used after Release or
// ReleaseWorkflowKeepingLibrary, even though the latter keeps the library open.
WorkflowBase* WorkflowObject::GetWorkflowPtr() {
    if (!m_pWorkflow)
        KOVRA_THROW(ExceptionWorkflowObjectNotInitialized, "");
    return m_pWorkflow;
}
