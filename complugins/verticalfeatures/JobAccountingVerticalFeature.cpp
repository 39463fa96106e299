/*
 * Gathers the accounting ids for a starting print job, asks the user for them when the settings
 * require it, and adds them to the job's client data. OnStartDoc drives the work: it fills one
 * record from the device settings, overlays the ids remembered in the printer's data cache,
 * decides whether to prompt, then saves and submits the result. The cache is the state shared
 * between jobs, and its time stamp decides whether a new job may skip the prompt.
 * SetPrinterContext has to come first, because the cache is found through the printer handle it
 * stores.
 */
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"

#include <cstdint>
#include <ctime>
#include <iterator>

#include <string.h>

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
// Option returns 0 for an absent feature, and none of these values is 0, so an absent feature
// never compares equal to one of them.
constexpr int32_t kPendrovaneMfp = 10648, kFax = 7894, kGreyEffects = 5971, kGreyCorrection = 6018;
constexpr int32_t kFamilyWintrell = 8431, kFamilyLumtar = 8432, kFamilyVonta = 8433, kFamilyHalvorine = 8434;

// One pointer for the whole process, so a replaced clock applies to every instance of the feature.
uint32_t (*g_clock)() = nullptr;

uint32_t Now() { return g_clock ? g_clock() : static_cast<uint32_t>(std::time(nullptr)); }

AttributeBytesFeatureId F(int32_t feature) { return AttributeBytesFeatureId(feature); }

// The printer's per-user data cache (by the printer's name: the cache's
// handle form needs a name resolver this process does not install).
DataCache CacheOf(PrinterHandle printer) {
    // Without a name there is no cache to open, so the public read, save and time stamp methods
    // throw here too.
    CKString name;
    if (!Printer::GetPrinterName(printer, name))
        KOVRA_THROW(ExceptionInvalidPrinterHandle, u"JobAccountingVerticalFeature: no printer name");
    return DataCache(name, 0xFFFFFFFFu, true);
}

// A null reader and an absent feature both give 0. Callers that must tell a stored 0 from an
// absent value pass found.
int32_t Option(const AttributeBytesReader* reader, int32_t feature, bool* found = nullptr) {
    bool present = false;
    const int32_t v = reader ? reader->GetOptionValueFromAttributeBytes(F(feature), &present) : 0;
    if (found)
        *found = present;
    return present ? v : 0;
}

}  // namespace

void JobAccountingVerticalFeature::SetClock(uint32_t (*clock)()) { g_clock = clock; }

// The pointers are kept as given and not owned. A null product is accepted: OnStartDoc then takes
// the controller family as 0 and skips the check for faxes without accounting.
void JobAccountingVerticalFeature::SetPrinterContext(PrinterHandle printer, ProductData* product, void* workflow) {
    m_hPrinter = printer;
    m_pProduct = product;
    m_pWorkflow = workflow;
}

// Decides from the prompt option and the document alone; the suspend window is applied by
// OnStartDoc.
bool JobAccountingVerticalFeature::IsAccountingPromptRequired(const AttributeBytesReader& settings,
                                                              const AttributeBytesReader* document) {
    const int32_t option = Option(&settings, kPromptOption);
    if (option == kPromptEveryJob)
        return true;
    bool required = false;
    // A job counts as colour only if neither setting is grey; one grey setting is enough to rule
    // it out. A null document reads as 0 for both and so counts as colour, which errs towards
    // prompting.
    if (option == kPromptForColor || option == kPromptForColorAndFax)
        required = Option(document, kColorEffects) != kGreyEffects && Option(document, kColorCorrection) != kGreyCorrection;
    // Reached for the combined option when the job is not colour: a grey fax fails the test above
    // and still requires the prompt here. A null document does not count as a fax.
    if (!required && (option == kPromptForFax || option == kPromptForColorAndFax))
        required = Option(document, kJobType) == kFax;
    return required;
}

