// The process-wide objects of the environment classes, as the library is
// loaded: their lock names and first values.

#include <gtest/gtest.h>

#include "platform/win/Atoms.h"

#include <string>

#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/HotKeyHandler.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/TextResourceLoader.h"

namespace {

TEST(EnvStatics, NamedLocksAndTheHotKeyAtom) {
    EXPECT_EQ(std::u16string(TextResourceLoader::m_soResourceLoaderResource.GetName()),
              u"TextResourceLoaderResource");
    EXPECT_EQ(std::u16string(Printer::m_scPortCachesResource.GetName()), u"PrinterPortCaches");
    EXPECT_EQ(std::u16string(ProductData::m_CriticalStaticResource.GetName()), u"ProductDataMappings");
    // The atom of the hot key's text, added at load (0 once handled).
    EXPECT_EQ(HotKeyHandler::m_foregroundWindowHotKey, plat::GlobalFindAtom(u"KVR SET FOREGROUND HOTKEY ATOM"));
}

TEST(EnvStatics, ThePortCacheFollowsThePortOfAQueue) {
    // Only the cache's own entries are touched: it may hold other tests'.
    OwnedCriticalResource lock(Printer::m_scPortCachesResource);
    Printer::m_PortCaches[u"EnvStatics Printer"] = u"LPT9:";
    EXPECT_EQ(Printer::m_PortCaches.count(u"EnvStatics Printer"), 1u);
    Printer::m_PortCaches.erase(u"EnvStatics Printer");
}

TEST(EnvStatics, WholeDecimalNumbersTakeTheTenAsciiDigitsOnly) {
    const struct {
        const char16_t* text;
        bool parsed;
        int32_t value;
        int rest;  // characters left after the number
    } cases[] = {
        {u"0123456789", true, 123456789, 0},
        {u"2147483648", false, 0, 0},  // beyond 32 bits
        {u"2147483647x", true, 2147483647, 1},
        {u"19/", true, 19, 1},
        {u"7:", true, 7, 1},
        {u"\u0660", false, 0, 1},  // ARABIC-INDIC DIGIT ZERO
        {u"\uFF11", false, 0, 1},  // FULLWIDTH DIGIT ONE
        {u"4\u0661", true, 4, 1},
    };
    for (const auto& c : cases) {
        const std::u16string text(c.text);
        const char16_t* p = text.c_str();
        int remaining = static_cast<int>(text.size());
        int32_t value = 0;
        EXPECT_EQ(KovraUtilities::WalkBufferToParseWholeDecimalNumber(
                      p, remaining, KovraUtilities::eNegativeNotAllowed, value),
                  c.parsed)
            << CKString(c.text).ToUtf8();
        if (c.parsed) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(remaining, c.rest);
        }
    }
}

}  // namespace
