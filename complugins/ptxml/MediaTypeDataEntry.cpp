/*
 * Turns a media type value of the data model into the names and properties that describe it in the
 * print schema. The model's own value name is the starting point; a fixed table then replaces the
 * option name where a public keyword exists and fills in properties such as coating or recycling.
 */
#include "complugins/ptxml/MediaTypeDataEntry.h"

#include "modellib/datamodel/ValueId.h"

namespace {

// One table row. A null option means that there is no public keyword, and a null property is
// passed on as an empty string.
struct Mapping {
    int32_t value;
    const char16_t* option;
    const char16_t* backCoating;
    const char16_t* frontCoating;
    const char16_t* material;
    const char16_t* prePrinted;
    const char16_t* prePunched;
    const char16_t* recycled;
};

// Media types with a public keyword, and the private ones whose properties
// say what they are.
constexpr Mapping kMappings[] = {
    {5001, u"AutoSelect", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6800, u"Plain", u"None", u"None", nullptr, u"False", u"False", u"False"},
    {6801, u"Transparency", nullptr, nullptr, u"Transparency", nullptr, nullptr, nullptr},
    {6802, u"TabStockFull", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6803, u"TabStockPreCut", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6805, u"Label", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6806, u"EnvelopePlain", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6808, u"Bond", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6820, nullptr, nullptr, u"Glossy", nullptr, nullptr, nullptr, nullptr},
    {6821, u"Stationery", nullptr, nullptr, nullptr, u"True", nullptr, nullptr},
    {6822, u"CardStock", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6825, u"Photographic", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {6833, nullptr, nullptr, nullptr, nullptr, nullptr, u"True", nullptr},
    {6834, nullptr, nullptr, nullptr, nullptr, u"True", nullptr, nullptr},
    {6839, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, u"True"},
};

// Keeps null away from the string constructor, since most table cells are null.
CKString Text(const char16_t* text) { return text ? CKString(text) : CKString(); }

}  // namespace

// Values outside the table are valid input and keep the model's name. 6800 becomes the public
// "Plain", while 6820 keeps its model name and gains a glossy front coating.
MediaTypeDataEntry MediaTypeDataEntry::GetMediaTypeAndPrintSchemaMappings(int32_t value) {
    MediaTypeDataEntry entry;
    entry.value = value;
    const CKString name = ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetValueName();
    entry.displayName = name;
    entry.optionName = name;
    for (const Mapping& m : kMappings) {
        if (m.value != value)
            continue;
        // Without a keyword the row adds properties alone, and the entry is not marked public.
        if (m.option) {
            entry.optionName = m.option;
            entry.isPublic = true;
        }
        entry.backCoating = Text(m.backCoating);
        entry.frontCoating = Text(m.frontCoating);
        entry.material = Text(m.material);
        entry.prePrinted = Text(m.prePrinted);
        entry.prePunched = Text(m.prePunched);
        entry.recycled = Text(m.recycled);
        break;
    }
    // An option needs a name, so a value that has neither a keyword nor a model name gets one from
    // its number: 9999 would become "MediaType9999". The display name stays empty.
    if (entry.optionName.IsEmpty())
        entry.optionName.Format(u"MediaType%d", value);
    return entry;
}
