// The forms: the built-in paper sizes and the forms added to the spooler.

#include "platform/spooler/SpoolerStore.h"
#include "platform/win/Text.h"

namespace plat::spooler_detail {

namespace {

// Supplies the paper forms from two sources: a table built into the program, and user forms kept
// as binary registry values below the print root, each under its form name. The two listing
// functions append to a list the caller owns, so one list can take both. Storing and deleting work
// on the registry alone and leave the table as it is. The encoder and decoder share one 28-byte
// layout and must change together, or stored forms would fail to decode and drop out of the list.
struct BuiltInForm {
    const char16_t* name;
    // Inch sizes stay exact in this unit: Letter is 8.5 inches wide, 8.5 * 25.4 = 215.9 mm, held
    // as 215900.
    int32_t width;   // thousandths of a millimetre
    int32_t height;
};

// The platform's paper sizes in their numbering (1 to 118); 48 and 49 are
// reserved numbers that hold a place.
constexpr BuiltInForm kBuiltInForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"C size sheet", 431800, 558800},
    {u"D size sheet", 558800, 863600},
    {u"E size sheet", 863600, 1117600},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"US Std Fanfold", 377825, 279400},
    {u"German Std Fanfold", 215900, 304800},
    {u"German Legal Fanfold", 215900, 330200},
    {u"B4 (ISO)", 250000, 353000},
    {u"Japanese Postcard", 100000, 148000},
    {u"9x11", 228600, 279400},
    {u"10x11", 254000, 279400},
    {u"15x11", 381000, 279400},
    {u"Envelope Invite", 220000, 220000},
    {u"Reserved48", 1, 1},
    {u"Reserved49", 1, 1},
    {u"Letter Extra", 241300, 304800},
    {u"Legal Extra", 241300, 381000},
    {u"Tabloid Extra", 296926, 457200},
    {u"A4 Extra", 235458, 322326},
    {u"Letter Transverse", 210185, 279400},
    {u"A4 Transverse", 210000, 297000},
    {u"Letter Extra Transverse", 241300, 304800},
    {u"Super A", 227000, 356000},
    {u"Super B", 305000, 487000},
    {u"Letter Plus", 215900, 322326},
    {u"A4 Plus", 210000, 330000},
    {u"A5 Transverse", 148000, 210000},
    {u"B5 (JIS) Transverse", 182000, 257000},
    {u"A3 Extra", 322000, 445000},
    {u"A5 Extra", 174000, 235000},
    {u"B5 (ISO) Extra", 201000, 276000},
    {u"A2", 420000, 594000},
    {u"A3 Transverse", 297000, 420000},
    {u"A3 Extra Transverse", 322000, 445000},
    {u"Japanese Double Postcard", 200000, 148000},
    {u"A6", 105000, 148000},
    {u"Japanese Envelope Kaku #2", 240000, 332000},
    {u"Japanese Envelope Kaku #3", 216000, 277000},
    {u"Japanese Envelope Chou #3", 120000, 235000},
    {u"Japanese Envelope Chou #4", 90000, 205000},
    {u"Letter Rotated", 279400, 215900},
    {u"A3 Rotated", 420000, 297000},
    {u"A4 Rotated", 297000, 210000},
    {u"A5 Rotated", 210000, 148000},
    {u"B4 (JIS) Rotated", 364000, 257000},
    {u"B5 (JIS) Rotated", 257000, 182000},
    {u"Japanese Postcard Rotated", 148000, 100000},
    {u"Double Japan Postcard Rotated", 148000, 200000},
    {u"A6 Rotated", 148000, 105000},
    {u"Japan Envelope Kaku #2 Rotated", 332000, 240000},
    {u"Japan Envelope Kaku #3 Rotated", 277000, 216000},
    {u"Japan Envelope Chou #3 Rotated", 235000, 120000},
    {u"Japan Envelope Chou #4 Rotated", 205000, 90000},
    {u"B6 (JIS)", 128000, 182000},
    {u"B6 (JIS) Rotated", 182000, 128000},
    {u"12x11", 304800, 279400},
    {u"Japan Envelope You #4", 105000, 235000},
    {u"Japan Envelope You #4 Rotated", 235000, 105000},
    {u"PRC 16K", 146000, 215000},
    {u"PRC 32K", 97000, 151000},
    {u"PRC 32K(Big)", 97000, 151000},
    {u"PRC Envelope #1", 102000, 165000},
    {u"PRC Envelope #2", 102000, 176000},
    {u"PRC Envelope #3", 125000, 176000},
    {u"PRC Envelope #4", 110000, 208000},
    {u"PRC Envelope #5", 110000, 220000},
    {u"PRC Envelope #6", 120000, 230000},
    {u"PRC Envelope #7", 160000, 230000},
    {u"PRC Envelope #8", 120000, 309000},
    {u"PRC Envelope #9", 229000, 324000},
    {u"PRC Envelope #10", 324000, 458000},
    {u"PRC 16K Rotated", 215000, 146000},
    {u"PRC 32K Rotated", 151000, 97000},
    {u"PRC 32K(Big) Rotated", 151000, 97000},
    {u"PRC Envelope #1 Rotated", 165000, 102000},
    {u"PRC Envelope #2 Rotated", 176000, 102000},
    {u"PRC Envelope #3 Rotated", 176000, 125000},
    {u"PRC Envelope #4 Rotated", 208000, 110000},
    {u"PRC Envelope #5 Rotated", 220000, 110000},
    {u"PRC Envelope #6 Rotated", 230000, 120000},
    {u"PRC Envelope #7 Rotated", 230000, 160000},
    {u"PRC Envelope #8 Rotated", 309000, 120000},
    {u"PRC Envelope #9 Rotated", 324000, 229000},
    {u"PRC Envelope #10 Rotated", 458000, 324000},
};
// A form's number is its index plus one: Letter at index 0 is 1, A4 at index 8 is 9. A row added
// or dropped in the middle would shift every number after it, and this check stops the build when
// the count changes.
static_assert(sizeof(kBuiltInForms) / sizeof(kBuiltInForms[0]) == 118);

