// JobAccountingVerticalFeature as a data source and observer of the
// printer's data model: the accounting features, their options, ranges and
// defaults, the pass-code protection rules, and the prompt option kept in
// step with the custom prompts and the installed accounting system.

#include <vector>

#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
ValueId V(int32_t v) { return vertical::Value(v); }
FeatureId F(int32_t f) { return vertical::Feature(f); }

// Features.
constexpr int32_t kJob = 2, kAccountId = 79, kUserId = 80, kUserPasscode = 847, kUserPasscodeEncryption = 848,
                  kBillingPasscodeEncryption = 849, kBillingId = 852, kBillingPasscode = 853;
constexpr int32_t kSystemSelection = 239, kPromptOption = 240, kSaveIds = 241, kMaskUserId = 242,
                  kMaskAccountId = 243, kDrvUserId = 244, kDrvAccountId = 245, kAccountType = 246, kFaxOut = 266,
                  kConnection = 421, kUniversalModels = 574, kDrvUserPasscode = 604, kDrvBillingPasscode = 605,
                  kDrvBillingId = 606, kSuspendMinutes = 733, kSuspendEnable = 746, kSuspendCustomPrompt = 777,
                  kDrvUserPasscodeEncryption = 843, kDrvBillingPasscodeEncryption = 844, kInstalledOptions = 926,
                  kInstalledSystem = 938, kCustomPromptNotSupported = 959, kMaskBillingId = 1002,
                  kMaskUserIdEnable = 1003, kMaskAccountIdEnable = 1004, kMaskBillingIdEnable = 1005,
                  kUserIdEdit = 1010;
// Values.
constexpr int32_t kUnspecified = 5001, kSystemNetwork = 7622, kSaveIdsOff = 7651, kMaskUserOff = 7661,
                  kMaskUserOn = 7660, kMaskBillingOff = 10326, kMaskBillingOn = 10325, kMaskAccountOff = 7671,
                  kMaskAccountOn = 7670, kDefaultGroupAccount = 7680, kGeneralAccount = 7681, kGroupAccount = 7682,
                  kEncryptionNone = 8790, kEncryptionSimple = 8795, kConnected = 8201, kConnectedWithData = 8202,
                  kFaxInstalled = 7921;

// Builds the two-step path of a feature that sits under the installable options; Installed(239) is
// 926 followed by 239. The plain path of the same feature would name another setting.
FeatureIdWithContext Installed(int32_t feature) { return Path({kInstalledOptions, feature}); }

ConstrainableFeature CF(int32_t f) { return ConstrainableFeature(F(f)); }

// The feature a change of the current settings names; 0 for any other entry.
int32_t ChangedCurrentSetting(const INotification& entry) {
    // The kind of change is not looked at, so any change entry for the current settings counts.
    // The 0 given for other entries matches no case in ProcessNotification and is passed over
    // there.
    const auto* change = dynamic_cast<const FeatureChangeNotification*>(&entry);
    if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != SETTINGS_CURRENT)
        return 0;
    return FeatureIdWithContext(change->GetSettingIdWithContext()).GetFeatureId().GetFeatureEnum();
}

}  // namespace

// Asks the feature services once they are known and the capabilities under construction before
// that. With neither at hand nothing is supported. DeclareFeatures and the later updates share
// this test, so which source answers depends on when it is called.
bool JobAccountingVerticalFeature::IsSupported(const FeatureIdWithContext& feature) const {
    if (m_pFeatureServices)
        return m_pFeatureServices->IsFeatureSupported(feature, true);
    return m_pIntegrator && m_pIntegrator->GetCapabilitiesIntegrator().IsSupported(feature, true, true);
}

void JobAccountingVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    vertical::bodies::Keep(m_pIntegrator, integrator);
    // A new model: its feature services come later.
    m_pFeatureServices = nullptr;
    // Has to follow the reset above: with the old services still set, IsSupported would answer for
    // the former model instead of the capabilities being built.
    DeclareFeatures();
}

