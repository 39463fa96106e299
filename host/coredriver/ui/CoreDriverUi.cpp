// The emulated core-driver user-interface module (built twice: the Unidrv
// form and, with KOVRA_CORE_DRIVER_POSTSCRIPT, the PostScript form).

#include "host/coredriver/CoreDriverUi.h"
#include "host/coredriver/JobDataStore.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/com/ComObject.h"
#include "platform/com/CommonUi.h"
#include "platform/com/PrintOem.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PerJobDataTable.h"

namespace {

#ifdef KOVRA_CORE_DRIVER_POSTSCRIPT
// The macro picks one set of three constants, and the same macro picks the keyword table and the
// sheet items further down. A change to one form's set has to be made with that form's other
// tables in mind, since the offsets, the option numbers and the maps work together on the same
// private bytes.
constexpr const char* kName = "ps5ui";
// Byte position, inside the private part, of a 16-bit low-byte-first word holding the private
// part's size. DefaultDevmode writes it and ConvertDevmode reads it back to find where the
// plug-in's block begins. For this form 724 is 0x02D4, so byte 114 holds 0xD4 and byte 115 holds
// 0x02.
constexpr uint16_t kSizeWordOffset = 114;
constexpr uint16_t kPrivatePartSize = 724;
#else
constexpr const char* kName = "unidrvui";
constexpr uint16_t kSizeWordOffset = 8;
// Length of the core driver's own part; the plug-in's block starts right behind it. It must stay
// larger than kOptionsOffset plus the number of keywords, or the option bytes would run into the
// plug-in's block. Here that is 200 + 13 = 213, well within 564.
constexpr uint16_t kPrivatePartSize = 564;
#endif
// The core driver's own settings: one byte an option, from this offset of
// its private part (behind the words the core driver's layout fixes).
constexpr uint16_t kOptionsOffset = 200;

struct Feature {
    const char* keyword;
    // The position in this list is the value stored in the devmode byte, so reordering or
    // inserting options changes the meaning of devmodes saved earlier. A zeroed private part
    // therefore reads as the first option of each feature.
    std::vector<const char*> options;  // the first is the default
    // Only SetOptions looks at this flag; GetOption still reads a locked feature. The property
    // sheet has its own guard, the OPTIF_DISABLED flag in the item's definition, so the two have
    // to be set together.
    bool locked = false;               // writes are refused (an administrator's lock)
};

// The keyword table of the form. The first three keep their places: older
// devmodes hold their options there.
const std::vector<Feature>& Keywords() {
#ifdef KOVRA_CORE_DRIVER_POSTSCRIPT
    // A feature's position here is also the position of its byte behind kOptionsOffset: Duplex at
    // index 1 lives at private offset 201, Resolution at index 14 at offset 214. Add new features
    // at the end, because an insertion would shift the bytes of those behind it in stored
    // devmodes.
    static const std::vector<Feature> table = {
        {"Orientation", {"PORTRAIT", "LANDSCAPE_CC90"}},
        {"Duplex", {"None", "DuplexNoTumble", "DuplexTumble"}},
        {"Collate", {"OFF", "ON"}},
        {"%Orientation", {"Portrait", "Landscape", "RotatedLandscape"}},
        {"PageOrientation", {"Portrait", "Landscape", "RotatedLandscape"}},
        {"%MetafileSpooling", {"True", "False"}},
        {"%PagePerSheet", {"1", "2", "4", "6", "9", "16", "Booklet"}},
        {"%PageOrder", {"FrontToBack", "BackToFront"}},
        {"%OutputFormat", {"Speed", "Portability", "EPS", "Archive"}},
        {"%Mirroring", {"False", "True"}},
        {"%Negative", {"False", "True"}},
        {"%OutputPSLevel", {"3", "2", "1"}},
        {"%PSErrorHandler", {"True", "False"}},
        {"%TTDownloadFormat", {"Automatic", "Outline", "Bitmap", "NativeTrueType"}, true},
        {"Resolution", {"600x600dpi", "200x200dpi", "300x300dpi", "400x200dpi", "400x400dpi", "600x1200dpi",
                        "1200x600dpi", "1200x1200dpi", "1800x1800dpi", "2400x2400dpi"}},
    };
#else
    // The same position rule holds for this form, but its order differs from the PostScript one
    // from the fourth entry on. %PagePerSheet is at index 4 here and at index 6 there, so option
    // bytes have to be read with the table of the form that wrote them.
    static const std::vector<Feature> table = {
        {"Orientation", {"PORTRAIT", "LANDSCAPE_CC90"}},
        {"Duplex", {"NONE", "VERTICAL", "HORIZONTAL"}},
        {"Collate", {"OFF", "ON"}},
        {"%MetafileSpooling", {"True", "False"}},
        {"%PagePerSheet", {"1", "2", "4", "6", "9", "16", "Booklet"}},
        {"%PageOrder", {"FrontToBack", "BackToFront"}},
        {"%TextAsGraphics", {"False", "True"}},
        {"Resolution", {"Res600x600", "Res200x200", "Res300x300", "Res400x200", "Res400x400", "Res1200x1200",
                        "Res2400x2400"}},
        {"GraphicsMode", {"HPGL2MODE", "RASTERMODE"}},
        {"KvrTrueTypeFontDlOption", {"TTF_DOWNLOAD_AS_TRUETYPE", "TTF_DOWNLOAD_AS_BITMAP", "TTF_DOWNLOAD_NONE"}, true},
        {"KvrEdgeToEdge", {"EDGE_TO_EDGE_OFF", "EDGE_TO_EDGE_ON"}},
        {"KvrHalftone", {"KVR_NORMAL_HT", "KVR_HIGH_CONTRAST_HT", "KVR_HIGH_BRIGHT_HT"}},
        {"ColorMode", {"24bpp", "Mono", "CustomMono"}},
    };
#endif
    // The table is a function-local static, so the keyword and option pointers that GetOption
    // hands out stay valid after the call and are not the caller's to free.
    return table;
}

// The one conflict rule: a booklet needs both sides printed; resolving it
// turns on long-edge duplex.
constexpr const char* kBookletFeature = "%PagePerSheet";
constexpr const char* kBookletOption = "Booklet";
// Fixed position of Duplex in both keyword tables. SetOptions uses it without a lookup, so moving
// Duplex would make the booklet rule test and change another feature's byte.
constexpr size_t kDuplexIndex = 1;
// Option 1 of Duplex is DuplexNoTumble in the PostScript table and VERTICAL in the other, so one
// number serves both forms.
constexpr size_t kLongEdgeOption = 1;

// The match is exact, including case and a leading percent sign. A null or unknown keyword gives
// -1, which callers must test before using the result as an index into the table or the option
// bytes.
int FeatureIndex(const char* keyword) {
    const auto& table = Keywords();
    for (size_t i = 0; i < table.size(); ++i)
        if (keyword && std::strcmp(table[i].keyword, keyword) == 0)
            return static_cast<int>(i);
    return -1;
}

// Like FeatureIndex, this gives -1 for a null or unknown name. For example \"Booklet\" under
// %PagePerSheet gives 6, the number that is then stored in the devmode byte.
int OptionIndex(const Feature& feature, const char* option) {
    for (size_t o = 0; o < feature.options.size(); ++o)
        if (option && std::strcmp(feature.options[o], option) == 0)
            return static_cast<int>(o);
    return -1;
}

// Where the core driver's option bytes are in a devmode; null when the
// devmode does not hold them.
const uint8_t* OptionBytes(const uint8_t* devmode, size_t length) {
    // The view takes a writable pointer, hence the cast; this function only reads through it.
    // SetOptions and UpdateUISetting cast the result back to writable, which is sound because they
    // start from a buffer they may change.
    plat::DevModeView view(const_cast<uint8_t*>(devmode), length);
    const uint8_t* priv = view.PrivateArea();
    // The whole run of option bytes must fit, so callers can index it with a FeatureIndex result
    // without a further check. With 13 keywords the private part must declare at least 213 bytes,
    // with 15 at least 215.
    if (!priv || view.DriverExtra() < kOptionsOffset + Keywords().size())
        return nullptr;
    return priv + kOptionsOffset;
}

// The core driver's own device-capability answers: duplex and collation
// from its keyword table, one copy, colour; nothing listed.
uint32_t CoreCapability(uint16_t index) {
    // These numbers follow the Windows DC_ capability indexes. An index not handled below answers
    // 0, and DeviceCapabilities passes that value to the plug-in as the core driver's own answer.
    constexpr uint16_t kDuplex = 7, kCopies = 18, kCollate = 22, kColorDevice = 32;
    switch (index) {
    case kDuplex: return FeatureIndex("Duplex") >= 0 ? 1 : 0;
    case kCopies: return 1;
    case kCollate: return FeatureIndex("Collate") >= 0 ? 1 : 0;
    case kColorDevice: return 1;
    default: return 0;
    }
}

// The texts of the resource names the property sheet's items carry.
struct StringResource {
    // Matched against the resource number of a SheetItem. BuildOptItems puts only the number into
    // the item's name, and KovraModuleStringResource turns it into the text, so a new numbered
    // item needs an entry in this table too.
    uint32_t id;
    const char16_t* text;
};
constexpr StringResource kStrings[] = {
    {419, u"&Advanced Printing Features"},   {423, u"&Mirrored Output"},
    {424, u"&Negative Output"},              {431, u"Print &Optimizations"},
    {450, u"Send PostScript &Error Handler"}, {454, u"PostScript &Output Option"},
    {459, u"TrueType &Font Download Option"}, {471, u"PostScript &Language Level"},
    {11106, u"&Color Printing Mode"},        {11110, u"&Halftoning"},
    {11114, u"&Graphics Mode"},
};

// The property sheet's items: a public item (by DMPubID) or a core-driver
// feature's item, named by public number, resource number or text. `map`
// gives the feature's option for each selection (null: the same number).
constexpr uintptr_t kPublicOrientation = 1000;
// Collation has no entry in PublicItems, because it is a check box and not a selection.
// BuildOptItems and UpdateUISetting must test for this id before they call FindPublicItem, which
// would give null for it.
constexpr uintptr_t kPublicCollate = 1001;
constexpr uintptr_t kPublicColor = 1002;
constexpr uintptr_t kPublicTTOption = 1003;
constexpr uintptr_t kPublicIcmMethod = 1004;
constexpr uintptr_t kPublicIcmIntent = 1005;

// The public field of a public item and its value for each selection.
struct PublicItem {
    uintptr_t id;
    size_t offset;
    // Chooses between a 32-bit and a 16-bit access to the field. It has to match the field's width
    // in the devmode, since a 32-bit write to a 16-bit field would also change the two bytes
    // behind it.
    bool dword;
    // Indexed by selection, and searched the other way round when the sheet is built. For the
    // intent item {1, 2, 4, 3}, selection 2 stores 4, and a stored 4 shows as selection 2.
    std::vector<int32_t> values;  // by selection
};
const std::vector<PublicItem>& PublicItems() {
    static const std::vector<PublicItem> items = {
        {kPublicOrientation, plat::DevModeLayout::kOrientation, false, {1, 2}},
        {kPublicColor, plat::DevModeLayout::kColor, false, {1, 2}},
        {kPublicTTOption, plat::DevModeLayout::kTTOption, false, {3, 2}},
        {kPublicIcmMethod, plat::DevModeLayout::kICMMethod, true, {1, 2, 3, 4}},
        {kPublicIcmIntent, plat::DevModeLayout::kICMIntent, true, {1, 2, 4, 3}},
    };
    return items;
}
const PublicItem* FindPublicItem(uintptr_t id) {
    for (const PublicItem& p : PublicItems())
        if (p.id == id)
            return &p;
    return nullptr;
}
struct SheetItem {
    uint8_t dmPubId;
    uint32_t resource;
    const char16_t* text;
    // This decides which half of the definition counts: with a keyword the item works on an option
    // byte and publicField is unused; without one publicField names the public field and map is
    // unused.
    const char* keyword;  // null: a public item
    uintptr_t publicField;
    // Indexed by selection, giving the option number. With {0, 2, 1} for Duplex, selection 1
    // stores option 2 (HORIZONTAL), and a stored option 1 (VERTICAL) shows as selection 2. A
    // selection past the end of a non-empty map is refused by UpdateUISetting.
    std::vector<uint8_t> map;
    uint32_t flags = 0;
};

// The form's own items, behind the public ones both forms have.
std::vector<SheetItem> FormSheetItems() {
#ifdef KOVRA_CORE_DRIVER_POSTSCRIPT
    return {
        {5, 0, nullptr, "Resolution", 0, {1, 2, 3, 0, 5, 6, 7, 8, 9}},
        {7, 0, nullptr, "Duplex", 0, {}},
        {16, 0, nullptr, "%PagePerSheet", 0, {}},
        {17, 0, nullptr, "%PageOrder", 0, {}},
        {0, 419, nullptr, "%MetafileSpooling", 0, {}},
        {0, 454, nullptr, "%OutputFormat", 0, {}},
        {0, 0, u"Mirrored Output", "%Mirroring", 0, {1, 0}},
        {0, 424, nullptr, "%Negative", 0, {1, 0}},
        {0, 471, nullptr, "%OutputPSLevel", 0, {0, 2, 1, 0}},
        {0, 450, nullptr, "%PSErrorHandler", 0, {}},
        {0, 459, nullptr, "%TTDownloadFormat", 0, {}, OPTIF_DISABLED},
    };
#else
    // In the Resolution map, selection 4 gives option 0, Res600x600, so the form's default sits
    // fifth in the sheet while it stays first in the keyword table. The map keeps the sheet's
    // order separate from the stored numbers.
    return {
        {5, 0, nullptr, "Resolution", 0, {1, 2, 3, 4, 0, 5, 6}},
        {7, 0, nullptr, "Duplex", 0, {0, 2, 1}},
        {16, 0, nullptr, "%PagePerSheet", 0, {}},
        {17, 0, nullptr, "%PageOrder", 0, {}},
        {0, 419, nullptr, "%MetafileSpooling", 0, {}},
        {0, 0, u"Print Optimizations", "%TextAsGraphics", 0, {}},
        {0, 11114, nullptr, "GraphicsMode", 0, {}},
        {0, 0, u"KVR_GPD_TT_DOWNLOAD_OPT", "KvrTrueTypeFontDlOption", 0, {}, OPTIF_DISABLED},
        {0, 0, u"KVR_GPD_EDGE_TO_EDGE", "KvrEdgeToEdge", 0, {}},
        {0, 11110, nullptr, "KvrHalftone", 0, {}},
        {0, 11106, nullptr, "ColorMode", 0, {1, 0}},
    };
#endif
}

const std::vector<SheetItem>& SheetItems() {
    // Built once and not changed afterwards. BuildOptItems stores each item's position plus one in
    // UserData, and UpdateUISetting uses that number to find the definition again, so the order
    // must stay the same while a sheet is open.
    static const std::vector<SheetItem> items = [] {
        std::vector<SheetItem> all = {
            {1, 0, nullptr, nullptr, kPublicOrientation, {}},
            {3, 0, nullptr, nullptr, kPublicCollate, {}},
            {6, 0, nullptr, nullptr, kPublicColor, {}},
            {8, 0, nullptr, nullptr, kPublicTTOption, {}},
            {10, 0, nullptr, nullptr, kPublicIcmMethod, {}},
            {11, 0, nullptr, nullptr, kPublicIcmIntent, {}},
        };
        // The six public items come first, so the form's items start at index 6. Resolution, the
        // first of them, therefore carries UserData 7.
        for (SheetItem& item : FormSheetItems())
            all.push_back(std::move(item));
        return all;
    }();
    return items;
}

// One reference-counted object with two interfaces. The core helper reads and writes options by
// keyword, while the driver-UI face takes changes from the property sheet. Both work on the same
// option bytes. The object is created with one reference, which belongs to whoever made it, and it
// must be given up with Release and not with delete.
class CoreDriverServices : public IPrintCoreHelper {
public:
    // The driver-UI services, a second face of the same object.
    class DriverUi : public IPrintOemDriverUI {
    public:
        // Keeps only a reference to the owner. The face is a member of that owner, so both have
        // the same lifetime, and AddRef, Release and QueryInterface go to the owner so that there
        // is a single count for both interfaces.
        explicit DriverUi(CoreDriverServices& owner) : m_rOwner(owner) {}
        HRESULT QueryInterface(const GUID& riid, void** ppv) override { return m_rOwner.QueryInterface(riid, ppv); }
        uint32_t AddRef() override { return m_rOwner.AddRef(); }
        uint32_t Release() override { return m_rOwner.Release(); }
        HRESULT DrvGetDriverSetting(void*, const char*, void*, uint32_t, uint32_t*, uint32_t*) override {
            return E_NOTIMPL;
        }
        HRESULT DrvUpgradeRegistrySetting(void*, const char*, const char*) override { return E_NOTIMPL; }
        HRESULT DrvUpdateUISetting(void*, void* optItem, uint32_t, uint32_t) override {
            return m_rOwner.UpdateUISetting(optItem);
        }

