#pragma once
// DefaultsConfigurationManager: the full-feature-set defaults that an
// administrator ships beside the driver, per model identity.
//
// The defaults file ("KDefaultsConfig.xml" in the driver's data folder,
// PrintDriver::GetKovraDriverDataFilePath) holds, per model identity with its
// PDL suffix ("Kovra M4150 PCL6"), the stored default settings as the bytes
// of a persistent attribute container (PersistentAttributes), base64-encoded.
// An entry may be narrowed to one driver and/or one printer. Its form is in
// docs/formats.md, "Full-feature-set defaults file"; in short:
//
//   <DefaultsConfiguration version="1">
//     <Defaults model="Kovra M4150 PCL6">S1AB...</Defaults>
//     <Defaults model="Kovra M4150 PCL6" printer="Lobby">S1AB...</Defaults>
//   </DefaultsConfiguration>
//
// Choosing: of the entries whose model equals the identity and whose driver
// and printer, where given, equal the driver and printer names (all without
// regard to case), the one given for the printer wins over the one given for
// the driver, which wins over the one given for the model alone; an entry
// given for both printer and driver wins over both.
//
// The file is untrusted: it is read up to kMaximumFileSize bytes, counts and
// lengths are bounded, and a file that breaks its form (see the format) is
// damaged, so no entry of it applies. The chosen entry's bytes must decode
// and read as a persistent attribute container; otherwise the answer is
// false too. Nothing here throws to the caller.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

// One <Defaults> entry, as read (the bytes stay encoded until chosen).
struct FullFeatureSetDefaultsEntry {
    CKString m_model;
    CKString m_driver;   // empty: any driver
    CKString m_printer;  // empty: any printer
    CKString m_base64;
};

class DefaultsConfigurationManager {
public:
    static constexpr const char16_t* kDefaultsFileName = u"KDefaultsConfig.xml";
    static constexpr const char16_t* kFormatVersion = u"1";

    static constexpr uint32_t kMaximumFileSize = 0xA00000;           // 10 MB
    static constexpr size_t kMaximumEntries = 4096;
    static constexpr int kMaximumNameLength = 256;                    // model, driver and printer names
    static constexpr uint32_t kMaximumDefaultsSize = 4u * 1024u * 1024u;  // decoded bytes of one entry

    // The stored defaults for the model identity (with its PDL suffix), the
    // driver name (every "/" given as "_") and the printer name, from the
    // defaults file in the driver's data folder: the persistent attribute
    // container bytes. False, with out empty, when the file is missing or
    // damaged, no entry applies or the chosen entry's bytes are damaged.
    static bool GetFullFeatureSetDefaults(const CKString& modelIdentity, const CKString& driverName,
                                          const CKString& printerName, ByteBuffer& out);
    // The same with the file in the given folder (a Linux or Windows path).
    static bool GetFullFeatureSetDefaultsInFolder(const CKString& folder, const CKString& modelIdentity,
                                                  const CKString& driverName, const CKString& printerName,
                                                  ByteBuffer& out);

    // Reads and checks a defaults file (or its bytes). False, with out empty
    // and the reason in error (when given), when it is missing or damaged.
    static bool ReadDefaultsFile(const CKString& path, std::vector<FullFeatureSetDefaultsEntry>& out,
                                 CKString* error = nullptr);
    static bool ParseDefaultsFile(const ByteBuffer& bytes, std::vector<FullFeatureSetDefaultsEntry>& out,
                                  CKString* error = nullptr);

    // The chosen entry of those read (null when none applies).
    static const FullFeatureSetDefaultsEntry* ChooseEntry(const std::vector<FullFeatureSetDefaultsEntry>& entries,
                                                          const CKString& modelIdentity, const CKString& driverName,
                                                          const CKString& printerName);

    // An entry's bytes: decoded, bounded and checked to read as a persistent
    // attribute container. False, with out empty, otherwise.
    static bool DecodeEntry(const FullFeatureSetDefaultsEntry& entry, ByteBuffer& out, CKString* error = nullptr);
};
