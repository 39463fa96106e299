#pragma once
// The rule builders of family E (kdrv-halvorine) that the family entry and
// its four area dispatchers call: the family-wide colour-option, advanced
// and resolution builders, and the builders of one product in one area.
//
// Each builder is written as a function of what it reads of the device
// interface (RuleSets::CommonRuleInputs: product data, print-language bits,
// integrator interfaces), like the common rule sets, so that it runs the
// same for a device interface (DeviceInterface::GetCommonRuleInputs) and
// for a test. Each opens its own tracing context (31502) under the name
// "DeviceInterface::<builder>", lives in a file of its own beside this
// header, and catches nothing: an exception leaves the builder, and the
// rules handed over before it stay with the integrator.

#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"

class IConstraintsIntegratorMkII;

namespace HalvorineRules {

// The family's colour options: the common colour rules, then its own.
void AddHalvorineColorOptionsConstraints(IConstraintsIntegratorMkII& integrator,
                                         const RuleSets::CommonRuleInputs& inputs);
// Advanced image features and print quality, by product id.
void AddHalvorineControllerConstraintsAdvanced(IConstraintsIntegratorMkII& integrator,
                                               const RuleSets::CommonRuleInputs& inputs);
// Resolution and print quality, by print-language bits and product id.
void AddHalvorineControllerConstraintsResolution(IConstraintsIntegratorMkII& integrator,
                                                 const RuleSets::CommonRuleInputs& inputs);
// HJLG finishing.
void AddHJLGConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                 const RuleSets::CommonRuleInputs& inputs);
// HJLG trays.
void AddHJLGConstraintsTray(IConstraintsIntegratorMkII& integrator,
                            const RuleSets::CommonRuleInputs& inputs);
// HJLG output destinations.
void AddHJLGConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                         const RuleSets::CommonRuleInputs& inputs);
// HJLK installable options.
void AddHJLKConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                      const RuleSets::CommonRuleInputs& inputs);
// HJLK output destinations.
void AddHJLKConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                         const RuleSets::CommonRuleInputs& inputs);
// HJLK trays.
void AddHJLKConstraintsTray(IConstraintsIntegratorMkII& integrator,
                            const RuleSets::CommonRuleInputs& inputs);
// HJLK finishing.
void AddHJLKConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                 const RuleSets::CommonRuleInputs& inputs);
// PO04 finishing.
void AddPO04ConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                 const RuleSets::CommonRuleInputs& inputs);
// PO04 installable options.
void AddPO04ConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                      const RuleSets::CommonRuleInputs& inputs);
// PO04 trays.
void AddPO04ConstraintsTray(IConstraintsIntegratorMkII& integrator,
                            const RuleSets::CommonRuleInputs& inputs);
// PO04 output destinations.
void AddPO04ConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                         const RuleSets::CommonRuleInputs& inputs);
// HWYM trays.
void AddHWYMConstraintsTray(IConstraintsIntegratorMkII& integrator,
                            const RuleSets::CommonRuleInputs& inputs);
// HWYM installable options.
void AddHWYMConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                      const RuleSets::CommonRuleInputs& inputs);
// HWYM finishing.
void AddHWYMConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                 const RuleSets::CommonRuleInputs& inputs);
// HWYM output destinations.
void AddHWYMConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                         const RuleSets::CommonRuleInputs& inputs);
// SIWW installable options.
void AddSIWWConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                      const RuleSets::CommonRuleInputs& inputs);
// SIWW finishing.
void AddSIWWConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                 const RuleSets::CommonRuleInputs& inputs);
// HOQD installable options.
void AddHOQDConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                      const RuleSets::CommonRuleInputs& inputs);
// HOQD trays.
void AddHOQDConstraintsTray(IConstraintsIntegratorMkII& integrator,
                            const RuleSets::CommonRuleInputs& inputs);
// HOQD finishing.
void AddHOQDConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                 const RuleSets::CommonRuleInputs& inputs);
// HOQD output destinations.
void AddHOQDConstraintsOutputDestination(IConstraintsIntegratorMkII& integrator,
                                         const RuleSets::CommonRuleInputs& inputs);
// HBSA installable options.
void AddHBSAConstraintsInstallableOpt(IConstraintsIntegratorMkII& integrator,
                                      const RuleSets::CommonRuleInputs& inputs);
// HBSA trays.
void AddHBSAConstraintsTray(IConstraintsIntegratorMkII& integrator,
                            const RuleSets::CommonRuleInputs& inputs);
// HBSA finishing.
void AddHBSAConstraintsFinishing(IConstraintsIntegratorMkII& integrator,
                                 const RuleSets::CommonRuleInputs& inputs);
// HFQF trays.
void AddHFQFConstraintsTray(IConstraintsIntegratorMkII& integrator,
                            const RuleSets::CommonRuleInputs& inputs);

} // namespace HalvorineRules