    private:
        CoreDriverServices& m_rOwner;
    };

    CoreDriverServices() : m_oDriverUi(*this) {}

    HRESULT QueryInterface(const GUID& riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        // IUnknown is answered with the core-helper face whichever face is asked, because the
        // inner class forwards here. That keeps COM's identity rule: two IUnknown pointers to one
        // object compare equal.
        if (riid == IID_IUnknown || riid == IID_IPrintCoreHelper)
            *ppv = static_cast<IPrintCoreHelper*>(this);
        else if (riid == IID_IPrintOemDriverUI)
            *ppv = static_cast<IPrintOemDriverUI*>(&m_oDriverUi);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++m_uRefs; }
    uint32_t Release() override {
        // The count is kept in a local because the object, and m_uRefs with it, is gone after the
        // delete. The atomic decrement lets exactly one caller see zero.
        const uint32_t count = --m_uRefs;
        if (count == 0)
            delete this;
        return count;
    }

    // A null devmode is the core driver's current one.
    HRESULT GetOption(const uint8_t* devmode, size_t length, const char* feature, const char** option) override {
        if (!option)
            return E_POINTER;
        *option = nullptr;
        // Current also sets length, so the length passed with a null devmode is ignored. The first
        // such call builds a devmode with zeroed option bytes, which reads as the defaults until
        // SetOptions is called with a null devmode and changes it.
        if (!devmode)
            devmode = Current(length);
        const uint8_t* bytes = OptionBytes(devmode, length);
        if (!bytes)
            return E_INVALIDARG;
        const int index = FeatureIndex(feature);
        if (index < 0)
            return E_FAIL;
        // A stored byte beyond the option list is read as the default instead of failing. For
        // Collate, with two options, a byte of 7 gives \"OFF\". The byte itself is left as it is.
        const auto& options = Keywords()[static_cast<size_t>(index)].options;
        *option = options[bytes[index] < options.size() ? bytes[index] : 0];
        return S_OK;
    }

