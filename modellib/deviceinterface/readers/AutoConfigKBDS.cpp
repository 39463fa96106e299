#include "modellib/deviceinterface/readers/AutoConfigKBDS.h"

#include <new>

#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/readers/DeviceQuery.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace DataModelIds;

const char16_t* const AutoConfigKBDS::kRequestedAttributes =
    u"installable-options-actual-col,web-link-system,web-link-support,web-link-support-branding,"
    u"job-accounting-required,finishing-template-supported";

const char16_t* const DeviceCapabilitiesKBDS::kRequestedAttributes =
    u"color-adjustment-set-supported,undefined-source-gray-text-supported,undefined-source-gray-graphics-supported,"
    u"undefined-source-gray-images-supported,undefined-source-rgb-text-supported,"
    u"undefined-source-rgb-graphics-supported,undefined-source-rgb-images-supported,"
    u"undefined-source-cmyk-text-supported,undefined-source-cmyk-graphics-supported,"
    u"undefined-source-cmyk-images-supported,undefined-spot-color-text-supported,"
    u"undefined-spot-color-graphics-supported,undefined-spot-color-images-supported,"
    u"rendering-intent-text-supported,rendering-intent-graphics-supported,rendering-intent-images-supported";

namespace {

CKString LanguageOf(ModuleHandle module)
{
    if (module)
        TextResourceLoader::Initialize(static_cast<PrinterHandle>(module), false);
    else
        TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
    return TextResourceLoader::GetCurrentLanguage();
}

// One download by the query conventions: the accepted answer without its
// creation time, or empty.
ByteBuffer Download(plat::Event* stop, const CKString& host, const CKString& language, const char16_t* attributes,
                    bool retry, int* attempts)
{
    ByteBuffer answer;
    if (!DeviceQuery::Fetch(stop, host, DeviceQuery::AttributeQuery(language, CKString(attributes)), retry, answer,
                            attempts) ||
        !DeviceQuery::IsDeviceAnswer(answer))
        return ByteBuffer();
    return DeviceQuery::StripCreationTime(answer);
}

void Import(SourceDataIntegratorInterfaces* integrator, const ByteBuffer& document,
            AttributeTranslator::ImportListOfValuesActionEnum action)
{
    if (!integrator || document.empty())
        return;
    integrator->ImportKsdfDocument(document, {}, ValueId(static_cast<tagValueEnum>(5001)),
                                   AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION, action);
}

template <class Body>
uint32_t DownloadFrame(int context, const char16_t* name, Body body,
                       void (*report)(const std::exception*, const char16_t*))
{
    ExecutionContextLifetime frame(
        new BasicExecutionContext(context, __FILE__, name, __LINE__, false, CKString()));
    try {
        body();
        return 0;
    } catch (const std::bad_alloc& e) {
        report(&e, name);
    } catch (const std::exception& e) {
        report(&e, name);
    } catch (...) {
        report(nullptr, name);
    }
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// AutoConfigKBDS
// ---------------------------------------------------------------------------
AutoConfigKBDS::AutoConfigKBDS(ModuleHandle module)
    : ThreadedBidi(EVENT_UPDATE_AUTOCONFIG_DATA, DATA_MODEL_CONNECTED, CKString(u"KBDSCaps"), kCacheSeed, -1),
      m_language(LanguageOf(module))
{
}

AutoConfigKBDS::~AutoConfigKBDS() { ShutDownThreads(); }

bool AutoConfigKBDS::ProceedWithBidi() { return !ReadProductFacts().kbdsSupport.IsBlank(); }

bool AutoConfigKBDS::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this] {
        return DownloadFrame(
            ECIE_THREAD_RUN_AUTO_CONFIG_KBDS, u"RunAutoConfigKBDSDownload",
            [this] {
                if (!ApplyThreadToken(u"RunAutoConfigKBDSDownload"))
                    return;
                int attempts = 0;
                ByteBuffer answer = Download(GetStopEvent(), GetPort(), m_language, kRequestedAttributes,
                                             GetInitializeFlag(), &attempts);
                m_requests += attempts;
                if (answer.empty())
                    return;
                {
                    OwnedCriticalResource hold(GetLock());
                    m_downloaded = std::move(answer);
                }
                SetBidiSuccess(true);
            },
            &ThreadedBidi::ReportDownloadException);
    });
}

ByteBuffer AutoConfigKBDS::GetDownloadedAnswer()
{
    OwnedCriticalResource hold(GetLock());
    return m_downloaded;
}

bool AutoConfigKBDS::UpdateDataModelWithBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    if (m_downloaded.empty() || !m_integrator)
        return false;
    Import(m_integrator, m_downloaded, AttributeTranslator::E_ACTION_REPLACE);
    return true;
}

bool AutoConfigKBDS::UpdateDataModelWithCachedBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    Import(m_integrator, m_cached, AttributeTranslator::E_ACTION_REPLACE);
    return true;
}

bool AutoConfigKBDS::ProvideCacheDataBytes(ByteBuffer& bytes)
{
    {
        OwnedCriticalResource hold(GetLock());
        bytes = m_downloaded;
    }
    InvalidateProviderCachesIfChanged(bytes);
    return true;
}

