// The SNMP status reader against the simulator: families and products that
// are not asked, toner layouts and the rules of their readings, alerts of
// the Printer MIB, the host state and the maker's table, trays and their
// name rules, walks that stay in their column; then the status written into
// the real data model across cycles.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/deviceinterface/readers/DeviceNames.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"
#include "modellib/deviceinterface/readers/tests/status_test_support.h"
#include "netio/common/NetioPorts.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/tests/snmp_peers.h"

using namespace readertest;

namespace {

// The severities as the reader reports them, not the numbers on the wire: in the alert table 3
// becomes kCritical and 4 becomes kWarning.
constexpr int32_t kCritical = 9940, kWarning = 9941, kInfo = 9942;

// Builds the OID of a cell in the supplies table: the column, the device index 1, then the supply.
// Supply(9, 2) ends in ".9.1.2", the level of the second supply.
std::string Supply(int column, int n) { return "1.3.6.1.2.1.43.11.1.1." + std::to_string(column) + ".1." + std::to_string(n); }
// Input trays follow the same pattern. Columns used here include 9 for the capacity, 10 for the
// level, 11 for the status and 13 for the name.
std::string Input(int column, int row) { return "1.3.6.1.2.1.43.8.2.1." + std::to_string(column) + ".1." + std::to_string(row); }
// In the alert table column 2 is the severity, 4 the group, 7 the code and 8 the text.
std::string Alert(int column, int row) { return "1.3.6.1.2.1.43.18.1.1." + std::to_string(column) + ".1." + std::to_string(row); }
// The number before the bar is the simulator's type tag: 2 for an integer, 4 for a string, and 4x
// for a string written in hex.
SnmpRow Int(const std::string& oid, int v) { return {oid, "2|" + std::to_string(v)}; }
SnmpRow Str(const std::string& oid, const std::string& v) { return {oid, "4|" + v}; }

// A device of the Printer MIB: one tray, supplies 1..4 as given, the disk
// state, the location and the host state (idle, no error).
std::vector<SnmpRow> PrinterMib(const std::vector<std::pair<int, int>>& supplies)
{
    // The tray holds 250 of 500 sheets. Its sizes are in micrometres, which is what unit code 4
    // means, so 215900 by 279400 is 215.9 by 279.4 mm. Tests that need more rows push them onto
    // the returned vector.
    std::vector<SnmpRow> rows = {
        Str("1.3.6.1.2.1.1.6.0", "Lab 3"),
        Int("1.3.6.1.4.1.908.8.74.6.2.1.7.22.600.348.1", 2),
        Int("1.3.6.1.2.1.25.3.2.1.5.1", 2),
        Int("1.3.6.1.2.1.25.3.5.1.1.1", 3),
        {"1.3.6.1.2.1.25.3.5.1.2.1", "4x|00"},
        Int(Input(11, 1), 0), Int(Input(9, 1), 500), Int(Input(10, 1), 250), Str(Input(13, 1), "Tray 2"),
        Str(Input(18, 1), "Cassette"), Str(Input(21, 1), "Bond"), Str(Input(22, 1), "white"),
        Int(Input(20, 1), 80), Int(Input(3, 1), 4), Int(Input(7, 1), 215900), Int(Input(6, 1), 279400),
    };
    // Supplies are numbered from 1 in the order of the argument, and each pair is the maximum
    // first, then the level. This order is what the toner layouts are read against.
    int n = 1;
    for (const auto& [maximum, level] : supplies) {
        rows.push_back(Int(Supply(8, n), maximum));
        rows.push_back(Int(Supply(9, n), level));
        ++n;
    }
    return rows;
}

// The SNMP port override and the transaction state are shared by the whole process. SetUp resets
// the state and TearDown clears the port, so a test does not start with what an earlier one left.
class StatusSnmpTest : public ::testing::Test {
protected:
    void SetUp() override { CSNMPTransaction::ResetProcessStateForTests(); }
    void TearDown() override { NetioPorts::SetSnmpPortOverride(0); }
    // A reader of the family and layout, pointed at the agent (never started).
    std::unique_ptr<TestStatusSNMP> Reader(const std::string& address, int32_t family, const char16_t* layout,
                                           uint64_t flags = DeviceStatusSNMP::kQueryStatusFlag)
    {
        // The facts are complete before Initialize. DM01 serves as a product that is asked; a test
        // that needs another changes the facts before it calls Update.
        auto reader = std::make_unique<TestStatusSNMP>(flags);
        reader->facts.controllerFamily = family;
        reader->facts.tonerLayout = layout;
        reader->facts.productId = u"DM01";
        reader->Initialize(ThreadedBidi::TERMINATION_MODE_1, CKString::FromUtf8(address), root.product.get(), false);
        return reader;
    }
    std::unique_ptr<snmppeers::SnmpsimAgent> Agent(const std::string& address, const std::vector<SnmpRow>& rows)
    {
        auto agent = std::make_unique<snmppeers::SnmpsimAgent>(
            address, std::vector<std::pair<std::string, std::string>>{{"public", Snmprec(rows)}});
        EXPECT_NE(agent->Port(), 0);
        // The override holds one port, so the agent made last is the one that readers reach,
        // whatever address they were given.
        NetioPorts::SetSnmpPortOverride(agent->Port());
        return agent;
    }
    ReaderRoot root;
};

TEST_F(StatusSnmpTest, TonerLayoutsMapSuppliesAndReadingsByTheirRules)
{
    // Supplies: 1 half, 2 a level of -2, 3 a maximum of 0, 4 a quarter.
    auto agent = Agent("127.0.0.31", PrinterMib({{1000, 500}, {1000, -2}, {0, 300}, {800, 200}}));
    // Traced for ColorKCMY_Order: black is 500 of 1000, so 50; cyan has level -2, which gives 0;
    // magenta has maximum 0, which gives -1; yellow is 200 of 800, so 25. The other colour orders
    // hand the same four results to other colours.
    const struct {
        const char16_t* layout;
        int32_t black, cyan, magenta, yellow;
        bool answers;
    } rows[] = {
        {u"ColorCMYK _Order", 25, 50, 0, -1, true},  // with the blank: supply 4 is black
        {u"ColorKCMY_Order", 50, 0, -1, 25, true},
        {u"ColorKYMC_Order", 50, 25, -1, 0, true},
        {u"MonoSingleBlack", 50, -1, -1, -1, true},
        {u"ColorOnOff", 5001, 5001, 5001, 5001, true},  // readings other than -3 and 0
        {u"StatusButNoToner", -1, -1, -1, -1, true},
        {u"NoMoreStatus", -1, -1, -1, -1, false},
    };
    for (const auto& row : rows) {
        // A new reader for each row keeps the levels of one layout from showing up under the next.
        // For the layouts without toner, -1 means that no level was read.
        auto reader = Reader("127.0.0.31", DeviceStatus::kWintrell, row.layout);
        EXPECT_EQ(reader->Update(), row.answers) << CKString(row.layout).ToUtf8();
        int32_t k, c, m, y;
        reader->GetTonerLevels(k, c, m, y);
        EXPECT_EQ(k, row.black) << CKString(row.layout).ToUtf8();
        EXPECT_EQ(c, row.cyan) << CKString(row.layout).ToUtf8();
        EXPECT_EQ(m, row.magenta) << CKString(row.layout).ToUtf8();
        EXPECT_EQ(y, row.yellow) << CKString(row.layout).ToUtf8();
    }
    // Percent hands back the bare reading when the maximum is not positive, so the -1 for supply 3
    // above must come from the caller's own check.
    EXPECT_EQ(DeviceStatusSNMP::Percent(300, 0), 300);  // no capacity: the reading stays
    EXPECT_EQ(DeviceStatusSNMP::Percent(5, -2), 5);
    // The product of 3000000000 and 100 needs more than 32 bits, as does the reading itself.
    EXPECT_EQ(DeviceStatusSNMP::Percent(3000000000LL, 3000000000LL), 100);
    EXPECT_EQ(DeviceStatusSNMP::Percent(1, 3), 33);
    // 900 of 500 would be 180; the result is capped at 100.
    EXPECT_EQ(DeviceStatusSNMP::Percent(900, 500), 100);
}

TEST_F(StatusSnmpTest, ProductsNotAskedAndFlagsWithoutStatusOnlyReadTheDisk)
{
    auto agent = Agent("127.0.0.32", PrinterMib({{100, 50}}));
    auto er5 = Reader("127.0.0.32", DeviceStatus::kWintrell, u"MonoSingleBlack");
    // The product is changed after Initialize and must still count, so a reader that kept the
    // facts it saw at Initialize would fail here.
    er5->facts.productId = u"ER5";
    EXPECT_FALSE(er5->Update());
    int32_t k, c, m, y;
    // After the refused Update the getter still fills the four variables, here with -1. The
    // unspecified disk state shows that the disk was not asked either.
    er5->GetTonerLevels(k, c, m, y);
    EXPECT_EQ(k, -1);
    EXPECT_EQ(er5->GetSavedJobDiskState(), DeviceStatus::kUnspecified);

    // With flags 0 Update succeeds on the disk state alone: the agent offers a supply at 50 of
    // 100, yet the toner stays at -1 and there are no alerts.
    auto diskOnly = Reader("127.0.0.32", DeviceStatus::kWintrell, u"MonoSingleBlack", 0);
    EXPECT_TRUE(diskOnly->Update());
    diskOnly->GetTonerLevels(k, c, m, y);
    EXPECT_EQ(k, -1);
    EXPECT_TRUE(diskOnly->GetAlerts().empty());
    EXPECT_EQ(diskOnly->GetSavedJobDiskState(), DeviceStatus::kDiskWarning);  // 2

    // The families of the disk state: 8430 ample without asking, 8432 none.
    auto zandrel = Reader("127.0.0.32", DeviceStatus::kZandrel, u"StatusButNoToner", 0);
    zandrel->Update();
    EXPECT_EQ(zandrel->GetSavedJobDiskState(), DeviceStatus::kDiskAmple);
    auto lumtar = Reader("127.0.0.32", DeviceStatus::kLumtar, u"StatusButNoToner", 0);
    lumtar->Update();
    EXPECT_EQ(lumtar->GetSavedJobDiskState(), DeviceStatus::kUnspecified);
    auto vonta = Reader("127.0.0.32", DeviceStatus::kVonta, u"StatusButNoToner", 0);
    vonta->Update();
    // This family is reported as kWintrell after Update, yet its disk state stays unspecified
    // where kWintrell gave a warning. The disk rule therefore has to tell the two apart before the
    // family is replaced.
    EXPECT_EQ(vonta->GetDeviceFamily(), DeviceStatus::kWintrell);
    EXPECT_EQ(vonta->GetSavedJobDiskState(), DeviceStatus::kUnspecified);
}

TEST_F(StatusSnmpTest, AlertsComeFromTheTableOrTheHostStateAndWalksStayInTheirColumn)
{
    std::vector<SnmpRow> rows = PrinterMib({{100, 50}});
    // Two alerts (warning, critical); the severity walk must not run on
    // into the columns after it.
    rows.push_back(Int(Alert(2, 1), 4));
    rows.push_back(Int(Alert(2, 2), 3));
    // Column 3 follows directly after the severities. A walk that ran on would take 99 for a third
    // alert, which the size check below would catch.
    rows.push_back(Int(Alert(3, 1), 99));
    rows.push_back(Int(Alert(4, 1), 5));
    rows.push_back(Int(Alert(4, 2), 5));
    rows.push_back(Int(Alert(7, 1), 801));
    rows.push_back(Int(Alert(7, 2), 802));
    rows.push_back(Str(Alert(8, 1), "Toner low"));
    rows.push_back(Str(Alert(8, 2), "Door open"));
    auto agent = Agent("127.0.0.33", rows);
    auto reader = Reader("127.0.0.33", DeviceStatus::kWintrell, u"MonoSingleBlack");
    ASSERT_TRUE(reader->Update());
    const std::vector<_AlertInfo> alerts = reader->GetAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    // The alerts keep the order of the table rows: 4 in row 1 is the warning, 3 in row 2 the
    // critical one. Severity and text have to be joined by row.
    EXPECT_EQ(alerts[0].severity, kWarning);
    EXPECT_EQ(alerts[0].text, CKString(u"Toner low"));
    EXPECT_EQ(alerts[1].severity, kCritical);
    EXPECT_EQ(alerts[1].text, CKString(u"Door open"));
    EXPECT_EQ(reader->GetPrinterLocation(), CKString(u"Lab 3"));

    // No table: the host state, its bits in their order (44 00: 0x40 then 0x04).
    std::vector<SnmpRow> quiet = PrinterMib({{100, 50}});
    // Replaces three values in place: the error bits, the device status (3) and the printer status
    // (4). With no alert rows present, the reader has to fall back on these.
    for (SnmpRow& r : quiet)
        if (r.first == "1.3.6.1.2.1.25.3.5.1.2.1")
            r.second = "4x|4400";
        else if (r.first == "1.3.6.1.2.1.25.3.2.1.5.1")
            r.second = "2|3";
        else if (r.first == "1.3.6.1.2.1.25.3.5.1.1.1")
            r.second = "2|4";
    // The old agent has to end before the new one starts on the same address. Plain assignment
    // would start the new one first.
    agent.reset();
    agent = Agent("127.0.0.33", quiet);
    auto host = Reader("127.0.0.33", DeviceStatus::kWintrell, u"MonoSingleBlack");
    ASSERT_TRUE(host->Update());
    std::vector<int32_t> severities;
    for (const _AlertInfo& a : host->GetAlerts())
        severities.push_back(a.severity);
    // The first entry comes from the two status values, the other two from the two bits set in 44
    // 00.
    EXPECT_EQ(severities, (std::vector<int32_t>{kWarning, kWarning, kCritical}));

    // One severity comes from the device and printer status together, then one for each set bit.
    // 0x8802 has three bits, so four entries; 0x041C has four, so five. Device status 1 depends on
    // the printer status: 6 is critical, 3 is information. The unknown status 9 counts as
    // information.
    const struct {
        int32_t d, p;
        uint32_t e;
        std::vector<int32_t> severities;
    } states[] = {
        {1, 6, 0, {kCritical}},       {1, 3, 0, {kInfo}},   {2, 6, 0, {kInfo}},
        {4, 5, 0, {kWarning}},        {5, 1, 0, {kCritical}}, {9, 1, 0, {kInfo}},
        {2, 1, 0x8802, {kInfo, kCritical, kWarning, kCritical}},
        {2, 1, 0x041C, {kInfo, kWarning, kWarning, kCritical, kCritical}},
    };
    for (const auto& s : states) {
        std::vector<int32_t> got;
        for (const _AlertInfo& a : DeviceStatusSNMP::AlertsFromHostState(s.d, s.p, s.e))
            got.push_back(a.severity);
        EXPECT_EQ(got, s.severities) << s.d << "/" << s.p << "/" << s.e;
    }
}

TEST_F(StatusSnmpTest, ZandrelTableGivesBlankWhenQuietAndTextsInTheDevicesLanguage)
{
    const std::string language = "1.3.6.1.4.1.908.8.51.4.1.1.5.1.";
    const std::string table = "1.3.6.1.4.1.908.8.53.17.2.1.3.1.";
    // The rows leave out the maker's alert table, and the tray has a level of 0 but no capacity.
    // Both gaps matter: the first gives the single blank alert, the second must still lead to an
    // empty tray.
    std::vector<SnmpRow> rows = {Str("1.3.6.1.2.1.1.6.0", "Hall"), Str(language + "1", "FR"),
                                 Str(language + "2", "EN"),        Int(Input(11, 1), 0),
                                 Int(Input(10, 1), 0),             Str(Input(13, 1), "Feeder 2 Tray3")};
    auto agent = Agent("127.0.0.34", rows);
    auto quiet = Reader("127.0.0.34", DeviceStatus::kZandrel, u"StatusButNoToner");
    ASSERT_TRUE(quiet->Update());
    ASSERT_EQ(quiet->GetAlerts().size(), 1u);
    EXPECT_EQ(quiet->GetAlerts()[0].severity, kInfo);
    EXPECT_EQ(quiet->GetAlerts()[0].text, CKString(u"blank"));
    EXPECT_EQ(quiet->GetPrinterLocation(), CKString(u"Hall"));
    ASSERT_EQ(quiet->GetTrays().size(), 1u);
    EXPECT_EQ(quiet->GetTrays()[0].tray, 9456);  // kdrv-tray3-feed2
    EXPECT_EQ(quiet->GetTrays()[0].status, 7561);  // empty

    // A critical row: its text in the device's row of the language (EN = 2),
    // its link kept only when it is a web link.
    rows.push_back(Int(table + "7", 8));
    rows.push_back(Int(table + "9", 1));
    // The index of a text is itself an OID, so its length comes first: 15 numbers follow, ending
    // in 10.1.7 for column 10, row 7. The final 2 is the language row that holds EN. A text for
    // row 1 (FR) would not be taken.
    rows.push_back(Str("1.3.6.1.4.1.908.8.51.16.2.1.3.15.1.3.6.1.4.1.908.8.53.17.2.1.10.1.7.2", "Paper jam"));
    rows.push_back(Str("1.3.6.1.4.1.908.8.53.17.2.1.11.1.7", "file:///etc/passwd"));
    agent.reset();
    agent = Agent("127.0.0.34", rows);
    auto reader = Reader("127.0.0.34", DeviceStatus::kZandrel, u"StatusButNoToner");
    ASSERT_TRUE(reader->Update());
    const std::vector<_AlertInfo> alerts = reader->GetAlerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].severity, kCritical);
    EXPECT_EQ(alerts[0].text, CKString(u"Paper jam"));
    // Dropping the link does not drop the alert; its severity and text are still reported.
    EXPECT_TRUE(alerts[0].uri.IsEmpty());
    EXPECT_EQ(alerts[1].severity, kInfo);
    // Row 9 has no text of its own on the agent, yet the alert reads "Ready".
    EXPECT_EQ(alerts[1].text, CKString(u"Ready"));
}

