#pragma once
// The core printer driver's user-interface module as the stand-in print
// system emulates it ("libunidrvui.so", and its PostScript twin
// "libps5ui.so"): it loads the queue's UI plug-in from the driver folder
// through the checked loader, obtains the plug-in object through
// DllGetClassObject and the class factory, publishes its helper
// (IPrintCoreHelper) and its user-interface services (IPrintOemDriverUI), and
// builds its devmodes with the plug-in's private block behind its own
// private part, as the core driver does.
//
// The library's one C entry point, KovraCreateCoreDriverUi, makes the object;
// the host deletes it when done.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/Com.h"
#include "platform/com/CommonUi.h"
#include "platform/com/PrintOem.h"
#include "platform/gdi/DeviceContext.h"

class CoreDriverUi {
public:
    virtual ~CoreDriverUi() = default;
    // "unidrvui" or "ps5ui".
    virtual const char* GetName() const = 0;
    // The offset of the core driver's size word in its private part (8 for
    // the Unidrv form, 114 for the PostScript form) and the size of that part.
    virtual uint16_t GetSizeWordOffset() const = 0;
    virtual uint16_t GetPrivatePartSize() const = 0;
    // Loads the plug-in file (an absolute path) and makes the plug-in
    // object; false with the reason when it is refused or fails.
    virtual bool LoadPlugin(const std::u16string& path, std::string& reason) = 0;
    virtual HRESULT GetInfo(uint32_t mode, uint32_t& value) = 0;
    // The plug-in's private block size (its OEMDM_SIZE answer).
    virtual HRESULT GetPluginDevmodeSize(uint32_t& size) = 0;
    // A new devmode with the defaults of the core driver and the plug-in.
    virtual HRESULT DefaultDevmode(std::vector<uint8_t>& devmode) = 0;
    // A new devmode from `in` (any bytes): the public fields are taken when
    // `in` is full-size, the plug-in converts (merge: and merges) its block.
    virtual HRESULT ConvertDevmode(const std::vector<uint8_t>& in, bool merge, std::vector<uint8_t>& out) = 0;
    // The core driver's own option of a feature ("Duplex", "Orientation",
    // "Collate") in a devmode; empty when unknown.
    virtual std::string GetCoreOption(const std::vector<uint8_t>& devmode, const char* feature) = 0;
    // The core driver's helper and user-interface services (kept by this
    // object; AddRef to keep them longer). The helper answers the keyword
    // table of the form; a null devmode is the core driver's current one.
    virtual IPrintCoreHelper* GetCoreHelper() = 0;
    virtual IPrintOemDriverUI* GetDriverUi() = 0;
    // The property sheet's option items for the devmode, as the core driver
    // hands them to the plug-in; valid until the next call or this object
    // goes. DrvUpdateUISetting of an item writes its selection into that
    // devmode (a disabled item is refused); the count of those calls.
    virtual OEMCUIPPARAM* BuildOptItems(std::vector<uint8_t>& devmode) = 0;
    virtual uint32_t GetUiUpdateCount() = 0;
    // A device context of the printer for a job, with the rendering side's
    // per-job store behind its private escapes. Delete it (plat::DeleteDC)
    // before this library is unloaded: its escapes run code of this library.
    virtual HDC CreateJobDeviceContext(const std::u16string& printerName) = 0;
    // Hands a document event of a device context to the plug-in, as the print
    // system does; E_FAIL when no plug-in is loaded.
    virtual HRESULT DocumentEvent(void* printer, HDC deviceContext, int32_t event, uint32_t inSize, void* in,
                                  uint32_t outSize, void* out, int32_t* result) = 0;
    // Hands a printer event (DrvPrinterEvent) or the driver upgrade
    // (DrvUpgradePrinter) to the plug-in, as the print system does; E_FAIL
    // when no plug-in is loaded.
    virtual HRESULT PrinterEvent(const char16_t* printerName, int32_t event, uint32_t flags, intptr_t lParam) = 0;
    virtual HRESULT UpgradePrinter(uint32_t level, uint8_t* info) = 0;
};

extern "C" CoreDriverUi* KovraCreateCoreDriverUi();
// The module's string resources (platform/resources/ModuleStrings.h).
extern "C" const char16_t* KovraModuleStringResource(uint32_t id);
using KovraCreateCoreDriverUiFunction = CoreDriverUi* (*)();
