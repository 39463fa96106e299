/*
 * Collects the device's live state through SNMP requests, mostly from the standard printer tables
 * and partly from private ones. Update first settles the device family, which then decides how
 * alerts, toners, trays and disk state are read. Alerts and trays are gathered in local lists and
 * swapped into the held state under the lock, while toner levels are stored one by one; a
 * difference in any of them raises m_updatePending. The LDAP server is read apart from this, on
 * request, and depends on the family an earlier Update has stored. The stop event is checked
 * before the single and grouped requests, so a shutdown can end a long query early.
 */
#include "modellib/deviceinterface/readers/DeviceStatusSNMP.h"

#include <cstdio>
#include <string>

#include "modellib/deviceinterface/readers/DeviceNames.h"
#include "modellib/deviceinterface/readers/SnmpWalk.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/SimpleOID.h"
#include "toolbox/core/AnsiCodePage.h"
#include "toolbox/env/TextResourceLoader.h"

namespace {

// The ASN.1 type tag of INTEGER; an answer with another tag is not taken as a toner reading.
constexpr uint32_t kIntegerTag = 0x02;
// Value numbers of tray-status, as _TrayState carries them.
constexpr int32_t kNotReady = 7567, kLow = 7564, kEmpty = 7561, kReady = 7569;

// Columns of the standard Printer MIB's supplies table. The closing 1 is the device index, and the
// supply number is appended to it.
const char16_t* const kMaxCapacity = u"1.3.6.1.2.1.43.11.1.1.8.1";
const char16_t* const kLevel = u"1.3.6.1.2.1.43.11.1.1.9.1";
// The Printer MIB's input table without column, device or row; the tray readers append those
// three.
const char16_t* const kInputColumn = u"1.3.6.1.2.1.43.8.2.1";
const char16_t* const kZandrelToners = u"1.3.6.1.4.1.908.8.53.13.2.1.6.1.251";
const char16_t* const kSysLocation = u"1.3.6.1.2.1.1.6.0";
const char16_t* const kDiskState = u"1.3.6.1.4.1.908.8.74.6.2.1.7.22.600.348.1";
const char16_t* const kLanguageColumn = u"1.3.6.1.4.1.908.8.51.4.1.1.5";
const char16_t* const kZandrelAlertColumn = u"1.3.6.1.4.1.908.8.53.17.2.1.3";
const char16_t* const kZandrelAlertTexts = u"1.3.6.1.4.1.908.8.51.16.2.1.3";
const char16_t* const kZandrelAlertTextIndex = u"1.3.6.1.4.1.908.8.53.17.2.1.10";
const char16_t* const kZandrelAlertUris = u"1.3.6.1.4.1.908.8.53.17.2.1.11.1";
const char16_t* const kAlertSeverityColumn = u"1.3.6.1.2.1.43.18.1.1.2.1";
const char16_t* const kAlertGroup = u"1.3.6.1.2.1.43.18.1.1.4.1";
const char16_t* const kAlertCode = u"1.3.6.1.2.1.43.18.1.1.7.1";
const char16_t* const kAlertTable = u"1.3.6.1.2.1.43.18.1.1";
const char16_t* const kHrDeviceStatus = u"1.3.6.1.2.1.25.3.2.1.5.1";
const char16_t* const kHrPrinterStatus = u"1.3.6.1.2.1.25.3.5.1.1.1";
const char16_t* const kHrErrorState = u"1.3.6.1.2.1.25.3.5.1.2.1";
const char16_t* const kLdapBase = u"1.3.6.1.4.1.908.8.74.6.2.1.9.7.155";
const char16_t* const kLanFaxMemory = u"1.3.6.1.4.1.908.8.52.2.120";

// Adds the dot itself: Oid(kLevel, 3) ends in ".9.1.3". The overload below adds nothing, so its
// suffix must start with a dot.
CKString Oid(const char16_t* base, int32_t n) { return CKString(base) + u"." + CKString::FromUtf8(std::to_string(n)); }
CKString Oid(const char16_t* base, const char* suffix) { return CKString(base) + CKString::FromUtf8(suffix); }

using SnmpWalk::Components;
using SnmpWalk::LastComponent;

// The bytes of an octet-string answer (the record holds them as
// Windows-1252 text).
std::string Octets(const SimpleOID& record)
{
    // The reported length is cut to the record's buffer, so the loop below cannot read past it.
    size_t n = record.length;
    if (n > static_cast<size_t>(SimpleOID::kValueSize))
        n = SimpleOID::kValueSize;
    size_t text = 0;
    while (text < n && record.value[text])
        ++text;
    std::string bytes = AnsiCodePage::Encode(record.value, text);
    // Encoding stopped at the first zero character; padding brings back the reported length. An
    // answer of 0x40 0x00 thus stays two octets long, and the caller can still tell that there is
    // a second one.
    bytes.resize(n, '\0');
    return bytes;
}

bool EqualsNoCase(const CKString& a, const char16_t* b) { return a.CompareNoCase(b) == 0; }

// Alert links only of the web's two schemes, and device texts of a bounded length.
CKString SafeUri(const CKString& uri)
{
    // Only the copy is lowered for the comparison. The link is returned in its own case, since a
    // path may depend on it; a link with another scheme becomes empty.
    CKString lower = uri;
    lower.MakeLower();
    if (lower.Left(7) == u"http://" || lower.Left(8) == u"https://")
        return uri.Left(1024);
    return CKString();
}

}  // namespace

