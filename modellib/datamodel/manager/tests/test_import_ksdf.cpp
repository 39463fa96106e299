// A device's attribute answer imported through the integrator: the device's
// sections land in the capabilities and the current settings, a replace
// takes the device's list, a merge keeps the driver's values beside it, and
// a document of another kind changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/DefaultSettings.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"
#include "toolbox/env/ProductStringLoader.h"
#include "platform/testing/ScopedKovraRoot.h"

using namespace DataModelIds;

namespace {

FeatureIdWithContext At(tagFeatureEnum feature) { return FeatureIdWithContext(FeatureId(feature)); }
ValueId Value(tagFeatureEnum feature, const char16_t* name) { return ValueId(FeatureId(feature), CKString(name)); }

// A fixture that can't be opened gives an empty text. The check then names the file, but it isn't
// fatal, so the empty buffer is still returned to the caller.
ByteBuffer Fixture(const char* name)
{
    std::ifstream in(std::string(KOVRA_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(text.empty()) << name;
    ByteBuffer bytes;
    bytes.appendLpbyte(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return bytes;
}

// Sides one-sided / two-sided-long-edge and copies 1..99; then the device's
// answer through ImportKsdfDocument with the given action.
class DeviceAnswerSource : public DataSource {
public:
    DeviceAnswerSource(ByteBuffer document, AttributeTranslator::ImportListOfValuesActionEnum action)
        : m_document(std::move(document)), m_action(action)
    {
    }
    // The order matters: the driver's own capabilities and defaults go in first and the device's
    // answer last, so that a replace has something to take away and a merge something to keep.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), std::vector<FeatureId>{FeatureId(FEATURE_SIDES), FeatureId(FEATURE_COPIES)}, true);
        caps.AddOptionsCapability(
            At(FEATURE_SIDES), {Value(FEATURE_SIDES, u"one-sided"), Value(FEATURE_SIDES, u"two-sided-long-edge")},
            false);
        caps.AddIntegerRangeCapability(At(FEATURE_COPIES), 1, 99);
        Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
        standard.SetOptionValue(At(FEATURE_SIDES), Value(FEATURE_SIDES, u"one-sided"), true);
        standard.SetIntegerValue(At(FEATURE_COPIES), 1);
        // A refused document throws. Catching it here lets the population run to its end, so the
        // test can look at what the model holds afterwards; exceptions of other types still get
        // out.
        try {
            integrator.ImportKsdfDocument(m_document, {}, ValueId(static_cast<tagValueEnum>(5001)),
                                          AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, m_action);
        } catch (const KpifParseException&) {
            refused = true;
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
    bool refused = false;

private:
    ByteBuffer m_document;
    AttributeTranslator::ImportListOfValuesActionEnum m_action;
};

struct Outcome {
    std::vector<std::u16string> sides;
    int32_t copiesUpper = 0;
    bool refused = false;
};

Outcome Import(const ByteBuffer& document, AttributeTranslator::ImportListOfValuesActionEnum action)
{
    // Declared first and so destroyed last, after the model and the source: the scoped root is in
    // place for the model's whole life.
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    DataModelManager model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false);
    DeviceAnswerSource source(document, action);
    std::vector<DataSource*> sources{&source};
    model.PopulateFromSourceData(sources, false);
    Outcome out;
    out.refused = source.refused;
    std::vector<ValueId> values;
    model.GetCapabilitiesRef().GetOptions(At(FEATURE_SIDES), values);
    for (const ValueId& v : values)
        out.sides.push_back(v.GetValueName().ToU16String());
    // Sorted so that the comparison doesn't depend on the order in which the options are returned;
    // the expected lists in the tests must be in sorted order too.
    std::sort(out.sides.begin(), out.sides.end());
    // Needed for the call and then dropped; the tests look at the upper bound, where the driver
    // (99) and the device (50) differ.
    int32_t lower = 0;
    model.GetCapabilitiesRef().GetIntegerRange(At(FEATURE_COPIES), lower, out.copiesUpper);
    return out;
}

TEST(ImportKsdfDocument, ReplaceTakesTheDevicesListMergeKeepsTheDrivers)
{
    const ByteBuffer answer = Fixture("get_printer_elements_response.xml");
    const Outcome replaced = Import(answer, AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_FALSE(replaced.refused);
    EXPECT_EQ(replaced.sides, (std::vector<std::u16string>{u"one-sided", u"two-sided-short-edge"}));
    EXPECT_EQ(replaced.copiesUpper, 50);

    const Outcome merged = Import(answer, AttributeTranslator::E_ACTION_MERGE);
    EXPECT_FALSE(merged.refused);
    // The union of both lists: two-sided-long-edge comes from the driver alone,
    // two-sided-short-edge from the device alone, and one-sided, which is in both, appears once.
    EXPECT_EQ(merged.sides,
              (std::vector<std::u16string>{u"one-sided", u"two-sided-long-edge", u"two-sided-short-edge"}));
    // The merge joins the list of sides but not the range: the upper bound is the device's 50 here
    // too, not the driver's 99.
    EXPECT_EQ(merged.copiesUpper, 50);
}

TEST(ImportKsdfDocument, AnotherDocumentIsRefusedAndChangesNothing)
{
    ByteBuffer other;
    // Well-formed XML with another root element, so the refusal is about the kind of document and
    // not about its syntax.
    const std::string text = "<?xml version=\"1.0\"?><kpif version=\"1.0\"><current-settings/></kpif>";
    other.appendLpbyte(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const Outcome out = Import(other, AttributeTranslator::E_ACTION_REPLACE);
    EXPECT_TRUE(out.refused);
    // Just what the source had put in before the import, so the refused document neither added a
    // side nor took one away, and the copies still end at 99.
    EXPECT_EQ(out.sides, (std::vector<std::u16string>{u"one-sided", u"two-sided-long-edge"}));
    EXPECT_EQ(out.copiesUpper, 99);
}

}  // namespace
