/*
 * Runs `host devmode`: it takes a devmode from the queue, a file or the driver's defaults, passes
 * it through the core driver's UI object, applies the requested changes and prints the result. One
 * byte vector carries the devmode from there to the end; KDevmode, the accessors and the feature
 * manager work over its bytes, so what they write is what gets stored, printed and saved. The
 * --set attributes go in first and the -o settings second, and each group is stored as the user's
 * default devmode before the report is printed. Failures end the command through two helpers that
 * print a message and return the exit code.
 */
#include "host/Devmode.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/msdevmode/MsDevmodeUsingIPrintCoreHelper.h"
#include "complugins/msdevmode/MsDevmodeUsingOptitems.h"
#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/env/ProductStringLoader.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "host/coredriver/CoreDriverUi.h"
#include "host/driver/QueueCoreDriver.h"
#include "platform/com/PrintOem.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/Printer.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host devmode [QUEUE] [--user|--system|--in FILE] [--out FILE] [--set ID=TEXT]...\n"
    "                    [--via helper|optitems|private] [-o NAME=VALUE]...\n"
    "Loads the queue's UI plug-in through the core driver, as the print system\n"
    "does, and shows the devmode they make: the paper fields, the colour\n"
    "management method, the plug-in's private block (header, CRC, entries) and\n"
    "the size in use.\n"
    "  QUEUE          the queue (default: the demo queue)\n"
    "  --user         start from the user's default devmode of the queue (the default\n"
    "                 when there is one; otherwise the driver's defaults)\n"
    "  --system       start from the queue's default devmode\n"
    "  --in FILE      start from the devmode bytes in FILE\n"
    "  --out FILE     write the resulting devmode bytes to FILE\n"
    "  --set ID=TEXT  set private attribute ID (1 to 65535) to the text, and store\n"
    "                 the result as the user's default devmode of the queue\n"
    "  --via HOW      reach the core driver's settings through its helper, its\n"
    "                 property sheet's option items, or its private part (the\n"
    "                 default); shows every kdrv-ms-* setting and the settings hash\n"
    "  -o NAME=VALUE  set a kdrv-ms-* feature (vocabulary names, an integer for\n"
    "                 kdrv-ms-scale and kdrv-ms-copies) in the model, write it into\n"
    "                 the devmode and store that as the user's default devmode\n"
    "exit codes: 0 done; 1 unknown queue, or the queue's core driver or plug-in\n"
    "  could not be loaded (the reason is shown); 2 bad arguments\n";

// The ids tie the option table in RunDevmodeCommand to the lookups on the parsed line. kSetting
// has a short spelling only, -o.
enum { kUser = 1, kSystem, kIn, kOut, kSet, kVia, kSetting };

std::string U8(const std::u16string& s) { return plat::Utf16ToUtf8(s); }

// Prints the reason and returns exit code 1, so that a caller can write `return Fail(...)`.
int Fail(const std::string& message) {
    std::fprintf(stderr, "host devmode: %s\n", message.c_str());
    return 1;
}

