#pragma once
// CustomMediaTypesSourceManager: the custom media types of a named source.
//
// A device can define media types beyond the generated vocabulary; an
// administrator lists them in a custom media types file and names that file
// as the source (the string feature "kdrv-custom_media-types-source", set for
// example by the common configuration's "CustomMediaTypesSource"). Its form
// is in docs/formats.md, "Custom media types file"; in short:
//
//   <CustomMediaTypes version="1">
//     <MediaType name="letterhead-blue" display="Letterhead (blue)"/>
//     <MediaType name="old-labels" display="Labels (old)" visible="false" retain="false"/>
//   </CustomMediaTypes>
//
// The source is the path of the file: a Linux path ("/..."), a Windows path
// (drive letter or backslashes, mapped by the platform's path mapping), or a
// bare file name, which is looked for in the base folder (by default the
// driver's data folder). A relative path with folders in it, "." and ".."
// are not accepted.
//
// The source is read once, at construction. The manager is usable when the
// source named a file that was read and held a well-formed list (even an
// empty one); a missing, unreadable or damaged file leaves the manager
// unusable and without types, and nothing is thrown.
//
// Each type has a name (identifying it, used as the media-type value's
// name), a display text, a visible flag (default true: offered as a media
// type) and a retain flag (default true; false for a type that is to leave
// the lists of recently used media types). Names and display texts never hold
// "|" or control characters, so "name|display" splits back into the two;
// names are unique in a list.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

struct CustomMediaType {
    CKString m_name;
    CKString m_displayText;
    bool m_retain = true;
    bool m_visible = true;
};

class CustomMediaTypesSourceManager {
public:
    static constexpr const char16_t* kFormatVersion = u"1";
    static constexpr uint32_t kMaximumFileSize = 1024u * 1024u;
    static constexpr size_t kMaximumTypes = 1024;
    static constexpr int kMaximumNameLength = 255;
    static constexpr int kMaximumDisplayTextLength = 255;
    static constexpr int kMaximumSourceLength = 1024;

    // Reads the source; a bare file name is looked for in baseFolder (empty:
    // the driver's data folder).
    explicit CustomMediaTypesSourceManager(const CKString& source, const CKString& baseFolder = CKString());
    virtual ~CustomMediaTypesSourceManager();
    CustomMediaTypesSourceManager(const CustomMediaTypesSourceManager&) = delete;
    CustomMediaTypesSourceManager& operator=(const CustomMediaTypesSourceManager&) = delete;

    // The source read was a well-formed list.
    bool IsUsable() const noexcept { return m_usable; }
    const CKString& GetSource() const noexcept { return m_source; }
    // Why the manager is not usable (empty when it is).
    const CKString& GetLastError() const noexcept { return m_error; }

    // Every type, in the source's order.
    bool HasCustomMediaTypes() const noexcept { return !m_types.empty(); }
    uint32_t GetNumberOfCustomTypes() const noexcept { return static_cast<uint32_t>(m_types.size()); }
    const std::vector<CustomMediaType>& GetCustomMediaTypes() const noexcept { return m_types; }

    // The visible types, in the source's order.
    bool HasCustomMediaTypesVisible() const noexcept { return !m_visibleTypes.empty(); }
    uint32_t GetNumberOfCustomTypesVisible() const noexcept { return static_cast<uint32_t>(m_visibleTypes.size()); }
    const std::vector<CustomMediaType>& GetCustomMediaTypesVisible() const noexcept { return m_visibleTypes; }

    // Reads a custom media types file from its bytes. False, with out empty
    // and the reason in error (when given), when it breaks the form.
    static bool ParseCustomMediaTypes(const ByteBuffer& bytes, std::vector<CustomMediaType>& out,
                                      CKString* error = nullptr);
    // The file a source names (empty when the source is not acceptable).
    static CKString ResolveSourcePath(const CKString& source, const CKString& baseFolder);

private:
    CKString m_source;
    bool m_usable = false;
    CKString m_error;
    std::vector<CustomMediaType> m_types;
    std::vector<CustomMediaType> m_visibleTypes;
};
