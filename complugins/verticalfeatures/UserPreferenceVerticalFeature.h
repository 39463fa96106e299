#pragma once
// UserPreferenceVerticalFeature: the settings that belong to the user rather
// than to a document, read from the user's registry key
// "Software\Kovra\PrinterDriver\V5.0\UserPreferenceVerticalFeature", and the
// owner of the user's pass-code store (PasscodeDatabase.h).
//
// This class holds the preferences read at construction, the login name and
// the pass-code operations the print-time steps use: the stored pass code
// to offer, its time, and storing what the user entered.
//
// In the printer's data model it declares the preference features in the job
// context (the name preferences 473/472/471 only for the kdrv-lumtar family),
// their options and defaults, writes the held preferences into the current
// settings, and on the dialog's OK or Apply writes each preference that
// changed back (only when the user may write to the user's hive).
//
// Pass codes: the printer takes no pass code (mode 1), only the secure-print
// one (2, job-password 638), only the saved-job one (3, save-password 640 in
// job-save-disposition > save-info), both under the same rules (4, one code
// serves both) or under different rules (5, each its own). The stored codes
// are put into the model when it is built, without making an unspecified
// job-password specified.
//
// "NamedPaperColumns" holds one bit per column boolean (0x1 size 580, 0x2
// colour 582, 0x4 type 581, 0x8 weight 584, 0x10 punch 583, 0x20 sides 585,
// 0x40 coating 586, 0x80 uncoated 587, 0x100 grain 588, 0x200 description
// 589, 0x400 comment 590); "NamedPaperOptions" 0x1 attribute 982, 0x2 value
// 983, other bits ignored.

#include <cstdint>
#include <memory>

#include "complugins/verticalfeatures/PasscodeDatabase.h"
#include "complugins/verticalfeatures/PasscodeRules.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/EnvTypes.h"

class AttributeBytesIndexedList;
class ByteBuffer;
class FeatureServices;
class SourceDataIntegratorInterfaces;
class User;

class UserPreferenceVerticalFeature : public IObserver, public DataSource {
public:
    static constexpr int32_t kFamilyLumtar = 8432;
    // Features.
    static constexpr int32_t kUnits = 237, kMediaSizeUnits = 238, kMediaCol = 210, kPsPassThrough = 50,
                             kDocNameAsJobName = 438, kLoginNameAsSenderName = 439,
                             kLoginNameAsRecipientName = 440, kLoginName = 441, kDocName = 442,
                             kJobNamePreference = 473, kSenderNamePreference = 472, kRecipientNamePreference = 471,
                             kRefreshRate = 571, kFirstColumn = 580, kLastColumn = 590, kNamedPaperList = 591,
                             kAttributePreference = 982, kValuePreference = 983, kActiveNamedPaperList = 575,
                             kMedia = 162, kControllerFamily = 285, kJobName = 78, kRequestingUserName = 82,
                             kRecipientName = 83, kJobPassword = 638, kJobSaveDisposition = 202, kSaveInfo = 203,
                             kSavePassword = 640;
    // Values.
    static constexpr int32_t kUnitsSystemDefault = 7490, kMillimeters = 7491, kInches = 7492, kDisabled = 8120,
                             kEnabled = 8121, kNamedPaperPrinter = 8710, kNamedPaperUser = 8711,
                             kUnspecified = 5001;
    // The bit of a column boolean (580 to 590) in "NamedPaperColumns".
    static uint32_t ColumnBit(int32_t feature) noexcept;

    explicit UserPreferenceVerticalFeature(int32_t family);
    ~UserPreferenceVerticalFeature() override;