    // `written` counts the pairs set. A locked feature, an unknown feature or
    // option, or a conflict left unresolved stops the call (E_FAIL); a
    // resolved conflict changes the other feature too and answers
    // E_UNEXPECTED.
    HRESULT SetOptions(uint8_t* devmode, size_t length, bool resolveConflicts, const char* const* pairs,
                       uint32_t pairCount, uint32_t* written) override {
        if (written)
            *written = 0;
        if (!devmode)
            devmode = Current(length);
        // Null means that the devmode is too short for the option bytes. The test below also
        // refuses a null pair list with a non-zero count, while a null list with a count of zero
        // is a valid call that changes nothing.
        uint8_t* bytes = const_cast<uint8_t*>(OptionBytes(devmode, length));
        if (!bytes || (!pairs && pairCount))
            return E_INVALIDARG;
        HRESULT result = S_OK;
        // The list alternates keyword and option, so pair i is at 2 * i and 2 * i + 1. Pairs take
        // effect one after another: when pair 3 fails, the first two stay written and `written` is
        // 2. Nothing is rolled back, so a caller that needs all or nothing must work on a copy.
        for (uint32_t i = 0; i < pairCount; ++i) {
            const int index = FeatureIndex(pairs[2 * i]);
            if (index < 0)
                return E_FAIL;
            const Feature& feature = Keywords()[static_cast<size_t>(index)];
            const int choice = OptionIndex(feature, pairs[2 * i + 1]);
            if (choice < 0 || feature.locked)
                return E_FAIL;
            // The rule looks at the Duplex byte as it is now, so the order of pairs matters.
            // Duplex set to long edge before Booklet raises no conflict, while Booklet first finds
            // the old value. Zero is the one-sided option in both tables.
            if (std::strcmp(feature.keyword, kBookletFeature) == 0 &&
                std::strcmp(pairs[2 * i + 1], kBookletOption) == 0 && bytes[kDuplexIndex] == 0) {
                if (!resolveConflicts)
                    return E_FAIL;
                bytes[kDuplexIndex] = kLongEdgeOption;
                // The loop goes on after a resolved conflict, so E_UNEXPECTED here means that the
                // pairs were set and Duplex changed as well. Setting Booklet alone on a one-sided
                // devmode with resolving on stores Duplex 1 and %PagePerSheet 6, with `written` at
                // 1, as the extra change is not counted.
                result = E_UNEXPECTED;
            }
            bytes[index] = static_cast<uint8_t>(choice);
            if (written)
                ++*written;
        }
        return result;
    }

