#pragma once
// The texts of the generated vocabulary as strings, made once per process and
// shared read-only by every thread's dictionaries (a string's reference count
// is atomic, so sharing costs one increment per copy). A thread that builds
// its dictionaries copies these strings instead of making thousands of its
// own.
//
// The tables are in the load order of their vocabulary table: entry n belongs
// to the n-th row that the table's AddAllEntries hands out.

#include <cstddef>
#include <vector>

#include "toolbox/core/CKString.h"

class VocabularyNames {
public:
    // The process-wide tables, made on first use (thread-safe).
    static const VocabularyNames& Get();

    // Feature rows: the unique name of each row.
    std::vector<CKString> m_vFeatureNames;
    // Capability rows: the capability name and the key "%.5d%.5d" of feature and type.
    std::vector<CKString> m_vCapabilityNames;
    std::vector<CKString> m_vCapabilityKeys;
    // Value rows: the value name.
    std::vector<CKString> m_vValueNames;
    // "value", the name of every list-item entry.
    CKString m_sListItemName;

    // The text of a row's name when it is the string the tables were made
    // from (the same row), else null.
    static const CKString* Lookup(const std::vector<CKString>& names, const std::vector<const char*>& sources,
                                  size_t index, const char* text) noexcept
    {
        return index < names.size() && sources[index] == text ? &names[index] : nullptr;
    }
    std::vector<const char*> m_vFeatureSources;
    std::vector<const char*> m_vCapabilitySources;
    std::vector<const char*> m_vValueSources;

private:
    VocabularyNames();
};
