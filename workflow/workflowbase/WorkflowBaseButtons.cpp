// The property sheets' buttons, the common feature configuration, the
// Word paper-size carry-over, the settings dialog and the help location.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/ActivationContext.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "workflow/WorkflowBase.h"
#include "workflow/traditional/WorkflowFeatureTables.h"
#include "workflow/workflowbase/PrinterDataContainers.h"

using namespace DataModelIds;
using namespace WorkflowTables;

namespace {

// The two application-name attributes work as a pair: OnUiButton copies the first into the second
// when application defaults are being edited.
constexpr uint16_t kApplicationNameAttribute = 2;
constexpr uint16_t kApplicationNameCopyAttribute = 6;
constexpr uint16_t kWordPaperAttribute = 21;
constexpr uint32_t kPaperFieldsMask = 0x1000E;  // DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME
constexpr uint32_t kFormNameField = 0x10000;

// Writes the bytes to the file through a new file of the same folder
// (owner-only, never through a link), then renames it into place.
bool WriteFileSafely(const std::string& path, const ByteBuffer& bytes) {
    // The process id keeps two processes from sharing a temporary: /d/a.bin written by process 42
    // goes through /d/a.bin.tmp.42. It must lie in the same folder, since a rename cannot cross
    // file systems.
    const std::string temporary = path + ".tmp." + std::to_string(::getpid());
    // O_EXCL makes the open fail if the temporary already exists, for instance as a leftover, and
    // the function then returns false without touching the target.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // A short write counts as failure; the partial temporary is removed and the target keeps its
    // old content.
    if (plat::WriteToDescriptor(fd, bytes.data(), bytes.size()) != bytes.size()) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    }
    // The data is flushed before the rename, so the final name does not come to stand for bytes
    // that have not reached the disk. The rename replaces an existing target in one step.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The first matching bit wins, so the order of the tests is a ranking: 0xC0 has both of the first
// two bits and gives xl. A value of 0, as after a failed capability query, gives unknown.
const char16_t* PdlPathPart(uint64_t capabilities) {
    if (capabilities & 0x40)
        return u"xl";
    if (capabilities & 0x80)
        return u"pcl";
    if (capabilities & 0x200)
        return u"ps";
    if (capabilities & 0x400)
        return u"xps";
    return u"unknown";
}

const char16_t* OsPathPart(int32_t code) {
    switch (code) {
    case 3:
        return u"win2000";
    case 6:
    case 7:
        return u"winsrv2003";
    case 8:
    case 9:
        return u"vista";
    case 10:
    case 11:
        return u"win7";
    case 12:
    case 13:
        return u"winsrv2008";
    case 14:
    case 15:
        return u"win8";
    default:
        // Only 4 and 5 are left of the range at this point, so they give winxp, while 2 or 16
        // gives unknown.
        return code >= 4 && code <= 15 ? u"winxp" : u"unknown";
    }
}

bool FolderExists(const CKString& windowsPath) {
    std::string linux;
    std::error_code error;
    // The error-code overload keeps a missing or unreadable path from throwing; it simply counts
    // as no folder.
    return plat::MapWindowsPath(windowsPath.ToU16String(), linux) == 0 && std::filesystem::is_directory(linux, error);
}

// Whether the folder resolves below the root (both resolved).
bool ResolvesBelow(const CKString& folder, const CKString& root) {
    std::string a, b;
    if (plat::MapWindowsPath(folder.ToU16String(), a) != 0 || plat::MapWindowsPath(root.ToU16String(), b) != 0)
        return false;
    char resolvedA[PATH_MAX], resolvedB[PATH_MAX];
    // realpath resolves links and dot segments and fails for a path that does not exist, so a
    // missing folder does not count as lying below the root.
    if (!::realpath(a.c_str(), resolvedA) || !::realpath(b.c_str(), resolvedB))
        return false;
    const std::string child(resolvedA), parent(resolvedB);
    // The added slash stops siblings with a common beginning from matching: /h/ab is not below
    // /h/a, but /h/a/b is. The root itself counts as below.
    return child == parent || child.rfind(parent + "/", 0) == 0;
}

// The text is taken by value, so trimming leaves the caller's string alone.
bool IsBlank(CKString text) { return text.Trim().IsEmpty(); }

}  // namespace

