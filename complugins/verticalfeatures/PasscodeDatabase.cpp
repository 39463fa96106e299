#include "complugins/verticalfeatures/PasscodeDatabase.h"

#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "platform/os/Files.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"

namespace {

constexpr char16_t kSubKey[] = u"UserPreferenceVerticalFeature";
constexpr int32_t kPrinterNameFeature = 255;

FileTime (*g_clock)() = nullptr;

User PrinterDriverUser() { return User(CKString(u"PrinterDriver")); }

struct FamilyValues {
    int32_t family;
    const char16_t* savedJob;
    const char16_t* general;
};
constexpr FamilyValues kFamilies[] = {{8430, u"SavedJobPasscodeTu", u"PasscodeTu"},
                                      {8431, u"SavedJobPasscodeWi", u"PasscodeWi"},
                                      {8432, u"SavedJobPasscodeQel", u"PasscodeQel"},
                                      {8433, u"SavedJobPasscodeVonta", u"PasscodeVonta"},
                                      {8434, u"SavedJobPasscodeHalv", u"PasscodeHalv"}};

CKString Decrypt(const ByteBuffer& data) {
    if (data.size() == 0)
        return CKString();
    try {
        return DataEncrypter::DecryptString(data);
    } catch (const KovraException&) {
        return CKString();
    }
}

void PutU16(ByteBuffer& out, uint16_t v) { out.appendByte(uint8_t(v)).appendByte(uint8_t(v >> 8)); }
void PutU32(ByteBuffer& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.appendByte(uint8_t(v >> (8 * i)));
}

}  // namespace

void PasscodeDatabase::SetClock(FileTime (*clock)()) { g_clock = clock; }

FileTime PasscodeDatabase::Now() { return g_clock ? g_clock() : plat::FileTimeNow(); }

PasscodeDatabase::PasscodeDatabase(FeatureServices* featureServices)
    : m_pFeatureServices(featureServices), m_pRules(std::make_unique<PasscodeRules>(featureServices)) {
    if (featureServices) {
        ValueId printer;
        if (featureServices->GetOptionFeature(vertical::Path({kPrinterNameFeature})).GetValue(printer))
            m_sPrinterName = printer.GetDisplayString();
    }
    Load();
}

PasscodeDatabase::PasscodeDatabase(SavedDataModelInformation* saved, void* printer)
    : m_pSaved(saved), m_hPrinter(printer), m_pRules(std::make_unique<PasscodeRules>(saved, printer)) {
    if (printer)
        Printer::GetPrinterName(printer, m_sPrinterName);
    Load();
}

PasscodeDatabase::PasscodeDatabase(const PasscodeRules& rules) {
    if (FeatureServices* services = rules.GetFeatureServices()) {
        m_pFeatureServices = services;
        m_pRules = std::make_unique<PasscodeRules>(services);
        ValueId printer;
        if (services->GetOptionFeature(vertical::Path({kPrinterNameFeature})).GetValue(printer))
            m_sPrinterName = printer.GetDisplayString();
    } else {
        m_pSaved = rules.GetSavedInformation();
        m_hPrinter = rules.GetPrinter();
        m_pRules = std::make_unique<PasscodeRules>(m_pSaved, m_hPrinter);
        if (m_hPrinter)
            Printer::GetPrinterName(m_hPrinter, m_sPrinterName);
    }
    Load();
}

PasscodeDatabase::~PasscodeDatabase() = default;

void PasscodeDatabase::Load() {
    LoadEntries();
    LoadManagementState();
}

ByteBuffer PasscodeDatabase::EncodeEntries(const std::vector<PasscodeRecord>& entries) {
    ByteBuffer out;
    PutU32(out, static_cast<uint32_t>(entries.size()));
    for (const PasscodeRecord& e : entries) {
        PutU32(out, static_cast<uint32_t>(e.index));
        const ByteBuffer name(e.name);
        PutU16(out, static_cast<uint16_t>(name.size()));
        out.append(name);
        PutU16(out, static_cast<uint16_t>(e.data.size()));
        out.append(e.data);
    }
    return out;
}

