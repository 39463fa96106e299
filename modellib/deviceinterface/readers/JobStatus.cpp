#include "modellib/deviceinterface/readers/JobStatus.h"

#include <cmath>
#include <ctime>
#include <new>
#include <string>

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/TransactionRef.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/readers/DeviceNames.h"
#include "modellib/deviceinterface/readers/DeviceQuery.h"
#include "modellib/deviceinterface/readers/SnmpWalk.h"
#include "netio/http/KHttp.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/SimpleOID.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KDateTime.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtcTime.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/RegistryKey.h"
#include "toolbox/persist/XmlDom.h"

using namespace DataModelIds;

namespace {

constexpr int32_t kUnspecified = 5001;
constexpr int32_t kStateThree = 10100, kStateNine = 8359;
constexpr int kWalkStepCap = 512;
const char16_t* const kJobColumn = u"1.3.6.1.4.1.908.8.59.6.1.1.5";
const char16_t* const kHrDeviceType = u"1.3.6.1.2.1.25.3.2.1.2";
const char16_t* const kHrDevicePrinter = u"1.3.6.1.2.1.25.3.1.5";
const char16_t* const kCancelSet = u"1.3.6.1.4.1.908.8.76.3.2.1.1";
const char16_t* const kCancelResult = u"1.3.6.1.4.1.908.8.76.3.2.1.2";
const char16_t* const kGetJobsAttributes =
    u"date-time-at-creation,date-time-at-completed,job-copies,job-id,job-id-from-client,job-name,"
    u"job-originating-user-name,job-state,job-state-reasons,job-uri,job-state-message,job-message-from-operator";

FeatureId F(int f) { return FeatureId(static_cast<tagFeatureEnum>(f)); }
ValueId V(int32_t v) { return ValueId(static_cast<tagValueEnum>(v)); }

CKString Encoded(CKString text)
{
    KHttp::UnderscoreEncodeStringForUseAsUrlParameter(text);
    return text;
}

CKString DecimalText(int64_t n) { return CKString::FromUtf8(std::to_string(n)); }

bool Has(const ByteBuffer& bytes, const char* text)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).find(text) !=
           std::string_view::npos;
}

// A state reason named by the device: its value of job-state-reasons; a
// name the vocabulary lacks counts as job-state "3".
int32_t ReasonOf(const CKString& name)
{
    const int32_t value = DeviceNames::FindVocabularyValue(868, name);
    return value == kUnspecified ? kStateThree : value;
}

// Whole seconds since 1970 as "%Y-%m-%dT%H:%M:%S" (UTC); empty for none.
CKString TimeOf(const CKString& seconds)
{
    const std::string text = seconds.ToUtf8();
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || v < 0 || v > 253402300799LL)
        return CKString();
    const std::time_t t = static_cast<std::time_t>(v);
    struct tm fields {};
    if (!gmtime_r(&t, &fields))
        return CKString();
    return KDateTime(fields).FormatTime(CKString(u"%Y-%m-%dT%H:%M:%S"));
}

CKString Child(const XmlDomNode& job, const char16_t* name)
{
    XmlDomNodePtr node = job.FindNamedChildElementNode(CKString(name));
    return node ? node->GetTextValue().Left(255) : CKString();
}

template <class Each>
bool ParsePage(const ByteBuffer& page, const char16_t* list, const char* marker, Each each)
{
    if (page.empty() || !Has(page, marker))
        return false;
    MicrosoftXmlParser parser(CKString(u"JobStatus"), false);
    if (!parser.parse(page))
        return false;
    const std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    const XmlDomElement root = document->getDocumentElement();
    if (!root.isValid())
        return false;
    XmlDomNodePtr jobs = root.getNodeName() == list ? XmlDomNodePtr(root) : root.FindNamedChildElementNodeRecursive(CKString(list), 0);
    if (!jobs)
        return false;
    for (XmlDomNode child = jobs->getFirstChild(); child.isValid(); child = child.getNextSibling())
        if (child.isElement() && child.getNodeName() == u"job")
            each(child);
    return true;
}

bool AllowsOtherUsersJobs()
{
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(u"Software\\Kovra\\utility\\bidi"),
                                         plat::KEY_READ))
            return key.GetLongValue(CKString(u"AllowCancelOfOtherUsersJobs"), 0) == 1;
    } catch (const KovraException&) {
    }
    return false;
}

}  // namespace

