#pragma once
// PasscodeDatabase: the current user's stored pass codes for secure-print and
// saved jobs, in the registry under
// "Software\Kovra\PrinterDriver\V5.0\UserPreferenceVerticalFeature":
//
//   "PasscodeDatabase"           binary: u32 N, then N entries of i32 index,
//                                u16 name bytes, UTF-16LE name, u16 data
//                                bytes, data (lengths are the low 16 bits;
//                                a name's trailing 0 unit is dropped on
//                                reading; a value that ends early is read up
//                                to its last whole entry)
//   "PasscodeManagement"         0 single pass code, 1 database of named ones
//   "PasscodeNextAvailableIndex" the next database entry's index (default 1)
//   "PasscodeTime"               8 bytes, FILETIME of the last secure-print
//                                pass code stored with time recording
//   "<printer key>\PasscodeDatabaseIndex"  the entry selected for a printer
//                                (default -1)
//   "PasscodeTu" ... "SavedJobPasscodeHalv"  the older per-family pass codes,
//                                read only, moved into the store on first use
//
// Every pass code is stored only as DataEncrypter::EncryptString output; one
// that cannot be decrypted counts as empty, one the rules refuse is never
// offered. Registry failures are swallowed (defaults on read).

#include <cstdint>
#include <memory>
#include <vector>

#include "complugins/verticalfeatures/PasscodeRules.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"

class FeatureServices;

struct PasscodeRecord {
    int32_t index = 0;
    CKString name;
    ByteBuffer data;
};

class PasscodeDatabase {
public:
    // Management states.
    enum State : int32_t { kNotLoaded = 0, kNothingStored = 1, kNoManagement = 2, kSingle = 3, kDatabase = 4 };
    static constexpr uint32_t kDefaultNameText = 2366;

    // Data-model mode: the printer's name from kdrv-printer-name (255); its
    // key name is formed from the name alone.
    explicit PasscodeDatabase(FeatureServices* featureServices);
    // Print-time mode.
    PasscodeDatabase(SavedDataModelInformation* saved, void* printer);
    // Over the rules' model (without a printer handle) or their saved information.
    explicit PasscodeDatabase(const PasscodeRules& rules);
    ~PasscodeDatabase();

    void Load();
    // The decrypted pass code to offer for the kind; empty when none fits.
    // `family` (8430-8434) selects the older per-family values.
    CKString GetPasscode(int32_t feature, int32_t family);
    CKString GetSecurePrintPasscode(int32_t family) { return GetPasscode(PasscodeRules::kJobPassword, family); }
    CKString GetSavedJobPasscode(int32_t family) { return GetPasscode(PasscodeRules::kSavePassword, family); }
    // `passcode` is ANSI text, or DataEncrypter output when `encrypted`;
    // state 0 keeps the current one.
    void StorePasscode(const CKString& name, const ByteBuffer& passcode, int32_t state, int32_t feature,
                       bool encrypted, bool recordTime);
    // 0 when none is stored.
    FileTime GetPasscodeTime() const;

    int32_t GetManagementState() const noexcept { return m_iState; }
    int32_t GetCurrentIndex() const noexcept { return m_iCurrentIndex; }
    const std::vector<PasscodeRecord>& GetEntries() const noexcept { return m_vEntries; }
    const CKString& GetPrinterName() const noexcept { return m_sPrinterName; }
    const PasscodeRules& GetRules() const noexcept { return *m_pRules; }

    // The "PasscodeDatabase" bytes of entries, and the entries of bytes.
    static ByteBuffer EncodeEntries(const std::vector<PasscodeRecord>& entries);
    static std::vector<PasscodeRecord> DecodeEntries(const ByteBuffer& value);
    static CKString MakeEntryName(const CKString& name, int32_t index);

    // The clock that "PasscodeTime" takes and the pass-code expiry compares
    // with (tests move it); null: the system's.
    static void SetClock(FileTime (*clock)());
    static FileTime Now();

private:
    void LoadEntries();
    void LoadManagementState();
    void SaveEntries();
    ByteBuffer ReadFamilyPasscode(int32_t feature, int32_t family);
    CKString PrinterKey() const;
    CKString Usable(const ByteBuffer& data, int32_t feature) const;

    FeatureServices* m_pFeatureServices = nullptr;
    SavedDataModelInformation* m_pSaved = nullptr;
    void* m_hPrinter = nullptr;
    std::unique_ptr<PasscodeRules> m_pRules;
    CKString m_sPrinterName;
    int32_t m_iState = kNotLoaded;
    int32_t m_iCurrentIndex = -1;
    std::vector<PasscodeRecord> m_vEntries;
};
