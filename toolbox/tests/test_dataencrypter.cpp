#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/ScopedEnvironmentVariable.h"
#include "platform/win/Identity.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraException.h"

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the scope, restoring the previous value.
using ScopedEnv = plat::ScopedEnvironmentVariable;

std::string MakeTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "kovra-dataenc-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr);
    return pattern;
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

ByteBuffer Bytes(std::initializer_list<uint8_t> list) {
    return ByteBuffer(std::vector<uint8_t>(list));
}

class DataEncrypterTest : public ::testing::Test {
protected:
    DataEncrypterTest() : m_base(MakeTempFolder()), m_root(m_base + "/root"), m_env("KOVRA_ROOT", m_root.c_str()) {}
    ~DataEncrypterTest() override {
        std::error_code ignored;
        fs::remove_all(m_base, ignored);
    }

    std::string m_base;
    std::string m_root;
    ScopedEnv m_env;
};

}  // namespace

TEST_F(DataEncrypterTest, BytesAndTextRoundTrip) {
    std::mt19937 gen(11);
    std::vector<uint8_t> large(5000);
    for (auto& b : large) b = static_cast<uint8_t>(gen());
    for (const ByteBuffer& plain : {ByteBuffer(), Bytes({0}), Bytes({1, 2, 3}), ByteBuffer(large)}) {
        const ByteBuffer sealed = DataEncrypter::EncryptBytes(plain);
        EXPECT_EQ(sealed.size(), plain.size() + DataEncrypter::kBlobOverhead);
        EXPECT_EQ(DataEncrypter::DecryptBytes(sealed), plain);
    }
    DataEncrypter scope;   // callers scope an operation with one; the statics work through it
    for (const char16_t* text : {u"", u"1234", u"user@example", u"\u00E9t\u00E9 \U0001F600", u"a\0b"}) {
        const CKString value(text);
        const ByteBuffer sealed = scope.EncryptString(value);
        EXPECT_EQ(scope.DecryptString(sealed), value);
    }
    const CKString withNul(u"a\0b", 3);
    EXPECT_EQ(DataEncrypter::DecryptString(DataEncrypter::EncryptString(withNul)).GetLength(), 3);
}

TEST_F(DataEncrypterTest, BlobLayoutAndFreshNonce) {
    const ByteBuffer plain(CKString(u"secret"));
    const ByteBuffer a = DataEncrypter::EncryptBytes(plain);
    const ByteBuffer b = DataEncrypter::EncryptBytes(plain);
    ASSERT_EQ(a.size(), 1 + 12 + 12 + 16u);
    EXPECT_EQ(a.data()[0], DataEncrypter::kBlobVersion);
    EXPECT_NE(a, b);   // a new nonce each time
    EXPECT_NE(std::vector<uint8_t>(a.data() + 1, a.data() + 13), std::vector<uint8_t>(b.data() + 1, b.data() + 13));
    // The text is nowhere in the clear.
    const std::string sealed(reinterpret_cast<const char*>(a.data()), a.size());
    EXPECT_EQ(sealed.find(std::string(reinterpret_cast<const char*>(plain.data()), plain.size())), std::string::npos);
}

TEST_F(DataEncrypterTest, KeyFileIsPrivateToTheUser) {
    const std::string path = DataEncrypter::GetUserKeyFilePath();
    EXPECT_EQ(path, m_root + "/protect/" + std::to_string(plat::GetThreadUid()) + "/user-data.key");
    EXPECT_FALSE(fs::exists(path));
    const mode_t oldMask = ::umask(0);   // the modes must not depend on the caller's umask
    const ByteBuffer sealed = DataEncrypter::EncryptString(CKString(u"x"));
    ::umask(oldMask);
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(fs::path(path).parent_path().string()), 0700u);
    EXPECT_EQ(fs::file_size(path), DataEncrypter::kKeyLength);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path).parent_path()), fs::directory_iterator()), 1);

    // Permissions widened by someone are narrowed again; the key is kept.
    ::chmod(path.c_str(), 0644);
    ::chmod(fs::path(path).parent_path().c_str(), 0755);
    EXPECT_EQ(DataEncrypter::DecryptString(sealed), CKString(u"x"));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(fs::path(path).parent_path().string()), 0700u);
}