JobStatus::JobStatus(const CKString& readCommunity, const CKString& writeCommunity)
    : ThreadedBidi(EVENT_UPDATE_JOB_STATUS_DATA, DATA_MODEL_CONNECTED, CKString(u"KJobStatus"), 1, 600),
      m_readCommunity(readCommunity), m_writeCommunity(writeCommunity)
{
}

JobStatus::~JobStatus() { ShutDownThreads(); }

void JobStatus::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    m_registeredObservers = &observers;
}

void JobStatus::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_integrator = &integrator;
    m_capabilitiesIntegrator = &integrator.GetCapabilitiesIntegrator();
}

void JobStatus::UpdateCurrentSettings(FeatureServices& services)
{
    UpdateDataModel(m_registeredObservers, &services, m_capabilitiesIntegrator);
}

JobStatus::TrackingFacts JobStatus::ReadTrackingFacts()
{
    const ProductFacts p = ReadProductFacts();
    TrackingFacts facts;
    facts.kbds = !p.kbdsSupport.IsBlank();
    facts.controllerFamily = p.controllerFamily;
    facts.platformVersion = p.platformVersion;
    facts.productId = p.productId;
    facts.productId.Trim();
    return facts;
}

bool JobStatus::DoesPrinterTrackJobs(const TrackingFacts& facts)
{
    if (facts.kbds)
        return true;
    switch (facts.controllerFamily) {
    case 8430:
        return facts.platformVersion >= 3;
    case 8431:
    case 8433:
    case 8434: {
        static const char16_t* const kUntracked[] = {u"5004", u"BKNL", u"2764", u"RZKE", u"RSKL", u"2964", u"RHLK",
                                                     u"5244", u"5544", u"PH50", u"PTQF", u"PT04", u"PTEB", u"SIWW"};
        for (const char16_t* id : kUntracked)
            if (facts.productId == id)
                return false;
        return true;
    }
    default:
        return false;
    }
}

bool JobStatus::DoesPrinterTrackJobs()
{
    void* printer = GetPrinterHandle();
    if (!printer || printer == reinterpret_cast<void*>(intptr_t(-1)))
        return false;
    return DoesPrinterTrackJobs(ReadTrackingFacts());
}

bool JobStatus::ProceedWithBidi()
{
    ClearStale();
    return DoesPrinterTrackJobs();
}

bool JobStatus::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this]() -> uint32_t {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_THREAD_JOB_STATUS_DOWNLOAD, __FILE__,
                                                                   u"RunJobStatusDownload", __LINE__, false,
                                                                   CKString()));
        try {
            if (!ApplyThreadToken(u"RunJobStatusDownload"))
                return 1;
            DownloadJobs();
            return 0;
        } catch (const std::bad_alloc& e) {
            ReportDownloadException(&e, u"RunJobStatusDownload");
        } catch (const std::exception& e) {
            ReportDownloadException(&e, u"RunJobStatusDownload");
        } catch (...) {
            ReportDownloadException(nullptr, u"RunJobStatusDownload");
        }
        return 1;
    });
}

CKString JobStatus::Language() { return TextResourceLoader::GetCurrentLanguage(); }

void JobStatus::DownloadJobs()
{
    const TrackingFacts facts = ReadTrackingFacts();
    if (facts.kbds) {
        SetBidiSuccess(GetKBDSJobStatus());
        return;
    }
    std::vector<_ActiveJob> active;
    std::vector<_CompletedJob> completed;
    bool ok = false;
    switch (facts.controllerFamily) {
    case 8430:
        if (facts.platformVersion < 3.7)
            return;
        ok = GetZandrelJobStatus(active, completed);
        break;
    case 8431:
    case 8434:
        ok = GetSnmpJobStatus(false, active, completed);
        break;
    case 8433:
        ok = GetSnmpJobStatus(true, active, completed);
        break;
    default: {
        OwnedCriticalResource hold(GetLock());
        m_updatePending = false;
        return;
    }
    }
    if (!ok)
        return;
    if (active.size() > kActiveLimit)
        active.resize(kActiveLimit);
    if (completed.size() > kCompletedLimit)
        completed.resize(kCompletedLimit);
    OwnedCriticalResource hold(GetLock());
    if (active != m_active || completed != m_completed)
        m_updatePending = true;
    if (m_updatePending) {
        m_active.swap(active);
        m_completed.swap(completed);
    }
    SetBidiSuccess(true);
}