    // The property sheet's item changed: it takes its selection (or check
    // box) into the devmode the sheet was built for. A disabled item is
    // refused.
    HRESULT UpdateUISetting(void* optItem) {
        auto* item = static_cast<OPTITEM*>(optItem);
        if (!item || (item->Flags & OPTIF_DISABLED))
            return E_FAIL;
        // Counted before the checks below, so an enabled item that leads to no change, or is then
        // refused, still counts. Null and disabled items do not. GetUiUpdateCount reports this
        // number.
        ++m_uUpdates;
        // UserData is the definition's position plus one, which leaves 0 to mean an item that is
        // not from BuildOptItems. Such items, and calls before a sheet was built, are accepted
        // without touching a devmode.
        if (!m_pSheetDevmode || item->UserData == 0 || item->UserData > SheetItems().size())
            return S_OK;
        const SheetItem& def = SheetItems()[item->UserData - 1];
        plat::DevModeView dm(m_pSheetDevmode->data(), m_pSheetDevmode->size());
        if (!def.keyword) {
            if (def.publicField == kPublicCollate) {
                // The check box state is in Flags and not in Sel, which for this item carries the
                // number of copies. Just the collate field is written here.
                dm.SetShort(plat::DevModeLayout::kCollate, (item->Flags & OPTIF_ECB_CHECKED) ? 1 : 0);
                return S_OK;
            }
            const PublicItem* field = FindPublicItem(def.publicField);
            // Sel comes from outside, so it is checked for sign and range before it indexes the
            // value list. The sign test has to come first, because a negative number turned into
            // size_t would become a huge one.
            if (!field || item->Sel < 0 || size_t(item->Sel) >= field->values.size())
                return E_FAIL;
            const int32_t value = field->values[static_cast<size_t>(item->Sel)];
            if (field->dword)
                dm.SetDword(field->offset, static_cast<uint32_t>(value));
            else
                dm.SetShort(field->offset, static_cast<int16_t>(value));
            return S_OK;
        }
        uint8_t* bytes = const_cast<uint8_t*>(OptionBytes(m_pSheetDevmode->data(), m_pSheetDevmode->size()));
        const int index = FeatureIndex(def.keyword);
        if (!bytes || index < 0 || item->Sel < 0)
            return E_FAIL;
        const size_t sel = static_cast<size_t>(item->Sel);
        // An empty map means that the selection is the option number. A selection beyond a
        // non-empty map becomes SIZE_MAX, which the range test below refuses. With the map {1, 0},
        // selection 1 gives option 0, and selection 2 fails without changing the byte.
        const size_t option = def.map.empty() ? sel : sel < def.map.size() ? def.map[sel] : SIZE_MAX;
        if (option >= Keywords()[static_cast<size_t>(index)].options.size())
            return E_FAIL;
        bytes[index] = static_cast<uint8_t>(option);
        return S_OK;
    }
    // Only the pointer is kept. The vector must outlive later calls to UpdateUISetting, which asks
    // it for its data and size anew on each change.
    void SetSheetDevmode(std::vector<uint8_t>* devmode) { m_pSheetDevmode = devmode; }
    uint32_t GetUpdateCount() const { return m_uUpdates; }

private:
    // The core driver's current devmode (its defaults), for calls without one.
    uint8_t* Current(size_t& length) {
        if (m_vCurrent.empty()) {
            const uint16_t extra = kPrivatePartSize;
            // The vector is sized once and not resized later, so pointers into it stay valid for
            // the life of the services. The zeroed private part is what makes the options read as
            // their defaults.
            m_vCurrent.assign(plat::DevModeLayout::kFullSize + extra, 0);
            plat::DevModeView::InitializeFullSize(m_vCurrent.data(), extra);
        }
        length = m_vCurrent.size();
        return m_vCurrent.data();
    }