// Declares in a fixed order: first what the device supports is asked, then the feature list and
// the protection rules are built, then options and ranges are added, and last the defaults are
// set. It uses the integrator without a test, so IntegrateSourceData must have kept one before the
// call.
void JobAccountingVerticalFeature::DeclareFeatures() {
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    const bool colour = m_pProduct && m_pProduct->IsColorCapable();
    // A printer without an accounting system selection gets no accounting features, rules or
    // defaults at all.
    if (!IsSupported(Installed(kSystemSelection)))
        return;
    IConstraintsIntegratorMkII& rules = m_pIntegrator->GetConstraintsIntegrator();
    const bool user = IsSupported(Path({kUserId})), account = IsSupported(Path({kAccountId}));
    const bool billing = IsSupported(Path({kBillingId})), fax = IsSupported(Installed(kFaxOut));
    const bool userEncryption = IsSupported(Path({kUserPasscodeEncryption}));
    const bool billingEncryption = IsSupported(Path({kBillingPasscodeEncryption}));

    std::vector<FeatureId> list{F(kPromptOption), F(kSaveIds)};
    // Appends the features when the condition holds, so each call ties a group to the device
    // feature or product trait it depends on. The result goes to the capabilities in one piece
    // further down.
    auto add = [&list](bool when, std::initializer_list<int32_t> features) {
        if (when)
            for (int32_t f : features)
                list.push_back(F(f));
    };
    add(user, {kMaskUserId, kMaskUserIdEnable});
    add(billing, {kMaskBillingId, kMaskBillingIdEnable});
    add(account, {kMaskAccountId, kMaskAccountIdEnable});
    add(true, {kAccountType, kSuspendMinutes, kSuspendEnable, kSuspendCustomPrompt});
    add(colour, {kCustomPromptForColor});
    add(fax, {kCustomPromptForFax});
    add(fax && colour, {kCustomPromptForColorAndFax});
    // Without product data the feature is listed too, just as for a product that allows none of
    // the code 9 variants.
    add(!m_pProduct || !m_pProduct->IsAnyCode9Allowed(), {kCustomPromptNotSupported});
    add(account, {kDrvAccountId});
    add(user, {kDrvUserId, kUserIdEdit});
    add(IsSupported(Path({kUserPasscode})), {kDrvUserPasscode});
    // Rules tying a protection scheme to an installed accounting system:
    // required while one is installed, unspecified while none is.
    auto addSchemeRules = [&rules](int32_t scheme) {
        // Both values stand for having no system: an unspecified selection is treated like an
        // explicit none.
        const ValSet noSystem(static_cast<tagValueEnum>(kUnspecified), static_cast<tagValueEnum>(kSystemNone));
        const ConstrainableFeature system(Installed(kSystemSelection));
        // The first condition is the premise, the second what must then hold. With system 7622
        // selected, which is outside the set, the scheme has to be something other than 5001.
        rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(
            new ConstraintMkIIDefinition(Condition(system, NOT_EQUAL_TO, noSystem),
                                         Condition(CF(scheme), NOT_EQUAL_TO, V(kUnspecified)), ConstraintMkIIOptions())));
        // The opposite case, for a selection inside the set. Unlike the rule before, it carries
        // the option against removing capabilities.
        rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Condition(system, EQUAL_TO, noSystem), Condition(CF(scheme), EQUAL_TO, V(kUnspecified)),
            ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL))));
    };
    // The driver's own scheme feature and its rules come together, and only where the device has
    // an encryption feature to match; a rule would otherwise refer to a feature that is not in the
    // list.
    if (userEncryption) {
        add(true, {kDrvUserPasscodeEncryption});
        addSchemeRules(kDrvUserPasscodeEncryption);
    }
    add(billing, {kDrvBillingId});
    add(IsSupported(Path({kBillingPasscode})), {kDrvBillingPasscode});
    if (billingEncryption) {
        add(true, {kDrvBillingPasscodeEncryption});
        addSchemeRules(kDrvBillingPasscodeEncryption);
    }
    // Goes in before the options, ranges and defaults, which all refer to features of this list.
    caps.AddListOfFeaturesSupportedCapability(Path({kJob}), list, true);

    // Never and every job are offered on every printer that gets here; the rest follow the
    // hardware. A monochrome printer with fax ends up with three choices, a colour printer with
    // fax with all five. UpdatePromptOptionCapability later adds or removes the three special
    // ones.
    std::vector<ValueId> prompts{V(kPromptNever), V(kPromptEveryJob)};
    if (colour)
        prompts.push_back(V(kPromptForColor));
    if (fax) {
        prompts.push_back(V(kPromptForFax));
        if (colour)
            prompts.push_back(V(kPromptForColorAndFax));
    }
    caps.AddOptionsCapability(Path({kPromptOption}), prompts, true);
    caps.AddIntegerRangeCapability(Path({kSuspendMinutes}), 0, 120);
    caps.AddOptionsCapability(Path({kSaveIds}), {V(kSaveIdsOff), V(kSaveIdsOn)}, true);
    caps.AddOptionsCapability(Path({kMaskUserId}), {V(kMaskUserOff), V(kMaskUserOn)}, true);
    caps.AddOptionsCapability(Path({kMaskBillingId}), {V(kMaskBillingOff), V(kMaskBillingOn)}, true);
    caps.AddOptionsCapability(Path({kMaskAccountId}), {V(kMaskAccountOff), V(kMaskAccountOn)}, true);
    caps.AddOptionsCapability(Path({kAccountType}), {V(kDefaultGroupAccount), V(kGeneralAccount), V(kGroupAccount)},
                              true);

    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    // The prompt default set here, every job, is also what UpdatePromptOptionCapability falls back
    // to when the chosen prompt is withdrawn.
    for (const auto& [feature, value] : {std::pair{kPromptOption, kPromptEveryJob}, std::pair{kSaveIds, kSaveIdsOn},
                                         std::pair{kMaskUserId, kMaskUserOn}, std::pair{kMaskBillingId, kMaskBillingOn},
                                         std::pair{kMaskAccountId, kMaskAccountOn},
                                         std::pair{kAccountType, kDefaultGroupAccount}})
        defaults.GetOptionFeature(Path({feature})).SetValue(V(value), true, false);
    // These switches depend on user, account, billing, colour or fax support and may be absent
    // from the list, hence the test before each write. They start switched off.
    for (int32_t f : {kMaskUserIdEnable, kMaskAccountIdEnable, kMaskBillingIdEnable, kCustomPromptForColor,
                      kCustomPromptForFax, kCustomPromptForColorAndFax})
        if (IsSupported(Path({f})))
            defaults.GetBooleanFeature(Path({f})).SetValue(false);
    // Zero minutes is the lower end of the range declared above, so the default is a permitted
    // value.
    defaults.GetIntegerFeature(Path({kSuspendMinutes})).SetValue(0);
    defaults.GetBooleanFeature(Path({kSuspendEnable})).SetValue(false);
    for (int32_t f : {kDrvUserId, kDrvAccountId, kDrvUserPasscode})
        if (IsSupported(Path({f})))
            defaults.GetStringFeature(Path({f})).SetValue(CKString());

    const std::vector<ValueId> schemes{V(kEncryptionNone), V(kEncryptionSimple)};
    // The driver's scheme offers none and simple, but starts with the default of the matching
    // device feature: if the device defaults to 8795, so does the driver's feature. The device's
    // default must therefore be set before this runs.
    for (const auto& [own, device] : {std::pair{kDrvUserPasscodeEncryption, kUserPasscodeEncryption},
                                      std::pair{kDrvBillingPasscodeEncryption, kBillingPasscodeEncryption}}) {
        // Skips the pair where the device has no such encryption; the driver's feature was not
        // listed in that case either.
        if (!IsSupported(Path({device})))
            continue;
        caps.AddOptionsCapability(Path({own}), schemes, true);
        defaults.GetOptionFeature(Path({own}))
            .SetValue(defaults.GetOptionFeature(Path({device})).GetDefaultValue(), true, false);
    }
    // Editing is allowed at first; UpdateCurrentSettings replaces this once the stored user id is
    // known.
    if (IsSupported(Path({kUserIdEdit}))) {
        caps.AddOptionsCapability(Path({kUserIdEdit}), {V(kAllowEdit), V(kDisallowEdit)}, true);
        defaults.GetOptionFeature(Path({kUserIdEdit})).SetValue(V(kAllowEdit), true, false);
    }
    for (int32_t f : {kDrvBillingPasscode, kDrvBillingId})
        if (IsSupported(Path({f})))
            defaults.GetStringFeature(Path({f})).SetValue(CKString());
}

