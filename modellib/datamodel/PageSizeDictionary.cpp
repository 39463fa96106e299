/*
 * Keeps a set of page sizes: a built-in table, the user's custom sizes from the registry, and
 * sizes added later. The constructor looks for the cheapest source first: a store left by an
 * earlier dictionary of the same thread, then a copy of the thread's kept dictionary, then a full
 * build, which may start from built-in sizes another thread offered. Look-ups go through indexes
 * by value, sides, type, id and names. Changes to an entry are made on a copy that is put back
 * through the dictionary, so the indexes follow. The destructor leaves a store that was at most
 * added to for the thread's next dictionary.
 */
#include "modellib/datamodel/PageSizeDictionary.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

#include "modellib/datamodel/FeatureId.h"
#include "platform/registry/Registry.h"
#include "platform/win/Identity.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"

namespace {

// The rounding SideKey uses for sides that are not whole thousandths. Halves go away from zero,
// which for sides of zero or more is the same as the integer route's "500 and above rounds up";
// the two must agree, or equal sides would get different keys.
constexpr double kRounding = Number::kdRoundHalfAwayFromZero;
constexpr DataModelIds::tagValueEnum kInches = PageSizeDictionaryEntry::kUnitsInches;
constexpr DataModelIds::tagValueEnum kMillimetres = PageSizeDictionaryEntry::kUnitsMillimetres;
// The text AddNewEntry numbers when a size comes with neither a display name nor a form name.
constexpr uint32_t kTextIdUnnamedSize = 713;

constexpr char16_t kUserComponent[] = u"PrinterDriver";
// Holds one subkey per custom size, named after the size, with the width, length and metric flag
// as its values.
constexpr char16_t kCustomSizesKey[] = u"Kovra Custom Paper Sizes";
constexpr char16_t kWidthValue[] = u"WidthInThousandthsOfAMillimeter";
constexpr char16_t kLengthValue[] = u"LengthInThousandthsOfAMillimeter";
constexpr char16_t kMetricValue[] = u"IsMetricUnits";
// Holds one value per custom size, named after the size, and beside them the counter for the next
// id.
constexpr char16_t kFormIdsKey[] = u"Generated Custom Form Ids";
constexpr char16_t kNextFormIdValue[] = u"Next Custom Form Id";

// One row of the built-in table. Both sides are in thousandths of a millimetre whatever the
// display units are: Letter's 215900 is 8.5 inches of 25400 each.
struct BuiltInSize {
    int32_t valueEnum;
    const char16_t* valueName;  // the vocabulary name of the value
    int32_t width;              // thousandths of a millimetre
    int32_t length;
    // The units the size is shown in; it does not change how width and length are read.
    DataModelIds::tagValueEnum units;
    DataModelIds::PageSizeTypeEnum type;
    const char16_t* adobeName;
    const char16_t* msOptionName;
    bool predefinedMsOptionName;
    // 0 stands for no id: look-ups by id treat 0 as not found, so several rows may carry it.
    int32_t msId;
};

// In the order they are added (which also orders entries of equal keys).
// Letter and A4 come first: they are always added.
constexpr BuiltInSize kBuiltInSizes[] = {
    {6430, u"na-letter", 215900, 279400, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Letter", u"NorthAmericaLetter", true, 1},
    {6436, u"iso-a4", 210000, 297000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"A4", u"ISOA4", true, 9},
    {6431, u"ledger", 279400, 431800, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Tabloid", u"NorthAmerica11x17", true, 17},
    {6432, u"na-legal", 215900, 355600, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Legal", u"NorthAmericaLegal", true, 5},
    {6433, u"invoice", 139700, 215900, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Statement", u"NorthAmericaStatement", true, 6},
    {6434, u"executive", 184150, 266700, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Executive", u"NorthAmericaExecutive", true, 7},
    {6435, u"iso-a3", 297000, 420000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"A3", u"ISOA3", true, 8},
    {6437, u"iso-a5", 148000, 210000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"A5", u"ISOA5", true, 11},
    {6438, u"jis-b4", 257000, 364000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"B4", u"JISB4", true, 12},
    {6439, u"jis-b5", 182000, 257000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"B5", u"JISB5", true, 13},
    {6440, u"folio", 215900, 330200, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"FanFoldGermanLegal", u"OtherMetricFolio", true, 14},
    {6441, u"na-number-10-envelope", 104775, 241300, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"Env10", u"NorthAmericaNumber10Envelope", true, 20},
    {6442, u"iso-designated-long-envelope-dl", 110000, 220000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvDL", u"ISODLEnvelope", true, 27},
    {6443, u"iso-c5-envelope-c5", 162000, 229000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvC5", u"ISOC5Envelope", true, 28},
    {6444, u"iso-c4-envelope-c4", 229000, 324000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvC4", u"ISOC4Envelope", true, 30},
    {6445, u"iso-c6-envelope-c6", 114000, 162000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvC6", u"ISOC6Envelope", true, 31},
    {6448, u"iso-b4", 250000, 353000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"ISOB4", u"ISOB4", true, 33},
    {6446, u"iso-b5-envelope-b5", 176000, 250000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvISOB5", u"ISOB5Envelope", true, 34},
    {6447, u"na-3.875x7.5-envelope-monarch", 98425, 190500, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvMonarch", u"NorthAmericaMonarchEnvelope", true, 37},
    {6449, u"jp-hagaki-postcard", 100000, 148000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"Postcard", u"JapanHagakiPostcard", true, 43},
    {6450, u"na-letter-cover", 228600, 279400, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"9x11", u"NorthAmerica9x11", true, 44},
    {6451, u"na-12x18", 304800, 457200, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"TabloidExtra", u"NorthAmericaOversizedTabloid", false, 0},
    {6515, u"12x17_99", 304800, 456900, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"12x17_99", u"NorthAmericaOversizedTabloid", false, 0},
    {6452, u"iso-a6", 105000, 148000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"A6", u"ISOA6", true, 70},
    {6453, u"jp-reply-postcard", 148000, 200000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"DoublePostcardRotated", u"JapanDoubleHagakiPostcardRotated", true, 82},
    {6454, u"jis-b6", 128000, 182000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"B6", u"JISB6", true, 88},
    {6455, u"iso-b5", 176000, 250000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"ISOB5", u"ISOB5", false, 0},
    {6456, u"na-5.25x7.25-envelope-a7", 133350, 184150, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"", u"NorthAmericaA7Envelope", false, 0},
    {6457, u"sra3", 320000, 450000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"SRA3", u"ISOSRA3", true, 0},
    {6458, u"iso-a4-wide", 223000, 297000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"223x297mm", u"OtherMetricOversizedA4", false, 0},
    {6459, u"na-5x7", 127000, 177800, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica5x7", true, 0},
    {6460, u"iso-b6", 125000, 176000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"ISOB6", u"ISOB6", false, 98},
    {6461, u"na-8x10", 203200, 254000, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"8x10", u"NorthAmerica8x10", true, 0},
    {6516, u"na-8x10.5", 203200, 266700, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"8x10.5", u"NorthAmerica8x10.5", false, 0},
    {6518, u"iso-a4-tab", 225000, 297000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"OtherMetricA4Tab", false, 0},
    {6462, u"na-3x5", 76200, 127000, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica3x5IndexCard", false, 0},
    {6511, u"na-3.5x5.5", 88900, 139700, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica3.5x5.5Postcard", false, 0},
    {6463, u"na-4x6", 101600, 152400, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica4x6", true, 0},
    {6464, u"na-postcard", 114300, 152400, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica4.5x6Postcard", false, 0},
    {6466, u"na-6x9", 152400, 228600, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica6x9Postcard", false, 0},
    {6467, u"na-7x10", 177800, 254000, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"7x10", u"NorthAmerica7x10", false, 0},
    {6468, u"na-8x13", 203200, 330200, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"8x13", u"NorthAmerica8x13", false, 0},
    {6469, u"na-9x14", 228600, 355600, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"9x14", u"NorthAmerica9x14", false, 0},
    {6470, u"na-9.25x11.75-wistrel", 234950, 298450, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica9.25x11.75Wistrel", false, 0},
    {6471, u"na-9.5x11", 241300, 279400, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"9.5x11", u"NorthAmerica9.5x11", false, 0},
    {6472, u"na-2up-6x9", 241300, 317500, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"TwoUp6x9", u"NorthAmerica2Up6x9", false, 0},
    {6473, u"na-11x15", 279400, 381000, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica11x15", false, 0},
    {6474, u"na-12x18.5", 304800, 469900, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"12x18.5", u"NorthAmerica12x18.5", false, 0},
    {6475, u"na-12x19", 304800, 482600, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica12x19", false, 0},
    {6476, u"na-12.6x18.5", 320040, 469900, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"12.6x18.5", u"NorthAmerica12.6x18.5", false, 0},
    {6477, u"na-12.6x19.2", 320040, 487680, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica12.6x19.2", false, 0},
    {6733, u"na-12.5x18.5", 317500, 470000, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"12.5x18.5", u"NorthAmerica12.5x18.5", false, 0},
    {6478, u"na-13x18", 330200, 457200, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica13x18", false, 0},
    {6479, u"na-13x19", 330200, 482600, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica13x19", false, 0},
    {6513, u"12_99x18", 329800, 457200, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica13x18", false, 0},
    {6514, u"12_99x19", 329800, 482600, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica13x19", false, 0},
    {6480, u"iso-b3", 353000, 500000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"ISOB3", u"ISOB3", true, 0},
    {6481, u"iso-a5-wide", 161000, 210000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"OversizedA5", u"OtherMetricOversizedA5", false, 0},
    {6482, u"metric-215x315-spanish-folio", 215000, 315000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"SpanishXE", u"OtherMetric215x315", false, 0},
    {6483, u"sra4", 225000, 320000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"SRA4", u"ISOSRA4", false, 0},
    {6484, u"taiwan-815", 267000, 388000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"KAI8", u"OtherMetric8K267x388", false, 0},
    {6485, u"prc-8k-270x390", 270000, 390000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"8K", u"OtherMetric8K270x390", false, 0},
    {6486, u"taiwan-16K-194x267", 194000, 267000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"KAI16", u"OtherMetric16K194x267", false, 0},
    {6487, u"prc-16k-195x270", 195000, 270000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"16K", u"OtherMetric16K195x270", false, 0},
    {6488, u"metric-210x270", 210000, 270000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"210x270mm", u"OtherMetric210x270", false, 0},
    {6489, u"metric-210x330", 210000, 330000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"210x330mm", u"OtherMetricA4Plus", true, 60},
    {6490, u"metric-215x275", 215000, 275000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"215x275mm", u"OtherMetric215x275", false, 0},
    {6491, u"iso-220x330", 220000, 330000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"StandardSize", u"OtherMetric220x330", false, 0},
    {6492, u"metric-226x310", 226000, 310000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"226x310mm", u"OtherMetric226x310", false, 0},
    {6493, u"metric-252x358", 252000, 358000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"SB4", u"OtherMetric252x358", false, 0},
    {6494, u"metric-310x432", 310000, 432000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"310x432mm", u"OtherMetric310x432", false, 0},
    {6495, u"metric-328x453", 328000, 453000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"OtherMetric328x453", false, 0},
    {6496, u"na-6x9-envelope", 152400, 228600, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"6x9ClosedBookletEnvelope", u"NorthAmerica6x9Envelope", false, 0},
    {6497, u"na-9x12-envelope", 228600, 304800, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"9x12", u"NorthAmerica9x12Envelope", false, 0},
    {6499, u"metric-220x312-envelope", 220000, 312000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"220x312ClosedBookletEnvelope", u"OtherMetric220x312Envelope", false, 0},
    {6500, u"na-6x9-envelope-open", 152400, 273050, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"6x9OpenCatalogEnvelope", u"NorthAmerica6x9EnvelopeOpenCatalog", false, 0},
    {6501, u"na-7x10-envelope-open", 177800, 304800, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"7x10OpenCatalogEnvelope", u"NorthAmerica7x10EnvelopeOpenCatalog", false, 0},
    {6502, u"metric-178x254-envelope-open", 178000, 287000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"178x254OpenCatalogEnvelope", u"OtherMetric178x254EnvelopeOpenCatalog", false, 0},
    {6503, u"iso-c5-envelope-open", 162000, 262000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"C5OpenCatalogEnvelope", u"OtherMetricC5EnvelopeOpenCatalog", false, 0},
    {6504, u"metric-215x330", 215000, 330000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"OtherMetric215x330", false, 0},
    {6505, u"na-5.5x7", 139700, 177800, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica5.5x7", false, 0},
    {6506, u"na-4.375x6.5-envelope-5.5", 111125, 146050, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"", u"NorthAmericaNumber5.5Envelope", false, 0},
    {6529, u"na-4.375x5.75-envelope-5.5", 111125, 146050, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"", u"NorthAmericaNumber5.5Envelope", false, 0},
    {6507, u"na-3.625x6.5-envelope-6.75", 92075, 165100, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvPersonal", u"NorthAmericaPersonalEnvelope", true, 38},
    {6519, u"jp-240x332-envelope-kakugata-2-gou", 240000, 332000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvChou2", u"JapanChou2Envelope", false, 0},
    {6508, u"jp-120x235-envelope-choukei-3-gou", 120000, 235000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvChou3", u"JapanChou3Envelope", true, 73},
    {6509, u"jp-90x205-envelope-choukei-4-gou", 90000, 205000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvChou4", u"JapanChou4Envelope", true, 74},
    {6510, u"na-number-9-envelope", 98425, 225425, kInches, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"Env9", u"NorthAmericaNumber9Envelope", true, 19},
    {6522, u"jp-114x162-envelope-youkei-2-gou", 114000, 162000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvYou2", u"JapanYou2Envelope", false, 0},
    {6523, u"jp-98x148-envelope-youkei-3-gou", 98000, 148000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvYou3", u"JapanYou3Envelope", false, 0},
    {6524, u"jp-105x235-envelope-youkei-4-gou", 105000, 235000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvYou4", u"JapanYou4Envelope", false, 0},
    {6525, u"jp-229x324-envelope-kakugata-20-gou", 229000, 324000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvKak20", u"JapanKak20Envelope", false, 0},
    {6526, u"jp-162x229-envelope-kakugata-6-gou", 162000, 229000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvKak6", u"JapanKak6Envelope", false, 0},
    {6527, u"jp-120x235-envelope-you-choukei-3-gou", 120000, 235000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_ENVELOPE, u"EnvYouChou3", u"JapanYouChou3Envelope", false, 0},
    {6512, u"sa-216x343-oficio", 215900, 342900, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica8.5x13.4", false, 0},
    {6528, u"na-4.25x5.5-postcard", 108000, 140000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"NorthAmerica4.25x5.5Postcard", false, 0},
    {10960, u"metric-210x900-banner", 210000, 900000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"OtherMetric210x900", false, 0},
    {10961, u"metric-297x1200-banner", 297000, 1200000, kMillimetres, DataModelIds::PAGE_SIZE_TYPE_KOVRA_STANDARD, u"", u"OtherMetric297x1200", false, 0},
};
// A dictionary made without all sizes takes just this many rows from the top of the table, so the
// first two rows must stay where they are.
constexpr size_t kAlwaysAddedSizes = 2;
// Pins the number of rows. When it changes, compare it with the 128 places reserved in the indexes
// and with kHandOnEntries: 98 built-in sizes leave room for 30 other entries before a store is no
// longer handed on.
static_assert(sizeof(kBuiltInSizes) / sizeof(kBuiltInSizes[0]) == 98);
constexpr size_t kBuiltInSizeCount = sizeof(kBuiltInSizes) / sizeof(kBuiltInSizes[0]);

// The fixed names of the built-in sizes, made once for the process: every
// dictionary's entries share their buffers (a string is copied, never
// changed in place, when a holder writes to it).
struct BuiltInNames {
    CKString adobeName;
    CKString msOptionName;
};
// Gives the names in the order of kBuiltInSizes, so names[i] belongs to row i. The static local is
// initialised once even when several threads arrive together, and the pointer stays good because
// the vector is not changed afterwards.
const BuiltInNames* SharedBuiltInNames()
{
    // Must be filled from the whole table, not just the first two rows: the dictionaries of both
    // kinds index into the same vector.
    static const std::vector<BuiltInNames> names = [] {
        std::vector<BuiltInNames> out;
        out.reserve(kBuiltInSizeCount);
        for (const BuiltInSize& row : kBuiltInSizes)
            out.push_back({CKString(row.adobeName), CKString(row.msOptionName)});
        return out;
    }();
    return names.data();
}

// The 16 bits of a side in whole millimetres (halves round up).
uint32_t SideKey(const Dimension& side)
{
    // A side kept in whole thousandths of a millimetre (every built-in size
    // and every stored custom size): the whole millimetres straight from the
    // integer, as the rounding below gives them.
    if (side.GetUnits() == Dimension::UNITS_1000THS_OF_MMS) {
        // Letter's sides show the integer route: 215900 gives 215 with a remainder of 900, so 216;
        // 279400 gives 279 with a remainder of 400, so 279.
        const double thousandths = side.GetValue(Dimension::UNITS_1000THS_OF_MMS).GetDoubleValue();
        // A NaN fails both comparisons and takes the general route below, as do negative and very
        // large values. The upper bound of 2 to the 31st keeps the conversion to uint32_t in
        // range.
        if (thousandths >= 0 && thousandths < 2147483648.0) {
            const auto whole = static_cast<uint32_t>(thousandths);
            // True when there was no fraction to cut off. A value such as 215900.5 goes on to the
            // general route.
            if (static_cast<double>(whole) == thousandths)
                return (whole / 1000 + (whole % 1000 >= 500 ? 1 : 0)) & 0xFFFFu;
        }
    }
    // Rounds to no decimals, so the conversion to an integer at the end drops nothing.
    double millimetres = side.GetDoubleValue(Dimension::UNITS_MMS, 0, kRounding);
    // Out-of-range values (from outside data) must not reach the integer conversion.
    if (millimetres != millimetres)
        millimetres = 0;
    // The NaN test has to come before this: clamp only compares, so a NaN would pass through it
    // unchanged and the integer conversion would be undefined.
    millimetres = std::clamp(millimetres, static_cast<double>(std::numeric_limits<int32_t>::min()),
                             static_cast<double>(std::numeric_limits<int32_t>::max()));
    // Goes through int32_t because a negative double can't be converted to an unsigned type
    // directly. The mask leaves 16 bits, so sides that lie 65536 mm apart share a key.
    return static_cast<uint32_t>(static_cast<int32_t>(millimetres)) & 0xFFFFu;
}

// Serialises the read-and-advance of the per-user form-id counter within the process.
StaticLibCriticalResource& CustomFormIdsResource()
{
    // Made on first use, so it does not depend on the order in which static objects are
    // initialised.
    static StaticLibCriticalResource resource;
    return resource;
}

// A size stored by the user: a DWORD of thousandths of a millimetre. A
// negative number is no size and reads as a missing one.
int32_t StoredSide(const User& user, const CKString& subKey, const char16_t* valueName)
{
    const int32_t stored = user.GetUserDataLongFromRegistry(subKey, valueName, 0, false);
    return stored < 0 ? 0 : stored;
}

} // namespace

// ====================================================================== indexes

DataModelIds::tagValueEnum PageSizeValueEnumIndex::GetKey(const PageSizeDictionaryEntry& entry, unsigned,
                                                          bool& more) const
{
    // An entry has a single key in this index, so the caller is told there is no further one. The
    // other indexes below do the same.
    more = false;
    return entry.GetValueId().GetValueEnum();
}

CKString PageSizeValueEnumIndex::GetKeyDisplayString(const DataModelIds::tagValueEnum& key) const
{
    return DictionaryDetail::NumberKeyDisplayString(key);
}

// Packs both sides into one number, the longer in the high half and the shorter in the low half,
// so a size and its rotated form have the same key. For Letter: 279 high and 216 low, plus
// 0x10000, gives (280 << 16) + 216 = 18350296. Since sides are rounded to whole millimetres, sizes
// that differ by less can share a key: 304800 x 457200 and 304800 x 456900 both give 305 and 457.
int32_t PageSizeDimensionIndex::GetDimensionKey(const Dimension& width, const Dimension& length)
{
    // Compared on the exact sides, before rounding. When both round to the same millimetre, the
    // order makes no difference to the key.
    const bool widthIsLonger = length < width;
    const uint32_t shorter = SideKey(widthIsLonger ? length : width);
    const uint32_t longer = SideKey(widthIsLonger ? width : length);
    // The arithmetic is unsigned, so a longer side of 0xFFFF wraps round rather than overflowing a
    // signed number. With the addition, a size of 0 x 0 has the key 0x10000 and not 0.
    return static_cast<int32_t>(((longer << 16) | shorter) + 0x10000u);
}

// Uses the key the entry reports. It has to be the one GetDimensionKey gives for the entry's
// sides, as the look-ups by width and length ask for that one.
int32_t PageSizeDimensionIndex::GetKey(const PageSizeDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetDimensionKey();
}

CKString PageSizeDimensionIndex::GetKeyDisplayString(const int32_t& key) const
{
    return DictionaryDetail::NumberKeyDisplayString(key);
}

int32_t PageSizeTypeIndex::GetKey(const PageSizeDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetType();
}

CKString PageSizeTypeIndex::GetKeyDisplayString(const int32_t& key) const
{
    return DictionaryDetail::NumberKeyDisplayString(key);
}

// Entries without an id are indexed under 0. The dictionary's look-ups turn 0 away before they ask
// this index.
int32_t PageSizeMsIdIndex::GetKey(const PageSizeDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetMsId();
}

CKString PageSizeMsIdIndex::GetKeyDisplayString(const int32_t& key) const
{
    return DictionaryDetail::NumberKeyDisplayString(key);
}

CKString PageSizeMsFormNameIndex::GetKey(const PageSizeDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetMsFormName();
}

// The key is the name a user sees: the override text if there is one, else the default text. An
// entry's key therefore changes when its override text is set, which is why the override is
// changed in place only while this index does not exist.
CKString PageSizeKovraNameIndex::GetKey(const PageSizeDictionaryEntry& entry, unsigned, bool& more) const
{
    more = false;
    return entry.GetOverrideDisplayString().IsEmpty() ? entry.GetDefaultDisplayString()
                                                      : entry.GetOverrideDisplayString();
}

// ====================================================================== construction

namespace {

// The built-in sizes of the kind a thread made last, offered to the threads
// that have no dictionary of their own to copy yet: the built-in sizes
// depend on the texts' resources alone (checked on the taking thread), and
// their names are asked of the taker's loader again. Only read once made.
struct SharedBuiltIns {
    // Set together with dictionary, so a test of dictionary is enough before either is used.
    std::shared_ptr<const PageSizeDisplayStrings> strings;
    std::shared_ptr<const PageSizeDictionary> dictionary;
};

// Guards the four slots of SharedBuiltInsOf. It is held just long enough to copy or replace the
// shared pointers; the check of the resources and the copying of entries happen outside it.
std::mutex& SharedBuiltInsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// One slot for each combination of all or few sizes and with or without a loader. It returns a
// reference into shared state, so the caller must hold SharedBuiltInsMutex for as long as it uses
// the reference.
SharedBuiltIns& SharedBuiltInsOf(bool allSizes, bool localized)
{
    static SharedBuiltIns shared[2][2];
    return shared[allSizes ? 1 : 0][localized ? 1 : 0];
}

}  // namespace

// What the registry held for one custom size when a dictionary was built. Kept::Renew compares
// these with a new reading to tell whether a registry change concerned the custom sizes at all.
struct PageSizeDictionary::StoredCustomSize {
    CKString name;
    int32_t width = 0;  // thousandths of a millimetre, as StoredSide reads them
    int32_t length = 0;
    bool metric = false;
    int32_t msId = 0;

    // Exact equality of every field. A size that only got a different form id, or switched between
    // metric and inches, counts as changed.
    bool operator==(const StoredCustomSize& other) const
    {
        return width == other.width && length == other.length && metric == other.metric && msId == other.msId &&
               name == other.name;
    }
};

// A thread's memory of its last full build of one kind, with the conditions it was made under. The
// constructor copies from it instead of reading the registry and the texts again. A null
// dictionary means nothing is kept, whatever the other fields say.
struct PageSizeDictionary::Kept {
    // Moves with every Keep: a store made from one kept copy is handed on
    // only while that copy is the one kept.
    uint64_t generation = 0;
    // The registry's change stamp, taken before the build read the registry. Outside the spooler a
    // 0 means there was no usable stamp, and the copy does not serve.
    uint64_t stamp = 0;
    // The user and integrity level of the thread during the build. Custom sizes are read per user,
    // so a thread that now runs as someone else must not get them.
    uint32_t uid = 0;
    bool lowIntegrity = false;
    bool spooler = false;
    // Not null whenever dictionary is set: Keep drops the dictionary first and sets this only
    // after a new one is in place.
    std::shared_ptr<const PageSizeDisplayStrings> strings;
    // The built-in sizes offered to every thread, then a copy of the
    // entries added after them (null when none); or a copy of every entry,
    // added then null. Only read.
    std::shared_ptr<const PageSizeDictionary> dictionary;
    std::unique_ptr<PageSizeDictionary> added;
    // The user's custom sizes it was made from (outside the spooler).
    std::vector<StoredCustomSize> customSizes;

    // The calling thread's slot of the kind.
    static Kept& Of(bool allSizes, bool localized)
    {
        // Thread-local, so the kept copies are used without a lock. The built-in part may be
        // shared with other threads, which is why it is held as const.
        thread_local Kept kept[2][2];
        return kept[allSizes ? 1 : 0][localized ? 1 : 0];
    }

    // True when a build now would make the kept dictionary.
    bool Serving(bool inSpooler) const
    {
        // A copy made in the spooler holds no custom sizes and one made outside may hold some, so
        // neither can stand in for the other.
        if (!dictionary || inSpooler != spooler)
            return false;
        // Outside the spooler the user's custom sizes were read.
        if (!spooler && (stamp == 0 || plat::RegChangeStamp() != stamp || plat::GetThreadUid() != uid ||
                         plat::IsThreadLowIntegrity() != lowIntegrity))
            return false;
        // The entries' texts come from resources; when those no longer hold, the copied texts
        // could be out of date.
        if (!strings->ResourcesHold())
            return false;
        // The values of the custom sizes, as a build makes them (the
        // thread's vocabulary may have been made anew since).
        const FeatureId sizeOption(DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION);
        // The custom sizes may be in either part: in added when the built-in sizes are shared, or
        // in dictionary when it is a copy of every entry.
        const PageSizeDictionary* const parts[] = {dictionary.get(), added.get()};
        for (const PageSizeDictionary* part : parts) {
            if (!part)
                continue;
            // Looks up the value for the custom size's string again and compares it with the
            // entry's. The string must be built just as AddCustomSizeEntry builds it, or a good
            // copy would be refused here each time.
            for (const PageSizeDictionaryEntry* entry : part->m_vAddedInOrder)
                if (entry->GetType() == DataModelIds::PAGE_SIZE_TYPE_KOVRA_CUSTOM &&
                    !(ValueId::GetValueIdForStringValue(sizeOption, CreateCustomSizeValueString(
                                                                        entry->GetOverrideDisplayString())) ==
                      entry->GetValueId()))
                    return false;
        }
        return true;
    }

    // True when the kept dictionary serves now that the registry's stamp
    // alone moved (a write of any process, or the caches started anew):
    // the user's custom sizes are read again and, when they are the ones
    // it was made from, it serves on under the new stamp, its generation
    // (and the stores made from it) kept.
    bool Renew(bool inSpooler)
    {
        // Only a moved stamp can be made good here. A different user or integrity level needs a
        // full build, and in the spooler no custom sizes are read, so there is nothing to compare.
        if (!dictionary || inSpooler || spooler || stamp == 0 || plat::GetThreadUid() != uid ||
            plat::IsThreadLowIntegrity() != lowIntegrity)
            return false;
        // An unchanged stamp means Serving refused for another reason, which reading the custom
        // sizes again would not cure.
        const uint64_t now = plat::RegChangeStamp();
        if (now == 0 || now == stamp)
            return false;
        // The stamp is read again after the custom sizes: if it moved meanwhile, the reading may
        // mix old and new values and is not relied on.
        if (!StoredCustomSizesAre(customSizes) || plat::RegChangeStamp() != now)
            return false;
        // Has to be set before Serving is asked, since Serving compares it with the current stamp.
        // If Serving still refuses because of the texts or the values, the constructor makes a
        // full build and Keep replaces everything here.
        stamp = now;
        return Serving(inSpooler);
    }

    // Keeps made, when nothing in the registry changed since stamp was
    // taken before it was made: as builtIns (when not null: a dictionary of
    // the first builtInCount entries of made) and a copy of the entries after
    // them, else as a copy of every entry.
    void Keep(const PageSizeDictionary& made, std::shared_ptr<const PageSizeDisplayStrings> madeStrings, bool inSpooler,
              uint64_t madeStamp, uint32_t madeUid, bool madeLowIntegrity,
              std::shared_ptr<const PageSizeDictionary> builtIns, size_t builtInCount,
              std::vector<StoredCustomSize>&& madeFrom) noexcept
    {
        // One counter for the whole process, so no two calls of Keep get the same number, whatever
        // the thread or kind. Uniqueness is all that is needed, hence the relaxed order. Numbers
        // start at 1, so the 0 of a fresh Kept or Store matches no kept copy.
        static std::atomic<uint64_t> generations{0};
        generation = generations.fetch_add(1, std::memory_order_relaxed) + 1;
        // The old copy goes before anything else is decided. An early return or a failed
        // allocation then leaves an empty slot, and the next constructor builds in full instead of
        // using stale entries.
        dictionary.reset();
        added.reset();
        customSizes.clear();
        // Compares the stamp with the one taken before the build. If the registry moved in
        // between, for instance because GetCustomSizeMsId stored a new id during the load, the
        // result is not kept and the next dictionary is built again.
        if (!madeStrings || (!inSpooler && (madeStamp == 0 || plat::RegChangeStamp() != madeStamp)))
            return;
        try {
            if (builtIns) {
                // Copies just the entries behind the built-in ones. With 98 built-in sizes and 3
                // custom ones, added holds 3 entries and the 98 stay in the shared dictionary;
                // with no custom sizes, added stays null.
                if (made.m_vAddedInOrder.size() > builtInCount)
                    added.reset(new PageSizeDictionary(made, KeptCopy{}, builtInCount));
                dictionary = std::move(builtIns);
            } else {
                dictionary.reset(new PageSizeDictionary(made, KeptCopy{}));
            }
        } catch (...) {
            // Either part without the other would be a wrong dictionary, so both go. The
            // dictionary being built is not affected; only the saving for the next one is lost.
            dictionary.reset();
            added.reset();
            return;
        }
        // Nothing from here on can throw, so the conditions are stored only next to a complete
        // copy.
        customSizes = std::move(madeFrom);
        strings = std::move(madeStrings);
        stamp = madeStamp;
        uid = madeUid;
        lowIntegrity = madeLowIntegrity;
        spooler = inSpooler;
    }
};

// The entries and their three indexes. A store copied from the kept
// dictionary may go on to the thread's next dictionary of the kind (see
// HandOnStore); it remembers what it was made from and what was added since.
struct PageSizeDictionary::Store {
    // Owns the entries and the indexes. It sits in a separate object so that it can outlive its
    // PageSizeDictionary and be taken over by the next one.
    Dictionary<PageSizeDictionaryEntry> dictionary{u"Dictionary<class PageSizeDictionaryEntry>"};
    // These three point into dictionary, which owns the indexes. They are stored here so that a
    // PageSizeDictionary that takes the store over can find them without making new ones.
    PageSizeValueEnumIndex* valueEnumIndex = nullptr;
    PageSizeDimensionIndex* dimensionIndex = nullptr;
    PageSizeTypeIndex* typeIndex = nullptr;
    // The pool of the thread it was made on (null: never handed on), its
    // slot there and the kept copy's generation it was made from.
    StorePool* home = nullptr;
    // Together with localized this picks the slot in the pool. A store may only go to a dictionary
    // of the same kind, as the number of built-in sizes and the origin of their names differ.
    bool allSizes = false;
    bool localized = false;
    uint64_t keptGeneration = 0;
    // False once anything but an addition was done to the entries.
    bool handOn = false;
    // The built-in sizes (named by the loader), and the entries added since.
    std::vector<PageSizeDictionaryEntry*> builtIns;
    // In the order they were added, without the custom sizes copied from the kept dictionary:
    // those belong to what the next dictionary needs and stay in the store.
    std::vector<PageSizeDictionaryEntry*> added;
};

// The stores a thread's destroyed dictionaries left, one per kind.
struct PageSizeDictionary::StorePool {
    // Indexed by all sizes, then by localized, as Kept::Of is. A store put into an occupied slot
    // destroys the one there, so at most one per kind waits.
    std::unique_ptr<Store> stores[2][2];

    // The calling thread's pool; null when there is none (yet, or any
    // longer: at thread exit it is gone before later destructions).
    static StorePool* Current(bool create)
    {
        // A plain pointer and a bool have no destructor, so both can still be read while the
        // thread's other objects are being destroyed. This is how a dictionary destroyed late
        // finds that the pool is gone.
        thread_local StorePool* pool = nullptr;
        thread_local bool closed = false;
        if (!pool && create && !closed) {
            // Ends the pool at thread exit. It sets closed first, so that a later call with create
            // set returns null instead of making a pool nobody would delete.
            struct Closer {
                StorePool*& pool;
                bool& closed;
                ~Closer()
                {
                    closed = true;
                    delete pool;
                    pool = nullptr;
                }
            };
            // Constructed when control first passes here, which registers its destructor for this
            // thread. A thread that never asks for a pool has nothing to clean up.
            thread_local Closer closer{pool, closed};
            (void)closer;
            pool = new StorePool;
        }
        return pool;
    }
};

// What the constructor finds before it makes its members: the kept copy
// serves, and the store a former dictionary handed on for it.
struct PageSizeDictionary::Start {
    bool spooler = false;
    bool serving = false;
    std::unique_ptr<Store> store;

    // Runs before the members exist, because the constructor has to know in its initialiser list
    // whether to take over a store or make a new one.
    static Start Begin(ProductStringLoader* loader, bool allSizes)
    {
        Start start;
        start.spooler = DriverLoadedContext().IsSpoolerContext();
        Kept& kept = Kept::Of(allSizes, loader != nullptr);
        // Renew is tried only when Serving has refused. It keeps the generation, so a store made
        // from the kept copy before the stamp moved still matches below.
        start.serving = kept.Serving(start.spooler) || kept.Renew(start.spooler);
        if (start.serving)
            if (StorePool* pool = StorePool::Current(false)) {
                // Taking the store empties the slot. A second dictionary of the kind, made while
                // the first is still alive, finds nothing here and copies the kept entries
                // instead.
                std::unique_ptr<Store>& slot = pool->stores[allSizes ? 1 : 0][loader ? 1 : 0];
                // A store made from an earlier kept copy may hold other custom sizes, so it is
                // left in the slot until a newer store replaces it.
                if (slot && slot->keptGeneration == kept.generation)
                    start.store = std::move(slot);
            }
        return start;
    }
};

// Delegates so that the findings of Start::Begin are ready for the initialiser list of the private
// constructor.
PageSizeDictionary::PageSizeDictionary(ProductStringLoader* loader, bool allSizes)
    : PageSizeDictionary(loader, allSizes, Start::Begin(loader, allSizes))
{
}

// Takes one of three routes: a store handed on, a copy of the kept dictionary, or a full build.
// All three end with the same entries in the same order and with m_vAddedInOrder empty.
// m_oDictionary is bound to the dictionary inside the store, so m_pStore has to be initialised
// before it.
PageSizeDictionary::PageSizeDictionary(ProductStringLoader* loader, bool allSizes, Start&& start)
    : m_pStore(start.store ? std::move(start.store) : std::make_unique<Store>()),
      m_oDictionary(m_pStore->dictionary),
      m_pProductStringLoader(loader),
      m_oInitialMarginValue(1.0, Dimension::UNITS_1000THS_OF_MMS)
{
    const bool spooler = start.spooler;
    // The same slot that Begin looked at. It was not changed in between, so start.serving still
    // describes it.
    Kept& kept = Kept::Of(allSizes, loader != nullptr);
    Store& store = *m_pStore;
    if (store.home) {
        // A store handed on holds what the copy below would: the built-in
        // sizes take this loader's names as the copy's would.
        m_pValueEnumIndex = store.valueEnumIndex;
        // The indexes are already filled; calling MakeIndexes here would add a second set to the
        // same dictionary.
        m_pDimensionIndex = store.dimensionIndex;
        m_pTypeIndex = store.typeIndex;
        // MakeIndexes sets these on the other routes. Here they must be set as well, since the
        // default margins belong to this object and not to the store.
        for (Dimension& margin : m_aDefaultMargins)
            margin = m_oInitialMarginValue;
        // Changes the names in place, without putting the entries back through the dictionary.
        // That works because the one index keyed by this text is made on first use and was
        // destroyed when the store was handed on. Entry i matches row i, as builtIns was filled in
        // table order.
        if (loader)
            for (size_t i = 0; i < store.builtIns.size(); ++i)
                store.builtIns[i]->SetOverrideDisplayString(loader->GetStringForValue(kBuiltInSizes[i].valueEnum));
        return;
    }
    // Must come before any entry is added: the custom sizes are checked with Exists, which asks
    // the value index.
    MakeIndexes();
    if (start.serving) {
        // Marks where the built-in entries end. Only those take the loader's names; the custom
        // sizes behind them keep the names the user gave them.
        const size_t builtIns = allSizes ? kBuiltInSizeCount : kAlwaysAddedSizes;
        // The kept dictionary may be the shared built-in part alone or a copy of every entry. In
        // the second case kept.added is null and this one call brings the custom sizes too.
        CopyEntriesFrom(*kept.dictionary, loader != nullptr, builtIns);
        if (kept.added)
            CopyEntriesFrom(*kept.added, false, 0);
        // Taken as a store that can be handed on.
        for (size_t i = 0; i < builtIns && i < m_vAddedInOrder.size(); ++i)
            store.builtIns.push_back(const_cast<PageSizeDictionaryEntry*>(m_vAddedInOrder[i]));
        // Null when the thread's pool is already closed at thread exit. handOn then stays false
        // below, and the store is simply destroyed with its dictionary.
        store.home = StorePool::Current(true);
        store.allSizes = allSizes;
        store.localized = loader != nullptr;
        store.keptGeneration = kept.generation;
        store.handOn = store.home != nullptr;
        // The list is needed only while the dictionary is being made; swapping with an empty
        // vector also gives back its memory. Kept copies hold on to theirs, because copying and
        // Serving walk it.
        std::vector<const PageSizeDictionaryEntry*>().swap(m_vAddedInOrder);
        return;
    }
    // Taken before the registry is read.
    const uint64_t stamp = spooler ? 0 : plat::RegChangeStamp();
    const uint32_t uid = plat::GetThreadUid();
    const bool lowIntegrity = plat::IsThreadLowIntegrity();
    const size_t builtIns = allSizes ? kBuiltInSizeCount : kAlwaysAddedSizes;
    SharedBuiltIns offered;
    {
        const std::lock_guard<std::mutex> lock(SharedBuiltInsMutex());
        // Copies the shared pointers, so the offered dictionary stays alive here even if another
        // thread replaces the offer right after the lock is released.
        offered = SharedBuiltInsOf(allSizes, loader != nullptr);
    }
    std::shared_ptr<const PageSizeDisplayStrings> strings;
    // The check runs on this thread, since the offer may come from a thread with other text
    // resources. If it fails, this thread makes its own built-in sizes and offers those in their
    // place.
    if (offered.dictionary && offered.strings->ResourcesHold()) {
        CopyEntriesFrom(*offered.dictionary, loader != nullptr, builtIns);
        strings = offered.strings;
    } else {
        // From here until the custom sizes are loaded this dictionary holds built-in sizes only,
        // which is the moment to copy it as the offer. A user's custom sizes must not get into
        // what other threads take.
        strings = AddBuiltInSizes(allSizes);
        offered = SharedBuiltIns{};
        try {
            SharedBuiltIns made{strings,
                                std::shared_ptr<const PageSizeDictionary>(new PageSizeDictionary(*this, KeptCopy{}))};
            // Assigned before the lock is taken: if publishing fails after this, the thread itself
            // can still keep the copy. If the copy could not be made, offered.dictionary is null
            // and Keep copies every entry.
            offered = made;
            const std::lock_guard<std::mutex> lock(SharedBuiltInsMutex());
            SharedBuiltInsOf(allSizes, loader != nullptr) = std::move(made);
        } catch (...) {
            // Nothing offered: other threads make their own.
        }
    }
    // Collects what was read, so that Keep can store it for Renew to compare. It stays empty in
    // the spooler.
    std::vector<StoredCustomSize> customSizes;
    if (!spooler)
        LoadUserCustomSizes(customSizes);
    // The thread keeps the offered built-in sizes rather than a copy of its own.
    kept.Keep(*this, std::move(strings), spooler, stamp, uid, lowIntegrity, std::move(offered.dictionary), builtIns,
              std::move(customSizes));
    // Has to follow Keep, which copies the entries by walking this list.
    std::vector<const PageSizeDictionaryEntry*>().swap(m_vAddedInOrder);
}

// Makes the read-only copy that is kept by the thread or offered to others, leaving out the first
// "from" entries of the source. Its store has no home, so it is destroyed as usual and not handed
// on. The loader is null because names are asked for again by whoever copies from it.
PageSizeDictionary::PageSizeDictionary(const PageSizeDictionary& source, KeptCopy, size_t from)
    : m_pStore(std::make_unique<Store>()),
      m_oDictionary(m_pStore->dictionary),
      m_pProductStringLoader(nullptr),
      m_oInitialMarginValue(1.0, Dimension::UNITS_1000THS_OF_MMS)
{
    MakeIndexes();
    CopyEntriesFrom(source, false, 0, from);
}

// Adds copies in the source's order, which keeps the built-in entries at the positions of their
// table rows. The source must still have its m_vAddedInOrder, as the kept and offered copies do.
// With freshNames set, m_pProductStringLoader must not be null; the callers ensure it by passing
// "loader != nullptr".
void PageSizeDictionary::CopyEntriesFrom(const PageSizeDictionary& source, bool freshNames, size_t builtIns,
                                         size_t from)
{
    m_vAddedInOrder.reserve(m_vAddedInOrder.size() + source.m_vAddedInOrder.size());
    // i counts positions in the source, so with "from" at 98 the first entry copied is the first
    // one behind the built-in sizes.
    for (size_t i = from; i < source.m_vAddedInOrder.size(); ++i) {
        auto copy = std::make_unique<PageSizeDictionaryEntry>(*source.m_vAddedInOrder[i]);
        if (freshNames && i < builtIns)
            copy->SetOverrideDisplayString(m_pProductStringLoader->GetStringForValue(kBuiltInSizes[i].valueEnum));
        // Goes to the dictionary directly and not through Added, so copied entries are not listed
        // as additions and stay in a store that is handed on.
        m_vAddedInOrder.push_back(m_oDictionary.AddEntry(std::move(copy)));
    }
}

// Makes the three indexes that every dictionary has. The ones by id, form name and shown name are
// left to the first look-up that needs them.
void PageSizeDictionary::MakeIndexes()
{
    auto valueIndex = std::make_unique<PageSizeValueEnumIndex>();
    // Room for all 98 built-in sizes and 30 more. HandOnStore relies on this number through
    // kHandOnEntries; lowering it here alone would let the table grow in a store that is handed
    // on.
    valueIndex->Reserve(128);
    m_pValueEnumIndex = static_cast<PageSizeValueEnumIndex*>(m_oDictionary.AddIndexUnlocked(std::move(valueIndex)));
    // Nearly every built-in size has sides of its own: room for them all
    // without growing the table on the way.
    auto dimensionIndex = std::make_unique<PageSizeDimensionIndex>();
    dimensionIndex->Reserve(128);
    m_pDimensionIndex =
        static_cast<PageSizeDimensionIndex*>(m_oDictionary.AddIndexUnlocked(std::move(dimensionIndex)));
    // No room reserved: entries of one type share a key, and the built-in table uses just two
    // types.
    m_pTypeIndex =
        static_cast<PageSizeTypeIndex*>(m_oDictionary.AddIndexUnlocked(std::make_unique<PageSizeTypeIndex>()));
    m_pStore->valueEnumIndex = m_pValueEnumIndex;
    m_pStore->dimensionIndex = m_pDimensionIndex;
    m_pStore->typeIndex = m_pTypeIndex;
    for (Dimension& margin : m_aDefaultMargins)
        margin = m_oInitialMarginValue;
}

// May move the store away to the pool, after which m_pStore is null and m_oDictionary belongs to
// the next dictionary. When it is not handed on, the store is destroyed with the members.
PageSizeDictionary::~PageSizeDictionary()
{
    HandOnStore();
}

namespace {

// At most this many entries in a store handed on: the value index's table,
// made for 128, has then never grown, so it holds the entries left in the
// slots a copy would put them in (its order fills the indexes made later).
constexpr size_t kHandOnEntries = 128;
// At most this many additions taken out again.
constexpr size_t kHandOnAdditions = 64;
// More than any index's key parts.
constexpr unsigned kKeyParts = 16;

}  // namespace

// Called first by ReplaceEntry and by the Set methods that take an entry. From then on the store
// no longer equals the kept copy plus a list of additions, so the destructor must destroy it
// instead of handing it on.
void PageSizeDictionary::KeepStore() const noexcept
{
    m_pStore->handOn = false;
    // A changed entry (or one changed through an index) may have freed the
    // value of an unnamed size.
    m_iUnnamedTaken = 0;
}

// Lists an entry added after construction, so that HandOnStore can take it out again. Both
// AddNewEntry methods call it. Stores that will not be handed on return at once, which covers the
// custom sizes loaded during a full build.
void PageSizeDictionary::Added(PageSizeDictionaryEntry* entry)
{
    Store& store = *m_pStore;
    if (!store.handOn)
        return;
    // The 65th addition ends the listing. The entry itself stays in the dictionary; only the
    // handing on is given up.
    if (store.added.size() >= kHandOnAdditions) {
        store.handOn = false;
        return;
    }
    try {
        store.added.push_back(entry);
    } catch (...) {
        // An addition not listed could not be taken out again.
        store.handOn = false;
        throw;
    }
}

// Puts the store back into the state it had when it was copied from the kept dictionary and leaves
// it in the thread's pool. If a condition fails, it returns without touching the store.
void PageSizeDictionary::HandOnStore() noexcept
{
    Store& store = *m_pStore;
    // The pool must be the calling thread's own. A dictionary destroyed on another thread, or
    // after the pool was closed, would otherwise write to a pool it has no right to use; as pools
    // have no lock, home is only compared here.
    if (!store.handOn || !store.home || store.home != StorePool::Current(false) ||
        m_oDictionary.GetNumberOfEntries() > kHandOnEntries)
        return;
    // The indexes made on first use go (a later dictionary makes them
    // afresh); the additions come out, the last first, so that each table
    // and each key's list is as it was before them.
    if (m_pMsIdIndex) {
        // These go before the additions are deleted. The removal below covers the three permanent
        // indexes only, so an index left here would keep pointers to deleted entries and names the
        // next dictionary changes.
        m_oDictionary.DestroyIndexUnlocked(m_pMsIdIndex);
        m_pMsIdIndex = nullptr;
    }
    if (m_pMsFormNameIndex) {
        m_oDictionary.DestroyIndexUnlocked(m_pMsFormNameIndex);
        m_pMsFormNameIndex = nullptr;
    }
    if (m_pKovraNameIndex) {
        m_oDictionary.DestroyIndexUnlocked(m_pKovraNameIndex);
        m_pKovraNameIndex = nullptr;
    }
    for (auto it = store.added.rbegin(); it != store.added.rend(); ++it) {
        PageSizeDictionaryEntry* entry = *it;
        // The entry must leave the three indexes while it still exists, since an index finds its
        // nodes by the keys it reads from the entry.
        m_pTypeIndex->RemoveIndexEntryNodes(entry, kKeyParts);
        m_pDimensionIndex->RemoveIndexEntryNodes(entry, kKeyParts);
        m_pValueEnumIndex->RemoveIndexEntryNodes(entry, kKeyParts);
        delete entry;
    }
    store.added.clear();
    // The last step, as m_pStore is null afterwards. A store still waiting in the slot, from
    // another dictionary of the kind, is destroyed by the assignment.
    store.home->stores[store.allSizes ? 1 : 0][store.localized ? 1 : 0] = std::move(m_pStore);
}

// Makes the built-in entries from the table, in its order; the positions in m_vAddedInOrder must
// match the rows, because names are later asked for by row number. The returned texts object tells
// afterwards, through ResourcesHold, whether the texts are still current.
std::unique_ptr<PageSizeDisplayStrings> PageSizeDictionary::AddBuiltInSizes(bool allSizes)
{
    const size_t count = allSizes ? kBuiltInSizeCount : kAlwaysAddedSizes;
    const BuiltInNames* names = SharedBuiltInNames();
    const bool localized = m_pProductStringLoader != nullptr;
    // The sizes' texts: the resources they depend on read once.
    auto strings = std::make_unique<PageSizeDisplayStrings>(localized);
    PageSizeDisplayStrings& displayStrings = *strings;
    m_vAddedInOrder.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const BuiltInSize& row = kBuiltInSizes[i];
        // Without a loader the override text is empty, and the index by shown name then uses the
        // entry's default text.
        const CKString displayName =
            m_pProductStringLoader ? m_pProductStringLoader->GetStringForValue(row.valueEnum) : CKString();
        m_vAddedInOrder.push_back(m_oDictionary.AddEntry(std::make_unique<PageSizeDictionaryEntry>(
            ValueId(static_cast<DataModelIds::tagValueEnum>(row.valueEnum)),
            Dimension(row.width, Dimension::UNITS_1000THS_OF_MMS), Dimension(row.length, Dimension::UNITS_1000THS_OF_MMS),
            ValueId(row.units), displayName, row.msId, CKString(), m_oInitialMarginValue, m_oInitialMarginValue,
            m_oInitialMarginValue, m_oInitialMarginValue, row.type, names[i].adobeName, names[i].msOptionName,
            row.predefinedMsOptionName, localized, &displayStrings)));
    }
    // Called once the last entry is made, since each entry's constructor is given the same object.
    displayStrings.Commit();
    return strings;
}

// Reads one custom size. It returns false when the registry read throws; out may then be partly
// filled and must not be used. The form id is left to the caller, because a build may create one
// while a comparison must not.
bool PageSizeDictionary::ReadStoredCustomSize(const User& user, const CKString& name, StoredCustomSize& out)
{
    try {
        const CKString subKey = CKString(kCustomSizesKey) + u"\\" + name;
        out.name = name;
        out.width = StoredSide(user, subKey, kWidthValue);
        out.length = StoredSide(user, subKey, kLengthValue);
        out.metric = user.GetUserDataBooleanFromRegistry(subKey, kMetricValue, false, false);
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

// Adds the user's stored sizes to the entries and lists in read what was found, in the registry's
// order. StoredCustomSizesAre goes over the same names with the same rules, so a change to what is
// skipped here has to be made there as well.
void PageSizeDictionary::LoadUserCustomSizes(std::vector<StoredCustomSize>& read)
{
    const User user(kUserComponent);
    std::vector<CKString> names;
    try {
        user.EnumUserKeyNames(kCustomSizesKey, names, false);
    } catch (const KovraException&) {
        // An unreadable store leaves the built-in sizes only.
        return;
    }
    // An unnamed key has no name to build a value or a form id from.
    for (const CKString& name : names) {
        if (name.IsEmpty())
            continue;
        // One size that can't be made does not keep the others out.
        StoredCustomSize size;
        if (!ReadStoredCustomSize(user, name, size))
            continue;
        try {
            // May write to the registry when the size has no id yet. If that moves the change
            // stamp, Keep refuses this build, and the next one, which finds the id stored, can be
            // kept.
            size.msId = GetCustomSizeMsId(name);
            // Listed before the entry is added, so a size whose value already exists is in the
            // list too. Otherwise a later comparison would find one more stored size than was
            // listed and refuse every time.
            read.push_back(size);
            if (const PageSizeDictionaryEntry* added =
                    AddCustomSizeEntry(name, Dimension(static_cast<double>(size.width), Dimension::UNITS_1000THS_OF_MMS),
                                       Dimension(static_cast<double>(size.length), Dimension::UNITS_1000THS_OF_MMS),
                                       size.metric ? kMillimetres : kInches, size.msId))
                m_vAddedInOrder.push_back(added);
        } catch (const KovraException&) {
        }
    }
}

// Tells whether a build now would read exactly these sizes, in this order. A different order
// counts as a change, since it decides the order of the entries.
bool PageSizeDictionary::StoredCustomSizesAre(const std::vector<StoredCustomSize>& sizes)
{
    const User user(kUserComponent);
    std::vector<CKString> names;
    try {
        user.EnumUserKeyNames(kCustomSizesKey, names, false);
    } catch (const KovraException&) {
        // Unlike a build, which goes on with the built-in sizes, the comparison can't say that
        // nothing changed and refuses.
        return false;
    }
    size_t next = 0;
    // One object for all names: ReadStoredCustomSize sets every field but the id, and the id is
    // set below, so nothing of the size before is compared.
    StoredCustomSize size;
    for (const CKString& name : names) {
        if (name.IsEmpty() || !ReadStoredCustomSize(user, name, size))
            continue;
        // Read only: a size without its form id yet is left to a build,
        // which gives it one.
        try {
            size.msId = user.GetUserDataLongFromRegistry(kFormIdsKey, name, 0, false);
        } catch (const KovraException&) {
            return false;
        }
        // The bound is tested before sizes[next] is read, so one stored size more than before ends
        // here and does not read past the end.
        if (size.msId < kFirstCustomFormId || next >= sizes.size() || !(sizes[next] == size))
            return false;
        ++next;
    }
    // Catches sizes that were removed: with two listed and only the first still stored, next is 1
    // and not 2.
    return next == sizes.size();
}

// Makes an entry with no form name. Its four margins come from m_oInitialMarginValue and not from
// m_aDefaultMargins, so SetDefaultMargins has no effect on entries made here.
PageSizeDictionaryEntry PageSizeDictionary::MakeEntry(const ValueId& value, const Dimension& width,
                                                      const Dimension& length, const ValueId& units,
                                                      const CKString& overrideDisplayString, int32_t msId,
                                                      DataModelIds::PageSizeTypeEnum type) const
{
    return PageSizeDictionaryEntry(value, width, length, units, overrideDisplayString, msId, CKString(),
                                   m_oInitialMarginValue, m_oInitialMarginValue, m_oInitialMarginValue,
                                   m_oInitialMarginValue, type, CKString(), CKString(), false, true);
}

// ====================================================================== look-ups

bool PageSizeDictionary::Exists(const ValueId& value) const
{
    return value.GetValueEnum() == kCustomSizeValueEnum || m_pValueEnumIndex->IsKeyIndexed(value.GetValueEnum());
}

// Gives an entry for any value: the placeholder for the custom-size value, the indexed entry if
// there is one, else the fallback. A caller that must tell an unknown value from a known one has
// to ask Exists first.
const PageSizeDictionaryEntry& PageSizeDictionary::GetPageSizeEntryRef(const ValueId& value)
{
    try {
        if (value.GetValueEnum() == kCustomSizeValueEnum)
            return GetCustomPageSizeDictionaryEntryRef();
        if (const PageSizeDictionaryEntry* entry = m_pValueEnumIndex->FindEntry(value.GetValueEnum()))
            return *entry;
    } catch (const KovraException&) {
    }
    return GetFallbackEntryRef();
}

const PageSizeDictionaryEntry& PageSizeDictionary::GetFallbackEntryRef()
{
    // Searched by value, so a Letter entry whose sides or name were changed still serves as the
    // fallback.
    if (const PageSizeDictionaryEntry* letter = m_pValueEnumIndex->FindEntry(kLetterValueEnum))
        return *letter;
    // Letter was replaced by another value: the placeholder is all there is left to give.
    return GetCustomPageSizeDictionaryEntryRef();
}

// Makes the placeholder on first use, with the units the operating system prefers at that time.
// Later calls return the same object; its units then change only through
// DefaultCustomSizeUnitsChanged.
const PageSizeDictionaryEntry& PageSizeDictionary::GetCustomPageSizeDictionaryEntryRef()
{
    if (!m_pCustomPageSizeEntry)
        DefaultCustomSizeUnitsChanged(ValueId(OperatingSystem().UseEnglishPaperSizes() ? kInches : kMillimetres));
    return *m_pCustomPageSizeEntry;
}

// Matches to the whole millimetre and in either orientation, as the key does: asking for 279400 x
// 215900 finds Letter.
bool PageSizeDictionary::AnyExist(const Dimension& width, const Dimension& length) const
{
    return m_pDimensionIndex->IsKeyIndexed(PageSizeDimensionIndex::GetDimensionKey(width, length));
}

bool PageSizeDictionary::AnyExist(DataModelIds::PageSizeTypeEnum type) const
{
    return m_pTypeIndex->IsKeyIndexed(static_cast<int32_t>(type));
}

// 0 means no id and is answered without the index, so asking for it neither makes the index nor
// finds the entries that have none.
bool PageSizeDictionary::AnyExist(int32_t msId) const
{
    return msId != 0 && GetPageSizeMsIdIndex().IsKeyIndexed(msId);
}

bool PageSizeDictionary::AnyExist(const CKString& name) const
{
    // Both indexes are fetched before either is asked, so the first call makes both even if the
    // shown name already matches.
    PageSizeKovraNameIndex& names = GetPageSizeKovraNameIndex();
    PageSizeMsFormNameIndex& formNames = GetPageSizeMsFormNameIndex();
    return names.IsKeyIndexed(name) || formNames.IsKeyIndexed(name);
}

// Returns every entry with the same rounded sides, which can be several and in either orientation.
// A caller that needs the exact size has to compare the dimensions itself.
PageSizeDictionary::EntryRefs PageSizeDictionary::GetPageSizeEntryRefs(const Dimension& width,
                                                                       const Dimension& length) const
{
    return m_pDimensionIndex->GetEntryRefs(PageSizeDimensionIndex::GetDimensionKey(width, length), false);
}

PageSizeDictionary::EntryRefs PageSizeDictionary::GetPageSizeEntryRefs(DataModelIds::PageSizeTypeEnum type) const
{
    return m_pTypeIndex->GetEntryRefs(static_cast<int32_t>(type), false);
}

PageSizeDictionary::EntryRefs PageSizeDictionary::GetPageSizeEntryRefs(int32_t msId) const
{
    // Keeps 0 out of the index, where it would match all the entries without an id.
    if (!AnyExist(msId))
        return {};
    return GetPageSizeMsIdIndex().GetEntryRefs(msId, false);
}

PageSizeDictionary::EntryRefs PageSizeDictionary::GetPageSizeEntryRefs(const CKString& name) const
{
    // Matches by shown name come first, then those by form name. An entry whose two names are both
    // the one asked for appears twice.
    EntryRefs result = GetPageSizeKovraNameIndex().GetEntryRefs(name, false);
    const EntryRefs formNames = GetPageSizeMsFormNameIndex().GetEntryRefs(name, false);
    result.insert(result.end(), formNames.begin(), formNames.end());
    return result;
}

void PageSizeDictionary::GetDefaultMargins(Dimension& margin1, Dimension& margin2, Dimension& margin3,
                                           Dimension& margin4) const
{
    margin1 = m_aDefaultMargins[0];
    margin2 = m_aDefaultMargins[1];
    margin3 = m_aDefaultMargins[2];
    margin4 = m_aDefaultMargins[3];
}

// Only stores the values for GetDefaultMargins; existing entries keep their margins.
void PageSizeDictionary::SetDefaultMargins(const Dimension& margin1, const Dimension& margin2,
                                           const Dimension& margin3, const Dimension& margin4)
{
    m_aDefaultMargins[0] = margin1;
    m_aDefaultMargins[1] = margin2;
    m_aDefaultMargins[2] = margin3;
    m_aDefaultMargins[3] = margin4;
}

// Made on the first look-up by id from the entries then present; AddIndex fills it. HandOnStore
// destroys it and sets the pointer to null, so the next dictionary makes its own when it needs it.
PageSizeMsIdIndex& PageSizeDictionary::GetPageSizeMsIdIndex() const
{
    if (!m_pMsIdIndex)
        m_pMsIdIndex = static_cast<PageSizeMsIdIndex*>(m_oDictionary.AddIndex(std::make_unique<PageSizeMsIdIndex>()));
    return *m_pMsIdIndex;
}

PageSizeMsFormNameIndex& PageSizeDictionary::GetPageSizeMsFormNameIndex() const
{
    if (!m_pMsFormNameIndex)
        m_pMsFormNameIndex =
            static_cast<PageSizeMsFormNameIndex*>(m_oDictionary.AddIndex(std::make_unique<PageSizeMsFormNameIndex>()));
    return *m_pMsFormNameIndex;
}

PageSizeKovraNameIndex& PageSizeDictionary::GetPageSizeKovraNameIndex() const
{
    if (!m_pKovraNameIndex)
        m_pKovraNameIndex =
            static_cast<PageSizeKovraNameIndex*>(m_oDictionary.AddIndex(std::make_unique<PageSizeKovraNameIndex>()));
    return *m_pKovraNameIndex;
}

// ====================================================================== changes

const PageSizeDictionaryEntry& PageSizeDictionary::AddNewEntry(const PageSizeDictionaryEntry& entry)
{
    // Adds a copy as it is, without a check whether its value is taken; AddCustomSizeEntry makes
    // that check before it calls. The reference returned is to the dictionary's copy and not to
    // the argument.
    PageSizeDictionaryEntry* added = m_oDictionary.AddEntryLocked(std::make_unique<PageSizeDictionaryEntry>(entry));
    Added(added);
    return *added;
}

// The caller should go on with the returned reference and not with oldEntry.
const PageSizeDictionaryEntry& PageSizeDictionary::ReplaceEntry(const PageSizeDictionaryEntry& oldEntry,
                                                                const PageSizeDictionaryEntry& replacement)
{
    KeepStore();
    return m_oDictionary.ReplaceEntry(oldEntry, replacement);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetDimensions(const PageSizeDictionaryEntry& entry,
                                                                 const Dimension& width, const Dimension& length)
{
    KeepStore();
    // Edited on a copy because the index finds an entry by its key: new sides written into the
    // indexed entry would leave it under the old key. The Set methods below follow the same
    // pattern.
    PageSizeDictionaryEntry copy(entry);
    copy.SetDimensions(width, length);
    return m_oDictionary.ReplaceEntry(entry, copy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetDisplayUnits(const PageSizeDictionaryEntry& entry,
                                                                   const ValueId& units)
{
    KeepStore();
    PageSizeDictionaryEntry copy(entry);
    copy.SetDisplayUnits(units);
    return m_oDictionary.ReplaceEntry(entry, copy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetOverrideDisplayString(const PageSizeDictionaryEntry& entry,
                                                                            const CKString& text)
{
    KeepStore();
    PageSizeDictionaryEntry copy(entry);
    copy.SetOverrideDisplayString(text);
    return m_oDictionary.ReplaceEntry(entry, copy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetMsId(const PageSizeDictionaryEntry& entry, int32_t msId)
{
    KeepStore();
    PageSizeDictionaryEntry copy(entry);
    copy.SetMsId(msId);
    return m_oDictionary.ReplaceEntry(entry, copy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetMsFormName(const PageSizeDictionaryEntry& entry,
                                                                 const CKString& name)
{
    KeepStore();
    PageSizeDictionaryEntry copy(entry);
    copy.SetMsFormName(name);
    return m_oDictionary.ReplaceEntry(entry, copy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetPageSizeType(const PageSizeDictionaryEntry& entry,
                                                                   DataModelIds::PageSizeTypeEnum type)
{
    KeepStore();
    PageSizeDictionaryEntry copy(entry);
    copy.SetType(type);
    return m_oDictionary.ReplaceEntry(entry, copy);
}

const PageSizeDictionaryEntry& PageSizeDictionary::SetMargins(const PageSizeDictionaryEntry& entry,
                                                              const Dimension& margin1, const Dimension& margin2,
                                                              const Dimension& margin3, const Dimension& margin4)
{
    KeepStore();
    PageSizeDictionaryEntry copy(entry);
    copy.SetMargins(margin1, margin2, margin3, margin4);
    // No index here has margins in its key, so the entry keeps its place in all of them. This is
    // the one Set method that goes through UpdateEntry instead of ReplaceEntry.
    return m_oDictionary.UpdateEntry(entry, copy);
}

// Adds a size, or updates a matching one. For a type that is not custom, the first non-custom
// entry with the same rounded sides takes the given names and id and is returned; its own sides,
// units and type stay. Otherwise a new entry is made under a value that is still free. An empty
// name or an id of 0 means "not given" and overwrites nothing.
const PageSizeDictionaryEntry& PageSizeDictionary::AddNewEntry(const Dimension& width, const Dimension& length,
                                                               const ValueId& displayUnits,
                                                               DataModelIds::PageSizeTypeEnum type,
                                                               const CKString& overrideDisplayString, int32_t msId,
                                                               const CKString& msFormName)
{
    // The name the value is made from. The form name serves when there is no display name.
    const CKString& name = overrideDisplayString.IsEmpty() ? msFormName : overrideDisplayString;

    if (!DataModelIds::IsCustomPageSizeType(type)) {
        for (const PageSizeDictionaryEntry* match : GetPageSizeEntryRefs(width, length)) {
            // A user's custom size of the same sides must not be renamed by adding a standard one.
            if (DataModelIds::IsCustomPageSizeType(match->GetType()))
                continue;
            PageSizeDictionaryEntry copy(*match);
            if (!overrideDisplayString.IsEmpty())
                copy.SetOverrideDisplayString(overrideDisplayString);
            if (!msFormName.IsEmpty())
                copy.SetMsFormName(msFormName);
            if (msId != 0)
                copy.SetMsId(msId);
            // Returns right after the first replacement, so the list of matches is not used any
            // further once the entries have changed.
            return ReplaceEntry(*match, copy);
        }
    }

    const FeatureId sizeOption(DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION);
    const CKString unnamedBase = name.IsEmpty() ? TextResourceLoader::LoadStringW(kTextIdUnnamedSize) : CKString();
    // The numbers of the unnamed sizes known to be taken are not tried again.
    const int32_t firstTried =
        name.IsEmpty() && m_iUnnamedTaken > 0 && unnamedBase == m_sUnnamedBase ? m_iUnnamedTaken + 1 : 1;
    ValueId value;
    int32_t chosen = firstTried;
    // Each candidate names a distinct value and the entries are finitely
    // many, so a free value is found.
    for (int32_t n = firstTried;; ++n) {
        CKString candidate;
        // An unnamed size is numbered from 1. A named one uses its plain name first and a number
        // from the second try: "Foo", then "Foo 2", then "Foo 3".
        if (name.IsEmpty())
            candidate.Format(u"%s %d", unnamedBase, n);
        else if (n == 1)
            candidate = name;
        else
            candidate.Format(u"%s %d", name, n);
        // The candidate is used as it is, without the custom_size[...] form of the stored sizes,
        // so "Foo" added here does not collide with a stored custom size called "Foo".
        value = ValueId::GetValueIdForStringValue(sizeOption, candidate);
        if (!Exists(value)) {
            chosen = n;
            break;
        }
    }

    // Takes overrideDisplayString and not name: a size that has only a form name keeps an empty
    // override text. The number that made the value free is not in the shown name either, so two
    // sizes can both be shown as "Foo".
    PageSizeDictionaryEntry entry = MakeEntry(value, width, length, displayUnits, overrideDisplayString, 0, type);
    if (!msFormName.IsEmpty())
        entry.SetMsFormName(msFormName);
    if (msId != 0)
        entry.SetMsId(msId);
    PageSizeDictionaryEntry* added = m_oDictionary.AddEntry(std::make_unique<PageSizeDictionaryEntry>(entry));
    Added(added);
    if (name.IsEmpty()) {
        // Every number below the chosen one was taken, and it is now.
        m_sUnnamedBase = unnamedBase;
        // Remembered only after the entry is in the dictionary; if adding it throws, the number is
        // tried again next time.
        m_iUnnamedTaken = chosen;
    }
    return *added;
}

// Returns false when a custom size of this name already exists, and leaves that one unchanged.
bool PageSizeDictionary::AddCustomSize(const CKString& name, const Dimension& width, const Dimension& length,
                                       DataModelIds::tagValueEnum displayUnits, int32_t msId)
{
    return AddCustomSizeEntry(name, width, length, displayUnits, msId) != nullptr;
}

const PageSizeDictionaryEntry* PageSizeDictionary::AddCustomSizeEntry(const CKString& name, const Dimension& width,
                                                                      const Dimension& length,
                                                                      DataModelIds::tagValueEnum displayUnits,
                                                                      int32_t msId)
{
    // The name alone decides the value: the same name with other sides counts as already present
    // and gives a null pointer.
    const ValueId value = ValueId::GetValueIdForStringValue(FeatureId(DataModelIds::FEATURE_KDRV_MEDIA_SIZE_OPTION),
                                                            CreateCustomSizeValueString(name));
    if (Exists(value))
        return nullptr;
    return &AddNewEntry(MakeEntry(value, width, length, ValueId(displayUnits), name, msId,
                                  DataModelIds::PAGE_SIZE_TYPE_KOVRA_CUSTOM));
}

// Makes or resets the placeholder: 215900 x 279400 for inches, 210000 x 297000 for any other
// units. The units are stored as they were given.
void PageSizeDictionary::DefaultCustomSizeUnitsChanged(const ValueId& units)
{
    const bool inches = units.GetValueEnum() == kInches;
    const Dimension width(inches ? 215900 : 210000, Dimension::UNITS_1000THS_OF_MMS);
    const Dimension length(inches ? 279400 : 297000, Dimension::UNITS_1000THS_OF_MMS);
    const CKString displayName =
        m_pProductStringLoader ? m_pProductStringLoader->GetStringForValue(kCustomSizeValueEnum) : CKString();
    PageSizeDictionaryEntry placeholder = MakeEntry(ValueId(kCustomSizeValueEnum), width, length, units, displayName,
                                                    0, DataModelIds::PAGE_SIZE_TYPE_PRIVATE);
    // The object stays: references and handles given out for the placeholder
    // keep working and see the new size.
    if (m_pCustomPageSizeEntry)
        *m_pCustomPageSizeEntry = placeholder;
    else
        m_pCustomPageSizeEntry = std::make_unique<PageSizeDictionaryEntry>(placeholder);
}

// ====================================================================== statics

CKString PageSizeDictionary::CreateCustomSizeValueString(const CKString& name)
{
    return CKString(u"custom_size[") + name + u"]";
}

// Returns the form id of a custom size and gives it one if it has none, so that the size keeps the
// same id from one dictionary to the next. The lock covers the whole sequence: two threads that
// read the counter before either advanced it would give one id to two sizes.
int32_t PageSizeDictionary::GetCustomSizeMsId(const CKString& name)
{
    OwnedCriticalResource owner(CustomFormIdsResource(), "pagesizedictionary", __LINE__);
    User user(kUserComponent);
    const int32_t stored = user.GetUserDataLongFromRegistry(kFormIdsKey, name, 0, false);
    // A missing id reads as 0, and anything below the first custom id is treated the same way and
    // replaced by a new one.
    if (stored >= kFirstCustomFormId)
        return stored;
    int32_t next = user.GetUserDataLongFromRegistry(kFormIdsKey, kNextFormIdValue, 0, false);
    // Covers the first use, when there is no counter yet: the first size gets kFirstCustomFormId
    // and the counter is stored as one more.
    if (next < kFirstCustomFormId)
        next = kFirstCustomFormId;
    user.StoreUserDataLongInRegistry(kFormIdsKey, name, false, next, false);
    // A counter at the top of the range stays there rather than wrap into negative ids.
    const int32_t following = next == std::numeric_limits<int32_t>::max() ? next : next + 1;
    user.StoreUserDataLongInRegistry(kFormIdsKey, kNextFormIdValue, false, following, false);
    return next;
}
