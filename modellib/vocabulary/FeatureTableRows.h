#pragma once
// The row arrays of the feature table, one per chunk function, in load order.

#include "modellib/vocabulary/FeatureTable.h"

extern const FeatureTableRow kFeatureRows01[75];
extern const FeatureTableRow kFeatureRows02[91];
extern const FeatureTableRow kFeatureRows03[91];
extern const FeatureTableRow kFeatureRows04[91];
extern const FeatureTableRow kFeatureRows05[91];
extern const FeatureTableRow kFeatureRows06[91];
extern const FeatureTableRow kFeatureRows07[91];
extern const FeatureTableRow kFeatureRows08[91];
extern const FeatureTableRow kFeatureRows09[91];
extern const FeatureTableRow kFeatureRows10[91];
extern const FeatureTableRow kFeatureRows11[91];
extern const FeatureTableRow kFeatureRows12[91];
extern const FeatureTableRow kFeatureRows13[91];
extern const FeatureTableRow kFeatureRows14[91];
extern const FeatureTableRow kFeatureRows15[17];
