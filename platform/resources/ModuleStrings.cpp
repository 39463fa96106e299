/*
 * Finds an already loaded library by its Windows file name and reads string resources through a
 * function that library exports. A handle from GetModuleHandleW goes into LoadStringW, which looks
 * the function up anew on each call.
 */
#include "platform/resources/ModuleStrings.h"

#include <dlfcn.h>

#include "platform/win/Text.h"

namespace plat {

ModuleHandle GetModuleHandleW(std::u16string_view modulePath) {
    const size_t slash = modulePath.find_last_of(u"\\/");
    std::u16string name(slash == std::u16string_view::npos ? modulePath : modulePath.substr(slash + 1));
    for (char16_t& c : name)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    // A bare ".dll" is refused too: its 4 characters would leave no name between "lib" and ".so".
    if (name.size() <= 4 || name.compare(name.size() - 4, 4, u".dll") != 0)
        return nullptr;
    const std::string soname = "lib" + Utf16ToUtf8(name.substr(0, name.size() - 4)) + ".so";
    if (soname.find('/') != std::string::npos)
        return nullptr;
    void* handle = dlopen(soname.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);  // loaded by someone else, who keeps it
    return handle;
}

int32_t LoadStringW(ModuleHandle module, uint32_t id, std::u16string& out, int32_t maxChars) {
    out.clear();
    if (!module || maxChars <= 1)
        return 0;
    auto lookup = reinterpret_cast<KovraModuleStringResourceFunction>(dlsym(module, "KovraModuleStringResource"));
    const char16_t* text = lookup ? lookup(id) : nullptr;
    if (!text)
        return 0;
    std::u16string_view view(text);
    // One place is kept for a terminator: maxChars 5 cuts "Resolution" to "Reso" and returns 4.
    out.assign(view.substr(0, static_cast<size_t>(maxChars - 1)));
    return static_cast<int32_t>(out.size());
}

}  // namespace plat
