// Product data: PDL command files and the AMP notation.
#include <string_view>

#include "gtest/gtest.h"
#include "toolbox/env/ProductData.h"

namespace {

// The check on the result applies to each case that passes through here, so unknown names, an
// unterminated entity and empty text all have to count as successful conversions.
std::vector<uint8_t> Convert(const char16_t* text, void* context = nullptr) {
    ByteBuffer out;
    EXPECT_TRUE(ProductData::ConvertAmpCommands(CKString(text), out, context));
    return out.bytes();
}

}  // namespace

TEST(ProductDataAmp, ConvertsTheGivenVectors) {
    ProductData::PdlContext area;
    // The origin is written as two 16-bit little-endian values: 0x0102 gives 02 01, and -1 gives
    // FF FF in two's complement.
    area.originX = 0x0102;
    area.originY = -1;
    area.physicalAreaX = 4960;
    area.physicalAreaY = 7016;
    struct Case {
        const char16_t* text;
        std::vector<uint8_t> bytes;
        bool withContext;
    };
    // "&amp;#" starts a decimal number that takes as many bytes as it needs, lowest first: 300 is
    // 0x012C and gives 2C 01, 65536 gives 00 00 01, and 0 still takes one byte. The number ends at
    // the first non-digit, which is kept, so the ';' after 300 appears in the output. An unknown
    // name yields nothing, and a '&' without a closing ';' drops the rest of the text.
    const Case cases[] = {
        {u"&esc;&amp;#27", {0x1B, 0x1B}, false},
        {u"&amp;#300;x", {0x2C, 0x01, ';', 'x'}, false},
        {u"&amp;#0", {0x00}, false},
        {u"&amp;#255", {0xFF}, false},
        {u"&amp;#256", {0x00, 0x01}, false},
        {u"&amp;#65536", {0x00, 0x00, 0x01}, false},
        {u"&amp;", {0x26}, false},
        {u"a&unknown;b", {'a', 'b'}, false},
        {u"ab&cd", {'a', 'b'}, false},
        {u"&PhysicalAreaXY;", {0x60, 0x13, 0x68, 0x1B}, true},
        {u"&OriginXY;", {0x02, 0x01, 0xFF, 0xFF}, true},
        {u"&PhysicalAreaXY;", {}, false},  // no context: nothing for the entity
        {u"&nbsp;", {0x20}, false},
        {u"&eColorTreatment;&eKvrSRA3;&Ouml;&nul;", {120, 197, 0xD6, 0x00}, false},
        {u"&ubyte;&eEnable;&attr_ubyte;&SimplexPageMode;", {0xC0, 0x01, 0xF8, 0x34}, false},
        {u"\u00e9t\u00e9 &lt;x&gt;", {0xE9, 't', 0xE9, ' ', 0x3C, 'x', 0x3E}, false},
        {u"", {}, false},
        {u"&AMP;", {}, false},  // names are case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CKString(c.text).ToUtf8());
        EXPECT_EQ(Convert(c.text, c.withContext ? &area : nullptr), c.bytes);
    }
}

TEST(ProductDataAmp, TableIsSortedAndComplete) {
    size_t count = 0;
    const ProductData::AMPCMD* table = ProductData::GetAmpTable(count);
    // The count is exact, so adding or removing a table entry means changing it here too.
    ASSERT_EQ(count, 263u);
    int numberFlags = 0;
    for (size_t i = 0; i < count; ++i) {
        const std::u16string_view name(table[i].name);
        EXPECT_LE(name.size(), 31u);
        EXPECT_EQ(name.front(), u'&');
        EXPECT_EQ(name.back(), u';');
        if (i > 0) {
            // Strictly less rules out duplicates as well as disorder. The order is by character
            // code, so capital letters come before small ones, in line with names being
            // case-sensitive.
            EXPECT_LT(std::u16string_view(table[i - 1].name), name);
        }
        numberFlags += table[i].numberFlag;
        const bool point = name == u"&OriginXY;" || name == u"&PhysicalAreaXY;";
        // The two entities that need a PdlContext have kinds of their own, 4 for the origin and 5
        // for the physical area. The other entries are of kind 1.
        EXPECT_EQ(table[i].kind, point ? (name == u"&OriginXY;" ? 4 : 5) : 1) << CKString(table[i].name).ToUtf8();
    }
    EXPECT_EQ(numberFlags, 1);
}

