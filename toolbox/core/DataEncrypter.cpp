#include "toolbox/core/DataEncrypter.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/paths/Paths.h"
#include "platform/win/Identity.h"
#include "toolbox/core/FileDescriptorIo.h"
#include "toolbox/core/KovraException.h"

namespace {

constexpr const char* kProtectFolder = "protect";
constexpr const char* kKeyFileName = "user-data.key";
constexpr int kKeyAttempts = 5;

// --- Files --------------------------------------------------------------------

using FileDescriptorIo::OwnedFd;

// Key material that is wiped when it goes out of scope.
struct UserKey {
    uint8_t bytes[DataEncrypter::kKeyLength];
    UserKey() noexcept { std::memset(bytes, 0, sizeof(bytes)); }
    ~UserKey() { OPENSSL_cleanse(bytes, sizeof(bytes)); }
    UserKey(const UserKey&) = delete;
    UserKey& operator=(const UserKey&) = delete;
};

[[noreturn]] void ThrowErrno(const char16_t* what, const std::string& path, int error) {
    KOVRA_THROW(ExceptionDataEncrypterFailure, u"%s \"%s\": %s", what, CKString::FromUtf8(path),
                CKString::FromUtf8(std::strerror(error)));
}

// The user the calling thread acts for (the process's user unless the thread
// has taken on another identity).
uint32_t CurrentUid() noexcept {
    return plat::GetThreadUid();
}

// A folder or key file is the user's when the user owns it, or when this
// process (which made it, acting for the user) owns it.
bool OwnedByUser(const struct stat& st) noexcept {
    return st.st_uid == geteuid() || st.st_uid == CurrentUid();
}

// When the process runs as the administrator on behalf of another user, the
// files it makes for that user are handed to that user.
bool HandToUser(int fd) noexcept {
    const uid_t uid = static_cast<uid_t>(CurrentUid());
    if (geteuid() != 0 || uid == 0) {
        return true;
    }
    return ::fchown(fd, uid, static_cast<gid_t>(-1)) == 0;
}

std::string StoreRoot() {
    std::string root = plat::GetKovraRoot();
    if (root.empty()) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"No store root");
    }
    return root;
}

std::string UserFolderPath(const std::string& root, uint32_t uid) {
    return root + "/" + kProtectFolder + "/" + std::to_string(uid);
}

std::string UserFolderPath(uint32_t uid) {
    return UserFolderPath(StoreRoot(), uid);
}

// Opens the user's own folder, creating it 0700 when missing. It must be a
// real directory (no symbolic link) owned by the user; wider permissions are
// narrowed to 0700. Every later step works relative to this descriptor.
OwnedFd OpenUserFolder(const std::string& folder) {
    const std::string parent = folder.substr(0, folder.find_last_of('/'));
    if (!plat::EnsureDirectory(parent)) {
        ThrowErrno(u"Cannot create folder", parent, errno);
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        ThrowErrno(u"Cannot create folder", folder, errno);
    }
    OwnedFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.Get() < 0) {
        ThrowErrno(u"Cannot open folder", folder, errno);
    }
    struct stat st {};
    if (::fstat(dir.Get(), &st) != 0) {
        ThrowErrno(u"Cannot examine folder", folder, errno);
    }
    if (!OwnedByUser(st)) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Folder \"%s\" belongs to another user", CKString::FromUtf8(folder));
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(dir.Get(), 0700) != 0) {
        ThrowErrno(u"Cannot restrict folder", folder, errno);
    }
    if (st.st_uid != CurrentUid() && !HandToUser(dir.Get())) {
        ThrowErrno(u"Cannot hand folder to its user", folder, errno);
    }
    return dir;
}

// Reads exactly n bytes; false on an error or when the file ends first.
bool ReadFully(int fd, uint8_t* out, size_t n) {
    size_t done = 0;
    return FileDescriptorIo::ReadAll(fd, out, n, done) == 0 && done == n;
}

