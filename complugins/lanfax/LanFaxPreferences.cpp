// The user's fax preferences and the fax pass code of LanFaxVerticalFeature:
// registry values under the printer's "FaxPreferences" key and the
// printer's per-user cache.

#include <cstdint>

#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/DataCache.h"

using namespace DataModelIds;

namespace {

using vertical::Path;

// Feature and value numbers of the data model. kFaxOutCol is the first step in the paths to
// kJobPassword and kJobPasswordEncryption, while kUiPasscode stands at the top level.
constexpr int32_t kPrinterName = 255, kFaxOutCol = 332, kJobPassword = 1019, kJobPasswordEncryption = 1020;
constexpr int32_t kUiPasscode = 2407, kKovraSimple1 = 8795;
// The seed of the printer's fax cache.
constexpr uint32_t kCacheSeed = 0xFFFFFFFFu;

// Both names are looked up in the same per-printer cache, so they must stay distinct. A renamed
// one would no longer find what earlier runs stored.
const CKString kPersonalPhonebook(u"KFaxPersonalPhonebook");
const CKString kPasscode(u"KFaxPasscode");

User Preferences() { return User(CKString(u"PrinterDriver")); }

}  // namespace

// Gives the registry value name for a feature and never returns null, so callers dereference the
// result without a test. Stores and reads both go through here, which keeps them on the same name:
// feature 333 is written and read as "FirstTime".
const CKString* LanFaxVerticalFeature::PreferenceValueName(int32_t feature) {
    // The array is static because callers receive pointers into it. The switch below picks entries
    // by index, so a change of order here needs the same change there.
    static const CKString names[] = {CKString(u"AddDupRecPrompt"),     CKString(u"RemoveRecPrompt"),
                                     CKString(u"PersistRecipients"),   CKString(u"PersistCoversheetNotes"),
                                     CKString(u"FirstTime"),           CKString(u"SharedPhonebook"),
                                     CKString(u"DefaultPhonebookOptions"), CKString()};
    switch (feature) {
    case 351: return &names[0];
    case 352: return &names[1];
    case 353: return &names[2];
    case 354: return &names[3];
    case 333: return &names[4];
    case 2302: return &names[5];
    case 2304: return &names[6];
    default: return &names[7];  // the key's default value
    }
}

// The result serves twice: as the registry subkey of the per-printer preferences and as the key
// handed to DataCache.
CKString LanFaxVerticalFeature::PreferencesKeyFor(const CKString& printerName, PrinterHandle printer) {
    return KovraUtilities::ConvertPrinterNameToRegistryKey(printerName, printer) + u"\\FaxPreferences";
}

// The per-printer key is the one SetPrinterContext computed, so that call must come first. With
// perPrinter false, one key is shared by all printers.
CKString LanFaxVerticalFeature::PreferenceSubKey(bool perPrinter) const {
    return perPrinter ? m_sPreferencesKey : CKString(u"FaxPreferences");
}

// Copies the current value of one setting into the registry. The parent is the path that leads to
// the feature: feature 333 needs parent {332} and gives {332, 333}, while a top-level feature
// comes with an empty parent.
void LanFaxVerticalFeature::StoreFaxPreference(int32_t feature, PreferenceKind kind, bool perPrinter,
                                               const FeatureIdWithContext& parent) {
    // Where the user's registry may not be written, the change lives only in the current settings
    // and nothing is reported.
    if (!m_bMayWriteHkcu || !m_pFeatureServices)
        return;
    try {
        FeatureIdWithContext path = parent;
        path.PushFeature(vertical::Feature(feature));
        ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
        const CKString& name = *PreferenceValueName(feature);
        const CKString key = PreferenceSubKey(perPrinter);
        User user = Preferences();
        switch (kind) {
        case kOptionPreference:
            // An option is stored by its value name, not its number; ReadFaxOptionPreference turns
            // that name back into a value id.
            user.StoreUserDataStringInRegistry(key, name, false,
                                               settings.GetOptionFeature(path).GetValue().GetValueName(), true);
            break;
        case kStringPreference: {
            CKString text;
            settings.GetStringFeature(path).GetValue(text);
            user.StoreUserDataStringInRegistry(key, name, false, text, true);
            break;
        }
        case kBooleanPreference: {
            bool value = false;
            settings.GetBooleanFeature(path).GetValue(value);
            user.StoreUserDataBooleanInRegistry(key, name, false, value, true);
            break;
        }
        }
    } catch (const KovraException&) {
        // A preference that cannot be stored keeps its old value.
    }
}

// The same default answers for a value that is missing and for a registry that fails, so the
// caller needs no error handling.
bool LanFaxVerticalFeature::ReadFaxBooleanPreference(int32_t feature, bool defaultValue, bool perPrinter) const {
    try {
        return Preferences().GetUserDataBooleanFromRegistry(PreferenceSubKey(perPrinter), *PreferenceValueName(feature),
                                                            defaultValue, true);
    } catch (const KovraException&) {
        return defaultValue;
    }
}

// An empty result can mean an absent value, a stored empty text or a failed read; callers cannot
// tell these apart.
CKString LanFaxVerticalFeature::ReadFaxStringPreference(int32_t feature, bool perPrinter) const {
    try {
        return Preferences().GetUserDataStringFromRegistry(PreferenceSubKey(perPrinter), *PreferenceValueName(feature),
                                                           CKString(), true);
    } catch (const KovraException&) {
        return CKString();
    }
}

