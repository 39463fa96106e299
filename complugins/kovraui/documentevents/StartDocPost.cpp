/*
 * Carries out the start-document work of a print job and reports how it went. OnStartDocPost
 * gathers the job identifier, the devmode kept for the device context and the spooler's job record
 * into a StartDocumentJob, then gives it with a PluginStartDocumentSteps to StartDocumentRunner.
 * The steps share a workflow, a product and the watermark and fax features, created when first
 * needed, so a later step works with what an earlier one set up. When the run is not cancelled,
 * the job tracker is started and the banner text printed. CancelJob is a separate path that
 * deletes a job or discards its output.
 */
#include "complugins/kovraui/documentevents/StartDocPost.h"

#include <cstring>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/WorkflowObject.h"
#include "complugins/kovraui/documentevents/DocumentEvents.h"
#include "complugins/kovraui/documentevents/JobSetUp.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"
#include "complugins/verticalfeatures/CACVerticalFeature.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/kovraui/documentevents/SmartCardIdentity.h"
#include "complugins/verticalfeatures/LDAPPrintVerticalFeature.h"
#include "complugins/verticalfeatures/PasscodeRules.h"
#include "complugins/verticalfeatures/PrintWarningVerticalFeature.h"
#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/AttributeBytesId.h"

namespace {
// Feature ids and option values mixed: 943, 36, 960 and 961 are looked up in the devmode, while
// 10221, 7891 and 8620 are values that a lookup is compared with.
constexpr int32_t kHoldForAuthentication = 943, kHoldUserId = 10221, kJobType = 36, kJobTypeSecurePrint = 7891,
                  kSecurePrintOnlyEnabled = 8620, kPasswordOverride = 960, kAccessAndVerification = 961;

}  // namespace

PluginStartDocumentSteps::PluginStartDocumentSteps() = default;
PluginStartDocumentSteps::PluginStartDocumentSteps(WorkflowObject* documentWorkflow)
    : m_pDocumentWorkflow(documentWorkflow) {}
PluginStartDocumentSteps::~PluginStartDocumentSteps() = default;

// The feature stays in the member because Watermark and WriteDevmodeClientJobData use the same
// instance later; a repeated call initializes it again instead of replacing it.
void PluginStartDocumentSteps::PrepareFeatures(StartDocumentJob& job) {
    if (!m_pWatermark)
        m_pWatermark = std::make_unique<WatermarkVerticalFeature>();
    m_pWatermark->Initialize(job.printer, true);
}

// Passes in both cases, so a watermark cannot refuse the job; without PrepareFeatures before it
// nothing is done.
bool PluginStartDocumentSteps::Watermark(StartDocumentJob& job) {
    if (m_pWatermark)
        m_pWatermark->OnStartDoc(job.printer, job.deviceContext, nullptr);
    return true;
}

WorkflowObject& PluginStartDocumentSteps::Workflow(StartDocumentJob& job) {
    // The printer handles must match, because a workflow loaded for another printer would supply
    // that printer's product.
    if (m_pDocumentWorkflow && m_pDocumentWorkflow->IsLoaded() && m_pDocumentWorkflow->GetPrinter() == job.printer)
        return *m_pDocumentWorkflow;
    // Kept from the first call on and not rebuilt when the job's printer differs, so one steps
    // object is meant for the jobs of one printer.
    if (!m_pWorkflow)
        m_pWorkflow = std::make_unique<WorkflowObject>(job.printer);
    return *m_pWorkflow;
}

ProductData& PluginStartDocumentSteps::Product(StartDocumentJob& job) {
    if (!m_pProduct) {
        WorkflowObject& workflow = Workflow(job);
        ProductData* product = workflow.IsLoaded() ? workflow.GetProductDataObj() : nullptr;
        // Holds its own copy of the workflow's data, or an empty product when there is none, so
        // callers get a valid reference that lasts as long as the steps.
        m_pProduct = product ? std::make_unique<ProductData>(*product) : std::make_unique<ProductData>();
    }
    return *m_pProduct;
}

bool PluginStartDocumentSteps::JobAccounting(StartDocumentJob& job) {
    JobAccountingVerticalFeature accounting;
    ProductData& product = Product(job);
    accounting.SetPrinterContext(job.printer, &product, &Workflow(job));
    // Prompts need an interactive process as well as the consent of MayShowPrintTimePrompts, which
    // is not asked at all in a spooler context.
    return accounting.OnStartDoc(job.deviceContext, job.devmode, job.jobId,
                                 job.interactive && MayShowPrintTimePrompts());
}

