/*
 * Takes one print job through its start-document steps and writes the client job data that goes
 * with it. Run passes the same job object to the steps in turn, so what an earlier step changes
 * there is seen by later ones, and the first refusal cancels the job and ends the run. Host name
 * and user domain are read once near the start and reused for several fields. Cancelling either
 * deletes the queue entry or diverts the output, depending on how the job is spooled.
 */
#include "complugins/verticalfeatures/StartDocumentRunner.h"

#include <unistd.h>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/UserNames.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/persist/RegistryKey.h"

StartDocumentSteps::~StartDocumentSteps() = default;

namespace {

bool IsBlank(const CKString& text) {
    for (char16_t c : text.View())
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

}  // namespace

CKString StartDocumentRunner::GetComputerName() {
    char name[256] = {};
    // One byte less than the buffer is offered, so the zeroed last byte still ends a name that
    // fills the rest.
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return CKString();
    return CKString(name);
}

namespace {

// The machine setting, else the domain of the host name given (null: asked
// for when needed).
CKString UserDomainOf(const CKString* knownHost) {
    RegistryKey key;
    if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(u"Software\\Kovra\\PrinterDriver\\V5.0"),
                                     plat::KEY_READ)) {
        const CKString domain = key.GetStringValue(CKString(u"UserDomain"));
        if (!domain.IsEmpty())
            return domain;
    }
    const CKString host = knownHost ? *knownHost : StartDocumentRunner::GetComputerName();
    // A host "pc7.sales.east" has its first dot at 3, so Mid(4) gives "sales.east"; "pc7" has no
    // dot and is returned whole. A failed host name lookup ends as an empty domain.
    const int dot = host.Find(u'.');
    return dot >= 0 ? host.Mid(dot + 1) : host;
}

}  // namespace

CKString StartDocumentRunner::GetUserDomain() { return UserDomainOf(nullptr); }

void StartDocumentRunner::CancelJob(const StartDocumentJob& job) {
    // Either condition alone is enough for deletion from the queue, but only an EMF job also gets
    // the deleted mark in its job data.
    if (job.spooledAsEmf || (job.pdlFlags & VirtualizedPDevJobDataMgr::kXpsPdlFlag)) {
        plat::SetJob(job.printer, job.jobId, 0, nullptr, plat::JOB_CONTROL_DELETE);
        if (job.spooledAsEmf) {
            VirtualizedPDevJobDataMgr data(job.deviceContext, job.printer, job.pdlFlags, 0);
            data.SetDwordValue(vertical::item::kEmfJobDeleted, 1);
        }
        return;
    }
    // Other jobs are not deleted here: they are marked as discarded and their output is pointed at
    // NUL.
    VirtualizedPDevJobDataMgr data(job.deviceContext, job.printer, job.pdlFlags, 0);
    data.SetDwordValue(vertical::item::kOutputDiscarded, 1);
    data.SetStringValue(vertical::item::kOutputRedirection, CKString(u"NUL"));
}

