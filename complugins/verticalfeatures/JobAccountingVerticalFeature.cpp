#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"

#include <ctime>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesReader.h"
#include "toolbox/persist/DataCache.h"

namespace {

// Features of the device settings and the document.
constexpr int32_t kInstallableOptions = 926, kAccountingSystem = 239, kPromptOption = 240, kSaveIds = 241,
                  kMaskUserId = 242, kMaskAccountId = 243, kMaskBillingId = 1002, kEnterAtDeviceOption = 593,
                  kUserId = 244, kAccountId = 245, kAccountType = 246, kBillingId = 606, kUserPasscode = 604,
                  kBillingPasscode = 605, kSuspendMinutes = 733, kSuspendEnable = 746, kProductFamily = 1022,
                  kJobType = 36, kColorEffects = 115, kColorCorrection = 143;
constexpr int32_t kPendrovaneMfp = 10648, kFax = 7894, kGreyEffects = 5971, kGreyCorrection = 6018;
constexpr int32_t kFamilyWintrell = 8431, kFamilyLumtar = 8432, kFamilyVonta = 8433, kFamilyHalvorine = 8434;

uint32_t (*g_clock)() = nullptr;

uint32_t Now() { return g_clock ? g_clock() : static_cast<uint32_t>(std::time(nullptr)); }

AttributeBytesFeatureId F(int32_t feature) { return AttributeBytesFeatureId(feature); }

// The printer's per-user data cache (by the printer's name: the cache's
// handle form needs a name resolver this process does not install).
DataCache CacheOf(PrinterHandle printer) {
    CKString name;
    if (!Printer::GetPrinterName(printer, name))
        KOVRA_THROW(ExceptionInvalidPrinterHandle, u"JobAccountingVerticalFeature: no printer name");
    return DataCache(name, 0xFFFFFFFFu, true);
}

int32_t Option(const AttributeBytesReader* reader, int32_t feature, bool* found = nullptr) {
    bool present = false;
    const int32_t v = reader ? reader->GetOptionValueFromAttributeBytes(F(feature), &present) : 0;
    if (found)
        *found = present;
    return present ? v : 0;
}

}  // namespace

void JobAccountingVerticalFeature::SetClock(uint32_t (*clock)()) { g_clock = clock; }

void JobAccountingVerticalFeature::SetPrinterContext(PrinterHandle printer, ProductData* product, void* workflow) {
    m_hPrinter = printer;
    m_pProduct = product;
    m_pWorkflow = workflow;
}

bool JobAccountingVerticalFeature::IsAccountingPromptRequired(const AttributeBytesReader& settings,
                                                              const AttributeBytesReader* document) {
    const int32_t option = Option(&settings, kPromptOption);
    if (option == kPromptEveryJob)
        return true;
    bool required = false;
    if (option == kPromptForColor || option == kPromptForColorAndFax)
        required = Option(document, kColorEffects) != kGreyEffects && Option(document, kColorCorrection) != kGreyCorrection;
    if (!required && (option == kPromptForFax || option == kPromptForColorAndFax))
        required = Option(document, kJobType) == kFax;
    return required;
}

void JobAccountingVerticalFeature::ReadLastUsedIds(CKString& userId, CKString& accountId, int32_t& accountType,
                                                   CKString& billingId, CKString& userPasscode,
                                                   CKString& billingPasscode) {
    const DataCache cache = CacheOf(m_hPrinter);
    auto text = [&](const char16_t* name, CKString& value) {
        ByteBuffer bytes;
        if (!cache.GetCachedBytesValue(CKString(name), bytes) || bytes.size() == 0)
            return;
        try {
            const CKString plain = DataEncrypter::DecryptString(bytes);
            if (!plain.IsEmpty())
                value = plain;
        } catch (const ExceptionDataEncrypterFailure&) {
            // Not ours to read: the value stays.
        }
    };
    text(u"LastUserId", userId);
    text(u"LastAcctId", accountId);
    ByteBuffer type;
    if (cache.GetCachedBytesValue(CKString(u"LastTallimetType"), type) && type.size() >= 4)
        accountType = type.getAsLongValue();
    text(u"LastBillId", billingId);
    text(u"LastUserPass", userPasscode);
    text(u"LastBillPass", billingPasscode);
}

