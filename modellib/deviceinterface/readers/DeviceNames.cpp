#include "modellib/deviceinterface/readers/DeviceNames.h"

#include <map>
#include <string>

#include "modellib/vocabulary/ValueTable.h"

namespace DeviceNames {

namespace {

constexpr int32_t kUnspecified = 5001;
constexpr int32_t kMediaTypeFeature = 175;

std::u16string Lower(const CKString& text)
{
    std::u16string out = text.ToU16String();
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return out;
}

bool Has(const std::u16string& text, const char16_t* part) { return text.find(part) != std::u16string::npos; }

// "feature:lower-case name" -> value number, from the generated tables.
const std::map<std::string, int32_t>& VocabularyIndex()
{
    static const std::map<std::string, int32_t> index = [] {
        std::map<std::string, int32_t> out;
        for (const ValueTableChunk& chunk : GetValueTableChunks()) {
            for (uint32_t i = 0; i < chunk.rowCount; ++i) {
                const ValueTableRow& row = chunk.rows[i];
                if (!row.owners || !row.name)
                    continue;
                std::string name(row.name);
                for (char& c : name)
                    if (c >= 'A' && c <= 'Z')
                        c = static_cast<char>(c - 'A' + 'a');
                for (VocabularyIds::FeatureEnum feature : row.owners->Features())
                    out.emplace(std::to_string(feature) + ":" + name, static_cast<int32_t>(row.valueEnum));
            }
        }
        return out;
    }();
    return index;
}

}  // namespace

int32_t FindVocabularyValue(int32_t feature, const CKString& name)
{
    if (name.IsEmpty() || name.GetLength() > 128)
        return kUnspecified;
    std::u16string lower = Lower(name);
    std::string key = std::to_string(feature) + ":";
    for (char16_t c : lower) {
        if (c > 0x7E)
            return kUnspecified;
        key += static_cast<char>(c);
    }
    const auto& index = VocabularyIndex();
    const auto it = index.find(key);
    return it == index.end() ? kUnspecified : it->second;
}

int32_t ConvertSNMPTrayIdToTrayId(const CKString& name)
{
    const std::u16string n = Lower(name);
    const bool anyTray = Has(n, u"tray");
    const int trayNumber = Has(n, u"tray1") ? 1 : Has(n, u"tray2") ? 2 : Has(n, u"tray3") ? 3 : Has(n, u"tray4") ? 4 : 0;
    // 1.
    if (Has(n, u"finisher a") && (Has(n, u"tray1") || !anyTray))
        return 9490;
    // 2.
    static const char16_t* const kFeeders[3] = {u"feeder 1", u"feeder 2", u"feeder 3"};
    static const int32_t kFeederTrays[3] = {9450, 9454, 10997};
    for (int f = 0; f < 3; ++f) {
        if (!Has(n, kFeeders[f]))
            continue;
        if (trayNumber)
            return kFeederTrays[f] + trayNumber - 1;
        return anyTray ? kUnspecified : 9480 + f;
    }
    // 3.
    static const char16_t* const kHighFeeders[5] = {u"feeder 4", u"feeder 5", u"feeder 6", u"feeder 7", u"feeder 8"};
    for (int f = 0; f < 5; ++f)
        if (Has(n, kHighFeeders[f]))
            return anyTray ? kUnspecified : 9483 + f;
    // 4.
    if (Has(n, u"inserter a") || Has(n, u"inserter b")) {
        const bool a = Has(n, u"inserter a");
        if (trayNumber)
            return (a ? 9458 : 9462) + trayNumber - 1;
        return anyTray ? kUnspecified : (a ? 9488 : 9489);
    }
    // 5.
    if (Has(n, u"envelope feeder"))
        return 7125;
    if (Has(n, u"bypass tray"))
        return 7151;
    // 6. tray-1 .. tray-9 are 7153 .. 7161.
    static const struct {
        const char16_t* part;
        int32_t value;
    } kTrays[] = {
        {u"mp tray", 7151},  {u"tray 2", 7154},          {u"tray 3", 7155}, {u"tray 1 (bypass)", 7151},
        {u"tray 4 (bypass)", 7151}, {u"tray 4", 7156},   {u"tray 5 (bypass)", 7151}, {u"tray 5", 7157},
        {u"tray 6", 7158},   {u"tray 1", 7153},          {u"tray5 (bypass)", 7151}, {u"tray2", 7154},
        {u"tray3", 7155},    {u"tray4", 7156},           {u"tray5", 7157},  {u"tray6", 7158},
        {u"tray1", 7153},    {u"tray7", 7159},           {u"tray 7", 7159}, {u"tray8", 7160},
        {u"tray 8", 7160},   {u"tray9", 7161},           {u"tray 9", 7161},
    };
    for (const auto& t : kTrays)
        if (Has(n, t.part))
            return t.value;
    // 7.
    static const char16_t* const kJoined[8] = {u"feeder1", u"feeder2", u"feeder3", u"feeder4",
                                               u"feeder5", u"feeder6", u"feeder7", u"feeder8"};
    for (int f = 0; f < 8; ++f)
        if (Has(n, kJoined[f]))
            return 9480 + f;
    return kUnspecified;
}

int32_t ConvertSNMPColorToTrayColor(const CKString& name)
{
    static const struct {
        const char16_t* name;
        int32_t value;
    } kColors[] = {
        {u"system-default", 6775}, {u"white", 6751}, {u"yellow", 6753}, {u"pink", 6752},  {u"green", 6755},
        {u"goldenrod", 6757},      {u"clear", 6750}, {u"transparent", 6750}, {u"buff", 6756}, {u"blue", 6754},
        {u"red", 6758},            {u"ivory", 6760}, {u"gray", 6759},  {u"orange", 6761}, {u"custom1", 6764},
        {u"custom2", 6765},        {u"custom3", 6766}, {u"custom4", 6767}, {u"custom5", 6768}, {u"custom6", 6769},
        {u"custom7", 6770},        {u"other", 6762},
    };
    if (name.IsEmpty())
        return kUnspecified;
    const std::u16string n = Lower(name);
    for (const auto& c : kColors)
        if (n == c.name)
            return c.value;
    return kUnspecified;
}

int32_t ConvertSNMPTypeToTrayType(const CKString& name, const CKString& productId)
{
    (void)productId;  // the per-product rows are not carried
    // The names the device reports, in the order of comparison; a telling
    // row names the model's value, the others are looked up by their own
    // name.
    static const struct {
        const char16_t* device;
        const char16_t* model;
    } kNames[] = {
        {u"fineQuality", nullptr}, {u"fineQuality(heavyWeight2)", nullptr}, {u"full cut tab", u"full-cut-tabs"},
        {u"Drilled", u"stationery-pre-punched"}, {u"Extra Thick Card Stock", u"cardstock-extra-heavyweight"},
        {u"Envelope", u"envelope"}, {u"Envelopes", nullptr}, {u"extraheavyplus", u"cardstock-heavyweight"},
        {u"extraheavyglossy", nullptr}, {u"extraheavyglossy2", nullptr},
        {u"extraheavylabels", u"labels-extra-heavyweight"}, {u"extraheavyplus2", u"cardstock-heavyweight-reloaded"},
        {u"Card Stock", u"cardstock"}, {u"CardStock", nullptr}, {u"Colored Paper", u"stationery-colored"},
        {u"Cotton", u"cotton"}, {u"Custom Type 1", u"custom1"}, {u"Custom Type 2", u"custom2"},
        {u"Custom Type 3", u"custom3"}, {u"Custom Type 4", u"custom4"}, {u"Custom Type 5", u"custom5"},
        {u"Custom Type 6", u"custom6"}, {u"Custom Type 7", u"custom7"}, {u"Custom 1", nullptr}, {u"Custom 2", nullptr},
        {u"Custom 3", nullptr}, {u"Custom 4", nullptr}, {u"Custom 5", nullptr}, {u"Custom 6", nullptr},
        {u"Custom 7", nullptr}, {u"Custom1", nullptr}, {u"Custom2", nullptr}, {u"Custom3", nullptr},
        {u"Custom4", nullptr}, {u"Custom5", nullptr}, {u"Custom6", nullptr}, {u"Custom7", nullptr},
        {u"customPaper()", nullptr}, {u"customPaper2()", nullptr}, {u"customPaper3()", nullptr},
        {u"customPaper4()", nullptr}, {u"customPaper5()", nullptr}, {u"coated", nullptr},
        {u"coated1A", u"stationery-glossy-a"}, {u"coated1B", u"stationery-glossy-b"}, {u"coated2", nullptr},
        {u"coated2(reverse)", u"cardstock-glossy-reloaded"}, {u"coated3", u"cardstock-heavyweight-glossy"},
        {u"coated3A", nullptr}, {u"coated3(reverse)", u"cardstock-heavyweight-glossy-reloaded"},
        {u"coated(reverse)", nullptr}, {u"Bond", u"bond"}, {u"2nd Side", u"stationery-reloaded"},
        {u"Archival", u"archival"}, {u"Archive", nullptr}, {u"Glossy Coated Paper", nullptr},
        {u"Glossy Paper", u"cardstock-glossy"}, {u"Tabs", nullptr}, {u"standard", nullptr}, {u"special", nullptr},
        {u"stationery", nullptr}, {u"stationery(letterhead)", nullptr}, {u"stationery(color)", nullptr},
        {u"stationeryB", nullptr}, {u"stationeryS1", nullptr}, {u"Transparency", nullptr},
        {u"Thick Card Stock", nullptr}, {u"Thin Card Stock", nullptr}, {u"Thin Glossy Paper", nullptr},
        {u"Thick Glossy Paper", nullptr}, {u"tabHeavyWeight1", nullptr}, {u"tabHeavyWeight2", nullptr},
        {u"tabHeavyWeight3", nullptr}, {u"tabHeavyWeight4", nullptr}, {u"transferpaper", nullptr},
        {u"tackFilm", nullptr}, {u"recycled", nullptr}, {u"recycledS1", nullptr}, {u"Rough Surface", nullptr},
        {u"reverse", nullptr}, {u"reverseS1", nullptr}, {u"Paper", nullptr}, {u"Plain", nullptr},
        {u"Plain Paper", nullptr}, {u"Photo Paper", nullptr}, {u"Prepunched", nullptr}, {u"Pre printed", nullptr},
        {u"Preprinted", nullptr}, {u"Pre-printed", nullptr}, {u"preprintedHeavyWeight1", nullptr},
        {u"preprintedHeavyWeight1S1", nullptr}, {u"preprintedHeavyWeight2", nullptr},
        {u"preprintedHeavyWeight2S1", nullptr}, {u"preprintedLightWeight", nullptr}, {u"preprintedS1", nullptr},
        {u"Punched", nullptr}, {u"pre-punched", nullptr}, {u"pre-punchedHeavyWeight1", nullptr},
        {u"pre-punchedHeavyWeight2", nullptr}, {u"pre-punchedHeavyWeight3", nullptr}, {u"Pre-Cut Tabs", nullptr},
        {u"precuttabs", nullptr}, {u"PreCut Tab", nullptr}, {u"Postcard", nullptr}, {u"other", nullptr},
        {u"Heavy Plain Paper", nullptr}, {u"heavylabels", nullptr}, {u"Heavyweight", nullptr},
        {u"heavyWeight2", nullptr}, {u"heavyWeight3", nullptr}, {u"heavyWeight3(reverse)", nullptr},
        {u"heavyWeightS1", nullptr}, {u"heavyWeightS2", nullptr}, {u"heavyglossy2", nullptr},
        {u"heavyglossy", nullptr}, {u"heavyWeight2(reverse)", nullptr}, {u"heavyside2", nullptr},
        {u"heavyWeight(reverse)", nullptr}, {u"heavyWeight4(reverse)", nullptr}, {u"heavyWeight4", nullptr},
        {u"Letterhead", nullptr}, {u"Light Plain Paper", nullptr}, {u"Label", nullptr}, {u"Labels", nullptr},
        {u"Labels1", nullptr}, {u"Labels2", nullptr}, {u"Labels3", nullptr}, {u"lightcardstock", nullptr},
        {u"lightcardstock2", nullptr}, {u"lightWeight", nullptr}, {u"lightglossy", nullptr},
        {u"lightglossy2", nullptr}, {u"lightweight glossy", nullptr}, {u"lightweight glossy side 2", nullptr},
        {u"lightweight card stock", nullptr}, {u"lightweight card stock side 2", nullptr},
    };
    if (name.IsEmpty())
        return kUnspecified;
    const std::u16string n = Lower(name);
    for (const auto& row : kNames) {
        if (n != Lower(CKString(row.device)))
            continue;
        return FindVocabularyValue(kMediaTypeFeature, CKString(row.model ? row.model : row.device));
    }
    return kUnspecified;
}

}  // namespace DeviceNames