TEST_F(StatusSnmpTest, TraysOfTheFourTrayTableAndNineOnLumtarKeepEight)
{
    std::vector<SnmpRow> rows = PrinterMib({{100, 50}});
    // Rows 2 to 9 are named Feeder1 to Feeder8, one less than the row number. Seven of them hold
    // 10 of 100 sheets; row 9 holds none.
    for (int t = 2; t <= 9; ++t) {
        rows.push_back(Int(Input(11, t), 0));
        rows.push_back(Int(Input(9, t), 100));
        rows.push_back(Int(Input(10, t), t == 9 ? 0 : 10));
        rows.push_back(Str(Input(13, t), "Feeder" + std::to_string(t - 1)));
    }
    auto agent = Agent("127.0.0.35", rows);
    auto wintrell = Reader("127.0.0.35", DeviceStatus::kWintrell, u"MonoSingleBlack");
    ASSERT_TRUE(wintrell->Update());
    const std::vector<_TrayState> trays = wintrell->GetTrays();
    // The result is indexed from 0, so trays[1] is row 2 with the name Feeder1, and trays[8] is
    // row 9.
    ASSERT_EQ(trays.size(), 9u);
    EXPECT_EQ(trays[0].tray, 7154);         // Tray 2
    EXPECT_EQ(trays[0].level, 50);          // 250 of 500
    EXPECT_EQ(trays[0].status, 7569);       // ready
    EXPECT_EQ(trays[0].mediaColor, 6751);   // white
    EXPECT_EQ(trays[0].dimensionUnit, 0);   // code 4
    EXPECT_EQ(trays[0].mediaWeight, 0);     // weights on 8432 only
    EXPECT_TRUE(trays[0].mediaTypeName.IsEmpty());
    EXPECT_EQ(trays[1].tray, 9480);         // Feeder1
    EXPECT_EQ(trays[1].status, 7564);       // 10 %: low
    EXPECT_EQ(trays[8].status, 7561);       // empty

    // The same agent read as the other family: the ninth tray is left out, while weight and type
    // name, empty before, are now filled for the first tray.
    auto lumtar = Reader("127.0.0.35", DeviceStatus::kLumtar, u"MonoSingleBlack");
    ASSERT_TRUE(lumtar->Update());
    ASSERT_EQ(lumtar->GetTrays().size(), 8u);
    EXPECT_EQ(lumtar->GetTrays()[0].mediaWeight, 80);
    EXPECT_EQ(lumtar->GetTrays()[0].mediaTypeName, CKString(u"Bond"));
}