void JobAccountingVerticalFeature::SaveLastUsedIds(const CKString& userId, const CKString& accountId,
                                                   int32_t accountType, const CKString& billingId,
                                                   const CKString& userPasscode, const CKString& billingPasscode) {
    DataCache cache = CacheOf(m_hPrinter);
    // A value that already holds the text is left as it is: a job within the
    // suspend window writes nothing again.
    auto text = [&](const char16_t* name, const CKString& value) {
        ByteBuffer stored;
        if (cache.GetCachedBytesValue(CKString(name), stored) && stored.size() != 0) {
            try {
                if (DataEncrypter::DecryptString(stored) == value)
                    return;
            } catch (const ExceptionDataEncrypterFailure&) {
                // Not readable: replaced below.
            }
        }
        cache.SetCachedValue(CKString(name), DataEncrypter::EncryptString(value), false);
    };
    text(u"LastUserId", userId);
    text(u"LastAcctId", accountId);
    ByteBuffer type;
    if (!cache.GetCachedBytesValue(CKString(u"LastTallimetType"), type) || type.size() < 4 ||
        type.getAsLongValue() != accountType)
        cache.SetCachedValue(CKString(u"LastTallimetType"), accountType, false);
    text(u"LastBillId", billingId);
    text(u"LastUserPass", userPasscode);
    text(u"LastBillPass", billingPasscode);
}

uint32_t JobAccountingVerticalFeature::GetAccountingTimeStamp() {
    ByteBuffer bytes;
    if (!CacheOf(m_hPrinter).GetCachedBytesValue(CKString(u"AcctTimeStamp"), bytes) || bytes.size() < 4)
        return 0;
    return static_cast<uint32_t>(bytes.getAsLongValue());
}

void JobAccountingVerticalFeature::SetAccountingTimeStamp(uint32_t seconds) {
    // Every job sets it: jobs within the same second write it once.
    ByteBuffer stored;
    if (CacheOf(m_hPrinter).GetCachedBytesValue(CKString(u"AcctTimeStamp"), stored) && stored.size() == 4 &&
        static_cast<uint32_t>(stored.getAsLongValue()) == seconds)
        return;
    ByteBuffer bytes;
    for (int i = 0; i < 4; ++i)
        bytes.appendByte(uint8_t(seconds >> (8 * i)));
    CacheOf(m_hPrinter).SetCachedValue(CKString(u"AcctTimeStamp"), bytes, false);
}

