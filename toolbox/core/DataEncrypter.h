#pragma once
// DataEncrypter: protection of the current user's secrets (pass codes,
// account ids, identity records, tokens) for storage.
//
// Protected bytes are AES-256-GCM under a key of the user's own: 32 random
// bytes in a key file readable by its owner only, under
// <store root>/protect/<uid>/user-data.key (store root: $KOVRA_ROOT, else
// $XDG_DATA_HOME/kovra, else ~/.local/share/kovra; uid: the user the calling
// thread acts for). The key file is created on first use. The blob layout (docs/formats.md, "User-data protection"):
//     version (1 byte, 1) | nonce (12 bytes) | ciphertext | tag (16 bytes)
// with the version byte and the uid (32-bit little-endian) bound as
// associated data. Bytes of another user, damaged or truncated bytes cannot
// be unprotected: ExceptionDataEncrypterFailure, which callers treat as an
// absent value. Callers store the bytes unchanged and treat them as opaque.
//
// EncryptStringWithKovraSimple1 is different in kind: it gives the simple
// reversible form of a pass code that travels with a print job (encryption
// keyword "kovra-simple-1") so that the device can recover it. It hides the
// pass code from a casual look only and protects nothing.

#include <string>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

class DataEncrypter {
public:
    static constexpr uint8_t kBlobVersion = 1;
    static constexpr size_t kNonceLength = 12;
    static constexpr size_t kTagLength = 16;
    static constexpr size_t kKeyLength = 32;
    static constexpr size_t kBlobOverhead = 1 + kNonceLength + kTagLength;

    // Nothing is held by the object: each thread keeps the key it read last
    // while the key file and its folder are unchanged, with a cipher context
    // per direction set up with it (all wiped when the key is dropped or
    // when the thread ends), else reads the file again. Kept so that callers
    // can scope an operation with one.
    DataEncrypter() noexcept = default;
    ~DataEncrypter() = default;

    // While one is alive on the calling thread (they nest), the key file and
    // its folder are examined at the first use of the key only: later uses
    // on this thread for the same user, until the outermost scope ends, take
    // the key found then. A key changed by another process before the scope
    // began is seen; one changed during it, by the next scope. For one
    // operation that reads and writes several secrets in a row.
    class KeyCheckScope {
    public:
        KeyCheckScope() noexcept;
        ~KeyCheckScope();
        KeyCheckScope(const KeyCheckScope&) = delete;
        KeyCheckScope& operator=(const KeyCheckScope&) = delete;
    };

    // Protect / unprotect bytes for the current user. Throw
    // ExceptionDataEncrypterFailure when that cannot be done.
    static ByteBuffer EncryptBytes(const ByteBuffer& plain);
    static ByteBuffer DecryptBytes(const ByteBuffer& protectedBytes);

    // The same for text, protected as its UTF-16LE code units.
    static ByteBuffer EncryptString(const CKString& text);
    static CKString DecryptString(const ByteBuffer& protectedBytes);

    // The job form of a pass code ("kovra-simple-1"): the text's UTF-8 bytes,
    // byte i exclusive-or'ed with (0x5A + 29 * i) mod 256. Never fails.
    static ByteBuffer EncryptStringWithKovraSimple1(const CKString& text);
    // The inverse; invalid UTF-8 gives U+FFFD for the bad sequence.
    static CKString DecryptStringWithKovraSimple1(const ByteBuffer& bytes);

    // Where the current user's key file is (or will be), as a Linux path.
    // Throws ExceptionDataEncrypterFailure when no store root can be found.
    static std::string GetUserKeyFilePath();
};
