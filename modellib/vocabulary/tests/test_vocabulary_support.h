#pragma once
// The rows of the generated tables as the table tests walk them, gathered
// once per test program.

#include <cstdint>
#include <map>
#include <vector>

#include "modellib/vocabulary/CapabilityTable.h"
#include "modellib/vocabulary/FeatureTable.h"
#include "modellib/vocabulary/ValueTable.h"

namespace vocabtest {

struct ValueRows : ValueRowSink {
    void AddValueRow(const ValueTableRow& row) override { rows.push_back(&row); }
    std::vector<const ValueTableRow*> rows;
};

struct CapabilityRows : CapabilityRowSink {
    void AddCapabilityRow(const CapabilityTableRow& row) override { rows.push_back(&row); }
    std::vector<const CapabilityTableRow*> rows;
};

// Every value row, in the order the dictionary is given them.
inline const std::vector<const ValueTableRow*>& AllValueRows()
{
    static const std::vector<const ValueTableRow*> rows = [] {
        ValueRows sink;
        ValDictionary holder(sink);
        holder.AddAllEntries();
        return sink.rows;
    }();
    return rows;
}

// Every capability row, in the order the dictionary is given them.
inline const std::vector<const CapabilityTableRow*>& AllCapabilityRows()
{
    static const std::vector<const CapabilityTableRow*> rows = [] {
        CapabilityRows sink;
        CapDictionary holder(sink);
        holder.AddAllEntries();
        return sink.rows;
    }();
    return rows;
}

// The feature rows (not the list-item rows) by number.
inline const std::map<int32_t, const FeatureTableRow*>& FeatureRowsByNumber()
{
    static const std::map<int32_t, const FeatureTableRow*> rows = [] {
        std::map<int32_t, const FeatureTableRow*> byNumber;
        ForEachFeatureTableRow([&](const FeatureTableRow& row) { byNumber.emplace(row.featureEnum, &row); });
        return byNumber;
    }();
    return rows;
}

} // namespace vocabtest
