#pragma once
// The common rule sets of the device interface: the builders behind
// DeviceInterface::AddCommonConstraints1 and its siblings, written as
// functions of what they read of the device interface (CommonRuleInputs),
// so that they run the same for a device interface and for a test.
//
// Each builder takes the integrator to hand its rules to and the inputs.
// Product data may be absent: a builder that reads the product unique id,
// the model name or a product mapping entry then reads empty text (so the
// common sets run for a printer without product data), and the controller
// family reads as unspecified.

#include <cstdint>

#include "toolbox/core/CKString.h"

class ICapabilitiesIntegrator;
class IConstraintsIntegratorMkII;
class MediaSizeTypeConditionHandler;
class ProductData;
class SourceDataIntegratorInterfaces;

namespace RuleSets {

// The product unique id of the universal driver edition: the device
// interface runs the universal rules for it, and the universal set tests it.
inline constexpr char16_t kUniversalProductUniqueId[] = u"UNIV";

// The driver's print-language bits the rule sets test.
inline constexpr uint64_t kDriverPdlPostScript = 0x200;
inline constexpr uint64_t kDriverPdlXps = 0x400;

// What the rule sets read of the device interface.
struct CommonRuleInputs {
    ProductData* productData = nullptr;                   // may be null
    uint64_t driverPdlFlags = 0;                          // DeviceInterface::m_DriverPdlFlags
    SourceDataIntegratorInterfaces* interfaces = nullptr;  // stored by IntegrateSourceData
    ICapabilitiesIntegrator* capabilities = nullptr;       // DeviceInterface::m_CapabilitiesIntegrator
    // The data model's media-size-type handler; when null it is asked of the
    // interfaces (GetMediaSizeTypeConditionHandler) where a set needs it.
    MediaSizeTypeConditionHandler* mediaSizeTypeHandler = nullptr;

    // The product facts, empty (unspecified for the family) without product data.
    int32_t ControllerFamily() const;
    CKString ProductUniqueId() const;
    CKString ModelName() const;
    CKString MappingEntry(const char16_t* key) const;
    // ExceptionInvalidArgumentNullPointer when the inputs lack them.
    ICapabilitiesIntegrator& Capabilities() const;
    MediaSizeTypeConditionHandler& MediaSizeTypeHandler() const;
};

namespace CommonRules {

void AddCollationFeatureSyncConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddCommonConstraints1(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddCommonConstraints2(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddCommonConstraints3(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddCommonKCPTConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddXpsDriverConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddJobTicketConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddUniversalConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddEnvelopeSizeTypeConstraintsBidirectional(IConstraintsIntegratorMkII& integrator,
                                                 const CommonRuleInputs& inputs);
void AddEnvelopeSizeTypeConstraintsUnidirectionalUsability(IConstraintsIntegratorMkII& integrator,
                                                           const CommonRuleInputs& inputs);
// The colour user-interface dispatch: sets 1 to 4, then 6 when
// undefined-source-rgb-text is a required feature of the job, else 5.
void AddNewColorUIConstraints(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddNewColorUIConstraints1(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddNewColorUIConstraints2(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddNewColorUIConstraints3(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddNewColorUIConstraints4(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddNewColorUIConstraints5(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);
void AddNewColorUIConstraints6(IConstraintsIntegratorMkII& integrator, const CommonRuleInputs& inputs);

} // namespace CommonRules
} // namespace RuleSets