bool PluginStartDocumentSteps::PrintWarning(StartDocumentJob& job) {
    PrintWarningVerticalFeature warning;
    warning.SetPrinterContext(job.printer, Product(job));
    return warning.OnStartDoc(job.deviceContext, nullptr, job.devmode, job.interactive && MayShowPrintTimePrompts());
}

bool PluginStartDocumentSteps::SmartCard(StartDocumentJob& job, bool& applies, CKString& identity) {
    bool found = false;
    // The operand order matters: the lookup sets `found`, which may be read only afterwards. With
    // the last two swapped, `found` would still be false and the step would never apply.
    applies = job.devmode && !job.devmode->IsAttributeBytesListEmpty() &&
              job.devmode->GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(kAccessAndVerification), &found) &&
              found;
    if (!applies)
        return true;
    CACVerticalFeature card;
    card.SetPrinterContext(job.printer, Product(job));
    // A failed reader check ends the step before any identity is read, so identity and cardDomain
    // stay as they came in.
    if (!card.CheckReaderAtStartDoc(job.deviceContext, nullptr, job.interactive))
        return false;
    return ReadSmartCardUserIdentity(identity, job.cardDomain);
}

bool PluginStartDocumentSteps::SecurePrintApplies(KDevmode* devmode, int32_t securePrintOnly) {
    auto option = [&](int32_t feature) {
        bool found = false;
        const int32_t v = devmode && !devmode->IsAttributeBytesListEmpty()
                              ? devmode->GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(feature), &found)
                              : 0;
        // No devmode, an empty attribute list and an attribute not found all become 0, which
        // equals none of the values compared below.
        return found ? v : 0;
    };
    // Tested first so that it wins over the device setting: 943 at 10221 gives false even when
    // securePrintOnly is 8620.
    if (option(kHoldForAuthentication) == kHoldUserId)
        return false;
    // Needs no devmode: with a null one the lookup above gives 0 and the device setting alone
    // decides.
    if (securePrintOnly == kSecurePrintOnlyEnabled)
        return true;
    return option(kJobType) == kJobTypeSecurePrint;
}

// The devmode alone decides; without one, or with an empty attribute list, LDAP print counts as
// not requested.
bool PluginStartDocumentSteps::IsLdapPrintRequested(StartDocumentJob& job) {
    if (!job.devmode || job.devmode->IsAttributeBytesListEmpty())
        return false;
    bool found = false;
    const bool on = job.devmode->GetBooleanValueFromAttributeBytes(
        AttributeBytesFeatureId(LDAPPrintVerticalFeature::kLdapPrint), &found);
    return found && on;
}

bool PluginStartDocumentSteps::LdapPrint(StartDocumentJob& job) {
    LDAPPrintVerticalFeature ldap;
    ldap.SetPrinterContext(job.printer, &Product(job), nullptr);
    return ldap.OnStartDoc(job.deviceContext, job.jobId, job.devmode, job.interactive && MayShowPrintTimePrompts());
}

bool PluginStartDocumentSteps::SecurePrint(StartDocumentJob& job, CKString& passCode) {
    const ProductData& product = Product(job);
    const int32_t family = product.GetControllerFamily(true);
    // The workflow library keeps no saved data-model information yet: the
    // rules at print time are unconstrained.
    const PasscodeRules rules(nullptr, job.printer);
    // Only the stored pass code is wanted of the user's preferences.
    passCode = UserPreferenceVerticalFeature::ReadSecurePrintPasscode(family, rules);

    Printer printer(job.printer);
    DeviceSettingsManager settings(printer);
    bool found = false;
    const int32_t only = settings.GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(AdvSecurePrintVerticalFeature::kSecurePrintOnly), &found);
    // The stored pass code has been read by now, so it reaches the caller even when secure print
    // does not apply. A device setting that was not found counts as 0.
    if (!SecurePrintApplies(job.devmode, found ? only : 0))
        return true;
    const bool advanced = settings.GetBooleanValueFromAttributeBytes(
        AttributeBytesFeatureId(AdvSecurePrintVerticalFeature::kAdvancedSecurePrint));
    CKString overrideText;
    if (job.devmode && !job.devmode->IsAttributeBytesListEmpty())
        overrideText = job.devmode->GetStringValueFromAttributeBytes(AttributeBytesFeatureId(kPasswordOverride));
    // With advanced secure print off, a stored pass code or an override text is enough and the
    // feature below is not run. With it on, the feature runs even when a pass code is stored. The
    // override text is tested for presence only and is not copied into passCode.
    if (!advanced && (!passCode.IsEmpty() || !overrideText.IsEmpty()))
        return true;
    AdvSecurePrintVerticalFeature securePrint;
    securePrint.SetPrinterContext(job.printer, product, nullptr);
    if (!securePrint.OnStartDoc(job.deviceContext, job.jobId, job.interactive && MayShowPrintTimePrompts()))
        return false;
    // Read a second time because the feature may have changed the stored pass code since the first
    // read.
    passCode = UserPreferenceVerticalFeature::ReadSecurePrintPasscode(family, rules);
    if (passCode.IsEmpty()) {
        // An entered pass code the store would not keep still goes with the job.
        VirtualizedPDevJobDataMgr(job.deviceContext, job.printer, 0u)
            .GetStringValue(StartDocumentRunner::kFieldPassCode, passCode);
    }
    return true;
}