// Covers the settings that ProcessNotification reacts to. The system selection, the installed
// system and the fax unit are registered under the installed options, the others by their plain
// path; a path without its context would miss the change.
void JobAccountingVerticalFeature::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
    const SettingsInstanceId current(SETTINGS_CURRENT);
    for (const FeatureIdWithContext& setting :
         {Path({kUniversalModels}), Path({kSuspendCustomPrompt}), Path({kCustomPromptForColor}),
          Path({kCustomPromptForFax}), Path({kCustomPromptForColorAndFax}), Installed(kSystemSelection),
          Installed(kInstalledSystem), Installed(kFaxOut)})
        observerInterfaces.RegisterObserver(*this, current, setting, OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void JobAccountingVerticalFeature::UpdateCurrentSettings(FeatureServices& featureServices) {
    // From here on IsSupported asks these services, the two tests below included.
    vertical::bodies::Keep(m_pFeatureServices, featureServices);
    // Job-level features answer supported without a list: a printer without
    // job accounting must not get a value here either.
    if (!IsSupported(Installed(kSystemSelection)) || !IsSupported(Path({kDrvUserId})))
        return;
    CKString userId;
    featureServices.GetStringFeature(Path({kDrvUserId})).GetValue(userId);
    // Whether the id can be edited is derived from the stored text and not kept separately: an id
    // equal to the fixed text from the resources locks the field, any other text, an empty one
    // included, opens it. The write below therefore replaces whatever edit value was set before.
    const bool fixed = userId.Compare(TextResourceLoader::LoadStringW(kUserIdFixedText)) == 0;
    featureServices.GetOptionFeature(Path({kUserIdEdit})).SetValue(V(fixed ? kDisallowEdit : kAllowEdit), true, false);
}

void JobAccountingVerticalFeature::ProcessNotification(const INotification& notification, unsigned) {
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    // The helpers called from the loop use both pointers without testing them, so this check
    // protects them as well. A notification that arrives before the services are known is dropped.
    if (!bundle || !m_pFeatureServices || !m_pIntegrator)
        return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const int32_t feature = ChangedCurrentSetting(it.GetNext());
        switch (feature) {
        case kCustomPromptForColor:
        case kCustomPromptForFax:
        case kCustomPromptForColorAndFax:
            // The switch of a custom prompt changed, so just the prompt that belongs to it is
            // worked out again.
            UpdatePromptOptionCapability(feature);
            break;
        case kFaxOut:
            // The prompt for colour alone does not depend on the fax unit, so the other two are
            // enough.
            UpdatePromptOptionCapability(kCustomPromptForFax);
            UpdatePromptOptionCapability(kCustomPromptForColorAndFax);
            break;
        case kSystemSelection:
            // The selected system decides whether the user's switch or the product's own flag
            // counts, which can turn out differently for each of the three prompts.
            for (int32_t f : {kCustomPromptForColor, kCustomPromptForFax, kCustomPromptForColorAndFax})
                UpdatePromptOptionCapability(f);
            break;
        case kInstalledSystem: {
            // The installed system is copied to the selection only while the printer is connected,
            // with or without data, and the product has a KBDS_SUPPORT entry that is not blank.
            // The selection is itself an observed setting, so the prompts follow through the case
            // above when it changes.
            const int32_t connection = m_pFeatureServices->GetOptionFeature(Path({kConnection})).GetValue().GetValueEnum();
            if ((connection == kConnected || connection == kConnectedWithData) && m_pProduct &&
                !m_pProduct->GetInfo(CKString(u"KBDS_SUPPORT")).IsBlank())
                m_pFeatureServices->GetOptionFeature(Installed(kSystemSelection))
                    .SetValue(m_pFeatureServices->GetOptionFeature(Installed(kInstalledSystem)).GetValue(), true,
                              false);
            break;
        }
        case kSuspendCustomPrompt: {
            // Stays off if the call below sets nothing.
            bool on = false;
            m_pFeatureServices->GetBooleanFeature(Path({kSuspendCustomPrompt})).GetValue(on);
            // Acts on switching off only; switching on leaves the three custom prompts as they
            // are. Products without any code 9 permission keep theirs in both cases.
            if (m_pProduct && m_pProduct->IsAnyCode9Allowed() && !on)
                ClearCustomPromptFeatures();
            break;
        }
        default:
            break;
        }
    }
}