// Like Fail, but adds the usage text and returns 2. It also serves for an --in file that can't be
// read.
int BadArguments(const std::string& message) {
    std::fprintf(stderr, "host devmode: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// One parsed --set: the attribute id, 1 to 65535, and the text to store under it, which may be
// empty.
struct SetRequest {
    uint16_t id;
    std::string text;
};

// Splits at the first '=', so the text may itself contain one: "300=a=b" gives id 300 and the text
// "a=b". The output is written only when the whole request is good.
bool ParseSet(const std::string& value, SetRequest& out) {
    const size_t equals = value.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    const std::string number = value.substr(0, equals);
    char* end = nullptr;
    const unsigned long id = std::strtoul(number.c_str(), &end, 10);
    // strtoul would accept leading blanks and a sign, so the digit test rejects "+5" and " 5". A
    // number too large for it comes back as the largest unsigned long and fails the 65535 limit.
    if (*end || number.find_first_not_of("0123456789") != std::string::npos || id < 1 || id > 65535)
        return false;
    out.id = static_cast<uint16_t>(id);
    out.text = value.substr(equals + 1);
    return true;
}

// Prints one private attribute on one line, choosing between text and hex by looking at the bytes,
// as the entry's kind isn't known here.
void PrintEntry(uint16_t id, const ByteBuffer& value) {
    std::printf("  attribute %u (%zu bytes): ", id, value.size());
    // Text when it is UTF-16 of printable characters, else hex.
    bool text = value.size() >= 2 && value.size() % 2 == 0;
    // Joins byte pairs low byte first. A zero character is accepted only as the last one: 41 00 42
    // 00 00 00 shows as "AB", while 41 00 00 00 42 00 falls through to hex.
    for (size_t i = 0; text && i + 1 < value.size(); i += 2) {
        const char16_t c = static_cast<char16_t>(value.data()[i] | value.data()[i + 1] << 8);
        if ((c < 0x20 && c != 0) || (c == 0 && i + 2 != value.size()))
            text = false;
    }
    if (text) {
        std::printf("\"%s\"\n", value.getAsStringValue().ToUtf8().c_str());
        return;
    }
    // Long values are cut to their first 32 bytes and end in " ...". An empty value prints just
    // the line end.
    const size_t shown = value.size() > 32 ? 32 : value.size();
    for (size_t i = 0; i < shown; ++i)
        std::printf("%02X%s", value.data()[i], i + 1 < shown ? " " : "");
    std::printf("%s\n", shown < value.size() ? " ..." : "");
}

// Prints the final state of the bytes: public fields first, then the private block with its
// checksum state and entries. The vector isn't const because KDevmode is given a writable pointer
// to it.
void PrintDevmode(std::vector<uint8_t>& devmode) {
    plat::DevModeView view(devmode.data(), devmode.size());
    using L = plat::DevModeLayout;
    std::printf("paper size:    %d\n", view.Short(L::kPaperSize));
    std::printf("paper length:  %d (0.1 mm)\n", view.Short(L::kPaperLength));
    std::printf("paper width:   %d (0.1 mm)\n", view.Short(L::kPaperWidth));
    std::printf("form name:     %s\n", U8(view.Name(L::kFormName)).c_str());
    std::printf("ICM method:    %u\n", view.Dword(L::kICMMethod));
    KDevmode dm(devmode.data(), devmode.size(), false);
    uint8_t* block = dm.GetOemBlock();
    if (!block) {
        std::printf("private block: none\n");
    } else {
        // Reads a 32-bit header field at a byte offset of the private block; the four fields shown
        // lie at offsets 0, 4, 8 and 12.
        auto dword = [&](size_t at) { return plat::DevModeView(block, KDevmode::kBlockSize).Dword(at); };
        std::printf("private block: size %u, signature 0x%08X, version %u, attribute area %u\n", dword(0), dword(4),
                    dword(8), dword(12));
        const uint32_t stored = KDevmode::GetBlockCrc(block);
        const uint16_t count = KDevmode::GetBlockCount(block);
        // The empty case has to be tested first: a block with a zero checksum and no entries has
        // had nothing stored, and comparing its checksum could report it as damaged.
        const char* state = stored == 0 && count == 0                    ? "empty"
                            : KDevmode::ComputeBlockCrc(block) == stored ? "valid"
                                                                         : "does not match (read as empty)";
        std::printf("CRC:           0x%08X, %s\n", stored, state);
        std::printf("entries:       %u\n", count);
        for (uint16_t id : dm.GetAttributeIds())
            PrintEntry(id, *dm.GetAttribute(id));
    }
    std::printf("size in use:   %u of %zu bytes\n", dm.GetTotalDevmodeSize(), devmode.size());
}


// A -o request: the feature and the model value.
struct SettingRequest {
    // The feature's id, as it stands in the accessor's table row.
    int32_t feature = 0;
    // For a feature with a value table, the model's value id; for a numeric feature, the number
    // itself.
    int32_t value = 0;
};

// Converts command line text for the dictionaries, whose lookups take CKString names.
CKString Ascii(const std::string& s) { return CKString::FromUtf8(s); }

// NAME=VALUE of a mirrored feature; the message when it is not one.
bool ParseSetting(const std::string& text, const MsDevmodeBase& accessor, SettingRequest& out, std::string& message) {
    // The name goes through the feature dictionary to an id, and the id to a row of the accessor.
    // A name the dictionary knows is therefore still refused when the chosen accessor has no row
    // for it.
    const size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0) {
        message = "-o needs NAME=VALUE, not \"" + text + "\"";
        return false;
    }
    const std::string name = text.substr(0, eq), value = text.substr(eq + 1);
    FeatureDictionary& features = FeatureId::GetFeatureDictionaryInstance();
    const CKString featureName = Ascii(name);
    const MsFeatureTableRow* row = nullptr;
    // The existence test comes before GetEntryByName, so an unknown name ends in the message below
    // and not in a failed lookup.
    if (features.DoesFeatureNameExist(featureName))
        row = accessor.FindRow(features.GetEntryByName(featureName).GetFeatureEnum());
    if (!row || !row->modelFeature) {
        message = "\"" + name + "\" is no platform setting of this driver (kdrv-ms-... features)";
        return false;
    }
    out.feature = row->feature;
    // A row without a value table is a numeric feature. The value must be a whole number: "100"
    // passes, while "", "100%", "0" and "10000" are refused.
    if (!row->values) {
        char* end = nullptr;
        const long v = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end || v < 1 || v > 9999) {
            message = "\"" + name + "\" takes a number from 1 to 9999, not \"" + value + "\"";
            return false;
        }
        out.value = static_cast<int32_t>(v);
        return true;
    }
    // The value name is looked up among the values of this feature. An unknown name gives null,
    // which skips the loop and leads to the message at the end.
    const ValueDictionaryEntry* entry = ValueId::GetValueDictionaryInstance().FindEntryByName(
        static_cast<DataModelIds::tagFeatureEnum>(row->feature), Ascii(value).View());
    // The dictionary may know values that the row doesn't offer, so the value must also be in the
    // row's table. A row with a null displayName ends that table.
    for (const MsValueTableRow* r = row->values; entry && r->displayName; ++r)
        if (r->modelValue == entry->GetValueEnum()) {
            out.value = r->modelValue;
            return true;
        }
    message = "\"" + value + "\" is no value of \"" + name + "\"";
    return false;
}

