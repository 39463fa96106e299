/*
 * Turns a print ticket's text into a devmode by running a temporary provider outside the print
 * system. GetDevmodeFromPrintTicketString creates and binds the provider, picks a starting devmode
 * through DefaultDevmode and lets the provider write the ticket's settings into it. The exported C
 * function wraps this for callers that cannot share C++ types, handing the bytes over in a
 * COM-allocated block.
 */
#include "complugins/ptpcprovider/PrintTicketManager.h"

#include <cstring>
#include <new>

#include "complugins/KDevmode.h"
#include "complugins/ptpcprovider/KovraPtProvider.h"
#include "complugins/settingshelper/DriverDefaultDevmode.h"
#include "platform/win/DevMode.h"

namespace {

// dmSize + dmDriverExtra of a whole devmode; 0 otherwise.
size_t TotalDevmodeSize(std::vector<uint8_t>& bytes) {
    const plat::DevModeView view(bytes.data(), bytes.size());
    return view.IsFullSize() ? size_t(view.Size()) + view.DriverExtra() : 0;
}

// dmSize + dmDriverExtra bytes of a loaded default; empty when none.
std::vector<uint8_t> WholeDevmode(const KDevmode& loaded) {
    const plat::DevModeView view = loaded.GetPublicDevmode();
    if (view.IsNull() || !view.IsFullSize())
        return {};
    const size_t total = size_t(view.Size()) + view.DriverExtra();
    // The declared total may not exceed the bytes held, so the copy cannot read past the buffer;
    // bytes beyond the total are dropped. A size of 220 with 1000 extra needs at least 1220 bytes.
    return total <= view.Length() ? std::vector<uint8_t>(view.Bytes(), view.Bytes() + total) : std::vector<uint8_t>();
}

// The user's default devmode of the printer, else the printer's, else the
// one the print system makes from the driver's defaults, else the public
// defaults.
std::vector<uint8_t> DefaultDevmode(plat::PrinterHandle printer) {
    KDevmode user, system;
    std::vector<uint8_t> bytes;
    if (user.LoadFromUserDefaultDevmode(printer, true))
        bytes = WholeDevmode(user);
    if (bytes.empty() && system.LoadFromSystemDefaultDevmode(printer, true))
        bytes = WholeDevmode(system);
    // Stricter than for the loaded defaults: the sizes declared in the driver's devmode must add
    // up to exactly the bytes received, or the public defaults are used.
    if (bytes.empty() && MakeDriverDefaultDevmode(printer, bytes) && TotalDevmodeSize(bytes) != bytes.size())
        bytes.clear();
    if (!bytes.empty())
        return bytes;
    // Last resort, so the result is never empty. The header fields are initialised before the
    // default paper is set through a view of the same bytes.
    bytes.assign(plat::DevModeLayout::kFullSize, 0);
    plat::DevModeView::InitializeFullSize(bytes.data(), 0);
    KDevmode::SetDefaultPaper(plat::DevModeView(bytes.data(), bytes.size()));
    return bytes;
}

// Gives back the creation reference on every way out, exceptions included. Don't copy it: each
// copy would release the same reference again.
struct ProviderRef {
    KovraPtProvider* p = nullptr;
    ~ProviderRef() {
        if (p)
            p->Release();
    }
};

}  // namespace

HRESULT PrintTicketManager::GetDevmodeFromPrintTicketString(plat::PrinterHandle printer, const CKString& ticket,
                                                            std::vector<uint8_t>& devmode) {
    if (!printer || ticket.IsEmpty())
        return E_INVALIDARG;
    try {
        // The factory answers an IUnknown, so the casts go down through the interface to the
        // class, whose string conversion is not part of that interface.
        ProviderRef provider{static_cast<KovraPtProvider*>(
            static_cast<IPrintOemPrintTicketProvider*>(CreateKovraPtProvider()))};
        if (!provider.p)
            return E_OUTOFMEMORY;
        int32_t options = 0, count = 0;
        BSTR* namespaces = nullptr;
        HRESULT hr = provider.p->BindPrinter(printer, 1, &options, &count, &namespaces);
        // Freed before the result is checked, so a failed binding leaks no names. The zero count
        // and null pointer set above make this harmless when nothing was returned.
        for (int32_t i = 0; i < count; ++i)
            SysFreeString(namespaces[i]);
        CoTaskMemFree(namespaces);
        if (FAILED(hr))
            return hr;
        // Conversion works on a local buffer, moved to the caller only after success.
        std::vector<uint8_t> converted = DefaultDevmode(printer);
        hr = provider.p->ConvertPrintTicketStringToDevMode(ticket, static_cast<uint32_t>(converted.size()),
                                                           converted.data());
        if (FAILED(hr))
            return hr;
        devmode = std::move(converted);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

extern "C" HRESULT KovraGetDevmodeFromPrintTicketString(void* printer, const char16_t* ticket, uint32_t length,
                                                        uint8_t** devmode, uint32_t* size) {
    if (!devmode || !size)
        return E_POINTER;
    *devmode = nullptr;
    *size = 0;
    if (!ticket)
        return E_INVALIDARG;
    try {
        std::vector<uint8_t> bytes;
        const HRESULT hr = PrintTicketManager::GetDevmodeFromPrintTicketString(
            static_cast<plat::PrinterHandle>(printer), CKString(std::u16string_view(ticket, length)), bytes);
        if (FAILED(hr))
            return hr;
        // The vector's memory ends with this function, hence the copy into a block the caller can
        // own. The outputs are set only once it is filled.
        auto* block = static_cast<uint8_t*>(CoTaskMemAlloc(bytes.size()));
        if (!block)
            return E_OUTOFMEMORY;
        std::memcpy(block, bytes.data(), bytes.size());
        *devmode = block;
        *size = static_cast<uint32_t>(bytes.size());
        return S_OK;
    } catch (...) {
        // No exception may cross the C boundary. The inner call already turns its own into result
        // codes.
        return E_OUTOFMEMORY;
    }
}
