#include "modellib/deviceinterface/readers/PrintWith.h"

#include "modellib/deviceinterface/readers/ReaderHelpers.h"
#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/readers/ThreadedBidi.h"
#include "netio/http/KHttp.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"

using namespace DataModelIds;

namespace {

const auto Path = readers::FeaturePath;
const auto Has = readers::HasText;

enum : int {
    kJobType = 36,
    kDeviceConnection = 421,
    kInstallableOptionsActualCol = 926,
    kHardDriveActual = 270,
    kPrintWithSavedJobs = 636,
    kPersonalSavedJobs = 461,
    kSharedSavedJobs = 462,
    kSavedJobKey = 464,
    kPassCode = 2156,
    kLoginName = 441,
    kBidiAddress = 257,
};
constexpr int32_t kPrintWithValue = 7901, kConnected = 8201, kConnectedWithData = 8202, kInstalled = 7859;
constexpr int kSettingsInstance = 23002, kChangeFilter = 22003, kChangePriority = 26007;
constexpr int kUpdatePrintWithJobsEvent = 21110;

FeatureId F(int f) { return FeatureId(static_cast<tagFeatureEnum>(f)); }

}  // namespace

PrintWith::~PrintWith() = default;

void PrintWith::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_capabilities = &integrator.GetCapabilitiesIntegrator();
    if (!m_capabilities->IsSupported(Path({kPrintWithSavedJobs}), false, false))
        return;
    m_capabilities->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                         std::vector<FeatureId>{F(kPersonalSavedJobs), F(kSharedSavedJobs)},
                                                         true);
    m_capabilities->AddListOfFeaturesSupportedCapability(Path({kPersonalSavedJobs}), F(kSavedJobKey), true);
    m_capabilities->AddListOfFeaturesSupportedCapability(Path({kSharedSavedJobs}), F(kSavedJobKey), true);
}

void PrintWith::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    m_observers = &observers;
    const SettingsInstanceId instance(static_cast<SettingsEnum>(kSettingsInstance));
    const FeatureChangeId change(static_cast<FeatureChangeEnum>(kChangeFilter));
    observers.RegisterObserver(*this, instance, Path({kDeviceConnection}), change, kChangePriority);
    observers.RegisterObserver(*this, instance, Path({kInstallableOptionsActualCol, kHardDriveActual}), change,
                               kChangePriority);
}

void PrintWith::UpdateCurrentSettings(FeatureServices& services)
{
    m_featureServices = &services;
    const std::unique_ptr<OptionCapability> caps = services.GetOptionFeature(Path({kJobType})).GetOptionCapabilities();
    m_printWithSupported = caps && caps->ValueIsSupported(ValueId(static_cast<tagValueEnum>(kPrintWithValue)));
    if (m_printWithSupported && !m_eventRegistered) {
        services.RegisterObserver(*this, EventId(static_cast<EventEnum>(kUpdatePrintWithJobsEvent)),
                                  OBSERVER_PRIORITY_EVENT_DEFAULT);
        m_eventRegistered = true;
    }
}

void PrintWith::ProcessNotification(const INotification& notification, unsigned)
{
    try {
        if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
            bool relevant = false;
            for (const auto& n : bundle->GetNotificationSet()) {
                const auto* change = dynamic_cast<const FeatureChangeNotification*>(n.get());
                if (!change || change->GetSettingsInstanceId() != SettingsInstanceId(static_cast<SettingsEnum>(kSettingsInstance)))
                    continue;
                const int feature = change->GetSettingIdWithContext().GetSetting().GetFeatureEnum();
                relevant = relevant || feature == kDeviceConnection || feature == kHardDriveActual;
            }
            if (relevant && m_printWithSupported)
                UpdateJobTypeValues();
            return;
        }
        if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
            if (event->GetEventId().GetEventEnum() == kUpdatePrintWithJobsEvent)
                RefreshStoredJobs();
        }
    } catch (const KovraException&) {
        // Nothing reaches the notifier.
    }
}