TEST_F(DataEncrypterTest, DamagedTruncatedAndForeignBytesAreRefused) {
    const ByteBuffer sealed = DataEncrypter::EncryptString(CKString(u"pass code"));

    // Every single flipped bit position of every byte (version, nonce, data, tag).
    for (size_t i = 0; i < sealed.size(); ++i) {
        ByteBuffer damaged = sealed;
        damaged.getLpbyte()[i] ^= 0x01;
        EXPECT_THROW(DataEncrypter::DecryptString(damaged), ExceptionDataEncrypterFailure) << "byte " << i;
    }
    // Every truncation, down to nothing, and an appended byte.
    for (size_t n = 0; n < sealed.size(); ++n) {
        const ByteBuffer truncated(sealed.data(), n);
        EXPECT_THROW(DataEncrypter::DecryptBytes(truncated), ExceptionDataEncrypterFailure) << "length " << n;
    }
    ByteBuffer longer = sealed;
    longer.appendByte(0);
    EXPECT_THROW(DataEncrypter::DecryptBytes(longer), ExceptionDataEncrypterFailure);

    // Another user's bytes: sealed under a different key.
    const std::string otherRoot = m_base + "/other";
    ByteBuffer foreign;
    {
        ScopedEnv other("KOVRA_ROOT", otherRoot.c_str());
        foreign = DataEncrypter::EncryptString(CKString(u"pass code"));
        EXPECT_EQ(DataEncrypter::DecryptString(foreign), CKString(u"pass code"));
    }
    EXPECT_THROW(DataEncrypter::DecryptString(foreign), ExceptionDataEncrypterFailure);
    EXPECT_EQ(DataEncrypter::DecryptString(sealed), CKString(u"pass code"));
}

TEST_F(DataEncrypterTest, ThreadActingForAnotherUserHasThatUsersKey) {
    const uint32_t self = plat::GetThreadUid();
    const uint32_t other = self + 4242;
    const ByteBuffer mine = DataEncrypter::EncryptString(CKString(u"mine"));
    ByteBuffer theirs;
    {
        plat::ScopedThreadIdentity acting(other);
        EXPECT_EQ(DataEncrypter::GetUserKeyFilePath(), m_root + "/protect/" + std::to_string(other) + "/user-data.key");
        theirs = DataEncrypter::EncryptString(CKString(u"theirs"));
        EXPECT_EQ(DataEncrypter::DecryptString(theirs), CKString(u"theirs"));
        EXPECT_THROW(DataEncrypter::DecryptString(mine), ExceptionDataEncrypterFailure);
    }
    EXPECT_THROW(DataEncrypter::DecryptString(theirs), ExceptionDataEncrypterFailure);
    EXPECT_EQ(DataEncrypter::DecryptString(mine), CKString(u"mine"));

    // The uid is bound into the bytes: even with the same key, bytes made for
    // one user do not open for another.
    const std::string myKey = DataEncrypter::GetUserKeyFilePath();
    const std::string theirKey = m_root + "/protect/" + std::to_string(other) + "/user-data.key";
    fs::copy_file(myKey, theirKey, fs::copy_options::overwrite_existing);
    plat::ScopedThreadIdentity acting(other);
    EXPECT_THROW(DataEncrypter::DecryptString(mine), ExceptionDataEncrypterFailure);
    EXPECT_EQ(DataEncrypter::DecryptString(DataEncrypter::EncryptString(CKString(u"x"))), CKString(u"x"));
}

TEST_F(DataEncrypterTest, ProtectedBytesThatAreNotTextAreRefusedAsText) {
    const ByteBuffer sealed = DataEncrypter::EncryptBytes(Bytes({0x41, 0x00, 0x42}));
    EXPECT_THROW(DataEncrypter::DecryptString(sealed), ExceptionDataEncrypterFailure);
}

TEST_F(DataEncrypterTest, DamagedOrUnsafeKeyFileIsNotUsedNorReplaced) {
    const std::string path = DataEncrypter::GetUserKeyFilePath();
    fs::create_directories(fs::path(path).parent_path());
    {
        std::ofstream(path, std::ios::binary) << "short";
    }
    ::chmod(path.c_str(), 0600);
    EXPECT_THROW(DataEncrypter::EncryptString(CKString(u"x")), ExceptionDataEncrypterFailure);
    EXPECT_EQ(fs::file_size(path), 5u);

    // A symbolic link in place of the key file is not followed.
    fs::remove(path);
    const std::string elsewhere = m_base + "/planted.key";
    {
        std::ofstream(elsewhere, std::ios::binary) << std::string(32, 'k');
    }
    fs::create_symlink(elsewhere, path);
    EXPECT_THROW(DataEncrypter::EncryptString(CKString(u"x")), ExceptionDataEncrypterFailure);
}

TEST_F(DataEncrypterTest, ConcurrentFirstUseAgreesOnOneKey) {
    constexpr int kThreads = 8;
    std::vector<ByteBuffer> sealed(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&sealed, i] { sealed[i] = DataEncrypter::EncryptBytes(ByteBuffer(4, uint8_t(i))); });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(DataEncrypter::DecryptBytes(sealed[i]), ByteBuffer(4, uint8_t(i))) << i;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(DataEncrypter::GetUserKeyFilePath()).parent_path()),
                            fs::directory_iterator()),
              1);
}

