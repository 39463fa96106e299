/*
 * Decides at the start of a document whether a warning prompt is due and whether the job may go
 * on. The check is a chain of early exits that let the job through, with the registry lookup for
 * the Reader's option near the end and the prompt last. The version key is a member filled during
 * the check and then used to build the registry path, and a stored preference silences later runs.
 */
#include "complugins/verticalfeatures/PrintWarningVerticalFeature.h"

#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

const CKString kSubKey(u"AdobeReaderWarning");
const CKString kPreference(u"SettingsPreference");
constexpr size_t kMaximumVersionLength = 256;

}  // namespace

PrintWarningVerticalFeature::~PrintWarningVerticalFeature() = default;

void PrintWarningVerticalFeature::SetPrinterContext(PrinterHandle printer, const ProductData& product) {
    m_hPrinter = printer;
    m_oProduct = product;
}

int32_t PrintWarningVerticalFeature::GetSettingsPreference() const {
    try {
        return User(CKString(u"PrinterDriver")).GetUserDataLongFromRegistry(kSubKey, kPreference, 0, true);
    } catch (const KovraException&) {
        // A failed read looks like an unset preference, so the warning stays on.
        return 0;
    }
}

void PrintWarningVerticalFeature::SetSettingsPreference(int32_t value) {
    try {
        User(CKString(u"PrinterDriver")).StoreUserDataLongInRegistry(kSubKey, kPreference, false, value, true);
    } catch (const KovraException&) {
        // Not stored: the warning comes again.
    }
}

CKString PrintWarningVerticalFeature::CallingApplicationVersion() const {
    return Application().GetCallingApplicationOrDllVersionString();
}

bool PrintWarningVerticalFeature::MakeReaderVersionKey(const CKString& version, CKString& key) {
    const std::u16string_view text = version.View();
    if (text.size() > kMaximumVersionLength)
        return false;
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    // Runs one step past the last character so that the final part is closed too. "11.0.23" gives
    // "11", "0" and "23" and so the key "11.0", while "11.0" has two parts and is refused.
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u'.') {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (parts.size() < 3)
        return false;
    if (parts[0] != u"9" && parts[0] != u"10" && parts[0] != u"11")
        return false;
    key = CKString(parts[0]) + CKString(u".") + CKString(parts[1]);
    return true;
}

bool PrintWarningVerticalFeature::GetReaderVersionKey() {
    return MakeReaderVersionKey(CallingApplicationVersion(), m_sVersionKey);
}

bool PrintWarningVerticalFeature::CheckAcrobatReaderSettings(HDC dc, void*, KDevmode* devmode, bool interactive) {
    if (!interactive)
        return true;
    VirtualizedPDevJobDataMgr jobData(dc, m_hPrinter, vertical::PdlFlagsOrThrow(m_hPrinter), 0u);
    if (!vertical::MayRunPromptingStep(jobData))
        return true;
    CKString colour;
    if (!m_oProduct.GetInfo(ProductData::eInfoColorCapable, colour) || colour != CKString(u"Color"))
        return true;
    CKString application;
    if (!devmode || !devmode->GetStringAttribute(2, application) || application != CKString(u"acrord32.exe"))
        return true;
    // The right-hand call also fills m_sVersionKey, which the registry path below needs, so it
    // must run before the key is opened.
    if (GetSettingsPreference() != 0 || !GetReaderVersionKey())
        return true;
    RegistryKey originals;
    // Only the existence of the value counts, not its data; a key that cannot be opened leads to
    // the prompt as well.
    if (RegistryKey::OpenRegistryKey(originals, plat::HKEY_CURRENT_USER,
                                     CKString(u"Software\\Adobe\\Acrobat Reader\\") + m_sVersionKey +
                                         CKString(u"\\Originals"),
                                     plat::KEY_READ) &&
        originals.DoesValueExist(CKString(u"sPrinterSpace")))
        return true;
    bool fix = false, doNotShowAgain = false;
    // The job stops when the prompt returns false or the user chose to fix the setting. The
    // preference is stored before that choice is looked at, so it is kept even when this job
    // stops.
    if (RunPrintWarningPrompt(m_hPrinter, fix, doNotShowAgain)) {
        if (doNotShowAgain)
            SetSettingsPreference(1);
        if (!fix)
            return true;
    }
    return false;
}
