// libFuzzer target for the XML job ticket: arbitrary bytes imported through
// the job-ticket translator (ticket-file features, data of an older driver
// version) into the current settings of a small data model built once per
// process. A refusal is a KpifParseException; whatever imports must export
// again, raw and as PJL lines, without any other failure.
//
// Seeds: modellib/fuzz/corpus/fuzz_kpif_import/ (the demo tickets).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KpifTranslator.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

// The demo device: operation and job-template attributes, a media type in
// media-col, a job password, and copies as a client default.
class TicketDevice : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> root;
        for (tagFeatureEnum f : {FEATURE_COPIES, FEATURE_SIDES, FEATURE_JOB_NAME, FEATURE_COLOR_EFFECTS_TYPE,
                                 FEATURE_MEDIA_COL, FEATURE_JOB_PASSWORD, FEATURE_JOB_PASSWORD_ENCRYPTION,
                                 FEATURE_PAGE_RANGES, FEATURE_FINISHINGS, FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL})
            root.emplace_back(f);
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(FeatureId(FEATURE_MEDIA_COL)),
                                                  std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_TYPE)}, true);
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(FeatureId(FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL)),
                                                  std::vector<FeatureId>{FeatureId(FEATURE_COPIES)}, true);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

struct SmallModel {
    ProductStringLoader loader;
    TicketDevice device;
    DataModelManager manager{DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr, false, false};
    SmallModel()
    {
        std::vector<DataSource*> sources{&device};
        manager.PopulateFromSourceData(sources, false);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SmallModel model;
    FeatureServices& services = model.manager.GetFeatureServices();
    try {
        services.GetKpifTranslator(FPE_KPIF_FILE_FEATURES)
            ->ImportFromBuffer(ByteBuffer(data, size), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
    } catch (const KpifParseException&) {
        return 0;
    }
    // What was taken in is written out again.
    for (const bool layout : {false, true}) {
        ByteBuffer raw, pjl;
        try {
            std::unique_ptr<KpifTranslator> translator = services.GetKpifTranslator(FPE_KPIF_FILE_FEATURES);
            translator->ExportToBuffer(raw, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, layout);
            translator->ExportToBuffer(pjl, AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT,
                                       layout);
        } catch (const KpifParseException&) {
            std::abort();
        }
        if (raw.empty() || pjl.size() <= raw.size())
            std::abort();
    }
    return 0;
}