namespace {

// Waits until the file's last change lies well in the past, so that the
// thread may keep the key read from it.
void WaitUntilSettled(const std::string& path) {
    for (;;) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const double age = double(now.tv_sec - st.st_ctim.tv_sec) + double(now.tv_nsec - st.st_ctim.tv_nsec) / 1e9;
        if (age > 0.3) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// What a new thread, which has no key of its own yet, makes of the bytes
// (none when it refuses them).
std::optional<ByteBuffer> OpenedOnAFreshThread(const ByteBuffer& sealed) {
    std::optional<ByteBuffer> plain;
    std::thread([&] {
        try {
            plain = DataEncrypter::DecryptBytes(sealed);
        } catch (const ExceptionDataEncrypterFailure&) {
        }
    }).join();
    return plain;
}

ByteBuffer SealedOnAFreshThread(const ByteBuffer& plain) {
    ByteBuffer sealed;
    std::thread([&] {
        try {
            sealed = DataEncrypter::EncryptBytes(plain);
        } catch (const ExceptionDataEncrypterFailure&) {
        }
    }).join();
    return sealed;
}

// Puts a new key into the key file: written over the old one in place, or
// as a new file renamed over it.
void WriteNewKey(const std::string& path, bool inPlace) {
    const std::string key(DataEncrypter::kKeyLength, 'n');
    const std::string target = inPlace ? path : path + ".new";
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return;
    const bool written = ::pwrite(fd, key.data(), key.size(), 0) == static_cast<ssize_t>(key.size());
    ::close(fd);
    if (written && !inPlace) ::rename(target.c_str(), path.c_str());
}

}  // namespace

TEST_F(DataEncrypterTest, KeyFileChangedByAnotherProcessOrThreadIsReadAgain) {
    struct Case {
        bool inPlace;
        bool childProcess;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.inPlace ? "in place" : "replaced") + (c.childProcess ? ", process" : ", thread"));
        const std::string path = DataEncrypter::GetUserKeyFilePath();
        DataEncrypter::EncryptString(CKString(u"first use"));
        WaitUntilSettled(path);
        const ByteBuffer sealed = DataEncrypter::EncryptString(CKString(u"old key"));
        EXPECT_EQ(DataEncrypter::DecryptString(sealed), CKString(u"old key"));   // the key is kept now

        if (c.childProcess) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                WriteNewKey(path, c.inPlace);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        } else {
            std::thread writer([&] { WriteNewKey(path, c.inPlace); });
            writer.join();
        }
        EXPECT_THROW(DataEncrypter::DecryptString(sealed), ExceptionDataEncrypterFailure);
        std::ifstream file(path, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(now, std::string(DataEncrypter::kKeyLength, 'n'));
        // Once the new key is kept too, nothing of the old one is used.
        WaitUntilSettled(path);
        EXPECT_THROW(DataEncrypter::DecryptString(sealed), ExceptionDataEncrypterFailure);
        const ByteBuffer sealedNow = DataEncrypter::EncryptString(CKString(u"new"));
        EXPECT_EQ(DataEncrypter::DecryptString(sealedNow), CKString(u"new"));
        // Sealed under the new key: a thread that reads the file opens it.
        EXPECT_EQ(OpenedOnAFreshThread(sealedNow), std::optional<ByteBuffer>(ByteBuffer(CKString(u"new"))));
        fs::remove(path);
    }
}

// With the key kept, the thread's later calls seal and open as a fresh read
// of the key file would, a refused blob in between included.
TEST_F(DataEncrypterTest, KeptKeySealsAndOpensAsAFreshReadAcrossRefusals) {
    const std::string path = DataEncrypter::GetUserKeyFilePath();
    DataEncrypter::EncryptString(CKString(u"first use"));
    WaitUntilSettled(path);
    const ByteBuffer plains[] = {ByteBuffer(), Bytes({7}), ByteBuffer(std::vector<uint8_t>(3000, 0x5A))};
    for (const ByteBuffer& plain : plains) {
        SCOPED_TRACE(plain.size());
        const ByteBuffer sealed = DataEncrypter::EncryptBytes(plain);
        ByteBuffer damaged = sealed;
        damaged.getLpbyte()[damaged.size() - 1] ^= 0x80;
        EXPECT_THROW(DataEncrypter::DecryptBytes(damaged), ExceptionDataEncrypterFailure);
        EXPECT_EQ(DataEncrypter::DecryptBytes(sealed), plain);
        EXPECT_EQ(OpenedOnAFreshThread(sealed), std::optional<ByteBuffer>(plain));
        EXPECT_EQ(DataEncrypter::DecryptBytes(SealedOnAFreshThread(plain)), plain);
    }
}