bool JobStatus::GetKBDSJobStatus()
{
    CKString domain;
    User::GetCurrentUsersDomain(domain);
    CKString path;
    path.Format(u"get-jobs?attributes-charset=utf-8&attributes-natural-language=%s&which-jobs=all"
                u"&job-originating-user-name=%s&job-originating-user-domain=%s&my-jobs=false&limit=50"
                u"&requested-attributes=%s",
                Encoded(Language()).c_str(), Encoded(CKString()).c_str(), Encoded(domain).c_str(), kGetJobsAttributes);
    ByteBuffer reply;
    if (!DeviceQuery::Fetch(GetStopEvent(), GetPort(), path, false, reply) || !Has(reply, "<GetPrintJobsResponse"))
        return false;
    OwnedCriticalResource hold(GetLock());
    if (reply.size() != m_kbdsReply.size() ||
        DeviceQuery::StripCreationTime(reply) != DeviceQuery::StripCreationTime(m_kbdsReply)) {
        m_kbdsReply = std::move(reply);
        m_updatePending = true;
    }
    return true;
}

bool JobStatus::ParseZandrelCompletedJobs(const ByteBuffer& page, std::vector<_CompletedJob>& jobs)
{
    return ParsePage(page, u"completedJobs", "<completedJobs>", [&](const XmlDomNode& node) {
        if (jobs.size() >= kCompletedLimit)
            return;
        _CompletedJob job;
        job.clientJobId = Child(node, u"clientjobID");
        job.name = Child(node, u"jobName");
        job.owner = Child(node, u"jobOwner");
        const CKString reason = Child(node, u"completionReason");
        if (!reason.IsEmpty())
            job.stateReason = ReasonOf(reason);
        job.completionTime = TimeOf(Child(node, u"completionTime"));
        jobs.push_back(job);
    });
}

bool JobStatus::ParseZandrelActiveJobs(const ByteBuffer& page, std::vector<_ActiveJob>& jobs)
{
    return ParsePage(page, u"activeJobs", "<activeJobs>", [&](const XmlDomNode& node) {
        if (jobs.size() >= kActiveLimit)
            return;
        _ActiveJob job;
        job.clientJobId = Child(node, u"clientjobID");
        job.name = Child(node, u"jobName");
        job.owner = Child(node, u"jobOwner");
        const CKString reason = Child(node, u"activeReason");
        if (!reason.IsEmpty())
            job.stateReason = ReasonOf(reason);
        job.submissionTime = TimeOf(Child(node, u"submissionTime"));
        job.copies = static_cast<int32_t>(std::strtol(Child(node, u"copies").ToUtf8().c_str(), nullptr, 10));
        job.deviceJobKey = Child(node, u"jobID").Left(64);
        jobs.push_back(job);
    });
}

bool JobStatus::GetZandrelJobStatus(std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& completed)
{
    auto fetch = [&](const char16_t* path, ByteBuffer& page) {
        KHttp http(GetStopEvent(), 5000, KHttp::ProgressCallback());
        http.SetMaximumResponseSize(DeviceQuery::kMaximumAnswerSize);
        return http.DownloadHttpContent(GetPort(), CKString(path), page, true, nullptr, nullptr) && !page.empty();
    };
    ByteBuffer page;
    if (!fetch(u"device.xml?completedjobstatus=1&joblimit=20", page) || !ParseZandrelCompletedJobs(page, completed))
        return false;
    page.clear();
    if (!fetch(u"device.xml?activejobstatus=1", page))
        return true;  // no active page: no active jobs
    return ParseZandrelActiveJobs(page, active);
}

