// PDL command files and the AMP notation of their commands.
#include <algorithm>
#include <string_view>

#include "toolbox/env/ProductData.h"

namespace {

// Sorted by name in UTF-16 code-unit order (upper case before lower case);
// searched by binary search.
const ProductData::AMPCMD kAmpCommands[] = {
    {u"&AElig;", 198, 0, 1},
    {u"&Aacute;", 193, 0, 1},
    {u"&Acirc;", 194, 0, 1},
    {u"&Agrave;", 192, 0, 1},
    {u"&Aring;", 197, 0, 1},
    {u"&Atilde;", 195, 0, 1},
    {u"&Auml;", 196, 0, 1},
    {u"&BeginPage;", 67, 0, 1},
    {u"&Ccedil;", 199, 0, 1},
    {u"&CustomMediaSize;", 47, 0, 1},
    {u"&CustomMediaSizeUnits;", 48, 0, 1},
    {u"&DuplexPageMode;", 53, 0, 1},
    {u"&ETH;", 208, 0, 1},
    {u"&Eacute;", 201, 0, 1},
    {u"&Ecirc;", 202, 0, 1},
    {u"&Egrave;", 200, 0, 1},
    {u"&Euml;", 203, 0, 1},
    {u"&Iacute;", 205, 0, 1},
    {u"&Icirc;", 206, 0, 1},
    {u"&Igrave;", 204, 0, 1},
    {u"&Iuml;", 207, 0, 1},
    {u"&MediaSize;", 37, 0, 1},
    {u"&MediaSource;", 38, 0, 1},
    {u"&MediaType;", 39, 0, 1},
    {u"&Ntilde;", 209, 0, 1},
    {u"&Oacute;", 211, 0, 1},
    {u"&Ocirc;", 212, 0, 1},
    {u"&Ograve;", 210, 0, 1},
    {u"&OriginXY;", 0, 0, 4},
    {u"&Oslash;", 216, 0, 1},
    {u"&Otilde;", 213, 0, 1},
    {u"&Ouml;", 214, 0, 1},
    {u"&PageOrigin;", 42, 0, 1},
    {u"&PhysicalAreaXY;", 0, 0, 5},
    {u"&SetAdaptiveHalftoning;", 148, 0, 1},
    {u"&SetColorTrapping;", 146, 0, 1},
    {u"&SetColorTreatment;", 88, 0, 1},
    {u"&SetHalftonMethod;", 109, 0, 1},
    {u"&SetNeutralAxis;", 126, 0, 1},
    {u"&SetPageOrigin;", 117, 0, 1},
    {u"&SimplexPageMode;", 52, 0, 1},
    {u"&THORN;", 222, 0, 1},
    {u"&Uacute;", 218, 0, 1},
    {u"&Ucirc;", 219, 0, 1},
    {u"&Ugrave;", 217, 0, 1},
    {u"&Uuml;", 220, 0, 1},
    {u"&Yacute;", 221, 0, 1},
    {u"&aacute;", 225, 0, 1},
    {u"&acirc;", 226, 0, 1},
    {u"&aelig;", 230, 0, 1},
    {u"&agrave;", 224, 0, 1},
    {u"&amp;", 38, 1, 1},
    {u"&aring;", 229, 0, 1},
    {u"&atilde;", 227, 0, 1},
    {u"&attr_ubyte;", 248, 0, 1},
    {u"&auml;", 228, 0, 1},
    {u"&brvbar;", 166, 0, 1},
    {u"&ccdil;", 231, 0, 1},
    {u"&cent;", 162, 0, 1},
    {u"&cr;", 13, 0, 1},
    {u"&deg;", 176, 0, 1},
    {u"&eA3Paper;", 5, 0, 1},
    {u"&eA4Paper;", 2, 0, 1},
    {u"&eA5Paper;", 16, 0, 1},
    {u"&eA6Paper;", 17, 0, 1},
    {u"&eAllObjectTypes;", 29, 0, 1},
    {u"&eB5Envelope;", 12, 0, 1},
    {u"&eB6JisPaper;", 50, 0, 1},
    {u"&eBackMediaSide;", 1, 0, 1},
    {u"&eC4Envelope;", 38, 0, 1},
    {u"&eC5Envelope;", 8, 0, 1},
    {u"&eC6Envelope;", 37, 0, 1},
    {u"&eCOM10Envelope;", 6, 0, 1},
    {u"&eColorTreatment;", 120, 0, 1},
    {u"&eDK11x15;", 208, 0, 1},
    {u"&eDK12_6x19_2;", 209, 0, 1},
    {u"&eDK12x18;", 202, 0, 1},
    {u"&eDK13x18;", 203, 0, 1},
    {u"&eDK13x19;", 210, 0, 1},
    {u"&eDK16K194x267;", 20, 0, 1},
    {u"&eDK215x315;", 207, 0, 1},
    {u"&eDK226x310;", 229, 0, 1},
    {u"&eDK310x432;", 228, 0, 1},
    {u"&eDK5x7;", 216, 0, 1},
    {u"&eDK8K267x388;", 19, 0, 1},
    {u"&eDK8x10;", 206, 0, 1},
    {u"&eDK9x11;", 214, 0, 1},
    {u"&eDKA4Over;", 213, 0, 1},
    {u"&eDKBypass;", 21, 0, 1},
    {u"&eDKEnvelopeC4;", 220, 0, 1},
    {u"&eDKEnvelopeChoukei3Gou;", 217, 0, 1},
    {u"&eDKEnvelopeChoukei4Gou;", 219, 0, 1},
    {u"&eDKEnvelopeKakugata20Gou;", 233, 0, 1},
    {u"&eDKEnvelopeKakugata2Gou;", 231, 0, 1},
    {u"&eDKEnvelopeKakugata6Gou;", 232, 0, 1},
    {u"&eDKEnvelopeYouChoukei3Gou;", 222, 0, 1},
    {u"&eDKEnvelopeYoukei2Gou;", 223, 0, 1},
    {u"&eDKEnvelopeYoukei3Gou;", 218, 0, 1},
    {u"&eDKEnvelopeYoukei4Gou;", 224, 0, 1},
    {u"&eDKFolio215x330;", 205, 0, 1},
    {u"&eDKLowerCassette;", 18, 0, 1},
    {u"&eDKPostcard100x148;", 14, 0, 1},
    {u"&eDKPostcard148x200;", 15, 0, 1},
    {u"&eDKPostcard4x6;", 215, 0, 1},
    {u"&eDKPostcard6x9;", 225, 0, 1},
    {u"&eDKSRA3;", 201, 0, 1},
    {u"&eDKStatement55x85;", 204, 0, 1},
    {u"&eDKThirdCassette;", 19, 0, 1},
    {u"&eDKUpperCassette;", 17, 0, 1},
    {u"&eDLEnvelope;", 9, 0, 1},
    {u"&eDisable;", 0, 0, 1},
    {u"&eDuplexHorizontalBinding;", 0, 0, 1},
    {u"&eDuplexVerticalBinding;", 1, 0, 1},
    {u"&eEnable;", 1, 0, 1},
    {u"&eEuroLegal;", 17, 0, 1},
    {u"&eExecPaper;", 3, 0, 1},
    {u"&eFrontMediaSide;", 0, 0, 1},
    {u"&eHalv12x18;", 148, 0, 1},
    {u"&eHalv215x315;", 111, 0, 1},
    {u"&eHalv5x7;", 142, 0, 1},
    {u"&eHalv8x10;", 144, 0, 1},
    {u"&eHalv8x10_5;", 158, 0, 1},
    {u"&eHalv9x11;", 146, 0, 1},
    {u"&eHalvA4Over;", 113, 0, 1},
    {u"&eHalvB4;", 116, 0, 1},
    {u"&eHalvB5;", 12, 0, 1},
    {u"&eHalvB6;", 110, 0, 1},
    {u"&eHalvEnvelope6x9;", 181, 0, 1},
    {u"&eHalvEnvelope9x12;", 180, 0, 1},
    {u"&eHalvEnvelopeC4;", 171, 0, 1},
    {u"&eHalvEnvelopeC6;", 170, 0, 1},
    {u"&eHalvPostcard4x6;", 145, 0, 1},
    {u"&eHalvSRA3;", 112, 0, 1},
    {u"&eHalvStatement55x85;", 143, 0, 1},
    {u"&eHighLPI;", 0, 0, 1},
    {u"&eIB5Paper;", 20, 0, 1},
    {u"&eIndexCard;", 32, 0, 1},
    {u"&eJB4Paper;", 10, 0, 1},
    {u"&eJB5Paper;", 11, 0, 1},
    {u"&eJB6Paper;", 18, 0, 1},
    {u"&eJDoublePostcard;", 13, 0, 1},
    {u"&eJPostcard;", 14, 0, 1},
    {u"&eKvr12x18;", 203, 0, 1},
    {u"&eKvr12x19;", 214, 0, 1},
    {u"&eKvr13x19;", 218, 0, 1},
    {u"&eKvr215x315;", 206, 0, 1},
    {u"&eKvr215x330;", 212, 0, 1},
    {u"&eKvr220x330;", 199, 0, 1},
    {u"&eKvr55x7;", 220, 0, 1},
    {u"&eKvr5x7;", 204, 0, 1},
    {u"&eKvr725x1050;", 3, 0, 1},
    {u"&eKvr85x134;", 153, 0, 1},
    {u"&eKvr8K267x388;", 205, 0, 1},
    {u"&eKvr8x10;", 208, 0, 1},
    {u"&eKvr9x11;", 201, 0, 1},
    {u"&eKvrA3;", 5, 0, 1},
    {u"&eKvrA4Cover;", 200, 0, 1},
    {u"&eKvrA4LEF;", 2, 0, 1},
    {u"&eKvrA4Tab;", 123, 0, 1},
    {u"&eKvrA5;", 15, 0, 1},
    {u"&eKvrA6;", 17, 0, 1},
    {u"&eKvrA6Paper;", 18, 0, 1},
    {u"&eKvrB6;", 219, 0, 1},
    {u"&eKvrEnvelope10;", 6, 0, 1},
    {u"&eKvrEnvelope5_5;", 208, 0, 1},
    {u"&eKvrEnvelope6_75;", 83, 0, 1},
    {u"&eKvrEnvelope9;", 221, 0, 1},
    {u"&eKvrEnvelopeC4;", 217, 0, 1},
    {u"&eKvrEnvelopeC5;", 8, 0, 1},
    {u"&eKvrEnvelopeC6;", 202, 0, 1},
    {u"&eKvrEnvelopeChoukei3Gou;", 87, 0, 1},
    {u"&eKvrEnvelopeChoukei4Gou;", 86, 0, 1},
    {u"&eKvrEnvelopeDL;", 9, 0, 1},
    {u"&eKvrEnvelopeMonarch;", 7, 0, 1},
    {u"&eKvrISO_B4;", 215, 0, 1},
    {u"&eKvrISO_B5;", 100, 0, 1},
    {u"&eKvrIndexCard3X5;", 156, 0, 1},
    {u"&eKvrJB6Paper;", 18, 0, 1},
    {u"&eKvrJISB4;", 10, 0, 1},
    {u"&eKvrJISB5;", 11, 0, 1},
    {u"&eKvrJISB6;", 18, 0, 1},
    {u"&eKvrPostcard100x148;", 71, 0, 1},
    {u"&eKvrPostcard148x200;", 14, 0, 1},
    {u"&eKvrPostcard45x60;", 13, 0, 1},
    {u"&eKvrPostcard4x6;", 216, 0, 1},
    {u"&eKvrSRA3;", 197, 0, 1},
    {u"&eKvrStatement55x85;", 41, 0, 1},
    {u"&eKvrTabloid11x17;", 4, 0, 1},
    {u"&eKvrUSLegal;", 1, 0, 1},
    {u"&eKvrUSLetter;", 0, 0, 1},
    {u"&eLargeUSPostcard;", 48, 0, 1},
    {u"&eLedgerPaper;", 4, 0, 1},
    {u"&eLegalPaper;", 1, 0, 1},
    {u"&eLetterPaper;", 0, 0, 1},
    {u"&eLight;", 3, 0, 1},
    {u"&eLowLPI;", 2, 0, 1},
    {u"&eMediumLPI;", 1, 0, 1},
    {u"&eMonarchEnvelope;", 7, 0, 1},
    {u"&eNoTreatment;", 0, 0, 1},
    {u"&eNormal;", 2, 0, 1},
    {u"&eProcessBlack;", 1, 0, 1},
    {u"&eRasterObjects;", 32, 0, 1},
    {u"&eScreenMatch;", 1, 0, 1},
    {u"&eSimplexFrontSide;", 0, 0, 1},
    {u"&eSmallUSPostcard;", 49, 0, 1},
    {u"&eStatementPaper;", 19, 0, 1},
    {u"&eTenthsOfAMillimeter;", 2, 0, 1},
    {u"&eTextObjects;", 30, 0, 1},
    {u"&eTonerBlack;", 0, 0, 1},
    {u"&eVectorObjects;", 31, 0, 1},
    {u"&eVivid;", 2, 0, 1},
    {u"&eacute;", 233, 0, 1},
    {u"&ecirc;", 234, 0, 1},
    {u"&egrave;", 232, 0, 1},
    {u"&esc;", 27, 0, 1},
    {u"&eth;", 240, 0, 1},
    {u"&euml;", 235, 0, 1},
    {u"&frac12;", 189, 0, 1},
    {u"&frac14;", 188, 0, 1},
    {u"&frac34;", 190, 0, 1},
    {u"&gt;", 62, 0, 1},
    {u"&iacute;", 237, 0, 1},
    {u"&icirc;", 238, 0, 1},
    {u"&igrave;", 236, 0, 1},
    {u"&iquest;", 191, 0, 1},
    {u"&iuml;", 239, 0, 1},
    {u"&laquo;", 171, 0, 1},
    {u"&lf;", 10, 0, 1},
    {u"&lt;", 60, 0, 1},
    {u"&micro;", 181, 0, 1},
    {u"&middot;", 183, 0, 1},
    {u"&nbsp;", 32, 0, 1},
    {u"&ntilde;", 241, 0, 1},
    {u"&nul;", 0, 0, 1},
    {u"&oacute;", 243, 0, 1},
    {u"&ocirc;", 244, 0, 1},
    {u"&ograve;", 242, 0, 1},
    {u"&oslash;", 248, 0, 1},
    {u"&otilde;", 245, 0, 1},
    {u"&ouml;", 246, 0, 1},
    {u"&para;", 182, 0, 1},
    {u"&plusmn;", 177, 0, 1},
    {u"&pound;", 163, 0, 1},
    {u"&quot;", 34, 0, 1},
    {u"&raquo;", 187, 0, 1},
    {u"&reg;", 174, 0, 1},
    {u"&sect;", 167, 0, 1},
    {u"&sint16_xy;", 211, 0, 1},
    {u"&sup1;", 185, 0, 1},
    {u"&sup2;", 178, 0, 1},
    {u"&sup3;", 179, 0, 1},
    {u"&szlig;", 223, 0, 1},
    {u"&thorn;", 254, 0, 1},
    {u"&uacute;", 250, 0, 1},
    {u"&ubyte;", 192, 0, 1},
    {u"&ucirc;", 251, 0, 1},
    {u"&ugrave;", 249, 0, 1},
    {u"&uint16;", 193, 0, 1},
    {u"&uint16_xy;", 209, 0, 1},
    {u"&uuml;", 252, 0, 1},
    {u"&yacute;", 253, 0, 1},
    {u"&yen;", 165, 0, 1},
    {u"&yuml;", 255, 0, 1},
};

// Serves the numbers of "&amp;#<decimal>".
const ProductData::AMPCMD kNumberEntry = {u"", 0, 0, 0};

const ProductData::AMPCMD* FindAmpCommand(std::u16string_view name) {
    const auto* begin = std::begin(kAmpCommands);
    const auto* end = std::end(kAmpCommands);
    const auto* it = std::lower_bound(begin, end, name, [](const ProductData::AMPCMD& e, std::u16string_view n) {
        return std::u16string_view(e.name) < n;
    });
    return it != end && std::u16string_view(it->name) == name ? it : nullptr;
}

void OutputPDLCommand(ByteBuffer& out, const CKString& text) {
    if (text.IsEmpty()) return;
    const ByteBuffer bytes = text.GetAsMultiByte();
    if (bytes.size() > 1) out.appendLpbyte(bytes.data(), bytes.size() - 1);
}

void OutputPoint(ByteBuffer& out, int32_t x, int32_t y) {
    out.appendWord(static_cast<uint16_t>(static_cast<uint32_t>(x) & 0xFFFF));
    out.appendWord(static_cast<uint16_t>(static_cast<uint32_t>(y) & 0xFFFF));
}

void OutputAMPValue(ByteBuffer& out, const ProductData::AMPCMD& entry, uint32_t number, void* context) {
    const auto* point = static_cast<const ProductData::PdlContext*>(context);
    switch (entry.kind) {
        case 0: {
            uint32_t v = number;
            for (;;) {
                out.appendByte(static_cast<uint8_t>(v & 0xFF));
                if (v < 256) break;
                v >>= 8;
            }
            break;
        }
        case 1: out.appendByte(static_cast<uint8_t>(entry.value & 0xFF)); break;
        case 2: out.appendWord(static_cast<uint16_t>(entry.value & 0xFFFF)); break;
        case 3: out.appendDword(static_cast<uint32_t>(entry.value)); break;
        case 4:
            if (point) OutputPoint(out, point->originX, point->originY);
            break;
        case 5:
            if (point) OutputPoint(out, point->physicalAreaX, point->physicalAreaY);
            break;
        default: break;
    }
}

// The text between open and close tags at or after from, before limit; the
// positions of the tags in *openAt / *closeAt. False when either is missing.
bool FindElement(const CKString& text, const char16_t* open, const char16_t* close, int from, int limit,
                 CKString& inner, int* openAt = nullptr, int* closeAt = nullptr) {
    const int openLength = static_cast<int>(std::char_traits<char16_t>::length(open));
    const int a = text.Find(open, from);
    if (a < 0 || a >= limit) return false;
    const int b = text.Find(close, a + openLength);
    if (b < 0 || b > limit) return false;
    inner = text.Mid(a + openLength, b - a - openLength);
    if (openAt) *openAt = a;
    if (closeAt) *closeAt = b;
    return true;
}

}  // namespace

