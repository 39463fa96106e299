// The merge cache's probe of an application's devmode merge: the cached
// merge of a devmode with the same platform settings answers without a data
// model; else the model is built and merges the devmode.

#include <atomic>
#include <memory>
#include <vector>

#include "complugins/ApplicationFeatureServices.h"
#include "complugins/KDevmode.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/savedsettings/SavedSettingsMgr.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/env/Printer.h"

namespace {

std::atomic<uint32_t> g_modelBuilds{0};

constexpr int32_t kMergeDevmodeKind = 5;
constexpr int32_t kFullDataModel = 2;

}  // namespace

uint32_t KovraUI::GetMergeDataModelBuildCount() noexcept { return g_modelBuilds.load(); }

bool KovraUI::ProcessAttributeBytesForDevmodeMerge(WorkflowObjectWithReusableDataModel& wrapper, OEMDMPARAM* param,
                                                   DevmodeMergeCache& cache, uint32_t settingsHash, bool& hit) {
    hit = false;
    PrinterHandle printer = param->hPrinter;
    uint8_t* out = param->pPublicDMOut;
    const size_t outLength = param->cbPublicDMOut;
    DataSourceProviderWithDataSources& provider = wrapper.GetProvider();
    KDevmode& devmode = *provider.GetKDevmode();
    const size_t total = devmodecache::DevmodeTotalSize(out, outLength);
    std::vector<uint8_t> cached;
    bool succeeded = true;
    if (settingsHash != 0 && total != 0 &&
        cache.TryToGetAppIndependentMergedDevmodeFromCache(settingsHash, total, cached) && cached.size() == total) {
        // The cache's record passed the checked reader: its block reads.
        KDevmode entry(cached.data(), cached.size(), false);
        uint32_t stored = 0, common = 0;
        if (SavedSettingsHashesCount(provider.GetSavedSettingsMgr())) {
            stored = entry.GetStoredSettingsHash();
            common = entry.GetCommonConfigurationHash();
        }
        devmode.SetDwordAttribute(KDM_ATTR_STORED_SETTINGS_HASH, stored);
        devmode.SetDwordAttribute(KDM_ATTR_COMMON_CONFIGURATION_HASH, common);
        if (const ByteBuffer* persistent = entry.GetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES))
            devmode.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, *persistent);
        devmode.WriteAttributesToOemBlock(false);
        ApplicationFeatureServices* services =
            wrapper.CreateApplicationFeatureServices(printer, out, outLength, provider.GetMSDeviceCapabilities());
        wrapper.CreateMsFeatureManagerFromDevmode(printer, out, outLength, kMergeDevmodeKind, false, services);
        // The cached merge's platform settings into the output's fields.
        std::unique_ptr<MsFeatureManager> source;
        CreateMsFeatureManagerForDevmode(source, printer, entry, wrapper.GetWorkFlowType(), nullptr, services);
        if (MsFeatureManager* target = provider.GetMsFeatureManager(); target && source)
            target->CopyMsFeatureValuesFrom(*source, wrapper.GetProductDataObj());
        hit = true;
    } else if (Printer::TestPrinterHandle(printer)) {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_DEVMODE_CACHE_MISS_SO_INSTANTIATE_DATAMODEL,
                                                                   __FILE__, u"KovraUI::ProcessAttributeBytesForDevmodeMerge",
                                                                   __LINE__, false, CKString()));
        succeeded = wrapper.InitializeForPrinter(kFullDataModel, printer, out, outLength, m_nPublishState != 0);
        if (succeeded) {
            ++g_modelBuilds;
            succeeded = wrapper.PrepDataSourcesInstantiateDataModelAndUpdateDevmode(
                printer, kFullDataModel, out, outLength, provider.GetApplicationFeatureServices(), true);
        }
    }
    wrapper.LoadWorkflowForPrinter(printer);
    return succeeded;
}
