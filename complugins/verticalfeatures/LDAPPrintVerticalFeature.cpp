/*
 * Decides at the start of a print job whether the user's stored directory identity still holds,
 * and obtains a new one when it does not. OnStartDoc reads the directory settings from the
 * devmode, loads the encrypted record into the identity fields and checks it against them;
 * Authenticate renews it, writes the user name into the job data and stores the record. The
 * identity fields are shared state, so LoadIdentity or Reset must run before the checks that read
 * them. IntegrateSourceData separately declares the features, defaults and rules behind those
 * settings.
 */
#include "complugins/verticalfeatures/LDAPPrintVerticalFeature.h"

#include <vector>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/lanfax/LDAPPhonebook.h"
#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/os/Files.h"
#include "platform/threads/Thread.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesReader.h"

using namespace DataModelIds;

namespace {

using vertical::Path;
ValueId V(int32_t v) { return vertical::Value(v); }
FeatureId F(int32_t f) { return vertical::Feature(f); }

constexpr int32_t kJob = 2;
// One minute in FILETIME units of 100 nanoseconds: 60 seconds x 10,000,000.
constexpr uint64_t kMinute = 600000000ull;
constexpr char16_t kSubKey[] = u"UserPreferenceVerticalFeature";
constexpr char16_t kValueName[] = u"LDAPAuthentication";

LDAPPrintVerticalFeature::Clocks g_clocks;

uint64_t Now() { return g_clocks.now ? g_clocks.now() : plat::FileTimeNow(); }
uint32_t Ticks() { return g_clocks.ticks ? g_clocks.ticks() : static_cast<uint32_t>(plat::GetTickCount64()); }
uint64_t LogonTime() {
    uint64_t time = 0;
    const bool known = g_clocks.logon ? g_clocks.logon(time) : User(CKString(u"PrinterDriver")).GetCurrentUserLogonTime(&time);
    // An unreadable logon time becomes all bits set, the value that HasExpired tests for before it
    // compares logon times.
    return known ? time : ~uint64_t(0);
}

User PrinterDriverUser() { return User(CKString(u"PrinterDriver")); }

// Appends the low bytes of the value, lowest first, so the record does not depend on the machine's
// byte order: Put(out, 0x0102, 2) appends 02 and then 01.
void Put(ByteBuffer& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.appendByte(static_cast<uint8_t>(value >> (8 * i)));
}

// Reverses Put for up to eight bytes. It has no length to check against, so the caller must first
// make sure that enough bytes follow; Deserialize does this with kRecordTailSize.
uint64_t Take(const uint8_t* at, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(at[i]) << (8 * i);
    return value;
}

AttributeBytesFeatureId A(int32_t feature) { return AttributeBytesFeatureId(feature); }

uint32_t ChainText(const CKString& text, uint32_t seed) {
    const ByteBuffer bytes(text);
    return Crc32::GetCrc(bytes.data(), bytes.size(), seed);
}

uint32_t ChainNumber(uint32_t value, uint32_t seed) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return Crc32::GetCrc(bytes, sizeof(bytes), seed);
}

}  // namespace

// The distance from kFirstPeriod picks the period: 10966 is index 2 and gives 10 minutes, or
// 6,000,000,000 units. From index 8 on, each step adds an hour. Logon, never and every give 0, so
// HasExpired has to handle them before it uses the period.
uint64_t LDAPPrintVerticalFeature::ExpirationPeriod(int32_t value) noexcept {
    static constexpr uint64_t kMinutes[] = {1, 5, 10, 15, 20, 30, 45, 60};
    if (value < kFirstPeriod || value > kLastPeriod)
        return 0;
    const int32_t index = value - kFirstPeriod;
    if (index < 8)
        return kMinutes[index] * kMinute;
    return uint64_t(index - 6) * 60 * kMinute;  // 10972: 2 hours ... 10994: 24 hours
}

int32_t LDAPPrintVerticalFeature::AuthenticationMode(int32_t value) noexcept {
    return value == kAuthenticationServer ? 1 : value == kAuthenticationDomain ? 2 : 0;
}

