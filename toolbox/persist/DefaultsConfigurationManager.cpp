/*
 * Finds the stored default settings for a printer model in an XML defaults file and returns them
 * as checked binary bytes. A lookup builds a path, reads the whole file into a list of entries,
 * chooses one by model, driver and printer name, and then decodes just that one from base64.
 * Reading from a path and parsing from memory share the same step that turns the document into
 * entries, so both apply the same entry rules. Nothing is cached here between calls. The folder
 * and driver-data lookups drop the reason for a failure and answer plain false.
 */
#include "toolbox/persist/DefaultsConfigurationManager.h"

#include "toolbox/core/KBase64.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/XMLConfigFileManager.h"

namespace {

namespace R = XmlConfigFileReader;

// The base64 text of the largest entry, with room for line breaks and
// indentation.
constexpr size_t kMaximumEncodedLength =
    (DefaultsConfigurationManager::kMaximumDefaultsSize / 3 + 1) * 4 * 2;

// This is the uniqueness key of the file. It ignores case exactly as ChooseEntry does; if the two
// compared differently, entries could pass as distinct here and still tie there.
bool SameNames(const FullFeatureSetDefaultsEntry& a, const FullFeatureSetDefaultsEntry& b) {
    return a.m_model.CompareNoCase(b.m_model) == 0 && a.m_driver.CompareNoCase(b.m_driver) == 0 &&
           a.m_printer.CompareNoCase(b.m_printer) == 0;
}

bool ReadEntries(const XmlDomElement& root, std::vector<FullFeatureSetDefaultsEntry>& out, CKString& error) {
    std::vector<XmlDomNode> children;
    if (!R::GetChildElements(root, u"Defaults", DefaultsConfigurationManager::kMaximumEntries, children, error)) return false;
    out.reserve(children.size());
    for (const XmlDomNode& child : children) {
        FullFeatureSetDefaultsEntry entry;
        const int limit = DefaultsConfigurationManager::kMaximumNameLength;
        // An absent driver or printer leaves its name empty, which ChooseEntry later takes as a
        // match for any name.
        if (!R::GetTextAttribute(child, u"model", true, true, true, limit, entry.m_model, error) ||
            !R::GetTextAttribute(child, u"driver", false, true, true, limit, entry.m_driver, error) ||
            !R::GetTextAttribute(child, u"printer", false, true, true, limit, entry.m_printer, error))
            return false;
        if (child.GetNumberOfElementNodes() != 0) {
            error = u"<Defaults> holds elements";
            return false;
        }
        entry.m_base64 = child.GetTextValue();
        // The limit is (4194304 / 3 + 1) * 4 * 2 = 11184816 characters, twice the unbroken base64
        // text of 4 MiB.
        if (static_cast<size_t>(entry.m_base64.GetLength()) > kMaximumEncodedLength) {
            error = CKString(u"the defaults of \"") + entry.m_model + u"\" are too large";
            return false;
        }
        // An empty entry fails the whole file, like the other checks in this loop, rather than
        // being skipped.
        if (entry.m_base64.IsBlank()) {
            error = CKString(u"the defaults of \"") + entry.m_model + u"\" are empty";
            return false;
        }
        // Each entry is compared with all earlier ones. The entry limit bounds this at 4096 * 4095
        // / 2 = 8386560 comparisons.
        for (const FullFeatureSetDefaultsEntry& earlier : out) {
            if (SameNames(earlier, entry)) {
                error = CKString(u"two entries for \"") + entry.m_model + u"\" with the same driver and printer";
                return false;
            }
        }
        // The move comes last because the messages above still need the model name.
        out.push_back(std::move(entry));
    }
    return true;
}

}  // namespace

bool DefaultsConfigurationManager::ReadDefaultsFile(const CKString& path,
                                                    std::vector<FullFeatureSetDefaultsEntry>& out, CKString* error) {
    return R::ReadDocument(
        [&](XmlDomElement& root, CKString& reason) {
            return R::LoadDocument(path, kMaximumFileSize, u"DefaultsConfiguration", kFormatVersion, root, reason);
        },
        ReadEntries, out, u"full-feature-set defaults", error);
}

bool DefaultsConfigurationManager::ParseDefaultsFile(const ByteBuffer& bytes,
                                                     std::vector<FullFeatureSetDefaultsEntry>& out,
                                                     CKString* error) {
    return R::ReadDocument(
        [&](XmlDomElement& root, CKString& reason) {
            // Bytes from memory do not pass through LoadDocument, so the file limit is applied
            // here. Exactly kMaximumFileSize bytes are still accepted.
            if (bytes.size() > kMaximumFileSize) {
                reason = u"the file is too large";
                return false;
            }
            return R::ParseDocument(bytes, u"DefaultsConfiguration", kFormatVersion, root, reason);
        },
        ReadEntries, out, u"full-feature-set defaults", error);
}

