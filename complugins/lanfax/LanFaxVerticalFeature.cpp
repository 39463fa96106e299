/*
 * Ties the fax features to the data model: it offers the fax options, sets their defaults, loads
 * the stored preferences and reacts to setting changes and dialog events. SetPrinterContext
 * supplies the printer's name and keys, on which the later steps build. A capability notification
 * about the job types then decides m_bFaxEnabled, and without it neither the current-settings
 * observers nor the preferences are set up. IntegrateSourceData and UpdateCurrentSettings keep the
 * integrator and the feature services, which is why handlers test these pointers before use. From
 * then on ProcessNotification is the entry point that sends each change or event to its handler.
 */
#include "complugins/lanfax/LanFaxVerticalFeature.h"

#include <cstdint>
#include <exception>
#include <vector>

#include "complugins/lanfax/FaxDataFile.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/lanfax/LDAPPhonebook.h"
#include "platform/win/Text.h"
#include "renderingutilities/WatermarkDefinitions.h"
#include "renderingutilities/WatermarkPreview.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/ExtEscape.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/env/User.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
FeatureId F(int32_t f) { return vertical::Feature(f); }
ValueId V(int32_t v) { return vertical::Value(v); }

// Features.
constexpr int32_t kJobType = 36, kColorMode = 9, kPrinterResolutionList = 94, kColorCorrection = 143;
// Collection numbers serve as steps in a path: the cover-sheet watermark is reached as 332, 363,
// 365, and its number alone does not address it.
constexpr int32_t kPrinterName = 255, kFaxOutCol = 332, kFirstTime = 333, kCoverSheet = 334;
constexpr int32_t kRecipientInfo = 335, kSenderInfo = 336, kMaxRecipients = 350, kAddDupPrompt = 351;
constexpr int32_t kRemovePrompt = 352, kPersistRecipients = 353, kPersistNotes = 354, kCoverSheetCol = 363;
constexpr int32_t kCsText = 364, kCsWatermark = 365, kCsName = 366, kCsNotes = 371, kCsDrawMode = 372;
constexpr int32_t kCsType = 373, kCsMediaSize = 374, kCsSizeX = 375, kCsSizeY = 376, kRecipientsCol = 377;
constexpr int32_t kLdapCol = 386, kDeviceConnection = 421, kColorAdjustment = 673, kHelpPath = 696;
constexpr int32_t kJobPassword = 1019, kUiLdapStatus = 2298;
constexpr int32_t kUiPersonalPhonebook = 2301, kUiSharedPhonebook = 2302, kUiPhonebookOptions = 2303;
constexpr int32_t kUiDefaultPhonebook = 2304, kUiRecipientId = 2316, kUiRecipientType = 2317;
constexpr int32_t kUiDisableQuality = 2368, kUiPhonebookToEdit = 2378, kUiPasscode = 2407;
// Values.
constexpr int32_t kLdapDisabled = 10440, kLdapEnabled = 10441;
// The size calculations test for kLetter only; every other value is treated as A4.
constexpr int32_t kLetter = 6430, kA4 = 6436;
// Texts of the two fixed cover-sheet entries.
constexpr uint32_t kNoneText = 1044, kReservedText = 1910;

const SettingsInstanceId kCapabilities(SETTINGS_CAPABILITIES);
const SettingsInstanceId kCurrent(SETTINGS_CURRENT);
const FeatureChangeId kValueChanged(FEAT_CHANGE_VALUE_CHANGED);

// The current-settings registrations, in the order they are made.
const std::vector<std::vector<int32_t>>& CurrentRegistrations() {
    // Each inner list is a full path from the top level. An entry added here also needs a case in
    // the current-settings switch of ProcessNotification, which goes by the feature at the end of
    // the path; without one the change is heard and ignored.
    static const std::vector<std::vector<int32_t>> paths = {
        {kJobType},           {kHelpPath},           {kFaxOutCol, kCoverSheetCol, kCsWatermark},
        {kFaxOutCol, kCoverSheetCol, kCsMediaSize},  {kUiPersonalPhonebook}, {kUiSharedPhonebook},
        {kUiDefaultPhonebook}, {kAddDupPrompt},      {kRemovePrompt},       {kPersistRecipients},
        {kPersistNotes},      {kFaxOutCol, kFirstTime}};
    return paths;
}

FeatureIdWithContext PathOf(const std::vector<int32_t>& features) {
    FeatureIdWithContext path;
    for (int32_t f : features)
        path.PushFeature(F(f));
    return path;
}

// Shows a failure of UpdateLDAPSettings, whose name is fixed in the text. A null exception stands
// for something thrown that is not a std::exception.
void ShowException(const std::exception* e, WindowHandle owner) {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"lanfaxverticalfeature"), 0,
                                            CKString(u"LanFaxVerticalFeature::UpdateLDAPSettings"), nullptr, owner,
                                            CKString(), CKString());
}

}  // namespace

// Whether the user's registry may be written is asked once, here; StoreFaxPreference relies on the
// answer for the life of the object.
LanFaxVerticalFeature::LanFaxVerticalFeature() : m_bMayWriteHkcu(OperatingSystem::IsOkToWriteToHkcu()) {}

LanFaxVerticalFeature::~LanFaxVerticalFeature() = default;

// ==================================================================== set-up