// Reads the key file. False when it does not exist; throws when it exists
// but is not a usable key of this user. after: the file's state once read.
bool ReadKeyFile(int dir, const std::string& path, UserKey& key, struct stat& after) {
    OwnedFd file(::openat(dir, kKeyFileName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT) {
            return false;
        }
        ThrowErrno(u"Cannot open key file", path, errno);
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) {
        ThrowErrno(u"Cannot examine key file", path, errno);
    }
    if (!S_ISREG(st.st_mode) || !OwnedByUser(st)) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Key file \"%s\" is not a file of this user", CKString::FromUtf8(path));
    }
    if (st.st_size != static_cast<off_t>(DataEncrypter::kKeyLength)) {
        // Never replaced here: a new key would make every stored secret unreadable.
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Key file \"%s\" is damaged (%I64d bytes)", CKString::FromUtf8(path),
                    static_cast<int64_t>(st.st_size));
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(file.Get(), 0600) != 0) {
        ThrowErrno(u"Cannot restrict key file", path, errno);
    }
    if (!ReadFully(file.Get(), key.bytes, sizeof(key.bytes))) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Cannot read key file \"%s\"", CKString::FromUtf8(path));
    }
    if (::fstat(file.Get(), &after) != 0) {
        after = {};   // nothing to compare with later: the key is not kept
    }
    return true;
}

// Creates the key file atomically: the key is written to a private temporary
// file, which is then linked to the final name. link() never replaces an
// existing file, so when two processes race, the first link wins and the
// loser reads the winner's key; a reader never sees a partial key file.
void CreateKeyFile(int dir, const std::string& path) {
    UserKey fresh;
    if (RAND_bytes(fresh.bytes, sizeof(fresh.bytes)) != 1) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"No random bytes for a new key");
    }
    uint8_t tag[8];
    if (RAND_bytes(tag, sizeof(tag)) != 1) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"No random bytes for a new key");
    }
    std::string temp = std::string(".") + kKeyFileName + "." + std::to_string(static_cast<long>(::getpid())) + ".";
    static const char kHex[] = "0123456789abcdef";
    for (uint8_t b : tag) {
        temp.push_back(kHex[b >> 4]);
        temp.push_back(kHex[b & 15]);
    }

    OwnedFd file(::openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file.Get() < 0) {
        ThrowErrno(u"Cannot create key file", path, errno);
    }
    const bool written = ::fchmod(file.Get(), 0600) == 0 && HandToUser(file.Get()) &&
                         FileDescriptorIo::WriteAll(file.Get(), fresh.bytes, sizeof(fresh.bytes)) == 0 &&
                         ::fsync(file.Get()) == 0;
    const int writeError = errno;
    if (!written) {
        ::unlinkat(dir, temp.c_str(), 0);
        ThrowErrno(u"Cannot write key file", path, writeError);
    }
    const int linked = ::linkat(dir, temp.c_str(), dir, kKeyFileName, 0);
    const int linkError = errno;
    ::unlinkat(dir, temp.c_str(), 0);
    if (linked != 0 && linkError != EEXIST) {
        ThrowErrno(u"Cannot install key file", path, linkError);
    }
    ::fsync(dir);
}

