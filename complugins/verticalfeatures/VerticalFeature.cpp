#include "complugins/verticalfeatures/VerticalFeature.h"

#include "complugins/VirtualizedPDevJobDataMgr.h"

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

bool MayRunPromptingStep(VirtualizedPDevJobDataMgr& jobData) {
    uint32_t mark = 0;
    return jobData.GetDwordValue(item::kInternalJob, mark) && mark == 0;
}

bool MayRunDocumentStep(VirtualizedPDevJobDataMgr& jobData) {
    uint32_t mark = 0;
    return !jobData.GetDwordValue(item::kInternalJob, mark) || mark == 0;
}

}  // namespace vertical
