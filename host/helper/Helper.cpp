/*
 * Reads and changes a queue's driver settings by keyword through a COM-style object made by the
 * queue's own UI plug-in. RunHelperCommand checks the arguments, has MakeHelper load the plug-in
 * and create the object, and binds that object to one session. Changes come first, then the
 * optional apply, then the output, so what is printed reflects the changes. The calls share that
 * one object and its session. Keywords have a text, integer or boolean kind, which SetKeyword and
 * GetKeyword find out by trying each in turn. A failed keyword operation ends the command with
 * exit code 3.
 */
#include "host/helper/Helper.h"

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "complugins/settingshelper/IKovraDriverSettingsHelper.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "platform/com/PrintOem.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/OperatingSystem.h"

namespace host {

namespace {

using namespace KovraDriverSettings;

// The step order and exit codes promised here are those of RunHelperCommand's body, so a change to
// either needs the other changed too.
const char kUsage[] =
    "usage: host helper [QUEUE] [--session preferences|defaults|properties|devmode=FILE]\n"
    "                   [--read-only] [-l] [--get KEY]... [-o KEY=VALUE]... [--unset KEY]...\n"
    "                   [--values KEY] [--apply] [--restore-defaults]\n"
    "                   [--model M | --sysoid OID | --controller C]\n"
    "Reads and changes the queue's driver settings by keyword through the driver\n"
    "settings interface of its UI plug-in, as an application does.\n"
    "  QUEUE               the queue (default: the demo queue)\n"
    "  --session KIND      preferences (the user's defaults, the default), defaults\n"
    "                      (the queue's defaults), properties (the device settings),\n"
    "                      or devmode=FILE (a devmode file, rewritten by --apply)\n"
    "  --read-only         open the session read-only\n"
    "  -l                  the supported keywords, each with its values in the style\n"
    "                      of lpoptions -l (the current value marked with *)\n"
    "  --get KEY           print KEY=VALUE (\"(not specified)\" when unset)\n"
    "  -o KEY=VALUE        set a keyword (text, or an integer or true/false for such\n"
    "                      features)\n"
    "  --unset KEY         make a keyword unspecified\n"
    "  --values KEY        the supported values of a keyword, one a line\n"
    "  --restore-defaults  the driver's defaults\n"
    "  --apply             write the settings back where the session was opened\n"
    "  --model M, --sysoid OID, --controller C\n"
    "                      product facts of a model, an SNMP sysObjectID or a\n"
    "                      controller family\n"
    "Steps run in this order: -o, --unset, --restore-defaults, --apply, then\n"
    "--get, --values, -l and the product facts. Protected values are never shown.\n"
    "exit codes: 0 done; 1 unknown queue, or the session was refused; 2 bad\n"
    "  arguments; 3 a keyword operation failed (the code and its meaning are shown)\n";

// These ids tie the option table in RunHelperCommand to the later Has, Last and All lookups.
enum { kSession = 1, kReadOnly, kList, kGet, kSet, kUnset, kValues, kApply, kRestore, kModel, kSysOid, kController };

// Gives the result as eight hex digits and its meaning, for example "0x80580008 keyword not
// recognised". The cast makes the signed HRESULT fit the unsigned %X.
std::string Code(HRESULT hr) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(hr));
    return std::string(text) + " " + DescribeResult(hr);
}

// A null pointer becomes an empty string, so text from the interface can be converted without a
// check at each call.
std::string U8(const char16_t* text) { return text ? CKString(text).ToUtf8() : std::string(); }
std::u16string U16(const std::string& text) { return CKString::FromUtf8(text).ToU16String(); }

// Holds the one reference to the settings object and gives it back on destruction. Pass it by
// reference: a copy would release the same reference a second time.
struct HelperLoader {
    void* module = nullptr;
    IKovraDriverSettingsHelper* helper = nullptr;
    ~HelperLoader() {
        // The pointer is still null when MakeHelper gave up before an object was made.
        if (helper)
            helper->Release();
        // The plug-in stays loaded: its objects' code must outlive them.
    }
};