std::u16string FormsPath() { return PrintRootPath() + u"\\Forms"; }

// A stored form: width, height, left, top, right, bottom, flags (seven
// 32-bit little-endian numbers).
std::vector<uint8_t> EncodeForm(const FormInfo& f) {
    std::vector<uint8_t> b;
    // The casts give the braced list one element type, which it needs, and keep the bits of a
    // negative number. Each number goes out lowest byte first: 215900 is 0x00034B5C and becomes 5C
    // 4B 03 00.
    for (uint32_t v : {uint32_t(f.width), uint32_t(f.height), uint32_t(f.left), uint32_t(f.top), uint32_t(f.right),
                       uint32_t(f.bottom), f.flags})
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return b;
}

// Fills the sizes and flags but not the name, which AppendUserForms has already taken from the
// registry value. On false, f may be partly overwritten, so the caller has to drop it.
bool DecodeForm(const std::vector<uint8_t>& b, FormInfo& f) {
    // Seven numbers of four bytes make 28. The check comes first because the loop below indexes
    // all 28 bytes.
    if (b.size() != 28) return false;
    uint32_t v[7];
    for (int k = 0; k < 7; ++k)
        v[k] = uint32_t(b[4 * k]) | uint32_t(b[4 * k + 1]) << 8 | uint32_t(b[4 * k + 2]) << 16 |
               uint32_t(b[4 * k + 3]) << 24;
    f.width = int32_t(v[0]);
    f.height = int32_t(v[1]);
    f.left = int32_t(v[2]);
    f.top = int32_t(v[3]);
    f.right = int32_t(v[4]);
    f.bottom = int32_t(v[5]);
    // Whatever is not FORM_PRINTER is read as FORM_USER, so a stored value cannot present itself
    // as FORM_BUILTIN.
    f.flags = v[6] == FORM_PRINTER ? FORM_PRINTER : FORM_USER;
    // The bytes were read unsigned and then cast, so FF FF FF FF becomes -1 and is refused here
    // along with zero.
    return f.width > 0 && f.height > 0;
}

}  // namespace

