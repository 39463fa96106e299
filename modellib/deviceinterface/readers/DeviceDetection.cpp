#include "modellib/deviceinterface/readers/DeviceDetection.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string_view>

#include "modellib/datamodel/FeatureId.h"
#include "netio/device/PrintingDevice.h"
#include "netio/http/KHttp.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

using namespace DataModelIds;

namespace {

CKString Encoded(CKString text)
{
    KHttp::UnderscoreEncodeStringForUseAsUrlParameter(text);
    return text;
}

CKString JobTrackingProgram()
{
    CKString name(u"KvrJobTracker");
    try {
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(u"Software\\Kovra\\utility\\bidi"),
                                         plat::KEY_READ))
            name = key.GetStringValue(CKString(u"JobTrackingProgram"), name);
    } catch (const KovraException&) {
    }
    return name;
}

// The calling program's file name without its extension.
CKString ApplicationName()
{
    std::string name = program_invocation_short_name ? program_invocation_short_name : "";
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return CKString::FromUtf8(name);
}


}  // namespace

// ---------------------------------------------------------------------------
BasicDeviceDetection::BasicDeviceDetection(const CKString& community)
    : ThreadedBidi(EVENT_ANY, DATA_MODEL_NONE, CKString(u"KBasicDeviceDetection"), kCacheSeed, -1),
      m_community(community)
{
}

BasicDeviceDetection::~BasicDeviceDetection() { ShutDownThreads(); }

bool BasicDeviceDetection::IsDetected()
{
    OwnedCriticalResource hold(GetLock());
    return m_detected;
}

bool BasicDeviceDetection::AnsweredOverSnmp()
{
    OwnedCriticalResource hold(GetLock());
    return m_detected && m_answeredOverSnmp;
}

void BasicDeviceDetection::GetIdentification(CKString& model, CKString& objectId)
{
    OwnedCriticalResource hold(GetLock());
    model = m_model;
    objectId = m_objectId;
}

bool BasicDeviceDetection::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this] {
        return RunDownloadFrame(ECIE_THREAD_BASIC_DEVICE_DETECTION, u"RunBasicDeviceDetection_Thread", [this] {
            if (!ApplyThreadToken(u"RunBasicDeviceDetection_Thread"))
                return;
            const ProductFacts facts = ReadProductFacts();
            CKString product = facts.productId;
            product.Trim();
            const bool http = product != u"PB72" && product != u"PI47" && !facts.kbdsSupport.IsBlank();
            PrintingDevice device(GetPort());
            const bool found = device.GetIdentification(GetPort(), false, false, http, m_community);
            OwnedCriticalResource hold(GetLock());
            m_detected = found;
            m_answeredOverSnmp = device.SysObjectIdAnsweredOverSnmp();
            if (found) {
                m_model = device.GetModel();
                m_objectId = device.GetSysObjectId();
                SetBidiSuccess(true);
            }
        });
    });
}

// ---------------------------------------------------------------------------
DevCapInterface::DevCapInterface()
    : ThreadedBidi(EVENT_ANY, DATA_MODEL_NONE, CKString(u"KDevCapInterface"), kCacheSeed, 600)
{
}

DevCapInterface::~DevCapInterface() { ShutDownThreads(); }

bool DevCapInterface::ProceedWithBidi()
{
    OwnedCriticalResource hold(GetLock());
    try {
        m_path.Empty();
        m_document.clear();
        GetProductData().GetPath(ProductData::eInfoKcap, m_path);
        GetProductData().LoadFile(ProductData::eInfoKcap, m_document);
    } catch (const KovraException&) {
        m_document.clear();
    }
    return false;
}

bool DevCapInterface::GetCapabilityDocument(ByteBuffer& document, CKString& path)
{
    OwnedCriticalResource hold(GetLock());
    document = m_document;
    path = m_path;
    return true;
}

bool DevCapInterface::ProvideCacheDataBytes(ByteBuffer& bytes)
{
    OwnedCriticalResource hold(GetLock());
    bytes = m_document;
    return !bytes.empty();
}