// The queue's UI plug-in, its class factory and a new settings object.
bool MakeHelper(const std::u16string& queue, HelperLoader& out, std::string& reason) {
    // On failure the function returns false with reason filled in for the user. The plug-in's
    // handle may already be in out.module by then, and it stays loaded.
    plat::PrinterHandle handle = nullptr;
    if (plat::OpenPrinter(queue, &handle) != plat::ERROR_SUCCESS || !handle) {
        reason = "unknown queue \"" + plat::Utf16ToUtf8(queue) + "\"";
        return false;
    }
    plat::DriverInfo driver;
    const uint32_t got = plat::GetPrinterDriver(handle, u"", 3, driver);
    // Closed before the result is looked at, so the handle is given back on the failure path as
    // well.
    plat::ClosePrinter(handle);
    if (got != plat::ERROR_SUCCESS) {
        reason = "the driver of \"" + plat::Utf16ToUtf8(queue) + "\" can't be read";
        return false;
    }
    std::u16string plugin;
    for (const std::u16string& file : driver.dependentFiles) {
        // Compares the last path component without regard to case: "dir\UIPLUG.DLL" and a bare
        // "uiplug.dll" both match. The loop has no break, so with several matches the last one is
        // used.
        const size_t at = file.find_last_of(u"\\/");
        if (plat::EqualsNoCase(at == std::u16string::npos ? file : file.substr(at + 1), u"uiplug.dll"))
            plugin = OperatingSystem::GetLinuxModuleFileName(CKString(std::u16string_view(file))).ToU16String();
    }
    // The empty test comes first so that no load is tried when the driver lists no UI plug-in;
    // both cases give the same message.
    if (plugin.empty() ||
        !(out.module = OperatingSystem::LoadTrustedModule(CKString(std::u16string_view(plugin))))) {
        reason = "the UI plug-in of \"" + plat::Utf16ToUtf8(queue) + "\" can't be loaded";
        return false;
    }
    using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
    // dlsym gives null when the module lacks this export. The call below is then skipped and
    // E_FAIL stands in as the result shown in the message.
    auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(out.module, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject ? getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory))
                                : E_FAIL;
    // The factory is needed for a single object, so its reference is released at once; the new
    // object has a reference of its own, kept in out.helper.
    if (SUCCEEDED(hr) && factory) {
        hr = factory->CreateInstance(nullptr, IID_IKovraDriverSettingsHelper, reinterpret_cast<void**>(&out.helper));
        factory->Release();
    }
    // Tests the pointer and not hr, so a call that reports success without handing over an object
    // is a failure too.
    if (!out.helper) {
        reason = "the UI plug-in of \"" + plat::Utf16ToUtf8(queue) + "\" has no driver settings interface (" +
                 Code(hr) + ")";
        return false;
    }
    return true;
}

// Returns the exit code so that callers can report and leave in one statement. The key may also be
// an option name, as for --apply and --restore-defaults.
int KeywordFault(const std::string& key, HRESULT hr) {
    std::fprintf(stderr, "host helper: %s: %s\n", key.c_str(), Code(hr).c_str());
    return 3;
}

// Text, then integer, then boolean, as the keyword's feature takes it.
HRESULT SetKeyword(IKovraDriverSettingsHelper& h, const std::u16string& key, const std::string& value) {
    // E_KVR_KIND is the signal to try the next kind; another result, good or bad, is final and
    // goes straight back. For "5" on an integer keyword the text call gives E_KVR_KIND and
    // SetIntValue then gets 5.
    const std::u16string text = U16(value);
    HRESULT hr = h.SetStringOrKeywordValue(key.c_str(), text.c_str());
    if (hr != E_KVR_KIND)
        return hr;
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    // The whole value must be a number: "12abc" stops at the "a" and is not taken as 12. The empty
    // test is needed because strtol leaves end on the terminator for "" and that would look like a
    // complete 0. The range test guards the narrowing cast below: 3000000000 is turned away where
    // long has 64 bits.
    if (!value.empty() && end && *end == '\0' && n >= INT32_MIN && n <= INT32_MAX) {
        hr = h.SetIntValue(key.c_str(), static_cast<int32_t>(n));
        if (hr != E_KVR_KIND)
            return hr;
    }
    // Just these two lower-case spellings count as booleans; "yes" or "True" falls through to
    // E_KVR_KIND.
    if (value == "true" || value == "false")
        return h.SetBooleanValue(key.c_str(), value == "true");
    return E_KVR_KIND;
}