void LanFaxVerticalFeature::SetPrinterContext(PrinterHandle printer, ProductData* product, bool initialisation,
                                              bool printTime) {
    // The product may be null. The facts then keep their earlier values, and
    // RegisterForIntegrateSourceDataChanges skips its product queries as well.
    m_pProduct = product;
    if (product) {
        m_oFacts.controllerFamily = product->GetControllerFamily(true);
        m_oFacts.productId = product->GetPrinterProductUniqueId();
    }
    m_hPrinter = printer;
    m_bInitialisation = initialisation;
    m_bPrintTime = printTime;
    // With an invalid handle the name and the port stay as they were, and the key and path below
    // are still built from that name.
    if (Printer::IsValidHandle(printer)) {
        Printer::GetPrinterName(printer, m_sPrinterName);
        Printer::GetPrinterPort(printer, m_sPort);
        try {
            PrintDriver driver;
            // The PDL bits are asked for first, so a failure here also leaves the driver name
            // unset. CoverSheetWatermarkFlags uses the bits later.
            m_oFacts.pdlFlags = driver.GetDriverCapability(printer, PrintDriver::kPdlGroup);
            m_sDriverName = driver.GetDriverName(printer);
        } catch (const KovraException&) {
            // No driver record: no PDL bits, no name.
        }
    }
    // Both derived values depend on m_sPrinterName and must follow the name query above. Built
    // earlier, preferences and fax data would be looked up under the wrong printer.
    m_sPreferencesKey = PreferencesKeyFor(m_sPrinterName, printer);
    m_sFaxDataPath = faxdata::PathForPrinter(m_sPrinterName);
}

// ================================================================ DataSource

void LanFaxVerticalFeature::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) {
    if (m_pProduct) {
        m_oFacts.controllerFamily = m_pProduct->GetControllerFamily(true);
        m_oFacts.productId = m_pProduct->GetPrinterProductUniqueId();
        m_oFacts.colorDevice = m_pProduct->GetInfo(CKString(u"COLORCAPABLE")) == CKString(u"Color");
        m_oFacts.deviceAddressBook = m_pProduct->SupportsDeviceAddressBook();
        CKString level = m_pProduct->GetInfo(CKString(u"KCPT_SUPPORT"));
        // A blank answer, or one of spaces only, means no job-ticket support. In that case the
        // level is not parsed and keeps its value.
        m_oFacts.jobTicketSupport = !level.Trim().IsEmpty();
        if (m_oFacts.jobTicketSupport)
            m_oFacts.jobTicketLevel = Number(level).GetDoubleValue();
    }
    // Fax counts as absent until the capability notification for the job type arrives and finds a
    // fax entry among the options.
    m_bFaxEnabled = false;
    observerInterfaces.RegisterObserver(*this, kCapabilities, Path({kJobType}), kValueChanged,
                                        OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void LanFaxVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    // The pointer outlives this call and is used by the notification handlers, so the integrator
    // must live as long as they can be called.
    vertical::bodies::Keep(m_pIntegrator, integrator);
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    caps.AddOptionsCapability(Path({kUiPhonebookToEdit}), {V(10434), V(10435), V(10436)}, false);
    std::vector<FeatureId> features = {F(kUiDefaultPhonebook), F(kUiPersonalPhonebook), F(kUiSharedPhonebook)};
    // Products without LDAP are not given the status feature. UpdateLDAPSettings leaves early for
    // them by the same test.
    if (!IsLdapLessProduct())
        features.push_back(F(kUiLdapStatus));
    features.push_back(F(kUiPhonebookToEdit));
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), features, true);
}

void LanFaxVerticalFeature::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
    // The job-type observer is withdrawn before the fax test, so it goes even when the printer
    // offers no fax. The arguments repeat those of its registration.
    observerInterfaces.UnregisterObserver(*this, kCapabilities, Path({kJobType}), kValueChanged,
                                          OBSERVER_PRIORITY_FEATURE_DEFAULT);
    if (!m_bFaxEnabled)
        return;
    for (const std::vector<int32_t>& path : CurrentRegistrations())
        observerInterfaces.RegisterObserver(*this, kCurrent, PathOf(path), kValueChanged,
                                            OBSERVER_PRIORITY_FEATURE_SYNC);
}

void LanFaxVerticalFeature::UpdateCurrentSettings(FeatureServices& featureServices) {
    if (!m_bFaxEnabled)
        return;
    // Kept only when fax is enabled, so a null m_pFeatureServices also tells later handlers that
    // there are no fax settings to work on.
    vertical::bodies::Keep(m_pFeatureServices, featureServices);
    ListOfFeaturesRef settings = featureServices.GetFeatures();
    settings.GetStringFeature(Path({kUiSharedPhonebook})).SetValue(ReadFaxStringPreference(kUiSharedPhonebook, true));
    // The default phone-book view is set only if a stored name could be translated; otherwise an
    // unspecified value would replace the one already there.
    const ValueId view = ReadFaxOptionPreference(kUiDefaultPhonebook, true);
    if (view.GetValueEnum() != kUnspecified)
        settings.GetOptionFeature(Path({kUiDefaultPhonebook})).SetValue(view);
    // The fallbacks repeat the values in SetFaxDefaultSettings, true for the two prompts and false
    // for the two persist settings. Change both places together, or a printer without stored
    // preferences will start with other values than its defaults.
    for (const auto& [feature, fallback] : {std::pair{kAddDupPrompt, true}, std::pair{kRemovePrompt, true},
                                            std::pair{kPersistRecipients, false}, std::pair{kPersistNotes, false}})
        settings.GetBooleanFeature(Path({feature})).SetValue(ReadFaxBooleanPreference(feature, fallback, true));
    // This one lies inside the fax collection, so it cannot join the loop over top-level features.
    // With no stored value the answer is true, so a new printer counts as used for the first time.
    settings.GetBooleanFeature(Path({kFaxOutCol, kFirstTime}))
        .SetValue(ReadFaxBooleanPreference(kFirstTime, true, true));
    UpdateLDAPSettings(kLdapDisabled);
    for (EventEnum e : {EVENT_DRIVER_UI_REQUEST_DRAW_COVERSHEET_WATERMARK, EVENT_DRIVER_UI_ADD, EVENT_DRIVER_UI_MODIFY,
                        EVENT_DRIVER_UI_REMOVE, EVENT_DRIVER_UI_MAIN_OK, EVENT_DRIVER_UI_MAIN_CANCEL,
                        EVENT_DRIVER_UI_RUN_AS_DIALOG_OK, EVENT_DRIVER_UI_RUN_AS_DIALOG_CANCEL,
                        EVENT_DRIVER_UI_TAB_ACTIVATED, EVENT_ENABLE_LANFAX_LDAP_COLLECTION,
                        EVENT_UPDATE_LANFAX_WATERMARK_LIST_NEW, EVENT_UPDATE_LANFAX_WATERMARK_LIST_UPDATE})
        featureServices.RegisterObserver(*this, EventId(e), OBSERVER_PRIORITY_EVENT_DEFAULT);
    // The pass-code event matters only where the job can carry a password. StoreFaxPasscode makes
    // the same test again before it touches anything.
    if (featureServices.IsFeatureSupported(Path({kFaxOutCol, kJobPassword}), true))
        featureServices.RegisterObserver(*this, EventId(EVENT_UI_FAX_PASSCODE_UPDATED),
                                         OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void LanFaxVerticalFeature::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
    vertical::bodies::NoOp(observerInterfaces);
}

bool LanFaxVerticalFeature::ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) {
    return vertical::bodies::ExportNothing(nameSpaceId, rawList);
}