    // ---- data source
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }
    // ---- observer
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    CKString GetLoginName() const { return m_sLoginName; }
    int32_t GetFamily() const noexcept { return m_iFamily; }

    // The database over the held feature services (created on first use);
    // null when there is none and no services are held.
    PasscodeDatabase* GetPasscodeDatabase();
    // The stored secure-print pass code (`recreate` reads the registry again).
    CKString GetPasscode(const PasscodeRules& rules, bool recreate);
    // The secure-print pass code of a controller family as a newly made
    // store answers it (what GetPasscode answers with recreate), without
    // reading the user's other preferences.
    static CKString ReadSecurePrintPasscode(int32_t family, const PasscodeRules& rules);
    FileTime GetPasscodeTime(const PasscodeRules& rules);
    // Stores a non-empty pass code, encrypted, in the current mode, with its time.
    void StorePasscode(const CKString& passcode, const PasscodeRules& rules);
    enum PasscodeMode : int32_t { kNoPasscodes = 1, kSecurePrintOnly = 2, kSavedJobOnly = 3, kOnePasscode = 4,
                                  kTwoPasscodes = 5 };
    // Sets the mode from the held feature services (1 without them).
    int32_t DeterminePasscodeMode();
    int32_t GetPasscodeMode() const noexcept { return m_iPasscodeMode; }

    // Writes the stored pass codes and the name preferences into a
    // document's attribute list: job-password for a secure-print job,
    // save-password (job-save-disposition > save-info > item 0) for the
    // saved-job types, the backup secure-print code (965) always, and for the
    // kdrv-lumtar family the name texts and their use booleans. True when a
    // use boolean was written.
    bool BuildUserPreferenceAttributes(AttributeBytesIndexedList& list, SavedDataModelInformation* workflow,
                                       void* printer);

    // Preferences as read.
    int32_t GetUnit() const noexcept { return m_iUnit; }
    int32_t GetPaperUnit() const noexcept { return m_iPaperUnit; }
    int32_t GetPsPassThrough() const noexcept { return m_iPsPassThrough; }
    int32_t GetRefreshRate() const noexcept { return m_iRefreshRate; }
    bool MayWrite() const noexcept { return m_bMayWrite; }
    bool NamePreferencesApply() const noexcept { return m_bNamePreferencesApply; }
    // 0 off, 1 document or login name, 2 the stored text.
    int32_t GetJobNameMode() const noexcept { return m_iJobNameMode; }
    int32_t GetSenderNameMode() const noexcept { return m_iSenderNameMode; }
    int32_t GetRecipientNameMode() const noexcept { return m_iRecipientNameMode; }
    const CKString& GetJobName() const noexcept { return m_sJobName; }
    const CKString& GetSenderName() const noexcept { return m_sSenderName; }
    const CKString& GetRecipientName() const noexcept { return m_sRecipientName; }
    int32_t GetNamedPaperList() const noexcept { return m_iNamedPaperList; }
    uint32_t GetNamedPaperColumns() const noexcept { return m_uNamedPaperColumns; }
    uint32_t GetNamedPaperOptions() const noexcept { return m_uNamedPaperOptions; }

    void SetFeatureServices(FeatureServices* services) noexcept { m_pFeatureServices = services; }

private:
    void EnsureDatabase(const PasscodeRules& rules);
    void ReadNamePreferences(const User& user);
    void ApplyStoredPasscodes();
    void ApplySecurePrintPasscode();
    void SetSavePassword(const ByteBuffer& passcode);
    void WriteLongPreference(User& user, const char16_t* name, int32_t value);
    void StoreOptionPreference(User& user, int32_t& held, const char16_t* name, int32_t feature);
    void StoreIntegerPreference(User& user, int32_t& held, const char16_t* name, int32_t feature);
    void StoreNamedPaperPreferences(User& user);
    void StoreNamePreferences(User& user);
    void ApplyNamedPaperPreferences();
    void ApplyNameFeatures();
    void ApplyNamePreference(int32_t feature);

    int32_t m_iFamily;
    int32_t m_iUnit = 0, m_iPaperUnit = 0, m_iPsPassThrough = 0, m_iRefreshRate = 0;
    int32_t m_iJobNameMode = 0, m_iSenderNameMode = 0, m_iRecipientNameMode = 0;
    CKString m_sJobName, m_sSenderName, m_sRecipientName;
    int32_t m_iNamedPaperList = 8710;
    uint32_t m_uNamedPaperColumns = 0, m_uNamedPaperOptions = 4;
    CKString m_sSecurePrintPasscode, m_sSavedJobPasscode;
    int32_t m_iPasscodeMode = kNoPasscodes;
    bool m_bSecurePrintApplied = false, m_bSavedJobApplied = false;
    CKString m_sLoginName;
    CKString m_sDocumentName;
    bool m_bJobNameOn = false, m_bSenderNameOn = false, m_bRecipientNameOn = false;
    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    std::unique_ptr<PasscodeDatabase> m_pDatabase;
    bool m_bNamePreferencesApply;
    bool m_bMayWrite;
};
