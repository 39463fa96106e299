/*
 * Decides at the start of a job which secure-print pass code it carries and whether the user has
 * to be asked for it. OnStartDoc collects the pass-code rules into a prompt record, looks up the
 * user's stored code and then weighs the device's expiration and prompt mode. The chosen code goes
 * into the job through ClientJobDataVerticalFeature, and a newly entered one is also kept for
 * later jobs. SetPrinterContext has to come first, since the printer, product and saved
 * information it sets are used throughout.
 */
#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "complugins/verticalfeatures/StartDocumentRunner.h"
#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/AttributeBytesId.h"

namespace {

// One hour in units of 100 nanoseconds: 3600 seconds times 10,000,000.
constexpr uint64_t kHour = 36000000000ull;

bool SameIgnoringCase(const CKString& a, const CKString& b) {
    CKString x = a, y = b;
    x.MakeLower();
    y.MakeLower();
    return x == y;
}

// The commit goes to the open StartDocumentJobScope of this job if the thread has one, otherwise
// straight to the job.
void WritePasscodeField(PrinterHandle printer, HDC dc, uint32_t jobId, const CKString& passcode) {
    ClientJobDataVerticalFeature data(printer, dc, jobId);
    data.SetStringParameter(StartDocumentRunner::kFieldPassCode, passcode);
    data.CommitAdditions();
}

}  // namespace

uint64_t AdvSecurePrintVerticalFeature::ExpirationPeriod(int32_t value) noexcept {
    switch (value) {
    case 8802: return kHour;
    case 8803: return 2 * kHour;
    case 8804: return 3 * kHour;
    case 8805: return 4 * kHour;
    case 8806: return 8 * kHour;
    case 8807: return 24 * kHour;
    case 8808: return 5 * 24 * kHour;
    case 8809: return 7 * 24 * kHour;
    case 8810: return 14 * 24 * kHour;
    case 8811: return 21 * 24 * kHour;
    case 8812: return 30 * 24 * kHour;
    case 8813: return 60 * 24 * kHour;
    case 8814: return 90 * 24 * kHour;
    // OnStartDoc handles never and every before it asks for a period. An unknown value gets 0 and
    // so counts as expired as soon as the clock has passed the time of storing.
    default: return 0;
    }
}

void AdvSecurePrintVerticalFeature::SetPrinterContext(PrinterHandle printer, const ProductData& product,
                                                      SavedDataModelInformation* saved) {
    m_hPrinter = printer;
    m_oProduct = product;
    m_pSaved = saved;
}

void AdvSecurePrintVerticalFeature::SetPrinterContext(PrinterHandle printer, const ProductData* product,
                                                      const WorkflowObject*) {
    // A null product becomes an empty ProductData, so m_oProduct can be used without a check.
    SetPrinterContext(printer, product ? *product : ProductData(), nullptr);
}

bool AdvSecurePrintVerticalFeature::OnStartDoc(HDC dc, uint32_t jobId, bool mayPrompt) {
    const uint64_t pdlFlags = vertical::ReadPdlFlags(m_hPrinter);
    VirtualizedPDevJobDataMgr jobData(dc, m_hPrinter, pdlFlags, 0);
    // A job that may not run a prompting step goes on without a pass code; true here means "do not
    // cancel".
    if (!vertical::MayRunPromptingStep(jobData))
        return true;

    Printer printer(m_hPrinter);
    DeviceSettingsManager settings(printer);
    const int32_t family = m_oProduct.GetControllerFamily(true);

    const PasscodeRules rules(m_pSaved, m_hPrinter);
    SecurePrintPromptRecord record;
    bool constrained = false;
    record.minimumLength = rules.GetMinimumLength(PasscodeRules::kJobPassword, constrained);
    record.maximumLength = rules.GetMaximumLength(PasscodeRules::kJobPassword, constrained);
    record.allowedCharacters = rules.GetSupportedCharacters(PasscodeRules::kJobPassword, constrained);
    record.alphanumeric = !rules.IsNumericOnly(PasscodeRules::kJobPassword);

    const bool advanced = settings.GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(kAdvancedSecurePrint));
    UserPreferenceVerticalFeature preferences(family);
    const CKString stored = preferences.GetPasscode(rules, false);
    record.loginName = preferences.GetLoginName();

    // Captures the record by reference: the prompt sees what was filled in up to the call, and the
    // entered code comes back in record.passcode.
    auto prompt = [&]() { return RunSecurePrintPromptThread(m_hPrinter, nullptr, nullptr, CKString(), record); };
    // With nothing stored, the prompt is needed whether or not the advanced feature is on.
    if (stored.IsEmpty()) {
        record.stored = false;
        if (!mayPrompt || !prompt())
            return false;
        WritePasscodeField(m_hPrinter, dc, jobId, record.passcode);
        preferences.StorePasscode(record.passcode, rules);
        return true;
    }
    if (!advanced)
        return true;
    record.stored = true;
    bool found = false;
    int32_t promptMode = settings.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kPromptMode), &found);
    if (!found)
        promptMode = kPromptOnExpiration;
    int32_t expiration = settings.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kExpiration), &found);
    if (!found)
        expiration = kExpireNever;
    bool expired = false;
    if (expiration == kExpireEvery) {
        expired = true;
    } else if (expiration != kExpireNever) {
        const uint64_t storedAt = preferences.GetPasscodeTime(rules);
        // With 8802, a code stored at time T is still good at exactly T plus one hour and expired
        // one unit later.
        expired = PasscodeDatabase::Now() > storedAt + ExpirationPeriod(expiration);
    }
    // A code that is still good takes the prompt path too, but pre-filled. A really expired one
    // leaves the field empty.
    if (!expired && promptMode == kPromptEvery) {
        expired = true;
        record.passcode = stored;
    }
    if (!expired) {
        WritePasscodeField(m_hPrinter, dc, jobId, stored);
        return true;
    }
    if (!mayPrompt)
        return false;
    // Saved before the prompt, which overwrites record.passcode with the user's entry.
    const CKString prefilled = record.passcode;
    if (!prompt())
        return false;
    WritePasscodeField(m_hPrinter, dc, jobId, record.passcode);
    // Confirming the pre-filled code does not store it again, so the time from which its
    // expiration counts is not renewed.
    if (!SameIgnoringCase(record.passcode, prefilled))
        preferences.StorePasscode(record.passcode, rules);
    return true;
}