// ============================================================= notifications

ListOfFeaturesRef LanFaxVerticalFeature::CurrentSettings() { return m_pFeatureServices->GetFeatures(); }

// Accepts two kinds of notification. A single event is handled and ends the call; a bundle is
// walked, and each feature change in it is sent on by settings instance and feature. Anything else
// is ignored.
void LanFaxVerticalFeature::ProcessNotification(const INotification& notification, unsigned) {
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        // The parameter's meaning depends on the event: the watermark list events carry a number
        // in it, while the preview and tab events carry a pointer or handle and read it again
        // themselves.
        const intptr_t parameter = reinterpret_cast<intptr_t>(event->GetParam());
        switch (event->GetEventId().GetEventEnum()) {
        case EVENT_DRIVER_UI_MAIN_OK:
        case EVENT_DRIVER_UI_RUN_AS_DIALOG_OK:
            OnUiButton(0);
            break;
        case EVENT_DRIVER_UI_MAIN_CANCEL:
        case EVENT_DRIVER_UI_RUN_AS_DIALOG_CANCEL:
            OnUiButton(2);
            break;
        case EVENT_DRIVER_UI_REMOVE:
            // The remove event can concern other features too, so it counts only when it names the
            // cover-sheet watermark. A remove event without a feature does nothing.
            if (const auto* withFeature = dynamic_cast<const EventWithFeatureNotification*>(event))
                if (withFeature->GetFeatureEnum() == kCsWatermark)
                    OnUiButton(5);
            break;
        case EVENT_DRIVER_UI_REQUEST_DRAW_COVERSHEET_WATERMARK:
            // The cast is unchecked and relies on the sender passing a CoverSheetPreview. A null
            // parameter is handled by the callee.
            DrawCoverSheetWatermarkPreview(static_cast<const CoverSheetPreview*>(event->GetParam()));
            break;
        case EVENT_DRIVER_UI_TAB_ACTIVATED:
            // The handle becomes the owner of later message boxes, until OK or cancel clears it in
            // OnUiButton.
            m_hDialog = event->GetParam();
            break;
        case EVENT_ENABLE_LANFAX_LDAP_COLLECTION:
            UpdateLDAPSettings(kLdapEnabled);
            break;
        case EVENT_DISABLE_LANFAX_LDAP_COLLECTION:
            UpdateLDAPSettings(kLdapDisabled);
            break;
        case EVENT_UI_FAX_PASSCODE_UPDATED:
            StoreFaxPasscode();
            break;
        case EVENT_UPDATE_LANFAX_WATERMARK_LIST_NEW:
            OnWatermarkListEvent(true, parameter);
            break;
        case EVENT_UPDATE_LANFAX_WATERMARK_LIST_UPDATE:
            OnWatermarkListEvent(false, parameter);
            break;
        default:
            break;
        }
        return;
    }
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        // A bundle may hold other kinds of notification; the cast gives null for them and the loop
        // moves on to the next.
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change)
            continue;
        const FeatureIdWithContext key(change->GetSettingIdWithContext());
        const int32_t feature = key.GetFeatureId().GetFeatureEnum();
        const SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
        if (instance == SETTINGS_CAPABILITIES) {
            if (feature != kJobType || !m_pIntegrator)
                continue;
            std::vector<ValueId> jobTypes;
            m_pIntegrator->GetCapabilitiesIntegrator().GetOptions(Path({kJobType}), jobTypes);
            // Reset before the search, so a change that takes fax out of the job types also turns
            // the fax handling off. The constraints are added only when a fax entry was found.
            m_bFaxEnabled = false;
            for (const ValueId& v : jobTypes)
                m_bFaxEnabled = m_bFaxEnabled || v.GetValueEnum() == kFax;
            if (m_bFaxEnabled)
                AddFaxConstraints();
            continue;
        }
        // The test for m_pFeatureServices protects the handlers below: CurrentSettings
        // dereferences the pointer without a test of its own.
        if (instance != SETTINGS_CURRENT ||
            change->GetFeatureChangeId().GetFeatureChangeEnum() != FEAT_CHANGE_VALUE_CHANGED || !m_pFeatureServices)
            continue;
        switch (feature) {
        case kJobType:
            OnJobTypeChanged();
            break;
        case kFirstTime:
        case kAddDupPrompt:
        case kRemovePrompt:
        case kPersistRecipients:
        case kPersistNotes:
            // Of these five settings only kFirstTime lies in the fax collection, so it alone needs
            // a parent path. UpdateCurrentSettings reads all five back from the same per-printer
            // key.
            StoreFaxPreference(feature, kBooleanPreference, true,
                               feature == kFirstTime ? Path({kFaxOutCol}) : FeatureIdWithContext());
            break;
        case kUiSharedPhonebook:
            StoreFaxPreference(feature, kStringPreference, true, FeatureIdWithContext());
            break;
        case kUiDefaultPhonebook:
            StoreFaxPreference(feature, kOptionPreference, true, FeatureIdWithContext());
            break;
        case kCsWatermark:
            OnCoverSheetWatermarkChanged();
            break;
        case kCsMediaSize: {
            // The size values follow from the paper choice, so they are derived again whenever it
            // changes.
            ListOfFeaturesRef settings = CurrentSettings();
            UpdateCoverSheetMediaSize(settings, true);
            break;
        }
        case kHelpPath:
            CurrentSettings().GetStringFeature(Path({kHelpPath})).GetValue(m_sHelpPath);
            break;
        case kUiPersonalPhonebook:
            SavePersonalPhonebookPath(feature);
            break;
        default:
            break;
        }
    }
}