bool DevCapInterface::UnpackCachedDataBytes(ByteBuffer& bytes)
{
    OwnedCriticalResource hold(GetLock());
    if (m_document.empty())
        m_document = bytes;
    return !bytes.empty();
}

// ---------------------------------------------------------------------------
ContextBasedRestrictions::ContextBasedRestrictions()
    : ThreadedBidi(EVENT_ANY, DATA_MODEL_NONE, CKString(u"KContextBasedRestrictions"), kCacheSeed, 120)
{
}

ContextBasedRestrictions::~ContextBasedRestrictions() { ShutDownThreads(); }

bool ContextBasedRestrictions::ProceedWithBidi()
{
    const ProductFacts facts = ReadProductFacts();
    const std::string cbr = facts.cbrSupport.ToUtf8();
    char* end = nullptr;
    const double level = std::strtod(cbr.c_str(), &end);
    if (end != cbr.c_str() && level >= 0.9)
        return true;
    return facts.controllerFamily == 8430 && facts.platformVersion >= 3.7;
}

CKString ContextBasedRestrictions::BuildQuery(bool kbds, const CKString& user, const CKString& application)
{
    const CKString name = Encoded(user);
    CKString query;
    if (!kbds) {
        query.Format(u"device.xml?&cbr=1&username=%s", name.c_str());
        return query;
    }
    const CKString program = Encoded(application);
    if (program.CompareNoCase(Encoded(JobTrackingProgram())) != 0)
        query.Format(u"get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language=en-us"
                     u"&requesting-user-name=%s&user-name=%s&applications=%s",
                     name.c_str(), name.c_str(), program.c_str());
    else
        query.Format(u"get-context-based-restrictions?attributes-charset=utf-8&attributes-natural-language=en-us"
                     u"&requesting-user-name=%s&user-name=%s",
                     name.c_str(), name.c_str());
    return query;
}

bool ContextBasedRestrictions::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this] {
        return RunDownloadFrame(ECIE_THREAD_LOAD_CBRS_FROM_DEVICE, u"LoadCBRsFromDevice", [this] {
            {
                OwnedCriticalResource hold(GetLock());
                m_downloaded = false;
            }
            if (!ApplyThreadToken(u"LoadCBRsFromDevice") || GetPort().IsEmpty())
                return;
            const CKString query =
                BuildQuery(!ReadProductFacts().kbdsSupport.IsBlank(), User::GetUserName(), ApplicationName());
            KHttp http(GetStopEvent(), 3000, KHttp::ProgressCallback());
            http.SetMaximumResponseSize(8u * 1024u * 1024u);
            ByteBuffer answer;
            if (!http.DownloadHttpContent(GetPort(), query, answer, true, nullptr, nullptr))
                return;
            // The unique name of feature 609.
            const std::string name = "context-based-restrictions";
            if (std::string_view(reinterpret_cast<const char*>(answer.data()), answer.size()).find(name) ==
                std::string_view::npos)
                return;
            OwnedCriticalResource hold(GetLock());
            m_downloadedDocument = std::move(answer);
            m_downloaded = true;
            SetBidiSuccess(true);
        });
    });
}

bool ContextBasedRestrictions::GetRestrictions(ByteBuffer& document)
{
    OwnedCriticalResource hold(GetLock());
    document = (m_downloaded && !m_downloadedDocument.empty()) ? m_downloadedDocument : m_cachedDocument;
    return !document.empty();
}

bool ContextBasedRestrictions::ProvideCacheDataBytes(ByteBuffer& bytes)
{
    OwnedCriticalResource hold(GetLock());
    bytes = m_downloadedDocument;
    return !bytes.empty();
}

bool ContextBasedRestrictions::UnpackCachedDataBytes(ByteBuffer& bytes)
{
    OwnedCriticalResource hold(GetLock());
    m_cachedDocument = bytes;
    return !bytes.empty();
}