// The order of the texts and numbers is part of the result. Changing it makes stored checksums
// differ from fresh ones, so users would have to authenticate again on their next job.
uint32_t LDAPPrintVerticalFeature::SettingsChecksum(const LdapPrintSettings& s, int32_t mode) noexcept {
    uint32_t crc = 0;
    for (const CKString* text : {&s.primaryHost, &s.backupHost, &s.searchRoot, &s.loginName, &s.emailAddress})
        crc = ChainText(*text, crc);
    crc = ChainNumber(s.primaryPort ? s.primaryPort : kDefaultPort, crc);
    crc = ChainNumber(s.backupPort ? s.backupPort : kDefaultPort, crc);
    return ChainNumber(static_cast<uint32_t>(mode), crc);
}

void LDAPPrintVerticalFeature::SetClocks(const Clocks& clocks) noexcept { g_clocks = clocks; }

LDAPPrintVerticalFeature::LDAPPrintVerticalFeature() { Reset(0); }

LDAPPrintVerticalFeature::~LDAPPrintVerticalFeature() = default;

void LDAPPrintVerticalFeature::SetPrinterContext(PrinterHandle printer, const ProductData* product,
                                                 const WorkflowObject* workflow) {
    m_hPrinter = printer;
    m_oProduct = product ? *product : ProductData();
    m_pWorkflow = workflow;
}

// ---------------------------------------------------------------------------
// Data model
// ---------------------------------------------------------------------------

void LDAPPrintVerticalFeature::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    vertical::bodies::Keep(m_pIntegrator, integrator);
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    const std::vector<FeatureId> top{F(kLdapPrint), F(kAuthentication), F(kPasswordPrompt), F(kPasswordExpiration),
                                     F(kServerCollection)};
    caps.AddListOfFeaturesSupportedCapability(Path({kJob}), top, true);
    caps.AddListOfFeaturesRequiredCapability(Path({kJob}), top, true);
    const std::vector<FeatureId> members{F(kPrimaryHost), F(kPrimaryPort), F(kBackupHost), F(kBackupPort),
                                         F(kSearchRoot),  F(kLoginName),   F(kEmailAddress)};
    caps.AddListOfFeaturesSupportedCapability(Path({kServerCollection}), members, true);
    caps.AddListOfFeaturesRequiredCapability(Path({kServerCollection}), members, true);
    caps.AddIntegerRangeCapability(Path({kServerCollection, kPrimaryPort}), 0, 65535);
    caps.AddIntegerRangeCapability(Path({kServerCollection, kBackupPort}), 0, 65535);

    caps.AddOptionsCapability(Path({kAuthentication}),
                              {V(kAuthenticationNone), V(kAuthenticationServer), V(kAuthenticationDomain)}, false);
    caps.AddOptionsCapability(Path({kPasswordPrompt}), {V(kPromptEvery), V(kPromptOnExpiration)}, false);
    // The loop adds the 31 timed values from 10964 to 10994 and relies on their being consecutive;
    // with logon, never and every this makes 34 options.
    std::vector<ValueId> expirations{V(kExpireLogon), V(kExpireNever), V(kExpireEvery)};
    for (int32_t v = kFirstPeriod; v <= kLastPeriod; ++v)
        expirations.push_back(V(v));
    caps.AddOptionsCapability(Path({kPasswordExpiration}), expirations, false);

    ListOfFeaturesRef defaults = integrator.GetDefaultSettings();
    defaults.GetBooleanFeature(Path({kLdapPrint})).SetValue(false);
    defaults.GetOptionFeature(Path({kAuthentication})).SetValue(V(kAuthenticationNone), true, false);
    defaults.GetOptionFeature(Path({kPasswordExpiration})).SetValue(V(kExpireNever), true, false);
    defaults.GetOptionFeature(Path({kPasswordPrompt})).SetValue(V(kPromptOnExpiration), true, false);
    for (int32_t f : {kPrimaryHost, kBackupHost, kSearchRoot, kLoginName, kEmailAddress})
        defaults.GetStringFeature(Path({kServerCollection, f})).SetValue(CKString());
    for (int32_t f : {kPrimaryPort, kBackupPort})
        defaults.GetIntegerFeature(Path({kServerCollection, f})).SetValue(static_cast<int32_t>(kDefaultPort));

    IConstraintsIntegratorMkII& rules = integrator.GetConstraintsIntegrator();
    auto rule = [&rules](int32_t trigger, int32_t triggerValue, int32_t target, int32_t targetValue) {
        rules.AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
            Condition(ConstrainableFeature(F(trigger)), EQUAL_TO, V(triggerValue)),
            Condition(ConstrainableFeature(F(target)), EQUAL_TO, V(targetValue)), ConstraintMkIIOptions())));
    };
    // Without authentication there is nothing to renew, so it is tied to prompting on expiration
    // and never expiring. Prompting every time is tied to expiring every time, because HasExpired
    // tests for never expiring first and would otherwise pass over the prompt mode.
    rule(kAuthentication, kAuthenticationNone, kPasswordPrompt, kPromptOnExpiration);
    rule(kAuthentication, kAuthenticationNone, kPasswordExpiration, kExpireNever);
    rule(kPasswordPrompt, kPromptEvery, kPasswordExpiration, kExpireEvery);
}