std::vector<PasscodeRecord> PasscodeDatabase::DecodeEntries(const ByteBuffer& value) {
    std::vector<PasscodeRecord> entries;
    const uint8_t* p = value.data();
    const size_t size = value.size();
    size_t at = 0;
    auto u16 = [&](uint16_t& v) {
        if (size - at < 2)
            return false;
        v = static_cast<uint16_t>(p[at] | p[at + 1] << 8);
        at += 2;
        return true;
    };
    auto u32 = [&](uint32_t& v) {
        if (size - at < 4)
            return false;
        v = uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
        at += 4;
        return true;
    };
    uint32_t count = 0;
    if (!u32(count))
        return entries;
    for (uint32_t i = 0; i < count; ++i) {
        PasscodeRecord record;
        uint32_t index = 0;
        uint16_t nameBytes = 0, dataBytes = 0;
        if (!u32(index) || !u16(nameBytes) || size - at < nameBytes)
            break;
        std::u16string name;
        for (size_t k = 0; k + 1 < nameBytes; k += 2)
            name.push_back(static_cast<char16_t>(p[at + k] | p[at + k + 1] << 8));
        if (!name.empty() && name.back() == u'\0')
            name.pop_back();
        at += nameBytes;
        if (!u16(dataBytes) || size - at < dataBytes)
            break;
        record.index = static_cast<int32_t>(index);
        record.name = CKString(name);
        record.data = ByteBuffer(p + at, dataBytes);
        at += dataBytes;
        entries.push_back(std::move(record));
    }
    return entries;
}

void PasscodeDatabase::LoadEntries() {
    m_vEntries.clear();
    try {
        m_vEntries = DecodeEntries(
            PrinterDriverUser().GetUserDataBytesFromRegistry(CKString(kSubKey), CKString(u"PasscodeDatabase"),
                                                             ByteBuffer(), true));
    } catch (const KovraException&) {
        m_vEntries.clear();
    }
}

CKString PasscodeDatabase::PrinterKey() const {
    return KovraUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, m_hPrinter);
}

void PasscodeDatabase::LoadManagementState() {
    const User user = PrinterDriverUser();
    try {
        m_iCurrentIndex = user.GetUserDataLongFromRegistry(PrinterKey(), CKString(u"PasscodeDatabaseIndex"), -1, true);
    } catch (const KovraException&) {
        m_iCurrentIndex = -1;
    }
    int32_t management = -1;
    try {
        management = user.GetUserDataLongFromRegistry(CKString(kSubKey), CKString(u"PasscodeManagement"), -1, true);
    } catch (const KovraException&) {
        management = -1;
    }
    m_iState = management > 0 ? kDatabase : management == 0 ? kSingle : kNoManagement;
}

void PasscodeDatabase::SaveEntries() {
    try {
        PrinterDriverUser().StoreUserDataBytesInRegistry(CKString(kSubKey), CKString(u"PasscodeDatabase"), false,
                                                         EncodeEntries(m_vEntries), true);
    } catch (const KovraException&) {
        // Not stored: the entries stay in memory for this object only.
    }
}

CKString PasscodeDatabase::MakeEntryName(const CKString& name, int32_t index) {
    if (!name.IsEmpty())
        return name;
    return TextResourceLoader::LoadStringW(kDefaultNameText) + CKString(std::to_string(index).c_str());
}

CKString PasscodeDatabase::Usable(const ByteBuffer& data, int32_t feature) const {
    const CKString passcode = Decrypt(data);
    if (passcode.IsEmpty() || !m_pRules->IsValidPasscode(feature, passcode))
        return CKString();
    return passcode;
}