// Falls back to the number when the dictionary has no entry, so a row can still be shown.
std::string FeatureName(int32_t feature) {
    const FeatureDictionaryEntry* e =
        FeatureId::GetFeatureDictionaryInstance().FindEntry(static_cast<DataModelIds::tagFeatureEnum>(feature));
    return e ? e->GetLeafName().ToUtf8() : std::to_string(feature);
}

std::string ValueName(int32_t value) {
    const ValueDictionaryEntry* e =
        ValueId::GetValueDictionaryInstance().FindEntry(static_cast<DataModelIds::tagValueEnum>(value));
    return e ? e->GetName().ToUtf8() : std::to_string(value);
}

// The platform settings through the chosen accessor: the model is built with
// the feature manager as its one data source, the requests are set in it and
// written into the devmode, and every mirrored setting is shown.
int ShowPlatformSettings(plat::PrinterHandle handle, CoreDriverUi& ui, std::vector<uint8_t>& devmode,
                         const std::string& via, const std::vector<std::string>& requests) {
    // The three accessors reach the same settings by different routes, and all are built over the
    // caller's devmode bytes. The rest of the function uses only the common base, whichever route
    // was chosen.
    std::unique_ptr<MsDevmodeBase> accessor;
    const MsDevmodeBase::DriverClasses classes = MsDevmodeBase::DriverClasses::Query(handle);
    if (via == "helper")
        accessor = std::make_unique<MsDevmodeUsingIPrintCoreHelper>(handle, ui.GetCoreHelper(), devmode.data(),
                                                                    devmode.data(), devmode.size(), 1, classes);
    else if (via == "optitems")
        accessor = std::make_unique<MsDevmodeUsingOptitems>(ui.BuildOptItems(devmode), ui.GetDriverUi(),
                                                            devmode.data(), devmode.size(), 1, classes);
    else
        accessor = std::make_unique<MsDevmodeUsingReverseEngineering>(handle, devmode.data(), devmode.size(), 1,
                                                                      classes);
    // Every request is parsed before the model is built, so one bad request means that none of
    // them is applied.
    std::vector<SettingRequest> settings;
    for (const std::string& text : requests) {
        SettingRequest request;
        std::string message;
        if (!ParseSetting(text, *accessor, request, message))
            return BadArguments(message);
        settings.push_back(request);
    }
    KDevmode kdevmode(devmode.data(), devmode.size(), false);
    // The manager takes ownership of the accessor here, and `accessor` is null afterwards; later
    // uses go through manager.GetAccessor().
    MsFeatureManager manager(handle, std::move(accessor), &kdevmode, nullptr);
    ProductStringLoader loader;
    DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false,
                           false);
    std::vector<DataSource*> sources{&manager};
    // Fills the model from the devmode before the requests are set. The other way round,
    // populating could replace the requested values with the old ones.
    model.PopulateFromSourceData(sources, false);
    for (const SettingRequest& r : settings) {
        const FeatureIdWithContext path = vertical::Path({r.feature});
        // The row exists, since ParseSetting found it in this same accessor. Its value table
        // decides between an option feature and an integer feature, just as it decided how the
        // text was parsed.
        if (manager.GetAccessor()->FindRow(r.feature)->values)
            model.GetOptionFeature(path).SetValue(vertical::Value(r.value), true, false);
        else
            model.GetIntegerFeature(path).SetValue(r.value);
    }
    // Until this call the requests exist only in the model; it carries them into the devmode, from
    // which the values below are read back.
    manager.SetMsDevmodeFromDataModel(model, MsFeatureManager::kAllRows, false);
    std::printf("settings via:  %s\n", via.c_str());
    for (const MsFeatureTableRow& row : manager.GetAccessor()->GetApplicableRows()) {
        // Several rows can stand for one feature. FindRow returns one of them, and showing just
        // that one lists the feature once.
        if (!row.modelFeature || manager.GetAccessor()->FindRow(row.feature) != &row)
            continue;
        std::string shown;
        // Caught for each row, so that a setting this devmode doesn't hold gets a note and the
        // listing goes on.
        try {
            const int32_t v = manager.GetMsFeatureValue(row.feature);
            shown = row.values ? ValueName(v) : std::to_string(v);
        } catch (const KovraException& e) {
            shown = std::string("(kept nowhere in this devmode: ") + e.GetExceptionName() + ")";
        }
        std::printf("  %-32s %s\n", FeatureName(row.feature).c_str(), shown.c_str());
    }
    std::printf("settings hash: 0x%08X\n", manager.ComputeDevmodeSettingsHash(nullptr));
    return 0;
}
}  // namespace

