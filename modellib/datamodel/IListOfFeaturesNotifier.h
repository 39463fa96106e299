#pragma once
// IListOfFeaturesNotifier: told which features a list-of-features setting
// gained or lost. The capabilities manager implements it for the
// capabilities settings: it empties its cache of supported answers and
// works out which settings changed (supported, required or user-definable)
// and reports them.

#include <map>

#include "modellib/datamodel/FeatureChangeId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/SettingIdSets.h"

class IListOfFeaturesNotifier {
public:
    using ChangeMap = std::map<FeatureChangeId, SetOfSettingIds>;

    virtual ~IListOfFeaturesNotifier() = default;

    // Slot 1: empties the cache of supported answers.
    virtual void ClearSupportedAnswers() = 0;
    // Slot 2: the settings that the change of the list-of-features
    // capability affects, entered into changes by kind; nothing when both
    // sets are empty. Unless quiet, the supported-feature notification
    // manager is told as well.
    virtual void CollectListOfFeaturesChanges(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                                              const SharedFeatureIdSet& removed, ChangeMap& changes, bool quiet) = 0;
    // Slot 3: collects as above and reports every entry through the
    // capabilities settings' notification manager.
    virtual void ReportListOfFeaturesChanges(const SettingIdWithContext& capability, const SharedFeatureIdSet& added,
                                             const SharedFeatureIdSet& removed, bool quiet) = 0;

protected:
    IListOfFeaturesNotifier() = default;
    IListOfFeaturesNotifier(const IListOfFeaturesNotifier&) = default;
    IListOfFeaturesNotifier& operator=(const IListOfFeaturesNotifier&) = default;
};
