#pragma once
// IDefaultValuesProvider: the default value of a feature setting (the
// data-model manager implements it for the current settings).

#include <memory>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/IdWithContext.h"

class IDefaultValuesProvider {
public:
    virtual ~IDefaultValuesProvider() = default;
    // Slot 1: may be empty.
    virtual std::unique_ptr<AttributeValue> GetFeatureDefaultAttributeValue(const FeatureIdWithContext& feature) = 0;
};
