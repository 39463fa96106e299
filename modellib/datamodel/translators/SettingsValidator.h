#pragma once
// SettingsValidator: checks a settings instance against the capabilities of
// its model and, in a repairing mode (1 or 2), brings it into line:
//   * a member of a collection (below the job root) whose feature its
//     context does not support is deleted (with everything inside it),
//     reported and its pending notifications revoked;
//   * an integer (or integer range) outside the supported range, a
//     dimension (or range) outside the dimension range, and an option
//     outside the supported values take the default, or when that does not
//     fit either: 0 (or the zero dimension) when the range holds it, else
//     the nearer bound; for options the first supported value when the
//     feature is required, else "unspecified". "unspecified" always passes.
// Which features take part is the validation filter's answer (support and
// values separately). Status features are the device's answers, not
// choices: their support is not tested.
//
// Required features: for a collection whose capability path is its own
// path, enforce value 2 completes its missing required children; 1 does
// nothing; any other value collects the collection (GetCollectedParents).
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"

class CapabilitiesManager;
class ListValue;
class Settings;

class SettingsValidator : public AttributeTransformer {
public:
    enum SettingsValidatorModeEnum : int32_t {
        E_VALIDATE_SETTINGS = 1,
        E_VALIDATE_SUPPLEMENTAL_SETTINGS = 2,
        E_EXAMINE_SETTINGS = 3,
    };

    SettingsValidator(CapabilitiesManager& capabilities, std::unique_ptr<AttributeFilter> filter, Settings& settings);
    ~SettingsValidator() override;
    SettingsValidator(const SettingsValidator&) = delete;
    SettingsValidator& operator=(const SettingsValidator&) = delete;

    // Answers the number of problems found (unsupported settings and values
    // out of their capabilities).
    uint32_t ValidateSettings(SettingsValidatorModeEnum mode, int32_t enforceRequiredFeatures);
    uint32_t GetLastValidatedCount() const noexcept { return m_uLastValidated; }
    const SetOfSettingIds& GetCollectedParents() const noexcept { return m_oCollected; }

    class HeldContexts;
    // The validations of this validator take what earlier walks found about
    // the contexts their members ask about from held, and keep what they
    // find there (held outlives the validator; null: nothing kept).
    void KeepContextsIn(HeldContexts* held) noexcept { m_pHeldContexts = held; }

private:
    struct Walk {
        bool repair;
        int32_t enforce;
        SetOfSettingIds valueChanged;
        SetOfSettingIds parentSpecified;
        // The key of the list being walked: each member's entry is pushed
        // onto it while the member is visited and cut back after.
        FeatureIdWithContext path;
    };
    void WalkList(Walk& walk, ListValue& list, bool parentUnspecified);
    bool CheckValue(Walk& walk, const FeatureIdWithContext& setting, AttributeValue& value, bool parentUnspecified);
    bool PassesRecordingTest(const SettingIdWithContext& setting) const;
    // What one walk of a list holds about the context its members ask
    // about (their collection): whether it has a supported-features list
    // (its own or inherited), and, when the list was read from the
    // context's own place, its features and whether the context itself is
    // supported. Held until the capabilities change.
    struct HeldList {
        FeatureIdWithContext context;
        bool held = false;
        uint64_t changeCount = 0;
        bool present = false;
        // The feature dictionary's change count when the list was read.
        uint64_t dictionaryAt = 0;
        // The context holds no status and no CPSS context feature: its own
        // support depends on the capabilities alone.
        bool plain = false;
        int8_t contextSupported = -1;  // not read yet
        // As the validator's HeldContexts holds it.
        bool kept = false;
        std::optional<SharedFeatureIdSet> members;
    };
    bool ContextHasSupportedList(HeldList& held, const FeatureIdWithContext& context) const;
    // IsSupported of a member whose context ContextHasSupportedList has
    // just found with a list: from what is held where it can be.
    bool IsMemberSupported(HeldList& held, const FeatureIdWithContext& member, const FeatureId& feature) const;
    // What an earlier walk kept of the context, when it still holds.
    const HeldList* FindKeptContext(const FeatureIdWithContext& context) const;
    void KeepContext(const HeldList& held);

public:
    // What walks found about the contexts their members ask about, kept from
    // one validation to the next (of any settings instance) while the
    // capabilities and the feature dictionary stay as they were: the data
    // model validates its settings instances one after the other, and their
    // collections ask about the same contexts. Only a context without status
    // and CPSS context features is kept: its answers depend on those two
    // counts alone.
    class HeldContexts {
    public:
        uint32_t GetNumberOfContexts() const noexcept { return static_cast<uint32_t>(m_vContexts.size()); }

    private:
        friend class SettingsValidator;
        const CapabilitiesManager* m_pCapabilities = nullptr;
        uint64_t m_uCapabilitiesAt = 0;
        uint64_t m_uDictionaryAt = 0;
        std::vector<HeldList> m_vContexts;
    };

private:

    CapabilitiesManager& m_rCapabilities;
    std::unique_ptr<AttributeFilter> m_pFilter;
    Settings& m_rSettings;
    uint32_t m_uValidated = 0;
    uint32_t m_uProblems = 0;
    uint32_t m_uLastValidated = 0;
    SetOfSettingIds m_oCollected;
    HeldContexts* m_pHeldContexts = nullptr;
};