TEST(DeviceNames, TrayTypeAndColourRules)
{
    // Numbers run on from a base: "Tray n" is 7152 + n, so tray9 is 7161, and "Feeder n" is 9479 +
    // n, so Feeder8 is 9487. Case and the blank before the number do not matter. "Bypass" outranks
    // the tray number. A feeder with an unknown tray gives 5001, not the feeder alone, whereas
    // Finisher A ignores its tray.
    const struct {
        const char16_t* name;
        int32_t tray;
    } trays[] = {
        {u"Feeder 2 Tray3", 9456}, {u"FEEDER 2", 9481},    {u"Feeder 2 Tray7", 5001}, {u"Finisher A", 9490},
        {u"Finisher A Tray1", 9490}, {u"Feeder 5", 9484}, {u"Feeder 5 Tray1", 5001}, {u"Inserter B Tray2", 9463},
        {u"Inserter A", 9488},     {u"Envelope Feeder", 7125}, {u"MP Tray", 7151},     {u"Tray 1 (Bypass)", 7151},
        {u"Tray 1", 7153},         {u"tray9", 7161},       {u"Feeder8", 9487},        {u"Drawer", 5001},
        {u"", 5001},
    };
    for (const auto& t : trays)
        EXPECT_EQ(DeviceNames::ConvertSNMPTrayIdToTrayId(CKString(t.name)), t.tray) << CKString(t.name).ToUtf8();
    EXPECT_EQ(DeviceNames::ConvertSNMPColorToTrayColor(CKString(u"Transparent")), 6750);
    EXPECT_EQ(DeviceNames::ConvertSNMPColorToTrayColor(CKString(u"CUSTOM7")), 6770);
    EXPECT_EQ(DeviceNames::ConvertSNMPColorToTrayColor(CKString(u"mauve")), 5001);
    // A descriptive name can hit a fixed value, as here, or be looked up in vocabulary 175. The
    // blank in "Card Stock" is not significant for that lookup.
    EXPECT_EQ(DeviceNames::ConvertSNMPTypeToTrayType(CKString(u"glossy paper"), CKString()), 6820);
    EXPECT_EQ(DeviceNames::ConvertSNMPTypeToTrayType(CKString(u"Card Stock"), CKString()),
              DeviceNames::FindVocabularyValue(175, CKString(u"cardstock")));
    EXPECT_EQ(DeviceNames::ConvertSNMPTypeToTrayType(CKString(u"stationery"), CKString()),
              DeviceNames::FindVocabularyValue(175, CKString(u"stationery")));
    // Without this line the check before it would also pass if both sides had failed with 5001.
    EXPECT_NE(DeviceNames::FindVocabularyValue(175, CKString(u"stationery")), 5001);
    EXPECT_EQ(DeviceNames::ConvertSNMPTypeToTrayType(CKString(u"Plain"), CKString()), 5001);
    EXPECT_EQ(DeviceNames::ConvertSNMPTypeToTrayType(CKString(u"not a type"), CKString()), 5001);
}

}  // namespace