// What identifies one state of a file: a file replaced, rewritten, linked
// again or given other rights no longer matches.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    uid_t owner = 0;
    mode_t mode = 0;
    struct timespec modified {};
    struct timespec changed {};

    explicit FileState(const struct stat& st) noexcept
        : device(st.st_dev), inode(st.st_ino), size(st.st_size), owner(st.st_uid), mode(st.st_mode),
          modified(st.st_mtim), changed(st.st_ctim) {}
    FileState() noexcept = default;
    bool operator==(const FileState& o) const noexcept {
        return device == o.device && inode == o.inode && size == o.size && owner == o.owner && mode == o.mode &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The key this thread read last, with the states of its folder and file
// then. It is handed out again while both are unchanged: a change of the
// file by any process moves its change time, which nobody can set back. A
// file changed so recently that a further change could fall in the same
// tick of the file system's clock is not kept. Within a key check scope the
// two are examined once. Wiped when dropped, and when the thread ends.
struct CipherContextDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const noexcept { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

struct KeptKey {
    UserKey key;
    bool valid = false;
    // A context for each direction with the kept key set up in it (its key
    // schedule made once), made at their first use; freed, which wipes the
    // schedule, whenever the key is dropped.
    CipherContext contexts[2];
    std::string path;
    // The store root and the user the path was made of.
    std::string root;
    uint32_t uid = 0;
    uid_t euid = 0;
    FileState folder;
    FileState file;
    // The key check scope in which the folder and the file were last found
    // unchanged (0: none).
    uint64_t checkedInScope = 0;

    void Drop() noexcept {
        OPENSSL_cleanse(key.bytes, sizeof(key.bytes));
        valid = false;
        checkedInScope = 0;
        contexts[0].reset();
        contexts[1].reset();
    }
    KeptKey() noexcept = default;
    ~KeptKey() { Drop(); }
    KeptKey(const KeptKey&) = delete;
    KeptKey& operator=(const KeptKey&) = delete;
};
thread_local KeptKey t_keptKey;

// The thread's outermost key check scope (0: none), and how deep it nests.
thread_local uint64_t t_scope = 0;
thread_local uint64_t t_lastScope = 0;
thread_local unsigned t_scopeDepth = 0;

constexpr long kSettledNanoseconds = 100L * 1000 * 1000;

// The state of path itself (a link is not followed); false when it cannot
// be examined.
bool StateOf(const std::string& path, struct stat& st) noexcept {
    return ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// True when the file's last change lies far enough back that any later one
// is bound to show in its change time.
bool IsSettled(const struct stat& st) noexcept {
    struct timespec now {};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return false;
    }
    const int64_t age = (static_cast<int64_t>(now.tv_sec) - st.st_ctim.tv_sec) * 1000000000LL +
                        (now.tv_nsec - st.st_ctim.tv_nsec);
    return age > kSettledNanoseconds;
}

// The kept key when the folder and the key file are still the ones it was
// read from and still pass the checks of a fresh read.
bool TakeKeptKey(const std::string& folder, const std::string& path, uint32_t uid, UserKey& key) noexcept {
    KeptKey& kept = t_keptKey;
    if (!kept.valid || kept.path != path) {
        return false;
    }
    if (t_scope != 0 && kept.checkedInScope == t_scope) {
        std::memcpy(key.bytes, kept.key.bytes, sizeof(key.bytes));
        return true;
    }
    struct stat dir {};
    struct stat file {};
    if (!StateOf(folder, dir) || !StateOf(path, file) || !(FileState(dir) == kept.folder) ||
        !(FileState(file) == kept.file)) {
        kept.Drop();
        return false;
    }
    // Owned by the user the path names, or by this process's own user as
    // when it was read.
    if (file.st_uid != uid && geteuid() != kept.euid) {
        kept.Drop();
        return false;
    }
    kept.checkedInScope = t_scope;
    std::memcpy(key.bytes, kept.key.bytes, sizeof(key.bytes));
    return true;
}

// Keeps the key read from the file whose state after the read was file, in
// the folder of state dir.
void KeepKey(const std::string& root, uint32_t uid, const std::string& path, const struct stat& dir,
             const struct stat& file, const UserKey& key) noexcept {
    KeptKey& kept = t_keptKey;
    kept.Drop();
    if (!S_ISDIR(dir.st_mode) || !S_ISREG(file.st_mode) || (dir.st_mode & 077) != 0 || (file.st_mode & 077) != 0 ||
        file.st_size != static_cast<off_t>(DataEncrypter::kKeyLength) || !IsSettled(dir) || !IsSettled(file)) {
        return;
    }
    try {
        kept.path = path;
        kept.root = root;
    } catch (...) {
        return;
    }
    kept.uid = uid;
    kept.euid = geteuid();
    kept.folder = FileState(dir);
    kept.file = FileState(file);
    std::memcpy(kept.key.bytes, key.bytes, sizeof(key.bytes));
    kept.valid = true;
    kept.checkedInScope = t_scope;
}

// The key of uid, the user the calling thread acts for.
void LoadUserKey(UserKey& key, uint32_t uid) {
    const std::string root = StoreRoot();
    // Found unchanged already in this key check scope, for the same user
    // under the same store root (so the same path).
    if (const KeptKey& kept = t_keptKey;
        t_scope != 0 && kept.valid && kept.checkedInScope == t_scope && kept.uid == uid && kept.root == root) {
        std::memcpy(key.bytes, kept.key.bytes, sizeof(key.bytes));
        return;
    }
    const std::string folder = UserFolderPath(root, uid);
    const std::string path = folder + "/" + kKeyFileName;
    if (TakeKeptKey(folder, path, uid, key)) {
        return;
    }
    const OwnedFd dir = OpenUserFolder(folder);
    for (int attempt = 0; attempt < kKeyAttempts; ++attempt) {
        struct stat file {};
        if (ReadKeyFile(dir.Get(), path, key, file)) {
            struct stat folderState {};
            if (::fstat(dir.Get(), &folderState) == 0) {
                KeepKey(root, uid, path, folderState, file, key);
            }
            return;
        }
        CreateKeyFile(dir.Get(), path);
    }
    KOVRA_THROW(ExceptionDataEncrypterFailure, u"Key file \"%s\" keeps disappearing", CKString::FromUtf8(path));
}

// --- Cipher -------------------------------------------------------------------

// The cipher, looked up in the providers once for the process (an init with
// the built-in table's entry looks it up again on every call).
const EVP_CIPHER* Aes256Gcm() noexcept {
    static EVP_CIPHER* const fetched = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    return fetched ? fetched : EVP_aes_256_gcm();
}

// A context of the direction with `key` set up in it and the nonce length
// set, ready for a nonce: the thread's kept one when `key` is the kept key,
// else `own`, made here. Null when OpenSSL fails.
EVP_CIPHER_CTX* ContextFor(bool encrypt, const UserKey& key, CipherContext& own) noexcept {
    auto setUp = [&](EVP_CIPHER_CTX* ctx) {
        return EVP_CipherInit_ex(ctx, Aes256Gcm(), nullptr, nullptr, nullptr, encrypt ? 1 : 0) == 1 &&
               EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(DataEncrypter::kNonceLength),
                                   nullptr) == 1 &&
               EVP_CipherInit_ex(ctx, nullptr, nullptr, key.bytes, nullptr, encrypt ? 1 : 0) == 1;
    };
    KeptKey& kept = t_keptKey;
    if (kept.valid && CRYPTO_memcmp(kept.key.bytes, key.bytes, sizeof(key.bytes)) == 0) {
        CipherContext& slot = kept.contexts[encrypt ? 1 : 0];
        if (!slot) {
            CipherContext made(EVP_CIPHER_CTX_new());
            if (!made || !setUp(made.get())) {
                return nullptr;
            }
            slot = std::move(made);
        }
        return slot.get();
    }
    own.reset(EVP_CIPHER_CTX_new());
    return own && setUp(own.get()) ? own.get() : nullptr;
}

// After a failed operation on a context of ContextFor: the thread's kept
// one is not used again.
void DiscardContext(EVP_CIPHER_CTX* ctx) noexcept {
    for (CipherContext& slot : t_keptKey.contexts) {
        if (slot.get() == ctx) {
            slot.reset();
        }
    }
}

// The associated data: the version byte and the uid, 32-bit little-endian.
void MakeAssociatedData(uint8_t out[5], uint32_t uid) {
    out[0] = DataEncrypter::kBlobVersion;
    for (int i = 0; i < 4; ++i) {
        out[1 + i] = static_cast<uint8_t>(uid >> (8 * i));
    }
}

constexpr size_t kMaxPlainLength = static_cast<size_t>(INT_MAX) - DataEncrypter::kBlobOverhead;

}  // namespace