// Lines are kept in the object as well as sent to the debug output, so they can be read back
// later.
void WorkflowBase::Diagnostic(const CKString& line) {
    m_vDiagnostics.push_back(line);
    DebugMessageManager::Output(DebugMessageCategoryHelper::kWorkflow, line);
}

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

int32_t WorkflowBase::OnUiButton(int32_t button) {
    // Buttons 0 and 2 announce the shutdown of the threads before any other work; button 1 leaves
    // them running because it sends no such event.
    if (button == 0 || button == 2)
        DeliverEvent(EVENT_SHUT_DOWN_THREADS);
    KDevmode& devmode = GetActiveKDevmode();
    if (button == 0 || button == 1) {
        if (m_pFeatureServices) {
            const ValueId mode = m_pFeatureServices->GetOptionFeature(Key(u"kdrv-settings-mode")).GetValue();
            // While application defaults are edited, the application name is copied to its second
            // attribute unless the copy was blocked. A devmode without a name leaves the copy
            // unchanged.
            if ((mode == V(u"kdrv-settings-mode", u"app-defaults-context") ||
                 mode == V(u"kdrv-settings-mode", u"explorer-app-defaults-context")) &&
                !m_bAppNameCopyBlocked) {
                CKString application;
                if (devmode.GetStringAttribute(kApplicationNameAttribute, application))
                    devmode.SetStringAttribute(kApplicationNameCopyAttribute, application);
            }
            // Applies only after OnDocumentPropertySheets has run, so a settings dialog opened on
            // its own keeps the password override as specified.
            if (m_bDocumentSheetsOpen && m_pFeatureServices->IsFeatureSupported(Key(u"kdrv-job-password-override"), true))
                m_pFeatureServices->GetStringFeature(Key(u"kdrv-job-password-override")).SetIsSpecified(false);
        }
        // The block lasts for one press of button 0 or 1; the next press copies again unless it is
        // set anew.
        m_bAppNameCopyBlocked = false;
        // Must follow the feature changes above, so that the update works on the final values.
        const bool fits = UpdateDevmodeWithDataModelData();
        // The outcome is passed back through a feature of the model. After a rejection the steps
        // below are skipped: the platform devmode is not mapped, the host gets no result and the
        // button is not recorded there.
        if (m_pFeatureServices)
            m_pFeatureServices->GetOptionFeature(Key(u"kdrv-ui-ok-or-apply-result"))
                .SetValue(V(u"kdrv-ui-ok-or-apply-result", fits ? u"kdrv-ui-ok-or-apply-accepted"
                                                                  : u"kdrv-ui-ok-or-apply-rejected-too-much-devmode-data"),
                          true, false);
        if (fits) {
            MapModelIntoPlatformDevmode(false);
            // Runs after the mapping, so a stored Word paper size has the last word over what the
            // model put in the public fields.
            CarryOverWordPaperSize(false);
            const plat::DevModeView dm = devmode.GetPublicDevmode();
            const auto fields = [&dm](const char* when) {
                char line[200];
                // Duplex lies furthest into the devmode of the fields printed, so this one length
                // test covers them all. A shorter or missing devmode prints zeros.
                const bool ok = !dm.IsNull() && dm.Length() >= plat::DevModeLayout::kDuplex + 2;
                std::snprintf(line, sizeof line,
                              "Kovra: OnUiButton %s CPSUI_SET_RESULT. InputBin=%u, PaperSize=%u [%u x %u], Duplex=%u.",
                              when, ok ? dm.Word(plat::DevModeLayout::kDefaultSource) : 0u,
                              ok ? dm.Word(plat::DevModeLayout::kPaperSize) : 0u,
                              ok ? dm.Word(plat::DevModeLayout::kPaperWidth) : 0u,
                              ok ? dm.Word(plat::DevModeLayout::kPaperLength) : 0u,
                              ok ? dm.Word(plat::DevModeLayout::kDuplex) : 0u);
                return CKString::FromUtf8(line);
            };
            // The same fields are logged before and after the host call, so the diagnostics show
            // whether the devmode changed during it.
            Diagnostic(fields("about to call"));
            if (m_pfnSheetCallback)
                m_pfnSheetCallback(m_hSheet, CPSFUNC_SET_RESULT, 0, 1);
            Diagnostic(fields("returned from"));
            RecordButtonInPlatformDevmode(button);
        }
    } else if (button == 2) {
        // Cancelling takes nothing from the model, but the paper record is still refreshed and the
        // button recorded.
        CarryOverWordPaperSize(false);
        RecordButtonInPlatformDevmode(button);
    }
    // Set for rejected presses and unknown button numbers too.
    m_nLastButton = button;
    return 0;
}

