#pragma once
// The string resources of the localised text library and of the product
// texts: one table of texts by resource id.
//
// The table holds English (United States, language 0x0409) texts only;
// asking for another language gives the English text, as a text library
// without that language's strings would. Ids without a text give null.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

inline constexpr uint16_t kStringTableLanguage = 0x0409;

const char16_t* FindStringResource(uint32_t id, uint16_t languageId = kStringTableLanguage) noexcept;
// Every id of the table in ascending order.
std::vector<uint32_t> GetStringResourceIds();

}  // namespace plat
