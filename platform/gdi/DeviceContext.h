#pragma once
// Device contexts of the print system: a stand-in HDC per printer and the
// escapes sent to it.
//
// CreateDCW gives a new device context of a printer; the side that renders
// for it (the core driver's rendering plug-in, or our emulation of it)
// registers an escape handler for the context, and ExtEscape hands each
// escape to that handler. A context without a handler, or an escape the
// handler does not know, answers 0 ("not supported"), a context that is not
// one of ours answers -1, as the platform's ExtEscape does.
//
// The buffers are the caller's: the handler gets the input bytes and the
// output room with their sizes and must stay inside them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#ifndef KOVRA_HDC_DEFINED
#define KOVRA_HDC_DEFINED
struct HDC__;
using HDC = HDC__*;
#endif

namespace plat {

// (escape, input, input size, output, output size) -> the escape's result.
using EscapeHandler =
    std::function<int32_t(uint32_t escape, const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize)>;

// A device context of the printer; null for an empty name.
HDC CreateDCW(const std::u16string& printerName);
// A device context the driver's plug-in makes for a job of its own (the fax
// cover sheet): the render side trusts such a context with the internal-job
// mark, which it refuses from an application's context.
HDC CreatePluginDCW(const std::u16string& printerName);
// Whether the context was made by CreatePluginDCW.
bool IsPluginDeviceContext(HDC dc);
// Ends the context and drops its handler; false for an unknown one.
bool DeleteDC(HDC dc);
// The printer the context was made for; empty for an unknown context.
std::u16string GetDeviceContextPrinter(HDC dc);
// Registers (or, with an empty handler, removes) the context's escape
// handler; false for an unknown context.
bool SetEscapeHandler(HDC dc, EscapeHandler handler);
// Sends the escape. Negative sizes and a missing buffer with a non-zero size
// are refused (-1).
int32_t ExtEscape(HDC dc, uint32_t escape, int32_t inSize, const void* in, int32_t outSize, void* out);

// What has been drawn on a context (previews), in the order drawn, in the
// context's units.
struct DrawnItem {
    enum class Kind { kText, kImage };
    Kind kind = Kind::kText;
    int32_t x = 0, y = 0;           // the centre
    int32_t width = 0, height = 0;  // an image's size; a text's character height
    int32_t angle = 0;              // tenths of a degree, counter-clockwise
    uint32_t color = 0;             // 0x00BBGGRR
    std::u16string text;
    std::u16string font;
    bool bold = false;
    bool italic = false;
};
// Adds an item to the context's recording; false for an unknown context.
bool RecordDrawing(HDC dc, DrawnItem item);
// The recording so far, which then starts again empty.
std::vector<DrawnItem> TakeDrawing(HDC dc);

}  // namespace plat