// The keyword's value as text; false with the result when none reads.
bool GetKeyword(IKovraDriverSettingsHelper& h, const std::u16string& key, std::string& value, bool& specified,
                HRESULT& hr) {
    // The three getters are tried in the same order as in SetKeyword. hr is also an output: after
    // a failure it tells the caller why, and PrintListing relies on it to recognise a protected
    // keyword.
    const char16_t* text = nullptr;
    hr = h.GetStringOrKeywordValue(key.c_str(), &text, &specified);
    if (SUCCEEDED(hr)) {
        value = U8(text);
        return true;
    }
    // A fault other than the wrong kind ends the search here, so its code reaches the caller and
    // is not overwritten by the next getter.
    if (hr != E_KVR_KIND)
        return false;
    // From here each attempt replaces hr, so when none succeeds the caller sees the result of the
    // boolean getter.
    int32_t n = 0;
    if (SUCCEEDED(hr = h.GetIntValue(key.c_str(), &n, &specified))) {
        value = std::to_string(n);
        return true;
    }
    bool b = false;
    if (SUCCEEDED(hr = h.GetBooleanValue(key.c_str(), &b, &specified))) {
        value = b ? "true" : "false";
        return true;
    }
    return false;
}

// An empty list can mean a failure or a keyword without listed values, so callers that care must
// look at hr. After a failure the loop does not run and array is not touched.
std::vector<std::string> Values(IKovraDriverSettingsHelper& h, const std::u16string& key, HRESULT& hr) {
    KovraStringArray array = nullptr;
    int32_t count = 0;
    std::vector<std::string> out;
    hr = h.GetSupportedKeywordValues(key.c_str(), &array, &count);
    for (int32_t i = 0; SUCCEEDED(hr) && i < count; ++i)
        out.push_back(U8(array[i]));
    return out;
}

void PrintListing(IKovraDriverSettingsHelper& h) {
    KovraStringArray array = nullptr;
    int32_t count = 0;
    if (FAILED(h.GetSupportedFeatures(u"host-helper", &array, &count)))
        return;
    // The names are copied first because the loop below makes further calls on the same object; it
    // then does not depend on the array staying valid across them.
    std::vector<std::u16string> keys;
    for (int32_t i = 0; i < count; ++i)
        keys.emplace_back(array[i]);
    for (const std::u16string& key : keys) {
        std::string line = plat::Utf16ToUtf8(key) + ":";
        std::string current;
        bool specified = false;
        HRESULT hr = S_OK;
        // When the value can't be read for a reason other than protection, known is false and the
        // supported values are still listed, without a mark.
        const bool known = GetKeyword(h, key, current, specified, hr);
        // A protected keyword is listed by name alone, and the loop moves on before its values are
        // asked for.
        if (hr == E_KVR_PROTECTED) {
            std::printf("%s (protected)\n", line.c_str());
            continue;
        }
        // A failure here is not reported: the list is then empty and the line shows the current
        // value, if that was read.
        HRESULT vhr = S_OK;
        const std::vector<std::string> values = Values(h, key, vhr);
        bool marked = false;
        for (const std::string& v : values) {
            // Marks the first match and no later one, so a repeated value gets a single star. With
            // values off, manual, auto and current auto, the line ends "off manual *auto".
            const bool isCurrent = known && !marked && v == current;
            marked = marked || isCurrent;
            line += (isCurrent ? " *" : " ") + v;
        }
        // A current value outside the list is added at the end, so it is still visible: with no
        // listed values and current 7 the line is "KEY: *7". An empty value is shown as a pair of
        // quotes.
        if (known && !marked)
            line += " *" + (current.empty() ? std::string("\"\"") : current);
        std::printf("%s\n", line.c_str());
    }
}

// The array and count are references because callers fill them in the very call that supplies hr.
// Arguments have no fixed left-to-right order, so by-value parameters could be copied before that
// call had stored its results.
void PrintArray(const char* label, HRESULT hr, const KovraStringArray& array, const int32_t& count) {
    if (FAILED(hr)) {
        std::printf("%s: (%s)\n", label, Code(hr).c_str());
        return;
    }
    std::string line = std::string(label) + ":";
    for (int32_t i = 0; i < count; ++i)
        line += " " + U8(array[i]);
    std::printf("%s\n", line.c_str());
}

// The text is a reference to the caller's pointer for the same reason as in PrintArray: the call
// that gives hr also sets it.
void PrintOne(const char* label, HRESULT hr, const char16_t* const& text) {
    if (FAILED(hr))
        std::printf("%s: (%s)\n", label, Code(hr).c_str());
    else
        std::printf("%s: %s\n", label, U8(text).c_str());
}

