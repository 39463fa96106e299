// libFuzzer target for what the workflow reads back from outside: the info
// nuggets the plug-in core's cache hands it (every reader, every record id),
// and the Word paper record of a devmode. Nothing may read past the bytes;
// a record that parses must write back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "complugins/DataSourceProvider.h"
#include "workflow/traditional/TraditionalWorkflow.h"

namespace {

class BytesProvider : public DataSourceProvider {
public:
    void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>&) override {}
    void GetInfoNuggets(PrinterHandle, ByteBuffer& nuggets) override { nuggets = bytes; }
    int32_t IsInfoNuggetsCacheValid(PrinterHandle) override { return 1; }
    ByteBuffer bytes;
};

void Require(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static BytesProvider provider;
    static TraditionalWorkflow workflow(&provider);
    provider.bytes = ByteBuffer(data, size);
    workflow.GetInfoNuggetCacheState(nullptr);
    for (uint16_t id = 0; id <= 11; ++id) {
        bool found = false;
        int32_t lower = 0, upper = 0;
        workflow.ReadInfoNuggetBoolean(nullptr, id, &found);
        workflow.ReadInfoNuggetInteger(nullptr, id, &found);
        workflow.ReadInfoNuggetString(nullptr, id, &found);
        workflow.ReadInfoNuggetIntegerRange(nullptr, id, lower, upper, &found);
        workflow.ReadInfoNuggetOptionValue(nullptr, id, &found);
        workflow.ReadInfoNuggetListOfValues(nullptr, id, &found);
    }
    if (size == 20) {
        const ByteBuffer record(data, size);
        const WorkflowBase::WordPaperRecord parsed = WorkflowBase::WordPaperRecord::Parse(record);
        // The reserved bytes are not kept: compare what the record says.
        const WorkflowBase::WordPaperRecord again = WorkflowBase::WordPaperRecord::Parse(parsed.Serialize());
        Require(again.paperSize == parsed.paperSize && again.paperWidth == parsed.paperWidth &&
                again.paperLength == parsed.paperLength && again.fields == parsed.fields &&
                again.processId == parsed.processId);
    }
    return 0;
}
