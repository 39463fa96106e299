/*
 * Gives the vertical features their common tools: the ordered list of data sources, shorthands
 * from plain numbers to model ids, the reading of change notifications, and the gates of the
 * start-document steps. Nothing is stored here. Both gates read the same job item and differ in
 * how they take a read that fails. The PDL flags come from the printer's open start-document scope
 * if it has them, otherwise from the driver.
 */
#include "complugins/verticalfeatures/VerticalFeature.h"

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/SettingsInstanceId.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"

namespace vertical {

void ListVerticalDataSources(const VerticalDataSources& s, std::vector<std::pair<int32_t, DataSource*>>& list) {
    const std::pair<int32_t, DataSource*> order[] = {
        {kTagDeviceCapabilities, s.deviceCapabilities},
        {kTagMsFeatureManager, s.msFeatureManager},
        {kTagLayout, s.layout},
        {kTagJobAccounting, s.jobAccounting},
        {kTagAdvSecurePrint, s.advSecurePrint},
        {kTagUserPreference, s.userPreference},
        {kTagLdapPrint, s.ldapPrint},
        {kTagFinishing, s.finishing},
        {kTagSavedSettings, s.savedSettings},
        {kTagWatermark, s.watermark},
        {kTagLanFax, s.lanFax},
    };
    for (const auto& entry : order)
        if (entry.second)
            list.push_back(entry);
}

FeatureIdWithContext Path(std::initializer_list<int32_t> features) {
    FeatureIdWithContext path;
    for (int32_t f : features)
        path.PushFeature(Feature(f));
    return path;
}

FeatureId Feature(int32_t feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }

ValueId Value(int32_t value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

int32_t ChangedCurrentValue(const INotification& entry) {
    const auto* change = dynamic_cast<const FeatureChangeNotification*>(&entry);
    // The result carries no context, so a caller that watches one feature in two collections must
    // read both values itself.
    if (!change || change->GetSettingsInstanceId().GetSettingsEnum() != DataModelIds::SETTINGS_CURRENT ||
        change->GetFeatureChangeId().GetFeatureChangeEnum() != DataModelIds::FEAT_CHANGE_VALUE_CHANGED)
        return 0;
    return FeatureIdWithContext(change->GetSettingIdWithContext()).GetFeatureId().GetFeatureEnum();
}

bool MayRunPromptingStep(VirtualizedPDevJobDataMgr& jobData) {
    uint32_t mark = 0;
    // The read's success is tested as well, because mark starts at 0 and an unanswered read would
    // otherwise pass as an application job.
    return jobData.GetDwordValue(item::kInternalJob, mark) && mark == 0;
}

uint64_t PdlFlagsOrThrow(void* printer) {
    uint64_t flags = 0;
    if (StartDocumentJobScope::CachedPdlFlags(printer, flags))
        return flags;
    return PrintDriver().GetDriverCapability(printer, PrintDriver::kPdlGroup);
}

uint64_t ReadPdlFlags(void* printer) {
    try {
        return PdlFlagsOrThrow(printer);
    } catch (const KovraException&) {
        // 0 has no language bit set, so callers that test bits find no supported language.
        return 0;
    }
}

bool MayRunDocumentStep(VirtualizedPDevJobDataMgr& jobData) {
    uint32_t mark = 0;
    // A failed read gives true at once; after a successful read, mark 2 gives false.
    return !jobData.GetDwordValue(item::kInternalJob, mark) || mark == 0;
}

}  // namespace vertical
