// Version records of our own libraries and programs.
//
// Linux files carry no version resource; when the library is loaded it
// registers a version record (the running build's version) for each of the
// system's deliverables in its own folder, so that version queries about
// them answer as they would for the original files.

#include <string>

#include "platform/os/FileVersion.h"
#include "toolbox/core/DriverVersion.h"
#include "toolbox/core/KovraUtilities.h"

namespace {

void RegisterOwnFileVersions() {
    const std::string folder = KovraUtilities::getModulePath(reinterpret_cast<const void*>(&RegisterOwnFileVersions)).ToUtf8();
    if (folder.empty())
        return;
    const DriverVersion& version = gkoCurrentBuildDriverVersion;
    const uint64_t number = (static_cast<uint64_t>(version.GetHigh()) << 32) | version.GetLow();
    const std::u16string text = version.GetVersionDisplayString().ToU16String();
    static const struct {
        const char* file;
        const char16_t* description;
        uint32_t type;
    } kDeliverables[] = {
        {"libtoolbox.so", u"Kovra printer driver base library", 2},
        {"libplatform.so", u"Kovra platform services", 2},
        {"libnetio.so", u"Kovra device communications", 2},
        {"libmodellib.so", u"Kovra printer data model", 2},
        {"libuiplug.so", u"Kovra printer driver plug-in", 2},
        {"libticketsvc.so", u"Kovra print ticket provider", 2},
        {"libflowlib.so", u"Kovra printer driver workflow", 2},
        {"librasterkit.so", u"Kovra rendering utilities", 2},
        {"faxdir", u"Kovra fax directory", 1},
        {"host", u"Kovra print system host", 1},
    };
    for (const auto& d : kDeliverables) {
        plat::FileVersionRecord record;
        record.fileVersion = number;
        record.productVersion = number;
        record.fileType = d.type;
        const std::u16string name(d.file, d.file + std::char_traits<char>::length(d.file));
        record.stringTables.push_back({0x0409, 1200,
                                       {{u"CompanyName", u"Kovra"},
                                        {u"FileDescription", d.description},
                                        {u"FileVersion", text},
                                        {u"InternalName", name},
                                        {u"OriginalFilename", name},
                                        {u"ProductName", u"Kovra Printer Driver"},
                                        {u"ProductVersion", text}}});
        record.translations = {{0x0409, 1200}};
        plat::RegisterFileVersion(folder + d.file, record);
    }
}

struct Registration {
    Registration() { RegisterOwnFileVersions(); }
} g_registration;

}  // namespace