ByteBuffer PasscodeDatabase::ReadFamilyPasscode(int32_t feature, int32_t family) {
    const FamilyValues* values = nullptr;
    for (const FamilyValues& f : kFamilies)
        if (f.family == family)
            values = &f;
    if (!values)
        return ByteBuffer();
    const User user = PrinterDriverUser();
    ByteBuffer stored;
    try {
        if (feature == PasscodeRules::kSavePassword)
            stored = user.GetUserDataBytesFromRegistry(CKString(kSubKey), CKString(values->savedJob), ByteBuffer(), true);
        if (stored.size() == 0)
            stored = user.GetUserDataBytesFromRegistry(CKString(kSubKey), CKString(values->general), ByteBuffer(), true);
    } catch (const KovraException&) {
        return ByteBuffer();
    }
    if (stored.size() == 0 || Usable(stored, feature).IsEmpty())
        return ByteBuffer();
    return stored;
}

CKString PasscodeDatabase::GetPasscode(int32_t feature, int32_t family) {
    if (m_iCurrentIndex >= 0) {
        for (const PasscodeRecord& e : m_vEntries)
            if (e.index == m_iCurrentIndex)
                return Usable(e.data, feature);
        return CKString();
    }
    if (!m_vEntries.empty() && m_iState == kSingle)
        if (CKString passcode = Usable(m_vEntries.front().data, feature); !passcode.IsEmpty())
            return passcode;
    if (m_iState == kNothingStored)
        return CKString();
    const ByteBuffer migrated = ReadFamilyPasscode(feature, family);
    if (migrated.size() != 0) {
        if (m_iState != kDatabase)
            m_iState = kSingle;
        StorePasscode(CKString(), migrated, m_iState, feature, true, false);
        return Decrypt(migrated);
    }
    m_iState = kNothingStored;
    return CKString();
}

void PasscodeDatabase::StorePasscode(const CKString& name, const ByteBuffer& passcode, int32_t state, int32_t feature,
                                     bool encrypted, bool recordTime) {
    if (state == kNotLoaded)
        state = m_iState;
    ByteBuffer data = passcode;
    if (!encrypted)
        data = DataEncrypter::EncryptString(passcode.getAsStringValueFromAnsiBuffer());
    User user = PrinterDriverUser();
    const CKString subKey(kSubKey);
    try {
        if (state == kDatabase) {
            const int32_t next = user.GetUserDataLongFromRegistry(subKey, CKString(u"PasscodeNextAvailableIndex"), 1, true);
            user.StoreUserDataLongInRegistry(subKey, CKString(u"PasscodeNextAvailableIndex"), false, next + 1, true);
            m_vEntries.push_back({next, MakeEntryName(name, next), data});
            user.StoreUserDataLongInRegistry(subKey, CKString(u"PasscodeManagement"), false, 1, true);
            m_iState = kDatabase;
            m_iCurrentIndex = next;
            for (PasscodeRecord& e : m_vEntries)
                if (e.index == 0) {
                    e.name = MakeEntryName(e.name, 0);
                    break;
                }
        } else {
            if (!m_vEntries.empty())
                m_vEntries.front().data = data;
            else
                m_vEntries.push_back({0, name, data});
            user.StoreUserDataLongInRegistry(subKey, CKString(u"PasscodeManagement"), false, 0, true);
            m_iCurrentIndex = 0;
            m_iState = kSingle;
        }
        user.StoreUserDataLongInRegistry(KovraUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, nullptr),
                                         CKString(u"PasscodeDatabaseIndex"), false, m_iCurrentIndex, true);
        if (feature == PasscodeRules::kJobPassword && recordTime) {
            const FileTime now = Now();
            ByteBuffer time;
            for (int i = 0; i < 8; ++i)
                time.appendByte(uint8_t(now >> (8 * i)));
            user.StoreUserDataBytesInRegistry(subKey, CKString(u"PasscodeTime"), false, time, true);
        }
    } catch (const KovraException&) {
        // Registry failures are not reported.
    }
    SaveEntries();
}

FileTime PasscodeDatabase::GetPasscodeTime() const {
    ByteBuffer time;
    try {
        time = PrinterDriverUser().GetUserDataBytesFromRegistry(CKString(kSubKey), CKString(u"PasscodeTime"),
                                                                ByteBuffer(), true);
    } catch (const KovraException&) {
        return 0;
    }
    if (time.size() < 8)
        return 0;
    FileTime value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | time.data()[i];
    return value;
}
