#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"

#include <vector>

#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"

using namespace DataModelIds;
using U = UserPreferenceVerticalFeature;

namespace {

using vertical::Path;
ValueId V(int32_t v) { return vertical::Value(v); }
FeatureId F(int32_t f) { return vertical::Feature(f); }

constexpr int32_t kJobContext = 2;
constexpr char16_t kSubKey[] = u"UserPreferenceVerticalFeature";

FeatureIdWithContext PaperUnits() { return Path({U::kMediaCol, U::kMediaSizeUnits}); }
FeatureIdWithContext FeatureOf(int32_t feature) {
    return feature == U::kMediaSizeUnits ? PaperUnits() : Path({feature});
}

// save-info (list item 0) > save-password.
FeatureIdWithContext SavePassword() {
    FeatureIdWithContext saveInfo = Path({U::kJobSaveDisposition, U::kSaveInfo});
    saveInfo.PushListOfValuesItemId(ListOfValuesItemId(0));
    return FeatureIdWithContext(saveInfo, F(U::kSavePassword));
}

// The settings the feature watches while the model is built, in order.
std::vector<FeatureIdWithContext> BuildTimeSettings() {
    return {Path({U::kJobPassword}), SavePassword(), Path({U::kJobSaveDisposition, U::kSaveInfo}),
            Path({U::kControllerFamily})};
}

// A pass code as the device takes it: ASCII bytes (other units as '?').
ByteBuffer AsciiBytes(const CKString& text) {
    std::vector<uint8_t> bytes;
    for (char16_t unit : text.View())
        bytes.push_back(unit < 0x80 ? static_cast<uint8_t>(unit) : static_cast<uint8_t>('?'));
    return ByteBuffer(bytes);
}

constexpr int32_t kOptionBits[] = {U::kAttributePreference, U::kValuePreference};

// One name preference: its on switch, its use boolean, its text feature and
// value names.
struct NameRow {
    int32_t on, use, text;
    const char16_t* flagName;
    const char16_t* textName;
};
constexpr NameRow kNameRows[] = {
    {U::kJobNamePreference, U::kDocNameAsJobName, U::kJobName, u"JobNameFlag", u"JobName"},
    {U::kSenderNamePreference, U::kLoginNameAsSenderName, U::kRequestingUserName, u"SenderNameFlag", u"SenderName"},
    {U::kRecipientNamePreference, U::kLoginNameAsRecipientName, U::kRecipientName, u"RecipientNameFlag",
     u"RecipientName"},
};

}  // namespace

uint32_t UserPreferenceVerticalFeature::ColumnBit(int32_t feature) noexcept {
    // In bit order: size, colour, type, weight, punch, sides, coating,
    // uncoated, grain, description, comment.
    static constexpr int32_t kOrder[] = {580, 582, 581, 584, 583, 585, 586, 587, 588, 589, 590};
    for (uint32_t i = 0; i < sizeof(kOrder) / sizeof(kOrder[0]); ++i)
        if (kOrder[i] == feature)
            return 1u << i;
    return 0;
}

