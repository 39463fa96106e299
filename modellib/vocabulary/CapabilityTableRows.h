/*
 * Declares the row arrays with explicit bounds, so that code including it can take their sizes in
 * constant expressions without seeing the rows. The bounds must agree with the definitions and add
 * up to the table's row count.
 */
#pragma once
// The row arrays of the capability table, one per row function.

#include "modellib/vocabulary/CapabilityTable.h"

extern const CapabilityTableRow kCapabilityRows01[91];
extern const CapabilityTableRow kCapabilityRows02[91];
extern const CapabilityTableRow kCapabilityRows03[91];
extern const CapabilityTableRow kCapabilityRows04[91];
extern const CapabilityTableRow kCapabilityRows05[91];
extern const CapabilityTableRow kCapabilityRows06[91];
extern const CapabilityTableRow kCapabilityRows07[91];
extern const CapabilityTableRow kCapabilityRows08[91];
extern const CapabilityTableRow kCapabilityRows09[91];
extern const CapabilityTableRow kCapabilityRows10[91];
extern const CapabilityTableRow kCapabilityRows11[91];
extern const CapabilityTableRow kCapabilityRows12[91];
extern const CapabilityTableRow kCapabilityRows13[91];
extern const CapabilityTableRow kCapabilityRows14[91];
// The last array takes the remainder: 1341 - 14 * 91 = 67.
extern const CapabilityTableRow kCapabilityRows15[67];
