/*
 * Serves the driver's texts by resource id from the platform's string table and answers questions
 * about their language. LoadStringW looks an id up for the user's default language; the language
 * code it finds under one reserved id then selects the hyperlink code and names the text library
 * file. The static maps are filled on first use under the named lock, so no start-up call is
 * needed for plain text lookups.
 */
#include "toolbox/env/TextResourceLoader.h"

#include "platform/os/Locale.h"
#include "platform/resources/StringTable.h"
#include "platform/win/Text.h"
#include "toolbox/core/Number.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/persist/CabFileMpt.h"
#include "toolbox/persist/SimpleFile.h"

// The static objects, in the order the library creates them.
CriticalResource TextResourceLoader::m_soResourceLoaderResource(u"TextResourceLoaderResource");
std::map<uint32_t, SharedPtr<ResourceLoader>> TextResourceLoader::m_oLoadedDlls;
std::map<uint32_t, CKString> TextResourceLoader::m_oLoadedLanguages;
std::map<CKString, CKString> TextResourceLoader::m_omappingOfHyperlinkLanguageCodes;

namespace {

// The text stored under this id is itself the language code, so asking for the current language is
// an ordinary string lookup.
constexpr uint32_t kLanguageCodeId = 4099;

CKString LoadForNumber(unsigned id) { return TextResourceLoader::LoadStringW(id); }

// The hook reaches only LoadStringW, which touches none of the static maps, so Number can fetch
// texts before Initialize has run.
struct RegisterNumberTexts {
    RegisterNumberTexts() { Number::SetTextResourceLoader(&LoadForNumber); }
} g_registerNumberTexts;

}  // namespace

ResourceLoader::~ResourceLoader() = default;

// Searches in this loader's own language, whereas TextResourceLoader::LoadStringW uses the user's
// default language. An unknown id gives an empty string.
CKString ResourceLoader::LoadString(uint32_t id) const {
    const char16_t* text = plat::FindStringResource(id, m_wLanguage);
    return text ? CKString(text) : CKString();
}

bool TextResourceLoader::Initialize(PrinterHandle, bool) { return InitializeByUsingFirstAvailableThreadData(); }

bool TextResourceLoader::InitializeByUsingFirstAvailableThreadData() {
    OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
    // Both maps are filled together under the lock, so testing one covers both, and repeated calls
    // change nothing.
    if (m_oLoadedDlls.empty()) {
        m_oLoadedDlls[plat::kStringTableLanguage] = SharedPtr<ResourceLoader>(new ResourceLoader(plat::kStringTableLanguage));
        m_oLoadedLanguages[plat::kStringTableLanguage] = ResourceLoader().LoadString(kLanguageCodeId);
    }
    return true;
}

CKString TextResourceLoader::LoadStringW(uint32_t id) {
    const char16_t* text = plat::FindStringResource(id, plat::GetUserDefaultLangID());
    return text ? CKString(text) : CKString();
}

uint16_t TextResourceLoader::GetTextsLanguageId() noexcept { return plat::kStringTableLanguage; }

bool TextResourceLoader::IsRightToLeftLanguage() {
    // The texts are those of the table's language.
    const uint16_t primary = plat::kStringTableLanguage & 0x3FF;
    // 0x01 is Arabic and 0x0D Hebrew. The mask keeps the primary language and drops the regional
    // part: 0x0409 & 0x3FF is 0x09, English, which gives false.
    return primary == 0x01 || primary == 0x0D;
}

CKString TextResourceLoader::GetCurrentLanguage() { return LoadStringW(kLanguageCodeId); }

CKString TextResourceLoader::GetCurrentUserUILanguage() {
    std::u16string language, country;
    plat::GetUserDefaultLocaleInfo(plat::LOCALE_SISO639LANGNAME, language);
    // The country is optional: "en" with "US" gives "en-US", and without a country the tag is just
    // "en".
    if (plat::GetUserDefaultLocaleInfo(plat::LOCALE_SISO3166CTRYNAME, country) != plat::ERROR_SUCCESS || country.empty())
        return CKString(language);
    return CKString(language + u"-" + country);
}

CKString TextResourceLoader::GetHyperlinkLanguageCodes() {
    OwnedCriticalResource lock(m_soResourceLoaderResource, __FILE__, __LINE__);
    if (m_omappingOfHyperlinkLanguageCodes.empty()) {
        static const char16_t* const kCodes[][2] = {
            {u"ENU", u"en-us"}, {u"ENG", u"en-gb"}, {u"DEU", u"de-de"}, {u"FRA", u"fr-fr"}, {u"ITA", u"it-it"},
            {u"ESP", u"es-es"}, {u"PTB", u"pt-br"}, {u"NLD", u"nl-nl"}, {u"JPN", u"ja-jp"}, {u"CHS", u"zh-cn"},
            {u"CHT", u"zh-tw"}, {u"KOR", u"ko-kr"},
        };
        for (const auto& row : kCodes)
            m_omappingOfHyperlinkLanguageCodes[CKString(row[0])] = CKString(row[1]);
    }
    // "ENU" finds "en-us"; a code outside the table, or an empty one, falls back to the same tag.
    // GetCurrentLanguage does not take the lock held here.
    const auto found = m_omappingOfHyperlinkLanguageCodes.find(GetCurrentLanguage());
    return found == m_omappingOfHyperlinkLanguageCodes.end() ? CKString(u"en-us") : found->second;
}

CKString TextResourceLoader::GenerateTextDllFilePath(PrinterHandle printer) {
    PrintDriver driver;
    const CKString folder = driver.GetDriverPathFromHandle(printer);
    if (folder.IsEmpty())
        return CKString();
    // With the code "ENU" the file name is KvrTextENU.dll. An empty result means that the driver's
    // folder could not be found.
    return folder + u"\\KvrText" + GetCurrentLanguage() + u".dll";
}

bool TextResourceLoader::DetermineInstalledLanguageList(PrinterHandle, std::vector<CKString>& languages) {
    languages.clear();
    // The single entry comes from the default loader (0x0409), whatever the printer or the user's
    // language.
    languages.push_back(ResourceLoader().LoadString(kLanguageCodeId));
    return true;
}

bool TextResourceLoader::UnpackLanguagesCabFile(PrinterHandle printer) {
    try {
        PrintDriver driver;
        const CKString cabinet = driver.GetDriverFiles(printer, PrintDriver::TextResourceCab);
        // No languages cabinet for this driver ("kResDll" names none), or the
        // driver folder holds none: nothing to unpack.
        if (cabinet.IsEmpty() || !SimpleFile::DoesFileExist(cabinet)) return true;
        const CKString folder = driver.GetDriverPathFromHandle(printer);
        if (folder.IsEmpty()) return false;
        int count = 0;
        std::vector<CKString> refused;
        if (CCabFileMpt::ExtractCabFile(cabinet, folder, count, 1, &refused)) return true;
        // The cast gives the argument the 64 bits that %I64u reads, since size_t is narrower on
        // 32-bit targets.
        DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kFiles,
                                          u"TextResourceLoader: the languages cabinet \"%s\" could not be unpacked "
                                          u"(%I64u members refused)",
                                          cabinet, static_cast<uint64_t>(refused.size()));
        return false;
    } catch (const KovraException&) {
        return false;
    }
}
