#pragma once
// The priority features of the constraint engine host: the features that
// receive the lowest natural numbers (11, 12, ...) in this fixed order, so
// that device identity and installed options, then job type, accounting and
// security, then media, layout, finishing, colour and the features behind
// the user-interface controls win when constraints compete.
//
// The list is held as a table of name paths (one to four feature names,
// outermost context first, the feature last). An entry whose names are not
// all in the calling thread's vocabulary is skipped without a gap.

#include <cstddef>
#include <vector>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/CKString.h"

class ConstraintEngineMkII;

struct PriorityFeaturePath {
    int count;
    const char16_t* names[4];
};

class PriorityFeatureList {
public:
    static constexpr size_t kNumberOfEntries = 487;

    // Appends the entries in order.
    static void BuildPriorityFeatureList(std::vector<FeatureIdWithContext>& features);
    // Has the engine number the list (the one the thread built last while
    // the entries outside the fixed vocabulary give the same keys).
    static void ProvidePriorityFeatures(ConstraintEngineMkII& engine);

    // Each form appends nothing (and answers false) when a name is not in
    // the vocabulary.
    static bool AddPriorityFeature(std::vector<FeatureIdWithContext>& features, const CKString& feature);
    static bool AddPriorityFeature(std::vector<FeatureIdWithContext>& features, const CKString& context,
                                   const CKString& feature);
    static bool AddPriorityFeature(std::vector<FeatureIdWithContext>& features, const CKString& outer,
                                   const CKString& inner, const CKString& feature);
    static bool AddPriorityFeature(std::vector<FeatureIdWithContext>& features, const CKString& outer,
                                   const CKString& middle, const CKString& inner, const CKString& feature);
    static bool AddPriorityFeature(std::vector<FeatureIdWithContext>& features, DataModelIds::tagFeatureEnum feature);

    // The table itself (index 0 to 486).
    static const PriorityFeaturePath& GetEntry(size_t index);
};