TEST(ProductDataPdl, ParsesFeatureSetsAndFindsCommands) {
    const char* file =
        "<FeatureSet><Description>Duplex</Description>\n"
        " <PDLSet><PDL>PCL6</PDL><Instruction>feature level</Instruction></PDLSet>\n"
        " <FeatureItem><Description>On</Description>\n"
        "  <PDLSet><PDL>pjl</PDL><Instruction>@PJL SET DUPLEX=ON</Instruction></PDLSet>\n"
        "  <PDLSet><PDL>PS</PDL><Instruction>\"<< /Duplex true >> setpagedevice\"</Instruction></PDLSet>\n"
        "  <PDLSet><PDL>PCL6</PDL><Instruction>&DuplexPageMode;</Instruction></PDLSet>\n"
        "  <PDLSet><PDL>PCL6</PDL><Qualifier>Tray2</Qualifier><Instruction>second</Instruction></PDLSet>\n"
        " </FeatureItem>\n"
        " <FeatureItem><Description>Off</Description>\n"
        "  <PDLSet><PDL>PCL5</PDL><Qualifier>Q</Qualifier><Instruction>&esc;&amp;l0S</Instruction></PDLSet>\n"
        "  <PDLSet><PDL>XYZ</PDL><Instruction>unknown pdl</Instruction></PDLSet>\n"
        " </FeatureItem>\n"
        "</FeatureSet>\n"
        "<FeatureSet><Description>NoItems</Description></FeatureSet>\n"
        "<FeatureSet><Description>Open</Description><FeatureItem><Description>x</Description>";
    ProductData data;
    // With true, PJL and PostScript commands get a CR LF at the end, while the PCL5 and PCL6 ones
    // stay as written. The parser is no strict XML reader: the text has several top-level elements
    // and a bare "<<" inside an instruction.
    data.ParsePDLCommandText(CKString(file), true);
    const auto& records = data.GetPDLInstructions();
    // "On" contributes four records and "Off" two, in file order, which the indexes below rely on.
    ASSERT_EQ(records.size(), 6u);  // the feature-level set is not kept; the open set has no end
    EXPECT_EQ(records[0].pdlType, ProductData::ePdlPcl);
    // The quotation marks around the instruction in the file are removed before the line end is
    // added.
    EXPECT_EQ(records[1].command, CKString(u"<< /Duplex true >> setpagedevice\r\n"));
    EXPECT_EQ(records[2].command, CKString(u"&DuplexPageMode;"));  // PCL XL: no CR LF
    EXPECT_EQ(records[3].qualifier, CKString(u"Tray2"));
    EXPECT_EQ(records[4].pdlType, ProductData::ePdlPcl5);
    // An unrecognised PDL name does not discard the record; it is kept with the unknown type.
    EXPECT_EQ(records[5].pdlType, ProductData::ePdlUnknown);

    struct Find {
        const char16_t* option;
        ProductData::PdlType type;
        const char16_t* qualifier;
        bool found;
        std::vector<uint8_t> bytes;
    };
    const std::string pjl = "@PJL SET DUPLEX=ON\r\n";
    // The fallback between qualifiers works one way only: a record without one serves a request
    // for "Tray2", but the PCL5 record with "Q" does not serve a request without a qualifier.
    // Entities are converted at this point, so "&DuplexPageMode;" becomes 35. Option names are
    // case-sensitive, so "on" finds nothing.
    const Find finds[] = {
        {u"On", ProductData::ePdlPcl, u"", true, std::vector<uint8_t>(pjl.begin(), pjl.end())},
        {u"On", ProductData::ePdlPcl6, u"", true, {0x35}},
        // The record without qualifier comes first and serves the qualified request.
        {u"On", ProductData::ePdlPcl6, u"Tray2", true, {0x35}},
        {u"Off", ProductData::ePdlPcl5, u"", false, {}},
        {u"Off", ProductData::ePdlPcl5, u"Q", true, {0x1B, 0x26, 'l', '0', 'S'}},
        {u"on", ProductData::ePdlPcl, u"", false, {}},
    };
    for (const Find& f : finds) {
        SCOPED_TRACE(CKString(f.option).ToUtf8());
        // The buffer starts with a 9 so that both outcomes show: a hit must replace it and a miss
        // must leave it untouched.
        ByteBuffer out(std::vector<uint8_t>{9});
        EXPECT_EQ(data.FindPDLInstruction(CKString(u"Duplex"), CKString(f.option), f.type, CKString(f.qualifier), out,
                                          nullptr),
                  f.found);
        EXPECT_EQ(out.bytes(), f.found ? f.bytes : std::vector<uint8_t>{9});
    }
}

TEST(ProductDataPdl, TypesAndTheFirstCallersLineEnds) {
    // PDL names ignore case, unlike option names, and "pjl" shares the type of plain PCL.
    EXPECT_EQ(ProductData::GetPDLType(CKString(u"pjl")), ProductData::ePdlPcl);
    EXPECT_EQ(ProductData::GetPDLType(CKString(u"Pcl6")), ProductData::ePdlPcl6);
    EXPECT_EQ(ProductData::GetPDLType(CKString(u"ps")), ProductData::ePdlPostScript);
    EXPECT_EQ(ProductData::GetPDLType(CKString()), ProductData::ePdlUnknown);
    ProductData data;
    // The false passed at the end turns off the added line end, so the PostScript command stays
    // the single byte 'x'.
    data.ParsePDLCommandText(CKString("<FeatureSet><Description>F</Description><FeatureItem><Description>O"
                                      "</Description><PDLSet><PDL>PS</PDL><Instruction>x</Instruction></PDLSet>"
                                      "</FeatureItem></FeatureSet>"),
                             false);
    ByteBuffer out;
    EXPECT_TRUE(data.FindPDLInstruction(CKString(u"F"), CKString(u"O"), ProductData::ePdlPostScript, CKString(), out,
                                        nullptr));
    EXPECT_EQ(out.bytes(), std::vector<uint8_t>{'x'});
    // Garbage and unterminated tags neither crash nor add records.
    ProductData junk;
    junk.ParsePDLCommandText(CKString("<FeatureSet></FeatureSet><FeatureSet><Description>x</FeatureSet>"
                                      "</FeatureSet><FeatureItem><Instruction>"),
                             true);
    EXPECT_TRUE(junk.GetPDLInstructions().empty());
}
