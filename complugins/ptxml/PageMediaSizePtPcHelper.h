#pragma once
// PageMediaSizePtPcHelper: the paper records of a printer as print-schema
// "PageMediaSize" options.
//
// Option names. A custom record is "CustomMediaSize", or "PSCustomMediaSize"
// for PostScript printers (public keywords). A named paper takes the public
// keyword of its page-size dictionary entry (its value, else the entry of its
// size); a paper without one takes the data-model name of its value, or
// "Paper" + its paper number, in the private keywords namespace.
//
// Tickets. A named paper is written with the integer scored properties
// "MediaSizeWidth" and "MediaSizeHeight" (microns); a custom size refers to
// parameters ("PageMediaSizeMediaSizeWidth"/"...Height", PostScript:
// "PageMediaSizePSWidth"/"...Height" with zero offsets and orientation)
// whose parameter inits at the root carry the size.

#include <cstdint>
#include <vector>

#include "complugins/ptxml/PrintTicketXmlDocument.h"
#include "toolbox/core/CKString.h"

class PageSizeDictionary;

// One paper of the printer as the forms query lists it (152 bytes,
// little-endian): paper number, form number, width and length in tenths of
// a millimetre, the data-model media-size value, the units value, the
// page-size type and a NUL-ended name of 64 UTF-16 units.
struct _tag_FormsInfoRec {
    static constexpr size_t kSize = 152;
    static constexpr size_t kNameChars = 64;
    static constexpr uint16_t kCustomPaperNumber = 256;  // DMPAPER_USER

    uint16_t paperNumber = 0;
    uint16_t formNumber = 0;
    int32_t width = 0;
    int32_t length = 0;
    int32_t mediaSizeValue = 0;
    int32_t unitsValue = 0;
    int32_t pageSizeType = 0;
    char16_t name[kNameChars] = {};

    // The record in bytes (at least kSize of them); the name always ends
    // with a NUL inside its field.
    static _tag_FormsInfoRec FromBytes(const uint8_t* bytes);
    CKString GetName() const;
};
using FormsInfoRec = _tag_FormsInfoRec;

class PageMediaSizePtPcHelper {
public:
    // The scored properties of a custom size and the parameters they refer
    // to: PostScript width, height, the two offsets and the orientation;
    // otherwise width and height.
    struct CustomSizeParameter {
        const char16_t* property;
        const char16_t* parameter;
    };
    static const std::vector<CustomSizeParameter>& GetCustomSizeParameters(bool postScript);

    // The papers that may appear in tickets: the custom record and every
    // named paper with both sides above 0, in the given order.
    static std::vector<FormsInfoRec> FilterPaperSizeListForPrintTicket(const std::vector<FormsInfoRec>& papers);

    // The option name of a paper and its namespace (above).
    static HRESULT GetMsPageMediaSizeOptionName(bool custom, bool postScript, PageSizeDictionary& dictionary,
                                                const FormsInfoRec& paper, CKString& name,
                                                MsPrintTicketNamespacesEnum& ns);

    // Replaces the ticket's "PageMediaSize" (and the custom-size parameter
    // inits) by the paper's option.
    static HRESULT AddOrReplacePageMediaSize(PrintTicketXmlDocument& ticket, bool postScript,
                                             PageSizeDictionary& dictionary, const FormsInfoRec& paper);
};