namespace {

// Writes a key of the given bytes over the key file from another process.
void WriteKeyFromAnotherProcess(const std::string& path, char fill) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string key(DataEncrypter::kKeyLength, fill);
        const int fd = ::open(path.c_str(), O_WRONLY);
        const bool written = fd >= 0 && ::pwrite(fd, key.data(), key.size(), 0) == static_cast<ssize_t>(key.size());
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

// Within a key check scope the key file is examined at the first use only: a
// key changed before the scope began is seen, one changed during it only
// once the outermost scope has ended.
TEST_F(DataEncrypterTest, KeyCheckScopeExaminesTheKeyFileAtItsFirstUse) {
    const std::string path = DataEncrypter::GetUserKeyFilePath();
    DataEncrypter::EncryptString(CKString(u"first use"));
    WaitUntilSettled(path);
    const ByteBuffer first = DataEncrypter::EncryptString(CKString(u"first key"));   // kept from here on

    // Changed before the scope: its first use reads the new key.
    WriteKeyFromAnotherProcess(path, 'a');
    WaitUntilSettled(path);
    ByteBuffer second;
    {
        const DataEncrypter::KeyCheckScope scope;
        EXPECT_THROW(DataEncrypter::DecryptString(first), ExceptionDataEncrypterFailure);
        second = DataEncrypter::EncryptString(CKString(u"second key"));
        // Changed during the scope: its later uses, a nested scope's too, keep
        // the key found at the first.
        WriteKeyFromAnotherProcess(path, 'b');
        WaitUntilSettled(path);
        {
            const DataEncrypter::KeyCheckScope nested;
            EXPECT_EQ(DataEncrypter::DecryptString(second), CKString(u"second key"));
        }
        EXPECT_EQ(DataEncrypter::DecryptString(second), CKString(u"second key"));
    }
    // After the scope every use examines the file again.
    EXPECT_THROW(DataEncrypter::DecryptString(second), ExceptionDataEncrypterFailure);
    const ByteBuffer third = DataEncrypter::EncryptString(CKString(u"third key"));
    {
        const DataEncrypter::KeyCheckScope scope;
        EXPECT_EQ(DataEncrypter::DecryptString(third), CKString(u"third key"));
        // Another store root within the scope is another key file.
        const std::string otherRoot = m_base + "/other";
        ScopedEnv other("KOVRA_ROOT", otherRoot.c_str());
        EXPECT_THROW(DataEncrypter::DecryptString(third), ExceptionDataEncrypterFailure);
    }
    fs::remove(path);
}

TEST(DataEncrypterRootTest, StoreRootFallsBackToXdgThenHome) {
    const std::string uid = std::to_string(plat::GetThreadUid());
    {
        ScopedEnv root("KOVRA_ROOT", nullptr);
        ScopedEnv xdg("XDG_DATA_HOME", "/tmp/xdg-data");
        EXPECT_EQ(DataEncrypter::GetUserKeyFilePath(), "/tmp/xdg-data/kovra/protect/" + uid + "/user-data.key");
    }
    {
        ScopedEnv root("KOVRA_ROOT", "");
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", "/tmp/some-home");
        EXPECT_EQ(DataEncrypter::GetUserKeyFilePath(),
                  "/tmp/some-home/.local/share/kovra/protect/" + uid + "/user-data.key");
    }
}

TEST(DataEncrypterSimple1Test, JobFormIsFixedAndReversible) {
    // Golden bytes: the device side decodes exactly this form.
    EXPECT_EQ(DataEncrypter::EncryptStringWithKovraSimple1(CKString(u"1234")), Bytes({0x6B, 0x45, 0xA7, 0x85}));
    EXPECT_TRUE(DataEncrypter::EncryptStringWithKovraSimple1(CKString()).empty());
    for (const char16_t* text : {u"0000", u"p\u00E4ss", u"\U0001F600 long pass code with more than 256 bytes? no"}) {
        const CKString value(text);
        const ByteBuffer job = DataEncrypter::EncryptStringWithKovraSimple1(value);
        EXPECT_EQ(DataEncrypter::DecryptStringWithKovraSimple1(job), value);
    }
    // Equal characters at different places give different bytes.
    const ByteBuffer same = DataEncrypter::EncryptStringWithKovraSimple1(CKString(u"aaaa"));
    EXPECT_NE(same.data()[0], same.data()[1]);
}