// Entering fax loads the saved fax data, LDAP settings and pass code into the current settings;
// leaving fax puts the colour settings back to their defaults. A printer whose job types no longer
// include fax is left alone.
void LanFaxVerticalFeature::OnJobTypeChanged() {
    if (!m_pIntegrator)
        return;
    std::vector<ValueId> jobTypes;
    m_pIntegrator->GetCapabilitiesIntegrator().GetOptions(Path({kJobType}), jobTypes);
    bool offersFax = false;
    for (const ValueId& v : jobTypes)
        offersFax = offersFax || v.GetValueEnum() == kFax;
    if (!offersFax)
        return;
    ListOfFeaturesRef settings = CurrentSettings();
    m_iJobType = settings.GetOptionFeature(Path({kJobType})).GetValue().GetValueEnum();
    if (m_iJobType == kFax) {
        // Remembers that fax was chosen, so that the next change to another job type knows there
        // are colour settings to reset.
        m_bWasFax = true;
        if (ReadFaxDataFile(true, true, false)) {
            // The collection is marked as specified before the file's data goes in:
            // OnCoverSheetWatermarkChanged ignores changes while it is unspecified.
            settings.GetListOfFeatures(Path({kFaxOutCol})).SetIsSpecified(true);
            RestoreFaxDataFromFile(true);
        }
        UpdateLDAPSettings(kLdapDisabled);
        if (m_pFeatureServices->IsFeatureSupported(Path({kFaxOutCol, kJobPassword}), true))
            LoadFaxPasscode();
        // Only when printing without job-ticket support: the quality choice is disabled if the
        // capabilities list at least one printer resolution. An empty list sets the flag to false.
        if (m_bPrintTime && !m_oFacts.jobTicketSupport) {
            std::vector<Resolution> resolutions;
            bool found = false;
            m_pIntegrator->GetCapabilitiesIntegrator().GetResolutions(Path({kPrinterResolutionList}), resolutions,
                                                                   &found);
            settings.GetBooleanFeature(Path({kUiDisableQuality})).SetValue(!resolutions.empty());
        }
        return;
    }
    // Runs once for each departure from fax. Going from fax to a second job type resets the
    // colours; going on to a third non-fax type finds m_bWasFax false and keeps what the user has
    // chosen since.
    if (m_oFacts.colorDevice && m_bWasFax) {
        settings.GetOptionFeature(Path({kColorMode})).SetToDefaultValue();
        // These two are not offered by every colour device, so each is tested for support before
        // it is reset.
        for (int32_t f : {kColorCorrection, kColorAdjustment})
            if (m_pFeatureServices->IsFeatureSupported(Path({f}), true))
                settings.GetOptionFeature(Path({f})).SetToDefaultValue();
    }
    m_bWasFax = false;
}

void LanFaxVerticalFeature::OnCoverSheetWatermarkChanged() {
    ListOfFeaturesRef settings = CurrentSettings();
    // While the fax collection is unspecified there is no cover sheet to keep in step, so neither
    // the type nor the event below is needed.
    if (!settings.GetListOfFeatures(Path({kFaxOutCol})).IsSpecified())
        return;
    const FeatureIdWithContext watermark = Path({kFaxOutCol, kCoverSheetCol, kCsWatermark});
    const ValueId current = settings.GetOptionFeature(watermark).GetValue();
    // An unspecified or non-numeric value arrives here as -1 and is therefore invalid, so it takes
    // the same way back to none as a watermark deleted from the file.
    if (IsFaxWatermarkValid(ValueIdToInteger(current))) {
        SetCoverSheetWatermarkType(settings, current);
    } else {
        // The watermark left the file: back to none, without hearing the
        // change made here.
        const SettingsInstanceId any(SETTINGS_ANY);
        m_pFeatureServices->WithdrawObserver(*this, any, watermark, kValueChanged, OBSERVER_PRIORITY_FEATURE_DEFAULT);
        settings.GetOptionFeature(watermark).SetValue(V(m_iWatermarkNone));
        m_pFeatureServices->RestoreObserver(*this, any, watermark, kValueChanged, OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
    // Sent on both ways, after the settings have their final value, so a listener that reads them
    // sees the corrected watermark.
    m_pFeatureServices->ProcessEvent(EventNotification(EventId(EVENT_LANFAX_COVERSHEET_WATERMARK_CHANGED)));
}

void LanFaxVerticalFeature::OnWatermarkListEvent(bool created, intptr_t number) {
    // A newly created watermark must have a positive number, since that entry is looked up in the
    // file. An update may pass any number, because the whole list is rebuilt.
    if (!m_pFeatureServices || !m_pIntegrator || (created && number < 1))
        return;
    const int32_t id = static_cast<int32_t>(number);
    ListOfFeaturesRef settings = CurrentSettings();
    const FeatureIdWithContext watermark = Path({kFaxOutCol, kCoverSheetCol, kCsWatermark});
    if (created) {
        // Only the new entry is read and offered, and the returned value selects it. If the file
        // has no such number, the selection becomes none.
        settings.GetOptionFeature(watermark).SetValue(BuildCoverSheetWatermarkList(true, true, id));
        m_pFeatureServices->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_ADD)));
    } else {
        // The list is rebuilt from the whole file, so a changed display name is read again. The
        // edited watermark is selected if it is still found, otherwise none.
        settings.GetOptionFeature(watermark).SetValue(BuildCoverSheetWatermarkList(false, true, id));
        m_pFeatureServices->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MODIFY)));
    }
}

