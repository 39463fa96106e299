#pragma once
// TextResourceLoader: the localised texts of the driver by resource id.
//
// The texts come from the string table of the stand-ins
// (platform/resources/StringTable.h), which has English texts; every
// language reads them. There is no separate text library to load: the
// "instance" of the texts is null and there are no language cabinets to
// unpack. The static maps of loaded libraries and language codes are kept
// under the named lock "TextResourceLoaderResource".
//
// The unit registers LoadStringW as Number's text-resource loader when the
// library is loaded.

#include <cstdint>
#include <map>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/env/EnvTypes.h"

using PrinterHandle = void*;

// One loaded set of texts: its language.
class ResourceLoader {
public:
    explicit ResourceLoader(uint16_t language = 0x0409) : m_wLanguage(language) {}
    virtual ~ResourceLoader();
    uint16_t GetLanguage() const noexcept { return m_wLanguage; }
    CKString LoadString(uint32_t id) const;

private:
    uint16_t m_wLanguage;
};

class TextResourceLoader {
public:
    // Selects the texts for the printer's (or module's) language: the
    // table's; true.
    static bool Initialize(PrinterHandle printerOrModule, bool force);
    static bool InitializeByUsingFirstAvailableThreadData();
    // The text of the id; empty when there is none.
    static CKString LoadStringW(uint32_t id);
    static bool IsRightToLeftLanguage();
    // The three-letter code of the texts' language ("ENU").
    static CKString GetCurrentLanguage();
    // The user's interface language as a tag ("en-US").
    static CKString GetCurrentUserUILanguage();
    // The language code the maker's web links take ("en-us").
    static CKString GetHyperlinkLanguageCodes();
    static ModuleHandle GetInstance() noexcept { return nullptr; }
    // The language identifier of the texts LoadStringW serves.
    static uint16_t GetTextsLanguageId() noexcept;
    // The text library path a driver would carry: the driver's folder +
    // "\KvrText" + language + ".dll".
    static CKString GenerateTextDllFilePath(PrinterHandle printer);
    static bool DetermineInstalledLanguageList(PrinterHandle printer, std::vector<CKString>& languages);
    // Unpacks the driver's languages cabinet (PrintDriver::TextResourceCab,
    // chosen by the printer data "kResDll") into the driver folder when the
    // folder holds one: true when there is none or it was unpacked whole,
    // false when the extraction fails (members are confined to the folder).
    static bool UnpackLanguagesCabFile(PrinterHandle printer);

    static CriticalResource m_soResourceLoaderResource;
    static std::map<uint32_t, SharedPtr<ResourceLoader>> m_oLoadedDlls;
    static std::map<uint32_t, CKString> m_oLoadedLanguages;
    static std::map<CKString, CKString> m_omappingOfHyperlinkLanguageCodes;
};
