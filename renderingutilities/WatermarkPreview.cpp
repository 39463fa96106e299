/*
 * Turns the paper's size and the target rectangle into one scale, dots per point, and applies it
 * to the font height and both offsets, so text and placement shrink together. The definitions file
 * is read anew by key on each call, and nothing is kept between calls.
 */
#include "renderingutilities/WatermarkPreview.h"

#include <algorithm>
#include <cmath>

#include "renderingutilities/WatermarkDefinitions.h"

int32_t kWmDrawPreview(HDC dc, plat::PrinterHandle, const plat::RECT& rect, SIZE paper, plat::RECT* drawn, int32_t id,
                       uint32_t, const CKString& path) {
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Type 2 is text. Testing the sizes here also keeps the divisions below away from zero.
    if (!dc || width <= 0 || height <= 0 || paper.cx <= 0 || paper.cy <= 0 || kWmGetType(path, id) != 2)
        return 0;
    const CKString text = kWmGetStrFromIni(path, id, CKString(wmkeys::kText));
    if (text.IsEmpty())
        return 0;
    // Dots of the rectangle per point of the paper (the smaller of the two
    // directions, so that the page fits).
    const double paperWidthPoints = paper.cx / 254.0 * 72.0, paperHeightPoints = paper.cy / 254.0 * 72.0;
    // Letter paper, 2159 x 2794, is 612 x 792 points; in a 306 x 396 rectangle both ratios are
    // 0.5.
    const double scale = std::min(width / paperWidthPoints, height / paperHeightPoints);
    // A missing height reads as 0 and becomes 1 point.
    const int32_t points = std::clamp(kWmGetIntFromIni(path, id, CKString(wmkeys::kFontHeight)), 1, 400);
    const int32_t weight = std::clamp(kWmGetIntFromIni(path, id, CKString(wmkeys::kFontWeight)), 0, 1000);
    CKString face = kWmGetStrFromIni(path, id, CKString(wmkeys::kFontFaceName));
    if (face.IsEmpty())
        face = CKString(u"Arial");
    const int32_t em = std::max(1, static_cast<int32_t>(std::lround(points * scale)));
    HFONT font = plat::CreateFontW(-em, weight, std::u16string(face.View()));
    HFONT old = plat::SelectObject(dc, font);
    const std::u16string_view run = text.View().substr(0, 255);
    plat::RECT measured{0, 0, 0, 0};
    plat::DrawTextW(dc, run.data(), static_cast<int32_t>(run.size()), &measured, plat::DT_CALCRECT);
    // An offset of 100 is 72 points, so 36 dots at scale 0.5.
    const int32_t dx = static_cast<int32_t>(
        std::lround(kWmGetIntFromIni(path, id, CKString(wmkeys::kXOffset)) / 100.0 * 72.0 * scale));
    const int32_t dy = static_cast<int32_t>(
        std::lround(kWmGetIntFromIni(path, id, CKString(wmkeys::kYOffset)) / 100.0 * 72.0 * scale));
    const int32_t cx = rect.left + width / 2 + dx, cy = rect.top + height / 2 + dy;
    const int32_t w = measured.right - measured.left, h = measured.bottom - measured.top;
    // Adding the full w and h to the near edge keeps the measured size when it is odd.
    plat::RECT place{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    plat::DrawTextW(dc, run.data(), static_cast<int32_t>(run.size()), &place, plat::DT_NOCLIP);
    // The context gets its old font back first, so the deleted one is no longer selected.
    plat::SelectObject(dc, old);
    plat::DeleteObject(font);
    if (drawn)
        *drawn = place;
    return 1;
}
