#pragma once
// XMLConfigFileManager: the common configuration file of the driver, and the
// reading rules shared by the XML configuration files beside the driver.
//
// The common configuration file ("KCommonConfig.xml" in the driver's data
// folder, PrintDriver::GetKovraDriverDataFilePath) lets an administrator give
// every printer of a driver, or one printer, a set of named features with
// named values, each optionally enforced. Its form is in docs/formats.md,
// "Common configuration file"; in short:
//
//   <CommonConfiguration version="1">
//     <Driver name="Kovra Universal PCL6">
//       <Feature name="2-SidedPrinting" value="TwoSidedLongEdge" enforcement="EnforcedDefault"/>
//     </Driver>
//     <Printer key="Office,Lobby">
//       <Feature name="Color" value="Monochrome" enforcement="EnforcedSetting" marked="true"/>
//     </Printer>
//   </CommonConfiguration>
//
// The applicable records of a driver and printer are the records of the
// driver's section, with every record of the printer's section replacing the
// driver's record of the same feature name (and adding the ones the driver's
// section lacks).
//
// GetCommonConfigurationData hands them over in a canonical byte form
// (docs/formats.md, "Common configuration data"): the records sorted by
// feature name, written field by field. The same applicable records give the
// same bytes in every process, whatever the order or layout of the file, so
// Hash32 of the bytes can be kept as a fingerprint of the configuration.
// ParseCommonConfigurationData reads the bytes back.
//
// The file is untrusted input: it is read only up to kMaximumFileSize bytes,
// every count and text length is bounded, and a file that breaks any rule of
// its form (not XML, another document element or version, an unknown
// element, a missing or over-long attribute, a feature named twice in one
// section, two sections for the same driver or printer) counts as damaged:
// nothing of it applies and the readers answer false. Nothing here throws to
// the caller.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/XmlDom.h"

// One source record of the common configuration.
struct CommonConfigurationRecord {
    // Bits of m_flags.
    static constexpr uint32_t kFlagMarked = 0x1;  // applied even when only marked records apply

    CKString m_featureName;   // "2-SidedPrinting"
    CKString m_valueName;     // "TwoSidedLongEdge", "Default", or a text value
    CKString m_enforcement;   // "EnforcedDefault", "EnforcedSetting" or empty (none)
    uint32_t m_flags = 0;

    bool IsMarked() const noexcept { return (m_flags & kFlagMarked) != 0; }

    friend bool operator==(const CommonConfigurationRecord& a, const CommonConfigurationRecord& b) noexcept {
        return a.m_featureName == b.m_featureName && a.m_valueName == b.m_valueName &&
               a.m_enforcement == b.m_enforcement && a.m_flags == b.m_flags;
    }
};

// One <Driver> or <Printer> section of the file.
struct CommonConfigurationSection {
    CKString m_name;  // the driver name, or the printer's registry key name
    std::vector<CommonConfigurationRecord> m_records;  // in file order
};

// The whole file, as read.
struct CommonConfigurationFile {
    std::vector<CommonConfigurationSection> m_driverSections;
    std::vector<CommonConfigurationSection> m_printerSections;
};

class XMLConfigFileManager {
public:
    static constexpr const char16_t* kCommonConfigurationFileName = u"KCommonConfig.xml";
    static constexpr const char16_t* kFormatVersion = u"1";

    // Bounds of the file.
    static constexpr uint32_t kMaximumFileSize = 4u * 1024u * 1024u;
    static constexpr size_t kMaximumSections = 1024;          // <Driver> and <Printer> together
    static constexpr size_t kMaximumRecordsPerSection = 1024;
    static constexpr int kMaximumNameLength = 256;            // driver name, printer key, feature name
    static constexpr int kMaximumValueLength = 2048;          // value names and text values (URLs, LDAP search)
    static constexpr int kMaximumEnforcementLength = 64;

    // Bounds of the canonical data.
    static constexpr uint32_t kMaximumDataRecords = 2 * 1024;

    // The canonical data of the applicable records of the driver and printer,
    // read from the common configuration file in the driver's data folder.
    // printerKeyName is the printer's registry key name
    // (KovraUtilities::ConvertPrinterNameToRegistryKey); with
    // includePrinterSection false only the driver's section applies. False,
    // with out empty, when the file is missing or damaged or no record
    // applies.
    static bool GetCommonConfigurationData(ByteBuffer& out, const CKString& driverName,
                                           const CKString& printerKeyName, bool includePrinterSection);
    // The same with the file in the given folder (a Linux or Windows path).
    static bool GetCommonConfigurationDataInFolder(const CKString& folder, ByteBuffer& out,
                                                   const CKString& driverName, const CKString& printerKeyName,
                                                   bool includePrinterSection);

