#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"

#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"

UserPreferenceVerticalFeature::UserPreferenceVerticalFeature(int32_t family)
    : m_iFamily(family), m_bNamePreferencesApply(family == kFamilyLumtar),
      m_bMayWrite(OperatingSystem::IsOkToWriteToHkcu()) {
    const CKString subKey(u"UserPreferenceVerticalFeature");
    try {
        const User user(CKString(u"PrinterDriver"));
        auto number = [&](const char16_t* name, int32_t fallback) {
            return user.GetUserDataLongFromRegistry(subKey, CKString(name), fallback, true);
        };
        m_iUnit = number(u"Unit", 7490);
        m_iPaperUnit = number(u"PaperUnit", 7490);
        m_iPsPassThrough = number(u"PSPassThrough", 8121);
        m_iRefreshRate = number(u"RefreshRate", 5);
        m_iJobNameMode = number(u"JobNameFlag", 0);
        m_iSenderNameMode = number(u"SenderNameFlag", 0);
        m_iRecipientNameMode = number(u"RecipientNameFlag", 0);
        m_sJobName = user.GetUserDataStringFromRegistry(subKey, CKString(u"JobName"), CKString(), true);
        m_sSenderName = user.GetUserDataStringFromRegistry(subKey, CKString(u"SenderName"), CKString(), true);
        m_sRecipientName = user.GetUserDataStringFromRegistry(subKey, CKString(u"RecipientName"), CKString(), true);
        m_uNamedPaperColumns = static_cast<uint32_t>(number(u"NamedPaperColumns", 0));
        m_uNamedPaperOptions = static_cast<uint32_t>(number(u"NamedPaperOptions", 4));
        m_iNamedPaperList = number(u"NamedPaperList", 8710);
    } catch (const ExceptionUserFailure&) {
        m_iUnit = m_iPaperUnit = 7490;
        m_iPsPassThrough = 8121;
        m_iRefreshRate = 5;
    }
    m_sLoginName = User::GetUserNameW();
}

UserPreferenceVerticalFeature::~UserPreferenceVerticalFeature() = default;

PasscodeDatabase* UserPreferenceVerticalFeature::GetPasscodeDatabase() {
    if (!m_pDatabase && m_pFeatureServices)
        m_pDatabase = std::make_unique<PasscodeDatabase>(m_pFeatureServices);
    return m_pDatabase.get();
}

void UserPreferenceVerticalFeature::EnsureDatabase(const PasscodeRules& rules) {
    if (!m_pDatabase)
        m_pDatabase = std::make_unique<PasscodeDatabase>(rules);
}

CKString UserPreferenceVerticalFeature::GetPasscode(const PasscodeRules& rules, bool recreate) {
    if (recreate)
        m_pDatabase.reset();
    EnsureDatabase(rules);
    m_sSecurePrintPasscode = m_pDatabase->GetSecurePrintPasscode(m_iFamily);
    return m_sSecurePrintPasscode;
}

FileTime UserPreferenceVerticalFeature::GetPasscodeTime(const PasscodeRules& rules) {
    EnsureDatabase(rules);
    return m_pDatabase->GetPasscodeTime();
}

void UserPreferenceVerticalFeature::StorePasscode(const CKString& passcode, const PasscodeRules& rules) {
    EnsureDatabase(rules);
    if (passcode.IsEmpty())
        return;
    m_pDatabase->StorePasscode(CKString(), DataEncrypter::EncryptString(passcode), PasscodeDatabase::kNotLoaded,
                               PasscodeRules::kJobPassword, true, true);
}