// Checks the options, opens the queue, loads its core driver, makes the devmode, changes it as
// asked and reports it. A step that fails returns at once, so the later steps can rely on the
// handle, the driver and the devmode being there.
int RunDevmodeCommand(int argc, char** argv) {
    const Option options[] = {{kUser, "user", 0, nullptr},
                              {kSystem, "system", 0, nullptr},
                              {kIn, "in", 0, "a file"},
                              {kOut, "out", 0, "a file"},
                              {kSet, "set", 0, "ID=TEXT"},
                              {kVia, "via", 0, "helper, optitems or private"},
                              {kSetting, nullptr, 'o', "NAME=VALUE"}};
    CommandLine line;
    // A result of 0 or more means that parsing has settled the command and is its exit code; a
    // negative one means carry on.
    if (const int rc = ParseCommandLine("devmode", argc, argv, {options[0], options[1], options[2], options[3],
                                                                 options[4], options[5], options[6]},
                                        kUsage, line, 1);
        rc >= 0)
        return rc;
    // Counts the kinds of source given: --user with --in makes 2 and is refused, while none at all
    // is allowed and tries the user's default.
    if (int(line.Has(kUser)) + int(line.Has(kSystem)) + int(line.Has(kIn)) > 1)
        return BadArguments("--user, --system and --in exclude each other");
    std::vector<SetRequest> sets;
    for (const std::string& value : line.All(kSet)) {
        SetRequest request;
        if (!ParseSet(value, request))
            return BadArguments("--set needs ID=TEXT with an ID from 1 to 65535, not \"" + value + "\"");
        sets.push_back(request);
    }
    // The default matters when -o is given without --via: the settings then go through the private
    // part.
    const std::string via = line.Last(kVia) ? *line.Last(kVia) : std::string("private");
    if (via != "helper" && via != "optitems" && via != "private")
        return BadArguments("--via takes helper, optitems or private, not \"" + via + "\"");
    const std::vector<std::string> requests = line.All(kSetting);
    const std::u16string queue = line.operands.empty() ? std::u16string(kDemoQueueName)
                                                       : plat::Utf8ToUtf16(line.operands[0]);

    plat::PrinterHandle handle = nullptr;
    if (plat::OpenPrinter(queue, &handle) != plat::ERROR_SUCCESS || !handle)
        return Fail("unknown queue \"" + U8(queue) + "\"");
    // Closes the queue on every return below. It is declared before the core driver, so the
    // driver, destroyed first, never outlives the handle it was loaded with.
    struct Closer {
        plat::PrinterHandle h;
        ~Closer() { plat::ClosePrinter(h); }
    } closer{handle};

    QueueCoreDriver core;
    // An empty string means success; otherwise it holds the reason to show.
    if (const std::string why = LoadQueueCoreDriver(handle, core); !why.empty())
        return Fail(why);
    CoreDriverUi* ui = core.ui.get();

    // These start at zero, so a value that its call leaves untouched prints as 0.
    uint32_t signature = 0, version = 0, size = 0;
    ui->GetInfo(OEMGI_GETSIGNATURE, signature);
    ui->GetInfo(OEMGI_GETVERSION, version);
    ui->GetPluginDevmodeSize(size);
    std::printf("queue:         %s\n", U8(queue).c_str());
    std::printf("core driver:   %s\n", ui->GetName());
    std::printf("plug-in:       signature 0x%08X, version %u, private devmode %u bytes\n", signature, version, size);

    // The devmode to start from.
    std::vector<uint8_t> source;
    const char* from = "the driver's defaults";
    if (const std::string* file = line.Last(kIn)) {
        std::ifstream in(*file, std::ios::binary);
        if (!in)
            return BadArguments("cannot read \"" + *file + "\"");
        source.assign(std::istreambuf_iterator<char>(in), {});
        from = "the file";
    } else {
        // A devmode that can't be read counts as missing, not as an error: the source stays empty
        // and the driver's defaults are used.
        try {
            Printer printer(handle);
            source = (line.Has(kSystem) ? printer.GetRawSystemDefaultDevmode() : printer.GetRawUserDefaultDevmode())
                         .bytes();
        } catch (const KovraException&) {
            source.clear();
        }
        // The note about falling back appears only if --user or --system asked for a stored
        // devmode. Without either, the defaults are used without remark and the "from:" line names
        // them.
        if (!source.empty())
            from = line.Has(kSystem) ? "the queue's default devmode" : "the user's default devmode";
        else if (line.Has(kSystem) || line.Has(kUser))
            std::printf("(the queue has no such devmode: the driver's defaults are used)\n");
    }
    std::vector<uint8_t> devmode;
    // Bytes from a file or the queue aren't used as they are: the UI object converts them into the
    // devmode that the rest works on. With no bytes it makes a default one.
    const HRESULT hr = source.empty() ? ui->DefaultDevmode(devmode) : ui->ConvertDevmode(source, false, devmode);
    if (FAILED(hr))
        return Fail("the plug-in refused the devmode call (0x" + [&] {
            char text[16];
            std::snprintf(text, sizeof text, "%08X", static_cast<uint32_t>(hr));
            return std::string(text);
        }() + ")");
    std::printf("from:          %s\n", from);

    if (!sets.empty()) {
        // Writes into the vector's own bytes. If an attribute doesn't fit, the command returns
        // before SetPrinter, and the queue's stored devmode stays as it was.
        KDevmode dm(devmode.data(), devmode.size(), false);
        for (const SetRequest& s : sets)
            if (!dm.SetStringAttribute(s.id, CKString::FromUtf8(s.text)))
                return Fail("attribute " + std::to_string(s.id) + " does not fit into the private block");
        // Level 9 addresses the current user's default devmode, not the one shared by all users of
        // the queue.
        plat::PrinterInfo info;
        info.devMode = devmode;
        if (plat::SetPrinter(handle, 9, &info, 0) != plat::ERROR_SUCCESS)
            return Fail("the user's default devmode of \"" + U8(queue) + "\" can't be stored");
        std::printf("stored:        as the user's default devmode\n");
    }
    // Runs after --set on the same bytes, so with both options the devmode stored below holds the
    // attributes as well as the settings.
    if (line.Has(kVia) || !requests.empty()) {
        try {
            if (const int rc = ShowPlatformSettings(handle, *ui, devmode, via, requests); rc != 0)
                return rc;
        } catch (const KovraException& e) {
            return Fail(std::string("the platform settings could not be reached: ") + e.GetExceptionName());
        }
        // With --via alone the settings are only shown; it takes an -o request to store anything
        // here.
        if (!requests.empty()) {
            plat::PrinterInfo info;
            info.devMode = devmode;
            if (plat::SetPrinter(handle, 9, &info, 0) != plat::ERROR_SUCCESS)
                return Fail("the user's default devmode of \"" + U8(queue) + "\" can't be stored");
            std::printf("stored:        as the user's default devmode\n");
        }
    }
    // Comes last so that it reports the bytes after all changes, the same bytes that --out writes.
    PrintDevmode(devmode);
    std::printf("duplex:        %s (core driver)\n", ui->GetCoreOption(devmode, "Duplex").c_str());
    if (const std::string* file = line.Last(kOut)) {
        std::ofstream out(*file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
        // One test covers both a file that couldn't be opened and a write that failed, as either
        // leaves the stream in a failed state.
        if (!out)
            return Fail("cannot write \"" + *file + "\"");
    }
    return 0;
}

}  // namespace host