// ==================================================================== LDAP

void LanFaxVerticalFeature::UpdateLDAPSettings(int32_t status) {
    // Called both during set-up and from events, so a missing m_pFeatureServices is an ordinary
    // case and not an error.
    if (IsLdapLessProduct() || !m_pFeatureServices)
        return;
    try {
        ListOfFeaturesRef settings = CurrentSettings();
        // Only the status depends on this support test; the server details below are filled in
        // whatever the status.
        if (m_pFeatureServices->IsFeatureSupported(Path({kUiLdapStatus}), true))
            settings.GetOptionFeature(Path({kUiLdapStatus})).SetValue(V(status));
        LDAPPhonebook book(m_hPrinter, m_sPrinterName, m_sPort);
        ListOfFeaturesRef ldap = settings.GetListOfFeatures(Path({kLdapCol}));
        ldap.GetStringFeature(F(388)).SetValue(book.GetHostDisplayName());
        ldap.GetIntegerFeature(F(389)).SetValue(static_cast<int32_t>(book.GetHostPort()));
        ldap.GetStringFeature(F(390)).SetValue(book.GetBackupHostDisplayName());
        ldap.GetIntegerFeature(F(391)).SetValue(static_cast<int32_t>(book.GetBackupPort()));
        ldap.GetOptionFeature(F(392)).SetValue(V(book.GetLDAPServerType()));
        // The feature numbers run from 394 to 405, the same range that SetFaxDefaultSettings
        // empties. Texts and numbers are paired by hand, so a swapped pair would put one directory
        // field under another's feature.
        const std::pair<int32_t, CKString> fields[] = {
            {394, book.GetSearchDirectoryRoot()}, {395, book.GetLoginNameField()},
            {396, book.GetNameField()},           {397, book.GetEmailAddressField()},
            {398, book.GetBusinessPhoneField()},  {399, book.GetBusinessAddressField()},
            {400, book.GetOfficeField()},         {401, book.GetCityField()},
            {402, book.GetStateField()},          {403, book.GetZipCodeField()},
            {404, book.GetCountryField()},        {405, book.GetInternetFaxField()}};
        for (const auto& [feature, text] : fields)
            ldap.GetStringFeature(F(feature)).SetValue(text);
        const int32_t connection = settings.GetOptionFeature(Path({kDeviceConnection})).GetValue().GetValueEnum();
        // On these two connections a fax memory above 32 raises the recipient limit to the top of
        // the range the capabilities give; exactly 32 does not. Without a range the limit stays as
        // it is.
        if ((connection == 8201 || connection == 8202) && book.GetFaxMemory() > 32) {
            int32_t lower = 0, upper = 0;
            if (m_pIntegrator &&
                m_pIntegrator->GetCapabilitiesIntegrator().GetIntegerRange(Path({kMaxRecipients}), lower, upper))
                settings.GetIntegerFeature(Path({kMaxRecipients})).SetValue(upper);
        }
    } catch (const std::exception& e) {
        // Failures are shown to the user and go no further. Values set before the failure stay, so
        // the LDAP settings can then be partly updated.
        ShowException(&e, m_hDialog);
    } catch (...) {
        ShowException(nullptr, m_hDialog);
    }
}

// =================================================================== defaults