bool AutoConfigKBDS::UnpackCachedDataBytes(ByteBuffer& bytes)
{
    OwnedCriticalResource hold(GetLock());
    // Only a document of the device's own format is taken from the cache.
    m_cached = DeviceQuery::IsDeviceAnswer(bytes) ? bytes : ByteBuffer();
    return true;
}

void AutoConfigKBDS::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    m_registeredObservers = &observers;
}

void AutoConfigKBDS::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_integrator = &integrator;
    m_capabilitiesIntegrator = &integrator.GetCapabilitiesIntegrator();
}

void AutoConfigKBDS::UpdateCurrentSettings(FeatureServices& services)
{
    UpdateDataModel(m_registeredObservers, &services, m_capabilitiesIntegrator);
}

// ---------------------------------------------------------------------------
// DeviceCapabilitiesKBDS
// ---------------------------------------------------------------------------
DeviceCapabilitiesKBDS::DeviceCapabilitiesKBDS(ModuleHandle module)
    : ThreadedBidi(EVENT_UPDATE_DEV_CAPS_KBDS_DATA, DATA_MODEL_CONNECTED, CKString(u"KBDSDevCaps"), kCacheSeed, -1),
      m_language(LanguageOf(module))
{
}

DeviceCapabilitiesKBDS::~DeviceCapabilitiesKBDS() { ShutDownThreads(); }

bool DeviceCapabilitiesKBDS::ProceedWithBidi()
{
    const ProductFacts facts = ReadProductFacts();
    CKString product = facts.productId;
    product.Trim();
    return !facts.kbdsSupport.IsBlank() && product != u"PTLK";
}

bool DeviceCapabilitiesKBDS::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this] {
        return DownloadFrame(
            ECIE_THREAD_RUN_DEVICE_CAPABILITIES_KBDS, u"RunDeviceCapabilitiesKBDSDownload",
            [this] {
                if (!ApplyThreadToken(u"RunDeviceCapabilitiesKBDSDownload"))
                    return;
                ByteBuffer answer = Download(GetStopEvent(), GetPort(), m_language, kRequestedAttributes,
                                             GetInitializeFlag(), nullptr);
                if (answer.empty())
                    return;
                {
                    OwnedCriticalResource hold(GetLock());
                    m_downloaded.push_back(std::make_shared<ByteBuffer>(std::move(answer)));
                }
                SetBidiSuccess(true);
            },
            &ThreadedBidi::ReportDownloadException);
    });
}

size_t DeviceCapabilitiesKBDS::GetDownloadedCount()
{
    OwnedCriticalResource hold(GetLock());
    return m_downloaded.size();
}

bool DeviceCapabilitiesKBDS::UpdateDataModelWithBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    bool imported = false;
    for (const auto& document : m_downloaded) {
        if (!document || document->empty() || !m_integrator)
            continue;
        Import(m_integrator, *document, AttributeTranslator::E_ACTION_MERGE);
        imported = true;
    }
    return imported;
}

bool DeviceCapabilitiesKBDS::UpdateDataModelWithCachedBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    if (!m_cached.empty() && m_cached.front())
        Import(m_integrator, *m_cached.front(), AttributeTranslator::E_ACTION_MERGE);
    return true;
}

ByteBuffer DeviceCapabilitiesKBDS::PackDocuments(const std::vector<std::shared_ptr<ByteBuffer>>& documents)
{
    ByteBuffer out;
    for (const auto& d : documents) {
        if (!d || d->empty())
            continue;
        out.appendDword(d->getDword());
        out.append(*d);
    }
    out.appendDword(0);
    return out;
}

std::vector<std::shared_ptr<ByteBuffer>> DeviceCapabilitiesKBDS::UnpackDocuments(const ByteBuffer& bytes)
{
    std::vector<std::shared_ptr<ByteBuffer>> out;
    size_t at = 0;
    while (bytes.size() - at >= 4) {
        const uint8_t* p = bytes.data() + at;
        const uint32_t length = static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) | (uint32_t(p[3]) << 24);
        at += 4;
        if (length == 0 || length > bytes.size() - at)
            break;
        auto document = std::make_shared<ByteBuffer>(bytes.data() + at, length);
        at += length;
        // Only documents of the device's own format are taken from the cache.
        if (DeviceQuery::IsDeviceAnswer(*document))
            out.push_back(std::move(document));
    }
    return out;
}

bool DeviceCapabilitiesKBDS::ProvideCacheDataBytes(ByteBuffer& bytes)
{
    {
        OwnedCriticalResource hold(GetLock());
        bytes = PackDocuments(m_downloaded);
    }
    InvalidateProviderCachesIfChanged(bytes);
    return true;
}

bool DeviceCapabilitiesKBDS::UnpackCachedDataBytes(ByteBuffer& bytes)
{
    auto documents = UnpackDocuments(bytes);
    OwnedCriticalResource hold(GetLock());
    m_cached = std::move(documents);
    return true;
}

void DeviceCapabilitiesKBDS::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers)
{
    m_registeredObservers = &observers;
}

void DeviceCapabilitiesKBDS::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_integrator = &integrator;
    m_capabilitiesIntegrator = &integrator.GetCapabilitiesIntegrator();
    UpdateDataModel(m_registeredObservers, nullptr, m_capabilitiesIntegrator);
}

void DeviceCapabilitiesKBDS::UpdateCurrentSettings(FeatureServices&) {}
