// libFuzzer target for the XML constraint reader: arbitrary bytes imported
// into a recording integrator. The reader may refuse a document (false, a
// kept fault, or a version mismatch); whatever it hands over must be a
// definition with a trigger and a target. Each document is imported twice,
// the thread's kept readings forgotten before each: the second read (which
// follows what the first walk found of the document's shape) must answer
// as the first.
//
// Run with a scratch folder first (libFuzzer adds the units it finds to the
// first folder it is given):
//   mkdir -p /tmp/xc-corpus && fuzz_xml_constraints -max_len=16384 /tmp/xc-corpus modellib/fuzz/corpus/fuzz_xml_constraints

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/xml/XmlConstraintServices.h"
#include "modellib/constraintengine/xml/XmlRuleSetCache.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"

namespace {

class RecordingIntegrator : public IConstraintsIntegratorMkII {
public:
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& d) override { Check(d, true); }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& d) override { Check(d, false); }
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
    // One line per definition handed over, in order.
    std::vector<std::string> lines;

private:
    void Check(const SharedPtr<ConstraintMkIIDefinition>& d, bool xml)
    {
        if (!d || d->GetTrigger().IsEmpty() || d->GetTarget().IsEmpty() || d->GetIsXmlConstraint() != xml)
            std::abort();
        // The texts kept for diagnostics must be readable.
        lines.push_back((xml ? "add " : "remove ") + d->GetDebugOriginLocationString().ToUtf8() + " | " +
                        d->GetDebugOriginMacroString().ToUtf8() + " | " +
                        d->GetConstraintOptions().GetDumpDisplayString(true).ToUtf8());
        (void)d->GetTriggerCondition().GetValueToCompareDumpDisplayString(false);
    }
};

struct Outcome {
    std::vector<std::string> lines;
    std::vector<std::string> skipped;
    std::string fault;
    bool ok = false;
    bool mismatch = false;

    bool operator==(const Outcome& other) const
    {
        return lines == other.lines && skipped == other.skipped && fault == other.fault && ok == other.ok &&
               mismatch == other.mismatch;
    }
};

Outcome Import(const uint8_t* data, size_t size)
{
    XmlRuleSetCache::ForThisThread().Clear();
    Outcome outcome;
    RecordingIntegrator integrator;
    MediaSizeRangeConditionHandler range(nullptr, nullptr);
    MediaSizeTypeConditionHandler type(nullptr, nullptr);
    XmlConstraintServices services(integrator, range, type);
    XmlConstraintLimits limits;
    // Values made at run time stay in the thread's dictionary: none here, so
    // that long runs do not grow it.
    limits.runtimeValues.maximumValues = 0;
    services.SetLimits(limits);
    try {
        outcome.ok = services.ImportXmlConstraints(ByteBuffer(data, size), CKString(u"fuzz.xml"));
        if (!outcome.ok && services.GetLastError() && services.GetLastError()->GetMessage().IsEmpty())
            std::abort();
    } catch (const ExceptionXMLConstraintVersionMismatch&) {
        outcome.mismatch = true;
    }
    if (services.GetLastError())
        outcome.fault = services.GetLastError()->GetMessage().ToUtf8();
    for (const CKString& line : services.GetSkippedRelationships())
        outcome.skipped.push_back(line.ToUtf8());
    outcome.lines = std::move(integrator.lines);
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader asks the registry for its switch: never the user's own
    // store (make fuzz gives a root of its own).
    if (!std::getenv("KOVRA_ROOT")) {
        const std::string root = "/tmp/kovra-fuzz-xml-constraints-" + std::to_string(getpid());
        setenv("KOVRA_ROOT", root.c_str(), 1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Outcome first = Import(data, size);
    if (!(Import(data, size) == first))
        std::abort();
    XmlRuleSetCache::ForThisThread().Clear();
    return 0;
}