    // The applicable records themselves, sorted by feature name (the order of
    // the canonical data). False, with out empty, as above.
    static bool GetCommonConfigurationRecords(std::vector<CommonConfigurationRecord>& out,
                                              const CKString& driverName, const CKString& printerKeyName,
                                              bool includePrinterSection);
    static bool GetCommonConfigurationRecordsInFolder(const CKString& folder,
                                                      std::vector<CommonConfigurationRecord>& out,
                                                      const CKString& driverName, const CKString& printerKeyName,
                                                      bool includePrinterSection);

    // Reads and checks a common configuration file. False, with out empty and
    // the reason in error (when given), when the file is missing or damaged.
    static bool ReadCommonConfigurationFile(const CKString& path, CommonConfigurationFile& out,
                                            CKString* error = nullptr);
    // Reads and checks the form from bytes of a file.
    static bool ParseCommonConfigurationFile(const ByteBuffer& bytes, CommonConfigurationFile& out,
                                             CKString* error = nullptr);

    // The applicable records of a read file (driver names and printer keys
    // compare without regard to case), sorted by feature name.
    static std::vector<CommonConfigurationRecord> SelectApplicableRecords(const CommonConfigurationFile& file,
                                                                          const CKString& driverName,
                                                                          const CKString& printerKeyName,
                                                                          bool includePrinterSection);

    // The canonical data of records: they are sorted by feature name first.
    static void SerializeCommonConfigurationRecords(std::vector<CommonConfigurationRecord> records,
                                                    ByteBuffer& out);
    // Reads canonical data back. False, with out empty, when the bytes are not
    // well-formed canonical data (bad header, counts or lengths beyond the
    // bytes present or the bounds, bytes left over).
    static bool ParseCommonConfigurationData(const ByteBuffer& data, std::vector<CommonConfigurationRecord>& out);

    // The full path of a file in the driver's data folder (empty when the
    // folder is not known).
    static CKString GetDriverDataFilePath(const CKString& fileName);
};

// Reading rules shared by the XML configuration files beside the driver
// (common configuration, full-feature-set defaults, custom media types):
// every function answers false and puts a reason into error on the first
// rule broken.
namespace XmlConfigFileReader {

// folder + file name, with the separator of the folder's form ("\" for a
// Windows path, "/" otherwise).
CKString JoinPath(const CKString& folder, const CKString& fileName);

// Reads the file (at most maximumBytes), parses it and checks that the
// document element is rootName with version="<version>". A missing file is
// reported as "not found" in error.
bool LoadDocument(const CKString& path, uint32_t maximumBytes, const char16_t* rootName, const char16_t* version,
                  XmlDomElement& root, CKString& error);
// The same over the bytes of a file.
bool ParseDocument(const ByteBuffer& bytes, const char16_t* rootName, const char16_t* version,
                   XmlDomElement& root, CKString& error);

// The element children of a node, in order. Comments and processing
// instructions are passed over; text (other than white space), CDATA and
// other nodes are a breach. At most maximumCount elements.
bool GetChildElements(const XmlDomNode& node, size_t maximumCount, std::vector<XmlDomNode>& out,
                      CKString& error);
// The same, where every element must be named childName; another name is a
// breach ("unknown element <name> in <parent>").
bool GetChildElements(const XmlDomNode& node, const char16_t* childName, size_t maximumCount,
                      std::vector<XmlDomNode>& out, CKString& error);

// An attribute's text, at most maximumLength units. With required, a missing
// attribute is a breach; otherwise it gives the empty text. With nonEmpty,
// the empty text is a breach. With noControls, a character below U+0020 is a
// breach.
bool GetTextAttribute(const XmlDomNode& element, const char16_t* name, bool required, bool nonEmpty,
                      bool noControls, int maximumLength, CKString& out, CKString& error);

// A boolean attribute: "true", "1", "false", "0"; missing gives the default.
bool GetBooleanAttribute(const XmlDomNode& element, const char16_t* name, bool defaultValue, bool& out,
                         CKString& error);

// Reads one of these files into out: load(root, reason) gives its document
// element (LoadDocument or ParseDocument), read(root, out, reason) its
// content. A KovraException from either counts as a broken rule, with its
// message as the reason. On a broken rule out is emptied again and *error,
// when asked for, becomes "<what>: <reason>".
template <class T, class Load, class Read>
bool ReadDocument(Load&& load, Read&& read, T& out, const char16_t* what, CKString* error) {
    out = T();
    CKString reason;
    XmlDomElement root;
    bool ok = false;
    try {
        ok = load(root, reason) && read(root, out, reason);
    } catch (const KovraException& e) {
        reason = e.GetMessage();
        ok = false;
    }
    if (!ok) {
        out = T();
        if (error) *error = CKString(what) + u": " + reason;
    }
    return ok;
}

}  // namespace XmlConfigFileReader
