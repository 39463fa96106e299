#pragma once
// SavedSettingsMgr: what a user or an administrator keeps of the document
// settings of one printer.
//
//   per-user named settings   HKCU\<user base>NamedSettings\<product id>,
//                             one REG_BINARY value per setting name
//   shared named settings     printer data "NamedSettings\<product id>",
//                             a 4-byte zero marks a deleted entry
//   application defaults      HKCU\<user base>ApplicationDefaults\<product id>,
//                             value named by the application
//   administrator defaults    printer data "AdminDocDefaults"
//   user defaults             HKCU\<user base><printer key>, "UserDefaults"
//
// Every stored value is a persistent attribute container whose namespace 1
// holds the export of the settings. Stored bytes are outside input: they
// are only read through PersistentAttributes and imported through the
// translator, which skips what does not fit.
//
// Setting names become registry value names and printer-data names: an
// empty name, one with control characters or '\', or one longer than the
// translator's name limit is refused. Changes of the shared list need write
// access to the queue's printer data, tested before anything changes, and
// shared exports never carry a secret (pass codes, passwords): the whole
// queue reads them.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/ValueId.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/persist/RegistryKey.h"

class AttributeBytesRawList;
class CommonFeatureConfigMgr;
struct CommonFeatureConfigEntry;
class DataModelObserverInterfaces;
class EventNotification;
class EventWithFeatureNotification;
class ListOfFeaturesRef;

class SavedSettingsMgr : public IObserver, public DataSource {
public:
    // The two features that list named settings.
    static constexpr int32_t kUserNamedSettings = 220;    // kdrv-saved-settings
    static constexpr int32_t kSharedNamedSettings = 565;  // kdrv-shared-saved-settings
    static constexpr int32_t kInstallationComplete = 32;
    // Participation classes of the stores.
    static constexpr int32_t kSavedSettingsClass = 203;
    static constexpr int32_t kDefaultSettingsClass = 207;
    // The seed of the per-user data cache whose entry named by the
    // application goes when a named setting changes.
    static constexpr uint32_t kApplicationDataCacheSeed = 0xFFFFFFFFu;

    SavedSettingsMgr(const CKString& applicationName, plat::PrinterHandle printer, int32_t workflowType,
                     bool documentUi);
    ~SavedSettingsMgr() override;
    SavedSettingsMgr(const SavedSettingsMgr&) = delete;
    SavedSettingsMgr& operator=(const SavedSettingsMgr&) = delete;

