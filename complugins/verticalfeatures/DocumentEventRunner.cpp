#include "complugins/verticalfeatures/DocumentEventRunner.h"

#include <cstring>
#include <exception>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/WorkflowObject.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/verticalfeatures/AdvSecurePrintVerticalFeature.h"
#include "complugins/verticalfeatures/CACVerticalFeature.h"
#include "complugins/verticalfeatures/PrintWarningVerticalFeature.h"
#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "complugins/verticalfeatures/UserPreferenceVerticalFeature.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "complugins/verticalfeatures/WatermarkVerticalFeature.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/AttributeBytesId.h"

namespace {
constexpr int32_t kHoldForAuthentication = 943, kHoldUserId = 10221, kJobType = 36, kJobTypeSecurePrint = 7891,
                  kSecurePrintOnlyEnabled = 8620, kPasswordOverride = 960, kAccessAndVerification = 961;

}  // namespace

PluginStartDocumentSteps::PluginStartDocumentSteps() = default;
PluginStartDocumentSteps::~PluginStartDocumentSteps() = default;

void PluginStartDocumentSteps::PrepareFeatures(StartDocumentJob& job) {
    if (!m_pWatermark)
        m_pWatermark = std::make_unique<WatermarkVerticalFeature>();
    m_pWatermark->Initialize(job.printer, true);
}

bool PluginStartDocumentSteps::Watermark(StartDocumentJob& job) {
    if (m_pWatermark)
        m_pWatermark->OnStartDoc(job.printer, job.deviceContext, nullptr);
    return true;
}

ProductData& PluginStartDocumentSteps::Product(StartDocumentJob& job) {
    if (!m_pProduct) {
        m_pWorkflow = std::make_unique<WorkflowObject>(job.printer);
        ProductData* product = m_pWorkflow->IsLoaded() ? m_pWorkflow->GetProductDataObj() : nullptr;
        m_pProduct = product ? std::make_unique<ProductData>(*product) : std::make_unique<ProductData>();
    }
    return *m_pProduct;
}

bool PluginStartDocumentSteps::JobAccounting(StartDocumentJob& job) {
    JobAccountingVerticalFeature accounting;
    accounting.SetPrinterContext(job.printer, &Product(job), m_pWorkflow.get());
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
    applies = job.devmode && !job.devmode->IsAttributeBytesListEmpty() &&
              job.devmode->GetBooleanValueFromAttributeBytes(AttributeBytesFeatureId(kAccessAndVerification), &found) &&
              found;
    if (!applies)
        return true;
    CACVerticalFeature card;
    card.SetPrinterContext(job.printer, Product(job));
    if (!card.CheckReaderAtStartDoc(job.deviceContext, nullptr, job.interactive))
        return false;
    identity = CKString();
    return true;
}

bool PluginStartDocumentSteps::SecurePrintApplies(KDevmode* devmode, int32_t securePrintOnly) {
    auto option = [&](int32_t feature) {
        bool found = false;
        const int32_t v = devmode && !devmode->IsAttributeBytesListEmpty()
                              ? devmode->GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(feature), &found)
                              : 0;
        return found ? v : 0;
    };
    if (option(kHoldForAuthentication) == kHoldUserId)
        return false;
    if (securePrintOnly == kSecurePrintOnlyEnabled)
        return true;
    return option(kJobType) == kJobTypeSecurePrint;
}