void PluginStartDocumentSteps::WriteDevmodeClientJobData(StartDocumentJob& job, ClientJobDataVerticalFeature& data) {
    if (!job.devmode || !job.devmode->HasOemBlock())
        return;
    // A feature that was not set up contributes an empty path, so PrepareFeatures and SetUpLanFax
    // must have run for their paths to reach the job description.
    const CKString watermarkIni = m_pWatermark ? m_pWatermark->GetWatermarkIniPath() : CKString();
    const CKString faxIni = m_pLanFax ? m_pLanFax->GetFaxWatermarkIniPath() : CKString();
    const CKString faxData = m_pLanFax ? m_pLanFax->GetFaxDataFilePath() : CKString();
    docevents::WriteJobDescription(data, *job.devmode, job.printer, watermarkIni, faxIni, faxData);
}

void PluginStartDocumentSteps::SetUpLanFax(StartDocumentJob& job) {
    // The fax data file stays for the fax step, which cleans it up.
    if (!m_pLanFax)
        m_pLanFax = std::make_unique<LanFaxVerticalFeature>();
    m_pLanFax->SetPrinterContext(job.printer, nullptr, true, true);
    // The returned path is dropped here; WriteDevmodeClientJobData asks the same object for it
    // again.
    m_pLanFax->GetFaxWatermarkIniPath();
}

bool PluginStartDocumentSteps::LanFaxJob(StartDocumentJob& job) {
    // Passes without doing anything unless SetUpLanFax has created the feature.
    if (m_pLanFax)
        m_pLanFax->OnStartDoc(job.printer, job.deviceContext, job.jobId);
    return true;
}

void PluginStartDocumentSteps::LanFaxCleanUp(StartDocumentJob& job) {
    if (!m_pLanFax)
        return;
    std::vector<uint8_t> devmode;
    // Takes the raw bytes from the job's record, since AbortJob wants a buffer and a size, not the
    // KDevmode reader that the job carries. Without a kept devmode it gets null and 0.
    VirtualizedPDevJobDataMgr(job.deviceContext, job.printer, 0u)
        .GetBinaryValue(vertical::item::kDocumentDevmode, devmode);
    m_pLanFax->AbortJob(devmode.empty() ? nullptr : devmode.data(), devmode.size());
}

// A null refusedBy is written as "a step", because a string must not be built from a null pointer.
std::string docevents::DescribeResult(const StartDocumentRunner::Result& result) {
    std::string text;
    for (const auto& [step, passed] : result.steps)
        text += std::string(step) + (passed ? ": passed\n" : ": refused\n");
    if (result.outcome == StartDocumentRunner::Outcome::kPrinted)
        text += "printed\n";
    else
        text += std::string("cancelled by ") + (result.refusedBy ? result.refusedBy : "a step") + "\n";
    return text;
}

namespace {

bool Contains(const std::u16string& text, std::u16string_view part) {
    // The sum is on the left so that a part longer than the text ends the loop at once;
    // subtracting the sizes instead would wrap around. In "NT EMF 1.008" the part "EMF" matches at
    // i = 3.
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (plat::EqualsNoCase(text.substr(i, part.size()), part))
            return true;
    return false;
}

}  // namespace