bool JobAccountingVerticalFeature::OnStartDoc(HDC dc, AttributeBytesReader* document, uint32_t jobId,
                                              bool mayPrompt) {
    VirtualizedPDevJobDataMgr jobData(dc, m_hPrinter, vertical::PdlFlagsOrThrow(m_hPrinter), 0u);
    if (!vertical::MayRunPromptingStep(jobData))
        return true;
    Printer printer(m_hPrinter);
    DeviceSettingsManager settings(printer);
    const int32_t family = m_pProduct ? m_pProduct->GetControllerFamily(true) : 0;
    AccountingEntryData record;

    AttributeBytesIndexedList options;
    settings.GetCollectionFromAttributeBytes(F(kInstallableOptions), options);
    bool systemFound = false, promptFound = false, found = false;
    record.accountingSystem = options.GetOptionValue(F(kAccountingSystem), &systemFound);
    record.promptOption = settings.GetOptionValueFromAttributeBytes(F(kPromptOption), &promptFound);
    record.enterAtDeviceOption = options.GetOptionValue(F(kEnterAtDeviceOption), &found);
    if (!found)
        record.enterAtDeviceOption = 0;

    DataCache cache = CacheOf(m_hPrinter);
    {
        ByteBuffer enter;
        record.enterAtDevice = !cache.GetCachedBytesValue(CKString(u"AcctEnterAtDevice"), enter) || enter.size() < 4 ||
                               enter.getAsLongValue() != 0;
    }
    bool faxWithoutAccounting = false;
    if (m_pProduct && m_pProduct->GetPrinterProductUniqueId() == CKString(u"RZKE")) {
        bool familyFound = false;
        const int32_t productFamily = options.GetOptionValue(F(kProductFamily), &familyFound);
        faxWithoutAccounting = familyFound && productFamily == kPendrovaneMfp && Option(document, kJobType) == kFax;
    }
    if (!systemFound || !promptFound || record.accountingSystem == kSystemNone || faxWithoutAccounting) {
        record.accountingSystem = kSystemNone;
        record.promptOption = kPromptNever;
    }
    record.saveIds = Option(&settings, kSaveIds);
    if (record.saveIds == kSaveIdsOn) {
        record.userId = settings.GetStringValueFromAttributeBytes(F(kUserId));
        record.accountId = settings.GetStringValueFromAttributeBytes(F(kAccountId));
        record.billingId = settings.GetStringValueFromAttributeBytes(F(kBillingId));
        record.userPasscode = settings.GetStringValueFromAttributeBytes(F(kUserPasscode));
        record.billingPasscode = settings.GetStringValueFromAttributeBytes(F(kBillingPasscode));
        switch (Option(&settings, kAccountType)) {
        case 7680: record.accountType = 0; break;
        case 7681: record.accountType = 1; break;
        case 7682: record.accountType = 2; break;
        default: break;
        }
        ReadLastUsedIds(record.userId, record.accountId, record.accountType, record.billingId, record.userPasscode,
                        record.billingPasscode);
    }
    if (!((family == kFamilyWintrell || family == kFamilyHalvorine) && record.accountingSystem == kSystemStandard)) {
        record.enterAtDeviceOption = kEnterAtDeviceNotInstalled;
        record.enterAtDevice = false;
    }
    record.maskUserId = Option(&settings, kMaskUserId);
    record.maskAccountId = Option(&settings, kMaskAccountId);
    record.maskBillingId = Option(&settings, kMaskBillingId);
    switch (family) {
    case kFamilyLumtar: record.promptStyle = 1, record.longIds = false, record.idFieldLength = 33; break;
    case kFamilyVonta: record.promptStyle = 2, record.longIds = false, record.idFieldLength = 33; break;
    case kFamilyWintrell: record.promptStyle = 0, record.longIds = true, record.idFieldLength = 65; break;
    case kFamilyHalvorine: record.promptStyle = 0, record.longIds = true, record.idFieldLength = 33; break;
    default: break;
    }
    const bool suspendEnabled = settings.GetBooleanValueFromAttributeBytes(F(kSuspendEnable));
    const int32_t minutes = settings.GetIntegerValueFromAttributeBytes(F(kSuspendMinutes));
    const uint64_t window = suspendEnabled && minutes > 0 ? uint64_t(minutes) * 60 : 0;

    bool showPrompt = true;
    uint32_t now = 0;
    if (systemFound && promptFound && record.accountingSystem != kSystemNone) {
        const uint32_t last = GetAccountingTimeStamp();
        now = Now();
        const bool withinWindow = now >= last && uint64_t(now - last) < window;
        if (withinWindow && record.promptOption != kPromptNever && IsAccountingPromptRequired(settings, document) &&
            record.saveIds == kSaveIdsOn)
            showPrompt = false;
    } else {
        showPrompt = false;
    }
    SetAccountingTimeStamp(now);
    if (record.promptOption == kPromptNever || !IsAccountingPromptRequired(settings, document))
        return true;
    if (mayPrompt && showPrompt) {
        record.suspendPromptEnabled = suspendEnabled;
        if (!RunAccountingPromptThread(m_hPrinter, nullptr, nullptr, CKString(), record)) {
            SetAccountingTimeStamp(0);
            return false;
        }
    }
    if (const uint32_t later = Now(); later != now)
        SetAccountingTimeStamp(later);
    if (record.saveIds == kSaveIdsOn)
        SaveLastUsedIds(record.userId, record.accountId, record.accountType, record.billingId, record.userPasscode,
                        record.billingPasscode);
    if (record.enterAtDeviceOption == kEnterAtDeviceInstalled)
        cache.SetCachedValue(CKString(u"AcctEnterAtDevice"), record.enterAtDevice ? 1 : 0, false);

    ClientJobDataVerticalFeature data(m_hPrinter, dc, jobId);
    data.SetStringParameter(13, record.userId);
    data.SetStringParameter(14, record.accountId);
    data.SetStringParameter(25, record.billingId);
    data.SetLongParameter(15, record.accountType);
    data.SetStringParameter(26, record.userPasscode);
    data.SetStringParameter(27, record.billingPasscode);
    if (record.enterAtDeviceOption == kEnterAtDeviceInstalled)
        data.SetLongParameter(29, record.enterAtDevice ? 1 : 0);
    data.CommitAdditions();
    return true;
}
