#include "host/Demo.h"

#include <cstdio>

#include "host/DemoRules.h"
#include "host/Queues.h"
#include "host/Root.h"
#include "host/Snmpv3Setup.h"
#include "platform/os/Files.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/env/ProductDataDemo.h"
#include "platform/paths/Paths.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"

namespace host {

namespace {

// The demo queue's own printer data: the facts its driver reads.
void SetDemoPrinterData(plat::PrinterHandle h) {
    const struct {
        const char16_t* name;
        const char16_t* value;
    } values[] = {{u"kPDL", u"pclxl"}, {u"kColor", u"color"}, {u"kInbox", u"no"}, {u"kResDll", u"K"}};
    for (const auto& v : values) {
        const std::vector<uint8_t> bytes = plat::RegEncodeString(v.value);
        plat::SetPrinterData(h, v.name, plat::REG_SZ, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
}

// The phone-book engine goes into the demo driver's folder, where the fax
// feature of a queue looks for it ("pbkstore.dll", the Linux library
// "libpbkstore.so"); a copy that is there already is replaced.
void InstallPhonebookEngine(plat::PrinterHandle h) {
    try {
        PrintDriver driver;
        std::string target;
        if (plat::MapPathForFiles(driver.GetDriverFiles(h, PrintDriver::PbkStore).View(), target) != plat::ERROR_SUCCESS)
            return;
        target = OperatingSystem::LinuxModuleFile(target);
        std::string own = KovraUtilities::getModulePath(nullptr).ToUtf8();  // a Linux path
        if (!own.empty() && own.back() == '/')
            own.pop_back();
        std::u16string source, copyPath;
        if (plat::MapLinuxPath(own + "/libpbkstore.so", source) != plat::ERROR_SUCCESS ||
            plat::MapLinuxPath(target, copyPath) != plat::ERROR_SUCCESS)
            return;
        const CKString copy(copyPath);
        OperatingSystem::DeleteFileW(copy);
        if (plat::CopyFileExclusive(source, copy.View()) != plat::ERROR_SUCCESS)
            std::fprintf(stderr, "host demo: the phone-book engine could not be installed in the driver's folder\n");
    } catch (const KovraException&) {
        std::fprintf(stderr, "host demo: the demo driver's folder is not known\n");
    }
}

// Opens the demo queue of that name for administration, adding it (on the
// demo port, with the demo driver) when it is missing; null after a message.
plat::PrinterHandle OpenOrAddDemoQueue(const char16_t* name, const char16_t* model, const char16_t* comment) {
    plat::PrinterDefaults all;
    all.desiredAccess = plat::PRINTER_ALL_ACCESS;
    plat::PrinterHandle h = nullptr;
    if (plat::OpenPrinter(name, &h, &all) == plat::ERROR_SUCCESS)
        return h;
    QueueRequest request;
    request.name = name;
    request.driver = kDemoDriverName;
    request.port = kDemoPortName;
    request.hostAddress = kDemoPortAddress;
    request.model = model;
    request.comment = comment;
    uint32_t rc = AddQueue(request);
    if (rc != plat::ERROR_SUCCESS && rc != plat::ERROR_PRINTER_ALREADY_EXISTS) {
        std::fprintf(stderr, "host demo: the queue \"%s\" can't be added: %s\n", plat::Utf16ToUtf8(name).c_str(),
                     ErrorText(rc).c_str());
        return nullptr;
    }
    rc = plat::OpenPrinter(name, &h, &all);
    if (rc != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "host demo: the queue \"%s\" can't be opened: %s\n", plat::Utf16ToUtf8(name).c_str(),
                     ErrorText(rc).c_str());
        return nullptr;
    }
    return h;
}

// One queue per controller family, each of a model whose product id the
// family's rule set knows.
bool AddFamilyQueues() {
    bool ok = true;
    for (const ProductDataDemo::FamilyDemo& demo : ProductDataDemo::GetFamilyDemos()) {
        plat::PrinterHandle h = OpenOrAddDemoQueue(demo.queue, demo.model, u"Demo queue of a controller family");
        if (!h) {
            ok = false;
            continue;
        }
        SetDemoPrinterData(h);
        ok = InstallProductCabinetForQueue(h, demo.model) && ok;
        plat::ClosePrinter(h);
        std::printf("family queue: %s (%s, product %s)\n", plat::Utf16ToUtf8(demo.queue).c_str(),
                    plat::Utf16ToUtf8(demo.model).c_str(), plat::Utf16ToUtf8(demo.productId).c_str());
    }
    return ok;
}

// A queue of the demo model whose device counts jobs: accounting standard,
// the ids asked for every job, remembered, and a suspend window of five
// minutes (host print asks the accounting prompt on it).
bool AddAccountingQueue() {
    plat::PrinterHandle h = OpenOrAddDemoQueue(kDemoAccountingQueueName, kDemoModelName, u"Demo queue with job accounting");
    if (!h)
        return false;
    SetDemoPrinterData(h);
    const bool ok = InstallProductCabinetForQueue(h, kDemoModelName);
    auto id = [](int32_t f) { return AttributeBytesFeatureId(f); };
    auto option = [](int32_t v) { return AttributeBytesOptionValue(AttributeBytesValueId(v), true); };
    AttributeBytesRawList installed;
    installed.AddAttributeBytes(id(239), option(7621));  // accounting system: standard
    AttributeBytesRawList settings;
    settings.AddAttributeBytes(id(926), AttributeBytesListValue(AttributeBytesListValue::kKindOfListAttributes,
                                                                installed, true));
    settings.AddAttributeBytes(id(240), option(7641));  // prompt: every job
    settings.AddAttributeBytes(id(241), option(7650));  // save ids: on
    settings.AddAttributeBytes(id(733), AttributeBytesIntegerValue(5, true));
    settings.AddAttributeBytes(id(746), AttributeBytesBooleanValue(true, true));
    bool saved = false;
    try {
        Printer printer(h);
        saved = DeviceSettingsManager(printer).SaveUpdatedDeviceSettingsFromDataModel(settings);
    } catch (const KovraException&) {
        saved = false;
    }
    plat::ClosePrinter(h);
    std::printf("accounting queue: %s\n", plat::Utf16ToUtf8(kDemoAccountingQueueName).c_str());
    return ok && saved;
}

// Marks the queue's driver installation completed, as the installer leaves
// it (the printer event that installs writes the rest of its data later).
bool MarkInstallationCompleted(plat::PrinterHandle h) {
    const std::vector<uint8_t> done = plat::RegEncodeString(u"Yes");
    return plat::SetPrinterDataEx(h, plat::kPrinterDriverDataKey, u"kInstallCompleted", plat::REG_SZ, done.data(),
                                  static_cast<uint32_t>(done.size())) == plat::ERROR_SUCCESS;
}

// A queue of the demo model whose driver installation has completed, as the
// installer leaves it: its saved settings are open (host settings).
bool AddSettingsQueue() {
    plat::PrinterHandle h = OpenOrAddDemoQueue(kDemoSettingsQueueName, kDemoModelName, u"Demo queue with saved settings");
    if (!h)
        return false;
    SetDemoPrinterData(h);
    const bool ok = InstallProductCabinetForQueue(h, kDemoModelName);
    const bool marked = MarkInstallationCompleted(h);
    plat::ClosePrinter(h);
    std::printf("settings queue: %s\n", plat::Utf16ToUtf8(kDemoSettingsQueueName).c_str());
    return ok && marked;
}

// A queue of the demo model whose driver is an XPS driver (the XPS
// document writer with the unidriver's interface, XPS its language): host
// print takes its jobs through the XPS events and the XPS print path.
bool AddXpsQueue() {
    plat::PrinterHandle h = OpenOrAddDemoQueue(kDemoXpsQueueName, kDemoModelName, u"Demo queue with an XPS driver");
    if (!h)
        return false;
    SetDemoPrinterData(h);
    const std::vector<uint8_t> xps = plat::RegEncodeString(u"xps");
    bool ok = plat::SetPrinterData(h, u"kPDL", plat::REG_SZ, xps.data(), static_cast<uint32_t>(xps.size())) ==
              plat::ERROR_SUCCESS;
    const uint64_t caps = 0x428;  // XPS language, unidriver interface, version 3 or later
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(caps >> (8 * i));
    ok = plat::SetPrinterDataEx(h, plat::kPrinterDriverDataKey, u"kBaseDriverCaps", plat::REG_BINARY, bytes,
                                sizeof bytes) == plat::ERROR_SUCCESS && ok;
    ok = InstallProductCabinetForQueue(h, kDemoModelName) && ok;
    plat::ClosePrinter(h);
    std::printf("XPS queue: %s\n", plat::Utf16ToUtf8(kDemoXpsQueueName).c_str());
    return ok;
}

}  // namespace

int RunDemo() {
    std::printf("KOVRA_ROOT: %s\n", plat::GetKovraRoot().c_str());
    std::string why;
    if (!CheckKovraRoot(why)) {
        std::fprintf(stderr, "host demo: %s\n", why.c_str());
        return 1;
    }
    // Setting up the demo queue needs the spooler's administrator: uid 0 or
    // the owner of the store (the user whose own root this is).
    uint32_t rc = EnsureDemoDriver();
    if (rc != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "host demo: the demo driver can't be installed: %s\n", ErrorText(rc).c_str());
        return 1;
    }
    plat::PrinterHandle h = OpenOrAddDemoQueue(kDemoQueueName, kDemoModelName, u"Built-in demo queue");
    if (!h)
        return 1;
    SetDemoPrinterData(h);
    InstallPhonebookEngine(h);
    EnsureSnmpv3Credentials();
    InstallProductCabinetForQueue(h, kDemoModelName);
    InstallDemoRules(h);
    // Installed, so that the plug-in answers the device capabilities from
    // the queue's data model (host caps) rather than with the spooler's
    // minimum.
    if (!MarkInstallationCompleted(h))
        std::fprintf(stderr, "host demo: the demo queue could not be marked installed\n");
    plat::ClosePrinter(h);
    PrintQueueRecord(kDemoQueueName);
    std::printf("%s", ProductDataDemo::DescribeProductFacts(CKString(kDemoQueueName)).ToUtf8().c_str());
    if (!AddFamilyQueues())
        std::fprintf(stderr, "host demo: a family queue could not be set up\n");
    if (!AddAccountingQueue())
        std::fprintf(stderr, "host demo: the accounting queue could not be set up\n");
    if (!AddSettingsQueue())
        std::fprintf(stderr, "host demo: the settings queue could not be set up\n");
    if (!AddXpsQueue())
        std::fprintf(stderr, "host demo: the XPS queue could not be set up\n");
    return 0;
}

}  // namespace host
