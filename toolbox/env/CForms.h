#pragma once
// CForms: the forms table of a printer, one KVR_FORM_INFO record per form,
// numbered from 1 in the spooler's order (the built-in paper sizes 1 to 118
// first, then the forms that were added).
//
// KVR_FORM_INFO is 292 bytes, little-endian, written field by field:
//   0   flags (u32: FORM_USER 0, FORM_BUILTIN 1, FORM_PRINTER 2)
//   4   name: 128 UTF-16 units, zero-terminated (at most 127 units kept),
//       zero-filled after the terminator
//   260 width, 264 height (i32, thousandths of a millimetre)
//   268 left, 272 top, 276 right, 280 bottom: the imageable area (i32)
//   284 the form's number in the table (u32, from 1)
//   288 reserved, 0 (u32)

#include <cstdint>
#include <vector>

#include "platform/spooler/Spooler.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

struct KVR_FORM_INFO {
    static constexpr uint32_t kRecordSize = 292;
    static constexpr uint32_t kNameUnits = 128;

    uint32_t flags = 0;
    CKString name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t number = 0;

    // The 292 bytes of the record.
    void AppendTo(ByteBuffer& out) const;
};

class CForms {
public:
    // Reads the printer's forms now (loadNow) or on first use.
    CForms(plat::PrinterHandle printer, bool loadNow);
    virtual ~CForms();

    uint32_t GetNumForms();
    // The form of the number (from 1) or of the name (any case); null when
    // there is none.
    const KVR_FORM_INFO* GetFormW(uint32_t number);
    const KVR_FORM_INFO* GetFormW(const CKString& name);
    // Adds a form (level 1) to the printer and to this table; false (the
    // spooler's error in the last error) when the spooler refuses.
    bool AddFormW(plat::PrinterHandle printer, const plat::FormInfo& form);
    // The records of all forms, in order (GetNumForms * 292 bytes).
    ByteBuffer GetFormRecordBytes();

private:
    void Load();
    void Append(const plat::FormInfo& form);

    plat::PrinterHandle m_hPrinter;
    bool m_bLoaded = false;
    std::vector<KVR_FORM_INFO> m_vForms;
};
