#pragma once
// The imageable area of a paper size: the margins the printer cannot print
// on, from the product's margin file (its "PostScript" section), else the
// printer's custom-size margins. All lengths in thousandths of a
// millimetre.
//
// A section entry reads "<width>x<length>=<llx> <lly> <urx> <ury>" in
// points ('x' and '=' count as blanks; the first six numbers are taken); an
// entry with fewer than six numbers, a non-number among them or a width or
// length that is not positive is skipped.

#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class ProductData;

struct ImageableAreaRecord {
    int32_t width;
    int32_t length;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// The records of a section's "key=value" lines, those that fit into the
// 8192-byte buffer the section is read into.
std::vector<ImageableAreaRecord> ParseImageableAreaSection(const std::vector<CKString>& lines);

// The margins of the record for the paper (compared in whole millimetres):
// the last of equal size; for a paper of 176 x 250 mm the one with the
// largest margins when the paper id is the B5 envelope (34), else the one
// with the smallest (the first of equals). False when none matches.
bool ChooseImageableArea(const std::vector<ImageableAreaRecord>& records, int16_t paperId, int32_t paperWidth,
                         int32_t paperLength, int32_t margins[4]);

// Left, top, right, bottom margins of the paper: the product's margin file,
// else the printer's custom-size margin settings, else the page-size
// dictionary's default margins.
void GetImageableAreaForPaper(ProductData* productData, PrinterHandle printer, int16_t paperId, int32_t paperWidth,
                              int32_t paperLength, int32_t margins[4]);

// A public devmode is given and its dmSize is at least 220.
bool IsFullSizePublicDevmode(const uint8_t* devmode, size_t length);
