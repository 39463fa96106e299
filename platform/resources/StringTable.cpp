/*
 * Serves user-interface texts from a constant table compiled into the program, found by binary
 * search over their ids. The look-up and the id list read the same array, so nothing has to be
 * initialised or locked first, and several threads may call at once. Texts go out exactly as
 * stored, with placeholders such as %s, %d and %1 still in them; filling these in is left to the
 * caller.
 */
#include "platform/resources/StringTable.h"

#include <algorithm>
#include <iterator>

namespace plat {

namespace {

// One row of the table. Rows may share a text but not an id: "None" stands under 1044, 1316 and
// 2240, so a text can't serve as a key.
struct Entry {
    // Must be greater than the id of the row before. With a repeated id the search would stop at
    // the first of the two rows and the second could not be reached.
    uint32_t id;
    // Points to a string literal, which lives as long as the program, so callers may keep the
    // pointer and must not free it. No row holds null, which leaves null free to mean "no such
    // id".
    const char16_t* text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {63, u"Relative Colorimetric"},
    {314, u"Delete the entry %s (%s) from the phone book?"},
    {342, u"16 pages per sheet"},
    {359, u"Netscape Directory"},
    {367, u"Staple"},
    {533, u"Resolution"},
    {538, u"Delete the group %s from the phone book?"},
    {559, u"Other Directory"},
    {564, u"Private"},
    {582, u"Group"},
    {619, u"Subject:"},
    {632, u"[Windows Login Name]"},
    {713, u"Custom Size"},
    {722, u"1 page per sheet"},
    {759, u"Error"},
    {771, u"name@example.com"},
    {816, u"Paper Type"},
    {938, u"A phone book with the new name exists already. Replace it?"},
    {982, u"Every day"},
    {1004, u"A read-only phone book with the new name exists already. The phone book was not converted."},
    {1021, u"Cloud Printing"},
    {1027, u"%d x %d dots per centimeter"},
    {1044, u"None"},
    {1090, u"Exchange Directory"},
    {1093, u"Business Graphics"},
    {1151, u"Ready"},
    {1161, u"Collated"},
    {1169, u"Secure Print"},
    {1224, u"The document defaults could not be saved to the file."},
    {1231, u"E-mail address"},
    {1232, u"A passcode must have at least 4 characters."},
    {1311, u"Custom (%s)"},
    {1316, u"None"},
    {1349, u"The job was not printed: no passcode was entered."},
    {1366, u"Fax"},
    {1399, u"Sign in with your e-mail address"},
    {1514, u"Automatically Select"},
    {1569, u"Paper Source"},
    {1687, u"%1 g/m\u00B2"},
    {1720, u"Output Quality"},
    {1721, u"All applications except:"},
    {1758, u"The job was not printed: the stored passcode was not confirmed."},
    {1798, u"A group named %s exists already."},
    {1802, u"Stored Passcode"},
    {1817, u"Eco Print"},
    {1838, u"%s x %s in"},
    {1859, u"%s x %s mm"},
    {1860, u"Printer Default"},
    {1872, u"An entry %s with the fax number %s exists already."},
    {1910, u"New Watermark"},
    {1930, u"Env"},
    {2034, u"Delete Recipients"},
    {2045, u"Paper Size"},
    {2096, u"9 pages per sheet"},
    {2143, u"Delete Watermark"},
    {2155, u"Phone Book"},
    {2189, u"Envelope"},
    {2218, u"Printer Auto Select"},
    {2233, u"Absolute Colorimetric"},
    {2240, u"None"},
    {2366, u"Pass code "},
    {2376, u"One-sided"},
    {2412, u"Invalid Entry"},
    {2462, u"The phone book %s could not be opened."},
    {2549, u"-%d"},
    {2565, u"The %s service sent an answer that could not be understood."},
    {2632, u"Voice"},
    {2685, u"Printer Default"},
    {2704, u"User-Defined Size"},
    {2747, u"Color Management"},
    {2778, u"Domino Directory"},
    {2804, u"Watermarks"},
    {2842, u"Applications:"},
    {2879, u"All day"},
    {2881, u"6 pages per sheet"},
    {2899, u"The passcode must be %d to %d characters long."},
    {2913, u"Pages per Sheet"},
    {2926, u"Two-sided (short edge)"},
    {2959, u"Restricted to:"},
    {2976, u"Mixed Sizes"},
    {2983, u"The passcode must be %d characters long."},
    {2995, u"OK"},
    {3035, u"Delete Recipient"},
    {3105, u"Photographs"},
    {3148, u"Duplicate Entry"},
    {3188, u"%d"},
    {3219, u"Active Directory"},
    {3252, u"Collate"},
    {3289, u"4 pages per sheet"},
    {3339, u"System"},
    {3425, u","},
    {3451, u"Two-sided (long edge)"},
    {3457, u"Duplicate Group"},
    {3470, u"From:"},
    {3476, u"Notes:"},
    {3505, u"LAN Fax"},
    {3605, u"Phone Book Full"},
    {3614, u"Duplicate Entry"},
    {3659, u"Copies"},
    {3662, u"Rendering Intent"},
    {3697, u"Device"},
    {3715, u"%d x %d dots per inch"},
    {3757, u"Do you want to delete the selected watermark?"},
    {3758, u"The watermark could not be deleted."},
    {3792, u"."},
    {3808, u"Convert Phone Book"},
    {3858, u"The fax job is not ready to be sent: give it at least one recipient."},
    {3878, u"Allowed:"},
    {4023, u"Delete these %d recipients from the phone book?"},
    {4083, u"Two-sided Printing"},
    {4099, u"ENU"},
    {4128, u"Your administrator has set this option for the printer."},
    {4131, u"NetWare Directory"},
    {4173, u"Public"},
    {4324, u"The phone book is full: it holds at most %d entries and groups."},
    {4332, u"Uncollated"},
    {4336, u"2 pages per sheet"},
    {4539, u"LDAP Authenticated Printing"},
    {4542, u"The job was not printed: no LDAP identity was entered."},
};

}  // namespace

// Binary search without allocation or locking. The result is the table's own text, not a copy.
const char16_t* FindStringResource(uint32_t id, uint16_t) noexcept {
    // Gives the first row whose id is not below the wanted one. This works only while the rows
    // ascend: a new row added at the end instead of in its place could hide itself or others.
    const auto found = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                        [](const Entry& e, uint32_t wanted) { return e.id < wanted; });
    // The row found may be a later one. Id 340 stops at 342 and gives null; id 5000 lies beyond
    // the last row, 4542, and gives the end, which must be tested before the row is read.
    if (found == std::end(kStrings) || found->id != id)
        return nullptr;
    return found->text;
}

// Builds a new vector on each call, which the caller owns. The ascending order comes from the
// table itself; nothing is sorted here.
std::vector<uint32_t> GetStringResourceIds() {
    std::vector<uint32_t> ids;
    for (const Entry& e : kStrings)
        ids.push_back(e.id);
    return ids;
}

}  // namespace plat
