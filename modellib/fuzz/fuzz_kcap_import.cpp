// libFuzzer target for the capability-document import: arbitrary bytes
// imported, with full population of the capabilities, into a data model
// built once per process with the manager's own data sources (the feature
// handlers, special pages, named papers, print-job and restriction
// sources), so that odd capabilities reach the handlers that follow them
// (capabilities, printer defaults and, for a document that names the
// get-jobs or get-printer-attributes operation, the current settings). A document may be refused, always as
// KpifParseException; anything else that escapes is a finding. What was
// imported must export again.
//
// Seeds: modellib/fuzz/corpus/fuzz_kcap_import/ (the translator's test
// documents). Run with a scratch folder first:
//   mkdir -p /tmp/kcap-corpus && fuzz_kcap_import -max_len=16384 /tmp/kcap-corpus modellib/fuzz/corpus/fuzz_kcap_import

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

DataModelManager& Model()
{
    static ProductStringLoader loader;
    static std::unique_ptr<DataModelManager> model = [] {
        auto m = std::make_unique<DataModelManager>(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(), loader, nullptr,
                                                    false, false);
        std::vector<DataSource*> sources;
        m->PopulateFromSourceData(sources, true);
        return m;
    }();
    return *model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DataModelManager& model = Model();
    std::unique_ptr<KcapTranslator> translator = model.GetKcapTranslator(EKCAP_PRINTER);
    try {
        translator->ImportFromBuffer(ByteBuffer(data, size), AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                     AttributeTranslator::E_ACTION_REPLACE);
    } catch (const KpifParseException&) {
        return 0;
    }
    ByteBuffer out;
    translator->ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    return 0;
}
