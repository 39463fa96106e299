#pragma once
// The preview of a watermark on a device context: the page of the given
// paper shrunk into a rectangle, and the watermark where the page would
// show it.
//
// A text watermark's text is drawn in its face and weight, its height
// scaled from points on the paper to the rectangle, centred on the
// rectangle's centre moved by the watermark's offsets (1/100 inch on the
// paper; y grows downwards). The stand-in's text is never turned: the angle
// is not shown. A picture watermark is not drawn.

#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/GlobalCaches.h"
#include "platform/spooler/Spooler.h"

// 1 when the watermark was drawn (its bounds in `drawn` when given), else 0
// (no such text watermark, an empty rectangle or paper, an empty text).
int32_t kWmDrawPreview(HDC deviceContext, plat::PrinterHandle printer, const plat::RECT& rect, SIZE paper,
                       plat::RECT* drawn, int32_t id, uint32_t flags, const CKString& definitionsPath);