bool JobStatus::GetSnmpJobStatus(bool vonta, std::vector<_ActiveJob>& active, std::vector<_CompletedJob>& completed)
{
    CSNMPTransaction snmp(GetStopEvent());
    if (!m_readCommunity.IsEmpty()) {
        const std::string c = m_readCommunity.ToUtf8();
        snmp.initialize(c.c_str(), c.c_str());
    }
    // 1. The printer's row of the device table.
    int32_t deviceRow = -1;
    SnmpWalk::Walk(snmp, GetPort(), CKString(kHrDeviceType), CKString(kHrDeviceType), GetStopEvent(), kWalkStepCap,
                   [&](const SimpleOID& answer) {
                       if (answer.GetValue() != kHrDevicePrinter)
                           return true;
                       deviceRow = SnmpWalk::LastComponent(answer.GetOID());
                       return false;
                   });
    if (deviceRow < 0)
        return false;
    // 2. The job rows.
    const std::vector<uint32_t> column = SnmpWalk::Components(CKString(kJobColumn));
    struct Row {
        uint32_t set;
        CKString suffix;  // everything after the column
        CKString key;
    };
    std::vector<Row> rows;
    SnmpWalk::Walk(snmp, GetPort(), CKString(kJobColumn), CKString(kJobColumn), GetStopEvent(), kWalkStepCap,
                   [&](const SimpleOID& answer) {
                       const std::vector<uint32_t> c = SnmpWalk::Components(answer.GetOID());
                       if (c.size() < column.size() + 3)
                           return true;
                       Row row;
                       row.set = c[column.size()];
                       std::string suffix, key;
                       bool afterMark = false;
                       for (size_t i = column.size(); i < c.size(); ++i) {
                           const std::string n = std::to_string(c[i]);
                           suffix += "." + n;
                           if (!vonta && !afterMark && i >= column.size() + 2 && c[i] == 58) {
                               afterMark = true;
                               continue;
                           }
                           if (afterMark)
                               key += (key.empty() ? "" : ".") + n;
                       }
                       if (!vonta && !afterMark)
                           return true;
                       if (vonta)
                           key = std::to_string(c.back());
                       row.suffix = CKString::FromUtf8(suffix);
                       row.key = CKString::FromUtf8(key);
                       rows.push_back(row);
                       return rows.size() < kActiveLimit + kCompletedLimit;
                   });
    auto text = [&](const char16_t* base, const CKString& suffix) {
        SimpleOID r(CKString(base) + suffix);
        return snmp.ExecuteOneOID(GetPort(), &r) == 1 ? r : SimpleOID();
    };
    for (const Row& row : rows) {
        if (StopRequested())
            return false;
        const CKString name = text(u"1.3.6.1.4.1.908.8.59.6.1.1.4", row.suffix).GetValue().Left(255);
        const CKString owner = text(u"1.3.6.1.4.1.908.8.59.6.1.1.6", row.suffix).GetValue().Left(255);
        const int32_t copies = text(u"1.3.6.1.4.1.908.8.59.6.1.1.9", row.suffix).integer;
        const int32_t code = text(u"1.3.6.1.4.1.908.8.59.6.1.1.10", row.suffix).integer;
        const CKString client = text(u"1.3.6.1.4.1.908.8.59.10.1.1.4", row.suffix).GetValue().Left(64);
        auto when = [&](const char16_t* base) {
            const SimpleOID r = text(base, row.suffix);
            uint8_t octets[16] = {};
            const size_t n = std::min<size_t>(r.length, 16);
            for (size_t i = 0; i < n; ++i)
                octets[i] = static_cast<uint8_t>(r.value[i]);
            return ConvertSNMPDateAndTimeToString(octets, n);
        };
        int32_t state = GetJobStateFromDeviceCode(code);
        if (state == 0)
            state = kUnspecified;
        if (name.IsEmpty() && owner.IsEmpty() && state == kUnspecified)
            continue;
        if (row.set == 2) {
            _CompletedJob job{client, name, owner, state, when(u"1.3.6.1.4.1.908.8.59.16.1.1.7")};
            completed.push_back(job);
        } else {
            _ActiveJob job{client, name, owner, state, copies, when(u"1.3.6.1.4.1.908.8.59.10.1.1.10"), row.key};
            active.push_back(job);
        }
    }
    return true;
}

std::vector<_ActiveJob> JobStatus::GetActiveJobs()
{
    OwnedCriticalResource hold(GetLock());
    return m_active;
}

std::vector<_CompletedJob> JobStatus::GetCompletedJobs()
{
    OwnedCriticalResource hold(GetLock());
    return m_completed;
}

int32_t JobStatus::GetKBDSJobStatus(int32_t reason)
{
    switch (reason) {
    case 8343: case 8349: case 10195: case 10196: case 10198: case 10199:
    case 10200: case 10201: case 10202: case 10203: case 10204: case 10207:
        return 8354;
    case 8351: case 10192: case 10193: case 10194:
        return 8355;
    case 8344:
        return 8357;
    case 8347: case 10206:
        return 8358;
    case 8348: case 10197: case 10205:
        return 8359;
    default:
        return reason;
    }
}