    std::atomic<uint32_t> m_uRefs{1};
    DriverUi m_oDriverUi;
    std::vector<uint8_t> m_vCurrent;
    std::vector<uint8_t>* m_pSheetDevmode = nullptr;
    uint32_t m_uUpdates = 0;
};

class EmulatedCoreDriverUi : public CoreDriverUi {
public:
    // The order matters. The plug-in object is released first, while its code is still loaded and
    // the services it was given still exist. The services are released and not deleted, because a
    // plug-in may hold its own reference. The module is closed last, since releasing the plug-in
    // runs code in it.
    ~EmulatedCoreDriverUi() override {
        if (m_pPlugin)
            m_pPlugin->Release();
        if (m_pServices)
            m_pServices->Release();
        if (m_hPlugin)
            dlclose(m_hPlugin);  // the plug-in's owner thread may keep it a little longer
    }

    const char* GetName() const override { return kName; }
    uint16_t GetSizeWordOffset() const override { return kSizeWordOffset; }
    uint16_t GetPrivatePartSize() const override { return kPrivatePartSize; }

    // Loads the module, makes the plug-in object through its class factory, asks for its signature
    // and then hands it the core services. Meant for one call per object. On failure `reason` says
    // which step stopped, and what was obtained up to then stays in the members for the destructor
    // to give back.
    bool LoadPlugin(const std::u16string& path, std::string& reason) override {
        m_hPlugin = OperatingSystem::LoadTrustedModule(CKString(std::u16string_view(path)));
        if (!m_hPlugin) {
            reason = "the plug-in file was refused by the checked loader (missing, or in a folder others may write)";
            return false;
        }
        using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
        auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(m_hPlugin, "DllGetClassObject"));
        if (!getClassObject) {
            reason = "the plug-in has no DllGetClassObject";
            return false;
        }
        void* factory = nullptr;
        // Success is not taken on the result code alone: a null pointer with a success code also
        // counts as a failure, here and for CreateInstance below.
        if (FAILED(getClassObject(CLSID_OEMUI, IID_IClassFactory, &factory)) || !factory) {
            reason = "the plug-in gave no class factory";
            return false;
        }
        void* plugin = nullptr;
        const HRESULT hr = static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IPrintOemUI2, &plugin);
        // The factory is needed for a single object, so it is released before the result is looked
        // at. That way the failure path gives it back too.
        static_cast<IClassFactory*>(factory)->Release();
        if (FAILED(hr) || !plugin) {
            reason = "the plug-in made no IPrintOemUI2 object";
            return false;
        }
        m_pPlugin = static_cast<IPrintOemUI2*>(plugin);
        uint32_t signature = 0;
        // GetInfo works through m_pPlugin, so the member must be set before this call. The
        // signature's value is not used here; the question just proves that the plug-in answers
        // before it gets the driver interface.
        if (FAILED(GetInfo(OEMGI_GETSIGNATURE, signature))) {
            reason = "the plug-in gave no signature";
            return false;
        }
        m_pPlugin->PublishDriverInterface(Services());
        return true;
    }

    HRESULT GetInfo(uint32_t mode, uint32_t& value) override {
        if (!m_pPlugin)
            return E_UNEXPECTED;
        uint8_t buffer[4] = {};
        uint32_t needed = 0;
        const HRESULT hr = m_pPlugin->GetInfo(mode, buffer, sizeof buffer, &needed);
        // The four bytes are put together low byte first, whatever the host's byte order: 34 12 00
        // 00 gives 0x1234. The buffer starts zeroed and `value` is set even when the call fails,
        // so callers have to look at the result code.
        value = uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 | uint32_t(buffer[3]) << 24;
        return hr;
    }

    HRESULT GetPluginDevmodeSize(uint32_t& size) override {
        if (!m_pPlugin)
            return E_UNEXPECTED;
        OEMDMPARAM param;
        // With OEMDM_SIZE the plug-in reports the size of its private block in cbBufSize, and no
        // buffers are passed. DefaultDevmode uses this to size the devmode before it asks for the
        // defaults.
        const HRESULT hr = m_pPlugin->DevMode(OEMDM_SIZE, &param);
        size = param.cbBufSize;
        return hr;
    }

    // The core driver's DeviceCapabilities: its own answer, then the
    // plug-in's over it (the plug-in sees a copy of the devmode; a failing
    // plug-in leaves the core driver's answer).
    uint32_t DeviceCapabilities(plat::PrinterHandle printer, const char16_t* device, uint16_t index, void* output,
                                const uint8_t* devmode, size_t devmodeSize) {
        const uint32_t own = CoreCapability(index);
        if (!m_pPlugin)
            return own;
        std::vector<uint8_t> copy;
        if (devmode && devmodeSize)
            copy.assign(devmode, devmode + devmodeSize);
        uint8_t* oemBlock = nullptr;
        if (!copy.empty()) {
            plat::DevModeView view(copy.data(), copy.size());
            // A block exists only when the private part is longer than the core driver's own part.
            // At exactly that length nothing follows, and the plug-in gets a null block pointer.
            if (view.PrivateArea() && view.DriverExtra() > kPrivatePartSize)
                oemBlock = view.PrivateArea() + kPrivatePartSize;
        }
        // Starts as the core driver's answer, so a plug-in that succeeds without writing a result
        // leaves that answer in place.
        uint32_t result = own;
        const HRESULT hr = m_pPlugin->DeviceCapabilitiesW(nullptr, printer, device, index, output,
                                                          copy.empty() ? nullptr : copy.data(), oemBlock, own, &result);
        return FAILED(hr) ? own : result;
    }

    HRESULT DefaultDevmode(std::vector<uint8_t>& devmode) override {
        uint32_t blockSize = 0;
        // This call also covers the missing plug-in: it gives E_UNEXPECTED when none is loaded, so
        // the use of m_pPlugin at the end, and in ConvertDevmode after this method, needs no test
        // of its own.
        if (HRESULT hr = GetPluginDevmodeSize(blockSize); FAILED(hr))
            return hr;
        // The devmode keeps the length of its private data in 16 bits. With an own part of 564
        // bytes the block may be at most 64971 bytes; a larger one would be cut by the cast below
        // and describe too short a buffer.
        if (blockSize > 0xFFFF - kPrivatePartSize)
            return E_FAIL;
        const uint16_t extra = static_cast<uint16_t>(kPrivatePartSize + blockSize);
        devmode.assign(plat::DevModeLayout::kFullSize + extra, 0);
        plat::DevModeView::InitializeFullSize(devmode.data(), extra);
        plat::DevModeView view(devmode.data(), devmode.size());
        view.SetShort(plat::DevModeLayout::kCopies, 1);
        view.SetFields(DM_COPIES | DM_ORIENTATION | DM_DUPLEX | DM_COLLATE);
        uint8_t* priv = devmode.data() + plat::DevModeLayout::kFullSize;
        // Low byte first, as ConvertDevmode reads it: 564 is 0x0234, stored as 0x34 and then 0x02.
        // The word gives the size of the core driver's part without the plug-in's block.
        priv[kSizeWordOffset] = static_cast<uint8_t>(kPrivatePartSize);
        priv[kSizeWordOffset + 1] = static_cast<uint8_t>(kPrivatePartSize >> 8);
        OEMDMPARAM param;
        param.pPublicDMIn = devmode.data();
        param.cbPublicDMIn = devmode.size();
        param.pOEMDMOut = priv + kPrivatePartSize;
        param.cbOEMDMOut = blockSize;
        // The public part and the size word are filled in before this call, so the plug-in sees a
        // complete public devmode when it writes its defaults into the block behind the core
        // driver's part.
        return m_pPlugin->DevMode(OEMDM_DEFAULT, &param);
    }

    HRESULT ConvertDevmode(const std::vector<uint8_t>& in, bool merge, std::vector<uint8_t>& out) override {
        // Starting from a full default devmode means that whatever the input lacks keeps its
        // default, and that `out` has this driver's layout and sizes whatever the input looked
        // like.
        if (HRESULT hr = DefaultDevmode(out); FAILED(hr))
            return hr;
        plat::DevModeView source(const_cast<uint8_t*>(in.data()), in.size());
        if (!source.IsFullSize())
            return S_OK;  // nothing to take over: the defaults stand
        // The public fields (not the sizes), and the core driver's options.
        const plat::DevModeView target(out.data(), out.size());
        // Read before the copy below, which overwrites both fields with the input's values.
        // Without putting them back, `out` would claim the input's private size and no longer
        // match its own buffer.
        const uint16_t size = target.Size(), extra = target.DriverExtra();
        std::memcpy(out.data(), in.data(), plat::DevModeLayout::kFullSize);
        plat::DevModeView(out.data(), out.size()).SetWord(plat::DevModeLayout::kSize, size);
        plat::DevModeView(out.data(), out.size()).SetWord(plat::DevModeLayout::kDriverExtra, extra);
        const uint8_t* inPriv = source.PrivateArea();
        uint8_t* outPriv = out.data() + plat::DevModeLayout::kFullSize;
        const size_t inExtra = source.DriverExtra();
        // Both bytes of the word must lie inside the input's private part, so at least the offset
        // plus 2 bytes are needed. A shorter part gives 0, which means no size word and, further
        // down, no plug-in block.
        const size_t inSizeWord = inExtra > kSizeWordOffset + 1u ? size_t(inPriv[kSizeWordOffset] | inPriv[kSizeWordOffset + 1] << 8) : 0;
        if (inSizeWord == kPrivatePartSize && inExtra >= kPrivatePartSize)
            std::memcpy(outPriv, inPriv, kPrivatePartSize);  // the same form: all of its own part
        else if (inExtra >= kOptionsOffset + Keywords().size())
            std::memcpy(outPriv + kOptionsOffset, inPriv + kOptionsOffset, Keywords().size());
        // The plug-in's block sits behind the core driver's own part.
        const size_t inBlock = inSizeWord;
        // For an input with 700 private bytes and a size word of 564, the block starts at 564 and
        // is 136 bytes long. A word of 0, or one at or past the end, means that there is no block,
        // and the plug-in's defaults from DefaultDevmode stand.
        if (inBlock == 0 || inBlock >= inExtra)
            return S_OK;
        OEMDMPARAM param;
        param.pOEMDMIn = const_cast<uint8_t*>(inPriv + inBlock);
        param.cbOEMDMIn = inExtra - inBlock;
        param.pOEMDMOut = outPriv + kPrivatePartSize;
        // What is left of `out` behind the public and core parts, which equals the block size that
        // the plug-in reported in DefaultDevmode.
        param.cbOEMDMOut = out.size() - plat::DevModeLayout::kFullSize - kPrivatePartSize;
        return m_pPlugin->DevMode(merge ? OEMDM_MERGE : OEMDM_CONVERT, &param);
    }

    std::string GetCoreOption(const std::vector<uint8_t>& devmode, const char* feature) override {
        const char* option = nullptr;
        // Uses the member and not Services(), so asking for an option does not create the
        // services. Before they exist the answer is an empty string, the same as for an unknown
        // feature or a devmode too short for the option bytes.
        if (!m_pServices || FAILED(m_pServices->GetOption(devmode.data(), devmode.size(), feature, &option)))
            return std::string();
        return option;
    }

    IPrintCoreHelper* GetCoreHelper() override { return Services(); }
    IPrintOemDriverUI* GetDriverUi() override {
        void* ui = nullptr;
        Services()->QueryInterface(IID_IPrintOemDriverUI, &ui);
        // QueryInterface added a reference, which is given back at once. The caller gets a
        // borrowed pointer, valid as long as the services live, and must not release it without an
        // AddRef of its own.
        if (ui)
            static_cast<IUnknown*>(ui)->Release();  // a face of the services, which this object keeps
        return static_cast<IPrintOemDriverUI*>(ui);
    }

    // Turns the devmode into sheet items and remembers it, so that UpdateUISetting can write later
    // changes back into it. The devmode must outlive the sheet, and its buffer must not move while
    // the result is used, because pPublicDM points into it. The result and its items belong to
    // this object and are replaced by the next call.
    OEMCUIPPARAM* BuildOptItems(std::vector<uint8_t>& devmode) override {
        Services()->SetSheetDevmode(&devmode);
        const auto& defs = SheetItems();
        m_vItems.assign(defs.size(), OPTITEM{});
        const uint8_t* bytes = OptionBytes(devmode.data(), devmode.size());
        const plat::DevModeView dm(devmode.data(), devmode.size());
        for (size_t i = 0; i < defs.size(); ++i) {
            const SheetItem& def = defs[i];
            OPTITEM& item = m_vItems[i];
            item.DMPubID = def.dmPubId;
            // A resource number wins over the text. Items with neither, such as Resolution, get a
            // null name and are known by DMPubID.
            item.pName = def.resource ? MAKE_RESOURCE_NAME(def.resource) : def.text;
            item.Flags = def.flags;
            item.UserData = i + 1;
            if (!def.keyword) {
                if (def.publicField == kPublicCollate) {
                    // This item carries two settings: the number of copies as the selection and
                    // collation as the check box.
                    item.Sel = dm.Short(plat::DevModeLayout::kCopies);
                    if (dm.Short(plat::DevModeLayout::kCollate) == 1)
                        item.Flags |= OPTIF_ECB_CHECKED;
                } else if (const PublicItem* field = FindPublicItem(def.publicField)) {
                    const int32_t value = field->dword ? static_cast<int32_t>(dm.Dword(field->offset))
                                                       : dm.Short(field->offset);
                    // Finds the selection that stands for the stored value. A value outside the
                    // list, such as a colour field of 0, leaves Sel as it was initialised.
                    for (size_t sel = 0; sel < field->values.size(); ++sel)
                        if (field->values[sel] == value)
                            item.Sel = static_cast<int32_t>(sel);
                }
                continue;
            }
            const int index = FeatureIndex(def.keyword);
            // Without option bytes the item shows option 0, the feature's default.
            const uint8_t option = bytes && index >= 0 ? bytes[index] : 0;
            item.Sel = option;
            // Reads the map backwards, from option to selection, and stops at the first match.
            // That matters where a map names an option twice: with {0, 2, 1, 0}, option 0 shows as
            // selection 0 and not as 3. With an empty map the option number set above stands.
            for (size_t sel = 0; sel < def.map.size(); ++sel)
                if (def.map[sel] == option) {
                    item.Sel = static_cast<int32_t>(sel);
                    break;
                }
        }
        m_oParam = OEMCUIPPARAM{};
        m_oParam.poemuiobj = this;
        m_oParam.pPublicDM = devmode.data();
        m_oParam.cbPublicDM = devmode.size();
        m_oParam.pDrvOptItems = m_vItems.data();
        m_oParam.cDrvOptItems = static_cast<uint32_t>(m_vItems.size());
        return &m_oParam;
    }

    uint32_t GetUiUpdateCount() override { return Services()->GetUpdateCount(); }

    HDC CreateJobDeviceContext(const std::u16string& printerName) override {
        HDC dc = plat::CreateDCW(printerName);
        // A device context without the job data store is not handed out. It is deleted again, so
        // the caller gets either a context with the store or null.
        if (dc && !coredriver::JobDataStore::AttachTo(dc)) {
            plat::DeleteDC(dc);
            return nullptr;
        }
        return dc;
    }

    HRESULT DocumentEvent(void* printer, HDC deviceContext, int32_t event, uint32_t inSize, void* in,
                          uint32_t outSize, void* out, int32_t* result) override {
        if (!m_pPlugin)
            return E_FAIL;
        return m_pPlugin->DocumentEvent(printer, deviceContext, event, inSize, in, outSize, out, result);
    }

    HRESULT PrinterEvent(const char16_t* printerName, int32_t event, uint32_t flags, intptr_t lParam) override {
        if (!m_pPlugin)
            return E_FAIL;
        return m_pPlugin->PrinterEvent(printerName, event, flags, lParam);
    }

    HRESULT UpgradePrinter(uint32_t level, uint8_t* info) override {
        if (!m_pPlugin)
            return E_FAIL;
        return m_pPlugin->UpgradePrinter(level, info);
    }