int32_t WorkflowBase::OnUiDevButton(int32_t button) {
    if (button == 0 || button == 2)
        DeliverEvent(EVENT_SHUT_DOWN_THREADS);
    // Cancel stops here, so neither the registry, the printer data nor the override file is
    // written.
    if (button == 2) {
        m_bCancelled = true;
        m_nLastButton = button;
        return 0;
    }
    // Without the device permission or without a model nothing is stored, yet the button is still
    // noted at the end.
    if ((button == 0 || button == 1) && !m_bNoDevicePermission && m_pFeatureServices && m_pDataModel) {
        FeatureServices& services = *m_pFeatureServices;
        // The override choice and its file location are read first because both are reset just
        // below and needed again after the export.
        const ValueId override = services.GetOptionFeature(Key(u"kdrv-device-admin-ovr-def")).GetValue();
        CKString location;
        services.GetStringFeature(Key(u"kdrv-device-admin-ovr-def-cfg-location")).GetValue(location);
        // Resetting both features before the registry update and the export keeps a one-time
        // request from being stored as a lasting device default.
        if (services.IsFeatureSupported(Key(u"kdrv-device-admin-ovr-def"), true))
            services.GetOptionFeature(Key(u"kdrv-device-admin-ovr-def"))
                .SetValue(V(u"kdrv-device-admin-ovr-def", u"admin-ovr-defaults-disabled"), true, false);
        if (services.IsFeatureSupported(Key(u"kdrv-device-admin-ovr-def-cfg-location"), true))
            services.GetStringFeature(Key(u"kdrv-device-admin-ovr-def-cfg-location")).SetValue(CKString());
        UpdateRegistryWithDataModelData();
        PersistentAttributes container;
        {
            // The execution context covers only the export and the printer-data write; the block
            // ends it before the override file is handled.
            ExecutionContextLifetime context(new BasicExecutionContext(ECIE_WORKFLOW_EXPORT_ADMIN_DEVICE_DEFAULTS, __FILE__,
                                                                       u"WorkflowBase::OnUiDevButton", __LINE__, false,
                                                                       CKString()));
            container.SetAttributeBytesListForNameSpace(
                AttributeBytesNameSpacesId(2),
                services.GetAttributeBytesListTranslatorForDefaults(FPE_DEFAULT_SETTINGS_DEVICE_FEATURES)->ExportSettings());
            size_t size = 0;
            WritePrinterDataContainer(m_hPrinter, kAdminDevDefaults, container, &size);
            m_nLastAdminDevDefaultsSize = size;
        }
        // The printer value holds namespace 2 alone. The override file is built from the same
        // container with the document defaults added as namespace 1, provided the printer has
        // them.
        if (override == V(u"kdrv-device-admin-ovr-def", u"admin-ovr-defaults-enabled") && !location.IsEmpty()) {
            AttributeBytesRawList documentDefaults;
            if (ReadPrinterDataNameSpace(m_hPrinter, kAdminDocDefaults, 1, documentDefaults))
                container.SetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(1), documentDefaults);
            ByteBuffer state;
            container.GetPersistentAttributesState(state);
            std::string path;
            // An unmappable location and a failed write are treated alike: a diagnostic and a
            // flag, while the settings already stored on the printer remain.
            if (plat::MapWindowsPath(location.ToU16String(), path) != 0 || !WriteFileSafely(path, state)) {
                // The localised text 1224 over the foreground window, error
                // icon; the stand-ins show no window, the text goes to the
                // diagnostics.
                Diagnostic(TextResourceLoader::LoadStringW(1224));
                m_bOverrideFileFailed = true;
            }
        }
        // With a message window but no handle for it, the value 1 serves as a marker, so the
        // member is non-null in either case.
        if (button == 1 && IsMessageWindowActive())
            m_hDisabledOwnerWindow = GetWindowHandle() ? GetWindowHandle() : reinterpret_cast<WindowHandle>(1);
    }
    m_nLastButton = button;
    return 0;
}

