#pragma once
// _tag_InputBinRec: one input bin of the printer as the bin capability
// group stores it and the tray mapping hands it around: the platform bin
// number, the data-model tray value number and the bin's display name.
// In memory only; the stored form (56 bytes: WORD bin, WORD 0, tray, 24
// UTF-16 characters) is written field by field by its owners.

#include <cstdint>

struct _tag_InputBinRec {
    uint32_t bin = 0;          // platform bin number (DMBIN_*, 256 and up for the driver's own)
    int32_t trayValue = 0;     // value number of the tray in the data model
    char16_t name[24] = {};    // NUL-terminated within the field
};

static_assert(sizeof(_tag_InputBinRec) == 56, "one stored bin record");