bool JobStatus::UpdateDataModelWithBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    if (!m_updatePending)
        return true;
    FeatureServices* services = GetFeatureServices();
    if (!services)
        return true;
    if (ReadTrackingFacts().kbds && !m_kbdsReply.empty()) {
        if (m_integrator)
            m_integrator->ImportKsdfDocument(m_kbdsReply, {}, V(kUnspecified),
                                             AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                             AttributeTranslator::E_ACTION_REPLACE);
        const FeatureIdWithContext uri{F(622)};
        if (services->IsFeatureSupported(uri, true))
            m_printerUri = services->GetOptionFeature(uri).GetValue().GetAsCpssString();
        m_updatePending = false;
        return true;
    }
    std::unique_ptr<TransactionRef> transaction = services->GetOpenTransactionRef();
    services->BeginMassSet();
    try {
        const ListOfValuesRef list = services->GetListOfValues(FeatureIdWithContext(F(866)));
        list.DeleteAllItems();
        int32_t position = 0;
        for (const _ActiveJob& job : m_active) {
            const ListOfFeaturesRef item = list.CreateListOfFeatures();
            item.GetStringFeature(F(78)).SetValue(job.name);
            item.GetStringFeature(F(278)).SetValue(job.owner);
            item.GetIntegerFeature(F(281)).SetValue(job.copies);
            item.GetIntegerFeature(F(867)).SetValue(position++);
            item.GetOptionFeature(F(279)).SetValue(V(GetKBDSJobStatus(job.stateReason)), true, false);
            item.GetStringFeature(F(716)).SetValue(job.clientJobId);
            UtcTime time;
            if (!job.submissionTime.IsBlank() && time.SetWithIso8601String(job.submissionTime, true))
                item.GetDateTimeFeature(F(836)).SetValue(time);
        }
        for (const _CompletedJob& job : m_completed) {
            const ListOfFeaturesRef item = list.CreateListOfFeatures();
            const double id = std::strtod(job.clientJobId.ToUtf8().c_str(), nullptr);
            item.GetIntegerFeature(F(867)).SetValue(std::isfinite(id) && std::fabs(id) < 2e9
                                                        ? static_cast<int32_t>(std::lround(id))
                                                        : 0);
            item.GetStringFeature(F(78)).SetValue(job.name);
            item.GetStringFeature(F(278)).SetValue(job.owner);
            item.GetOptionFeature(F(279)).SetValue(V(GetKBDSJobStatus(job.stateReason)), true, false);
            item.GetStringFeature(F(716)).SetValue(job.clientJobId);
            UtcTime time;
            if (!job.completionTime.IsBlank() && time.SetWithIso8601String(job.completionTime, true))
                item.GetDateTimeFeature(F(837)).SetValue(time);
        }
    } catch (...) {
        services->EndMassSet();
        throw;
    }
    services->EndMassSet();
    if (transaction)
        transaction->Close(true);
    m_modelActive = m_active;
    m_updatePending = false;
    return true;
}

int32_t JobStatus::TerminateJob(int32_t jobKey)
{
    const TrackingFacts facts = ReadTrackingFacts();
    if (facts.kbds) {
        CKString uri;
        bool reply;
        {
            OwnedCriticalResource hold(GetLock());
            reply = !m_kbdsReply.empty();
            uri = m_printerUri;
        }
        if (reply)
            return TerminateJob_KBDS(uri, DecimalText(jobKey));
    }
    if (facts.controllerFamily != 8431 && facts.controllerFamily != 8433 && facts.controllerFamily != 8434)
        return 0;
    _ActiveJob job;
    {
        // The position the model shows, in the list the model was written from.
        OwnedCriticalResource hold(GetLock());
        if (jobKey < 0 || static_cast<size_t>(jobKey) >= m_modelActive.size())
            return 0;
        job = m_modelActive[static_cast<size_t>(jobKey)];
    }
    if (!AllowsOtherUsersJobs()) {
        CKString user;
        User::GetCurrentUserName(user);
        if (job.owner.CompareNoCase(user) != 0)
            return -1;
    }
    return TerminateJob_SNMP(job.deviceJobKey, facts.controllerFamily == 8433);
}