DeviceStatusSNMP::DeviceStatusSNMP(ModuleHandle module, const CKString& firstText, const CKString& community,
                                   uint64_t flags)
    : DeviceStatus(flags), m_firstText(firstText), m_community(community)
{
    // Both strings below come from the text resources, so the loader must be initialised first.
    // The first one selects the language of device alerts, the second is the text of alerts that
    // are mere information.
    if (module)
        TextResourceLoader::Initialize(static_cast<PrinterHandle>(module), false);
    else
        TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
    m_uiLanguage = TextResourceLoader::LoadStringW(4099);
    m_idleText = TextResourceLoader::LoadStringW(1151);
}

// The download thread runs this class's Update and uses its strings, so it must have ended before
// they are destroyed.
DeviceStatusSNMP::~DeviceStatusSNMP() { ShutDownThreads(); }

std::unique_ptr<CSNMPTransaction> DeviceStatusSNMP::MakeTransaction()
{
    // The transaction is given the reader's stop event. With no community set it stays as
    // constructed; otherwise the same community is passed for both arguments.
    auto snmp = std::make_unique<CSNMPTransaction>(GetStopEvent());
    if (!m_community.IsEmpty()) {
        const std::string community = m_community.ToUtf8();
        snmp->initialize(community.c_str(), community.c_str());
    }
    return snmp;
}

bool DeviceStatusSNMP::Get(CSNMPTransaction& snmp, const CKString& oid, SimpleOID& out)
{
    if (StopRequested())
        return false;
    // The record is built anew for each request, so a variable used for several gets, such as r in
    // GetLDAPServerData, does not carry the previous answer along.
    out = SimpleOID(oid);
    return snmp.ExecuteOneOID(GetPort(), &out) == 1;
}

bool DeviceStatusSNMP::GetMany(CSNMPTransaction& snmp, std::vector<SimpleOID>& records)
{
    if (StopRequested())
        return false;
    // The list holds pointers to the vector's elements, so the vector must not grow until the
    // request is done. The answers arrive in place, which lets callers find them by the index at
    // which they added the OID.
    CSimpleOIDList list(false);
    for (SimpleOID& r : records)
        list.AddItem(&r);
    return snmp.ExecuteMultOID(GetPort(), &list) == 1;
}

// Runs the visitor on the answers of one table column, with kWalkStepCap as the limit passed on.
// The visitors here return false to end the walk early. The result is true only if the shared walk
// returns a positive number.
template <class Each>
bool DeviceStatusSNMP::Walk(CSNMPTransaction& snmp, const CKString& column, const CKString& start, Each each)
{
    return SnmpWalk::Walk(snmp, GetPort(), column, start, GetStopEvent(), kWalkStepCap, each) > 0;
}

int32_t DeviceStatusSNMP::Percent(int64_t level, int64_t maximum)
{
    // Without a usable capacity the level is returned as it is, with no clamping. Otherwise 1500
    // of 6000 gives 25, and 7000 of 6000 gives 116, cut to 100. Fractions are dropped, and the
    // 64-bit product cannot overflow for 32-bit readings.
    if (maximum < 1)
        return static_cast<int32_t>(level);
    int64_t p = level * 100 / maximum;
    if (p < 0)
        p = 0;
    if (p > 100)
        p = 100;
    return static_cast<int32_t>(p);
}

// Takes a reference to one of the held levels and compares and writes it under the lock, so
// callers pass the member without locking. An equal value leaves m_updatePending as it was.
void DeviceStatusSNMP::StoreLevel(int32_t& level, int32_t value)
{
    OwnedCriticalResource hold(GetLock());
    if (level != value) {
        level = value;
        m_updatePending = true;
    }
}

// ---------------------------------------------------------------------------
// Update.
// ---------------------------------------------------------------------------
bool DeviceStatusSNMP::Update()
{
    // Read once and passed on, so that all parts of one update work from the same product facts.
    const ProductFacts facts = ReadProductFacts();
    // 1. (kdrv-vonta is read like kdrv-wintrell)
    m_productFamily = facts.controllerFamily;
    // Storing kVonta as kWintrell lets the later family tests cover both. A family not in this
    // list leaves m_deviceFamily at its former value, at first kUnspecified, for which
    // UpdateTrayStatus fails.
    for (int32_t family : {kZandrel, kHalvorine, kWintrell, kVonta, kLumtar}) {
        if (facts.controllerFamily == family) {
            OwnedCriticalResource hold(GetLock());
            m_deviceFamily = family == kVonta ? kWintrell : family;
            break;
        }
    }
    // 2.
    CKString product = facts.productId;
    product.Trim();
    // For these product ids the update ends as failed before any request is sent.
    if (product == u"ER5" || product == u"ER5U" || product == u"AIVL")
        return false;
    // 3, 4.
    bool status = true, toners = true, trays = true;
    // The three results start as true, so a reader without this flag does not fail for parts it
    // never asked for. With the flag, a failed part does not keep the next from being tried, but
    // it makes the whole update fail.
    if (m_flags & kQueryStatusFlag) {
        if (StopRequested())
            return false;
        status = UpdateStatusString(facts);
        if (StopRequested())
            return false;
        toners = UpdateTonerLevels(facts);
        if (StopRequested())
            return false;
        trays = UpdateTrayStatus(facts);
    }
    // 5.
    UpdateSavedJobAbilities(facts);
    if (StopRequested())
        return false;
    return status && toners && trays;
}