private:
    CoreDriverServices* Services() {
        // Created on first use with one reference, held by this object until its destructor. The
        // plug-in, the sheet and the option queries thus share one services object, with one sheet
        // devmode and one update count.
        if (!m_pServices)
            m_pServices = new CoreDriverServices;
        return m_pServices;
    }

    void* m_hPlugin = nullptr;
    IPrintOemUI2* m_pPlugin = nullptr;
    CoreDriverServices* m_pServices = nullptr;
    std::vector<OPTITEM> m_vItems;
    // Points into m_vItems and the caller's devmode, so it is good until the next BuildOptItems.
    OEMCUIPPARAM m_oParam;
};

// The core driver's print-ticket provider: binding it to a printer loads the
// print-ticket provider of the queue's plug-in in this process, which leaves
// the core helper for the plug-in as per-job items 40 (the pointer) and 41
// (its process id) on the in-process path, name value 1. The emulation does
// what that provider does. KOVRA_COREDRIVER_HELPER_PROCESS, when set, is the
// process id written instead (for the plug-in's check of item 41).
class CorePtProvider : public ComObject<IPrintTicketProvider> {
public:
    CorePtProvider() : ComObject(IID_IPrintTicketProvider) {}
    // The version list is allocated with CoTaskMemAlloc and passes to the caller, who frees it
    // with CoTaskMemFree. Version 1 is the one offered, and BindPrinter refuses other numbers.
    HRESULT GetSupportedVersions(void*, int32_t** versions, int32_t* count) override {
        if (!versions || !count)
            return E_POINTER;
        *versions = static_cast<int32_t*>(CoTaskMemAlloc(sizeof(int32_t)));
        if (!*versions)
            return E_OUTOFMEMORY;
        (*versions)[0] = 1;
        *count = 1;
        return S_OK;
    }
    HRESULT BindPrinter(void* printer, int32_t version, int32_t* options, uint32_t* devModeFlags,
                        int32_t* namespaceCount, BSTR** namespaces) override {
        // The namespace outputs are required, while `options` and `devModeFlags` may be null and
        // are then skipped.
        if (!printer || version != 1 || !namespaceCount || !namespaces)
            return E_INVALIDARG;
        if (options)
            *options = 0;
        if (devModeFlags)
            *devModeFlags = 0;
        *namespaces = static_cast<BSTR*>(CoTaskMemAlloc(sizeof(BSTR)));
        if (!*namespaces)
            return E_OUTOFMEMORY;
        (*namespaces)[0] = SysAllocString(u"http://schemas.kovra.example/2027/printing/keywords");
        *namespaceCount = 1;
        // Kept across calls, so binding again, even to another printer, hands out the same helper.
        if (!m_pHelper)
            m_pHelper = new CoreDriverServices;
        // The cast to the interface comes before the cast to an integer, so the number is the
        // address of the IPrintCoreHelper face, which is what a reader of item 40 will treat it
        // as. The table gets the pointer's bytes without a reference; this provider's own
        // reference keeps the helper alive, so the number is good while the provider lives.
        const uintptr_t pointer = reinterpret_cast<uintptr_t>(static_cast<IPrintCoreHelper*>(m_pHelper));
        uint32_t process = static_cast<uint32_t>(::getpid());
        if (const char* other = std::getenv("KOVRA_COREDRIVER_HELPER_PROCESS"))
            process = static_cast<uint32_t>(std::strtoul(other, nullptr, 10));
        PerJobDataTable& table = PerJobDataTable::ForNameValue(1);
        // The items are filed under the printer handle's value, so a reader has to use the same
        // handle to find them.
        const uint64_t key = reinterpret_cast<uintptr_t>(printer);
        table.SetItem(key, 40, reinterpret_cast<const uint8_t*>(&pointer), sizeof pointer);
        uint8_t pid[4];
        // Written low byte first in four bytes, so the item's form does not depend on the host's
        // byte order. Process 4660 (0x1234) becomes 34 12 00 00.
        for (int i = 0; i < 4; ++i)
            pid[i] = static_cast<uint8_t>(process >> (8 * i));
        table.SetItem(key, 41, pid, sizeof pid);
        return S_OK;
    }

private:
    ~CorePtProvider() override {
        if (m_pHelper)
            m_pHelper->Release();
    }
    CoreDriverServices* m_pHelper = nullptr;
};

