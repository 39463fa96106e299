/*
 * Forwards four smart-card calls to pcsc-lite, which is loaded on first use through one shared
 * table of function pointers. Each call fetches that table first and gives up with
 * SCARD_E_NO_SERVICE when it is incomplete. Results and context handles pass between the library's
 * C long and the fixed-width types of the interface. A context from the establish call is what the
 * other three calls expect.
 */
#include "platform/smartcard/SmartCard.h"

#include <dlfcn.h>

#include <mutex>
#include <string_view>
#include <vector>

#include "platform/win/Text.h"


namespace plat {

namespace {

// pcsc-lite's entry points (its LONG and DWORD are the C long and unsigned long).
using EstablishFn = long (*)(unsigned long, const void*, const void*, long*);
using ContextFn = long (*)(long);
using ListFn = long (*)(long, const char*, char*, unsigned long*);

struct Library {
    EstablishFn establish = nullptr;
    ContextFn isValid = nullptr;
    ListFn list = nullptr;
    ContextFn release = nullptr;
    bool loaded = false;
};

const Library& Pcsc() {
    static Library library;
    static std::once_flag once;
    // The load is tried once per process, so a library installed later is not noticed until a
    // restart. The module is not closed, which keeps the pointers valid.
    std::call_once(once, [] {
        void* module = ::dlopen("libpcsclite.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!module)
            return;
        library.establish = reinterpret_cast<EstablishFn>(::dlsym(module, "SCardEstablishContext"));
        library.isValid = reinterpret_cast<ContextFn>(::dlsym(module, "SCardIsValidContext"));
        library.list = reinterpret_cast<ListFn>(::dlsym(module, "SCardListReaders"));
        library.release = reinterpret_cast<ContextFn>(::dlsym(module, "SCardReleaseContext"));
        library.loaded = library.establish && library.isValid && library.list && library.release;
    });
    return library;
}

// A 64-bit long may hold 0x8010001D as the positive number 2148532253; cutting it to 32 bits first
// gives the same negative value as SCARD_E_NO_SERVICE.
int32_t Code(long rc) { return static_cast<int32_t>(static_cast<uint32_t>(rc)); }

}  // namespace

int32_t SCardEstablishContext(uint32_t scope, SCardContext* context) {
    const Library& pcsc = Pcsc();
    if (!pcsc.loaded)
        return SCARD_E_NO_SERVICE;
    long handle = 0;
    const long rc = pcsc.establish(scope, nullptr, nullptr, &handle);
    if (context)
        *context = rc == 0 ? static_cast<SCardContext>(handle) : 0;
    return Code(rc);
}

int32_t SCardIsValidContext(SCardContext context) {
    const Library& pcsc = Pcsc();
    return pcsc.loaded ? Code(pcsc.isValid(static_cast<long>(context))) : SCARD_E_NO_SERVICE;
}

int32_t SCardListReadersW(SCardContext context, std::u16string& readers) {
    readers.clear();
    const Library& pcsc = Pcsc();
    if (!pcsc.loaded)
        return SCARD_E_NO_SERVICE;
    unsigned long size = 0;
    long rc = pcsc.list(static_cast<long>(context), nullptr, nullptr, &size);
    if (rc != 0)
        return Code(rc);
    // The first call only asked for the size. Zero or more than 65536 bytes is answered as no
    // readers, before anything is allocated.
    if (size == 0 || size > 65536)
        return SCARD_E_NO_READERS_AVAILABLE;
    std::vector<char> names(size + 1, '\0');
    rc = pcsc.list(static_cast<long>(context), nullptr, names.data(), &size);
    if (rc != 0)
        return Code(rc);
    // The narrow names (UTF-8) as UTF-16, the NULs kept.
    readers = Utf8ToUtf16(std::string_view(names.data(), size < names.size() ? size : names.size()));
    return SCARD_S_SUCCESS;
}

int32_t SCardReleaseContext(SCardContext context) {
    const Library& pcsc = Pcsc();
    return pcsc.loaded ? Code(pcsc.release(static_cast<long>(context))) : SCARD_E_NO_SERVICE;
}

}  // namespace plat
