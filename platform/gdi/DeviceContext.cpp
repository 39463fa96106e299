/*
 * Keeps a process-wide table of device contexts, keyed by made-up handles, with the printer name,
 * escape handler and recorded drawing of each. Creating and deleting a context takes two steps:
 * the table entry changes under the lock here, then gdidetail adds or drops the matching text,
 * path and document state after the lock is released. ExtEscape copies the handler out under the
 * lock and calls it unlocked. Handles that are not in the table are answered with null, false, an
 * empty value or -1.
 */
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/Gdi.h"

#include <map>
#include <memory>
#include <mutex>

namespace plat {

namespace {

struct Context {
    std::u16string printer;
    // Shared so that an escape already running keeps its handler alive while another thread
    // replaces it or deletes the context.
    std::shared_ptr<EscapeHandler> handler;
    bool madeByPlugin = false;
    std::vector<DrawnItem> drawing;
};

struct Contexts {
    std::mutex lock;
    std::map<uintptr_t, Context> byHandle;
    uintptr_t next = 0x4DC0;
};

Contexts& All() {
    static Contexts* contexts = new Contexts;  // lives to the end of the process
    return *contexts;
}

}  // namespace

namespace {

HDC NewContext(const std::u16string& printerName, bool madeByPlugin) {
    if (printerName.empty())
        return nullptr;
    Contexts& all = All();
    std::lock_guard<std::mutex> guard(all.lock);
    uintptr_t handle = all.next;
    // Handles only grow (0x4DC0, then 0x4DD0), so the handle of a deleted context is not given out
    // again and stays unknown.
    all.next += 0x10;
    all.byHandle[handle] = Context{printerName, nullptr, madeByPlugin, {}};
    return reinterpret_cast<HDC>(handle);
}

HDC NewContextWithDrawing(const std::u16string& printerName, bool madeByPlugin) {
    HDC dc = NewContext(printerName, madeByPlugin);
    // Runs after NewContext has released the lock, because the creation hook called from there may
    // use the new context, for example to set its escape handler.
    if (dc)
        gdidetail::ContextCreated(dc);
    return dc;
}

}  // namespace

HDC CreateDCW(const std::u16string& printerName) { return NewContextWithDrawing(printerName, false); }

HDC CreatePluginDCW(const std::u16string& printerName) { return NewContextWithDrawing(printerName, true); }

bool IsPluginDeviceContext(HDC dc) {
    Contexts& all = All();
    std::lock_guard<std::mutex> guard(all.lock);
    auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(dc));
    return it != all.byHandle.end() && it->second.madeByPlugin;
}

bool DeleteDC(HDC dc) {
    {
        Contexts& all = All();
        std::lock_guard<std::mutex> guard(all.lock);
        if (all.byHandle.erase(reinterpret_cast<uintptr_t>(dc)) != 1)
            return false;
    }
    gdidetail::ContextDeleted(dc);
    return true;
}

std::u16string GetDeviceContextPrinter(HDC dc) {
    Contexts& all = All();
    std::lock_guard<std::mutex> guard(all.lock);
    auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(dc));
    return it == all.byHandle.end() ? std::u16string() : it->second.printer;
}

bool SetEscapeHandler(HDC dc, EscapeHandler handler) {
    Contexts& all = All();
    std::lock_guard<std::mutex> guard(all.lock);
    auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(dc));
    if (it == all.byHandle.end())
        return false;
    it->second.handler = handler ? std::make_shared<EscapeHandler>(std::move(handler)) : nullptr;
    return true;
}

// PASSTHROUGH is dealt with before the handler is looked at, so it works on a context without one
// and a registered handler does not receive it. With no input it still reaches PassThrough, which
// answers -1.
int32_t ExtEscape(HDC dc, uint32_t escape, int32_t inSize, const void* in, int32_t outSize, void* out) {
    if (inSize < 0 || outSize < 0 || (inSize > 0 && !in) || (outSize > 0 && !out))
        return -1;
    std::shared_ptr<EscapeHandler> handler;
    {
        Contexts& all = All();
        std::lock_guard<std::mutex> guard(all.lock);
        auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(dc));
        if (it == all.byHandle.end())
            return -1;
        handler = it->second.handler;
    }
    // Pass-through bytes go onto the page, as the graphics engine keeps them.
    if (escape == PASSTHROUGH)
        return gdidetail::PassThrough(dc, static_cast<const uint8_t*>(in), static_cast<size_t>(inSize));
    // The handler runs outside the lock: it may itself use device contexts.
    if (!handler)
        return 0;
    return (*handler)(escape, static_cast<const uint8_t*>(in), static_cast<size_t>(inSize),
                      static_cast<uint8_t*>(out), static_cast<size_t>(outSize));
}

bool RecordDrawing(HDC dc, DrawnItem item) {
    Contexts& all = All();
    std::lock_guard<std::mutex> guard(all.lock);
    auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(dc));
    if (it == all.byHandle.end())
        return false;
    it->second.drawing.push_back(std::move(item));
    return true;
}

std::vector<DrawnItem> TakeDrawing(HDC dc) {
    Contexts& all = All();
    std::lock_guard<std::mutex> guard(all.lock);
    auto it = all.byHandle.find(reinterpret_cast<uintptr_t>(dc));
    if (it == all.byHandle.end())
        return {};
    std::vector<DrawnItem> out;
    // Swapping under the lock hands over the items and empties the recording in one step, so an
    // item recorded by another thread lands either in this result or in the next.
    out.swap(it->second.drawing);
    return out;
}

}  // namespace plat
