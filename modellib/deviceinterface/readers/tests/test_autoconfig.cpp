// Auto-configuration: the rule file's grammar, the mapping operators and
// their priority rule, the cache bytes and their damage, then the rules run
// against the simulator (variables, row indexes, "UNSPECIFIED", walks that
// stay in their column) and applied to the real data model in one mass set.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/deviceinterface/readers/AutoConfig.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"
#include "modellib/deviceinterface/readers/tests/status_test_support.h"
#include "netio/common/NetioPorts.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/tests/snmp_peers.h"
#include "platform/spooler/Spooler.h"

using namespace readertest;

namespace {

// Copies the characters without a terminating zero, so the parser sees exactly the text of the
// file.
ByteBuffer Bytes(const std::string& text)
{
    ByteBuffer b;
    b.appendLpbyte(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return b;
}

std::string U8(const CKString& s) { return s.ToUtf8(); }

// Runs one rule file through the parser twice, with the model defaults off and on, and checks what
// each kind of line leaves in the rules.
TEST(AutoConfigRules, GrammarOfTheRuleFile)
{
    // The text mixes CRLF and LF line ends, stray blanks, a blank line and a comment that itself
    // contains a semicolon. It holds three blocks, of which the middle one has an unknown keyword.
    const std::string file =
        "comment; the finisher\r\n"
        "ACF_VALUE_EQUALS_MAP; finisher ;1.3.6.1.4.1.908.1.1.0;  \r\n"
        "   1;stapler;\n"
        "\n"
        "   default;none;\n"
        "   default;not-installed;\n"
        "   model-default;Kovra Demo 4020;installed;\n"
        "   model-default;Other Model;other;\n"
        "end;\n"
        "ACF_NO_SUCH_KEYWORD;skipped;1.3.6.1.2.1.1.1.0;\n"
        "   x;y;\n"
        "end;\n"
        "ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH;*VAR_ROW*;1.3.6.1.2.1.43.5.1.1.1;\n"
        "   Tray;ACF_GET_INDEX;\n"
        "end;\n";
    // Without model defaults the later of the two default lines wins. With them, the line for the
    // model passed to the parser replaces it, and the line for the other model has no effect.
    const struct {
        bool modelDefaults;
        const char* result;
    } rows[] = {{false, "not-installed"}, {true, "installed"}};
    for (const auto& row : rows) {
        const std::vector<AutoConfigInfo> rules =
            AutoConfig::ParseAutoConfigMappings(Bytes(file), row.modelDefaults, CKString(u"Kovra Demo 4020"));
        // The block with the unknown keyword is dropped up to its end line, and the block after it
        // is still read.
        ASSERT_EQ(rules.size(), 2u);
        EXPECT_EQ(U8(rules[0].feature), " finisher");  // trimmed on the right only
        EXPECT_EQ(U8(rules[0].oid), "1.3.6.1.4.1.908.1.1.0");
        EXPECT_EQ(rules[0].op, 0);
        // Default and model-default lines set the result and are not counted as mappings, which
        // leaves only the pair for 1.
        ASSERT_EQ(rules[0].mappings.size(), 1u);
        EXPECT_EQ(U8(rules[0].mappings[0].first), "1");
        EXPECT_EQ(U8(rules[0].result), row.result);
        EXPECT_EQ(rules[1].op, 5);
        EXPECT_EQ(U8(rules[1].feature), "*VAR_ROW*");
    }
}

// Feeds answers to Match one at a time, as the steps of a walk would arrive, and checks which
// mapping decides.
TEST(AutoConfigRules, OperatorsAndThePriorityRule)
{
    AutoConfigInfo rule;
    // The order of the mappings matters: "Stacker 2" contains both Stacker and Sta, and the
    // earlier entry gives B. "Station" contains only Sta and gives C.
    rule.mappings = {{u"Stapler", u"A"}, {u"Stacker", u"B"}, {u"Sta", u"C"}};
    const struct {
        int op;
        std::vector<const char16_t*> answers;
        const char16_t* last;
    } rows[] = {
        {0, {u"Stacker"}, u"B"},
        {0, {u"Stacker 2"}, u""},
        {1, {u"Stacker 2"}, u"B"},
        {1, {u"Station"}, u"C"},
        // Priority: the earliest mapping that matched any step wins.
        {5, {u"Stacker unit", u"Stapler unit"}, u"A"},
        {5, {u"Stapler unit", u"Stacker unit"}, u""},
    };
    for (const auto& row : rows) {
        rule.op = row.op;
        // One rule object serves all rows, so the best match of the previous row has to be
        // cleared.
        rule.bestMapping = -1;
        CKString result;
        // An empty answer from Match means no better match, so the last non-empty one is kept.
        // With op 5, B from the first step gives way to A from the second.
        for (const char16_t* a : row.answers) {
            const CKString m = rule.Match(CKString(a));
            if (!m.IsEmpty())
                result = m;
            EXPECT_TRUE(row.op >= 4 || row.answers.size() == 1);
        }
        // Both priority rows must end at A, whichever order the two answers come in.
        if (row.op >= 4)
            EXPECT_EQ(U8(result), "A") << row.op;
        else
            EXPECT_EQ(U8(result), U8(CKString(row.last))) << row.op;
    }
}

// Packs three rules, reads them back, then tries an empty list and three kinds of damage.
TEST(AutoConfigRules, CacheBytesAndTheirDamage)
{
    std::vector<AutoConfigInfo> rules(3);
    rules[0].feature = u"installable-job-storage-actual";
    rules[0].result = u"installed";
    rules[1].feature = u"*VAR_ROW*";
    rules[1].result = u"4";
    // A variable only serves other rules during a run, so it is not packed and three rules give a
    // count of 2.
    rules[1].isVariable = true;
    rules[2].feature = u"color-supported";
    rules[2].result = u"BOOLEAN_TRUE";
    const ByteBuffer bytes = AutoConfig::PackResults(rules);
    // count 2, then (u16 length, UTF-16LE) pairs.
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes.getAsLongValue(), 2);
    EXPECT_EQ(bytes.data()[4] | (bytes.data()[5] << 8), 60);  // 30 characters
    std::vector<AutoConfigInfo> back;
    ASSERT_TRUE(AutoConfig::UnpackResults(bytes, back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(U8(back[1].feature), "color-supported");
    EXPECT_EQ(U8(back[1].result), "BOOLEAN_TRUE");

    // A count of zero is a valid cache. The list still holds two entries from the step before, so
    // this also shows that unpacking replaces them.
    ByteBuffer empty;
    empty.appendDword(0);
    EXPECT_TRUE(AutoConfig::UnpackResults(empty, back));
    EXPECT_TRUE(back.empty());
    // Losing three bytes cuts into the last string, whose length then reaches past the end.
    ByteBuffer truncated(bytes.data(), bytes.size() - 3);
    EXPECT_FALSE(AutoConfig::UnpackResults(truncated, back));
    // The count promises far more entries than the four bytes behind it can hold.
    ByteBuffer huge;
    huge.appendDword(0x7FFFFFFF);
    huge.appendDword(0);
    EXPECT_FALSE(AutoConfig::UnpackResults(huge, back));
    // Three bytes are too few even for the count.
    EXPECT_FALSE(AutoConfig::UnpackResults(ByteBuffer(bytes.data(), 3), back));
}

// Takes the rule file from a string and uses fixed product facts, so a run depends only on the
// test and the simulated device. An empty string stands for a rule file that could not be loaded.
class TestAutoConfig : public AutoConfig {
public:
    TestAutoConfig() : AutoConfig(CKString(u"public")) {}
    std::string rules;
    bool LoadRuleFile(ByteBuffer& file) override
    {
        file = Bytes(rules);
        return !rules.empty();
    }
    ProductFacts ReadProductFacts() override
    {
        ProductFacts facts;
        facts.productId = u"DM01";
        facts.modelName = u"Kovra Demo 4020";
        return facts;
    }
};

// The number before the bar is the ASN.1 type in the simulator's format: 2 for an integer, 4 for
// an octet string. Int(oid, 2500) gives "2|2500".
SnmpRow Int(const std::string& oid, int v) { return {oid, "2|" + std::to_string(v)}; }
SnmpRow Str(const std::string& oid, const std::string& v) { return {oid, "4|" + v}; }

// The SNMP state and the port override are shared by the whole process, so each test starts from a
// reset state and puts the port back to 0 afterwards.
class AutoConfigTest : public ::testing::Test {
protected:
    void SetUp() override { CSNMPTransaction::ResetProcessStateForTests(); }
    void TearDown() override { NetioPorts::SetSnmpPortOverride(0); }
    ReaderRoot root;
};

// Follows one run from the rule text through the simulated device to the cached pairs, and then
// into the model on a second update.
TEST_F(AutoConfigTest, RulesRunAgainstTheDeviceAndSetTheModel)
{
    const std::string input = "1.3.6.1.2.1.43.8.2.1.";
    // The feeder's name sits at 13.1.4, so the index found is 4, and the capacity rule then asks
    // for 9.1.4 and finds 2500. Taking column 130 by mistake would give index 1, where column 9
    // has no row.
    std::vector<SnmpRow> device = {
        {"1.3.6.1.2.1.1.2.0", "6|1.3.6.1.4.1.908.2.7"},
        // Column 13 names the trays; column 130 lies after it and must not
        // be taken for it.
        Str(input + "13.1.1", "Tray 1"), Str(input + "13.1.4", "Large Feeder"),
        Str(input + "130.1.1", "Large Feeder 2"),
        Int(input + "9.1.4", 2500),
        Str("1.3.6.1.4.1.908.1.2.0", "HDD 80GB"),
    };
    snmppeers::SnmpsimAgent agent("127.0.0.41", {{"public", Snmprec(device)}});
    ASSERT_NE(agent.Port(), 0);
    NetioPorts::SetSnmpPortOverride(agent.Port());
    TestAutoConfig reader;
    reader.rules =
        // The row of the large feeder, then its capacity through the variable.
        "ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH;*VAR_FEEDER*;1.3.6.1.2.1.43.8.2.1.13;\n"
        "  Large Feeder;ACF_GET_INDEX;\n"
        "  default;UNSPECIFIED;\n"
        "end;\n"
        "ACF_VALUE_EQUALS_MAP;feeder-capacity;1.3.6.1.2.1.43.8.2.1.9.1.*VAR_FEEDER*;\n"
        "  2500;large;\n"
        "end;\n"
        // A variable nobody set stays UNSPECIFIED: its users are skipped.
        "ACF_SEQUENCE_EQUALS;*VAR_NONE*;1.3.6.1.2.1.43.99;\n"
        "  default;UNSPECIFIED;\n"
        "end;\n"
        "ACF_VALUE_EQUALS_MAP;skipped-feature;1.3.6.1.2.1.43.8.2.1.9.1.*VAR_NONE*;\n"
        "  default;kept;\n"
        "end;\n"
        "ACF_VALUE_CONTAINS_MAP;installable-job-storage-actual;1.3.6.1.4.1.908.1.2.0;\n"
        "  HDD;installed;\n"
        "end;\n"
        "ACF_SEQUENCE_CONTAINS;color-supported;1.3.6.1.4.1.908.1.3;\n"
        "  Color;BOOLEAN_TRUE;\n"
        "  default;BOOLEAN_FALSE;\n"
        "end;\n";
    Model model;
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_4, CKString(u"127.0.0.41"), root.product.get(), false);
    reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
    // Success alone is not enough: the control thread must have ended too before the pairs are
    // read and the model is connected again.
    ASSERT_TRUE(PumpUntil(reader, [&] { return reader.GetBidiSuccessStatus() && !reader.IsControlThreadRunning(); }));
    std::vector<CKString> features, values;
    reader.GetFeatureValuePairs(features, values);
    std::vector<std::string> pairs;
    for (size_t i = 0; i < features.size(); ++i)
        pairs.push_back(U8(features[i]) + "=" + U8(values[i]));
    // Variables do not appear among the pairs. The rule that uses *VAR_NONE* is still listed, with
    // its default, and color-supported falls to its default because the device has nothing under
    // that OID.
    EXPECT_EQ(pairs, (std::vector<std::string>{"feeder-capacity=large", "skipped-feature=kept",
                                               "installable-job-storage-actual=installed",
                                               "color-supported=BOOLEAN_FALSE"}));
    // The first run marks the queue and used the model defaults.
    uint32_t type = 0, needed = 0;
    // No buffer is passed, so the call cannot return the data. Any result other than "not found"
    // shows that the value exists.
    EXPECT_NE(plat::GetPrinterData(root.Queue(), u"AutoConfigHasRun", &type, nullptr, 0, &needed),
              plat::ERROR_FILE_NOT_FOUND);

    // Mode 4 only caches; the next connection of the model applies the
    // answer (unknown features are left out with a report).
    reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
    FeatureServices& services = model.manager;
    FeatureIdWithContext storage;
    storage.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(926)));
    storage.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(267)));
    EXPECT_EQ(services.GetOptionFeature(storage).GetValue().GetValueEnum(), 8311);
    FeatureIdWithContext color;
    color.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(247)));
    // Starts as true, so the check below passes only if the model really delivers false.
    bool colour = true;
    services.GetBooleanFeature(color).GetValue(colour);
    EXPECT_FALSE(colour);
}

}  // namespace
