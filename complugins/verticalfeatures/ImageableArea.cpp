/*
 * Finds the unprintable margins of a paper by trying three sources in turn. The product's margin
 * file is parsed into records, from which the paper's size picks one; failing that, the printer's
 * custom-size settings are read, and last the dictionary's defaults. Points become thousandths of
 * a millimetre on the way in, and sizes are compared in whole millimetres to absorb the rounding.
 * A source that fails passes control to the next, and the last one fills all four margins.
 */
#include "complugins/verticalfeatures/ImageableArea.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "modellib/datamodel/PageSizeDictionary.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/UTF8Ini.h"

namespace {

// The limit counts 16-bit characters, hence half the bytes: 4096.
constexpr size_t kSectionBufferChars = 8192 / 2;
constexpr int16_t kPaperEnvelopeB5 = 34;
constexpr int32_t kCustomMarginLeft = 422;  // then right, top, bottom
constexpr double kMicronsPerPoint = 25400.0 / 72.0;

int32_t Round(double v) {
    return v < 0 ? -static_cast<int32_t>(-v + 0.499999) : static_cast<int32_t>(v + 0.499999);
}

int32_t Millimetres(int32_t microns) { return Round(microns / 1000.0); }

// For example 595 points give 209903, which Millimetres turns into 210.
int32_t PointsToMicrons(double points) { return Round(points * kMicronsPerPoint); }

bool ParseRecord(const CKString& line, ImageableAreaRecord& record) {
    std::string text;
    // A character beyond ASCII becomes '?', which no number can contain, so it spoils the entry if
    // it stands among the first six numbers.
    for (char16_t c : line.View())
        text.push_back(c == u'x' || c == u'X' || c == u'=' ? ' ' : c < 0x80 ? static_cast<char>(c) : '?');
    double v[6];
    const char* p = text.c_str();
    for (double& value : v) {
        char* end = nullptr;
        value = std::strtod(p, &end);
        // The bound of 1e6 points keeps the later conversions within 32 bits: even a difference of
        // two such values stays below a thousand million.
        if (end == p || !std::isfinite(value) || std::fabs(value) > 1e6)
            return false;
        // A number must end at a blank or at the end of the line, so "12pt" rejects the entry.
        // Text after the sixth number is not looked at.
        if (*end && !std::isspace(static_cast<unsigned char>(*end)))
            return false;
        p = end;
    }
    const double width = v[0], length = v[1];
    record.width = PointsToMicrons(width);
    record.length = PointsToMicrons(length);
    // A size that rounds to nothing is no paper.
    if (record.width <= 0 || record.length <= 0)
        return false;
    // Whole points, each widened by one.
    record.left = PointsToMicrons(std::trunc(v[2] + 1));
    record.bottom = PointsToMicrons(std::trunc(v[3] + 1));
    // The upper right corner is measured from the lower left, so it is taken from the paper size:
    // width 595 and urx 577.2 leave 17.8, widened and cut to 18 points, or 6350.
    record.right = PointsToMicrons(std::trunc(width - v[4] + 1));
    record.top = PointsToMicrons(std::trunc(length - v[5] + 1));
    return true;
}

int64_t Sum(const ImageableAreaRecord& r) { return int64_t(r.left) + r.top + r.right + r.bottom; }

}  // namespace

std::vector<ImageableAreaRecord> ParseImageableAreaSection(const std::vector<CKString>& lines) {
    std::vector<ImageableAreaRecord> records;
    size_t used = 1;  // the closing terminator
    for (const CKString& line : lines) {
        // Each line costs its length and a terminator, even when it holds no valid record. The
        // first line that does not fit ends the reading, and shorter ones after it are lost too:
        // of lines with 30 characters, 132 fit.
        used += static_cast<size_t>(line.GetLength()) + 1;
        if (used > kSectionBufferChars)
            break;
        ImageableAreaRecord r{};
        if (ParseRecord(line, r))
            records.push_back(r);
    }
    return records;
}

bool ChooseImageableArea(const std::vector<ImageableAreaRecord>& records, int16_t paperId, int32_t paperWidth,
                         int32_t paperLength, int32_t margins[4]) {
    const int32_t w = Millimetres(paperWidth), l = Millimetres(paperLength);
    const bool b5 = w == 176 && l == 250;
    const ImageableAreaRecord* chosen = nullptr;
    for (const ImageableAreaRecord& r : records) {
        if (Millimetres(r.width) != w || Millimetres(r.length) != l)
            continue;
        // Elsewhere than for 176 x 250 each match replaces the one before. For that size the
        // strict comparison keeps the first of equals: with margin sums of 18344 and 25400, paper
        // id 34 takes the second and other ids the first.
        if (!b5 || !chosen)
            chosen = &r;
        else if (paperId == kPaperEnvelopeB5 ? Sum(r) > Sum(*chosen) : Sum(r) < Sum(*chosen))
            chosen = &r;
    }
    if (!chosen)
        return false;
    margins[0] = chosen->left;
    margins[1] = chosen->top;
    margins[2] = chosen->right;
    margins[3] = chosen->bottom;
    return true;
}

namespace {

bool DeviceSettingMargins(PrinterHandle printer, int32_t margins[4]) {
    if (!printer)
        return false;
    try {
        Printer p(printer);
        DeviceSettingsManager settings(p);
        // left, right, top, bottom in the settings; left, top, right, bottom out.
        const int slot[4] = {0, 2, 1, 3};
        for (int i = 0; i < 4; ++i) {
            bool found = false;
            const int32_t hundredths =
                settings.GetIntegerValueFromAttributeBytes(AttributeBytesFeatureId(kCustomMarginLeft + i), &found);
            // One missing setting rejects the source. Some margins may be written by then, which
            // does no harm because the caller's fallback overwrites all four.
            if (!found)
                return false;
            // The settings hold hundredths of a point: 1800 is 18 points, stored as 6350.
            margins[slot[i]] = PointsToMicrons(hundredths / 100.0);
        }
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

void DictionaryMargins(int32_t margins[4]) {
    ProductStringLoader loader;
    PageSizeDictionary dictionary(&loader, false);
    Dimension left, top, right, bottom;
    dictionary.GetDefaultMargins(left, top, right, bottom);
    const Dimension* d[4] = {&left, &top, &right, &bottom};
    for (int i = 0; i < 4; ++i)
        margins[i] = static_cast<int32_t>(d[i]->GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0.5));
}

}  // namespace

void GetImageableAreaForPaper(ProductData* productData, PrinterHandle printer, int16_t paperId, int32_t paperWidth,
                              int32_t paperLength, int32_t margins[4]) {
    if (productData) {
        CKString path;
        std::vector<CKString> lines;
        try {
            // The order matters: each test needs what the one before it filled in, and the margins
            // are written only when a record matches.
            if (productData->GetPath(ProductData::eInfoMarg, path) && !path.IsEmpty() &&
                UTF8Ini::GetPrivateProfileSectionW(CKString(u"PostScript"), lines, path) &&
                ChooseImageableArea(ParseImageableAreaSection(lines), paperId, paperWidth, paperLength, margins))
                return;
        } catch (const KovraException&) {
            // An unreadable product file counts as none.
        }
    }
    if (!DeviceSettingMargins(printer, margins))
        DictionaryMargins(margins);
}

bool IsFullSizePublicDevmode(const uint8_t* devmode, size_t length) {
    // The length is tested first because Size() reads from the buffer itself.
    return devmode && length >= plat::DevModeLayout::kFullSize &&
           plat::DevModeView(const_cast<uint8_t*>(devmode), length).Size() >= plat::DevModeLayout::kFullSize;
}