bool PluginStartDocumentSteps::SecurePrint(StartDocumentJob& job, CKString& passCode) {
    const ProductData& product = Product(job);
    const int32_t family = product.GetControllerFamily(true);
    // The workflow library keeps no saved data-model information yet: the
    // rules at print time are unconstrained.
    const PasscodeRules rules(nullptr, job.printer);
    UserPreferenceVerticalFeature preferences(family);
    passCode = preferences.GetPasscode(rules, false);

    Printer printer(job.printer);
    DeviceSettingsManager settings(printer);
    bool found = false;
    const int32_t only = settings.GetOptionValueFromAttributeBytes(
        AttributeBytesFeatureId(AdvSecurePrintVerticalFeature::kSecurePrintOnly), &found);
    if (!SecurePrintApplies(job.devmode, found ? only : 0))
        return true;
    const bool advanced = settings.GetBooleanValueFromAttributeBytes(
        AttributeBytesFeatureId(AdvSecurePrintVerticalFeature::kAdvancedSecurePrint));
    CKString overrideText;
    if (job.devmode && !job.devmode->IsAttributeBytesListEmpty())
        overrideText = job.devmode->GetStringValueFromAttributeBytes(AttributeBytesFeatureId(kPasswordOverride));
    if (!advanced && (!passCode.IsEmpty() || !overrideText.IsEmpty()))
        return true;
    AdvSecurePrintVerticalFeature securePrint;
    securePrint.SetPrinterContext(job.printer, product, nullptr);
    if (!securePrint.OnStartDoc(job.deviceContext, job.jobId, job.interactive && MayShowPrintTimePrompts()))
        return false;
    passCode = preferences.GetPasscode(rules, true);
    if (passCode.IsEmpty()) {
        // An entered pass code the store would not keep still goes with the job.
        VirtualizedPDevJobDataMgr(job.deviceContext, job.printer, 0u)
            .GetStringValue(StartDocumentRunner::kFieldPassCode, passCode);
    }
    return true;
}

void PluginStartDocumentSteps::SetUpLanFax(StartDocumentJob& job) {
    // The fax data file stays for the fax step, which cleans it up.
    if (!m_pLanFax)
        m_pLanFax = std::make_unique<LanFaxVerticalFeature>();
    m_pLanFax->SetPrinterContext(job.printer, nullptr, true, true);
    m_pLanFax->GetFaxWatermarkIniPath();
}

bool PluginStartDocumentSteps::LanFaxJob(StartDocumentJob& job) {
    if (m_pLanFax)
        m_pLanFax->OnStartDoc(job.printer, job.deviceContext, job.jobId);
    return true;
}

void PluginStartDocumentSteps::LanFaxCleanUp(StartDocumentJob& job) {
    if (!m_pLanFax)
        return;
    std::vector<uint8_t> devmode;
    VirtualizedPDevJobDataMgr(job.deviceContext, job.printer, 0u)
        .GetBinaryValue(vertical::item::kDocumentDevmode, devmode);
    m_pLanFax->AbortJob(devmode.empty() ? nullptr : devmode.data(), devmode.size());
}

namespace {

void Report(const std::exception* e) {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"complugins/kovraui/documentevent"), 0,
                                            CKString(u"KovraUI::DocumentEvent"), nullptr, nullptr, CKString(),
                                            CKString());
}

// Item 1 from the devmode pointer of CREATEDCPOST.
void KeepDocumentDevmode(PrinterHandle printer, HDC dc, uint32_t inSize, const void* in) {
    if (!in || inSize < sizeof(uint8_t*))
        return;
    const uint8_t* devmode = nullptr;
    std::memcpy(&devmode, in, sizeof(devmode));
    if (!devmode)
        return;
    const plat::DevModeView view(const_cast<uint8_t*>(devmode), plat::DevModeLayout::kFullSize);
    const size_t size = view.Word(plat::DevModeLayout::kSize);
    if (size < plat::DevModeLayout::kFullSize)
        return;
    const size_t total = size + view.Word(plat::DevModeLayout::kDriverExtra);
    VirtualizedPDevJobDataMgr(dc, printer, 0u)
        .SetBinaryValue(vertical::item::kDocumentDevmode, ByteBuffer(devmode, total));
}