bool DeviceStatusSNMP::UpdateStatusString(const ProductFacts&)
{
    std::vector<_AlertInfo> alerts;
    const int32_t family = GetDeviceFamily();
    bool ok;
    if (family == kZandrel) {
        ok = GetZandrelStatusStrings(alerts);
    } else {
        ok = GetWintrellProductionStatus(alerts);
        // The location is an extra here and its result is ignored. The other branch reads it
        // inside GetZandrelStatusStrings, where the result counts.
        if (ok && family != kLumtar)
            GetZandrelDeviceLocation();
    }
    if (!ok)
        return false;
    // The lock is taken only now, after the requests, so the model's thread does not wait for the
    // device.
    OwnedCriticalResource hold(GetLock());
    bool changed = alerts.size() != m_alerts.size();
    // The comparison is by position, so the same alerts in another order count as a change. Links
    // are compared for kZandrel alone, because only that path fills them.
    for (size_t i = 0; !changed && i < alerts.size(); ++i)
        changed = alerts[i].severity != m_alerts[i].severity || alerts[i].text != m_alerts[i].text ||
                  (family == kZandrel && alerts[i].uri != m_alerts[i].uri);
    if (changed)
        m_updatePending = true;
    // The flag may still be up from another part of the state. Swapping then does no harm, since
    // an unchanged list equals the held one in the fields compared.
    if (m_updatePending)
        m_alerts.swap(alerts);
    return true;
}

// Reads the trays with the family's own query and replaces the held list as a whole. A family that
// is not known has no tray query and fails.
bool DeviceStatusSNMP::UpdateTrayStatus(const ProductFacts& facts)
{
    std::vector<_TrayState> trays;
    const int32_t family = GetDeviceFamily();
    bool ok;
    if (family == kZandrel)
        ok = GetZandrelTrayStatus(facts, trays);
    else if (family == kWintrell || family == kLumtar || family == kHalvorine)
        ok = GetWintrell4TrayStatus(facts, trays);
    else
        return false;
    if (!ok)
        return false;
    OwnedCriticalResource hold(GetLock());
    bool changed = trays.size() != m_trays.size();
    for (size_t i = 0; !changed && i < trays.size(); ++i) {
        const _TrayState& a = trays[i];
        const _TrayState& b = m_trays[i];
        // secondName is left out: it is not written to the model, so a change in it alone is no
        // reason for an update.
        changed = a.mediaColor != b.mediaColor || a.tray != b.tray || a.mediaSize != b.mediaSize ||
                  a.dimensionUnit != b.dimensionUnit || a.status != b.status || a.mediaType != b.mediaType ||
                  a.mediaTypeName != b.mediaTypeName || a.level != b.level || a.mediaWeight != b.mediaWeight ||
                  a.width != b.width || a.length != b.length;
    }
    if (changed)
        m_updatePending = true;
    if (m_updatePending)
        m_trays.swap(trays);
    return true;
}

bool DeviceStatusSNMP::UpdateTonerLevels(const ProductFacts& facts)
{
    // The private toner table is tried first. It returns false for older platforms, failed
    // requests or four zero colour readings, and the standard supplies table is asked instead.
    if (GetDeviceFamily() == kZandrel)
        return Get58ZandrelTonerLevels(facts) || GetZandrelTonerLevels(facts);
    return GetTonerLevels(facts);
}

void DeviceStatusSNMP::UpdateSavedJobAbilities(const ProductFacts& facts)
{
    // kZandrel gets an ample disk without a request. For kLumtar and kVonta no request is sent and
    // the state stays unspecified. kVonta has to be tested in the facts, because the held family
    // already shows it as kWintrell.
    const int32_t family = GetDeviceFamily();
    int32_t state = kUnspecified;
    if (family == kZandrel) {
        state = kDiskAmple;
    } else if (family != kLumtar && facts.controllerFamily != kVonta) {
        auto snmp = MakeTransaction();
        SimpleOID disk;
        if (Get(*snmp, CKString(kDiskState), disk)) {
            // 0 and 1 mean too low, 2 and 3 a warning, and anything else ample. Since the value is
            // compared unsigned, a negative answer also falls into the last group.
            const uint32_t v = static_cast<uint32_t>(disk.integer);
            state = v <= 1 ? kDiskTooLow : v <= 3 ? kDiskWarning : kDiskAmple;
        }
    }
    OwnedCriticalResource hold(GetLock());
    m_savedJobDiskState = state;
}