DataEncrypter::KeyCheckScope::KeyCheckScope() noexcept {
    if (t_scopeDepth++ == 0) {
        t_scope = ++t_lastScope;
    }
}

DataEncrypter::KeyCheckScope::~KeyCheckScope() {
    if (--t_scopeDepth == 0) {
        t_scope = 0;
    }
}

std::string DataEncrypter::GetUserKeyFilePath() {
    return UserFolderPath(CurrentUid()) + "/" + kKeyFileName;
}

ByteBuffer DataEncrypter::EncryptBytes(const ByteBuffer& plain) {
    if (plain.size() > kMaxPlainLength) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Data too large to protect (%Iu bytes)", plain.size());
    }
    const uint32_t uid = CurrentUid();
    UserKey key;
    LoadUserKey(key, uid);

    std::vector<uint8_t> out(kBlobOverhead + plain.size());
    uint8_t* nonce = out.data() + 1;
    uint8_t* cipher = nonce + kNonceLength;
    uint8_t* tag = cipher + plain.size();
    out[0] = kBlobVersion;
    if (RAND_bytes(nonce, static_cast<int>(kNonceLength)) != 1) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"No random bytes for a nonce");
    }
    uint8_t aad[5];
    MakeAssociatedData(aad, uid);

    CipherContext own;
    EVP_CIPHER_CTX* const ctx = ContextFor(true, key, own);
    int len = 0;
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) == 1 &&
        EVP_EncryptUpdate(ctx, nullptr, &len, aad, sizeof(aad)) == 1 &&
        (plain.empty() || EVP_EncryptUpdate(ctx, cipher, &len, plain.data(), static_cast<int>(plain.size())) == 1) &&
        EVP_EncryptFinal_ex(ctx, tag, &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagLength), tag) == 1;
    if (!ok) {
        DiscardContext(ctx);
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Protection failed");
    }
    return ByteBuffer(std::move(out));
}