// ---------------------------------------------------------------------------
// Common feature configuration
// ---------------------------------------------------------------------------

CKString WorkflowBase::CommonConfigModelKey() {
    // Type 1 looks its model up by driver name. Other types use the user's last chosen model, with
    // type 2 reading it from the Walkup section. A failed lookup gives an empty key instead of an
    // exception.
    const int32_t type = GetWorkFlowType();
    if (type == 1) {
        try {
            return m_hPrinter ? m_oDriver.GetDriverName(m_hPrinter) : CKString();
        } catch (const KovraException&) {
            return CKString();
        }
    }
    try {
        User user(CKString(u"PrinterDriver"));
        return user.GetUserDataStringFromRegistry(type == 2 ? CKString(u"Walkup") : CKString(), CKString(u"LastChosenModel"),
                                                  CKString(), false);
    } catch (const KovraException&) {
        return CKString();
    }
}

bool WorkflowBase::ApplyCommonFeatureConfiguration(bool) {
    if (!m_pFeatureServices || !m_pDataModel)
        return false;
    FeatureServices& services = *m_pFeatureServices;
    bool applied = false;
    for (const CommonFeatureSetting& entry : LoadCommonFeatureConfig(CommonConfigModelKey())) {
        // Commonly-used entries are passed over here; LoadCommonlyUsedFeaturesFromXmlConfigFile
        // handles those from the same configuration.
        if (entry.kind != CommonFeatureSetting::kByNumber && entry.kind != CommonFeatureSetting::kByAttributeName)
            continue;
        const FeatureIdWithContext key(entry.feature);
        if (!services.IsFeatureSupported(key, true))
            continue;
        // The try block sits inside the loop, so one refused entry does not stop the later ones.
        try {
            switch (entry.valueType) {
            case CommonFeatureSetting::kOption: {
                const OptionFeatureRef option = services.GetOptionFeature(key);
                std::vector<ValueId> allowed;
                m_pDataModel->GetCapabilitiesIntegrator().GetOptions(key, allowed);
                // The configured text is compared with the names of the values currently allowed.
                // Without a match the option keeps its value and the entry does not count as
                // applied.
                for (const ValueId& value : allowed)
                    if (value.GetValueName() == entry.value) {
                        option.SetValue(value, true, false);
                        applied = true;
                    }
                break;
            }
            case CommonFeatureSetting::kInteger:
                // atoi reads the leading number, so 12 becomes 12, and text without one becomes 0.
                services.GetIntegerFeature(key).SetValue(std::atoi(entry.value.ToUtf8().c_str()));
                applied = true;
                break;
            case CommonFeatureSetting::kString:
                services.GetStringFeature(key).SetValue(entry.value);
                applied = true;
                break;
            default:
                break;
            }
        } catch (const KovraException&) {
            // an entry the model refuses is skipped
        }
    }
    return applied;
}