// A model or sysObjectID fact that can't be found is printed as its code in brackets and the rest
// still follow, with exit code 0. The variables below are reused by each lookup, so a result must
// be printed before the next call.
int PrintProductFacts(IKovraDriverSettingsHelper& h, const CommandLine& line) {
    KovraStringArray array = nullptr;
    int32_t count = 0;
    const char16_t* text = nullptr;
    if (const std::string* m = line.Last(kModel)) {
        const std::u16string model = U16(*m);
        PrintOne("controller", h.GetPrinterControllerFromModel(model.c_str(), &text), text);
        PrintOne("color mode", h.GetPrinterColorModeSupportedFromModel(model.c_str(), &text), text);
        PrintArray("sysObjectIDs", h.GetSysObjectIdsFromPrinterModel(model.c_str(), &array, &count), array, count);
        PrintArray("PDLs", h.GetSupportedPDLsFromModel(model.c_str(), &array, &count), array, count);
    }
    if (const std::string* o = line.Last(kSysOid)) {
        const std::u16string oid = U16(*o);
        PrintOne("model", h.GetPrinterModelFromSysObjectId(oid.c_str(), &text), text);
        PrintOne("controller", h.GetPrinterControllerFromSysObjectId(oid.c_str(), &text), text);
        PrintOne("color mode", h.GetPrinterColorModeSupportedFromSysObjectId(oid.c_str(), &text), text);
        PrintArray("PDLs", h.GetSupportedPDLsFromSysObjectId(oid.c_str(), &array, &count), array, count);
    }
    if (const std::string* c = line.Last(kController)) {
        const std::u16string controller = U16(*c);
        // This lookup yields the whole answer for --controller, so its failure ends the command
        // with 3 and is not shown as a bracketed fact.
        const HRESULT hr = h.GetSupportedModelsFromController(controller.c_str(), &array, &count);
        if (FAILED(hr))
            return KeywordFault(*c, hr);
        PrintArray("models", hr, array, count);
    }
    return 0;
}

}  // namespace