namespace {

// The encrypted texts among the remembered ids, in the order of the stored
// record.
constexpr const char16_t* kProtectedIds[] = {u"LastUserId", u"LastAcctId", u"LastBillId", u"LastUserPass",
                                             u"LastBillPass"};
// Indexes into kProtectedIds and into StoredIds::entries alike. Changing the order of the names
// means changing these too, or an id would be stored under another's name.
constexpr size_t kUserIdSlot = 0, kAccountIdSlot = 1, kBillingIdSlot = 2, kUserPassSlot = 3, kBillPassSlot = 4;

// explicit_bzero is used because a plain memset on a buffer about to be dropped may be optimised
// away.
void Wipe(ByteBuffer& bytes) noexcept {
    if (bytes.size() != 0)
        ::explicit_bzero(bytes.getLpbyte(), bytes.size());
}

// The UTF-16LE code units the stored bytes protect; false (nothing kept)
// when they cannot be unprotected as text.
bool Unprotect(const ByteBuffer& stored, ByteBuffer& plain) {
    try {
        plain = DataEncrypter::DecryptBytes(stored);
    } catch (const ExceptionDataEncrypterFailure&) {
        return false;
    }
    // Text needs two bytes per unit, so 5 bytes cannot be text. The upper limit keeps the unit
    // count within the int that TextOf converts it to. The rejected bytes are wiped before the
    // buffer is replaced, since they are already decrypted.
    if (plain.size() % 2 != 0 || plain.size() / 2 > size_t(INT32_MAX)) {
        Wipe(plain);
        plain = ByteBuffer();
        return false;
    }
    return true;
}

// Expects bytes that passed Unprotect. Each unit is assembled low byte first, whatever the host's
// byte order: 41 00 becomes 0x0041, "A".
CKString TextOf(const ByteBuffer& plain) {
    CKString text;
    const int length = int(plain.size() / 2);
    char16_t* units = text.GetBufferSetLength(length);
    for (int i = 0; i < length; ++i)
        units[i] = char16_t(plain.data()[2 * i] | (plain.data()[2 * i + 1] << 8));
    text.ReleaseBuffer(length);
    return text;
}

// Compares in place, so no second decrypted copy is made. The sizes are checked first: "AB"
// matches only a 4-byte buffer, and empty text matches an empty one. That check also keeps the
// loop within the buffer.
bool HoldsText(const ByteBuffer& plain, const CKString& text) noexcept {
    const std::u16string_view units = text.View();
    if (plain.size() != units.size() * 2)
        return false;
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] != char16_t(plain.data()[2 * i] | (plain.data()[2 * i + 1] << 8)))
            return false;
    return true;
}

}  // namespace

// The protected ids' stored bytes as the start of a document read them, with
// what they decrypted to. Its save at the end of the step finds the same bytes
// stored where nobody has written since and compares with these in place of
// decrypting again. The decrypted bytes are wiped when dropped.
struct JobAccountingVerticalFeature::StoredIds {
    // stored is the encrypted form and is kept for comparison; plain is meaningful only while
    // readable is true.
    struct Entry {
        ByteBuffer stored;
        ByteBuffer plain;
        bool readable = false;
    };
    Entry entries[std::size(kProtectedIds)];

    // Copying is disabled so that the decrypted bytes stay in one object, whose destructor wipes
    // them.
    StoredIds() = default;
    StoredIds(const StoredIds&) = delete;
    StoredIds& operator=(const StoredIds&) = delete;
    ~StoredIds() {
        for (Entry& entry : entries)
            Wipe(entry.plain);
    }
};

// The record of stored bytes is needed only by a later save in the same step, so here it is
// dropped, and wiped, on return.
void JobAccountingVerticalFeature::ReadLastUsedIds(CKString& userId, CKString& accountId, int32_t& accountType,
                                                   CKString& billingId, CKString& userPasscode,
                                                   CKString& billingPasscode) {
    StoredIds seen;
    ReadStoredIds(CacheOf(m_hPrinter), userId, accountId, accountType, billingId, userPasscode, billingPasscode,
                  seen);
}

