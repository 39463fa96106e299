// The integers and lengths of an exported ticket do not follow the number
// display formats of the user's language: XML values have one form
// everywhere.

#include <gtest/gtest.h>

#include <string>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/tests/test_settings_support.h"
#include "modellib/datamodel/translators/tests/test_xml_translator_support.h"
#include "modellib/vocabulary/FeatureIds.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace settingstest;
using xmltest::TicketTranslator;
using AVK = AttributeValueKinds;

namespace {

// Display formats that differ from the plain form in every part.
CKString DisplayFormats(unsigned id)
{
    // An id outside the four cases gets an empty string, so product texts are out of reach while
    // this loader is installed.
    switch (id) {
    case Number::TEXT_ID_NEGATIVE_INTEGER_FORMAT:
        return CKString(u"(%d)");
    case Number::TEXT_ID_POSITIVE_INTEGER_FORMAT:
        return CKString(u"+%d");
    case Number::TEXT_ID_GROUP_SEPARATOR:
        return CKString(u".");
    case Number::TEXT_ID_DECIMAL_POINT:
        return CKString(u",");
    default:
        return CKString();
    }
}

// Wraps the product lookup in a plain function of the same signature as DisplayFormats, so that
// the fixture can hand either one to Number.
CKString ProductTexts(unsigned id) { return TextResourceLoader::LoadStringW(id); }

class XmlExportIntegers : public SettingsFixture {
protected:
    XmlExportIntegers() : upgrade(events) {}
    // The loader is set through a static call and belongs to no Number object, so it would outlast
    // the test. Putting it back here also covers a test body that a failed ASSERT leaves early.
    ~XmlExportIntegers() override { Number::SetTextResourceLoader(&ProductTexts); }

    // Each call builds a new translator and buffer over the same settings, so two exports can be
    // compared as whole texts. The string takes its length from the buffer and needs no
    // terminating zero.
    std::string Export()
    {
        TicketTranslator translator(settings, filters, policies, upgrade);
        ByteBuffer out;
        translator.ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
        return std::string(reinterpret_cast<const char*>(out.data()), out.size());
    }

    TranslatorUpgradeServices upgrade;
};

TEST_F(XmlExportIntegers, ValuesBoundsResolutionsAndLengthsKeepThePlainDecimalFormUnderAnyDisplayFormat)
{
    settings.SetIntegerValue(Key({FEATURE_COPIES}), 1234567);
    settings.SetResolutionValue(Key({FEATURE_PRINTER_RESOLUTION}), 600, 1200, ResolutionValue::UNITS_DPI);
    // The range spans all of int32_t. Its lower bound is written as a subtraction because
    // 2147483648 does not fit an int before the minus sign is applied.
    auto ranges = std::make_unique<ListOfValues>(AVK::AVTE_RANGEOFINTEGER);
    ranges->AddAttributeValue(std::make_unique<RangeOfIntegerValue>(-2147483647 - 1, 2147483647));
    settings.SetValue(Key({FEATURE_PAGE_RANGES}), std::move(ranges));
    // Lengths are exported as whole hundredths of a millimetre: -210.0 becomes -21000, and 1000.5
    // below becomes 100050 with no decimal point.
    settings.SetDimensionValue(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                               Dimension(-210.0, Dimension::UNITS_MMS));
    settings.SetRangeOfDimensionValue(CapabilityIdWithContext(Key({FEATURE_Y_DIMENSION}), CAPTYPE_DIMENSION_RANGE),
                                      Dimension(1000.5, Dimension::UNITS_MMS), Dimension(2000.0, Dimension::UNITS_MMS));

    // Taken before the display formats are switched. The literal forms pin this text down, so the
    // comparison at the end cannot pass on two equally wrong exports.
    const std::string plain = Export();
    for (const char* form : {"<copies syntax=\"integer\">1234567</copies>",
                             "<cross-feed syntax=\"integer\">600</cross-feed>",
                             "<feed-direction syntax=\"integer\">1200</feed-direction>",
                             "<units syntax=\"integer\">3</units>",
                             "<lower-bound syntax=\"integer\">-2147483648</lower-bound>",
                             "<upper-bound syntax=\"integer\">2147483647</upper-bound>",
                             "<x-dimension syntax=\"integer\">-21000</x-dimension>",
                             "<lower-bound syntax=\"integer\">100050</lower-bound>",
                             "<upper-bound syntax=\"integer\">200000</upper-bound>"})
        EXPECT_NE(plain.find(form), std::string::npos) << form << "\n" << plain;

    Number::SetTextResourceLoader(&DisplayFormats);
    // Shows that the display formats are really in effect; otherwise the last comparison would
    // prove nothing.
    ASSERT_EQ(Number(5).GetStringValue(0, Number::kdRoundHalfAwayFromZero, false, false, true), CKString(u"+5"));
    EXPECT_EQ(Export(), plain);
}

}  // namespace