bool WorkflowBase::LoadCommonlyUsedFeaturesFromXmlConfigFile(int32_t featureKey) {
    if (!m_pFeatureServices || !m_pDataModel)
        return false;
    FeatureServices& services = *m_pFeatureServices;
    bool result = false;
    for (const CommonFeatureSetting& entry : LoadCommonFeatureConfig(CommonConfigModelKey())) {
        if (entry.kind != CommonFeatureSetting::kCommonlyUsed)
            continue;
        const FeatureIdWithContext key(entry.feature);
        if (!services.IsFeatureSupported(key, true))
            continue;
        // The result tells whether a supported entry exists for the requested feature, not whether
        // its value was accepted, since it is set before the value is tried. Key 1 matches any
        // supported entry.
        if (featureKey == 1 || featureKey == static_cast<int32_t>(entry.feature.GetFeatureEnum()))
            result = true;
        try {
            if (entry.valueType == CommonFeatureSetting::kListOfValues) {
                ListOfValuesRef list = services.GetListOfValues(key);
                // Emptying the list first means that it ends up with the configured value as its
                // single item.
                list.DeleteAllItems();
                list.CreateOptionFeature(0).SetValue(
                    m_pDataModel->GetCapabilitiesIntegrator().GetValueIdForStringValue(entry.feature, entry.value), true, false);
                list.SetIsSpecified(true);
            } else if (entry.valueType == CommonFeatureSetting::kOption) {
                std::vector<ValueId> allowed;
                m_pDataModel->GetCapabilitiesIntegrator().GetOptions(key, allowed);
                for (const ValueId& value : allowed)
                    if (value.GetValueName() == entry.value)
                        services.GetOptionFeature(key).SetValue(value, true, false);
            }
        } catch (const KovraException&) {
        }
    }
    return result;
}

void WorkflowBase::ApplyApplicationSettings(CKString applicationName, FeatureServices& featureServices) {
    bool patch = false;
    if (!featureServices.GetBooleanFeature(Key(u"kdrv-device-advanced-office-patch")).GetValue(patch) || !patch)
        return;
    // The document's page and orientation come from the application's own
    // interfaces (Word, PowerPoint), which no document reaches here: both
    // answer nothing and the settings stay as they are.
    (void)applicationName;
}

// ---------------------------------------------------------------------------
// Word paper-size carry-over
// ---------------------------------------------------------------------------

void WorkflowBase::CarryOverWordPaperSize(bool testStoredRecord) {
    // Keeps Word's paper choice alive between calls of one process. If the devmode holds a fitting
    // record, its paper fields are written back into the public part; in either case a new record
    // is then stored from the public fields. Other applications, and devmodes too short for the
    // paper fields, are left alone.
    KDevmode& devmode = GetActiveKDevmode();
    CKString application;
    plat::DevModeView dm = devmode.GetPublicDevmode();
    if (!devmode.GetStringAttribute(kApplicationNameAttribute, application) ||
        !Application::IsApplicationMicrosoftWord(application) || dm.IsNull() ||
        dm.Length() < plat::DevModeLayout::kPaperWidth + 2)
        return;
    const uint32_t pid = static_cast<uint32_t>(::getpid());
    // A record of another length is ignored and replaced by the new one below.
    if (const ByteBuffer* stored = devmode.GetAttribute(kWordPaperAttribute); stored && stored->size() == 20) {
        const WordPaperRecord record = WordPaperRecord::Parse(*stored);
        // When the sheets open, the remembered paper is tested; on a button press it is the paper
        // now in the devmode.
        const uint16_t paper = testStoredRecord ? record.paperSize : dm.Word(plat::DevModeLayout::kPaperSize);
        // Sizes above 9999 pass untested, and without a lookup function every size passes. So
        // 12000 is accepted directly, while 9 is put to the function if there is one.
        const bool known = paper > 9999 || !m_fnIsKnownPageSize || m_fnIsKnownPageSize(paper);
        // The process id ties the record to the process that wrote it, so a devmode saved earlier
        // and opened elsewhere does not bring back an old paper size.
        if (known && record.processId == pid) {
            dm.SetWord(plat::DevModeLayout::kPaperSize, record.paperSize);
            dm.SetWord(plat::DevModeLayout::kPaperWidth, record.paperWidth);
            dm.SetWord(plat::DevModeLayout::kPaperLength, record.paperLength);
            // Only the paper bits come from the record, and the form-name bit is then dropped so
            // that the restored size counts. Public fields 0x10003 with record fields 0x10002 give
            // 0x1 after masking, 0x10003 after merging and 0x3 at the end.
            dm.SetFields(((dm.Fields() & ~kPaperFieldsMask) | (record.fields & kPaperFieldsMask)) & ~kFormNameField);
        }
    }
    // Taken after a possible restore, so the new record holds the restored values and can be
    // restored again next time.
    WordPaperRecord current;
    current.paperSize = dm.Word(plat::DevModeLayout::kPaperSize);
    current.paperWidth = dm.Word(plat::DevModeLayout::kPaperWidth);
    current.paperLength = dm.Word(plat::DevModeLayout::kPaperLength);
    current.fields = dm.Fields() & kPaperFieldsMask;
    current.processId = pid;
    devmode.SetAttributeAndWrite(kWordPaperAttribute, current.Serialize());
}