void DocumentMarkers(PrinterHandle printer, HDC dc, bool start) {
    WatermarkVerticalFeature watermark;
    watermark.Initialize(printer, true);
    LanFaxVerticalFeature fax;
    if (start) {
        watermark.DocumentEvent(printer, dc);
        fax.DocumentEvent(printer, dc);
    } else {
        watermark.ClearJobMarker(printer, dc);
        fax.ClearJobMarker(printer, dc);
    }
}

StartDocumentRunner::Result StartDocumentPost(PrinterHandle printer, HDC dc, uint32_t jobId) {
    StartDocumentJob job;
    job.printer = printer;
    job.deviceContext = dc;
    job.jobId = jobId;
    job.interactive = !DriverLoadedContext().IsSpoolerContext();
    job.pdlFlags = vertical::ReadPdlFlags(printer);
    plat::JobInfo info;
    job.spooledAsEmf = plat::GetJob(printer, jobId, 1, info) == plat::ERROR_SUCCESS &&
                       info.dataType.size() >= 6 && plat::EqualsNoCase(info.dataType.substr(0, 6), u"NT EMF");
    std::vector<uint8_t> devmode;
    VirtualizedPDevJobDataMgr(dc, printer, 0u).GetBinaryValue(vertical::item::kDocumentDevmode, devmode);
    std::unique_ptr<KDevmode> reader;
    if (devmode.size() >= plat::DevModeLayout::kFullSize) {
        reader = std::make_unique<KDevmode>(devmode.data(), devmode.size(), false);
        job.devmode = reader.get();
    }
    PluginStartDocumentSteps steps;
    return StartDocumentRunner().Run(job, steps);
}

}  // namespace

std::string DocumentEventRunner::DescribeResult(const StartDocumentRunner::Result& result) {
    std::string text;
    for (const auto& [step, passed] : result.steps)
        text += std::string(step) + (passed ? ": passed\n" : ": refused\n");
    if (result.outcome == StartDocumentRunner::Outcome::kPrinted)
        text += "printed\n";
    else
        text += std::string("cancelled by ") + (result.refusedBy ? result.refusedBy : "a step") + "\n";
    return text;
}

HRESULT DocumentEventRunner::Run(void* printerArg, void* dcArg, int32_t event, uint32_t inSize, void* in,
                                 uint32_t outSize, void* out, int32_t* result) {
    auto printer = static_cast<PrinterHandle>(printerArg);
    HDC dc = static_cast<HDC>(dcArg);
    auto answer = [&](int32_t value) {
        if (result)
            *result = value;
    };
    if (!Printer::IsValidHandle(printer)) {
        answer(-1);
        return E_FAIL;
    }
    try {
        switch (event) {
        case docevent::kCreateDcPre:
            if (out && outSize >= sizeof(void*))
                std::memset(out, 0, sizeof(void*));
            answer(1);
            break;
        case docevent::kCreateDcPost:
            KeepDocumentDevmode(printer, dc, inSize, in);
            answer(1);
            break;
        case docevent::kStartDoc:
        case docevent::kEndDoc:
            DocumentMarkers(printer, dc, event == docevent::kStartDoc);
            answer(1);
            break;
        case docevent::kStartPage:
        case docevent::kEndPage:
        case docevent::kAbortDoc:
        case docevent::kDeleteDc:
        case docevent::kEndDocPost:
            answer(1);
            break;
        case docevent::kStartDocPost: {
            uint32_t jobId = 0;
            if (in && inSize >= sizeof(jobId))
                std::memcpy(&jobId, in, sizeof(jobId));
            const std::string text = DescribeResult(StartDocumentPost(printer, dc, jobId));
            if (out && outSize > 0) {
                const size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
                std::memcpy(out, text.data(), n);
                static_cast<char*>(out)[n] = '\0';
            }
            answer(1);
            break;
        }
        default:
            answer(0);
            break;
        }
        return S_OK;
    } catch (const std::exception& e) {
        Report(&e);
    } catch (...) {
        Report(nullptr);
    }
    answer(1);
    return E_FAIL;
}
