#pragma once
// IListOfFeaturesNotifier: told which features a list-of-features setting
// gained or lost (the capabilities manager implements it for the
// capabilities settings; it reports the settings affected).

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingIdSets.h"

class IListOfFeaturesNotifier {
public:
    virtual ~IListOfFeaturesNotifier() = default;
    // Slot 3: nothing happens when both sets are empty.
    virtual void ListOfFeaturesChanged(const SettingIdWithContext& setting, const SharedFeatureIdSet& added,
                                       const SharedFeatureIdSet& removed, bool flag) = 0;
};
