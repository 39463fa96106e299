// The merge cache's probe of an application's devmode merge: the cached
// merge of a devmode with the same platform settings answers without a data
// model; else the model is built and merges the devmode.

#include <algorithm>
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
#include "platform/win/DevMode.h"
#include "toolbox/env/Printer.h"

namespace {

std::atomic<uint32_t> g_modelBuilds{0};

constexpr int32_t kFullDataModel = 2;

// The fields the devmode settings hash leaves out, with their dmFields bits:
// what the application chose there stays its own on a cache hit, as does the
// public-devmode marker (dmDisplayFrequency, no bit).
struct KeptField {
    size_t offset;
    size_t bytes;
    uint32_t bit;
};
constexpr KeptField kKeptFields[] = {
    {plat::DevModeLayout::kOrientation, 2, DM_ORIENTATION}, {plat::DevModeLayout::kScale, 2, DM_SCALE},
    {plat::DevModeLayout::kCopies, 2, DM_COPIES},           {plat::DevModeLayout::kTTOption, 2, DM_TTOPTION},
    {plat::DevModeLayout::kCollate, 2, DM_COLLATE},         {plat::DevModeLayout::kDisplayFrequency, 4, 0},
};

// The cached devmode and the output have their parts at the same places:
// the same public size and the plug-in's block at the same offset.
bool SameLayout(std::vector<uint8_t>& cached, uint8_t* out, size_t outLength) {
    const uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(out, outLength);
    const uint8_t* cachedBlock = KDevmode::GetOemDevmodeFromDevmode(cached.data(), cached.size());
    return block && cachedBlock && size_t(block - out) == size_t(cachedBlock - cached.data()) &&
           size_t(block - out) > plat::DevModeLayout::kFullSize &&
           plat::DevModeView(out, outLength).Word(plat::DevModeLayout::kSize) ==
               plat::DevModeView(cached.data(), cached.size()).Word(plat::DevModeLayout::kSize);
}

// The cached merge's settings over the output (of the same layout): its
// public fields from dmFields on and the core driver's private part, except
// the kept fields. Byte for byte, so that a hit gives the devmode the data
// model made (the value mapper's round trip would turn values the model
// leaves, such as an unset duplex mode, into its tables' first entries).
void TakeMergedSettings(const std::vector<uint8_t>& cached, uint8_t* out, size_t outLength) {
    const uint8_t* block = KDevmode::GetOemDevmodeFromDevmode(out, outLength);
    const size_t end = block ? size_t(block - out) : 0;
    if (end <= plat::DevModeLayout::kFullSize || end > outLength || end > cached.size())
        return;  // not the layout SameLayout accepted
    std::vector<uint8_t> kept(out, out + end);
    std::copy(cached.begin() + plat::DevModeLayout::kFields, cached.begin() + end, out + plat::DevModeLayout::kFields);
    plat::DevModeView view(out, outLength);
    const plat::DevModeView own(kept.data(), kept.size());
    uint32_t fields = view.Fields();
    for (const KeptField& f : kKeptFields) {
        std::copy(kept.begin() + f.offset, kept.begin() + f.offset + f.bytes, out + f.offset);
        fields = (fields & ~f.bit) | (own.Fields() & f.bit);
    }
    view.SetFields(fields);
}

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
        cache.TryToGetAppIndependentMergedDevmodeFromCache(settingsHash, total, cached) && cached.size() == total &&
        SameLayout(cached, out, outLength)) {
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
        TakeMergedSettings(cached, out, outLength);
        ApplicationFeatureServices* services =
            wrapper.CreateApplicationFeatureServices(printer, out, outLength, provider.GetMSDeviceCapabilities());
        wrapper.CreateMsFeatureManagerFromDevmode(printer, out, outLength, kMergeDevmodeKind, false, services);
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
