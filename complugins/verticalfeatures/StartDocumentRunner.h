#pragma once
// StartDocumentRunner: the plug-in's start-document work, run at the
// document event after StartDoc in the GDI and the XPS path. It runs the
// vertical features' start-document steps in their fixed order; a step that
// answers false stops the job, which is then cancelled.
//
// The order (each numbered step is one or more slots of StartDocumentSteps):
//   1 device capabilities up to date, the watermark feature made
//   2 the LAN-fax feature set up when the product has fax or the workflow
//     type is 2
//   3 the client job data of the application (fields 33, 34, 31), committed
//   4 the features' initialisers again; LDAP print when the device asks
//   5 the LAN-fax check: the print-time settings dialog, then a job still
//     not ready is refused with a message
//   6 job accounting; when it passes, the LAN-fax job and the watermark;
//     for XPS the devmode's client job data
//   7 print warning; when it passes the smart card (field 45), fields 46
//     and 47, then secure print and field 30, committed
//   8 on a refusal: the job is cancelled and the LAN-fax feature cleans up
//
// A feature fills its slot by overriding it in its StartDocumentSteps
// subclass; a slot that is not overridden passes. The gates of item 11
// (VerticalFeature.h) are the steps' own.

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class KDevmode;
class ClientJobDataVerticalFeature;
namespace plat {
struct JobInfo;
}

struct StartDocumentJob {
    PrinterHandle printer = nullptr;
    HDC deviceContext = nullptr;
    uint32_t jobId = 0;
    bool interactive = false;      // the process may prompt
    uint64_t pdlFlags = 0;
    bool spooledAsEmf = false;
    KDevmode* devmode = nullptr;   // the document's devmode (item 1), may be null
    // The job's level-2 record when the caller read it, and the registry's
    // change stamp taken before that read (0: unknown).
    const plat::JobInfo* record = nullptr;
    uint64_t recordStamp = 0;
    CKString cardDomain;           // the smart card's domain (field 47) when the step read one
};

class StartDocumentSteps {
public:
    virtual ~StartDocumentSteps();

    // 1, 2.
    virtual void PrepareFeatures(StartDocumentJob& job) { (void)job; }
    virtual void SetUpLanFax(StartDocumentJob& job) { (void)job; }
    // 4.
    virtual void ReinitializeFeatures(StartDocumentJob& job) { (void)job; }
    virtual bool IsLdapPrintRequested(StartDocumentJob& job) { (void)job; return false; }
    virtual bool LdapPrint(StartDocumentJob& job) { (void)job; return true; }
    // 5: whether the print-time settings dialog is needed, the dialog
    // (false: cancelled), and whether the fax job is ready after it.
    virtual bool NeedsPrintTimeSettings(StartDocumentJob& job) { (void)job; return false; }
    virtual bool ShowPrintTimeSettings(StartDocumentJob& job) { (void)job; return true; }
    virtual bool IsLanFaxJobReady(StartDocumentJob& job) { (void)job; return true; }
    // 6.
    virtual bool JobAccounting(StartDocumentJob& job) { (void)job; return true; }
    virtual bool LanFaxJob(StartDocumentJob& job) { (void)job; return true; }
    virtual bool Watermark(StartDocumentJob& job) { (void)job; return true; }
    virtual void WriteDevmodeClientJobData(StartDocumentJob& job, ClientJobDataVerticalFeature& data) {
        (void)job;
        (void)data;
    }
    // 7: the smart-card step fills the identity (field 45) when it applies.
    virtual bool PrintWarning(StartDocumentJob& job) { (void)job; return true; }
    virtual bool SmartCard(StartDocumentJob& job, bool& applies, CKString& identity) {
        (void)job;
        (void)identity;
        applies = false;
        return true;
    }
    // Secure print: the pass code for field 30 (empty when none).
    virtual bool SecurePrint(StartDocumentJob& job, CKString& passCode) {
        (void)job;
        (void)passCode;
        return true;
    }
    // 8.
    virtual void LanFaxCleanUp(StartDocumentJob& job) { (void)job; }
};

class StartDocumentRunner {
public:
    // Text and caption of the message a fax job that is not ready gets.
    static constexpr uint32_t kNotReadyText = 3858;
    static constexpr uint32_t kNotReadyCaption = 3505;
    // Client job data fields written here.
    static constexpr uint32_t kFieldPassCode = 30, kFieldUserDomain = 31, kFieldApplication = 33,
                              kFieldApplicationVersion = 34, kFieldIdentity = 45, kFieldComputer = 46,
                              kFieldDomain = 47;
    // The devmode attributes with the printing application's name and version.
    static constexpr uint16_t kApplicationNameAttribute = 2, kApplicationVersionAttribute = 3;

    enum class Outcome { kPrinted, kCancelled };
    struct Result {
        Outcome outcome = Outcome::kPrinted;
        const char* refusedBy = nullptr;  // the step that refused
        // The steps that answered, in order, with their answers (a smart
        // card that does not apply is not listed).
        std::vector<std::pair<const char*, bool>> steps;
    };

    Result Run(StartDocumentJob& job, StartDocumentSteps& steps);

    // Stops the job's output: an EMF or XPS job is deleted from the queue,
    // any other goes nowhere.
    static void CancelJob(const StartDocumentJob& job);

    // The domain the job is printed from: the machine setting "UserDomain"
    // of the driver's key, else the part of the host name after its first
    // dot, else the host name.
    static CKString GetUserDomain();
    static CKString GetComputerName();
};