    // ---- IObserver: the saved-settings events of the property sheets and
    // the workflow, and changes of configured defaults.
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"SavedSettingsMgr"); }

    // ---- DataSource
    // Loads the common configuration and watches the defaults it configures.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    // Registers for the saved-settings events.
    void UpdateCurrentSettings(FeatureServices& services) override;

    // ---- accessors
    int32_t GetDriverDefaultsContext() const noexcept { return m_iContext; }
    // Returns the previous context.
    int32_t SetDriverDefaultsContext(int32_t context) noexcept;
    const CKString& GetProductIdentifier() const noexcept { return m_sProductId; }
    int32_t GetPresenceMask() const noexcept { return m_iPresenceMask; }
    bool AreNamedSettingsSupported() const noexcept { return m_bNamedSettingsSupported; }
    // Registry path (below HKCU) and printer-data key of the named settings.
    CKString GetNamedSettingsKeyPath() const;
    CKString GetSharedNamedSettingsKeyName() const;

    // A name that may become a registry value and printer-data name.
    static bool IsValidSettingName(const CKString& name);

    // ---- named settings
    // The per-user names (value names of the named-settings key) and the
    // shared names (printer data that is not a deleted entry).
    std::vector<CKString> ListUserNamedSettings() const;
    std::vector<CKString> ListSharedNamedSettings() const;
    // Exports the current settings as a stored container of the class;
    // dropSecrets leaves out every record of a secret.
    ByteBuffer ExportDocumentSettings(int32_t participationClass, bool dropSecrets) const;
    // Saves the current settings under the name, per user (220) or shared
    // (565). False for a refused name, a shared save without write access
    // to the queue's printer data, or a store that can't be opened.
    // The setting becomes a value of the feature (selected when `select`).
    bool SaveNamedSetting(const CKString& name, int32_t feature, bool select = true);
    // The stored bytes of a setting; empty when there is none (or the entry
    // is a deleted share). `found` tells whether the value exists.
    ByteBuffer ReadNamedSetting(const CKString& name, int32_t feature, bool* found = nullptr) const;
    // Imports the setting into the current settings: false when it doesn't
    // exist. A per-user setting stored empty (the eco preset as first made)
    // is filled instead: the driver's defaults with two-sided printing and
    // no job sheets, which become the current settings.
    bool LoadNamedSetting(const CKString& name, int32_t feature);
    // Imports a stored container of the class: false for empty bytes.
    // ExceptionCorruptData (the container's own) for bytes that don't read.
    bool LoadRequestedSetting(int32_t participationClass, const ByteBuffer& bytes);
    // Removes a setting: per user the value goes; shared, the entry becomes
    // a 4-byte zero (write access needed). False when refused or absent.
    bool DeleteNamedSetting(const CKString& name, int32_t feature);
    // Copies the user's setting into the shared list, replacing a shared
    // entry of the same name (ignoring case). False without write access,
    // for a refused name or when the user has no such setting.
    bool ShareNamedSetting(const CKString& name);
    // Moves a shared setting into the user's list, replacing a per-user
    // setting of the same name (ignoring case). False without write access
    // or when there is no such shared setting.
    bool UnshareNamedSetting(const CKString& name);
    // Gives a setting a new name. Renaming to the same name changes nothing
    // (true); a new name that another setting of the list holds (ignoring
    // case) is refused before anything changes, as is a refused name or a
    // shared rename without write access.
    bool RenameNamedSetting(const CKString& oldName, const CKString& newName, int32_t feature);

    // ---- defaults stores
    // The application's defaults (nothing for an empty application name),
    // the user's defaults of the printer and the queue's administrator
    // defaults; the last is read by every user of the queue and holds no
    // secret. False when nothing could be written.
    bool SaveAsApplicationDefaults();
    bool SaveUserDefaultsByPrinter();
    bool SaveAdminDefaults();
    // The application's stored defaults into the current settings: only in
    // contexts 2 and 3, when the devmode doesn't carry them already and the
    // application has a name.
    bool LoadApplicationDefaults();
    bool DoStoredSettingsExist() const;
    uint32_t GetStoredSettingsHash() const;
    void SetStoredSettingsCurrent() noexcept { m_bStoredSettingsCurrent = true; }
    void SetCommonConfigurationCurrent() noexcept { m_bCommonConfigurationCurrent = true; }
    bool IsStoredSettingsCurrent() const noexcept { return m_bStoredSettingsCurrent; }
    bool IsCommonConfigurationCurrent() const noexcept { return m_bCommonConfigurationCurrent; }

    // ---- common configuration
    // The entries loaded by RegisterForIntegrateSourceDataChanges (none
    // before).
    const std::vector<CommonFeatureConfigEntry>& GetCommonConfigurationEntries() const;
    // Hash32 of the printer's common configuration data, 0 without any.
    uint32_t GetCommonConfigurationHash() const;
    // The configured values that apply into the current settings, in one
    // mass set; onlyMarked skips the entries not marked. False when there
    // is no common configuration.
    bool ApplyCommonConfigurationToCurrentSettings(bool unused, bool force, bool onlyMarked);
    // A configured value into the default settings, when the defaults'
    // capability takes it.
    void ApplyCommonConfigurationEntryToDefaults(const ListOfFeaturesRef& defaults,
                                                 const CommonFeatureConfigEntry& entry);
    // A stored container of the defaults class as the overridden defaults.
    void SetDataModelOverriddenDefaultsFromByteBuffer(const ByteBuffer& bytes);
    // The current settings become the active defaults.
    void MakeCurrentSettingsTheDefaults();
    // The application's stored defaults into the current settings whether
    // or not the devmode carries them already.
    bool LoadApplicationDefaultsValue();
    // The name of a named setting's value (empty when it is none).
    CKString GetNamedSettingName(const ValueId& value, int32_t feature) const;

    // ---- which common-configuration entries apply (enforcement 0 none,
    // 1 enforced default, 2 enforced setting; presence mask bit 0 the
    // administrator's defaults, bit 1 the user's)
    // An enforced option becomes a constraint.
    static bool IsEntryConstrained(int32_t context, int32_t enforcement) noexcept;
    // An entry goes into the default settings (active kind 1 standard, 2
    // overridden).
    static bool IsEntryAppliedToDefaults(int32_t context, int32_t activeKind, int32_t enforcement,
                                         int32_t presenceMask, bool documentUi) noexcept;
    // An entry goes into the current settings.
    static bool IsEntryAppliedToCurrentSettings(int32_t context, int32_t enforcement, int32_t presenceMask,
                                                bool configurationCurrent, bool force) noexcept;

    // The eco preset: made once per user and product, empty, as a per-user
    // setting named by text 1817 (only for the document property sheets).
    static CKString GetEcoPresetName();
    void EnsureEcoPresetMarker();
    // The driver's standard defaults into the current settings, then
    // two-sided long-edge printing and no job sheets where supported.
    void DefaultAllSettings();

    // The value of a named setting in its feature, or VALUE_ANY when none.
    ValueId FindNamedSettingValue(const CKString& name, int32_t feature) const;
    // Selects a value of 220 or 565 and leaves the other unspecified.
    void SetOptionFeatureValue(const ValueId& value, int32_t feature);

    // Bytes of the defaults read at construction.
    const ByteBuffer& GetAdminDefaults() const noexcept { return m_oAdminDefaults; }
    const ByteBuffer& GetUserDefaults() const noexcept { return m_oUserDefaults; }

