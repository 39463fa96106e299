/*
 * Fills the string tables of the vocabulary by running its three generated tables through small
 * sinks. Each sink appends one element per row to every vector of its table, so one index means
 * the same row in all of them, and Lookup can check the source pointer at an index before it hands
 * out the string there. The constructor does all the loading during the first Get, and callers
 * then reach the tables only as const.
 */
#include "modellib/datamodel/VocabularyNames.h"

#include "modellib/datamodel/DictionaryKeys.h"
#include "modellib/vocabulary/CapabilityTable.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/ValueTable.h"

namespace {

// Collects the rows of a table in load order.
class FeatureCollector : public FeatureTableSink {
public:
    explicit FeatureCollector(VocabularyNames& names) : m_rNames(names) {}
    void AddEntry(const FeatureTableRow& row) override
    {
        m_rNames.m_vFeatureNames.emplace_back(row.name);
        // The pointer itself is kept because Lookup compares addresses, not characters: equal text
        // stored elsewhere does not count as this row.
        m_rNames.m_vFeatureSources.push_back(row.name);
    }

private:
    VocabularyNames& m_rNames;
};

class CapabilityCollector : public CapabilityRowSink {
public:
    explicit CapabilityCollector(VocabularyNames& names) : m_rNames(names) {}
    void AddCapabilityRow(const CapabilityTableRow& row) override
    {
        m_rNames.m_vCapabilityNames.emplace_back(row.name);
        // In the key format that the header gives, feature 12 with type 3 becomes "0001200003".
        m_rNames.m_vCapabilityKeys.push_back(DictionaryTextKey(row.featureEnum, row.capabilityType).ToString());
        m_rNames.m_vCapabilitySources.push_back(row.name);
    }

private:
    VocabularyNames& m_rNames;
};

class ValueCollector : public ValueRowSink {
public:
    explicit ValueCollector(VocabularyNames& names) : m_rNames(names) {}
    void AddValueRow(const ValueTableRow& row) override
    {
        m_rNames.m_vValueNames.emplace_back(row.name);
        m_rNames.m_vValueSources.push_back(row.name);
    }

private:
    VocabularyNames& m_rNames;
};

} // namespace

VocabularyNames::VocabularyNames() : m_sListItemName(u"value")
{
    // This sets capacity only. The sizes come from the rows handed out, so a differing count would
    // cost a reallocation or spare room, not a shifted index.
    m_vFeatureNames.reserve(FeatureTableIds::kFeatureTableRowCount);
    m_vFeatureSources.reserve(FeatureTableIds::kFeatureTableRowCount);
    m_vCapabilityNames.reserve(kCapabilityTableRowCount);
    m_vCapabilityKeys.reserve(kCapabilityTableRowCount);
    m_vCapabilitySources.reserve(kCapabilityTableRowCount);
    m_vValueNames.reserve(kValueTableRowCount);
    m_vValueSources.reserve(kValueTableRowCount);

    FeatureCollector features(*this);
    FeatDictionary(features).AddAllEntries();
    CapabilityCollector capabilities(*this);
    CapDictionary(capabilities).AddAllEntries();
    ValueCollector values(*this);
    ValDictionary(values).AddAllEntries();
}

const VocabularyNames& VocabularyNames::Get()
{
    // Never destroyed: threads may still copy the strings while the library
    // is unloaded.
    static const VocabularyNames* s_pNames = new VocabularyNames();
    return *s_pNames;
}