class CorePtProviderFactory : public ComObject<IClassFactory> {
public:
    CorePtProviderFactory() : ComObject(IID_IClassFactory) {}
    HRESULT CreateInstance(IUnknown* outer, const GUID& riid, void** ppv) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The caller's reference comes from QueryInterface, and the local one is dropped in either
        // case. If the interface is refused, that release is the last one and the provider goes
        // away.
        auto* provider = new CorePtProvider;
        const HRESULT hr = provider->QueryInterface(riid, ppv);
        provider->Release();
        return hr;
    }
    HRESULT LockServer(bool) override { return S_OK; }
};

}  // namespace

// Exported by name, so it can be looked up in the loaded module. The text is static and not to be
// freed; an unknown number gives null.
extern "C" __attribute__((visibility("default"))) const char16_t* KovraModuleStringResource(uint32_t id) {
    for (const StringResource& r : kStrings)
        if (r.id == id)
            return r.text;
    return nullptr;
}

// The caller owns the object and destroys it with delete through the CoreDriverUi pointer. It has
// no plug-in yet: until LoadPlugin succeeds, the calls that need one fail.
extern "C" __attribute__((visibility("default"))) CoreDriverUi* KovraCreateCoreDriverUi() {
    return new EmulatedCoreDriverUi;
}