// ---------------------------------------------------------------------------
// Toners.
// ---------------------------------------------------------------------------
bool DeviceStatusSNMP::GetTonerLevels(const ProductFacts& facts)
{
    // Describes which supply number of the device holds which colour. onOff marks layouts for
    // which only the level is requested, without a capacity, and is stored as a state instead of a
    // percentage.
    struct Layout {
        const char16_t* name;
        int black[2];  // supplies (0: none)
        int cyan, magenta, yellow;
        bool onOff;
    };
    // Names are matched in full against the product's tonerLayout, so the space in "ColorCMYK
    // _Order" belongs to the key. In ColorKKCMY_Order, for example, supplies 1 and 2 are both
    // black, and cyan, magenta and yellow follow as 3, 4 and 5.
    static const Layout kLayouts[] = {
        {u"MonoSingleBlack", {1, 0}, 0, 0, 0, false},
        {u"SpecialCaseMonoDoubleBlack", {3, 4}, 0, 0, 0, false},
        {u"ColorKKCMY_Order", {1, 2}, 3, 4, 5, false},
        {u"Green_YMCKK", {30, 31}, 4, 3, 2, false},
        {u"ColorKCMY_Order", {1, 0}, 2, 3, 4, false},
        {u"ColorKYMC_Order", {1, 0}, 4, 3, 2, false},
        {u"ColorCMYK _Order", {4, 0}, 1, 2, 3, false},
        {u"ColorOnOff", {1, 0}, 2, 3, 4, true},
        {u"MonoOnOff", {1, 0}, 0, 0, 0, true},
    };
    // A product with no toner reading to offer counts as read, so it does not fail the update.
    if (facts.tonerLayout == u"StatusButNoToner")
        return true;
    const Layout* layout = nullptr;
    for (const Layout& l : kLayouts)
        if (facts.tonerLayout == l.name)
            layout = &l;
    // A layout missing from the table does fail, and with it the update.
    if (!layout)
        return false;
    const bool doubleBlackApart = facts.tonerLayout == u"SpecialCaseMonoDoubleBlack";

    // One get of every supply's maximum and level (the second black of the
    // double-black layout in a get of its own).
    std::vector<int> supplies;
    for (int s : {layout->black[0], doubleBlackApart ? 0 : layout->black[1], layout->cyan, layout->magenta,
                  layout->yellow})
        if (s)
            supplies.push_back(s);
    std::vector<SimpleOID> records;
    // The order of the records is relied on by the lookup below: capacity then level for each
    // supply, or the level alone for on/off layouts.
    for (int s : supplies) {
        if (!layout->onOff)
            records.emplace_back(Oid(kMaxCapacity, s));
        records.emplace_back(Oid(kLevel, s));
    }
    auto snmp = MakeTransaction();
    if (!GetMany(*snmp, records))
        return false;
    struct Reading {
        bool present = false;
        int64_t level = 0, maximum = 0;
    };
    // Finds a supply's records by its position in the request. In ColorKCMY_Order cyan is supply 2
    // at position 1, so its capacity is records[2] and its level records[3]. A reading is present
    // only if the values it needs came back as integers.
    auto reading = [&](int supply) {
        Reading r;
        for (size_t i = 0; i < supplies.size(); ++i) {
            if (supplies[i] != supply)
                continue;
            const size_t at = layout->onOff ? i : 2 * i;
            const SimpleOID& level = records[layout->onOff ? at : at + 1];
            r.level = level.integer;
            r.present = level.type == kIntegerTag;
            if (!layout->onOff) {
                r.maximum = records[at].integer;
                r.present = r.present && records[at].type == kIntegerTag;
            }
        }
        return r;
    };
    // Turns a reading into the stored level; a reading that is not present leaves the held level
    // alone. On/off layouts keep -3 and 0 and turn other values into kUnspecified.
    auto store = [&](int32_t& target, const Reading& r) {
        if (!r.present)
            return;
        if (layout->onOff) {
            StoreLevel(target, (r.level == -3 || r.level == 0) ? static_cast<int32_t>(r.level) : kUnspecified);
            return;
        }
        // In the Printer MIB -2 stands for an unknown level and -3 for some supply left without an
        // amount. The first is stored as 0, the second is passed on as it is.
        if (r.level == -2)
            StoreLevel(target, 0);
        else if (r.level == -3)
            StoreLevel(target, -3);
        else if (r.maximum < 1 || r.level < 0)
            return;  // no usable capacity or reading: the level stays
        else
            StoreLevel(target, Percent(r.level, r.maximum));
    };
    Reading black = reading(layout->black[0]);
    Reading second;
    if (layout->black[1]) {
        if (doubleBlackApart) {
            std::vector<SimpleOID> more{SimpleOID(Oid(kMaxCapacity, layout->black[1])),
                                        SimpleOID(Oid(kLevel, layout->black[1]))};
            // If this second get fails, second stays absent and the first black is stored alone.
            if (GetMany(*snmp, more) && more[0].type == kIntegerTag && more[1].type == kIntegerTag) {
                second.present = true;
                second.maximum = more[0].integer;
                second.level = more[1].integer;
            }
        } else {
            second = reading(layout->black[1]);
        }
    }
    // One black cartridge reporting only that something is left makes a sum impossible, so -3
    // stands for both.
    if (second.present && second.level == -3) {
        StoreLevel(m_black, -3);
    } else {
        // Two blacks are merged by adding amounts and capacities, not percentages: 3000 of 10000
        // and 5000 of 10000 become 8000 of 20000, stored as 40. If either one has no usable amount
        // or capacity, the first black is used alone.
        if (second.present && black.present && black.level >= 0 && second.level >= 0 && black.maximum > 0 &&
            second.maximum > 0) {
            black.level += second.level;
            black.maximum += second.maximum;
        }
        store(m_black, black);
    }
    if (layout->cyan)
        store(m_cyan, reading(layout->cyan));
    if (layout->magenta)
        store(m_magenta, reading(layout->magenta));
    if (layout->yellow)
        store(m_yellow, reading(layout->yellow));
    return true;
}

bool DeviceStatusSNMP::Get58ZandrelTonerLevels(const ProductFacts& facts)
{
    // Older platforms leave at once, and the caller goes on to the standard supplies table.
    if (facts.platformVersion < 3.2)
        return false;
    auto snmp = MakeTransaction();
    if (facts.tonerLayout == u"ZandrelBW") {
        SimpleOID black;
        if (!Get(*snmp, Oid(kZandrelToners, 5210), black))
            return false;
        StoreLevel(m_black, black.integer);
        return true;
    }
    std::vector<SimpleOID> records{SimpleOID(Oid(kZandrelToners, 5210)), SimpleOID(Oid(kZandrelToners, 5207)),
                                   SimpleOID(Oid(kZandrelToners, 5208)), SimpleOID(Oid(kZandrelToners, 5209))};
    if (!GetMany(*snmp, records))
        return false;
    // Four zeros are treated as no reading, so that the caller tries the standard table before
    // reporting four empty cartridges.
    if (records[0].integer == 0 && records[1].integer == 0 && records[2].integer == 0 && records[3].integer == 0)
        return false;
    // The values are stored as answered, without a capacity to scale them by. The records are in
    // the order black, cyan, magenta, yellow.
    StoreLevel(m_black, records[0].integer);
    StoreLevel(m_cyan, records[1].integer);
    StoreLevel(m_magenta, records[2].integer);
    StoreLevel(m_yellow, records[3].integer);
    return true;
}

