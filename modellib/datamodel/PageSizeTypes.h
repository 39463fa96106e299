#pragma once
// The kinds of page size (DataModelIds::PageSizeTypeEnum) and the keywords
// by which the constraint rules name them.
//
// 25001 to 25008 are kinds of single entries; 25009 to 25012 name groups of
// kinds in the constraint rules ("any custom size" is 25003, 25007 and 25005).
// The numbers are stored in saved settings: never change one.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace DataModelIds {

enum PageSizeTypeEnum : int32_t {
    PAGE_SIZE_TYPE_KOVRA_STANDARD = 25001,          // built-in sheet sizes
    PAGE_SIZE_TYPE_KOVRA_ENVELOPE = 25002,          // built-in envelopes
    PAGE_SIZE_TYPE_KOVRA_CUSTOM = 25003,            // the user's custom sizes
    PAGE_SIZE_TYPE_MS_STANDARD = 25004,
    PAGE_SIZE_TYPE_MS_CUSTOM = 25005,
    PAGE_SIZE_TYPE_PRIVATE = 25006,                 // the custom-size placeholder
    PAGE_SIZE_TYPE_TRANSIENT = 25007,
    PAGE_SIZE_TYPE_MS_DEVICE_CAPABILITIES = 25008,
    PAGE_SIZE_TYPE_ANY_CUSTOM = 25009,              // group: 25003, 25007, 25005
    PAGE_SIZE_TYPE_ANY_KOVRA_NAMED = 25010,         // group
    PAGE_SIZE_TYPE_ANY_KOVRA_OR_MS_NAMED = 25011,   // group
    PAGE_SIZE_TYPE_ANY_STANDARD_SIZE = 25012,       // group
};

inline constexpr PageSizeTypeEnum kFirstPageSizeType = PAGE_SIZE_TYPE_KOVRA_STANDARD;
inline constexpr PageSizeTypeEnum kLastPageSizeType = PAGE_SIZE_TYPE_ANY_STANDARD_SIZE;

// The keyword of a page-size type, in table order of the numbers.
inline constexpr const char16_t* kPageSizeTypeKeywords[] = {
    u"page-size-type-kovra-standard",
    u"page-size-type-kovra-envelope",
    u"page-size-type-kovra-custom",
    u"page-size-type-ms-standard",
    u"page-size-type-ms-custom",
    u"page-size-type-private",
    u"page-size-type-transient",
    u"page-size-type-ms-device-capabilities",
    u"page-size-type-any-custom",
    u"page-size-type-any-kovra-named",
    u"page-size-type-any-kovra-or-ms-named",
    u"page-size-type-any-standard-size",
};
static_assert(sizeof(kPageSizeTypeKeywords) / sizeof(kPageSizeTypeKeywords[0]) ==
              kLastPageSizeType - kFirstPageSizeType + 1);

// The keyword of the type, or "UNKNOWN!" for a number that is none.
constexpr const char16_t* GetPageSizeTypeKeyword(int32_t type) noexcept
{
    return type >= kFirstPageSizeType && type <= kLastPageSizeType ? kPageSizeTypeKeywords[type - kFirstPageSizeType]
                                                                   : u"UNKNOWN!";
}

// The type a keyword names (exact, case-sensitive comparison); false when
// the text is no keyword.
constexpr bool GetPageSizeTypeFromKeyword(std::u16string_view keyword, PageSizeTypeEnum& type) noexcept
{
    for (int32_t i = 0; i <= kLastPageSizeType - kFirstPageSizeType; ++i) {
        if (keyword == kPageSizeTypeKeywords[i]) {
            type = static_cast<PageSizeTypeEnum>(kFirstPageSizeType + i);
            return true;
        }
    }
    return false;
}

// The kinds that stand for sizes made by the user or at run time: 25003,
// 25007 and 25005.
constexpr bool IsCustomPageSizeType(int32_t type) noexcept
{
    return type == PAGE_SIZE_TYPE_KOVRA_CUSTOM || type == PAGE_SIZE_TYPE_TRANSIENT || type == PAGE_SIZE_TYPE_MS_CUSTOM;
}

} // namespace DataModelIds
