// libFuzzer target for the context-based restrictions: arbitrary bytes go
// through the whole import (the response translator, the restrictions
// list, the rule building) into a recording integrator. A response may fail
// to parse (the import keeps what it read); every rule handed over must have
// a trigger and a target and carry a restriction the services can explain;
// the report must build.
//
// Seeds: modellib/fuzz/corpus/fuzz_cbr_import/ (the restrictions fixtures of
// the tests). Run with a scratch folder first:
//   mkdir -p /tmp/cbr-corpus && fuzz_cbr_import -max_len=65536 /tmp/cbr-corpus modellib/fuzz/corpus/fuzz_cbr_import

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/datamodel/cbrs/CbrConstraintServices.h"
#include "modellib/datamodel/cbrs/CbrServices.h"
#include "modellib/datamodel/cbrs/tests/cbr_standalone.h"
#include "toolbox/core/ByteBuffer.h"

using namespace DataModelIds;

namespace {

class RecordingIntegrator : public IConstraintsIntegratorMkII {
public:
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& d) override
    {
        if (!d || d->GetTrigger().IsEmpty() || d->GetTarget().IsEmpty())
            std::abort();
        const SharedPtr<IConstraintMsgRequest> request = d->GetConstraintOptions().GetConstraintMsgRequest();
        if (!request || CbrInstanceRequest::InstanceOf(*request) == nullptr)
            std::abort();
        requests.push_back(request);
    }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>&) override { std::abort(); }
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
    std::vector<SharedPtr<IConstraintMsgRequest>> requests;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static cbrtest::StandaloneParts parts;
    RecordingIntegrator integrator;
    {
        CbrServices services(parts.source, integrator, parts.events, parts.filters, parts.policies, parts.observers,
                             parts.upgrade, parts.strings);
        services.ImportCbrXmlData(ByteBuffer(data, size));
        if (static_cast<size_t>(services.GetNumberOfDefinitionsOffered()) != integrator.requests.size())
            std::abort();
        std::vector<std::pair<CKString, CKString>> report;
        services.GetCbrReportForUi(report);
        for (const SharedPtr<IConstraintMsgRequest>& request : integrator.requests)
            (void)services.GenerateMessage({request});
    }
    // The rules outlive the services and the list: their restrictions too.
    for (const SharedPtr<IConstraintMsgRequest>& request : integrator.requests)
        if (CbrInstanceRequest::InstanceOf(*request)->GetRestrictedFeatures() == nullptr)
            std::abort();
    return 0;
}
