#pragma once
// The watermark of a job in the printer's language, as a PDLMACRO list for
// the render side, and its preview.
//
// PDLMACRO list, little-endian:
//   u32 size of the whole list in bytes
//   u32 unused (0)
//   3 x (u32 offset, u32 length) of parts A, B and C, offsets from the start
//   of the list; then the bytes of A, B and C in that order.
// A draws the watermark on the page; B comes before it and C after it and
// keep it from changing the page's own state.
//
// PostScript (flag 0x4): text is shown with the watermark's font, centred on
// the page and turned by its angle; a picture is drawn as a grey image.
// PCL 5 and PCL XL: the watermark is rasterised at 300 dpi (text with
// FreeType from the font fontconfig finds, pictures from their JPEG file),
// given the density, passed through the TRC and screened with the halftone
// threshold matrix (a 4 x 4 ordered dither without one); PCL 5 as raster
// graphics, PCL XL as an image.
//
// The flag word (the bits this library acts on): 0x4 PostScript output;
// 0x1000 landscape and 0x2000 rotated landscape turn the watermark by a
// further 90 and -90 degrees. The page position comes from the devmode's
// paper size (tenths of a millimetre), Letter when it has none.
//
// Outside input is bounded: a text is cut at 255 characters, a picture is
// read only from a regular file of at most 16 MiB whose image is at most
// 4096 x 4096 pixels, and a raster is at most 4096 x 4096 dots.

#include <cstddef>
#include <cstdint>

#include "platform/gdi/DeviceContext.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/GlobalCaches.h"

class ProductData;

namespace wmpdl {
inline constexpr uint32_t kFlagPostScript = 0x4;
inline constexpr uint32_t kFlagLandscape = 0x1000;
inline constexpr uint32_t kFlagRotatedLandscape = 0x2000;
inline constexpr uint32_t kPdlPclXl = 0x40;
inline constexpr uint32_t kPdlPcl5 = 0x80;
inline constexpr uint32_t kPdlPostScript = 0x200;
inline constexpr size_t kHeaderSize = 32;
}  // namespace wmpdl

// The watermark `id` of the definitions file for the job; null when there
// is none to draw (no such watermark, no output language, an unreadable
// picture or font). Free it with Gen5kGenerateWmPDLCleanup.
uint8_t* Gen5kGenerateWmPDL(HDC deviceContext, const uint8_t* devmode, size_t devmodeLength,
                            const CKString& printerName, const CKString& definitionsPath, int32_t id,
                            int32_t scalePercent, uint32_t flags, uint32_t pdlFlags, SIZE halftoneSize,
                            const ByteBuffer& halftone, const ByteBuffer& trc, ProductData* productData,
                            bool privateAttributesPresent);
void Gen5kGenerateWmPDLCleanup(uint8_t* list);

// A rectangle on a device context, in its units.
struct WmPreviewRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Draws watermark `id` of the definitions file on the preview of a page:
// `page` is where the page is shown on the context, `paper` the page's size
// in tenths of a millimetre (Letter for a size of 0). The text (font, height
// and colour lightened by the density, turned by its angle and the flags'
// landscape bits) or the picture (its scaled size, in the density's grey) is
// placed at the page's centre moved by the watermark's offsets, all scaled
// from the page to `page`, and recorded on the context. `printer` and
// `drawn` are not used. 1 when drawn; 0 for no context, an empty page
// rectangle, no such watermark or an unreadable picture.
int32_t kWmDrawPreview(HDC deviceContext, void* printer, const WmPreviewRect& page, SIZE paper,
                       WmPreviewRect* drawn, int32_t id, uint32_t flags, const CKString& definitionsPath);

// The size field of a list (0 for null).
uint32_t GetPdlMacroListSize(const uint8_t* list);