// The result points into entries, so it holds only while that vector lives and is not changed.
const FullFeatureSetDefaultsEntry* DefaultsConfigurationManager::ChooseEntry(
    const std::vector<FullFeatureSetDefaultsEntry>& entries, const CKString& modelIdentity,
    const CKString& driverName, const CKString& printerName) {
    if (modelIdentity.IsEmpty()) return nullptr;
    const FullFeatureSetDefaultsEntry* best = nullptr;
    // Starting below zero lets an entry for the model alone, with score 0, be chosen.
    int bestScore = -1;
    for (const FullFeatureSetDefaultsEntry& entry : entries) {
        if (entry.m_model.CompareNoCase(modelIdentity) != 0) continue;
        if (!entry.m_driver.IsEmpty() && entry.m_driver.CompareNoCase(driverName) != 0) continue;
        if (!entry.m_printer.IsEmpty() && entry.m_printer.CompareNoCase(printerName) != 0) continue;
        // The printer weighs more than the driver: model alone gives 0, driver 1, printer 2, both
        // 3. A printer entry therefore beats a driver entry whatever their order in the file.
        const int score = (entry.m_printer.IsEmpty() ? 0 : 2) + (entry.m_driver.IsEmpty() ? 0 : 1);
        // Entries of one model never share driver and printer (the file is
        // refused otherwise), so the scores of the applicable ones differ.
        if (score > bestScore) {
            best = &entry;
            bestScore = score;
        }
    }
    return best;
}

bool DefaultsConfigurationManager::DecodeEntry(const FullFeatureSetDefaultsEntry& entry, ByteBuffer& out,
                                               CKString* error) {
    out.clear();
    std::vector<uint8_t> bytes;
    const std::u16string_view text = entry.m_base64.View();
    // The length is tested again because a caller may pass an entry that did not come from
    // ReadEntries.
    if (text.size() > kMaximumEncodedLength || !KBase64::Decode(text.data(), text.size(), bytes)) {
        if (error) *error = CKString(u"the defaults of \"") + entry.m_model + u"\" are not base64";
        return false;
    }
    // The encoded limit leaves room for white space, so dense text within it could decode to about
    // 8 MiB. The real limit on the bytes is applied here.
    if (bytes.empty() || bytes.size() > kMaximumDefaultsSize) {
        if (error) *error = CKString(u"the defaults of \"") + entry.m_model + u"\" have a bad size";
        return false;
    }
    ByteBuffer candidate(std::move(bytes));
    try {
        // The object is built only to see whether its constructor throws on these bytes; it is
        // then dropped.
        PersistentAttributes check(candidate, false, nullptr);
    } catch (const KovraException& e) {
        if (error)
            *error = CKString(u"the defaults of \"") + entry.m_model + u"\" are no attribute container (" +
                     e.GetMessage() + u")";
        return false;
    }
    // out is filled after the last check, so a failure leaves it empty.
    out = std::move(candidate);
    return true;
}

namespace {

// The defaults that apply, from the defaults file at path (none when the
// path is empty).
bool GetFullFeatureSetDefaultsFromFile(const CKString& path, const CKString& modelIdentity,
                                       const CKString& driverName, const CKString& printerName, ByteBuffer& out) {
    out.clear();
    if (path.IsEmpty()) return false;
    std::vector<FullFeatureSetDefaultsEntry> entries;
    if (!DefaultsConfigurationManager::ReadDefaultsFile(path, entries)) return false;
    const FullFeatureSetDefaultsEntry* chosen =
        DefaultsConfigurationManager::ChooseEntry(entries, modelIdentity, driverName, printerName);
    // chosen points into the local entries, so the decoding has to finish before this function
    // returns.
    return chosen && DefaultsConfigurationManager::DecodeEntry(*chosen, out);
}

}  // namespace

bool DefaultsConfigurationManager::GetFullFeatureSetDefaultsInFolder(const CKString& folder,
                                                                     const CKString& modelIdentity,
                                                                     const CKString& driverName,
                                                                     const CKString& printerName, ByteBuffer& out) {
    // An empty folder is kept as an empty path, which the lookup answers with false, instead of
    // being joined with the file name.
    const CKString path = folder.IsEmpty() ? CKString() : R::JoinPath(folder, kDefaultsFileName);
    return GetFullFeatureSetDefaultsFromFile(path, modelIdentity, driverName, printerName, out);
}

bool DefaultsConfigurationManager::GetFullFeatureSetDefaults(const CKString& modelIdentity,
                                                             const CKString& driverName, const CKString& printerName,
                                                             ByteBuffer& out) {
    const CKString path = XMLConfigFileManager::GetDriverDataFilePath(kDefaultsFileName);
    return GetFullFeatureSetDefaultsFromFile(path, modelIdentity, driverName, printerName, out);
}