// There are three ways out. An EMF job is deleted and the deletion recorded; with the XPS flag set
// the job is deleted without a record; otherwise the job stays and its output is marked as
// discarded and redirected to NUL. A job that the spooler does not know skips the first case.
void DocumentEvents::CancelJob(PrinterHandle printer, HDC dc, uint32_t jobId) {
    m_bJobCancelled = true;
    plat::JobInfo info;
    const bool known = plat::GetJob(printer, jobId, 1, info) == plat::ERROR_SUCCESS;
    VirtualizedPDevJobDataMgr record(dc, printer, 0u);
    if (known && Contains(info.dataType, u"EMF")) {
        plat::SetJob(printer, jobId, 0, nullptr, plat::JOB_CONTROL_DELETE);
        record.SetDwordValue(vertical::item::kEmfJobDeleted, 1);
        return;
    }
    if (vertical::ReadPdlFlags(printer) & VirtualizedPDevJobDataMgr::kXpsPdlFlag) {
        plat::SetJob(printer, jobId, 0, nullptr, plat::JOB_CONTROL_DELETE);
        return;
    }
    record.SetDwordValue(vertical::item::kOutputDiscarded, 1);
    record.SetStringValue(vertical::item::kOutputRedirection, CKString(u"NUL"));
}

int32_t DocumentEvents::OnStartDocPost(PrinterHandle printer, HDC dc, uint32_t inSize, const void* in,
                                       uint32_t outSize, void* out) {
    uint32_t jobId = 0;
    // Copied bytewise because the input need not be aligned for a uint32_t; missing or short input
    // leaves the identifier at 0.
    if (in && inSize >= sizeof(jobId))
        std::memcpy(&jobId, in, sizeof(jobId));
    m_uJobId = jobId;
    StartDocumentJob job;
    job.printer = printer;
    job.deviceContext = dc;
    job.jobId = jobId;
    job.interactive = !DriverLoadedContext().IsSpoolerContext();
    job.pdlFlags = vertical::ReadPdlFlags(printer);
    std::vector<uint8_t> devmode;
    VirtualizedPDevJobDataMgr(dc, printer, 0u).GetBinaryValue(vertical::item::kDocumentDevmode, devmode);
    std::unique_ptr<KDevmode> reader;
    // The fixed fields must be complete before a reader is put on the bytes. With anything shorter
    // job.devmode stays null, which the steps handle as a job without attributes. The reader and
    // the vector both have to outlive the run below.
    if (devmode.size() >= plat::DevModeLayout::kFullSize) {
        reader = std::make_unique<KDevmode>(devmode.data(), devmode.size(), true);
        job.devmode = reader.get();
    }
    // A refused step cancels the job as CancelJob does: the data type
    // decides whether the job is deleted. The one read of the job's record
    // serves the steps' client job data and the job tracker as well.
    plat::JobInfo info;
    // Taken before the read: a stamp taken after it could cover a change that the record does not
    // contain.
    const uint64_t stamp = plat::RegChangeStamp();
    const bool known = plat::GetJob(printer, jobId, 2, info) == plat::ERROR_SUCCESS;
    job.spooledAsEmf = known && Contains(info.dataType, u"EMF");
    if (known) {
        // Points at the local variable, so the job must not be used after this function returns.
        job.record = &info;
        job.recordStamp = stamp;
    }
    // The document's workflow may be null or belong to another printer; Workflow falls back to one
    // of its own then.
    PluginStartDocumentSteps steps(m_pWorkflow.get());
    const StartDocumentRunner::Result result = StartDocumentRunner().Run(job, steps);
    if (result.outcome == StartDocumentRunner::Outcome::kCancelled) {
        m_bJobCancelled = true;
    } else {
        // A set-up that went through: the job tracker, then the banner text.
        docevents::StartJobTracker(printer, dc, jobId, job.devmode, &steps.Product(job), job.interactive,
                                   m_bJobCancelled, known ? &info : nullptr);
        docevents::PrintBannerText(printer, dc, jobId, job.devmode);
    }
    if (out && outSize > 0) {
        const std::string text = docevents::DescribeResult(result);
        // The test for outSize > 0 keeps the subtraction from wrapping. With room for 8, 7
        // characters are copied and the terminator goes to index 7.
        const size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
        std::memcpy(out, text.data(), n);
        static_cast<char*>(out)[n] = '\0';
    }
    // The answer is 1 for a cancelled job too; the cancellation shows in m_bJobCancelled and in
    // the text.
    return 1;
}