void LanFaxVerticalFeature::SetFaxDefaultSettings() {
    // Defaults are written through the integrator, not through the feature services, so this can
    // run before there are current settings.
    if (!m_pIntegrator)
        return;
    ListOfFeaturesRef d = m_pIntegrator->GetDefaultSettings();
    auto inCover = [&](int32_t f) { return Path({kFaxOutCol, kCoverSheetCol, f}); };
    d.GetStringFeature(Path({kUiPasscode})).SetValue(CKString());
    // This id comes from the last full run of BuildCoverSheetWatermarkList, so the list must have
    // been built for the default to name a real entry.
    d.GetOptionFeature(inCover(kCsWatermark)).SetValue(V(m_iWatermarkNone));
    d.GetBooleanFeature(Path({kUiDisableQuality})).SetValue(false);
    d.GetOptionFeature(Path({kFaxOutCol, kCoverSheet})).SetValue(V(8210));
    d.GetOptionFeature(Path({kFaxOutCol, kRecipientInfo})).SetValue(V(8360));
    d.GetOptionFeature(Path({kFaxOutCol, kSenderInfo})).SetValue(V(8370));
    d.GetBooleanFeature(Path({kAddDupPrompt})).SetValue(true);
    d.GetBooleanFeature(Path({kRemovePrompt})).SetValue(true);
    d.GetBooleanFeature(Path({kPersistRecipients})).SetValue(false);
    d.GetBooleanFeature(Path({kPersistNotes})).SetValue(false);
    d.GetOptionFeature(Path({kUiDefaultPhonebook})).SetValue(V(10432));
    d.GetOptionFeature(Path({kUiPhonebookOptions})).SetValue(V(10429));
    d.GetOptionFeature(Path({kUiPhonebookToEdit})).SetValue(V(kUnspecified));
    CKString personal;
    // The printer is taken from the default settings. Without a name the cache is not asked, and
    // the user's default phone book is used below.
    const CKString defaultPrinter = d.GetOptionFeature(Path({kPrinterName})).GetValue().GetDisplayString();
    if (!defaultPrinter.IsEmpty()) {
        try {
            personal = ReadPersonalPhonebook(defaultPrinter);
        } catch (const KovraException&) {
            personal = CKString();
        }
    }
    // An empty text stands for nothing saved as well as for a failed read; both fall back to the
    // default path, so the setting does not start out empty because of the cache.
    d.GetStringFeature(Path({kUiPersonalPhonebook})).SetValue(personal.IsEmpty() ? GetDefaultPhonebookPath() : personal);
    d.GetStringFeature(Path({kUiSharedPhonebook})).SetValue(CKString());
    ListOfFeaturesRef recipient = d.GetListOfFeatures(Path({kFaxOutCol, kRecipientsCol}));
    recipient.GetIntegerFeature(F(kUiRecipientId)).SetValue(-1);
    for (int32_t f : {379, 380, 381, 382, 383})
        recipient.GetStringFeature(F(f)).SetValue(CKString());
    recipient.GetOptionFeature(F(kUiRecipientType)).SetValue(V(10444));
    // Must come before the size update below, which with current false reads this very default. A
    // metric country gives A4 and so 2100 by 2970; other countries give letter and so 2159 by
    // 2794.
    d.GetOptionFeature(inCover(kCsMediaSize)).SetValue(V(OperatingSystem().IsMetricCountry() ? kA4 : kLetter));
    UpdateCoverSheetMediaSize(d, false);
    for (int32_t f : {kCsName, 367, 368, 369, 370, kCsNotes, kCsText})
        d.GetStringFeature(inCover(f)).SetValue(CKString());
    d.GetOptionFeature(inCover(kCsDrawMode)).SetValue(V(7172));
    d.GetOptionFeature(inCover(kCsType)).SetValue(V(7200));
    ListOfFeaturesRef ldap = d.GetListOfFeatures(Path({kLdapCol}));
    ldap.GetStringFeature(F(388)).SetValue(CKString());
    ldap.GetStringFeature(F(390)).SetValue(CKString());
    // The two numbers differ in meaning: the first 389 is the feature, the second is the standard
    // LDAP port. The backup port, feature 391, starts with the same port.
    ldap.GetIntegerFeature(F(389)).SetValue(389);
    ldap.GetIntegerFeature(F(391)).SetValue(389);
    ldap.GetOptionFeature(F(392)).SetValue(V(LDAPPhonebook::kServerTypeOther));
    if (m_pIntegrator->GetCapabilitiesIntegrator().IsSupported(Path({kUiLdapStatus}), true, true))
        d.GetOptionFeature(Path({kUiLdapStatus})).SetValue(V(kLdapDisabled));
    // Clears the twelve directory field names, 394 to 405 inclusive, which UpdateLDAPSettings
    // fills in later.
    for (int32_t f = 394; f <= 405; ++f)
        ldap.GetStringFeature(F(f)).SetValue(CKString());
}

// ===================================================== cover-sheet watermarks

int32_t LanFaxVerticalFeature::ValueIdToInteger(const ValueId& value) {
    if (value.GetValueEnum() == kUnspecified)
        return -1;
    try {
        return Number(value.GetValueName()).GetIntValue(0);
    } catch (const KovraException&) {
        return -1;
    }
}

// The path is worked out once and kept. After a failure it stays empty, so the next call tries
// again instead of holding on to the error.
CKString LanFaxVerticalFeature::GetFaxWatermarkIniPath() {
    if (m_sFaxWatermarkPath.IsEmpty()) {
        try {
            m_sFaxWatermarkPath =
                User(CKString(u"PrinterDriver")).GetUserApplicationDirectory() + u"\\Kovra\\KvrFaxWmV5.ini";
        } catch (const ExceptionUserFailure&) {
            m_sFaxWatermarkPath = CKString();
        }
    }
    return m_sFaxWatermarkPath;
}

CKString LanFaxVerticalFeature::GetDefaultPhonebookPath() {
    try {
        return User(CKString(u"PrinterDriver")).GetPersonalFolder() + u"\\default.kpb";
    } catch (const ExceptionUserFailure&) {
        // Without a personal folder only the bare file name is left, which is then relative to the
        // current directory.
        return CKString(u"default.kpb");
    }
}

// Decides whether a number can still be chosen. None and the reserved entry are not kept in the
// file and are valid without a lookup; other numbers below 1 are refused without opening it.
bool LanFaxVerticalFeature::IsFaxWatermarkValid(int32_t number) {
    if (number == 0 || number == kReservedWatermark)
        return true;
    if (number < 1)
        return false;
    // Room for 1024 characters and a terminator, zeroed first: a first character that is still
    // zero after the search means the number was not found.
    std::vector<char16_t> name(1025, u'\0');
    int32_t next = 0;
    kWmFindWatermark(GetFaxWatermarkIniPath(), number, name.data(), 1024, &next);
    return name[0] != u'\0';
}