// Appends in table order without clearing out. The forms start at out[0] only if the caller passes
// an empty list.
void AppendBuiltInForms(std::vector<FormInfo>& out) {
    // The printable area is the whole sheet: it starts at 0, 0 and ends at the width and height.
    // For A4 that gives right 210000 and bottom 297000.
    for (const BuiltInForm& b : kBuiltInForms)
        out.push_back(FormInfo{FORM_BUILTIN, b.name, b.width, b.height, 0, 0, b.width, b.height});
}

// Compares without regard to case, so "a4" finds "A4". The reserved rows of the table count as
// names too.
bool IsBuiltInFormName(std::u16string_view name) {
    for (const BuiltInForm& b : kBuiltInForms)
        if (EqualsNoCase(name, b.name)) return true;
    return false;
}

// Appends to out without clearing it. When it returns an error midway, the forms decoded up to
// then are already in the list.
uint32_t AppendUserForms(std::vector<FormInfo>& out) {
    RegKey forms;
    const uint32_t rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, FormsPath(), 0, KEY_READ, forms.put());
    // The key first appears when StoreUserForm creates it, so its absence means there are no user
    // forms and is not an error.
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    for (uint32_t i = 0;; ++i) {
        // Declared inside the loop because f is moved into the list; each round needs a fresh one.
        FormInfo f;
        uint32_t type = REG_NONE;
        std::vector<uint8_t> data;
        const uint32_t r = RegEnumValue(forms.get(), i, &f.name, &type, &data);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) return r;
        // A damaged entry is left out.
        if (type == REG_BINARY && DecodeForm(data, f)) out.push_back(std::move(f));
    }
    return ERROR_SUCCESS;
}

// Adds a form or replaces one, as replace says; the two cases never turn into each other. The name
// is compared with the stored forms here, not with the built-in table.
uint32_t StoreUserForm(const FormInfo& form, bool replace) {
    RegKey forms;
    uint32_t rc = RegCreateKeyEx(HKEY_LOCAL_MACHINE, FormsPath(), 0, KEY_ALL_ACCESS, forms.put());
    if (rc != ERROR_SUCCESS) return rc;
    // Null type and data ask just whether the value is there, so a value that would not decode
    // still counts as existing.
    const bool exists = RegQueryValue(forms.get(), form.name, nullptr, nullptr) == ERROR_SUCCESS;
    if (exists && !replace) return ERROR_FILE_EXISTS;
    if (!exists && replace) return ERROR_INVALID_FORM_NAME;
    return WriteBinary(forms.get(), form.name, EncodeForm(form));
}

// With no Forms key there can be no such form, so a missing key and a missing value both come back
// as ERROR_INVALID_FORM_NAME. Other registry errors pass through unchanged.
uint32_t DeleteUserForm(std::u16string_view name) {
    RegKey forms;
    const uint32_t rc = RegOpenKeyEx(HKEY_LOCAL_MACHINE, FormsPath(), 0, KEY_ALL_ACCESS, forms.put());
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_INVALID_FORM_NAME;
    if (rc != ERROR_SUCCESS) return rc;
    const uint32_t r = RegDeleteValue(forms.get(), std::u16string(name));
    return r == ERROR_FILE_NOT_FOUND ? ERROR_INVALID_FORM_NAME : r;
}

}  // namespace plat::spooler_detail

namespace plat {
// The same 118 that the static_assert holds the table to; the two numbers have to change together.
size_t GetBuiltInFormCount() noexcept { return 118; }
}  // namespace plat