private:
    void OnDefaultsChanged(const INotification& notification);
    void OnEvent(const EventNotification& event);
    void OnFeatureEvent(const EventWithFeatureNotification& event);
    void AfterDataModelBuilt();
    void RestoreDefaults();
    // OK and Apply: the administrator's or the user's defaults by context.
    void SaveDefaultsOfContext();
    void AddCommonConfigurationConstraints(SourceDataIntegratorInterfaces& integrator);
    int32_t ActiveDefaultsKind() const;
    void PostEvent(int32_t event);
    // Removes the named setting of a value (the application's defaults for
    // the application-settings value); true when something was removed.
    bool DeleteNamedSettingValue(const ValueId& value, int32_t feature);
    bool MayChangeSharedSettings() const;
    void WriteShared(const CKString& name, const ByteBuffer& bytes) const;
    static void DropSecrets(const AttributeBytesRawList& in, AttributeBytesRawList& out);
    static bool SameName(const CKString& a, const CKString& b);
    // Keeps the feature's values and the map in step with the stores.
    ValueId AddNamedSettingValue(const CKString& name, int32_t feature);
    // Removes the value; true when it was the feature's current value.
    bool RemoveNamedSettingValue(const CKString& name, int32_t feature);
    ValueId CurrentValue(int32_t feature) const;
    CKString GetUserPrinterKeyPath() const;
    void UpdatePresenceMask() noexcept;
    // Deletes the application's entry of the printer's per-user data cache.
    void DeleteApplicationDataCache();

    CKString m_sApplicationName;
    plat::PrinterHandle m_hPrinter = nullptr;
    int32_t m_iWorkflowType = 1;
    bool m_bDocumentUi = false;
    CKString m_sProductId;
    CKString m_sPrinterName;
    CKString m_sDriverName;
    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    int32_t m_iContext = 1;
    int32_t m_iInstallationState = 1;
    int32_t m_iPresenceMask = 0;
    bool m_bNamedSettingsSupported = false;
    bool m_bStoredSettingsCurrent = false;
    bool m_bCommonConfigurationCurrent = false;
    bool m_bMayWriteHkcu = false;
    bool m_bStoredSettingsExist = false;
    DataModelObserverInterfaces* m_pObservers = nullptr;
    std::unique_ptr<CommonFeatureConfigMgr> m_pCommonConfiguration;
    std::vector<CommonFeatureConfigEntry> m_vCommonEntries;
    RegistryKey m_oNamedSettingsKey;
    RegistryKey m_oApplicationDefaultsKey;
    ByteBuffer m_oAdminDefaults;
    ByteBuffer m_oUserDefaults;
    // The named settings' values: (feature, value) -> name.
    std::map<std::pair<int32_t, int32_t>, CKString> m_mNamedSettings;
};