namespace {

// Pushes the features in the order given, so the first number is the outermost step of the path.
FeatureIdWithContext Path(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}

// The colorant items of the model as "colorant:level" (value numbers).
std::vector<std::string> Colorants(FeatureServices& services)
{
    // The strings keep the order of the model's list, so comparing the whole vector checks the
    // order and the number of items as well as their levels.
    std::vector<std::string> out;
    const ListOfValuesRef list = services.GetListOfValues(Path({887}));
    for (unsigned i = 0; i < list.GetNumItems(); ++i) {
        const ListOfFeaturesRef item = list.GetListOfFeatures(i);
        // Starts at 0 so that the value is defined even if GetValue leaves it alone.
        int32_t level = 0;
        item.GetIntegerFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(891))).GetValue(level);
        out.push_back(std::to_string(
                          item.GetOptionFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(889))).GetValue().GetValueEnum()) +
                      ":" + std::to_string(level));
    }
    return out;
}

int32_t Connection(FeatureServices& services)
{
    return services.GetOptionFeature(Path({421})).GetValue().GetValueEnum();
}

TEST_F(StatusSnmpTest, StatusReachesTheModelAndLevelsFollowTheDeviceAcrossCycles)
{
    // Cyan is the one supply that varies between the cycles; the other three keep their levels,
    // which makes an unwanted change visible.
    auto supplies = [](int c) { return PrinterMib({{100, 80}, {100, c}, {100, 60}, {100, 40}}); };
    std::vector<SnmpRow> device = supplies(70);
    device.push_back(Int(Alert(2, 1), 4));
    device.push_back(Int(Alert(4, 1), 5));
    device.push_back(Int(Alert(7, 1), 801));
    device.push_back(Str(Alert(8, 1), "Toner low"));
    auto agent = Agent("127.0.0.36", device);
    // The model is given the reader's address, so the reader has to exist first. Both stay alive
    // until the test ends, well after the agent is gone.
    TestStatusSNMP reader;
    reader.facts.controllerFamily = DeviceStatus::kWintrell;
    reader.facts.tonerLayout = u"ColorKCMY_Order";
    reader.facts.productId = u"DM01";
    Model model({&reader});
    FeatureServices& services = model.manager;
    // Set before the reader starts, with a low value, so that further cycles come while PumpUntil
    // is still waiting.
    reader.SetRefreshRate(150);
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_5, CKString(u"127.0.0.36"), root.product.get(), false);
    reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
    // KCMY: black 80, cyan 70, magenta 60, yellow 40; added cyan first.
    const std::vector<std::string> first = {"9966:70", "9968:60", "9975:40", "9960:80"};
    // The remaining checks need a filled model, so the test stops here if the first cycle does not
    // arrive.
    ASSERT_TRUE(PumpUntil(reader, [&] { return Colorants(services) == first; })) << Colorants(services).size();
    EXPECT_EQ(Connection(services), 8202);
    const ListOfValuesRef alerts = services.GetListOfValues(Path({879}));
    ASSERT_EQ(alerts.GetNumItems(), 1u);
    CKString text;
    alerts.GetListOfFeatures(0u).GetStringFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(882))).GetValue(text);
    EXPECT_EQ(text, CKString(u"Toner low"));
    CKString location;
    services.GetStringFeature(Path({907})).GetValue(location);
    EXPECT_EQ(location, CKString(u"Lab 3"));
    const ListOfValuesRef trays = services.GetListOfValues(Path({192}));
    ASSERT_EQ(trays.GetNumItems(), 1u);
    // 7154 is the value of "Tray 2", the name that PrinterMib gives to its single tray.
    EXPECT_EQ(trays.GetListOfFeatures(0u).GetOptionFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(710)))
                  .GetValue()
                  .GetValueEnum(),
              7154);

    // The device uses cyan: the model's item follows (no second item).
    std::vector<SnmpRow> later = supplies(20);
    // The agent keeps running on its port and only its data changes, so the reader sees a changed
    // device and not a lost one.
    RewriteAgentFile(*agent, "public", Snmprec(later));
    // The expected vector differs from the first in 9966 alone, from 70 to 20. A second cyan item
    // or a new order would make the comparison fail.
    const std::vector<std::string> second = {"9966:20", "9968:60", "9975:40", "9960:80"};
    EXPECT_TRUE(PumpUntil(reader, [&] { return Colorants(services) == second; })) << Colorants(services)[0];
    // No alert table any more: replaced by the host state's single alert.
    EXPECT_TRUE(PumpUntil(reader, [&] { return services.GetListOfValues(Path({879})).GetNumItems() == 1u &&
                                               [&] {
                                                   // The count is 1 before and after the change, so it
                                                   // cannot show the replacement by itself. The empty
                                                   // text does, since the earlier alert read "Toner
                                                   // low".
                                                   CKString t;
                                                   services.GetListOfValues(Path({879}))
                                                       .GetListOfFeatures(0u)
                                                       .GetStringFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(882)))
                                                       .GetValue(t);
                                                   return t.IsEmpty();
                                               }(); }));

    // Gone: disconnected, the last levels stay.
    agent.reset();
    // 8203 replaces 8202 once the agent no longer answers. The levels are compared after that, so
    // they are the ones left by the failed cycle.
    EXPECT_TRUE(PumpUntil(reader, [&] { return Connection(services) == 8203; }));
    EXPECT_EQ(Colorants(services), second);
}

}  // namespace