StartDocumentRunner::Result StartDocumentRunner::Run(StartDocumentJob& job, StartDocumentSteps& steps) {
    // The steps ask the driver of the same queue again and again.
    const PrintDriver::OperationScope driverReads(job.printer);
    // The steps' secrets are protected by one key: its file is examined once.
    const DataEncrypter::KeyCheckScope keyCheck;
    // The user's name, asked by several steps: the account file is examined once.
    const plat::UserNameCheckScope nameCheck;
    Result result;
    auto answer = [&](const char* step, bool passed) {
        result.steps.emplace_back(step, passed);
        return passed;
    };
    // The job is cancelled before the fax clean-up runs. The caller gets a copy of the result with
    // the answers recorded so far, including the refusing one.
    auto refuse = [&](const char* step) {
        result.outcome = Outcome::kCancelled;
        result.refusedBy = step;
        CancelJob(job);
        steps.LanFaxCleanUp(job);
        return result;
    };

    // The steps' writers of the job share one read and one write of its
    // client job data, and one read of the PDL flags.
    const StartDocumentJobScope scope(job.printer, job.jobId, job.record, job.recordStamp);
    // The machine's name and the job's domain, asked once for the document.
    const CKString computer = GetComputerName();
    const CKString userDomain = UserDomainOf(&computer);
    steps.PrepareFeatures(job);
    steps.SetUpLanFax(job);
    {
        // The block ends this object's life before the features are initialised again. A blank
        // application name leaves out both the name and the version field, but the user domain is
        // written either way.
        ClientJobDataVerticalFeature data(job.printer, job.deviceContext, job.jobId);
        CKString application, version;
        if (job.devmode)
            job.devmode->GetStringAttribute(kApplicationNameAttribute, application);
        if (!IsBlank(application)) {
            data.SetStringParameter(kFieldApplication, application);
            if (job.devmode)
                job.devmode->GetStringAttribute(kApplicationVersionAttribute, version);
            data.SetStringParameter(kFieldApplicationVersion, version);
        }
        data.SetStringParameter(kFieldUserDomain, userDomain);
        data.CommitAdditions();
    }
    steps.ReinitializeFeatures(job);
    if (steps.IsLdapPrintRequested(job) && !answer("LDAP print", steps.LdapPrint(job)))
        return refuse("LDAP print");
    if (steps.NeedsPrintTimeSettings(job)) {
        if (!answer("print-time settings", steps.ShowPrintTimeSettings(job)))
            return refuse("print-time settings");
        // Asked only after the dialog was accepted; when no dialog is needed, readiness is not
        // checked here.
        if (!answer("LAN fax ready", steps.IsLanFaxJobReady(job))) {
            UiPrompts::Current().MessageBox(nullptr, TextResourceLoader::LoadStringW(kNotReadyText),
                                            TextResourceLoader::LoadStringW(kNotReadyCaption),
                                            UiPrompts::kOk | UiPrompts::kIconWarning);
            return refuse("LAN fax");
        }
    }
    if (!answer("job accounting", steps.JobAccounting(job)))
        return refuse("job accounting");
    if (!answer("LAN fax", steps.LanFaxJob(job)))
        return refuse("LAN fax");
    if (!answer("watermark", steps.Watermark(job)))
        return refuse("watermark");
    if (job.pdlFlags & VirtualizedPDevJobDataMgr::kXpsPdlFlag) {
        ClientJobDataVerticalFeature data(job.printer, job.deviceContext, job.jobId);
        steps.WriteDevmodeClientJobData(job, data);
        data.CommitAdditions();
    }
    if (!answer("print warning", steps.PrintWarning(job)))
        return refuse("print warning");

    // Fields set on this object are committed together after secure print passes; a refusal before
    // that returns without reaching CommitAdditions.
    ClientJobDataVerticalFeature data(job.printer, job.deviceContext, job.jobId);
    bool smartCard = false;
    CKString identity;
    // A card that applies must also deliver an identity: an empty one counts as a refusal even if
    // the step answered true. A failed step is listed even when no card applies.
    const bool cardPassed = steps.SmartCard(job, smartCard, identity) && (!smartCard || !identity.IsEmpty());
    if (smartCard || !cardPassed)
        answer("smart card", cardPassed);
    if (!cardPassed)
        return refuse("smart card");
    if (smartCard)
        data.SetStringParameter(kFieldIdentity, identity);
    data.SetStringParameter(kFieldComputer, computer);
    // The card's domain wins only when a card applies and cardDomain is filled; otherwise this
    // field repeats the user domain already written to field 31.
    data.SetStringParameter(kFieldDomain, smartCard && !job.cardDomain.IsEmpty() ? job.cardDomain : userDomain);
    CKString passCode;
    if (!answer("secure print", steps.SecurePrint(job, passCode)))
        return refuse("secure print");
    data.SetStringParameter(kFieldPassCode, passCode);
    data.CommitAdditions();
    return result;
}
