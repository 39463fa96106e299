// `host status`, second half: the queue's model built through the device
// interface with bidirectional communication on, and what its status reader
// brought into that model.

#include <cstdio>

#include "host/Bidi.h"
#include "host/Model.h"
#include "host/Status.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/DeviceInterfaceIds.h"
#include "modellib/deviceinterface/readers/DeviceStatus.h"
#include "modellib/deviceinterface/readers/DeviceStatusKBDS.h"
#include "modellib/deviceinterface/readers/JobStatus.h"
#include "toolbox/env/ProductData.h"

namespace host {

namespace {

namespace ids = DeviceInterfaceIds;

std::string U8(const CKString& s) { return s.ToUtf8(); }

// The path holds one element, so it addresses a feature with no enclosing context.
FeatureIdWithContext PathOf(int feature)
{
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature)));
    return path;
}

const char* ValidityText(int validity)
{
    switch (validity) {
    case DeviceInterface::kValidityValid:
        return "valid (the device and its product data are known)";
    case DeviceInterface::kValidityNoProductData:
        return "no product data for the device";
    // Everything but the two named values lands here, so a value added later would also read as
    // undecided until it gets its own case.
    default:
        return "undecided (no device answered)";
    }
}

void PrintWebLinks(FeatureServices& services)
{
    const struct {
        int feature;
        const char* name;
    } links[] = {{ids::kWebLinkSystem, "web-link-system"}, {ids::kWebLinkSupport, "web-link-support"},
                 {ids::kWebLinkSavedJobs, "web-link-saved-jobs"}};
    for (const auto& link : links) {
        // An unsupported link is skipped before its value is read, and an empty one is dropped
        // below, so a device without links adds no lines.
        if (!services.IsFeatureSupported(PathOf(link.feature), true))
            continue;
        CKString text;
        services.GetStringFeature(PathOf(link.feature)).GetValue(text, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
        if (!text.IsEmpty())
            std::printf("web link:     %s %s\n", link.name, U8(text).c_str());
    }
}

}  // namespace

int DeviceInterfaceStatus(const std::u16string& queue, const CKString& community, const DeviceStatusRequest& request)
{
    QueueModel model;
    model.bidi = 1;
    // Bit 1 asks for the status; bit 0 also starts the job reader.
    model.capabilityFlags = request.jobs ? 3 : 2;
    // A blank community falls back to "public". Like the two fields above, it is set before
    // BuildQueueModel, which receives them in the model.
    model.community = community.IsBlank() ? CKString(u"public") : community;
    // A nonzero code from the build becomes the command's exit code unchanged.
    if (const int rc = BuildQueueModel(queue, {}, model, "host status"))
        return rc;
    if (!model.device) {
        std::printf("device interface: none (the queue's model is not in its product data)\n");
        return kExitAnswered;
    }
    DeviceInterface& device = *model.device;
    FeatureServices& services = *model.manager;
    std::printf("validity:     %s\n", ValidityText(device.GetValidityState()));
    std::printf("detected:     %s\n", U8(device.GetModelName()).c_str());
    std::printf("product id:   %s\n",
                model.product ? U8(model.product->GetPrinterProductUniqueId()).c_str() : "");
    CKString oid;
    services.GetStringFeature(PathOf(ids::kSysObjId)).GetValue(oid, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    std::printf("sys-obj-id:   %s\n", U8(oid).c_str());
    DeviceStatus* status = device.GetDeviceStatusReader();
    if (status == nullptr) {
        std::printf("status:       no status reader for this device\n");
        PrintWebLinks(services);
        // With no reader to wait for, the validity alone decides: undecided gives 3, while a valid
        // device or one without product data gives 0.
        return device.GetValidityState() == DeviceInterface::kValidityUndecided ? kExitSilent : kExitAnswered;
    }
    const int waitMs = static_cast<int>(request.waitSeconds * 1000);
    std::fprintf(stderr, "host status: waiting for the status reader's first answer\n");
    // The predicates below capture this by reference. Starting at 0, the first wait ends with the
    // first finished download; the watch loop moves it forward for each cycle.
    uint64_t seen = 0;
    if (!PumpUntil(*status, [&] { return status->GetDownloadsEnded() > seen; }, waitMs)) {
        std::fprintf(stderr, "host status: the status reader had no answer within %ld s\n", request.waitSeconds);
        // A timeout ends here, before any status or web link is printed, and also skips the jobs
        // and the watch cycles.
        return kExitSilent;
    }
    // The answer reaches the model through the window.
    PumpUntil(*status, [&] {
        // Waits at most 5 s for the connection option to leave 5001. The result is not checked, so
        // printing goes ahead with whatever the model holds by then.
        return services.GetOptionFeature(PathOf(ids::kDeviceConnection)).GetValue().GetValueEnum() != 5001;
    }, 5000);
    PrintDeviceStatus(*status, services);
    PrintWebLinks(services);
    // The web-service reader's answer is all or nothing: a refused or
    // unreadable one leaves nothing to show.
    if (dynamic_cast<DeviceStatusKBDS*>(status) != nullptr && !status->GetLastUpdateSucceeded()) {
        std::fprintf(stderr, "host status: the device gave no usable status answer to its web-service query "
                             "(refused, or not a device's answer)\n");
        return kExitSilent;
    }
    // This wait's result is not checked either: if no job download ends in time, the line still
    // prints with the current list sizes, such as 0 active, 0 completed.
    if (request.jobs && device.GetJobStatusReader() != nullptr) {
        JobStatus& jobs = *device.GetJobStatusReader();
        PumpUntil(jobs, [&] { return jobs.GetDownloadsEnded() > 0; }, waitMs);
        std::printf("jobs:         %zu active, %zu completed\n", jobs.GetActiveJobs().size(),
                    jobs.GetCompletedJobs().size());
    }
    for (long i = 0; i < request.watch; ++i) {
        // Taking the count afresh makes the next wait require a further download; with the old
        // value the predicate would be true at once.
        seen = status->GetDownloadsEnded();
        // The time allowed covers the pause between refreshes plus the answer itself: a 10 s wait
        // and a refresh interval of 5000 give 10000 + 5000 + 500 = 15500. A timeout ends the
        // watch, and the exit code stays 0 because the first answer did arrive.
        if (!PumpUntil(*status, [&] { return status->GetDownloadsEnded() > seen; },
                  waitMs + device.GetRefreshInterval() + 500))
            break;
        // The predicate is never true, so this pumps for the full 600 ms and gives the new answer
        // time to reach the model before it is printed. The connection test used for the first
        // answer would not help, as that option has normally left 5001 already.
        PumpUntil(*status, [] { return false; }, 600);
        std::printf("--\n");
        PrintDeviceStatus(*status, services);
    }
    return kExitAnswered;
}

}  // namespace host
