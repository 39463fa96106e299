#pragma once
// IDefaultSettings: the default settings of a data model, kept in settings
// instances of their own, one of which is active. The default-settings
// object of the data model implements it.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "toolbox/core/CKString.h"

class AttributeBytesList;
class Settings;

enum DefaultSettingsEnum : int32_t {
    DEFAULT_SETTINGS_ACTIVE = 0,        // whichever of 1 and 2 is active
    DEFAULT_SETTINGS_STANDARD = 1,      // the defaults the data sources integrate
    DEFAULT_SETTINGS_OVERRIDDEN = 2,    // set by the user or an administrator
    DEFAULT_SETTINGS_SUPPLEMENTAL = 3,  // for features the standard defaults lack
    DEFAULT_SETTINGS_PRINTER = 4,       // the printer's own, the last fallback
};

class IDefaultSettings {
public:
    virtual ~IDefaultSettings() = default;

    // 1 or 2.
    virtual DefaultSettingsEnum GetActiveDefaultsKind() const = 0;
    // The feature list over GetSettings(kind).
    virtual ListOfFeaturesRef GetDefaultSettings(DefaultSettingsEnum kind) = 0;
    virtual void SetActiveDefaults(DefaultSettingsEnum kind, bool flag) = 0;
    virtual void ImportOverriddenDefaults(DataModelIds::FeaturesParticipatingInFormatEnum participation,
                                          const AttributeBytesList& list) = 0;
    virtual void MakeCurrentSettingsTheActiveDefaults(DataModelIds::FeaturesParticipatingInFormatEnum participation) = 0;
    virtual void CopySettingValue(const SettingIdWithContext& from, const SettingIdWithContext& to) = 0;
    // The name of the active kind ("DEFAULT_SETTINGS_STANDARD" ...).
    virtual CKString GetActiveDefaultsName() const = 0;
    // 0 gives the active kind's settings; an unknown kind the standard ones.
    virtual const Settings& GetSettings(DefaultSettingsEnum kind) const = 0;
    virtual Settings& GetSettings(DefaultSettingsEnum kind) = 0;

    // The effective default of a feature over the default-settings
    // instances, from the most to the least specific context, with the kind
    // it came from and the context it was found at; null when there is none.
    // The feature handles ask it for every default they read.
    virtual std::unique_ptr<AttributeValue> GetDefaultAttributeValue(
        const FeatureIdWithContext& feature, DefaultSettingsEnum& foundIn,
        std::unique_ptr<FeatureIdWithContext>& foundAt) const = 0;

protected:
    IDefaultSettings() = default;
    IDefaultSettings(const IDefaultSettings&) = default;
    IDefaultSettings& operator=(const IDefaultSettings&) = default;
};