void LDAPPrintVerticalFeature::UpdateCurrentSettings(FeatureServices& featureServices) {
    vertical::bodies::Keep(m_pFeatureServices, featureServices);
    featureServices.GetBooleanFeature(Path({kLdapPrint})).SetValue(false);
}

void LDAPPrintVerticalFeature::ProcessNotification(const INotification&, unsigned) {}

// ---------------------------------------------------------------------------
// Identity record
// ---------------------------------------------------------------------------

void LDAPPrintVerticalFeature::Reset(int32_t mode) {
    m_csUserName = CKString();
    // In mode 1 the name comes from the prompt, so it stays empty until Authenticate succeeds;
    // OnStartDoc takes an empty name as no identity.
    if (mode != 1)
        User::GetCurrentUserName(m_csUserName);
    m_nSettingsChecksum = 0xFFFFFFFFu;
    m_nAuthenticationTime = 0;
    m_nLogonTime = 0;
    m_nTickCount = 0;
    m_nAuthenticated = 0;
}

ByteBuffer LDAPPrintVerticalFeature::Serialize() {
    // Writing the record also moves the object's own times to the present, so the expiration
    // period counts from the last save. Saving an identity that was merely loaded would therefore
    // extend it.
    m_nLogonTime = LogonTime();
    m_nTickCount = Ticks();
    m_nAuthenticationTime = Now();
    ByteBuffer out(m_csUserName);
    // The 0 unit marks the end of the name, whose length is not stored. A two-letter name gives 4
    // + 2 + 28 = 34 bytes.
    Put(out, 0, 2);
    Put(out, m_nAuthenticationTime, 8);
    Put(out, m_nLogonTime, 8);
    Put(out, m_nTickCount, 4);
    Put(out, m_nSettingsChecksum, 4);
    Put(out, static_cast<uint32_t>(m_nAuthenticated), 4);
    return out;
}