// Maps a watermark number to its option value. None and the reserved entry reuse the ids
// remembered from the last full list. Other numbers become their decimal text, so 12 is stored as
// "12" and ValueIdToInteger can recover it.
ValueId LanFaxVerticalFeature::GetWatermarkValueId(int32_t number, const CKString& displayName) {
    if (number == 0 && m_iWatermarkNone != kUnspecified)
        return V(m_iWatermarkNone);
    if (number == kReservedWatermark && m_iWatermarkReserved != kUnspecified)
        return V(m_iWatermarkReserved);
    const CKString name(std::u16string_view(plat::Utf8ToUtf16(std::to_string(number))));
    // The integrator is used without a test here; BuildCoverSheetWatermarkList checks it before
    // calling.
    return m_pIntegrator->GetCapabilitiesIntegrator().GetValueIdForStringValue(F(kCsWatermark), name, displayName);
}

// Offers cover-sheet watermarks to the capabilities and returns the value for the given number.
// With single set, only that entry is looked up and added; otherwise the list is made anew from
// the two fixed entries and, if readFile is set, the file's entries.
ValueId LanFaxVerticalFeature::BuildCoverSheetWatermarkList(bool single, bool readFile, int32_t number) {
    if (!m_pIntegrator)
        return V(kUnspecified);
    std::vector<ValueId> values;
    int32_t current = number;
    if (!single) {
        values.reserve(32);
        const ValueId none = GetWatermarkValueId(0, TextResourceLoader::LoadStringW(kNoneText));
        // Remembered here because the defaults, the result below and the fallback after a deletion
        // all use this id as none.
        m_iWatermarkNone = none.GetValueEnum();
        values.push_back(none);
        const ValueId reserved = GetWatermarkValueId(kReservedWatermark, TextResourceLoader::LoadStringW(kReservedText));
        m_iWatermarkReserved = reserved.GetValueEnum();
        values.push_back(reserved);
        // A full build starts the file walk at 0 and lets the search supply the first real number;
        // a single build starts at the wanted number itself.
        current = 0;
    }
    // Holds unless the wanted number turns up in the file, so a caller who asks for a missing
    // watermark gets none. It must follow the fixed entries, which may have just set this id.
    ValueId result = V(m_iWatermarkNone);
    if (readFile) {
        const CKString path = GetFaxWatermarkIniPath();
        std::vector<char16_t> name(1025, u'\0');
        do {
            // Cleared on each round; otherwise a number without a name would be entered under the
            // name of the one before.
            name[0] = u'\0';
            int32_t next = 0;
            kWmFindWatermark(path, current, name.data(), 1024, &next);
            if (name[0] != u'\0') {
                const ValueId entry = GetWatermarkValueId(current, CKString(name.data()));
                values.push_back(entry);
                if (current == number)
                    result = entry;
            }
            // Each search also gives the number to try next. If it answers 3, then 7, then 0, the
            // walk reads 3 and 7 and stops. A single build leaves after one round, whatever comes
            // next.
            current = next;
        } while (!single && current > 0);
    }
    // The last argument is true when a single entry is added and false when the full list is
    // handed over.
    m_pIntegrator->GetCapabilitiesIntegrator().AddOptionsCapability(Path({kFaxOutCol, kCoverSheetCol, kCsWatermark}),
                                                                   values, single);
    return result;
}

// Derives the cover-sheet type from the watermark: 1 in the file gives 7201, 2 gives 7202 and
// anything else 7200. None and unspecified, numbers 0 and -1, keep 7200 without a look at the
// file.
void LanFaxVerticalFeature::SetCoverSheetWatermarkType(ListOfFeaturesRef& settings, const ValueId& watermark) {
    const int32_t number = ValueIdToInteger(watermark);
    int32_t type = 7200;
    if (number > 0) {
        const int32_t t = kWmGetType(GetFaxWatermarkIniPath(), number);
        type = t == 1 ? 7201 : t == 2 ? 7202 : 7200;
    }
    settings.GetOptionFeature(Path({kFaxOutCol, kCoverSheetCol, kCsType})).SetValue(V(type));
}

// Sets the page width and height that belong to the chosen paper. With current false the paper
// comes from the default settings, even if the given settings hold another one.
void LanFaxVerticalFeature::UpdateCoverSheetMediaSize(ListOfFeaturesRef& settings, bool current) {
    // The cover sheet is printed on letter or A4: the two sizes in tenths
    // of a millimetre.
    const FeatureIdWithContext size = Path({kFaxOutCol, kCoverSheetCol, kCsMediaSize});
    OptionFeatureRef paper = settings.GetOptionFeature(size);
    int32_t value = paper.GetValue().GetValueEnum();
    // An unspecified paper also falls back to the default. Without an integrator the value stays
    // as it is, and an unspecified one then counts as A4 below.
    if (!current || value == kUnspecified)
        value = m_pIntegrator ? m_pIntegrator->GetDefaultSettings().GetOptionFeature(size).GetValue().GetValueEnum()
                              : value;
    // Letter is 215.9 by 279.4 mm and so becomes 2159 and 2794; A4 is 210 by 297 mm and becomes
    // 2100 and 2970. DrawCoverSheetWatermarkPreview repeats these numbers and must agree with
    // them.
    const bool letter = value == kLetter;
    settings.GetIntegerFeature(Path({kFaxOutCol, kCoverSheetCol, kCsSizeX})).SetValue(letter ? 2159 : 2100);
    settings.GetIntegerFeature(Path({kFaxOutCol, kCoverSheetCol, kCsSizeY})).SetValue(letter ? 2794 : 2970);
}

// ================================================================= dialog

