#pragma once
// The user's watermark definitions file ("KvrWmV5.ini" in the user's
// "Kovra" folder; the fax cover sheet's "KvrFaxWmV5.ini" has the same form).
//
// An INI file read and written through UTF8Ini:
//   [General]  NextID=<the id the next new watermark gets>
//   [<id>]     one section per watermark, named by its decimal id, with
//     Name                  the name shown to the user
//     Watermark Type        0 or 1 text, 2 picture
//     Density               1..100 (percent of full colour)
//     XOffset, YOffset      offset from the page centre, in 1/100 inch
//     Version               1
//     Red, Green, Blue      0..255 (text)
//     FontHeight            points
//     FontEsc               angle in tenths of a degree, counter-clockwise
//     FontWeight            100..900
//     FontItalic, FontUnderline, FontStrikeOut   0 or 1
//     FontCharSet           the platform's character-set number
//     FontFaceName          family name
//     Scale                 percent (picture)
//     KvrWmText             the text of a text watermark
//     PicturePath           the JPEG file of a picture watermark
// Id 65537 is a reserved entry outside the numbered list. The readers keep
// the parsed file per path and read it again only when its size or time
// changed or it was replaced.

#include <cstdint>

#include "toolbox/core/CKString.h"

namespace wmkeys {
inline constexpr const char16_t* kGeneral = u"General";
inline constexpr const char16_t* kNextId = u"NextID";
inline constexpr const char16_t* kName = u"Name";
inline constexpr const char16_t* kType = u"Watermark Type";
inline constexpr const char16_t* kDensity = u"Density";
inline constexpr const char16_t* kXOffset = u"XOffset";
inline constexpr const char16_t* kYOffset = u"YOffset";
inline constexpr const char16_t* kVersion = u"Version";
inline constexpr const char16_t* kRed = u"Red";
inline constexpr const char16_t* kGreen = u"Green";
inline constexpr const char16_t* kBlue = u"Blue";
inline constexpr const char16_t* kFontHeight = u"FontHeight";
inline constexpr const char16_t* kFontEsc = u"FontEsc";
inline constexpr const char16_t* kFontWeight = u"FontWeight";
inline constexpr const char16_t* kFontItalic = u"FontItalic";
inline constexpr const char16_t* kFontUnderline = u"FontUnderline";
inline constexpr const char16_t* kFontStrikeOut = u"FontStrikeOut";
inline constexpr const char16_t* kFontCharSet = u"FontCharSet";
inline constexpr const char16_t* kFontFaceName = u"FontFaceName";
inline constexpr const char16_t* kScale = u"Scale";
inline constexpr const char16_t* kText = u"KvrWmText";
inline constexpr const char16_t* kPicturePath = u"PicturePath";
}  // namespace wmkeys

inline constexpr int32_t kReservedWatermarkId = 65537;
inline constexpr int32_t kNoNextWatermark = -2;

// Writes the three stock text watermarks into a definitions file that does
// not exist yet: 1 when written, 0 when the file exists or cannot be made.
int32_t Add3PreExistingWm(const CKString& path);

// The name of watermark `id` into `name` (bufferChars characters, the
// terminating zero included; a longer name is cut) and in `next` the next
// id above it and below "NextID" that names a watermark, or -2.
// 0 (next -2) when `name` or `next` is null or the buffer holds 255
// characters or fewer; else 1, the name empty when there is no such
// watermark and one blank when its name is empty. The file is searched only
// when its "NextID" is above 1 or, for id 65537, when it exists.
int32_t kWmFindWatermark(const CKString& path, int32_t id, char16_t* name, int32_t bufferChars, int32_t* next);

// 1 for a picture watermark, 2 for a text watermark, 0 when there is none
// or its type is neither.
int32_t kWmGetType(const CKString& path, int32_t id);

// Removes watermark `id`: 0 for an empty path, an id below 1 or a file that
// cannot be written; else 1.
int32_t kWmDelete(const CKString& path, int32_t id);

// One key of watermark `id`: the number (as GetPrivateProfileIntW reads it;
// 0 when absent) or the text (empty when absent).
int32_t kWmGetIntFromIni(const CKString& path, int32_t id, const CKString& key);
CKString kWmGetStrFromIni(const CKString& path, int32_t id, const CKString& key);