bool DeviceStatusSNMP::GetZandrelTonerLevels(const ProductFacts& facts)
{
    if (facts.tonerLayout == u"StatusButNoToner")
        return true;
    auto snmp = MakeTransaction();
    if (facts.tonerLayout == u"ZandrelBW") {
        std::vector<SimpleOID> records{SimpleOID(Oid(kMaxCapacity, 1)), SimpleOID(Oid(kLevel, 1))};
        if (!GetMany(*snmp, records))
            return false;
        const int64_t maximum = records[0].integer, level = records[1].integer;
        // Here it is the capacity that is tested for -2, and 0 is stored for it. Other unusable
        // pairs leave the held level, yet the query counts as answered.
        if (maximum == -2)
            StoreLevel(m_black, 0);
        else if (maximum > 0 && level >= 0)
            StoreLevel(m_black, Percent(level, maximum));
        return true;
    }
    std::vector<SimpleOID> records;
    // Capacities fill records 0 to 3 and levels 4 to 7, so yellow, supply 3, is read from
    // records[2] and records[6].
    for (int s = 1; s <= 4; ++s)
        records.emplace_back(Oid(kMaxCapacity, s));
    for (int s = 1; s <= 4; ++s)
        records.emplace_back(Oid(kLevel, s));
    if (!GetMany(*snmp, records))
        return false;
    // Must follow the supply order 1 to 4, which puts black last on these devices.
    int32_t* targets[4] = {&m_cyan, &m_magenta, &m_yellow, &m_black};
    for (int s = 0; s < 4; ++s) {
        const int64_t maximum = records[static_cast<size_t>(s)].integer;
        const int64_t level = records[static_cast<size_t>(s + 4)].integer;
        // The special levels are tested before the capacity, so they are stored even if no usable
        // capacity was given.
        if (level == -3)
            StoreLevel(*targets[s], -3);
        else if (level == -2)
            StoreLevel(*targets[s], 0);
        else if (maximum > 0 && level >= 0)
            StoreLevel(*targets[s], Percent(level, maximum));
    }
    return true;
}

// Reads the standard sysLocation value and stores at most 255 characters. GetZandrelStatusStrings
// also uses the result as proof that the device answers.
bool DeviceStatusSNMP::GetZandrelDeviceLocation()
{
    auto snmp = MakeTransaction();
    SimpleOID location;
    if (!Get(*snmp, CKString(kSysLocation), location))
        return false;
    OwnedCriticalResource hold(GetLock());
    m_printerLocation = location.GetValue().Left(255);
    return true;
}

// ---------------------------------------------------------------------------
// Alerts.
// ---------------------------------------------------------------------------
CKString DeviceStatusSNMP::GetDeviceLanguageCode(const CKString& uiLanguage)
{
    // Maps the three-letter code of the user interface to the two-letter code looked up in the
    // device's language table: "DEU" gives "DE". A language not listed falls back to "EN".
    static const struct {
        const char16_t* ui;
        const char16_t* device;
    } kCodes[] = {{u"ENU", u"EN"}, {u"ESN", u"ES"}, {u"DEU", u"DE"}, {u"FRA", u"FR"},
                  {u"ITA", u"IT"}, {u"JPN", u"JA"}, {u"PTB", u"PT"}};
    for (const auto& c : kCodes)
        if (uiLanguage == c.ui)
            return CKString(c.device);
    return CKString(u"EN");
}

bool DeviceStatusSNMP::GetZandrelStatusStrings(std::vector<_AlertInfo>& alerts)
{
    auto snmp = MakeTransaction();
    // 1.
    if (m_deviceLanguageIndex == -1) {
        const CKString code = GetDeviceLanguageCode(m_uiLanguage);
        int32_t index = 1;
        Walk(*snmp, CKString(kLanguageColumn), CKString(kLanguageColumn) + u".1.0", [&](const SimpleOID& answer) {
            if (answer.GetValue() != code)
                return true;
            const int32_t row = LastComponent(answer.GetOID());
            if (row > 0)
                index = row;
            return false;
        });
        m_deviceLanguageIndex = index;
    }
    // 2.
    std::vector<std::pair<int32_t, int32_t>> rows;  // row, severity
    const bool answered = Walk(*snmp, CKString(kZandrelAlertColumn), CKString(kZandrelAlertColumn) + u".1.0", [&](const SimpleOID& answer) {
        const int32_t row = LastComponent(answer.GetOID());
        if (row < 0)
            return false;
        rows.emplace_back(row, answer.integer == 8 ? kCritical : answer.integer == 2 ? kWarning : kInfo);
        return true;
    });
    for (const auto& [row, severity] : rows) {
        _AlertInfo alert;
        alert.severity = severity;
        // Rows that are mere information get the idle text from the resources, which saves two
        // requests for each.
        if (severity == kInfo) {
            alert.text = m_idleText;
        } else {
            char suffix[96];
            // The text's index contains a whole OID, which SNMP writes with its number of
            // components in front. The 15 are the thirteen of kZandrelAlertTextIndex, then 1 and
            // the row; the language row follows. Row 7 in language 2 therefore ends in ".1.7.2". A
            // change to the embedded OID's length needs a change to this number.
            std::snprintf(suffix, sizeof suffix, ".%d.", 15);
            const CKString textOid = CKString(kZandrelAlertTexts) + CKString::FromUtf8(suffix) +
                                     CKString(kZandrelAlertTextIndex) +
                                     CKString::FromUtf8(".1." + std::to_string(row) + "." +
                                                        std::to_string(m_deviceLanguageIndex));
            SimpleOID text, uri;
            // The record holds the bytes as Windows-1252 text, but they are UTF-8 here, so they
            // are turned back into bytes and decoded again. A failed get leaves the field empty,
            // and the alert is still listed.
            if (Get(*snmp, textOid, text))
                alert.text = CKString::FromUtf8(Octets(text)).Left(1024);
            if (Get(*snmp, Oid(kZandrelAlertUris, row), uri))
                alert.uri = SafeUri(uri.GetValue());
        }
        alerts.push_back(alert);
    }
    // 3. A device that answered nothing at all is not a device without alerts.
    const bool located = GetZandrelDeviceLocation();
    if (!answered && !located)
        return false;
    // A device that answered but has no alert rows gets one information entry, so the list handed
    // back is not empty.
    if (alerts.empty()) {
        _AlertInfo blank;
        blank.text = u"blank";
        alerts.push_back(blank);
    }
    return true;
}