int32_t LanFaxVerticalFeature::OnUiButton(int32_t action) {
    // Nothing thrown by an action leaves this method: it is shown in a message box, and the caller
    // gets 0 either way.
    try {
        switch (action) {
        case 0:  // OK: the recipients and the note go into the data file
            // The file is written before the handle is cleared, so an error while writing can
            // still be shown with the dialog as its owner.
            WriteFaxDataFile();
            m_hDialog = nullptr;
            break;
        case 2:  // cancel: the file keeps what it held
            m_hDialog = nullptr;
            break;
        case 5:
            DeleteCoverSheetWatermark();
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        KovraException::DisplayExceptionMessage(false, false, &e, CKString(u"lanfaxverticalfeature"), 0,
                                                CKString(u"LanFaxVerticalFeature::OnUiButton"), nullptr, m_hDialog,
                                                CKString(), CKString());
    } catch (...) {
        KovraException::DisplayExceptionMessage(false, false, nullptr, CKString(u"lanfaxverticalfeature"), 0,
                                                CKString(u"LanFaxVerticalFeature::OnUiButton"), nullptr, m_hDialog,
                                                CKString(), CKString());
    }
    return 0;
}

// Asks the user, deletes the selected watermark from the file and, if that worked, rebuilds the
// list and selects none. Any answer but yes leaves file and settings as they are.
void LanFaxVerticalFeature::DeleteCoverSheetWatermark() {
    if (!m_pFeatureServices || !m_pIntegrator)
        return;
    constexpr uint32_t kQuestion = 3757, kCaption = 2143, kFailed = 3758, kErrorCaption1 = 2804, kErrorCaption2 = 759;
    constexpr uint32_t kIconError = 0x10;
    // Added to the flags of both message boxes so that right-to-left languages are laid out
    // correctly.
    const uint32_t rtl = TextResourceLoader::IsRightToLeftLanguage() ? UiPrompts::kRightToLeftReading : 0;
    if (UiPrompts::Current().MessageBox(m_hDialog, TextResourceLoader::LoadStringW(kQuestion),
                                        TextResourceLoader::LoadStringW(kCaption),
                                        UiPrompts::kYesNo | UiPrompts::kIconWarning | rtl) != UiPrompts::kIdYes)
        return;
    ListOfFeaturesRef settings = CurrentSettings();
    const FeatureIdWithContext watermark = Path({kFaxOutCol, kCoverSheetCol, kCsWatermark});
    // The number is read after the question was answered, so it is the selection at that moment
    // that is deleted. None and unspecified give 0 and -1 and end the call.
    const int32_t id = ValueIdToInteger(settings.GetOptionFeature(watermark).GetValue());
    // The reserved entry is not one of the file's numbered watermarks.
    if (id <= 0 || id == kReservedWatermark)
        return;
    if (kWmDelete(GetFaxWatermarkIniPath(), id)) {
        // The rebuild comes before the selection: it drops the deleted entry from the offered
        // options and refreshes the id of none that is set next.
        BuildCoverSheetWatermarkList(false, true, 0);
        settings.GetOptionFeature(watermark).SetValue(V(m_iWatermarkNone));
        return;
    }
    UiPrompts::Current().MessageBox(
        m_hDialog, TextResourceLoader::LoadStringW(kFailed),
        TextResourceLoader::LoadStringW(kErrorCaption1) + u"\n" + TextResourceLoader::LoadStringW(kErrorCaption2),
        UiPrompts::kOk | kIconError | rtl);
}

// Combines the drawing flags from the draw mode, the printer language and the controller. A
// blended watermark gives 0x4822; PostScript makes it 0x4826, and the kFamilyZandrel controller
// then 0xC826.
uint32_t LanFaxVerticalFeature::CoverSheetWatermarkFlags(int32_t drawMode) const {
    constexpr int32_t kBlended = 7172, kBackground = 7170;
    // The base value holds for any draw mode other than the two named ones, including an
    // unspecified one.
    uint32_t flags = 0x4820;
    if (drawMode == kBlended)
        flags = 0x4822;
    else if (drawMode == kBackground)
        flags = 0x4830;
    // The bits come from the driver query in SetPrinterContext. The two additions from here on are
    // independent of the draw mode and of each other.
    if (m_oFacts.pdlFlags & kPdlPostScript)
        flags |= 0x4;
    if (m_oFacts.controllerFamily == kFamilyZandrel)
        flags |= 0x8000;
    return flags;
}

// Draws the selected watermark into the rectangle of the request, using the current settings.
// False means that the request was incomplete, that there were no settings yet or that drawing
// failed; ProcessNotification does not use the answer.
bool LanFaxVerticalFeature::DrawCoverSheetWatermarkPreview(const CoverSheetPreview* request) {
    if (!request || !request->deviceContext || !m_pFeatureServices)
        return false;
    ListOfFeaturesRef settings = CurrentSettings();
    const FeatureIdWithContext size = Path({kFaxOutCol, kCoverSheetCol, kCsMediaSize});
    int32_t paper = settings.GetOptionFeature(size).GetValue().GetValueEnum();
    // An unspecified paper is looked up in the defaults, as in UpdateCoverSheetMediaSize, so the
    // preview has the shape of the page whose size was set there.
    if (paper == kUnspecified && m_pIntegrator)
        paper = m_pIntegrator->GetDefaultSettings().GetOptionFeature(size).GetValue().GetValueEnum();
    // Worked out from the paper and not read from the stored width and height, so the preview does
    // not depend on those having been updated first.
    const SIZE page = paper == kLetter ? SIZE{2159, 2794} : SIZE{2100, 2970};
    // With no watermark selected this is 0, or -1 for an unspecified value, and it is passed on to
    // the drawing call unchanged.
    const int32_t id = ValueIdToInteger(settings.GetOptionFeature(Path({kFaxOutCol, kCoverSheetCol, kCsWatermark})).GetValue());
    const int32_t drawMode =
        settings.GetOptionFeature(Path({kFaxOutCol, kCoverSheetCol, kCsDrawMode})).GetValue().GetValueEnum();
    return kWmDrawPreview(request->deviceContext, m_hPrinter, request->rect, page, nullptr, id,
                          CoverSheetWatermarkFlags(drawMode), GetFaxWatermarkIniPath()) != 0;
}
