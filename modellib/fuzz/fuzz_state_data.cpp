// libFuzzer target for the state data of a data model: a read-only model
// rebuilt from arbitrary bytes (DataModelManager::CreateReadOnlyDataModelFromStateData).
// Damaged bytes may be refused with a KovraException; a model that was
// built must export its state, and that state must rebuild into a model
// whose export is the same bytes.
//
// Seeds: modellib/fuzz/corpus/fuzz_state_data/ (exported states). Run with a
// scratch folder first:
//   mkdir -p /tmp/state-corpus && fuzz_state_data -max_len=16384 /tmp/state-corpus modellib/fuzz/corpus/fuzz_state_data

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/datamodel/manager/DataModelManager.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

namespace {

ByteBuffer RebuildAndExport(ProductStringLoader& loader, const ByteBuffer& state)
{
    std::unique_ptr<DataModelManager> model = DataModelManager::CreateReadOnlyDataModelFromStateData(
        state, DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(), loader, nullptr,
        AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, DataModelIds::FPE_ALL_FEATURES,
        DataModelIds::IOECONTEXT_INCLUSIVE, DataModelIds::IOEFE_INCLUSIVE);
    ByteBuffer out;
    model->ExportDataModelState(out, DataModelIds::FPE_ALL_FEATURES, DataModelIds::IOECONTEXT_INCLUSIVE,
                                DataModelIds::IOEFE_INCLUSIVE);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ProductStringLoader loader;
    ByteBuffer first;
    try {
        first = RebuildAndExport(loader, ByteBuffer(data, size));
    } catch (const KovraException&) {
        return 0;
    }
    // What a model exports, a model takes back unchanged.
    if (!(RebuildAndExport(loader, first) == first))
        std::abort();
    return 0;
}
