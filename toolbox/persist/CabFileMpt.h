#pragma once
// CCabFileMpt: extracting and creating cabinet files (libgcab).
//
// Paths of cabinets, folders and member files are taken as SimpleFile takes
// them (Windows form mapped below the Kovra root, or Linux form).
//
// Extraction (ExtractCabFile) unpacks every member of one cabinet into a
// destination folder, which is created when missing. A nested cabinet is an
// ordinary member; unpacking it is the caller's next step.
//   - The whole cabinet is read and decompressed before anything is written:
//     a missing, unreadable or damaged cabinet extracts nothing and answers
//     false. Cabinets that state more than kMaximumExtractedSize bytes of
//     content in all are refused the same way.
//   - Every member stays inside the destination. A member name that is
//     absolute ("\x", "/x"), holds a drive letter or any ':' ("C:\x"), has a
//     ".." component, a component of dots and spaces only, or characters no
//     file name may hold, is refused. So is a member whose path would pass
//     through a symbolic link (or a file) already in the destination, or
//     whose own name is a symbolic link there: folders are walked one at a
//     time with openat(O_NOFOLLOW), so nothing is ever written through a
//     link. Refused members are listed (refusedMembers) and make the result
//     false; the other members are still extracted.
//   - Names are matched to existing files and folders without regard to
//     case, as on the platform; "\" and "/" both separate folders; trailing
//     dots and spaces of a name are dropped, as the platform does.
//   - Each member is written to a temporary file beside its target, flushed
//     and renamed over it, so a crash never leaves a half-written member.
//     The member's date becomes the file's modification time.
//   - overwrite non-zero (the callers pass 1) replaces existing files; 0
//     keeps them (such members are neither written nor counted, and are no
//     failure).
//   count receives the number of files written. The result is true when the
//   cabinet was read and every member was written (or kept).
//
// Creation (CreateCabFile) writes a cabinet (one MSZIP folder) of the given
// members, atomically as SimpleFile::WriteTheFile does. Member names follow
// the extraction rules (a name extraction would refuse throws
// ExceptionInvalidArgument); a member's bytes come from a file or are given.
// Failures throw the SimpleFile exceptions (reading a member's file, writing
// the cabinet) or ExceptionWriteFile when the cabinet cannot be built.

#include <cstdint>
#include <string>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

// One member of a cabinet to create.
struct CabFileMember {
    CKString name;      // the name inside the cabinet, "folder\file.ext"
    CKString filePath;  // the file whose bytes are stored; when empty, bytes
    ByteBuffer bytes;

    static CabFileMember FromFile(const CKString& name, const CKString& filePath) {
        return CabFileMember{name, filePath, ByteBuffer()};
    }
    static CabFileMember FromBytes(const CKString& name, const ByteBuffer& bytes) {
        return CabFileMember{name, CKString(), bytes};
    }
};

class CCabFileMpt {
public:
    // The most a cabinet may unpack to (1 GiB).
    static constexpr uint64_t kMaximumExtractedSize = 1ull << 30;

    static bool ExtractCabFile(const CKString& cabinetPath, const CKString& destinationFolder, int& count,
                               int32_t overwrite = 1, std::vector<CKString>* refusedMembers = nullptr);

    static void CreateCabFile(const CKString& cabinetPath, const std::vector<CabFileMember>& members);

    // Splits a member name into the components it is extracted to; false
    // when extraction refuses the name (see above).
    static bool SplitMemberName(const CKString& name, std::vector<std::u16string>& components);
};