// The outputs are also inputs: a value that is missing, empty or unreadable in the cache leaves
// the caller's value alone. OnStartDoc relies on this by filling in the device settings' ids
// first.
void JobAccountingVerticalFeature::ReadStoredIds(const DataCache& cache, CKString& userId, CKString& accountId,
                                                 int32_t& accountType, CKString& billingId, CKString& userPasscode,
                                                 CKString& billingPasscode, StoredIds& seen) {
    auto text = [&](size_t slot, CKString& value) {
        StoredIds::Entry& entry = seen.entries[slot];
        if (!cache.GetCachedBytesValue(CKString(kProtectedIds[slot]), entry.stored) || entry.stored.size() == 0)
            return;
        // Not ours to read: the value stays.
        entry.readable = Unprotect(entry.stored, entry.plain);
        // Decrypted empty text does not replace the caller's value either, but the entry stays
        // readable so that the save can compare with it. With "X" from the settings and empty text
        // stored, the result is "X", and the save then writes "X".
        if (entry.readable && entry.plain.size() != 0)
            value = TextOf(entry.plain);
    };
    text(kUserIdSlot, userId);
    text(kAccountIdSlot, accountId);
    ByteBuffer type;
    // Fewer than 4 bytes cannot hold the type and count as absent.
    if (cache.GetCachedBytesValue(CKString(u"LastTallimetType"), type) && type.size() >= 4)
        accountType = type.getAsLongValue();
    text(kBillingIdSlot, billingId);
    text(kUserPassSlot, userPasscode);
    text(kBillPassSlot, billingPasscode);
}

// With no earlier read to compare against, each stored id is decrypted to see whether it has
// changed.
void JobAccountingVerticalFeature::SaveLastUsedIds(const CKString& userId, const CKString& accountId,
                                                   int32_t accountType, const CKString& billingId,
                                                   const CKString& userPasscode, const CKString& billingPasscode) {
    DataCache cache = CacheOf(m_hPrinter);
    SaveStoredIds(cache, userId, accountId, accountType, billingId, userPasscode, billingPasscode, nullptr);
}

void JobAccountingVerticalFeature::SaveStoredIds(DataCache& cache, const CKString& userId,
                                                 const CKString& accountId, int32_t accountType,
                                                 const CKString& billingId, const CKString& userPasscode,
                                                 const CKString& billingPasscode, const StoredIds* seen) {
    // A value that already holds the text is left as it is: a job within the
    // suspend window writes nothing again.
    auto text = [&](size_t slot, const CKString& value) {
        const CKString name(kProtectedIds[slot]);
        ByteBuffer stored;
        if (cache.GetCachedBytesValue(name, stored) && stored.size() != 0) {
            const StoredIds::Entry* entry = seen ? &seen->entries[slot] : nullptr;
            // The earlier decryption stands in only while the stored bytes are still identical. If
            // another job saved an id while the prompt was open, the bytes differ and the new ones
            // are decrypted below.
            if (entry && entry->readable && entry->stored == stored) {
                if (HoldsText(entry->plain, value))
                    return;
            } else {
                // Not readable: replaced below.
                ByteBuffer plain;
                const bool same = Unprotect(stored, plain) && HoldsText(plain, value);
                Wipe(plain);
                if (same)
                    return;
            }
        }
        // Reached when nothing is stored, the text differs or the stored bytes cannot be read.
        // Empty text is encrypted and stored like any other, so clearing an id replaces the
        // remembered one.
        cache.SetCachedValue(name, DataEncrypter::EncryptString(value), false);
    };
    text(kUserIdSlot, userId);
    text(kAccountIdSlot, accountId);
    ByteBuffer type;
    if (!cache.GetCachedBytesValue(CKString(u"LastTallimetType"), type) || type.size() < 4 ||
        type.getAsLongValue() != accountType)
        cache.SetCachedValue(CKString(u"LastTallimetType"), accountType, false);
    text(kBillingIdSlot, billingId);
    text(kUserPassSlot, userPasscode);
    text(kBillPassSlot, billingPasscode);
}

uint32_t JobAccountingVerticalFeature::GetAccountingTimeStamp() { return TimeStampIn(CacheOf(m_hPrinter)); }

void JobAccountingVerticalFeature::SetAccountingTimeStamp(uint32_t seconds) {
    DataCache cache = CacheOf(m_hPrinter);
    SetTimeStampIn(cache, seconds);
}