ByteBuffer WorkflowBase::WordPaperRecord::Serialize() const {
    // The buffer starts zeroed, and bytes 6 to 7 and 16 to 19 stay zero. Numbers are stored low
    // byte first: a paper width of 2100, or 0x0834, becomes 34 08 at offset 2. Parse must use the
    // same offsets.
    ByteBuffer out(20, 0);
    uint8_t* b = out.getLpbyte();
    const auto put16 = [b](size_t at, uint16_t v) { b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8); };
    const auto put32 = [b](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    put16(0, paperSize);
    put16(2, paperWidth);
    put16(4, paperLength);
    put32(8, fields);
    put32(12, processId);
    return out;
}

WorkflowBase::WordPaperRecord WorkflowBase::WordPaperRecord::Parse(const ByteBuffer& bytes) {
    WordPaperRecord record;
    // A buffer of the wrong size gives a default record, so the fixed offsets below are not read
    // past its end.
    if (bytes.size() != 20)
        return record;
    const uint8_t* b = bytes.data();
    const auto get16 = [b](size_t at) { return uint16_t(b[at] | b[at + 1] << 8); };
    const auto get32 = [b](size_t at) {
        // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would
        // be shifted into the sign bit.
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    record.paperSize = get16(0);
    record.paperWidth = get16(2);
    record.paperLength = get16(4);
    record.fields = get32(8);
    record.processId = get32(12);
    return record;
}

// ---------------------------------------------------------------------------
// Settings dialog and help
// ---------------------------------------------------------------------------

HRESULT WorkflowBase::RunSettingsUi(PrinterHandle, const CKString&, intptr_t, intptr_t, intptr_t, intptr_t,
                                    ByteBuffer& devmode, int32_t display, bool run) {
    // With run false this is only a query: display 0 is accepted, anything else fails, and no
    // state changes.
    if (!run)
        return display == 0 ? S_OK : E_FAIL;
    // Dropping the old model also clears m_pFeatureServices, so the component cannot be given
    // services that belong to the previous settings.
    DeleteDataModel();
    GetActiveKDevmode().LoadFromDevmode(devmode.getLpbyte(), devmode.size(), true);
    m_pUiComponent.reset();
    // Display 2 creates the property sheet, kind 4; other displays create the dialog, kind 3.
    m_pUiComponent = CreateSettingsUiComponentObject(MakeUiCreation(display == 2 ? 4 : 3, 15));
    // Must come before Run, because the feature services passed there are read from the member at
    // that moment.
    InstantiateDatamodel(1, 2);
    const SettingsUiComponent::Result result =
        m_pUiComponent->Run(display, m_pFeatureServices, GetProductStringLoader(), GetMyActivationContext(nullptr, nullptr));
    // Cancel and Failed look the same to the caller, and in both cases the devmode is not updated
    // from the model.
    if (result != SettingsUiComponent::Result::Ok && result != SettingsUiComponent::Result::Apply)
        return E_FAIL;
    return UpdateDevmodeWithDataModelData() ? S_OK : E_FAIL;
}

void WorkflowBase::GetHelpLocation(CKString& helpPath, CKString& configuredPath) {
    helpPath = CKString();
    configuredPath = CKString();
    ProductData* product = GetProductDataObj();
    CKString folder;
    CKString root;
    // The sources are tried in order: help bundled with the product, the configured folder, the
    // application directory and finally an online endpoint. A help path found this way still
    // contains a %s where the page name goes.
    const bool packageHelp = !IsBlank(product->GetInfo(CKString(u"BUNDLED_HELP")));
    // The root keeps the starting folder, while folder grows below; the two are compared at the
    // end.
    if (packageHelp)
        root = folder = product->GetPublicDCPFolderPath(false);
    // Read even when bundled help is used, because the configured path is also a result for the
    // caller.
    try {
        User machine(plat::HKEY_LOCAL_MACHINE, CKString(u"PrinterDriver"));
        configuredPath = machine.GetUserDataStringFromRegistry(CKString(u"Configuration"), CKString(u"HelpFileUNCPath"),
                                                               CKString(), false);
    } catch (const KovraException&) {
    }
    if (!packageHelp) {
        if (IsBlank(configuredPath)) {
            try {
                const CKString candidate = User(CKString(u"PrinterDriver")).GetUserApplicationDirectory() +
                                           u"\\Kovra\\DriverHelp";
                // The application directory is only taken if it exists, so otherwise the folder
                // stays blank and the online help gets its turn.
                if (FolderExists(candidate))
                    root = folder = candidate;
            } catch (const KovraException&) {
            }
        } else {
            root = folder = configuredPath;
        }
    }
    if (!IsBlank(folder)) {
        if (folder.Right(1) != u"\\")
            folder += u"\\";
        const int32_t family = product->GetControllerFamily(true);
        // Bundled help is sorted by product id, other help by controller family. With the root
        // C:\Help, the Lumtar family and the language de-de, the folder tried is
        // C:\Help\FAM_P2\de-de, then C:\Help\FAM_P2\en-us.
        folder += packageHelp ? product->GetPrinterProductUniqueId()
                              : CKString(family == ProductData::kValueLumtar ? u"FAM_P2" : u"FAM_O2");
        folder += u"\\";
        CKString candidate = folder + TextResourceLoader::GetCurrentLanguage();
        if (!FolderExists(candidate))
            candidate = folder + u"en-us";
        // The resolved folder must still lie below the root, so a link or dot segment that leads
        // elsewhere gives no help path.
        if (FolderExists(candidate) && ResolvesBelow(candidate, root))
            helpPath = candidate + u"\\%s.html";
        // Once a folder was chosen there is no online fallback, even if neither language folder
        // exists and the path stays empty.
        return;
    }
    if (!IsBlank(configuredPath) || packageHelp)
        return;
    // Online help: only from a configured https:// endpoint.
    CKString endpoint;
    try {
        User machine(plat::HKEY_LOCAL_MACHINE, CKString(u"PrinterDriver"));
        endpoint = machine.GetUserDataStringFromRegistry(CKString(u"Configuration"), CKString(u"HelpEndpoint"), CKString(),
                                                         false).Trim();
    } catch (const KovraException&) {
    }
    if (endpoint.IsEmpty())
        return;
    if (endpoint.Find(u"https://") != 0 || endpoint.GetLength() <= 8) {
        Diagnostic(CKString(u"Kovra: the help endpoint is not an https:// address; no online help."));
        return;
    }
    // Trailing slashes are removed because the query starts with one of its own.
    while (endpoint.Right(1) == u"/")
        endpoint = endpoint.Left(endpoint.GetLength() - 1);
    const int32_t family = product->GetControllerFamily(true);
    const CKString model = family == ProductData::kValueLumtar ? CKString(u"FAM_P2") : CKString(u"FAM_O2");
    char query[512];
    // The doubled percent sign leaves a literal %s for the page name. With PostScript and Windows
    // 7 codes the file name part reads ps/win7/%s.
    std::snprintf(query, sizeof query,
                  "/cgi-bin/printer.pl?APP=%s&Page=color&Model=%s&PgName=driverhelp&FileName=%s/%s/%%s&Language=%s",
                  "KDRV", model.ToUtf8().c_str(), CKString(PdlPathPart(HelpDriverCapabilities())).ToUtf8().c_str(),
                  CKString(OsPathPart(OperatingSystem::GetCurrentOS())).ToUtf8().c_str(),
                  TextResourceLoader::GetCurrentLanguage().ToUtf8().c_str());
    helpPath = endpoint + CKString::FromUtf8(query);
}

uint64_t WorkflowBase::HelpDriverCapabilities() {
    // No printer and a failed query both give 0, which PdlPathPart turns into unknown, so the help
    // address can still be built.
    try {
        return m_hPrinter ? m_oDriver.GetDriverCapability(m_hPrinter, PrintDriver::kPdlGroup) : 0;
    } catch (const KovraException&) {
        return 0;
    }
}
