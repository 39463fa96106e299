/*
 * Checks the string and task-memory allocators: the byte count kept ahead of a string's text, the
 * answers to null input, and requests for zero bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/ComMemory.h"

TEST(ComMemory, BstrCarriesItsByteLengthBeforeTheText) {
    BSTR text = SysAllocStringLen(u"ab\0c", 4);  // an embedded NUL is part of the string
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 4u);
    EXPECT_EQ(SysStringByteLen(text), 8u);
    uint32_t prefix = 0;
    // The prefix counts bytes and leaves out the terminator: 4 units of 2 bytes give 8.
    std::memcpy(&prefix, reinterpret_cast<const char*>(text) - 4, 4);
    EXPECT_EQ(prefix, 8u);
    EXPECT_EQ(text[4], u'\0');  // terminated after the last unit
    EXPECT_EQ(plat::BstrView(text), std::u16string_view(u"ab\0c", 4));
    SysFreeString(text);

    BSTR copy = SysAllocString(u"xyz");
    EXPECT_EQ(SysStringLen(copy), 3u);
    SysFreeString(copy);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(plat::BstrView(nullptr).empty());
    SysFreeString(nullptr);
    // Doubled into bytes, this length cannot fit the 32-bit prefix, so null must come back.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(ComMemory, TaskMemoryOfZeroBytesIsAUniqueBlock) {
    void* a = CoTaskMemAlloc(0);
    void* b = CoTaskMemAlloc(0);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    CoTaskMemFree(a);
    CoTaskMemFree(b);
    CoTaskMemFree(nullptr);
}