// The module's COM entry, which serves just the print-ticket provider class. The user-interface
// object is made by KovraCreateCoreDriverUi instead.
extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const GUID& clsid, const GUID& riid,
                                                                              void** ppv) {
    if (clsid != CLSID_CoreDriverPtProvider)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new CorePtProviderFactory;
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

// The configuration module's DeviceCapabilities entry, as the spooler
// stand-in calls it: the queue's plug-in is loaded for the one call.
extern "C" __attribute__((visibility("default"))) uint32_t DrvDeviceCapabilities(plat::PrinterHandle printer,
                                                                                 const char16_t* device,
                                                                                 uint16_t index, void* output,
                                                                                 const uint8_t* devmode) {
    const plat::DeviceCapabilitiesCall* call = plat::GetCurrentDeviceCapabilitiesCall();
    // The entry's parameters carry no devmode length, so it is taken from the call the spooler is
    // making at the moment. Without such a call the length is 0, and DeviceCapabilities then
    // treats the devmode as absent and does not read from a buffer of unknown size.
    const size_t devmodeSize = call ? call->devmodeSize : 0;
    plat::DriverInfo driver;
    if (plat::GetPrinterDriver(printer, u"", 3, driver) != plat::ERROR_SUCCESS)
        return CoreCapability(index);
    std::u16string plugin;
    for (const std::u16string& file : driver.dependentFiles) {
        // Accepts both kinds of slash, as the driver's file list may hold Windows paths. From a
        // path ending in \\x64\\UIPLUG.DLL the name is UIPLUG.DLL, which matches because case is
        // ignored. If several entries match, the last one is used.
        const size_t slash = file.find_last_of(u"\\/");
        const std::u16string name = slash == std::u16string::npos ? file : file.substr(slash + 1);
        if (plat::EqualsNoCase(name, u"uiplug.dll"))
            plugin = OperatingSystem::GetLinuxModuleFileName(CKString(std::u16string_view(file))).ToU16String();
    }
    // Lives for this call only: its destructor releases the plug-in and closes the module on each
    // way out, including a failed load. The reason text is dropped, and the caller gets the core
    // driver's own answer instead.
    EmulatedCoreDriverUi ui;
    std::string reason;
    if (plugin.empty() || !ui.LoadPlugin(plugin, reason))
        return CoreCapability(index);
    return ui.DeviceCapabilities(printer, device, index, output, devmode, devmode ? devmodeSize : 0);
}
