// Exception pages and inserts in an XML export: with special-page services
// each summary row is written with its own pages (exceptions) or its
// after-page number and count (inserts); without them, or without the
// expansion, the lists are written as they are stored. The stored settings
// stay as they were.

#include <gtest/gtest.h>

#include <string>

#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "modellib/datamodel/pageitems/tests/test_pageitems_support.h"
#include "modellib/datamodel/translators/tests/test_xml_translator_support.h"

using namespace sptest;

namespace {

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class XmlSpecialPagesTest : public SpecialPagesModel {
protected:
    std::string Export(SpecialPagesServices* sp,
                       AttributeTranslatorForXml::ExpandInsertsAndExceptionsEnum expansion =
                           AttributeTranslatorForXml::E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS)
    {
        xmltest::TicketTranslator translator(settings, filters, policies, upgrade, true, sp);
        translator.expansion = expansion;
        ByteBuffer out;
        translator.ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, false);
        return std::string(reinterpret_cast<const char*>(out.data()), out.size());
    }
    void SetTemp(tagFeatureEnum temp, const char16_t* media)
    {
        settings.SetOptionValue(Key({temp, FEATURE_MEDIA}), Value(FEATURE_MEDIA, media), true);
        services.NotifyObservers();
    }

    TranslatorUpgradeServices upgrade{events};
};

TEST_F(XmlSpecialPagesTest, SummaryRowsGiveThePagesOfExceptionsAndThePlacesOfInserts)
{
    SpecialPagesServices sp(Components());
    SetTemp(FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, u"iso-a4");
    sp.AddExceptions({PageRange(1, 3), PageRange(7, 7)}, 10);
    SetTemp(FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, u"na-letter");
    sp.AddInserts({2, 4}, 10);
    const uint32_t storedExceptions = settings.GetNumberOfListItems(Key({FEATURE_PAGE_OVERRIDES}));
    const uint32_t storedInserts = settings.GetNumberOfListItems(Key({FEATURE_INSERT_SHEET}));
    ASSERT_GE(storedExceptions, 1u);
    ASSERT_GE(storedInserts, 1u);

    const std::string range13 = "<lower-bound syntax=\"integer\">1</lower-bound><upper-bound syntax=\"integer\">3"
                                "</upper-bound>";
    const std::string range77 = "<lower-bound syntax=\"integer\">7</lower-bound><upper-bound syntax=\"integer\">7"
                                "</upper-bound>";
    const std::string expanded = Export(&sp);
    EXPECT_EQ(Count(expanded, range13), 1u) << expanded;
    EXPECT_EQ(Count(expanded, range77), 1u);
    // One exception entry for each row, with exactly one range each.
    const size_t overrides = expanded.find("<page-overrides syntax=\"1setOf\">");
    ASSERT_NE(overrides, std::string::npos);
    const std::string exceptionsPart = expanded.substr(overrides, expanded.find("</page-overrides>") - overrides);
    EXPECT_EQ(Count(exceptionsPart, "<value syntax=\"collection\">"), 2u) << exceptionsPart;
    EXPECT_EQ(Count(exceptionsPart, "<pages syntax=\"1setOf\"><value syntax=\"rangeOfInteger\">"), 2u);
    EXPECT_NE(expanded.find("<insert-after-page-number syntax=\"integer\">2</insert-after-page-number>"), std::string::npos);
    EXPECT_NE(expanded.find("<insert-after-page-number syntax=\"integer\">4</insert-after-page-number>"), std::string::npos);
    EXPECT_NE(expanded.find("<insert-count syntax=\"integer\">"), std::string::npos);

    // Without services, and with them but without the expansion, the lists as stored.
    const std::string stored = Export(nullptr);
    EXPECT_EQ(Export(&sp, AttributeTranslatorForXml::E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION), stored);
    const size_t storedOverrides = stored.find("<page-overrides syntax=\"1setOf\">");
    ASSERT_NE(storedOverrides, std::string::npos);
    EXPECT_EQ(Count(stored.substr(storedOverrides, stored.find("</page-overrides>") - storedOverrides),
                    "<value syntax=\"collection\">"),
              storedExceptions);

    // The export changed nothing in the settings.
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_PAGE_OVERRIDES})), storedExceptions);
    EXPECT_EQ(settings.GetNumberOfListItems(Key({FEATURE_INSERT_SHEET})), storedInserts);
    EXPECT_EQ(Export(nullptr), stored);
}

}  // namespace