UserPreferenceVerticalFeature::UserPreferenceVerticalFeature(int32_t family)
    : m_iFamily(family), m_sDocumentName(u"<Name of document>"), m_bNamePreferencesApply(family == kFamilyLumtar),
      m_bMayWrite(OperatingSystem::IsOkToWriteToHkcu()) {
    const CKString subKey(kSubKey);
    try {
        const User user(CKString(u"PrinterDriver"));
        auto number = [&](const char16_t* name, int32_t fallback) {
            return user.GetUserDataLongFromRegistry(subKey, CKString(name), fallback, true);
        };
        m_iUnit = number(u"Unit", 7490);
        m_iPaperUnit = number(u"PaperUnit", 7490);
        m_iPsPassThrough = number(u"PSPassThrough", 8121);
        m_iRefreshRate = number(u"RefreshRate", 5);
        ReadNamePreferences(user);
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

void UserPreferenceVerticalFeature::ReadNamePreferences(const User& user) {
    const CKString subKey(kSubKey);
    auto number = [&](const char16_t* name) {
        return user.GetUserDataLongFromRegistry(subKey, CKString(name), 0, true);
    };
    auto text = [&](const char16_t* name) {
        return user.GetUserDataStringFromRegistry(subKey, CKString(name), CKString(), true);
    };
    m_iJobNameMode = number(u"JobNameFlag");
    m_iSenderNameMode = number(u"SenderNameFlag");
    m_iRecipientNameMode = number(u"RecipientNameFlag");
    m_sJobName = text(u"JobName");
    m_sSenderName = text(u"SenderName");
    m_sRecipientName = text(u"RecipientName");
}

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

CKString UserPreferenceVerticalFeature::ReadSecurePrintPasscode(int32_t family, const PasscodeRules& rules) {
    return PasscodeDatabase(rules).GetSecurePrintPasscode(family);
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

int32_t UserPreferenceVerticalFeature::DeterminePasscodeMode() {
    m_iPasscodeMode = kNoPasscodes;
    if (!m_pFeatureServices)
        return m_iPasscodeMode;
    FeatureServices& fs = *m_pFeatureServices;
    const bool secure = fs.IsFeatureSupported(Path({kJobPassword}), true);
    const bool saved = fs.IsFeatureSupported(SavePassword(), true);
    if (secure && saved) {
        const PasscodeRules rules(m_pFeatureServices);
        bool constrained = false;
        const bool same =
            rules.GetMinimumLength(kSavePassword, constrained) == rules.GetMinimumLength(kJobPassword, constrained) &&
            rules.GetMaximumLength(kSavePassword, constrained) == rules.GetMaximumLength(kJobPassword, constrained) &&
            rules.GetSupportedCharacters(kSavePassword, constrained) ==
                rules.GetSupportedCharacters(kJobPassword, constrained);
        m_iPasscodeMode = same ? kOnePasscode : kTwoPasscodes;
    } else if (secure) {
        m_iPasscodeMode = kSecurePrintOnly;
    } else if (saved) {
        m_iPasscodeMode = kSavedJobOnly;
    }
    return m_iPasscodeMode;
}

// job-password takes the stored secure-print code; one that was not
// specified before stays unspecified.
void UserPreferenceVerticalFeature::ApplySecurePrintPasscode() {
    m_sSecurePrintPasscode = GetPasscodeDatabase()->GetSecurePrintPasscode(m_iFamily);
    FeatureServices& fs = *m_pFeatureServices;
    const BytesFeatureRef password = fs.GetBytesFeature(Path({kJobPassword}));
    const bool specified = password.IsSpecified();
    ScopedMassSet massSet(fs);
    password.SetValue(AsciiBytes(m_sSecurePrintPasscode));
    if (!specified)
        password.SetIsSpecified(false, false);
    massSet.End();
}

void UserPreferenceVerticalFeature::SetSavePassword(const ByteBuffer& passcode) {
    m_pFeatureServices->GetBytesFeature(SavePassword()).SetValue(passcode);
}

// At model build: the store read afresh over the model, the mode chosen and
// the stored codes put into job-password and save-password (and the latter's
// default).
void UserPreferenceVerticalFeature::ApplyStoredPasscodes() {
    m_pDatabase.reset();
    const int32_t mode = DeterminePasscodeMode();
    if (mode == kNoPasscodes)
        return;
    if (mode != kSavedJobOnly)
        ApplySecurePrintPasscode();
    if (mode == kSecurePrintOnly)
        return;
    m_sSavedJobPasscode =
        mode == kOnePasscode ? m_sSecurePrintPasscode : GetPasscodeDatabase()->GetSavedJobPasscode(m_iFamily);
    const ByteBuffer saved = AsciiBytes(m_sSavedJobPasscode);
    SetSavePassword(saved);
    const std::unique_ptr<FeatureIdWithContext> defaults =
        m_pFeatureServices->GetAppropriateFeatureForDefaults(SavePassword());
    if (defaults && m_pIntegrator)
        m_pIntegrator->GetDefaultSettings().GetBytesFeature(*defaults).SetValue(saved);
}

bool UserPreferenceVerticalFeature::BuildUserPreferenceAttributes(AttributeBytesIndexedList& list,
                                                                  SavedDataModelInformation* workflow,
                                                                  void* printer) {
    try {
        ReadNamePreferences(User(CKString(u"PrinterDriver")));
    } catch (const ExceptionUserFailure&) {
        // The held name preferences stay.
    }
    if (!m_pDatabase)
        m_pDatabase = std::make_unique<PasscodeDatabase>(workflow, printer);
    constexpr int32_t kJobType = 36, kSecurePrint = 7891, kPersonalSavedPrint = 7898, kSavedPrint = 7900,
                      kSave = 7895, kPasswordBackup = 965;
    const int32_t jobType = list.GetOptionValue(AttributeBytesFeatureId(kJobType));
    const CKString secure = m_pDatabase->GetSecurePrintPasscode(m_iFamily);
    const AttributeBytesFeatureId jobPassword(kJobPassword);
    if (jobType == kSecurePrint && list.GetAttributeBytesPtr(jobPassword))
        list.SetAttributeBytes(jobPassword, AttributeBytesDataBlobValue(AsciiBytes(secure), true));
    if (jobType == kPersonalSavedPrint || jobType == kSavedPrint || jobType == kSave) {
        const CKString savedJob = m_pDatabase->GetSavedJobPasscode(m_iFamily);
        // job-save-disposition > save-info > item 0 > save-password, each
        // level written back in turn.
        AttributeBytesIndexedList disposition, saveInfo, item;
        const AttributeBytesFeatureId dispositionId(kJobSaveDisposition), saveInfoId(kSaveInfo),
            savePassword(kSavePassword);
        const AttributeBytesListOfValuesItemId itemId(0);
        if (list.GetCollection(dispositionId, disposition) && disposition.GetCollection(saveInfoId, saveInfo) &&
            saveInfo.GetCollection(itemId, item) && item.GetAttributeBytesPtr(savePassword)) {
            item.SetAttributeBytes(savePassword, AttributeBytesDataBlobValue(AsciiBytes(savedJob), true));
            auto kindOf = [](const AttributeBytesIndexedList& parent, const AttributeBytesId& id) {
                return static_cast<const AttributeBytesListValue*>(parent.GetAttributeBytesValuePtr(id))
                    ->GetKindOfList();
            };
            saveInfo.SetAttributeBytes(itemId, AttributeBytesListValue(kindOf(saveInfo, itemId), item, true));
            disposition.SetAttributeBytes(saveInfoId,
                                          AttributeBytesListValue(kindOf(disposition, saveInfoId), saveInfo, true));
            list.SetAttributeBytes(dispositionId,
                                   AttributeBytesListValue(kindOf(list, dispositionId), disposition, true));
        }
    }
    list.SetAttributeBytes(AttributeBytesFeatureId(kPasswordBackup), AttributeBytesStringValue(secure, true));
    if (!m_bNamePreferencesApply)
        return false;
    auto present = [&](int32_t f) { return list.GetAttributeBytesPtr(AttributeBytesFeatureId(f)) != nullptr; };
    const bool jobName = present(kJobName), docName = present(kDocNameAsJobName),
               sender = present(kRequestingUserName), senderLogin = present(kLoginNameAsSenderName),
               recipient = present(kRecipientName), recipientLogin = present(kLoginNameAsRecipientName);
    auto text = [&](bool there, int32_t mode, int32_t f, const CKString& value) {
        if (there && mode != 0)
            list.SetAttributeBytes(AttributeBytesFeatureId(f), AttributeBytesStringValue(value, true));
    };
    bool written = false;
    auto flag = [&](bool there, int32_t mode, int32_t f) {
        if (!there || mode == 0)
            return;
        list.SetAttributeBytes(AttributeBytesFeatureId(f), AttributeBytesBooleanValue(mode == 1, true));
        written = true;
    };
    text(jobName, m_iJobNameMode, kJobName, m_sJobName);
    text(sender, m_iSenderNameMode, kRequestingUserName, m_sSenderName);
    text(recipient, m_iRecipientNameMode, kRecipientName, m_sRecipientName);
    flag(docName, m_iJobNameMode, kDocNameAsJobName);
    flag(senderLogin, m_iSenderNameMode, kLoginNameAsSenderName);
    flag(recipientLogin, m_iRecipientNameMode, kLoginNameAsRecipientName);
    return written;
}

// ---------------------------------------------------------------------------
// Data model
// ---------------------------------------------------------------------------

void UserPreferenceVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    vertical::bodies::Keep(m_pIntegrator, integrator);
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    m_iFamily = defaults.GetOptionFeature(Path({kControllerFamily})).GetDefaultValue().GetValueEnum();
    m_bNamePreferencesApply = m_iFamily == kFamilyLumtar;
    const bool names = m_bNamePreferencesApply;

    std::vector<FeatureId> supported{F(kUnits), F(kPsPassThrough), F(kDocNameAsJobName), F(kLoginNameAsSenderName),
                                     F(kLoginNameAsRecipientName)};
    if (names)
        for (int32_t f : {kJobNamePreference, kSenderNamePreference, kRecipientNamePreference})
            supported.push_back(F(f));
    for (int32_t f : {kLoginName, kDocName, kRefreshRate})
        supported.push_back(F(f));
    for (int32_t f = kFirstColumn; f <= kNamedPaperList; ++f)
        supported.push_back(F(f));
    supported.push_back(F(kAttributePreference));
    supported.push_back(F(kValuePreference));
    caps.AddListOfFeaturesSupportedCapability(Path({kJobContext}), supported, true);

    std::vector<FeatureId> required{F(kUnits)};
    for (int32_t f = kFirstColumn; f <= kNamedPaperList; ++f)
        required.push_back(F(f));
    required.push_back(F(kAttributePreference));
    required.push_back(F(kValuePreference));
    if (names)
        for (int32_t f : {kJobNamePreference, kSenderNamePreference, kRecipientNamePreference})
            required.push_back(F(f));
    caps.AddListOfFeaturesRequiredCapability(Path({kJobContext}), required, true);

    caps.AddOptionsCapability(Path({kUnits}), {V(kMillimeters), V(kInches)}, true);
    caps.AddOptionsCapability(Path({kNamedPaperList}), {V(kNamedPaperPrinter), V(kNamedPaperUser)}, true);
    caps.AddOptionsCapability(Path({kPsPassThrough}), {V(kDisabled), V(kEnabled)}, true);
    caps.AddIntegerRangeCapability(Path({kRefreshRate}), 1, 1200);

    const int32_t unit = OperatingSystem().IsMetricCountry() ? kMillimeters : kInches;
    defaults.GetOptionFeature(Path({kUnits})).SetValue(V(unit), true, false);
    defaults.GetOptionFeature(PaperUnits()).SetValue(V(unit), true, false);
    defaults.GetOptionFeature(Path({kPsPassThrough})).SetValue(V(kEnabled), true, false);
    for (int32_t f : {kDocNameAsJobName, kLoginNameAsSenderName, kLoginNameAsRecipientName})
        defaults.GetBooleanFeature(Path({f})).SetValue(true);
    defaults.GetStringFeature(Path({kLoginName})).SetValue(m_sLoginName);
    if (names)
        for (int32_t f : {kJobNamePreference, kSenderNamePreference, kRecipientNamePreference})
            defaults.GetBooleanFeature(Path({f})).SetValue(false);
    for (int32_t f = kFirstColumn; f <= kLastColumn; ++f)
        defaults.GetBooleanFeature(Path({f})).SetValue(false);
    defaults.GetOptionFeature(Path({kNamedPaperList})).SetValue(V(kNamedPaperPrinter), true, false);
    for (int32_t f : kOptionBits)
        defaults.GetBooleanFeature(Path({f})).SetValue(true);
    defaults.GetIntegerFeature(Path({kRefreshRate})).SetValue(5);
}

void UserPreferenceVerticalFeature::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    for (const FeatureIdWithContext& setting : BuildTimeSettings())
        observers.RegisterObserver(*this, current, setting, changed, OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void UserPreferenceVerticalFeature::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId changed(FEAT_CHANGE_VALUE_CHANGED);
    for (const FeatureIdWithContext& setting : BuildTimeSettings())
        observers.UnregisterObserver(*this, current, setting, changed, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // The name switches stay watched for the life of the model.
    for (int32_t f : {kJobNamePreference, kSenderNamePreference, kRecipientNamePreference})
        observers.RegisterObserver(*this, current, Path({f}), changed, OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void UserPreferenceVerticalFeature::UpdateCurrentSettings(FeatureServices& featureServices) {
    vertical::bodies::Keep(m_pFeatureServices, featureServices);
    FeatureServices& fs = featureServices;
    if (m_iUnit != kUnitsSystemDefault && m_iUnit != kUnspecified)
        fs.GetOptionFeature(Path({kUnits})).SetValue(V(m_iUnit), true, false);
    if (m_iPaperUnit != kUnitsSystemDefault && m_iPaperUnit != kUnspecified)
        fs.GetOptionFeature(PaperUnits()).SetValue(V(m_iPaperUnit), true, false);
    fs.GetOptionFeature(Path({kPsPassThrough})).SetValue(V(m_iPsPassThrough), true, false);
    fs.GetIntegerFeature(Path({kRefreshRate})).SetValue(m_iRefreshRate);
    fs.GetStringFeature(Path({kDocName})).SetValue(m_sDocumentName);
    fs.GetStringFeature(Path({kLoginName})).SetValue(m_sLoginName);
    ApplyStoredPasscodes();
    ApplyNamedPaperPreferences();
    if (m_bNamePreferencesApply)
        ApplyNameFeatures();
    fs.RegisterObserver(*this, EventId(EVENT_DRIVER_UI_MAIN_OK), OBSERVER_PRIORITY_EVENT_DEFAULT);
    fs.RegisterObserver(*this, EventId(EVENT_DRIVER_UI_MAIN_APPLY), OBSERVER_PRIORITY_EVENT_DEFAULT);
    const SettingsInstanceId current(SETTINGS_CURRENT);
    for (int32_t f : {kJobName, kRequestingUserName, kRecipientName})
        fs.RegisterObserver(*this, current, Path({f}), FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED),
                            OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void UserPreferenceVerticalFeature::ApplyNamedPaperPreferences() {
    FeatureServices& fs = *m_pFeatureServices;
    if (!fs.IsFeatureSupported(Path({kMedia}), true))
        return;
    for (int32_t f = kFirstColumn; f <= kLastColumn; ++f)
        fs.GetBooleanFeature(Path({f})).SetValue((m_uNamedPaperColumns & ColumnBit(f)) != 0);
    for (uint32_t i = 0; i < 2; ++i)
        fs.GetBooleanFeature(Path({kOptionBits[i]})).SetValue((m_uNamedPaperOptions & (1u << i)) != 0);
    fs.GetOptionFeature(Path({kNamedPaperList})).SetValue(V(m_iNamedPaperList), true, false);
    fs.GetOptionFeature(Path({kActiveNamedPaperList})).SetValue(V(m_iNamedPaperList), true, false);
}

void UserPreferenceVerticalFeature::ApplyNameFeatures() {
    FeatureServices& fs = *m_pFeatureServices;
    auto text = [&](int32_t f, const CKString& value) { fs.GetStringFeature(Path({f})).SetValue(value); };
    auto flag = [&](int32_t f, bool value) { fs.GetBooleanFeature(Path({f})).SetValue(value); };
    // Each row: the mode's text (if any), the use boolean, the on switch.
    if (m_iJobNameMode >= 0 && m_iJobNameMode <= 2) {
        if (m_iJobNameMode != 0)
            text(kJobName, m_sJobName);
        flag(kDocNameAsJobName, m_iJobNameMode != 2);
        m_bJobNameOn = m_iJobNameMode != 0;
        flag(kJobNamePreference, m_bJobNameOn);
    }
    if (m_iSenderNameMode >= 0 && m_iSenderNameMode <= 2) {
        if (m_iSenderNameMode == 1)
            text(kRequestingUserName, m_sLoginName);
        flag(kLoginNameAsSenderName, m_iSenderNameMode != 2);
        m_bSenderNameOn = m_iSenderNameMode != 0;
        flag(kSenderNamePreference, m_bSenderNameOn);
    }
    if (m_iRecipientNameMode >= 0 && m_iRecipientNameMode <= 2) {
        text(kRecipientName, m_iRecipientNameMode == 2 ? m_sRecipientName : m_sLoginName);
        flag(kLoginNameAsRecipientName, m_iRecipientNameMode != 2);
        m_bRecipientNameOn = m_iRecipientNameMode != 0;
        flag(kRecipientNamePreference, m_bRecipientNameOn);
    }
}

void UserPreferenceVerticalFeature::ProcessNotification(const INotification& notification, unsigned) {
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        const EventEnum kind = event->GetEventId().GetEventEnum();
        if ((kind != EVENT_DRIVER_UI_MAIN_OK && kind != EVENT_DRIVER_UI_MAIN_APPLY) || !m_pFeatureServices)
            return;
        try {
            User user(CKString(u"PrinterDriver"));
            StoreOptionPreference(user, m_iUnit, u"Unit", kUnits);
            StoreOptionPreference(user, m_iPaperUnit, u"PaperUnit", kMediaSizeUnits);
            StoreOptionPreference(user, m_iPsPassThrough, u"PSPassThrough", kPsPassThrough);
            StoreIntegerPreference(user, m_iRefreshRate, u"RefreshRate", kRefreshRate);
            StoreNamedPaperPreferences(user);
            if (m_bNamePreferencesApply)
                StoreNamePreferences(user);
        } catch (const KovraException&) {
            // The preferences stay as they were.
        }
        return;
    }
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle || !m_pFeatureServices)
        return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const int32_t feature = vertical::ChangedCurrentValue(it.GetNext());
        if (feature == 0)
            continue;
        if (feature == kControllerFamily) {
            const int32_t family =
                m_pFeatureServices->GetOptionFeature(Path({kControllerFamily})).GetValue().GetValueEnum();
            if (family == m_iFamily)
                continue;
            m_iFamily = family;
        }
        if (feature == kJobPassword && !m_bSecurePrintApplied) {
            ApplySecurePrintPasscode();
            m_bSecurePrintApplied = true;
        } else if ((feature == kSaveInfo || feature == kSavePassword) && !m_bSavedJobApplied) {
            m_sSavedJobPasscode = GetPasscodeDatabase()->GetSavedJobPasscode(m_iFamily);
            SetSavePassword(AsciiBytes(m_sSavedJobPasscode));
            m_bSavedJobApplied = true;
        }
        ApplyNamePreference(feature);
    }
}

void UserPreferenceVerticalFeature::ApplyNamePreference(int32_t feature) {
    if (!m_bNamePreferencesApply)
        return;
    FeatureServices& fs = *m_pFeatureServices;
    auto current = [&](int32_t f) {
        bool value = false;
        fs.GetBooleanFeature(Path({f})).GetValue(value);
        return value;
    };
    auto fill = [&](bool on, const NameRow& row, const CKString& stored, int32_t mode) {
        if (!on)
            return;
        fs.GetStringFeature(Path({row.text})).SetValue(stored);
        fs.GetBooleanFeature(Path({row.use})).SetValue(mode != 2);
        fs.GetBooleanFeature(Path({row.on})).SetValue(true);
    };
    switch (feature) {
    case kJobName: fill(m_bJobNameOn, kNameRows[0], m_sJobName, m_iJobNameMode); break;
    case kRequestingUserName: fill(m_bSenderNameOn, kNameRows[1], m_sSenderName, m_iSenderNameMode); break;
    case kRecipientName: fill(m_bRecipientNameOn, kNameRows[2], m_sRecipientName, m_iRecipientNameMode); break;
    case kRecipientNamePreference: m_bRecipientNameOn = current(kRecipientNamePreference); break;
    case kSenderNamePreference: m_bSenderNameOn = current(kSenderNamePreference); break;
    case kJobNamePreference: m_bJobNameOn = current(kJobNamePreference); break;
    default: break;
    }
}

void UserPreferenceVerticalFeature::WriteLongPreference(User& user, const char16_t* name, int32_t value) {
    if (!m_bMayWrite)
        return;
    try {
        user.StoreUserDataLongInRegistry(CKString(kSubKey), CKString(name), false, value, true);
    } catch (const KovraException&) {
        // Written at the next confirmation.
    }
}

void UserPreferenceVerticalFeature::StoreOptionPreference(User& user, int32_t& held, const char16_t* name,
                                                          int32_t feature) {
    if (!m_bMayWrite || !m_pFeatureServices)
        return;
    try {
        const FeatureIdWithContext path = FeatureOf(feature);
        if (!m_pFeatureServices->IsFeatureSupported(path, true))
            return;
        const int32_t value = m_pFeatureServices->GetOptionFeature(path).GetValue().GetValueEnum();
        if (value == held)
            return;
        held = value;
        WriteLongPreference(user, name, value);
    } catch (const KovraException&) {
        // The held value stays.
    }
}

void UserPreferenceVerticalFeature::StoreIntegerPreference(User& user, int32_t& held, const char16_t* name,
                                                           int32_t feature) {
    if (!m_bMayWrite || !m_pFeatureServices)
        return;
    int32_t value = 0;
    if (!m_pFeatureServices->GetIntegerFeature(Path({feature})).GetValue(value) || value == held)
        return;
    held = value;
    WriteLongPreference(user, name, value);
}

void UserPreferenceVerticalFeature::StoreNamedPaperPreferences(User& user) {
    if (!m_bMayWrite || !m_pFeatureServices)
        return;
    try {
        FeatureServices& fs = *m_pFeatureServices;
        if (!fs.IsFeatureSupported(Path({kActiveNamedPaperList}), true))
            return;
        auto on = [&](int32_t f) {
            bool value = false;
            fs.GetBooleanFeature(Path({f})).GetValue(value);
            return value;
        };
        uint32_t columns = 0, options = 0;
        for (int32_t f = kFirstColumn; f <= kLastColumn; ++f)
            if (on(f))
                columns |= ColumnBit(f);
        for (uint32_t i = 0; i < 2; ++i)
            if (on(kOptionBits[i]))
                options |= 1u << i;
        m_uNamedPaperColumns = columns;
        m_uNamedPaperOptions = options;
        m_iNamedPaperList = fs.GetOptionFeature(Path({kNamedPaperList})).GetValue().GetValueEnum();
        WriteLongPreference(user, u"NamedPaperColumns", static_cast<int32_t>(columns));
        WriteLongPreference(user, u"NamedPaperOptions", static_cast<int32_t>(options));
        WriteLongPreference(user, u"NamedPaperList", m_iNamedPaperList);
    } catch (const KovraException&) {
        // The held values stay.
    }
}

void UserPreferenceVerticalFeature::StoreNamePreferences(User& user) {
    if (!m_bMayWrite)
        return;
    FeatureServices& fs = *m_pFeatureServices;
    int32_t* modes[] = {&m_iJobNameMode, &m_iSenderNameMode, &m_iRecipientNameMode};
    CKString* texts[] = {&m_sJobName, &m_sSenderName, &m_sRecipientName};
    for (size_t i = 0; i < 3; ++i) {
        const NameRow& row = kNameRows[i];
        if (i == 0) {
            *texts[i] = CKString();
            *modes[i] = 0;
        }
        if (!fs.IsFeatureSupported(Path({row.on}), true))
            continue;
        *texts[i] = CKString();
        *modes[i] = 0;
        bool on = false, use = false;
        fs.GetBooleanFeature(Path({row.on})).GetValue(on);
        try {
            if (on) {
                fs.GetBooleanFeature(Path({row.use})).GetValue(use);
                if (use) {
                    *modes[i] = 1;
                } else {
                    *modes[i] = 2;
                    fs.GetStringFeature(Path({row.text})).GetValue(*texts[i]);
                }
                user.StoreUserDataLongInRegistry(CKString(kSubKey), CKString(row.flagName), false, *modes[i], true);
                user.StoreUserDataStringInRegistry(CKString(kSubKey), CKString(row.textName), false, *texts[i],
                                                   true);
            } else {
                user.StoreUserDataLongInRegistry(CKString(kSubKey), CKString(row.flagName), false, 0, true);
                user.DeleteUserDataInRegistry(CKString(kSubKey), CKString(row.textName), true);
            }
        } catch (const KovraException&) {
            // Written at the next confirmation.
        }
    }
}
