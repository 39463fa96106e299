#pragma once
// UserPreferenceVerticalFeature: the settings that belong to the user rather
// than to a document, read from the user's registry key
// "Software\Kovra\PrinterDriver\V5.0\UserPreferenceVerticalFeature", and the
// owner of the user's pass-code store (PasscodeDatabase.h).
//
// This class holds the preferences read at construction, the login name and
// the pass-code operations the print-time steps use: the stored pass code
// to offer, its time, and storing what the user entered.

#include <cstdint>
#include <memory>

#include "complugins/verticalfeatures/PasscodeDatabase.h"
#include "complugins/verticalfeatures/PasscodeRules.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"

class FeatureServices;

class UserPreferenceVerticalFeature {
public:
    static constexpr int32_t kFamilyLumtar = 8432;

    explicit UserPreferenceVerticalFeature(int32_t family);
    ~UserPreferenceVerticalFeature();

    CKString GetLoginName() const { return m_sLoginName; }
    int32_t GetFamily() const noexcept { return m_iFamily; }

    // The database over the held feature services (created on first use);
    // null when there is none and no services are held.
    PasscodeDatabase* GetPasscodeDatabase();
    // The stored secure-print pass code (`recreate` reads the registry again).
    CKString GetPasscode(const PasscodeRules& rules, bool recreate);
    FileTime GetPasscodeTime(const PasscodeRules& rules);
    // Stores a non-empty pass code, encrypted, in the current mode, with its time.
    void StorePasscode(const CKString& passcode, const PasscodeRules& rules);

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

    int32_t m_iFamily;
    int32_t m_iUnit = 0, m_iPaperUnit = 0, m_iPsPassThrough = 0, m_iRefreshRate = 0;
    int32_t m_iJobNameMode = 0, m_iSenderNameMode = 0, m_iRecipientNameMode = 0;
    CKString m_sJobName, m_sSenderName, m_sRecipientName;
    int32_t m_iNamedPaperList = 8710;
    uint32_t m_uNamedPaperColumns = 0, m_uNamedPaperOptions = 4;
    CKString m_sSecurePrintPasscode;
    CKString m_sLoginName;
    FeatureServices* m_pFeatureServices = nullptr;
    std::unique_ptr<PasscodeDatabase> m_pDatabase;
    bool m_bNamePreferencesApply;
    bool m_bMayWrite;
};
