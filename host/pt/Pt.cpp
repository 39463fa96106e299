/*
 * Converts between print tickets and devmodes, or asks for capabilities or a validated ticket, by
 * driving the plug-in's COM print-ticket provider. The combination of arguments is checked before
 * the queue is opened. Then the core driver is loaded, the plug-in's class factory makes the
 * provider, and the provider is bound to the printer. A starting devmode and a ticket document are
 * prepared for the chosen action, which hands them to the provider. Results go to standard output
 * and notes on the cache or conflicts to standard error. The locals that own these resources are
 * torn down in reverse, so their order matters.
 */
#include "host/pt/Pt.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "complugins/ptxml/PrintSchemaNamespaces.h"
#include "complugins/ptxml/PtXmlDomDocument.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "host/coredriver/CoreDriverUi.h"
#include "host/driver/QueueCoreDriver.h"
#include "platform/com/PrintTicketProvider.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "toolbox/env/OperatingSystem.h"

namespace host {
namespace {

const char kUsage[] =
    "usage: host pt [QUEUE] to-ticket [--devmode FILE] [-o NAME=VALUE]... [--out FILE]\n"
    "       host pt [QUEUE] to-devmode --ticket FILE [--devmode FILE] [--out FILE]\n"
    "       host pt [QUEUE] caps [--ticket FILE] [--out FILE]\n"
    "       host pt [QUEUE] validate --ticket FILE\n"
    "Converts through the queue's print-ticket provider (default queue: the demo\n"
    "printer), as the print system does.\n"
    "  to-ticket      the print ticket of a devmode\n"
    "  to-devmode     the devmode of a print ticket (its fields are printed)\n"
    "  caps           the print capabilities, for a ticket when one is given\n"
    "  validate       the ticket, corrected where it conflicts\n"
    "  --devmode FILE the devmode to start from (default: the driver's defaults)\n"
    "  -o NAME=VALUE  a setting to apply first, by its print-schema name: a\n"
    "                 feature and its option (-o PageOrientation=Landscape) or a\n"
    "                 parameter and its number (-o JobCopiesAllDocuments=3);\n"
    "                 \"kk:\" before a name marks the driver's private keywords\n"
    "  --ticket FILE  a print ticket (XML)\n"
    "  --out FILE     write the result (document or devmode bytes) to FILE\n"
    "The cache's answer is told on standard error (\"cache: hit\", \"cache: miss\n"
    "(written pt0001)\").\n"
    "exit codes: 0 done, no conflict; 3 a conflict was resolved; 1 unknown queue,\n"
    "  the plug-in could not be loaded, or the provider failed; 2 bad arguments\n";

enum { kDevmode = 1, kTicket, kOut, kSetting };

std::string U8(const std::u16string& s) { return plat::Utf16ToUtf8(s); }

// Returns the exit code for a failed run, so a caller can report and leave in one statement.
// BadArguments does the same with 2 and adds the usage text.
int Fail(const std::string& message) {
    std::fprintf(stderr, "host pt: %s\n", message.c_str());
    return 1;
}

int BadArguments(const std::string& message) {
    std::fprintf(stderr, "host pt: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// A known code gives its name and number, such as "E_VERSION_NOT_SUPPORTED (0x80040001)"; others
// give the number alone. The cast to unsigned matches the %X format, and the ten characters fit
// the buffer.
std::string HresultName(HRESULT hr) {
    const struct {
        HRESULT hr;
        const char* name;
    } names[] = {{E_FAIL, "E_FAIL"},           {E_INVALIDARG, "E_INVALIDARG"}, {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
                 {E_NOTIMPL, "E_NOTIMPL"},     {E_POINTER, "E_POINTER"},       {E_NOINTERFACE, "E_NOINTERFACE"},
                 {MakeHresult(0x80040001u), "E_VERSION_NOT_SUPPORTED"}};
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(hr));
    for (const auto& n : names)
        if (n.hr == hr)
            return std::string(n.name) + " (" + text + ")";
    return text;
}

// Returns false when the file can't be opened. An empty file is read successfully as an empty
// string, so it is up to the caller to refuse it; for a ticket, the XML parser does.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// Keeps the library loaded for as long as the object lives. Objects whose code is in the library
// must be declared after it, so that they are released before dlclose.
struct Module {
    void* handle = nullptr;
    ~Module() {
        if (handle)
            dlclose(handle);
    }
};

// Owns one COM reference, which is filled in through the address of p. It must not be copied,
// since both copies would release the same reference. A pointer that was never filled in stays
// null and is skipped.
template <class T>
struct Ref {
    T* p = nullptr;
    ~Ref() {
        if (p)
            p->Release();
    }
};

// The document of a file (an empty print ticket without one).
bool LoadDocument(const std::string* path, const char* emptyRoot, IXMLDOMDocument2* document, std::string& fault) {
    // A null path selects the built-in empty root: "PrintTicket" gives a single psf:PrintTicket
    // element with its version and namespace and no content.
    std::string text;
    if (path && !ReadFile(*path, text)) {
        fault = "cannot read \"" + *path + "\"";
        return false;
    }
    if (!path)
        text = std::string("<psf:") + emptyRoot +
               " version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/"
               "printschemaframework\"/>";
    plat::ScopedBstr bstr(CKString::FromUtf8(text).View());
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The comparison is with S_OK and not SUCCEEDED because loadXML can answer a parse error with
    // S_FALSE, which is a success code. The flag has to agree as well.
    if (document->loadXML(bstr.get(), &ok) != S_OK || ok != VARIANT_TRUE) {
        fault = "\"" + (path ? *path : std::string()) + "\" is not an XML document this system reads";
        return false;
    }
    return true;
}

int PrintDocument(IXMLDOMDocument2* document, const std::string* out) {
    plat::ScopedBstr xml;
    if (FAILED(document->get_xml(xml.receive())))
        return Fail("the document can't be written");
    const std::string text = CKString(xml.view()).ToUtf8();
    // With a file given, the document goes to the file and to standard output too. The file gets
    // the text as it is; the newline added below is for standard output.
    if (out) {
        std::ofstream file(*out, std::ios::binary);
        if (!(file << text))
            return Fail("cannot write \"" + *out + "\"");
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (text.empty() || text.back() != '\n')
        std::fputc('\n', stdout);
    // Flushed here so that the document comes out before the cache or conflict note, which callers
    // write to standard error afterwards.
    std::fflush(stdout);
    return 0;
}

void PrintDevmode(const std::vector<uint8_t>& devmode) {
    // The view takes a pointer to writable bytes, hence the const_cast; this function just reads
    // through it.
    const plat::DevModeView view(const_cast<uint8_t*>(devmode.data()), devmode.size());
    std::printf("dmSize:        %u\n", view.Size());
    std::printf("dmDriverExtra: %u\n", view.DriverExtra());
    std::printf("dmOrientation: %d\n", view.Short(plat::DevModeLayout::kOrientation));
    std::printf("dmCopies:      %d\n", view.Short(plat::DevModeLayout::kCopies));
    std::printf("dmDuplex:      %d\n", view.Short(plat::DevModeLayout::kDuplex));
}

// A print-schema name as the user gives it: a keyword, "kk:" before it for
// the private namespace. Only name characters, so nothing else reaches the
// document.
bool QualifiedName(const std::string& text, std::string& qname) {
    // "PageOrientation" becomes "psk:PageOrientation", while "kk:Name" keeps its prefix. Any other
    // prefix is refused, because the colon left in the local part isn't an allowed character.
    const bool isPrivate = text.rfind("kk:", 0) == 0;
    const std::string local = isPrivate ? text.substr(3) : text;
    // The test for an empty name comes first, as local[0] is read after it. The casts to unsigned
    // char are needed because the character functions are undefined for negative values, which
    // bytes above 127 can be.
    if (local.empty() || local.size() > 256 || !(std::isalpha(static_cast<unsigned char>(local[0])) || local[0] == '_'))
        return false;
    for (const char c : local)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            return false;
    qname = (isPrivate ? "kk:" : "psk:") + local;
    return true;
}

// The ticket of the -o settings; a message when one is not NAME=VALUE.
std::string SettingsTicket(const std::vector<std::string>& settings, std::string& ticket) {
    // Declares every prefix used below: psf for the elements, psk and kk for the names from
    // QualifiedName, xsi and xsd for the type of a number. An empty return value means success;
    // after a message the ticket text is incomplete and must not be used.
    ticket = "<psf:PrintTicket version=\"1\" xmlns:psf=\"" + CKString(ptxml::kPrintSchemaFrameworkUri).ToUtf8() +
             "\" xmlns:psk=\"" + CKString(ptxml::kPrintSchemaKeywordsUri).ToUtf8() + "\" xmlns:kk=\"" +
             CKString(ptxml::kUserKeywordsUri).ToUtf8() + "\" xmlns:xsi=\"" +
             CKString(ptxml::kXmlSchemaInstanceUri).ToUtf8() + "\" xmlns:xsd=\"" +
             CKString(ptxml::kXmlSchemaUri).ToUtf8() + "\">";
    for (const std::string& setting : settings) {
        // Splits at the first equals sign. A setting without one, or with nothing before it, is
        // refused.
        const size_t equals = setting.find('=');
        std::string name, option;
        if (equals == std::string::npos || !QualifiedName(setting.substr(0, equals), name))
            return "-o needs NAME=VALUE with a print-schema name, not \"" + setting + "\"";
        const std::string value = setting.substr(equals + 1);
        // Nine digits at most keep the number within a 32-bit integer: 999999999 fits below
        // 2147483647. A longer run of digits isn't taken as a name either, since a name can't
        // start with a digit, so it ends in the error message.
        const bool number = !value.empty() && value.size() <= 9 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        // "JobCopiesAllDocuments=3" becomes a ParameterInit named psk:JobCopiesAllDocuments with
        // the value 3, and "PageOrientation=Landscape" a Feature with the option psk:Landscape.
        // The text goes into the XML without escaping, which works because names and numbers have
        // passed checks that leave out markup characters.
        if (number)
            ticket += "<psf:ParameterInit name=\"" + name + "\"><psf:Value xsi:type=\"xsd:integer\">" + value +
                      "</psf:Value></psf:ParameterInit>";
        else if (QualifiedName(value, option))
            ticket += "<psf:Feature name=\"" + name + "\"><psf:Option name=\"" + option + "\"/></psf:Feature>";
        else
            return "-o " + setting.substr(0, equals) + " needs an option name or a number, not \"" + value + "\"";
    }
    ticket += "</psf:PrintTicket>";
    return std::string();
}

// The cache's answer to the last conversion, from the provider library the
// plug-in loaded beside it.
void TellCacheOutcome(const std::u16string& pluginPath) {
    // Loaded already (never loaded here): by its name, else from the
    // plug-in's folder.
    void* library = dlopen("libticketsvc.so", RTLD_NOW | RTLD_NOLOAD);
    // The second lookup swaps the plug-in's file name for the library's, keeping the folder up to
    // and including the last slash. A path without a slash has no folder to try.
    const std::string plugin = U8(pluginPath);
    const size_t slash = plugin.rfind('/');
    if (!library && slash != std::string::npos)
        library = dlopen((plugin.substr(0, slash + 1) + "libticketsvc.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    // The outcome is extra information: without the library, the function or a text to show,
    // nothing is printed and the exit code stays the same.
    if (!library)
        return;
    using Outcome = const char* (*)();
    if (auto outcome = reinterpret_cast<Outcome>(dlsym(library, "KovraPtProviderLastCacheOutcome")))
        if (const char* text = outcome(); text && *text)
            std::fprintf(stderr, "cache: %s\n", text);
    // RTLD_NOLOAD still adds a reference when the library is found, so it has to be given back
    // here.
    dlclose(library);
}

}  // namespace

int RunPtCommand(int argc, char** argv) {
    CommandLine line;
    if (const int rc = ParseCommandLine("pt", argc, argv,
                                        {{kDevmode, "devmode", 0, "a file"},
                                         {kTicket, "ticket", 0, "a file"},
                                         {kOut, "out", 0, "a file"},
                                         {kSetting, nullptr, 'o', "NAME=VALUE"}},
                                        kUsage, line, 2);
        rc >= 0)
        return rc;
    // The conversion is the last operand and the queue an optional one before it, so "caps" alone
    // asks the demo queue and "NAME caps" asks NAME.
    if (line.operands.empty())
        return BadArguments("which conversion: to-ticket, to-devmode, caps or validate");
    const std::string action = line.operands.back();
    if (action != "to-ticket" && action != "to-devmode" && action != "caps" && action != "validate")
        return BadArguments("unknown conversion \"" + action + "\"");
    // From here to the settings, each refusal depends on the arguments alone and gives exit code 2
    // without touching the queue. The later steps rely on these checks, for example that to-ticket
    // has no ticket file and that validate has one.
    if ((action == "to-devmode" || action == "validate") && !line.Has(kTicket))
        return BadArguments(action + " needs --ticket FILE");
    if (action == "validate" && (line.Has(kDevmode) || line.Has(kOut)))
        return BadArguments("validate takes only --ticket");
    if ((action == "to-ticket" && line.Has(kTicket)) || (action == "caps" && line.Has(kDevmode)))
        return BadArguments(action + (action == "caps" ? " takes no --devmode" : " takes no --ticket"));
    if (action != "to-ticket" && line.Has(kSetting))
        return BadArguments("-o goes with to-ticket only");
    std::string settingsTicket;
    // The settings are turned into XML this early so that a malformed -o counts as a bad argument
    // even when the queue doesn't exist.
    if (line.Has(kSetting))
        if (const std::string fault = SettingsTicket(line.All(kSetting), settingsTicket); !fault.empty())
            return BadArguments(fault);
    const std::u16string queue = line.operands.size() == 2 ? plat::Utf8ToUtf16(line.operands[0])
                                                           : std::u16string(kDemoQueueName);

    plat::PrinterHandle handle = nullptr;
    if (plat::OpenPrinter(queue, &handle) != plat::ERROR_SUCCESS || !handle)
        return Fail("unknown queue \"" + U8(queue) + "\"");
    // Declared before the core driver, the plug-in and the provider, so the printer is closed
    // after all of them are gone, on each of the many returns below.
    struct Closer {
        plat::PrinterHandle h;
        ~Closer() { plat::ClosePrinter(h); }
    } closer{handle};
    QueueCoreDriver core;
    if (const std::string why = LoadQueueCoreDriver(handle, core); !why.empty())
        return Fail(why);
    // The pointer and the path reference below belong to core, which has to outlive their use.
    CoreDriverUi* ui = core.ui.get();
    const std::u16string& pluginPath = core.pluginPath;

    // The provider, through the plug-in's class factory.
    Module plugin{OperatingSystem::LoadTrustedModule(CKString(std::u16string_view(pluginPath)))};
    using GetClassObject = HRESULT (*)(const GUID&, const GUID&, void**);
    auto getClassObject =
        plugin.handle ? reinterpret_cast<GetClassObject>(dlsym(plugin.handle, "DllGetClassObject")) : nullptr;
    if (!getClassObject)
        return Fail("the plug-in of \"" + U8(queue) + "\" has no class factory");
    // Factory and provider are declared after the plug-in's Module, so they are released while its
    // code is still loaded.
    Ref<IClassFactory> factory;
    HRESULT hr = getClassObject(CLSID_OEMPTPROVIDER, IID_IClassFactory, reinterpret_cast<void**>(&factory.p));
    Ref<IPrintOemPrintTicketProvider> provider;
    // Skipped when the factory wasn't made; hr then still holds the first error, and the check
    // below reports that one.
    if (SUCCEEDED(hr))
        hr = factory.p->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, reinterpret_cast<void**>(&provider.p));
    if (FAILED(hr) || !provider.p)
        return Fail("the plug-in made no print-ticket provider: " + HresultName(hr));
    // The zero count and null array matter when BindPrinter fails before filling them in: the loop
    // then runs no times and there is nothing to free.
    int32_t options = 0, count = 0;
    BSTR* namespaces = nullptr;
    hr = provider.p->BindPrinter(handle, 1, &options, &count, &namespaces);
    // The caller owns the returned names: each string is freed by itself and then the array. This
    // comes before the check of hr, so that a failed binding doesn't leave early without it.
    for (int32_t i = 0; i < count; ++i)
        SysFreeString(namespaces[i]);
    CoTaskMemFree(namespaces);
    if (FAILED(hr))
        return Fail("binding the provider to \"" + U8(queue) + "\" failed: " + HresultName(hr));

    std::vector<uint8_t> devmode;
    if (const std::string* file = line.Last(kDevmode)) {
        std::string bytes;
        if (!ReadFile(*file, bytes))
            return BadArguments("cannot read \"" + *file + "\"");
        std::vector<uint8_t> in(bytes.begin(), bytes.end());
        // A devmode from a file goes through the core driver's conversion instead of straight to
        // the provider. Both branches leave their result in devmode and hr, which the one check
        // below covers.
        hr = ui->ConvertDevmode(in, false, devmode);
    } else {
        hr = ui->DefaultDevmode(devmode);
    }
    if (FAILED(hr))
        return Fail("the core driver made no devmode: " + HresultName(hr));

    ptxml::ComPtr<IXMLDOMDocument2> ticket(PtXmlDomDocument::Create());
    std::string fault;
    const std::string* ticketFile = line.Last(kTicket);
    // For caps without a ticket file nothing is loaded, and the provider gets a null ticket later.
    // For to-ticket there is no file, so an empty ticket is loaded for the provider to fill. A
    // fault in the user's file gives exit code 2, one in the built-in text gives 1.
    if (action != "caps" || ticketFile)
        if (!LoadDocument(ticketFile, "PrintTicket", ticket.get(), fault))
            return ticketFile ? BadArguments(fault) : Fail(fault);

    if (action == "to-ticket") {
        // The settings first reach the devmode, as an application's ticket would.
        if (!settingsTicket.empty()) {
            // The settings have a document of their own, apart from the ticket that will hold the
            // result. The provider applies them to the devmode in place, and the conversion below
            // then makes the ticket from the changed devmode.
            ptxml::ComPtr<IXMLDOMDocument2> settings(PtXmlDomDocument::Create());
            plat::ScopedBstr bstr(CKString::FromUtf8(settingsTicket).View());
            VARIANT_BOOL ok = VARIANT_FALSE;
            if (settings->loadXML(bstr.get(), &ok) != S_OK || ok != VARIANT_TRUE)
                return Fail("the settings make no print ticket");
            hr = provider.p->ConvertPrintTicketToDevMode(settings.get(), static_cast<uint32_t>(devmode.size()),
                                                         devmode.data(), 0, nullptr);
            if (FAILED(hr))
                return Fail("the provider failed: " + HresultName(hr));
        }
        hr = provider.p->ConvertDevModeToPrintTicket(static_cast<uint32_t>(devmode.size()), devmode.data(), 0,
                                                     nullptr, ticket.get());
        if (FAILED(hr))
            return Fail("the provider failed: " + HresultName(hr));
        // The exit code is kept while the cache's answer is told, so the answer appears even if
        // the document couldn't be written.
        const int rc = PrintDocument(ticket.get(), line.Last(kOut));
        TellCacheOutcome(pluginPath);
        return rc;
    }
    if (action == "to-devmode") {
        // The ticket is applied on top of the starting devmode, in the same buffer. Its size is
        // fixed beforehand, and the file below gets exactly that many bytes.
        hr = provider.p->ConvertPrintTicketToDevMode(ticket.get(), static_cast<uint32_t>(devmode.size()),
                                                     devmode.data(), 0, nullptr);
        if (FAILED(hr))
            return Fail("the provider failed: " + HresultName(hr));
        if (const std::string* out = line.Last(kOut)) {
            std::ofstream file(*out, std::ios::binary);
            if (!file.write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size())))
                return Fail("cannot write \"" + *out + "\"");
        }
        PrintDevmode(devmode);
        std::fflush(stdout);
        TellCacheOutcome(pluginPath);
        return 0;
    }
    if (action == "caps") {
        ptxml::ComPtr<IXMLDOMDocument2> caps(PtXmlDomDocument::Create());
        // The provider completes a document that already exists, so an empty PrintCapabilities
        // root is loaded first.
        if (!LoadDocument(nullptr, "PrintCapabilities", caps.get(), fault))
            return Fail(fault);
        hr = provider.p->CompletePrintCapabilities(ticketFile ? ticket.get() : nullptr, caps.get());
        if (FAILED(hr))
            return Fail("the provider failed: " + HresultName(hr));
        const int rc = PrintDocument(caps.get(), line.Last(kOut));
        TellCacheOutcome(pluginPath);
        return rc;
    }
    // Validation works on the model of a conversion; make it first.
    std::vector<uint8_t> scratch = devmode;
    // Converts into a copy, since this step is for the provider's own model and the resulting
    // fields aren't shown.
    provider.p->ConvertPrintTicketToDevMode(ticket.get(), static_cast<uint32_t>(scratch.size()), scratch.data(), 0,
                                            nullptr);
    hr = provider.p->ValidatePrintTicket(ticket.get());
    // 0x40002 has the top bit clear, so it counts as success here and is told apart further down.
    if (FAILED(hr))
        return Fail("the provider failed: " + HresultName(hr));
    // No file is passed, since --out was refused for validate at the start.
    if (const int rc = PrintDocument(ticket.get(), nullptr); rc != 0)
        return rc;
    // The verdict goes to standard error, which leaves standard output with just the ticket.
    // Scripts can use the exit code instead: 3 when the ticket was corrected, 0 when it was fine
    // as given.
    std::fprintf(stderr, "%s\n", hr == 0x40002 ? "conflict resolved" : "no conflict");
    return hr == 0x40002 ? 3 : 0;
}

}  // namespace host
