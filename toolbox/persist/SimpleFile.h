#pragma once
// SimpleFile: one file by path, read or written whole or at an offset.
//
// Paths. A path is accepted in either form:
//   - the Windows form: a path that begins with a drive letter ("C:\...",
//     "c:/...") or a backslash, or that holds a backslash anywhere, is mapped
//     onto the Linux file system with plat::MapWindowsPath (drives below the
//     Kovra root, Z: is "/", components matched without regard to case);
//   - anything else is a Linux path (UTF-8 at the boundary), used as it is.
// A path that cannot be mapped (bad characters, a ".." above a drive's root,
// a network path) fails like a missing file.
//
// Failures throw the KovraException family; every message carries the
// platform error code as "0x%x" (0x2 file not found, 0x3 path not found,
// 0x5 access denied, 0x70 disk full, 0x26 end of file, ...):
//   ExceptionCreateFileForReading   the file cannot be opened for reading
//   ExceptionReadFile               reading failed, or the file is larger
//                                   than the caller's maximum
//   ExceptionCreateFileForWriting   the file cannot be created or opened
//                                   for writing (missing folder, read-only
//                                   file, a folder of that name)
//   ExceptionWriteFile              not every byte could be written
//
// WriteTheFile replaces the file atomically: the bytes go to a temporary
// file in the same folder, which is flushed to disk and then renamed over
// the target, so a reader sees the old or the new content, never a mix, and
// a crash or a failed write leaves the old file as it was. The temporary
// file is removed when anything fails. A read-only file (no owner write
// permission) is not replaced, as on the platform. A replaced file keeps its
// permission bits; a new file gets the default ones (0666 less the umask).
// When the path is a symbolic link, the file it points to is replaced.
//
// WriteToTheFile writes in place (it is meant for fixed-size records whose
// own checks catch a torn write) and is not atomic.

#include <cstddef>
#include <cstdint>
#include <string>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

// How text content is taken. Only the byte-for-byte mode exists: the bytes
// of the file are handed over as they are.
enum _CharacterEncodingMode : int32_t {
    eCharacterEncodingModeBytes = 0,
};

// What WriteTheFile does with the file's attributes. Both keep the
// permission bits of a file that is replaced; a new file gets the default
// permissions.
enum FileAttributeActionEnum : int32_t {
    eFileAttributeActionKeep = 0,
    eFileAttributeActionNormal = 1,
};

// The opening of ReadFromTheFile and WriteToTheFile.
enum FileOpenModeEnum : int32_t {
    eFileOpenExisting = 0,  // the file must exist
    eFileOpenAlways = 1,    // WriteToTheFile creates a missing file (reads need an existing one)
};

class SimpleFile {
public:
    explicit SimpleFile(const CKString& path, int32_t characterEncodingMode = eCharacterEncodingModeBytes);
    virtual ~SimpleFile();

    const CKString& GetPath() const noexcept { return m_path; }
    // The Linux path the file lives at (empty when the path cannot be mapped).
    const std::string& GetLinuxPath() const noexcept { return m_linuxPath; }

    // Whether a regular file (a symbolic link is followed) is at the path.
    bool FileExists() const;
    static bool DoesFileExist(const CKString& path);

    // Reads the whole file into out (replacing its bytes) and answers the
    // byte count. maximumBytes 0 reads any size; otherwise a file larger
    // than maximumBytes throws ExceptionReadFile and out is left empty.
    virtual uint32_t ReadTheFile(ByteBuffer& out, uint32_t maximumBytes = 0) const;

    // Creates or replaces the file with data, atomically (see above).
    virtual void WriteTheFile(const ByteBuffer& data, int32_t attributeAction = eFileAttributeActionNormal);

    // Reads exactly size bytes at offset into out (replacing its bytes). A
    // file that ends before offset + size throws ExceptionReadFile (0x26).
    void ReadFromTheFile(int32_t openMode, uint64_t offset, uint32_t size, ByteBuffer& out) const;

    // Writes the first size bytes of data at offset (size larger than the
    // data throws ExceptionInvalidArgument). openMode eFileOpenAlways
    // creates a missing file; flush true flushes the file to disk before
    // returning.
    void WriteToTheFile(int32_t openMode, uint64_t offset, uint32_t size, const ByteBuffer& data, bool flush = false);

    // ---- helpers shared by the file classes of this folder ----------------

    // Maps a path of either form to the Linux path (see above). Answers the
    // platform error code: 0 on success.
    static uint32_t ConvertToLinuxPath(const CKString& path, std::string& linuxPath);
    // The platform error code of an errno value.
    static uint32_t PlatformErrorFromErrno(int error) noexcept;
    // Writes data atomically to a Linux path (see WriteTheFile); the text
    // is used in messages.
    static void WriteFileAtomically(const std::string& linuxPath, const CKString& displayPath, const uint8_t* data,
                                    size_t size);

private:
    CKString m_path;
    std::string m_linuxPath;
    uint32_t m_mapError;
};
