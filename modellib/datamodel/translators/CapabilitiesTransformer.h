#pragma once
// CapabilitiesTransformer: completes the capabilities settings after a
// capability document was imported. Starting at the root context it walks
// every context that the supported-features lists reach; a context that
// lacks one of its list-of-features capabilities (supported, required,
// user-definable) or a capability of one of its member features takes a
// copy from the nearest ancestor context that holds it, and the contexts
// of the supported collections are populated in the same run. The changes
// go out as one bundle, the list-of-features changes included.
//
// THREADING: the thread that owns the data model.

#include <cstdint>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"

class CapabilitiesManager;
class Settings;

class CapabilitiesTransformer : public AttributeTransformer {
public:
    // Contexts deeper than this are not walked (capabilities come from devices).
    static constexpr uint32_t kuMaxDepth = 32;

    CapabilitiesTransformer(CapabilitiesManager& manager, Settings& capabilities) noexcept
        : m_rManager(manager), m_rCapabilities(capabilities)
    {
    }

    void FullyPopulateCapabilities();
    // Answers how many capabilities the last population copied.
    uint32_t GetLastCopiedCount() const noexcept { return m_uCopied; }

private:
    void FullyPopulateContext(SingleSettingsImportState& state, const FeatureIdWithContext& context, uint32_t depth);
    // Copies the capability of the feature at context from the nearest
    // ancestor context; true when the context holds it now.
    bool InheritCapability(SingleSettingsImportState& state, const FeatureIdWithContext& feature,
                           DataModelIds::CapabilityTypeEnum type);

    CapabilitiesManager& m_rManager;
    Settings& m_rCapabilities;
    uint32_t m_uCopied = 0;
};