// Builds alerts without texts from three values of the standard Host Resources MIB: device status,
// printer status and detected error bits. The first entry always comes from the two states, the
// others from the bits. Status 3 with printer status 4 and bit 0x0002 gives a warning followed by
// a critical alert.
std::vector<_AlertInfo> DeviceStatusSNMP::AlertsFromHostState(int32_t d, int32_t p, uint32_t e)
{
    std::vector<_AlertInfo> out;
    _AlertInfo first;
    switch (d) {
    case 1:
        first.severity = p == 6 ? kCritical : kInfo;
        break;
    case 3:
    case 4:
        first.severity = (p >= 3 && p <= 5) ? kWarning : kInfo;
        break;
    case 5:
        first.severity = kCritical;
        break;
    default:
        first.severity = kInfo;
        break;
    }
    out.push_back(first);
    // The low byte is the first octet of the answer and the high byte the second. No paper
    // (0x0040) and input tray empty (0x0400) share an entry, so both together give one warning.
    // Bits not listed add nothing.
    static const struct {
        uint32_t bits;
        int32_t severity;
    } kBits[] = {{0x0040 | 0x0400, kWarning}, {0x0002, kCritical}, {0x0010, kWarning}, {0x0008, kCritical},
                 {0x0004, kCritical},         {0x8000, kWarning},  {0x0800, kCritical}};
    for (const auto& b : kBits) {
        if (e & b.bits) {
            _AlertInfo alert;
            alert.severity = b.severity;
            out.push_back(alert);
        }
    }
    return out;
}