const ProductData::AMPCMD* ProductData::GetAmpTable(size_t& count) noexcept {
    count = std::size(kAmpCommands);
    return kAmpCommands;
}

ProductData::PdlType ProductData::GetPDLType(const CKString& text) {
    if (text.CompareNoCase(u"PCL") == 0 || text.CompareNoCase(u"PJL") == 0) return ePdlPcl;
    if (text.CompareNoCase(u"PCL5") == 0) return ePdlPcl5;
    if (text.CompareNoCase(u"PCL6") == 0) return ePdlPcl6;
    if (text.CompareNoCase(u"PS") == 0) return ePdlPostScript;
    return ePdlUnknown;
}

bool ProductData::ConvertAmpCommands(const CKString& text, ByteBuffer& out, void* context) {
    if (text.IsEmpty()) return true;
    const int length = text.GetLength();
    int amp = text.Find(u'&');
    if (amp < 0) {
        OutputPDLCommand(out, text);
        return true;
    }
    OutputPDLCommand(out, text.Left(amp));
    while (amp >= 0) {
        const int semi = text.Find(u';', amp);
        if (semi < 0) return true;  // an entity without its end: the rest is dropped
        const CKString entity = text.Mid(amp, semi - amp + 1);
        int next = semi + 1;
        if (const AMPCMD* entry = FindAmpCommand(entity.View())) {
            if (entry->numberFlag) {
                if (next < length && text.GetAt(next) == u'#') {
                    uint32_t number = 0;
                    ++next;
                    while (next < length && text.GetAt(next) >= u'0' && text.GetAt(next) <= u'9') {
                        number = number * 10u + static_cast<uint32_t>(text.GetAt(next) - u'0');
                        ++next;
                    }
                    OutputAMPValue(out, kNumberEntry, number, context);
                } else {
                    out.appendByte(static_cast<uint8_t>(entry->value & 0xFF));
                }
            } else {
                OutputAMPValue(out, *entry, 0, context);
            }
        }
        const int following = text.Find(u'&', next);
        OutputPDLCommand(out, text.Mid(next, (following < 0 ? length : following) - next));
        amp = following;
    }
    return true;
}

