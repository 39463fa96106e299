// libFuzzer target for stored named settings (per-user values, the queue's
// shared entries, administrator defaults): arbitrary bytes go through the
// saved-settings manager's load into a small built model. Anything may be
// refused with the system's exception; nothing may crash or read past the
// end, and a load that succeeds leaves settings that export again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "complugins/savedsettings/SavedSettingsMgr.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

FeatureIdWithContext Path(int32_t feature) {
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
    return path;
}
FeatureId F(int32_t feature) { return FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)); }
ValueId V(int32_t v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

class Device : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            std::vector<FeatureId>{F(46), F(853), F(144)},
            true);
        caps.AddOptionsCapability(Path(46), {V(5420), V(5421), V(5422)}, false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

struct Fixture {
    Fixture()
        : saved(CKString(u"FUZZ.EXE"), nullptr, 1, false),
          manager(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false) {
        std::vector<DataSource*> sources{&device, &saved};
        manager.PopulateFromSourceData(sources, false);
    }
    Device device;
    SavedSettingsMgr saved;
    ProductStringLoader loader;
    DataModelManager manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture* fixture = new Fixture;
    const ByteBuffer bytes(data, size);
    try {
        if (fixture->saved.LoadRequestedSetting(SavedSettingsMgr::kSavedSettingsClass, bytes))
            fixture->saved.ExportDocumentSettings(SavedSettingsMgr::kSavedSettingsClass, true);
    } catch (const KovraException&) {
        // refused stored bytes
    }
    return 0;
}