bool DeviceStatusSNMP::GetWintrellProductionStatus(std::vector<_AlertInfo>& alerts)
{
    auto snmp = MakeTransaction();
    // The visitor returns false for a bad index, which would otherwise look like a normal early
    // end; this flag makes it a failure. An empty alert table is no failure, as the host state is
    // asked next.
    bool parsed = true;
    std::vector<std::pair<int32_t, int32_t>> rows;  // index, level
    Walk(*snmp, CKString(kAlertSeverityColumn), CKString(kAlertSeverityColumn), [&](const SimpleOID& answer) {
        const int32_t index = LastComponent(answer.GetOID());
        if (index < 0) {
            parsed = false;
            return false;
        }
        rows.emplace_back(index, answer.integer);
        return true;
    });
    if (!parsed)
        return false;
    bool serious = false;
    for (const auto& [index, level] : rows) {
        std::vector<SimpleOID> records{SimpleOID(Oid(kAlertGroup, index)), SimpleOID(Oid(kAlertCode, index)),
                                       SimpleOID(Oid(Oid(kAlertTable, ".8.1").c_str(), index))};
        if (!GetMany(*snmp, records))
            return false;
        _AlertInfo alert;
        // In the Printer MIB 3 is critical and 4 a warning. Lower values such as 1 become
        // information, and those above 4 count as warnings too.
        alert.severity = level == 3 ? kCritical : level < 4 ? kInfo : kWarning;
        alert.text = records[2].GetValue().Left(1024);
        serious = serious || alert.severity != kInfo;
        alerts.push_back(alert);
    }
    // The general host state is asked only if no row was a warning or critical, so it does not
    // repeat a problem the alert table has already named.
    if (!serious) {
        std::vector<SimpleOID> records{SimpleOID(CKString(kHrDeviceStatus)), SimpleOID(CKString(kHrPrinterStatus)),
                                       SimpleOID(CKString(kHrErrorState))};
        if (!GetMany(*snmp, records))
            return false;
        const std::string octets = Octets(records[2]);
        // The error state may be one octet or two, or empty, so each is added only if it is there.
        // Octets 0x40 0x04 become 0x0440, which AlertsFromHostState reports as a single warning.
        uint32_t e = 0;
        if (!octets.empty())
            e = static_cast<uint8_t>(octets[0]);
        if (octets.size() > 1)
            e |= static_cast<uint32_t>(static_cast<uint8_t>(octets[1])) << 8;
        for (const _AlertInfo& a : AlertsFromHostState(records[0].integer, records[1].integer, e))
            alerts.push_back(a);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Trays.
// ---------------------------------------------------------------------------
bool DeviceStatusSNMP::GetZandrelTrayStatus(const ProductFacts& facts, std::vector<_TrayState>& trays)
{
    auto snmp = MakeTransaction();
    // Puts the column first, then device index 1, then the row: the status of row 2 ends in
    // ".11.1.2".
    auto column = [](int c, int row) {
        return CKString(kInputColumn) + CKString::FromUtf8("." + std::to_string(c) + ".1." + std::to_string(row));
    };
    int row = 1;
    for (; row <= kTrayRowCap; ++row) {
        SimpleOID status;
        // The status column decides where the table ends. The gets after it are optional, and
        // their results are not checked.
        if (!Get(*snmp, column(11, row), status))
            break;
        SimpleOID level, name, type, unit, width, length;
        Get(*snmp, column(10, row), level);
        Get(*snmp, column(13, row), name);
        Get(*snmp, column(21, row), type);
        Get(*snmp, column(3, row), unit);
        Get(*snmp, column(7, row), width);
        Get(*snmp, column(6, row), length);
        _TrayState tray;
        const int32_t s = status.integer, l = level.integer;
        // The order of the tests matters. In the Printer MIB's status 16 marks a critical alert
        // and 8 a lesser one. Status 16 with level 0 is therefore not ready, while status 8 with
        // level 0 is still shown as empty.
        if (s >= 16 && s < 32) {
            tray.status = kNotReady;
        } else if (l == 50) {
            tray.status = kLow;
            tray.level = -5;
        } else if (l == 0) {
            tray.status = kEmpty;
            tray.level = 0;
        } else if (s >= 8 && s < 16) {
            tray.status = kNotReady;
        } else {
            tray.status = kReady;
            tray.level = -3;
        }
        // A tray without a name keeps the unspecified value and is still listed here;
        // GetWintrell4TrayStatus leaves such trays out.
        if (!name.GetValue().IsEmpty())
            tray.tray = DeviceNames::ConvertSNMPTrayIdToTrayId(name.GetValue());
        const CKString typeText = type.GetValue().Left(128);
        if (!typeText.IsEmpty()) {
            tray.secondName = typeText;
            tray.mediaType = DeviceNames::ConvertSNMPTypeToTrayType(typeText, facts.productId);
            // The word "Unknown" is still converted to a media type but is not kept as the
            // device's name for it.
            if (!EqualsNoCase(typeText, u"Unknown"))
                tray.mediaTypeName = typeText;
            if (facts.productId == u"2524" && tray.mediaType == 6856)
                tray.mediaType = 6820;
        }
        // In the Printer MIB unit 3 is ten-thousandths of an inch and unit 4 micrometres. Other
        // answers leave the default, 0.
        if (unit.integer == 3)
            tray.dimensionUnit = 1;
        else if (unit.integer == 4)
            tray.dimensionUnit = 0;
        tray.width = width.integer;
        tray.length = length.integer;
        // Only an equal pair of -3 or -2 marks the size as not reported; otherwise mediaSize keeps
        // its default.
        if ((tray.width == -3 && tray.length == -3) || (tray.width == -2 && tray.length == -2))
            tray.mediaSize = kUnspecified;
        trays.push_back(tray);
    }
    // True if at least the first row answered.
    return row > 1;
}

bool DeviceStatusSNMP::GetWintrell4TrayStatus(const ProductFacts& facts, std::vector<_TrayState>& trays)
{
    auto snmp = MakeTransaction();
    const int32_t family = GetDeviceFamily();
    auto column = [](int c, int row) {
        return CKString(kInputColumn) + CKString::FromUtf8("." + std::to_string(c) + ".1." + std::to_string(row));
    };
    int row = 1;
    for (; row <= kTrayRowCap; ++row) {
        SimpleOID status;
        if (!Get(*snmp, column(11, row), status))
            break;
        SimpleOID maximum, level, name, description, type, color, weight, unit, width, length;
        Get(*snmp, column(9, row), maximum);
        Get(*snmp, column(10, row), level);
        Get(*snmp, column(13, row), name);
        Get(*snmp, column(18, row), description);
        Get(*snmp, column(21, row), type);
        Get(*snmp, column(22, row), color);
        Get(*snmp, column(20, row), weight);
        Get(*snmp, column(3, row), unit);
        Get(*snmp, column(7, row), width);
        Get(*snmp, column(6, row), length);
        _TrayState tray;
        const int32_t s = status.integer, l = level.integer;
        // The special levels -3 and -2 pass unchanged, and other values become a percentage: 250
        // of 500 gives 50. If the capacity is below 1, Percent returns the level itself.
        tray.level = (l == -3 || l == -2) ? l : Percent(l, maximum.integer);
        // A status that means not ready goes before the level, and which numbers mean that depends
        // on the family. For kHalvorine neither test applies, so the level alone decides.
        if (family == kLumtar && s >= 2 && s <= 4)
            tray.status = kNotReady;
        else if (family == kWintrell && ((s >= 16 && s < 32) || (s >= 48 && s <= 63)))
            tray.status = kNotReady;
        else if (l != 0)
            tray.status = (tray.level >= 1 && tray.level <= 14) ? kLow : kReady;
        else
            tray.status = kEmpty;
        tray.tray = DeviceNames::ConvertSNMPTrayIdToTrayId(name.GetValue());
        // The description is a second chance to identify the tray when its name is not one the
        // conversion knows.
        if (tray.tray == kUnspecified && !description.GetValue().IsEmpty())
            tray.tray = DeviceNames::ConvertSNMPTrayIdToTrayId(description.GetValue());
        const CKString typeText = type.GetValue().Left(128);
        if (!typeText.IsEmpty()) {
            tray.secondName = typeText;
            tray.mediaType = DeviceNames::ConvertSNMPTypeToTrayType(typeText, facts.productId);
            // The device's own type name is kept for kLumtar only; for the other families just the
            // converted number is set.
            if (family == kLumtar && !EqualsNoCase(typeText, u"Unknown"))
                tray.mediaTypeName = typeText;
        }
        if (!color.GetValue().IsEmpty())
            tray.mediaColor = DeviceNames::ConvertSNMPColorToTrayColor(color.GetValue());
        if (family == kLumtar)
            tray.mediaWeight = weight.integer;
        if (unit.integer == 3)
            tray.dimensionUnit = 1;
        else if (unit.integer == 4)
            tray.dimensionUnit = 0;
        tray.width = width.integer;
        tray.length = length.integer;
        // Here one missing dimension is enough to mark the size as not reported, whereas
        // GetZandrelTrayStatus wants the same special value in both.
        for (int32_t v : {tray.width, tray.length})
            if (v == 0 || v == -3 || v == -2)
                tray.mediaSize = kUnspecified;
        // A tray that could not be identified is left out, since the model matches trays by
        // tray-name. Its row still counts, so the result can be true with an empty list.
        if (tray.tray == kUnspecified)
            continue;
        // For kLumtar the list ends at eight trays; further rows are read but not added.
        if (family == kLumtar && trays.size() >= 8)
            continue;
        trays.push_back(tray);
    }
    return row > 1;
}

// ---------------------------------------------------------------------------
// LDAP server (the owning thread; every request bounded, the first
// unanswered one ends the query).
// ---------------------------------------------------------------------------
bool DeviceStatusSNMP::GetLDAPServerData()
{
    // Uses the family stored by Update. kZandrel and kLumtar have no LDAP query here and fail
    // before any request.
    const int32_t family = GetDeviceFamily();
    if (GetPort().IsEmpty() || family == kZandrel || family == kLumtar)
        return false;
    auto snmp = MakeTransaction();
    auto item = [](const char* suffix) { return Oid(kLdapBase, suffix); };
    // The answers are collected in a local record, so a query that breaks off midway leaves the
    // held one as it was.
    LDAPServerRecord record;
    SimpleOID r;
    auto text = [&](const char* suffix, CKString& out) {
        if (!Get(*snmp, item(suffix), r))
            return false;
        out = r.GetValue().Left(255);
        return true;
    };
    // An all-zero host means that none is set and becomes an empty name.
    auto address = [](const CKString& host) {
        return (host == u"0.0.0.0" || host == u"0.0.0.0.0.0.0.0") ? CKString() : host;
    };
    CKString kind;
    if (!text(".114.11", record.primaryHostName) || !text(".114.21", record.backupHostName))
        return false;
    record.primaryHostName = address(record.primaryHostName);
    record.backupHostName = address(record.backupHostName);
    // A host of four components is taken as an IPv4 address and stored in that field as well; the
    // host name field keeps it too.
    record.primaryIPv4 = Components(record.primaryHostName).size() == 4 ? record.primaryHostName : CKString();
    record.backupIPv4 = Components(record.backupHostName).size() == 4 ? record.backupHostName : CKString();
    if (!Get(*snmp, item(".113.11"), r))
        return false;
    record.primaryPort = r.integer;
    if (!Get(*snmp, item(".113.21"), r))
        return false;
    record.backupPort = r.integer;
    if (!text(".382.11", kind) || !text(".118.1", record.searchRoot))
        return false;
    static const char16_t* const kKinds[] = {u"ads", u"domino", u"exchange", u"netscape", u"netware", u"nds"};
    // The type is the position in the list plus one, without regard to case: "exchange" gives 3. A
    // name not listed gives 0, so the order of the list must not change.
    record.serverType = 0;
    for (int i = 0; i < 6; ++i)
        if (EqualsNoCase(kind, kKinds[i]))
            record.serverType = i + 1;
    if (!Get(*snmp, item(".384"), r))
        return false;
    record.serverFlag = r.integer;
    // The attribute names, in the record's order.
    CKString* names[] = {&record.loginNameAttribute, &record.nameAttribute,   &record.emailAttribute,
                         &record.phoneAttribute,     &record.addressAttribute, &record.officeAttribute,
                         &record.cityAttribute,      &record.stateAttribute,  &record.postalCodeAttribute,
                         &record.countryAttribute,   &record.faxAttribute};
    for (int i = 0; i < 11; ++i)
        if (!text((".385." + std::to_string(i + 1)).c_str(), *names[i]))
            return false;
    // Attributes the device leaves empty get the usual LDAP names, so that a search by name, fax
    // number or mail has something to ask for.
    if (record.nameAttribute.IsEmpty())
        record.nameAttribute = u"cn";
    if (record.faxAttribute.IsEmpty())
        record.faxAttribute = u"facsimileTelephoneNumber";
    if (record.emailAttribute.IsEmpty())
        record.emailAttribute = u"mail";
    // The only optional request of this query: without an answer the memory value stays 0 and the
    // record is still accepted.
    if (Get(*snmp, CKString(kLanFaxMemory), r))
        record.lanFaxMemory = r.integer;
    // Record and flag are set together under the lock and only after the last request, so
    // m_ldapPresent is not raised for a partly read record.
    OwnedCriticalResource hold(GetLock());
    m_ldap = record;
    m_ldapPresent = true;
    return true;
}
