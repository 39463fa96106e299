/*
 * Checks the BlowFish class against fixed vectors, against OpenSSL's Blowfish on pseudo-random
 * data, and against its own rules for key and data lengths. Hex text is turned into bytes,
 * SetPassword keys the object, and EncryptData then overwrites the buffer it is given. For that
 * reason the tests keep a copy of the plain bytes to compare with later. Where decryption is
 * covered, it runs on the buffer that was just encrypted and must bring the plain bytes back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include "toolbox/core/BlowFish.h"

namespace {

// Takes two digits per step and stops when fewer than two are left, so "0A1B" gives {0x0A, 0x1B},
// an empty string gives an empty vector, and an odd last digit would be dropped. std::stoul throws
// if a pair does not begin with a hex digit.
std::vector<uint8_t> FromHex(const char* hex) {
    std::vector<uint8_t> out;
    // The order of the two tests matters: hex[i + 1] is read once hex[i] is known not to be the
    // terminator, so the loop never looks past the end of the string.
    for (size_t i = 0; hex[i] != '\0' && hex[i + 1] != '\0'; i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoul(std::string(hex + i, 2), nullptr, 16)));
    }
    return out;
}

// One row of hex text. Each field holds 16 digits, which FromHex turns into 8 bytes: a key, or
// exactly one cipher block.
struct EcbVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The published electronic-codebook vectors of the cipher (8-byte keys).
const EcbVector kEcbVectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
        {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
        {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
        {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
        {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
        {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
        {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
        {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
        {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
        {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
        {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
        {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
        {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
        {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
        {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
        {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
        {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
        {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
        {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
        {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
        {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
        {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
        {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
        {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
        {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
        {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// The published variable-key vectors: the key is the first n bytes (n = 1..24)
// of kVariableKey, the plain block is FEDCBA9876543210.
const char kVariableKey[] = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
// The position carries the key length: entry i is the result for a key of i + 1 bytes. The order
// must stay as it is, and the 24 entries must match both the 24 bytes in kVariableKey and the loop
// bound in the test.
const char* const kVariableKeyCiphers[] = {
        "F9AD597C49DB005E",
        "E91D21C1D961A6D6",
        "E9C2B70A1BC65CF3",
        "BE1E639408640F05",
        "B39E44481BDB1E6E",
        "9457AA83B1928C0D",
        "8BB77032F960629D",
        "E87A244E2CC85E82",
        "15750E7A4F4EC577",
        "122BA70B3AB64AE0",
        "3A833C9AFFC537F6",
        "9409DA87A90F6BF2",
        "884F80625060B8B4",
        "1F85031C19E11968",
        "79D9373A714CA34F",
        "93142887EE3BE15C",
        "03429E838CE2D14B",
        "A4299E27469FF67B",
        "AFD5AED1C1BC96A8",
        "10851C0E3858DA9F",
        "E6F51ED79B9DB21F",
        "64A6E14AFD36B46F",
        "80C7D7D45A5479AD",
        "05044B62FA52D080",
};

}  // namespace

TEST(BlowFishTest, PublishedEcbVectorsEncryptAndDecrypt) {
    for (const auto& v : kEcbVectors) {
        const auto key = FromHex(v.key);
        const auto plain = FromHex(v.plain);
        const auto cipher = FromHex(v.cipher);
        // A new object for each row, so no key state carries over from the row before.
        BlowFish bf;
        ASSERT_TRUE(bf.SetPassword(key.data(), key.size()));
        // EncryptData works in place, so it gets a copy and plain stays available for the check
        // after decryption.
        auto block = plain;
        ASSERT_TRUE(bf.EncryptData(block.data(), block.size()));
        EXPECT_EQ(block, cipher) << v.key << " " << v.plain;
        // Decrypts what encryption really produced, not the expected cipher text. The round trip
        // is therefore judged by itself even when the comparison above has failed.
        ASSERT_TRUE(bf.DecryptData(block.data(), block.size()));
        EXPECT_EQ(block, plain) << v.key << " " << v.plain;
    }
}

TEST(BlowFishTest, PublishedVariableKeyLengthVectors) {
    const auto fullKey = FromHex(kVariableKey);
    const auto plain = FromHex("FEDCBA9876543210");
    BlowFish bf;   // one object keyed again and again: each key starts from the pi tables
    for (size_t n = 1; n <= 24; ++n) {
        // Passing n with the same pointer uses a prefix of the key: n = 1 is F0, n = 2 is F0 E1,
        // and so on up to all 24 bytes.
        ASSERT_TRUE(bf.SetPassword(fullKey.data(), n));
        auto block = plain;
        ASSERT_TRUE(bf.EncryptData(block.data(), block.size()));
        EXPECT_EQ(block, FromHex(kVariableKeyCiphers[n - 1])) << "key length " << n;
    }
}

TEST(BlowFishTest, MultiBlockEcbMatchesTheLibraryCipher) {
    // The seed is fixed and the standard defines the output of std::mt19937, so each run tests the
    // same keys and data and a failure can be repeated.
    std::mt19937 gen(7);
    // The lengths cover keys that do not fill whole 32-bit words (1 and 7), the usual maximum of
    // 56, and the edge at 72, which is 18 subkeys of 4 bytes. At 100 both implementations must
    // ignore the same surplus bytes to agree.
    for (size_t keyLength : {1u, 7u, 16u, 56u, 72u, 100u}) {
        std::vector<uint8_t> key(keyLength);
        for (auto& b : key) b = static_cast<uint8_t>(gen());
        // 33 blocks, 264 bytes, so that a single call has to step through many blocks.
        std::vector<uint8_t> data(8 * 33);
        for (auto& b : data) b = static_cast<uint8_t>(gen());

        BF_KEY reference;
        BF_set_key(&reference, static_cast<int>(keyLength), key.data());
        std::vector<uint8_t> expected(data.size());
        for (size_t off = 0; off < data.size(); off += 8) {
            // The OpenSSL function handles one 8-byte block per call, hence the loop. EncryptData
            // below gets the whole buffer at once and must give the same bytes.
            BF_ecb_encrypt(data.data() + off, expected.data() + off, &reference, BF_ENCRYPT);
        }

        BlowFish bf;
        ASSERT_TRUE(bf.SetPassword(key.data(), key.size()));
        auto work = data;
        ASSERT_TRUE(bf.EncryptData(work.data(), work.size()));
        EXPECT_EQ(work, expected) << "key length " << keyLength;
        ASSERT_TRUE(bf.DecryptData(work.data(), work.size()));
        EXPECT_EQ(work, data) << "key length " << keyLength;
    }
}

// Object a gets exactly 72 bytes and b gets all 90, with a changed byte at index 80. The last
// index that counts is 71, so both must encrypt the same block alike.
TEST(BlowFishTest, KeyBytesPastTheSeventySecondHaveNoEffect) {
    std::vector<uint8_t> key(90, 0x33);
    BlowFish a;
    BlowFish b;
    ASSERT_TRUE(a.SetPassword(key.data(), 72));
    key[80] = 0x99;
    ASSERT_TRUE(b.SetPassword(key.data(), key.size()));
    uint8_t x[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t y[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    a.EncryptData(x, 8);
    b.EncryptData(y, 8);
    EXPECT_EQ(0, std::memcmp(x, y, 8));
}

// The final check uses a known vector: key 0123456789ABCDEF turns 1111111111111111 into
// 61F9C3802281B096. Getting that result after two refused calls shows that the first key schedule
// is still intact.
TEST(BlowFishTest, EmptyKeyIsRefusedAndLeavesTheKeyInPlace) {
    const auto key = FromHex("0123456789ABCDEF");
    BlowFish bf;
    ASSERT_TRUE(bf.SetPassword(key.data(), key.size()));
    // The pointer is valid here, so the zero length alone must cause the refusal. The next call is
    // the reverse: a usable length with a null pointer.
    EXPECT_FALSE(bf.SetPassword(key.data(), 0));
    EXPECT_FALSE(bf.SetPassword(nullptr, 8));
    auto block = FromHex("1111111111111111");
    ASSERT_TRUE(bf.EncryptData(block.data(), block.size()));
    EXPECT_EQ(block, FromHex("61F9C3802281B096"));
}

TEST(BlowFishTest, LengthRules) {
    BlowFish bf;   // unkeyed tables
    uint8_t data[24];
    for (int i = 0; i < 24; ++i) data[i] = static_cast<uint8_t>(i);
    uint8_t original[24];
    std::memcpy(original, data, sizeof(data));

    // None of these is a multiple of 8. With 9 or 23 there are whole blocks at the front, yet the
    // call must refuse everything before writing, so the first block stays unchanged too.
    for (size_t bad : {1u, 7u, 9u, 23u}) {
        EXPECT_FALSE(bf.EncryptData(data, bad)) << bad;
        EXPECT_FALSE(bf.DecryptData(data, bad)) << bad;
        EXPECT_EQ(0, std::memcmp(data, original, sizeof(data))) << "changed at length " << bad;
    }
    EXPECT_TRUE(bf.EncryptData(data, 0));
    // A null pointer is accepted when there is nothing to process. With length 8, on the next
    // line, it is refused.
    EXPECT_TRUE(bf.EncryptData(nullptr, 0));
    EXPECT_FALSE(bf.EncryptData(nullptr, 8));
    EXPECT_EQ(0, std::memcmp(data, original, sizeof(data)));

    // ECB: each block on its own, equal blocks give equal output.
    ASSERT_TRUE(bf.EncryptData(data, 16));
    EXPECT_NE(0, std::memcmp(data, original, 16));
    // 16 of the 24 bytes were passed, so the third block must still hold its original values.
    EXPECT_EQ(0, std::memcmp(data + 16, original + 16, 8));
    // Encrypts the second block by itself and compares it with its result from the two-block call.
    // A match shows that nothing carries over from the first block.
    uint8_t second[8];
    std::memcpy(second, original + 8, 8);
    ASSERT_TRUE(bf.EncryptData(second, 8));
    EXPECT_EQ(0, std::memcmp(second, data + 8, 8));
    ASSERT_TRUE(bf.DecryptData(data, 16));
    EXPECT_EQ(0, std::memcmp(data, original, sizeof(data)));
}
