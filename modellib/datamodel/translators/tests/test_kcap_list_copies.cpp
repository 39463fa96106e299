// Lists a capability document brought in are copied whole: an option
// capability copied to another context, and a collection's supported
// members copied where a context inherits them, keep every member in order.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/tests/caps_test_support.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "toolbox/core/ByteBuffer.h"

using namespace capstest;
using namespace DataModelIds;

namespace {

const char kDocument[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<kcap cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\">\r\n"
    "  <capabilities-attributes>\r\n"
    "    <job-creation-attributes-supported syntax=\"1setOf\">\r\n"
    "      <value syntax=\"keyword\">media-col</value>\r\n"
    "    </job-creation-attributes-supported>\r\n"
    "    <media-col-supported syntax=\"1setOf\">\r\n"
    "      <value syntax=\"keyword\">kdrv-media-size-option</value>\r\n"
    "      <value syntax=\"keyword\">media-type</value>\r\n"
    "      <value syntax=\"keyword\">input-tray</value>\r\n"
    "    </media-col-supported>\r\n"
    "    <media-col-context syntax=\"collection\">\r\n"
    "      <media-type-supported syntax=\"1setOf\">\r\n"
    "        <value syntax=\"keyword\">stationery</value>\r\n"
    "        <value syntax=\"keyword\">transparency</value>\r\n"
    "        <value syntax=\"keyword\">labels</value>\r\n"
    "        <value syntax=\"keyword\">envelope</value>\r\n"
    "      </media-type-supported>\r\n"
    "    </media-col-context>\r\n"
    "  </capabilities-attributes>\r\n"
    "</kcap>\r\n";

class KcapListCopies : public ::testing::Test {
protected:
    void SetUp() override
    {
        KcapTranslator translator(EKCAP_DRIVER, {}, ValueId(VALUE_UNSPECIFIED), EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT,
                                  model.upgrades, nullptr, model.filters, model.caps, model.Capabilities(),
                                  model.defaults->GetSettings(DEFAULT_SETTINGS_ACTIVE),
                                  model.defaults->GetSettings(DEFAULT_SETTINGS_SUPPLEMENTAL),
                                  model.defaults->GetSettings(DEFAULT_SETTINGS_PRINTER), *model.current);
        translator.ImportFromBuffer(ByteBuffer(reinterpret_cast<const uint8_t*>(kDocument), sizeof kDocument - 1),
                                    AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                    AttributeTranslator::E_ACTION_REPLACE);
    }
    std::vector<std::string> OptionNames(const FeatureIdWithContext& feature)
    {
        std::vector<ValueId> values;
        model.caps.GetOptions(feature, values);
        std::vector<std::string> names;
        for (const ValueId& v : values)
            names.push_back(v.GetValueName().ToUtf8());
        return names;
    }
    std::vector<int32_t> StoredMembers(const FeatureIdWithContext& collection)
    {
        std::vector<FeatureId> members;
        model.caps.GetSupportedFeaturesReference(collection, nullptr, nullptr, false, false, false)
            .GetVectorOfFeatures(members);
        return Numbers(members);
    }

    CapsModel model;
};

TEST_F(KcapListCopies, OptionCapabilityCopyKeepsEveryOptionInOrder)
{
    const FeatureIdWithContext type = Ctx({u"media-col", u"media-type"});
    const std::vector<std::string> all = {"stationery", "transparency", "labels", "envelope"};
    ASSERT_EQ(OptionNames(type), all);

    const FeatureIdWithContext effective = Ctx({u"kdrv-effective-col", u"media-col", u"media-type"});
    model.caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), F(u"kdrv-effective-col"), true);
    model.caps.AddListOfFeaturesSupportedCapability(Ctx({u"kdrv-effective-col"}), F(u"media-col"), true);
    model.caps.AddListOfFeaturesSupportedCapability(Ctx({u"kdrv-effective-col", u"media-col"}), F(u"media-type"),
                                                    true);
    model.caps.CopyOptionCapabilities(type, effective);
    const CapabilityIdWithContext copied(effective, CAPTYPE_SUPPORTED_VALUES);
    EXPECT_EQ(model.Capabilities().GetNumberOfListItems(copied), all.size());
    EXPECT_EQ(OptionNames(effective), all);
    // The source is left as it was.
    EXPECT_EQ(OptionNames(type), all);

    // A copy over a longer list replaces it rather than keeping its tail.
    model.caps.AddOptionsCapability(Ctx({u"cover-back", u"media-col", u"media-type"}),
                                    {ValueId(FeatureId(FEATURE_MEDIA_TYPE), CKString(u"cardstock"))}, false);
    model.caps.CopyOptionCapabilities(Ctx({u"cover-back", u"media-col", u"media-type"}), effective);
    EXPECT_EQ(OptionNames(effective), std::vector<std::string>{"cardstock"});
}

TEST_F(KcapListCopies, WholeListReadsAsAListAndItsItemAsOneValue)
{
    const CapabilityIdWithContext list(Ctx({u"media-col", u"media-type"}), CAPTYPE_SUPPORTED_VALUES);
    int code = Settings::E_ABSENT;
    const std::unique_ptr<AttributeValue> whole = model.Capabilities().GetAttributeValueCopy(list, code);
    ASSERT_TRUE(whole);
    EXPECT_EQ(code, Settings::E_SPECIFIED);
    ASSERT_TRUE(whole->IsList());
    EXPECT_EQ(whole->GetListValue().GetSize(), 4u);

    // Absent lists stay absent.
    model.Capabilities().GetAttributeValueCopy(
        CapabilityIdWithContext(Ctx({u"cover-front", u"media-col", u"media-type"}), CAPTYPE_SUPPORTED_VALUES), code);
    EXPECT_EQ(code, Settings::E_ABSENT);
}

TEST_F(KcapListCopies, InheritedSupportedMembersAreCopiedWhole)
{
    const FeatureIdWithContext media = Ctx({u"media-col"});
    const std::vector<int32_t> members = StoredMembers(media);
    ASSERT_EQ(members.size(), 3u);

    // The cover's media collection has no list of its own: it inherits the
    // job collection's, and the copy made for it holds all three.
    const FeatureIdWithContext cover = Ctx({u"cover-back", u"media-col"});
    ASSERT_TRUE(StoredMembers(cover).empty());
    bool inherited = false;
    bool copied = false;
    model.caps.GetSupportedFeaturesReference(cover, &inherited, &copied, false, true, true);
    EXPECT_TRUE(inherited);
    EXPECT_TRUE(copied);
    EXPECT_EQ(StoredMembers(cover), members);
}

} // namespace