int RunHelperCommand(int argc, char** argv) {
    CommandLine line;
    const std::initializer_list<Option> options = {
        {kSession, "session", 0, "a session kind"}, {kReadOnly, "read-only", 0, nullptr},
        {kList, nullptr, 'l', nullptr},              {kGet, "get", 0, "a keyword"},
        {kSet, nullptr, 'o', "KEY=VALUE"},           {kUnset, "unset", 0, "a keyword"},
        {kValues, "values", 0, "a keyword"},         {kApply, "apply", 0, nullptr},
        {kRestore, "restore-defaults", 0, nullptr},  {kModel, "model", 0, "a model"},
        {kSysOid, "sysoid", 0, "a sysObjectID"},     {kController, "controller", 0, "a controller"},
    };
    // A result of zero or more is a finished command, such as --help with 0, and becomes the exit
    // code; a negative one means carry on.
    if (const int rc = ParseCommandLine("helper", argc, argv, options, kUsage, line, 1); rc >= 0)
        return rc;
    // Each Has counts as 0 or 1, so a sum above 1 means that at least two of the three were given.
    if (int(line.Has(kModel)) + int(line.Has(kSysOid)) + int(line.Has(kController)) > 1)
        return UsageFault("helper", "--model, --sysoid and --controller exclude each other", kUsage);
    const std::string kind = line.Last(kSession) ? *line.Last(kSession) : "preferences";
    std::string devmodeFile;
    // The prefix is eight characters long, so "devmode=job.devmode" leaves "job.devmode". An empty
    // devmodeFile stands for the other session kinds from here on.
    if (kind.rfind("devmode=", 0) == 0) {
        devmodeFile = kind.substr(8);
        if (devmodeFile.empty())
            return UsageFault("helper", "--session devmode= needs a file", kUsage);
    } else if (kind != "preferences" && kind != "defaults" && kind != "properties") {
        return UsageFault("helper",
                          "--session takes preferences, defaults, properties or devmode=FILE, not \"" + kind + "\"",
                          kUsage);
    }
    // Every -o is checked before the plug-in is loaded, so a malformed one later in the line can't
    // leave earlier ones half done. "=x" is refused for its empty key. An empty argument has no
    // "=" and stops at the first test, before front() would need a character.
    for (const std::string& o : line.All(kSet))
        if (o.find('=') == std::string::npos || o.front() == '=')
            return UsageFault("helper", "-o needs KEY=VALUE", kUsage);

    const std::u16string queue =
        line.operands.empty() ? std::u16string(kDemoQueueName) : plat::Utf8ToUtf16(line.operands[0]);
    // The session's devmode must outlive the settings object: its release
    // still reads it (a session cancelled by the release).
    std::vector<uint8_t> devmode;
    // Must stay declared after devmode: locals are destroyed in reverse order, so the settings
    // object is released while the buffer still exists.
    HelperLoader loader;
    std::string reason;
    if (!MakeHelper(queue, loader, reason)) {
        std::fprintf(stderr, "host helper: %s\n", reason.c_str());
        return 1;
    }
    IKovraDriverSettingsHelper& h = *loader.helper;
    const int32_t access = line.Has(kReadOnly) ? kAccessReadOnly : kAccessReadWrite;
    HRESULT hr = E_FAIL;
    if (!devmodeFile.empty()) {
        // A file that can't be opened leaves the buffer empty, which then goes through the same
        // size check as a short file.
        std::ifstream in(devmodeFile, std::ios::binary);
        devmode.assign(std::istreambuf_iterator<char>(in), {});
        // The file must hold the whole devmode its header describes.
        const plat::DevModeView view(devmode.data(), devmode.size());
        if (!view.IsFullSize())
            return UsageFault("helper", "\"" + devmodeFile + "\" is not a whole devmode", kUsage);
        // The session gets a pointer into the vector's storage, so devmode must not be resized or
        // reassigned after this call.
        hr = h.CreateDevmodeSessionObject(access, queue.c_str(), devmode.data());
    } else if (kind == "preferences") {
        hr = h.CreatePrintingPreferencesSessionObject(access, queue.c_str());
    } else if (kind == "defaults") {
        hr = h.CreatePrintingDefaultsSessionObject(access, queue.c_str());
    } else {
        hr = h.CreatePrinterPropertiesSessionObject(access, queue.c_str());
    }
    if (FAILED(hr)) {
        std::fprintf(stderr, "host helper: the %s session on \"%s\" was refused: %s\n", kind.c_str(),
                     plat::Utf16ToUtf8(queue).c_str(), Code(hr).c_str());
        return 1;
    }

    // The first failure ends the command before --apply is reached. The split is at the first "=",
    // so "KEY=a=b" sets "a=b" and "KEY=" passes an empty text.
    for (const std::string& o : line.All(kSet)) {
        const size_t eq = o.find('=');
        const std::string key = o.substr(0, eq);
        if (const HRESULT r = SetKeyword(h, U16(key), o.substr(eq + 1)); FAILED(r))
            return KeywordFault(key, r);
    }
    // Runs after the -o loop, so a key given to both ends up unspecified.
    for (const std::string& key : line.All(kUnset))
        if (const HRESULT r = h.UnspecifyAttribute(U16(key).c_str()); FAILED(r))
            return KeywordFault(key, r);
    if (line.Has(kRestore))
        if (const HRESULT r = h.RestoreDefaults(); FAILED(r))
            return KeywordFault("--restore-defaults", r);
    if (line.Has(kApply)) {
        if (const HRESULT r = h.Apply(); FAILED(r))
            return KeywordFault("--apply", r);
        // For a devmode session Apply leaves its result in the buffer handed over above; the file
        // changes only through this write, at the size it was read with.
        if (!devmodeFile.empty()) {
            std::ofstream out(devmodeFile, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
            if (!out) {
                std::fprintf(stderr, "host helper: cannot write \"%s\"\n", devmodeFile.c_str());
                return 1;
            }
        }
        std::printf("applied: %s\n", kind.rfind("devmode", 0) == 0 ? "the devmode file" : kind.c_str());
    }
    // Values are printed as they are read, so those before a failing key have already been shown
    // when the command ends with 3.
    for (const std::string& key : line.All(kGet)) {
        std::string value;
        bool specified = false;
        HRESULT r = S_OK;
        if (!GetKeyword(h, U16(key), value, specified, r))
            return KeywordFault(key, r);
        // An unset keyword that reads as empty gives "KEY= (not specified)"; the suffix keeps it
        // apart from one set to an empty text.
        std::printf("%s=%s%s\n", key.c_str(), value.c_str(), specified ? "" : " (not specified)");
    }
    if (const std::string* key = line.Last(kValues)) {
        HRESULT r = S_OK;
        // The result is checked before printing, so a failed lookup gives exit code 3 and is not
        // taken for an empty list.
        const std::vector<std::string> values = Values(h, U16(*key), r);
        if (FAILED(r))
            return KeywordFault(*key, r);
        for (const std::string& v : values)
            std::printf("%s\n", v.c_str());
    }
    if (line.Has(kList))
        PrintListing(h);
    // Gives 0 when no product option was used, so this is also the ordinary successful end.
    return PrintProductFacts(h, line);
}

}  // namespace host