int32_t JobStatus::TerminateJob_KBDS(const CKString& printerUri, const CKString& jobId)
{
    try {
        CKString user, domain;
        User::GetCurrentUserName(user);
        User::GetCurrentUsersDomain(domain);
        CKString path;
        path.Format(u"cancel-job?attributes-charset=utf-8&attributes-natural-language=%s&printer-uri=%s&job-id=%s"
                    u"&job-originating-user-domain=%s&job-originating-user-name=%s",
                    Encoded(Language()).c_str(), Encoded(printerUri).c_str(), Encoded(jobId).c_str(),
                    Encoded(domain).c_str(), Encoded(user).c_str());
        ByteBuffer reply;
        // No answer is no success.
        if (!DeviceQuery::Fetch(GetStopEvent(), GetPort(), path, false, reply))
            return -1;
        return Has(reply, "<status-code syntax=\"enum\">0x0000</status-code>") ? 0 : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int32_t JobStatus::TerminateJob_SNMP(const CKString& deviceJobKey, bool vonta)
{
    if (!SnmpWalk::IsDigitsAndDots(deviceJobKey))
        return -1;
    CSNMPTransaction get(GetStopEvent()), set(GetStopEvent());
    if (!m_readCommunity.IsEmpty()) {
        const std::string c = m_readCommunity.ToUtf8();
        get.initialize(c.c_str(), c.c_str());
    }
    if (!m_writeCommunity.IsEmpty()) {
        const std::string c = m_writeCommunity.ToUtf8();
        set.initialize(c.c_str(), c.c_str());
    }
    CKString suffix;
    if (vonta) {
        suffix = u".101.8." + deviceJobKey;
    } else {
        SimpleOID next;
        if (get.ExecuteGetNextOID(GetPort(), kJobColumn, &next) != 1)
            return -1;
        const std::vector<uint32_t> column = SnmpWalk::Components(CKString(kJobColumn));
        const std::vector<uint32_t> c = SnmpWalk::Components(next.GetOID());
        if (!SnmpWalk::IsInside(column, c))
            return -1;
        std::string part;
        bool found = false;
        for (size_t i = column.size() + 1; i < c.size(); ++i) {
            if (c[i] == 58 && i > column.size() + 1) {
                found = true;
                break;
            }
            part += (part.empty() ? "" : ".") + std::to_string(c[i]);
        }
        if (!found || part.empty())
            return -1;
        int dots = 0;
        for (char ch : part)
            dots += ch == '.';
        for (char16_t ch : deviceJobKey.View())
            dots += ch == u'.';
        suffix = CKString::FromUtf8(".1." + std::to_string(dots + 2) + "." + part + ".58.") + deviceJobKey;
    }
    SimpleOID cancel(CKString(kCancelSet) + suffix);
    cancel.type = 2;
    cancel.integer = static_cast<int32_t>(kCancelValue);
    cancel.length = 4;
    if (set.ExecuteSetOneOID(GetPort(), &cancel) != 1)
        return -100;
    plat::WaitForAny({GetStopEvent()}, 2000);
    SimpleOID result(CKString(kCancelResult) + suffix);
    if (get.ExecuteOneOID(GetPort(), &result) != 1)
        return -1;
    return result.integer;
}

bool JobStatus::FindZandrelCompletedJob(_CompletedJob& job)
{
    const TrackingFacts facts = ReadTrackingFacts();
    bool empty;
    {
        OwnedCriticalResource hold(GetLock());
        if (facts.platformVersion >= 3.7) {
            for (const _CompletedJob& c : m_completed) {
                if (c.clientJobId.CompareNoCase(job.clientJobId) == 0) {
                    job = c;
                    return true;
                }
            }
        }
        empty = m_completed.empty();
    }
    if (!empty || facts.platformVersion > 3.7 || job.clientJobId.IsEmpty() || job.clientJobId.GetLength() > 48)
        return false;
    std::string oid = "1.3.6.1.4.1.2699.1.1.1.2.1.1.3.48";
    for (char16_t c : job.clientJobId.View())
        oid += "." + std::to_string(static_cast<unsigned>(c));
    CSNMPTransaction snmp(GetStopEvent());
    if (!m_readCommunity.IsEmpty()) {
        const std::string c = m_readCommunity.ToUtf8();
        snmp.initialize(c.c_str(), c.c_str());
    }
    SimpleOID answer(CKString::FromUtf8(oid));
    if (snmp.ExecuteOneOID(GetPort(), &answer) != 1)
        return false;
    job.stateReason = kStateNine;
    return true;
}

bool JobStatus::DoesR58DeviceSupportJobAccounting()
{
    CSNMPTransaction snmp(GetStopEvent());
    if (!m_readCommunity.IsEmpty()) {
        const std::string c = m_readCommunity.ToUtf8();
        snmp.initialize(c.c_str(), c.c_str());
    }
    SimpleOID answer(u"1.3.6.1.4.1.908.8.83.1.1.2.1.7.1");
    return snmp.ExecuteOneOID(GetPort(), &answer) == 1 && answer.type == 3;
}