ByteBuffer DataEncrypter::DecryptBytes(const ByteBuffer& protectedBytes) {
    const size_t size = protectedBytes.size();
    if (size < kBlobOverhead) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Protected data truncated (%Iu bytes)", size);
    }
    if (size > static_cast<size_t>(INT_MAX)) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Protected data too large (%Iu bytes)", size);
    }
    const uint8_t* in = protectedBytes.data();
    if (in[0] != kBlobVersion) {
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Unknown protected data version %u", static_cast<unsigned>(in[0]));
    }
    const uint8_t* nonce = in + 1;
    const uint8_t* cipher = nonce + kNonceLength;
    const size_t cipherLength = size - kBlobOverhead;
    uint8_t tag[kTagLength];
    std::memcpy(tag, cipher + cipherLength, kTagLength);

    const uint32_t uid = CurrentUid();
    UserKey key;
    LoadUserKey(key, uid);
    uint8_t aad[5];
    MakeAssociatedData(aad, uid);

    std::vector<uint8_t> out(cipherLength);
    CipherContext own;
    EVP_CIPHER_CTX* const ctx = ContextFor(false, key, own);
    int len = 0;
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) == 1 &&
        EVP_DecryptUpdate(ctx, nullptr, &len, aad, sizeof(aad)) == 1 &&
        (cipherLength == 0 || EVP_DecryptUpdate(ctx, out.data(), &len, cipher, static_cast<int>(cipherLength)) == 1) &&
        EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagLength), tag) == 1 &&
        EVP_DecryptFinal_ex(ctx, out.data() + out.size(), &len) == 1;
    if (!ok) {
        DiscardContext(ctx);
        // Nothing unauthenticated is handed out.
        OPENSSL_cleanse(out.data(), out.size());
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Protected data cannot be unprotected by this user");
    }
    return ByteBuffer(std::move(out));
}

ByteBuffer DataEncrypter::EncryptString(const CKString& text) {
    return EncryptBytes(ByteBuffer(text));
}

CKString DataEncrypter::DecryptString(const ByteBuffer& protectedBytes) {
    ByteBuffer plain = DecryptBytes(protectedBytes);
    if (plain.size() % 2 != 0 || plain.size() / 2 > static_cast<size_t>(INT_MAX)) {
        OPENSSL_cleanse(plain.getLpbyte(), plain.size());
        KOVRA_THROW(ExceptionDataEncrypterFailure, u"Protected data is not text");
    }
    std::u16string units(plain.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(plain.data()[2 * i] | (plain.data()[2 * i + 1] << 8));
    }
    CKString text{std::u16string_view(units)};
    OPENSSL_cleanse(plain.getLpbyte(), plain.size());
    OPENSSL_cleanse(units.data(), units.size() * sizeof(char16_t));
    return text;
}

namespace {

inline uint8_t Simple1Mask(size_t i) noexcept {
    return static_cast<uint8_t>(0x5A + 29 * i);
}

}  // namespace

ByteBuffer DataEncrypter::EncryptStringWithKovraSimple1(const CKString& text) {
    const std::string utf8 = text.ToUtf8();
    std::vector<uint8_t> out(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        out[i] = static_cast<uint8_t>(static_cast<uint8_t>(utf8[i]) ^ Simple1Mask(i));
    }
    return ByteBuffer(std::move(out));
}

CKString DataEncrypter::DecryptStringWithKovraSimple1(const ByteBuffer& bytes) {
    std::string utf8(bytes.size(), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        utf8[i] = static_cast<char>(bytes.data()[i] ^ Simple1Mask(i));
    }
    return CKString::FromUtf8(utf8);
}
