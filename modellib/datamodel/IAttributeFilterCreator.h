#pragma once
// IAttributeFilterCreator: makes attribute filters by format number (the
// data-model manager implements it). The settings store asks for every
// import, intersection and walk of child settings.

#include <memory>

#include "modellib/datamodel/AttributeFilter.h"

class IAttributeFilterCreator {
public:
    virtual ~IAttributeFilterCreator() = default;
    // Slot 1.
    virtual std::unique_ptr<AttributeFilter> CreateAttributeFilter(DataModelIds::FeaturesParticipatingInFormatEnum format,
                                                                   DataModelIds::IncludeOrExcludeContextsEnum contexts,
                                                                   DataModelIds::IncludeOrExcludeFeaturesEnum features) = 0;
};