bool LDAPPrintVerticalFeature::Deserialize(const ByteBuffer& record) {
    const uint8_t* bytes = record.data();
    const size_t units = record.size() / 2;
    size_t end = 0;
    while (end < units && (bytes[2 * end] | bytes[2 * end + 1]) != 0)
        ++end;
    std::u16string name;
    name.reserve(end);
    for (size_t i = 0; i < end; ++i)
        name.push_back(static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
    m_csUserName = CKString(name);
    if (end == units)
        return false;  // no 0 unit: nothing follows the name
    // The 0 unit was found inside the record, so the tail cannot start past its end and the
    // subtraction that follows does not wrap. For a two-letter name end is 2, tail is 6, and a
    // 34-byte record leaves exactly 28. Surplus bytes are ignored.
    const size_t tail = 2 * (end + 1);
    if (record.size() - tail < kRecordTailSize)
        return false;
    const uint8_t* at = bytes + tail;
    m_nAuthenticationTime = Take(at, 8);
    m_nLogonTime = Take(at + 8, 8);
    m_nTickCount = static_cast<uint32_t>(Take(at + 16, 4));
    m_nSettingsChecksum = static_cast<uint32_t>(Take(at + 20, 4));
    m_nAuthenticated = static_cast<int32_t>(Take(at + 24, 4));
    return m_nAuthenticated == 1;
}

bool LDAPPrintVerticalFeature::LoadIdentity(int32_t mode) {
    const ByteBuffer stored =
        PrinterDriverUser().GetUserDataBytesFromRegistry(CKString(kSubKey), CKString(kValueName), ByteBuffer(), true);
    if (stored.size() == 0)
        return false;
    bool counts = false;
    try {
        counts = Deserialize(DataEncrypter::DecryptBytes(stored));
    } catch (const ExceptionDataEncrypterFailure&) {
        // A damaged or foreign record is no identity.
    }
    // Deserialize may have replaced the name or other fields before it answered false, and a
    // failed decryption leaves those held earlier, so both cases end in a clean set of start
    // values.
    if (!counts)
        Reset(mode);
    return counts;
}

void LDAPPrintVerticalFeature::SaveIdentity() {
    try {
        PrinterDriverUser().StoreUserDataBytesInRegistry(CKString(kSubKey), CKString(kValueName), false,
                                                         DataEncrypter::EncryptBytes(Serialize()), true);
    } catch (const KovraException&) {
        // The next job authenticates again.
    }
}

// ---------------------------------------------------------------------------
// Print time
// ---------------------------------------------------------------------------

bool LDAPPrintVerticalFeature::ReadSettings(const AttributeBytesReader& document, LdapPrintSettings& s) {
    AttributeBytesIndexedList collection;
    if (!document.GetCollectionFromAttributeBytes(A(kServerCollection), collection))
        return false;
    auto port = [&collection](int32_t feature) {
        bool found = false;
        const int32_t value = collection.GetIntegerValue(A(feature), &found);
        return found && value > 0 && value <= 65535 ? static_cast<uint32_t>(value) : kDefaultPort;
    };
    s.primaryHost = collection.GetStringValue(A(kPrimaryHost));
    s.primaryPort = port(kPrimaryPort);
    s.backupHost = collection.GetStringValue(A(kBackupHost));
    s.backupPort = port(kBackupPort);
    s.searchRoot = collection.GetStringValue(A(kSearchRoot));
    s.loginName = collection.GetStringValue(A(kLoginName));
    s.emailAddress = collection.GetStringValue(A(kEmailAddress));
    return !s.primaryHost.IsEmpty() && !s.searchRoot.IsEmpty() && !s.loginName.IsEmpty() &&
           !s.emailAddress.IsEmpty();
}

bool LDAPPrintVerticalFeature::OnStartDoc(HDC dc, uint32_t jobId, const AttributeBytesReader* document,
                                          bool interactive) {
    VirtualizedPDevJobDataMgr jobData(dc, m_hPrinter, vertical::ReadPdlFlags(m_hPrinter), 0);
    // Where the prompting step may not run, the job gets no identity check and the answer is just
    // the interactive flag.
    if (!vertical::MayRunPromptingStep(jobData))
        return interactive;
    LdapPrintSettings settings;
    if (!document || !ReadSettings(*document, settings))
        return false;
    bool found = false;
    const int32_t authentication = document->GetOptionValueFromAttributeBytes(A(kAuthentication), &found);
    const int32_t mode = AuthenticationMode(found ? authentication : 0);
    const uint32_t checksum = SettingsChecksum(settings, mode);
    const bool required = document->GetBooleanValueFromAttributeBytes(A(kLdapPrint));

    // The result is not needed. A record that does not count leaves the checksum at 0xFFFFFFFF
    // through Reset, and with nothing stored the fields keep what the object held, so the test of
    // name and checksum decides.
    LoadIdentity(mode == 1 ? 1 : 0);
    if (m_csUserName.IsEmpty() || m_nSettingsChecksum != checksum) {
        // The identity is absent or was made for other settings. The blank record is stored before
        // the prompt, so that after a cancelled or failed prompt the next job does not find the
        // old identity.
        Reset(mode);
        SaveIdentity();
        return Authenticate(dc, jobId, interactive, mode, checksum, settings);
    }
    if (!required)
        return interactive;
    if (HasExpired(*document)) {
        // Unlike the case above, this reset is not stored: if the renewal fails, the old record
        // remains and the next job judges it again.
        Reset(mode);
        return Authenticate(dc, jobId, interactive, mode, checksum, settings);
    }
    WriteUserField(dc, jobId);
    return interactive;
}

bool LDAPPrintVerticalFeature::HasExpired(const AttributeBytesReader& document) const {
    bool found = false;
    int32_t prompt = document.GetOptionValueFromAttributeBytes(A(kPasswordPrompt), &found);
    if (!found)
        prompt = 0;
    int32_t expiration = document.GetOptionValueFromAttributeBytes(A(kPasswordExpiration), &found);
    if (!found)
        expiration = 0;
    // Tested first, so it wins over prompting every time and over a new logon.
    if (expiration == kExpireNever)
        return false;
    if (expiration == kExpireEvery || prompt == kPromptEvery)
        return true;
    const uint64_t logon = LogonTime();
    // A known logon time must equal the stored one, so an identity ends with the session it was
    // made in. With an unknown logon time the tick count stands in: 500000 stored and 20000 now
    // means that the system restarted, or that the 32-bit count wrapped, and the identity has
    // expired.
    const bool expired = logon != ~uint64_t(0) ? logon != m_nLogonTime : m_nTickCount >= Ticks();
    if (expired || expiration == kExpireLogon)
        return expired;
    // With 10965 the identity lasts 5 minutes from authentication. A missing or unknown value has
    // a period of 0 and expires as soon as the clock has moved on.
    return Now() > m_nAuthenticationTime + ExpirationPeriod(expiration);
}

bool LDAPPrintVerticalFeature::Authenticate(HDC dc, uint32_t jobId, bool interactive, int32_t mode,
                                            uint32_t checksum, const LdapPrintSettings& settings) {
    // The flag is needed even for the silent call, so a job without it ends here before any
    // directory request.
    if (!interactive)
        return false;
    LDAPPhonebook phonebook;
    _KLDAPServerData data{};
    // The server data holds bare pointers into the strings of settings, so these must stay
    // unchanged until the request has been answered.
    data.primaryHostName = settings.primaryHost.c_str();
    data.backupHostName = settings.backupHost.c_str();
    data.primaryPort = settings.primaryPort;
    data.backupPort = settings.backupPort;
    data.searchRoot = settings.searchRoot.c_str();
    data.serverType = 5;
    data.loginNameAttribute = settings.loginName.c_str();
    data.emailAttribute = settings.emailAddress.c_str();
    phonebook.SetLDAPServerData(&data);

    LdapIdentityRequest request;
    request.name = m_csUserName;
    request.mode = mode;
    request.phonebook = &phonebook;
    const CKString help;
    // Mode 1 asks the user through the prompt. Modes 0 and 2 use the silent call with the name
    // that Reset took from the current user.
    const bool ok = mode == 1 ? RunLdapPromptThread(m_hPrinter, nullptr, nullptr, help, request)
                              : AuthenticateLdapIdentitySilently(m_hPrinter, nullptr, help, request);
    if (!ok)
        return false;
    if (mode == 1)
        m_csUserName = request.name;
    else if (!request.second.IsEmpty())
        m_csUserName = request.second;
    // The mark and the checksum must be set before SaveIdentity, because Serialize writes them as
    // they are: without them the next load would reject the record and the user would have to
    // authenticate again.
    SetAuthenticated(checksum);
    WriteUserField(dc, jobId);
    SaveIdentity();
    return interactive;
}

void LDAPPrintVerticalFeature::WriteUserField(HDC dc, uint32_t jobId) const {
    ClientJobDataVerticalFeature data(m_hPrinter, dc, jobId);
    data.SetStringParameter(kFieldLdapUser, m_csUserName);
    data.CommitAdditions();
}