void ProductData::ParsePDLCommandText(const CKString& text, bool appendCrLf) {
    int position = 0;
    const int length = text.GetLength();
    while (position < length && m_vPdlInstructions.size() < kMaxPdlInstructions) {
        const int start = text.Find(u"<FeatureSet>", position);
        const int end = text.Find(u"</FeatureSet>", position);
        if (start < 0 || end < 0) return;
        const CKString set = end > start ? text.Mid(start, end - start) : CKString();
        position = end + 13;
        if (set.IsEmpty()) return;

        CKString feature;
        int descriptionEnd = 0;
        if (!FindElement(set, u"<Description>", u"</Description>", 0, set.GetLength(), feature, nullptr,
                         &descriptionEnd))
            continue;
        int item = set.Find(u"<FeatureItem>", descriptionEnd);
        while (item >= 0 && m_vPdlInstructions.size() < kMaxPdlInstructions) {
            const int itemStart = item + 13;
            const int nextItem = set.Find(u"<FeatureItem>", itemStart);
            const int closeItem = set.Find(u"</FeatureItem>", itemStart);
            int itemEnd = set.GetLength();
            if (nextItem >= 0) itemEnd = std::min(itemEnd, nextItem);
            if (closeItem >= 0) itemEnd = std::min(itemEnd, closeItem);
            item = nextItem;

            // An item without a description of its own stores nothing.
            CKString option;
            int optionEnd = 0;
            if (!FindElement(set, u"<Description>", u"</Description>", itemStart, itemEnd, option, nullptr,
                             &optionEnd))
                continue;
            int q = optionEnd;
            while (m_vPdlInstructions.size() < kMaxPdlInstructions) {
                CKString command;
                int instructionAt = 0, instructionEnd = 0;
                if (!FindElement(set, u"<Instruction>", u"</Instruction>", q, itemEnd, command, &instructionAt,
                                 &instructionEnd))
                    break;
                int setStart = set.Find(u"<PDLSet>", q);
                if (setStart < 0 || setStart > instructionAt) setStart = q;
                int setEnd = set.Find(u"</PDLSet>", instructionEnd);
                if (setEnd < 0 || setEnd > itemEnd) setEnd = itemEnd;

                CKString pdl;
                FindElement(set, u"<PDL>", u"</PDL>", setStart, setEnd, pdl);
                CKString qualifier;
                FindElement(set, u"<Qualifier>", u"</Qualifier>", setStart, setEnd, qualifier);

                PdlInstruction record;
                record.feature = feature;
                record.option = option;
                record.pdlType = GetPDLType(pdl);
                record.qualifier = qualifier;
                command.Remove(u'"');
                if (appendCrLf && record.pdlType != ePdlPcl5 && record.pdlType != ePdlPcl6) command += u"\r\n";
                record.command = command;
                m_vPdlInstructions.push_back(record);
                q = setEnd < itemEnd ? setEnd + 9 : instructionEnd + 14;
            }
        }
    }
}

bool ProductData::LoadPDLCommands(bool appendCrLf) {
    ByteBuffer bytes;
    if (!LoadFile(eInfoPdl, bytes)) return false;
    const CKString text(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    ParsePDLCommandText(text, appendCrLf);
    return true;
}

bool ProductData::GetPDLCommand(const CKString& feature, const CKString& option, PdlType type, ByteBuffer& out,
                                void* context, const CKString& qualifier, bool appendCrLf) {
    if (m_vPdlInstructions.empty()) LoadPDLCommands(appendCrLf);
    return FindPDLInstruction(feature, option, type, qualifier, out, context);
}

bool ProductData::FindPDLInstruction(const CKString& feature, const CKString& option, PdlType type,
                                     const CKString& qualifier, ByteBuffer& out, void* context) {
    for (const PdlInstruction& record : m_vPdlInstructions) {
        if (record.feature != feature || record.option != option || record.pdlType != type) continue;
        if (!record.qualifier.IsEmpty() && record.qualifier != qualifier) continue;
        out.clear();
        ConvertAmpCommands(record.command, out, context);
        return true;
    }
    return false;
}