// Reads the stored value name and lets the capabilities translate it. Unspecified means there is
// nothing usable, and UpdateCurrentSettings then leaves the setting as it is.
ValueId LanFaxVerticalFeature::ReadFaxOptionPreference(int32_t feature, bool perPrinter) const {
    const CKString name = ReadFaxStringPreference(feature, perPrinter);
    // The integrator is kept by IntegrateSourceData; before that call no name can be translated.
    ICapabilitiesIntegrator* caps = m_pIntegrator ? &m_pIntegrator->GetCapabilitiesIntegrator() : nullptr;
    if (name.IsEmpty() || !caps)
        return vertical::Value(kUnspecified);
    try {
        return caps->GetValueIdForStringValue(vertical::Feature(feature), name);
    } catch (const KovraException&) {
        return vertical::Value(kUnspecified);
    }
}

CKString LanFaxVerticalFeature::ReadPersonalPhonebook(const CKString& printerName) {
    try {
        // The key is built from the given name instead of m_sPreferencesKey, because the printer
        // asked for need not be the one in m_sPrinterName.
        return DataCache(printerName, PreferencesKeyFor(printerName), kCacheSeed, true)
            .GetCachedStringValue(kPersonalPhonebook);
    } catch (const KovraException&) {
        return CKString();
    }
}

// Stores the current personal phone-book path for the printer named in the settings;
// SetFaxDefaultSettings reads it back through ReadPersonalPhonebook.
void LanFaxVerticalFeature::SavePersonalPhonebookPath(int32_t feature) {
    if (!m_pFeatureServices)
        return;
    try {
        ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
        CKString path;
        settings.GetStringFeature(Path({feature})).GetValue(path);
        const CKString printer = settings.GetOptionFeature(Path({kPrinterName})).GetValue().GetDisplayString();
        if (printer.IsEmpty())
            return;
        // Name, key, seed and flag must match those in ReadPersonalPhonebook, or the saved path
        // would not be found again.
        DataCache cache(printer, PreferencesKeyFor(printer), kCacheSeed, true);
        // A path the cache holds already is not written again: the stored
        // value would only get a new write time, which nobody reads, and
        // every model built for the printer would commit to the store.
        // The read follows every write made since, by any process.
        ByteBuffer wanted(path);
        // The cached bytes of a string are compared with their terminator, so the wanted bytes
        // need one too; without it equal paths would look different and be written again.
        wanted.appendNullChar();
        ByteBuffer stored;
        if (cache.GetCachedBytesValue(kPersonalPhonebook, stored) && stored == wanted)
            return;
        cache.SetCachedValue(kPersonalPhonebook, path);
    } catch (const KovraException&) {
        // The old path stays.
    }
}

// Keeps the pass code and the name of its encryption in step within the job's settings. Loading
// and storing both end here, so the two cannot differ in what the job receives.
void LanFaxVerticalFeature::SetJobPasscodeForms(ListOfFeaturesRef& settings, const CKString& passcode) {
    const BytesFeatureRef job = settings.GetBytesFeature(Path({kFaxOutCol, kJobPassword}));
    const OptionFeatureRef encryption = settings.GetOptionFeature(Path({kFaxOutCol, kJobPasswordEncryption}));
    if (passcode.IsEmpty()) {
        // The value is emptied as well as marked unspecified, so no earlier pass code stays behind
        // in the settings.
        job.SetValue(ByteBuffer());
        job.SetIsSpecified(false);
        encryption.SetIsSpecified(false);
    } else {
        // The render side's reversible form: it travels with the job only.
        job.SetValue(DataEncrypter::EncryptStringWithKovraSimple1(passcode));
        job.SetIsSpecified(true);
        // This names the scheme used for the bytes set above; change one and the other must
        // follow.
        encryption.SetValue(vertical::Value(kKovraSimple1), true);
        encryption.SetIsSpecified(true);
    }
}

void LanFaxVerticalFeature::LoadFaxPasscode() {
    if (!m_pFeatureServices)
        return;
    CKString passcode;
    try {
        ByteBuffer stored;
        if (DataCache(m_sPrinterName, m_sPreferencesKey, kCacheSeed, true).GetCachedBytesValue(kPasscode, stored) &&
            !stored.empty())
            passcode = DataEncrypter::DecryptString(stored);
    } catch (const KovraException&) {
        // Another user's or damaged bytes: no pass code.
        passcode = CKString();
    }
    // The settings are written even when nothing was found: the empty pass code then clears the
    // job's forms and the dialog's field.
    ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
    SetJobPasscodeForms(settings, passcode);
    settings.GetStringFeature(Path({kUiPasscode})).SetValue(passcode);
}

// Takes the pass code from the dialog's field, updates the job's settings at once and then the
// cache. The job's part is done first, so a failing cache does not affect the current fax.
void LanFaxVerticalFeature::StoreFaxPasscode() {
    if (!m_pFeatureServices || !m_pFeatureServices->IsFeatureSupported(Path({kFaxOutCol, kJobPassword}), true))
        return;
    ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
    CKString passcode;
    settings.GetStringFeature(Path({kUiPasscode})).GetValue(passcode);
    SetJobPasscodeForms(settings, passcode);
    ByteBuffer stored;
    if (!passcode.IsEmpty()) {
        try {
            // The cache gets the EncryptString form that LoadFaxPasscode can decrypt, not the form
            // that goes into the job. If encryption fails, the buffer is left empty and the stored
            // pass code is removed below.
            stored = DataEncrypter::EncryptString(passcode);
        } catch (const ExceptionDataEncrypterFailure&) {
            stored.clear();
        }
    }
    try {
        DataCache cache(m_sPrinterName, m_sPreferencesKey, kCacheSeed, true);
        // The cache keeps no empty value: a cleared pass code removes the
        // stored one, so that it cannot come back with the next fax.
        if (stored.empty())
            cache.DeleteCache(kPasscode);
        else
            cache.SetCachedValue(kPasscode, stored);
    } catch (const KovraException&) {
        // The store refused: the old value stays.
    }
}