// Decides in three stages whether a special prompt may be chosen: the user's switch or the
// product's flag gives permission, the hardware has to be able to do it, and then the option is
// added to the prompt feature or taken out of it. Callers pass one of the three custom prompt
// features, since any other id would be treated as colour and fax.
void JobAccountingVerticalFeature::UpdatePromptOptionCapability(int32_t customPrompt) {
    if (!IsSupported(Path({customPrompt})))
        return;
    const int32_t prompt = customPrompt == kCustomPromptForColor ? kPromptForColor
                           : customPrompt == kCustomPromptForFax ? kPromptForFax
                                                                 : kPromptForColorAndFax;
    const int32_t system =
        m_pFeatureServices->GetOptionFeature(Installed(kSystemSelection)).GetValue().GetValueEnum();
    const ProductData* p = m_pProduct;
    const bool kbds = p && p->IsKBDSPromptingAllowed();
    // The user's switch counts when the product allows it for the selected system: the standard
    // and the network system have their own permission, and other systems share a third. KBDS
    // prompting opens the switch for each of them, but with no system it has no say, and the
    // product's flags decide.
    const bool userChoice = p && ((system == kSystemStandard && (p->IsKSACode9Allowed() || kbds)) ||
                                  (system == kSystemNetwork && (p->IsKNACode9Allowed() || kbds)) ||
                                  (system != kSystemStandard && system != kSystemNetwork && system != kSystemNone &&
                                   (p->IsCode9Allowed() || kbds)));
    bool enabled = false;
    if (userChoice) {
        m_pFeatureServices->GetBooleanFeature(Path({customPrompt})).GetValue(enabled);
    } else if (p) {
        // The combined prompt is allowed when either of the single ones is; the hardware test
        // below still asks for both colour and fax. Without product data neither branch runs and
        // the prompt stays disabled.
        enabled = customPrompt == kCustomPromptForColor ? p->IsColorAccountingPromptAllowed()
                  : customPrompt == kCustomPromptForFax
                      ? p->IsFaxAccountingPromptAllowed()
                      : p->IsColorAccountingPromptAllowed() || p->IsFaxAccountingPromptAllowed();
    }
    // Enabled can be true only if there is product data, which is why p is used below without a
    // test.
    if (enabled) {
        const bool faxInstalled =
            m_pFeatureServices->GetOptionFeature(Installed(kFaxOut)).GetValue().GetValueEnum() == kFaxInstalled;
        // The combined prompt needs both. On a colour printer that can fax but has no fax unit
        // installed, the colour prompt stays while the fax and the combined prompt are withdrawn.
        const bool needsColour = customPrompt != kCustomPromptForFax;
        const bool needsFax = customPrompt != kCustomPromptForColor;
        enabled = (!needsColour || p->IsColorCapable()) && (!needsFax || (p->IsFaxCapable() && faxInstalled));
    }
    ICapabilitiesIntegrator& caps = m_pIntegrator->GetCapabilitiesIntegrator();
    if (enabled) {
        caps.AddOptionsCapability(Path({kPromptOption}), {V(prompt)}, true);
        return;
    }
    // The setting has to leave the prompt before the option goes, or it would hold a value that is
    // no longer offered. A setting with another value is not touched.
    OptionFeatureRef option = m_pFeatureServices->GetOptionFeature(Path({kPromptOption}));
    if (option.GetValue().GetValueEnum() == prompt)
        option.SetValue(option.GetDefaultValue(), true, false);
    caps.RemoveOptionsCapability(Path({kPromptOption}), {V(prompt)});
}

// Switches off all three custom prompts. They are observed settings, so the prompt options are
// brought in line by the notifications of these changes and not here. The feature services must be
// known, which ProcessNotification has checked.
void JobAccountingVerticalFeature::ClearCustomPromptFeatures() {
    for (int32_t f : {kCustomPromptForColor, kCustomPromptForFax, kCustomPromptForColorAndFax})
        m_pFeatureServices->GetBooleanFeature(Path({f})).SetValue(false);
}