void PrintWith::UpdateJobTypeValues()
{
    if (!m_capabilities || !m_featureServices)
        return;
    std::vector<ValueId> values;
    m_capabilities->GetOptions(Path({kJobType}), values);
    const FeatureIdWithContext drive = Path({kInstallableOptionsActualCol, kHardDriveActual});
    const bool installed = !m_capabilities->IsSupported(drive, false, false) ||
                           m_featureServices->GetOptionFeature(drive).GetValue().GetValueEnum() == kInstalled;
    const int32_t connection =
        m_featureServices->GetOptionFeature(Path({kDeviceConnection})).GetValue().GetValueEnum();
    const bool offer = installed && (connection == kConnectedWithData || connection == kConnected);
    const ValueId printWith(static_cast<tagValueEnum>(kPrintWithValue));
    const auto at = std::find(values.begin(), values.end(), printWith);
    if (offer == (at != values.end()))
        return;
    if (offer)
        values.push_back(printWith);
    else
        values.erase(at);
    m_capabilities->AddOptionsCapability(Path({kJobType}), values, false);
}

void PrintWith::RefreshStoredJobs()
{
    if (!m_featureServices || !m_capabilities)
        return;
    ByteBuffer code;
    m_featureServices->GetBytesFeature(Path({kPassCode})).GetValue(code);
    CKString passCode = code.getAsStringValueFromAnsiBuffer();
    if (passCode.IsEmpty())
        passCode = u"EMPTY_CODE_STUB1";
    CKString user, address;
    m_featureServices->GetStringFeature(Path({kLoginName})).GetValue(user);
    m_featureServices->GetStringFeature(Path({kBidiAddress})).GetValue(address);
    if (!Download(address, user, passCode))
        return;
    Publish(m_shared, kSharedSavedJobs);
    Publish(m_personal, kPersonalSavedJobs);
}

void PrintWith::Publish(const std::vector<StoredJob>& jobs, int collection)
{
    const FeatureId key = F(kSavedJobKey);
    const CKString noneKey = TextResourceLoader::LoadStringW(3467), noneText = TextResourceLoader::LoadStringW(1932);
    if (!noneKey.IsEmpty())
        m_capabilities->GetOrCreateValue(key, noneKey, VALUE_ANY, &noneText);
    std::vector<ValueId> values;
    for (const StoredJob& job : jobs) {
        if (job.id.IsEmpty())
            continue;
        const ValueId value = m_capabilities->GetOrCreateValue(key, job.id, VALUE_ANY, &job.name);
        if (value.GetValueEnum() != VALUE_ANY && value.GetValueEnum() != 5001)
            values.push_back(value);
    }
    m_capabilities->AddOptionsCapability(Path({collection, kSavedJobKey}), values, false);
}

bool PrintWith::Download(const CKString& address, const CKString& user, const CKString& passCode)
{
    if (address.IsBlank())
        return false;
    KHttp http(nullptr, ThreadedBidi::GetOwnerWaitMilliseconds(), KHttp::ProgressCallback());
    http.SetMaximumResponseSize(4u * 1024u * 1024u);
    http.SetRequestCarriesSecret(true);
    ByteBuffer answer;
    // The credentials travel over a verified HTTPS connection only.
    if (!http.DownloadHttpContent(address, CKString(u"storedJobs.xml"), answer, true, user.c_str(), passCode.c_str(),
                                  KHttp::HTTP_PROTOCOL_HTTPS))
        return false;
    return ReadStoredJobs(answer);
}

bool PrintWith::ReadStoredJobs(const ByteBuffer& document)
{
    if (!Has(document, "<storedJobs>"))
        return false;
    MicrosoftXmlParser parser(CKString(u"Don't know"), false);
    if (!parser.parse(document))
        return false;
    const std::unique_ptr<XmlDomDocument> dom = parser.getDocument();
    const XmlDomElement root = dom->getDocumentElement();
    if (!root.isValid())
        return false;
    XmlDomNodePtr version = root.FindNamedChildElementNodeRecursive(CKString(u"version"), 0);
    if (!version || version->GetTextValue() != u"0.1")
        return true;
    auto read = [&](const char16_t* list, std::vector<StoredJob>& jobs) {
        jobs.clear();
        XmlDomNodePtr node = root.FindNamedChildElementNodeRecursive(CKString(list), 0);
        if (!node)
            return;
        for (XmlDomNode child = node->getFirstChild(); child.isValid() && jobs.size() < kMaximumJobs;
             child = child.getNextSibling()) {
            if (!child.isElement() || child.getNodeName() != u"job")
                continue;
            StoredJob job;
            if (XmlDomNodePtr name = child.FindNamedChildElementNode(CKString(u"name")))
                job.name = name->GetTextValue().Left(255);
            if (XmlDomNodePtr id = child.FindNamedChildElementNode(CKString(u"id")))
                job.id = id->GetTextValue().Left(255);
            jobs.push_back(job);
        }
    };
    read(u"personalJobs", m_personal);
    read(u"sharedJobs", m_shared);
    return true;
}