// A missing or short value gives 0, the same as after a cancelled prompt.
uint32_t JobAccountingVerticalFeature::TimeStampIn(const DataCache& cache) {
    ByteBuffer bytes;
    if (!cache.GetCachedBytesValue(CKString(u"AcctTimeStamp"), bytes) || bytes.size() < 4)
        return 0;
    return static_cast<uint32_t>(bytes.getAsLongValue());
}

void JobAccountingVerticalFeature::SetTimeStampIn(DataCache& cache, uint32_t seconds) {
    // Every job sets it: jobs within the same second write it once.
    ByteBuffer stored;
    // The size must be exactly 4 here, while TimeStampIn accepts longer values; a longer one is
    // therefore rewritten in the 4-byte form.
    if (cache.GetCachedBytesValue(CKString(u"AcctTimeStamp"), stored) && stored.size() == 4 &&
        static_cast<uint32_t>(stored.getAsLongValue()) == seconds)
        return;
    ByteBuffer bytes;
    // Low byte first: 300 is 0x12C and is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        bytes.appendByte(uint8_t(seconds >> (8 * i)));
    cache.SetCachedValue(CKString(u"AcctTimeStamp"), bytes, false);
}

bool JobAccountingVerticalFeature::OnStartDoc(HDC dc, AttributeBytesReader* document, uint32_t jobId,
                                              bool mayPrompt) {
    VirtualizedPDevJobDataMgr jobData(dc, m_hPrinter, vertical::PdlFlagsOrThrow(m_hPrinter), 0u);
    // Leaves before the cache is opened, so such a job changes neither the time stamp nor the
    // remembered ids.
    if (!vertical::MayRunPromptingStep(jobData))
        return true;
    // The remembered ids are decrypted once, under one key, for the whole step.
    const DataEncrypter::KeyCheckScope keyCheck;
    Printer printer(m_hPrinter);
    DeviceSettingsManager settings(printer);
    const int32_t family = m_pProduct ? m_pProduct->GetControllerFamily(true) : 0;
    AccountingEntryData record;
    // Declared at function level because the save at the end compares with it. It stays empty when
    // saving ids is off.
    StoredIds seen;

    AttributeBytesIndexedList options;
    settings.GetCollectionFromAttributeBytes(F(kInstallableOptions), options);
    bool systemFound = false, promptFound = false, found = false;
    // The accounting system, the device entry option and the product family are looked up in the
    // installable options collection, the prompt option in the settings themselves.
    record.accountingSystem = options.GetOptionValue(F(kAccountingSystem), &systemFound);
    record.promptOption = settings.GetOptionValueFromAttributeBytes(F(kPromptOption), &promptFound);
    record.enterAtDeviceOption = options.GetOptionValue(F(kEnterAtDeviceOption), &found);
    if (!found)
        record.enterAtDeviceOption = 0;

    DataCache cache = CacheOf(m_hPrinter);
    {
        ByteBuffer enter;
        // Entry at the device is on by default: only a stored 0 turns it off.
        record.enterAtDevice = !cache.GetCachedBytesValue(CKString(u"AcctEnterAtDevice"), enter) || enter.size() < 4 ||
                               enter.getAsLongValue() != 0;
    }
    bool faxWithoutAccounting = false;
    if (m_pProduct && m_pProduct->GetPrinterProductUniqueId() == CKString(u"RZKE")) {
        bool familyFound = false;
        const int32_t productFamily = options.GetOptionValue(F(kProductFamily), &familyFound);
        faxWithoutAccounting = familyFound && productFamily == kPendrovaneMfp && Option(document, kJobType) == kFax;
    }
    // Both fields are reset together, so the later tests see a job without accounting: the time
    // stamp becomes 0 and the step ends without ids.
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
        // Translates the option value to the record's number, for example 7681 to 1. Other values
        // keep the record's default. A remembered type, read next, takes precedence.
        switch (Option(&settings, kAccountType)) {
        case 7680: record.accountType = 0; break;
        case 7681: record.accountType = 1; break;
        case 7682: record.accountType = 2; break;
        default: break;
        }
        ReadStoredIds(cache, record.userId, record.accountId, record.accountType, record.billingId,
                      record.userPasscode, record.billingPasscode, seen);
    }
    // Must follow the reads above, since it overrides them. With the option marked as not
    // installed, the final steps neither store the choice nor send field 29.
    if (!((family == kFamilyWintrell || family == kFamilyHalvorine) && record.accountingSystem == kSystemStandard)) {
        record.enterAtDeviceOption = kEnterAtDeviceNotInstalled;
        record.enterAtDevice = false;
    }
    record.maskUserId = Option(&settings, kMaskUserId);
    record.maskAccountId = Option(&settings, kMaskAccountId);
    record.maskBillingId = Option(&settings, kMaskBillingId);
    // Describes the prompt for the controller family; an unknown family, or no product, keeps the
    // record's defaults.
    switch (family) {
    case kFamilyLumtar: record.promptStyle = 1, record.longIds = false, record.idFieldLength = 33; break;
    case kFamilyVonta: record.promptStyle = 2, record.longIds = false, record.idFieldLength = 33; break;
    case kFamilyWintrell: record.promptStyle = 0, record.longIds = true, record.idFieldLength = 65; break;
    case kFamilyHalvorine: record.promptStyle = 0, record.longIds = true, record.idFieldLength = 33; break;
    default: break;
    }
    const bool suspendEnabled = settings.GetBooleanValueFromAttributeBytes(F(kSuspendEnable));
    const int32_t minutes = settings.GetIntegerValueFromAttributeBytes(F(kSuspendMinutes));
    // Widened before multiplying, as a large minute count times 60 does not fit in 32 bits. A
    // window of 0 suspends nothing, because no elapsed time is less than 0.
    const uint64_t window = suspendEnabled && minutes > 0 ? uint64_t(minutes) * 60 : 0;

    bool showPrompt = true;
    uint32_t now = 0;
    if (systemFound && promptFound && record.accountingSystem != kSystemNone) {
        const uint32_t last = TimeStampIn(cache);
        now = Now();
        // With 5 minutes the window is 300 seconds: after a stamp of 1000, a job at 1299 is inside
        // and one at 1300 is outside.
        const bool withinWindow = now >= last && uint64_t(now - last) < window;
        // The prompt is skipped only if ids are being saved; otherwise the record would hold no
        // remembered ids to use in its place.
        if (withinWindow && record.promptOption != kPromptNever && IsAccountingPromptRequired(settings, document) &&
            record.saveIds == kSaveIdsOn)
            showPrompt = false;
    } else {
        showPrompt = false;
    }
    // Written before the early return below, so an accounted job that needs no prompt also
    // restarts the window. Without accounting, now is still 0 and the stamp is cleared.
    SetTimeStampIn(cache, now);
    if (record.promptOption == kPromptNever || !IsAccountingPromptRequired(settings, document))
        return true;
    // When prompting is not allowed, the job goes on with the ids from the settings and the cache.
    if (mayPrompt && showPrompt) {
        record.suspendPromptEnabled = suspendEnabled;
        if (!RunAccountingPromptThread(m_hPrinter, nullptr, nullptr, CKString(), record)) {
            // Clears the stamp written above; otherwise the next job could fall within the window
            // and skip the prompt the user has just cancelled. The ids are neither saved nor sent.
            SetTimeStampIn(cache, 0);
            return false;
        }
    }
    // The prompt may have been open for a while, so the window is counted from its end rather than
    // from the start of the job.
    if (const uint32_t later = Now(); later != now)
        SetTimeStampIn(cache, later);
    // Saved only after the prompt has been accepted or skipped, so a cancelled entry does not
    // replace the remembered ids.
    if (record.saveIds == kSaveIdsOn)
        SaveStoredIds(cache, record.userId, record.accountId, record.accountType, record.billingId,
                      record.userPasscode, record.billingPasscode, &seen);
    if (record.enterAtDeviceOption == kEnterAtDeviceInstalled)
        cache.SetCachedValue(CKString(u"AcctEnterAtDevice"), record.enterAtDevice ? 1 : 0, false);

    // Reached only by jobs whose prompt option and document call for accounting ids, whether these
    // came from the prompt, the cache or the settings.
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
