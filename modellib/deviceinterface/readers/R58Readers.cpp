#include "modellib/deviceinterface/readers/R58Readers.h"

#include "modellib/deviceinterface/readers/ReaderHelpers.h"
#include <algorithm>
#include <new>

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "netio/http/KHttp.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"
#include "modellib/vocabulary/ValueTable.h"

using namespace DataModelIds;

namespace {

const auto Path = readers::FeaturePath;
const auto Has = readers::HasText;
const auto V = readers::ValueOf;

enum : int {
    kMediaType = 175,
    kMediaCol = 210,
    kEffectiveCol = 477,
    kInputTraysCol = 192,
    kColorAccess = 55,
    kLoginName = 441,
    kBidiAddress = 257,
    kBidiCommunication = 256,
    kBlackAndWhiteOnly = 652,
    kDisplayColorAccessPin = 485,
};
constexpr int32_t kFirstCustomType = 6840, kLastCustomType = 6846;
constexpr int32_t kNoPermission = 8600, kHasPermission = 8601, kShowUi = 8602;
constexpr int32_t kBidiOff = 7751, kBlackAndWhiteEnabled = 9430;

FeatureId F(int f) { return FeatureId(static_cast<tagFeatureEnum>(f)); }

// The document element when the bytes parse and "version" below it holds the text.
template <class Read>
bool ReadVersioned(const ByteBuffer& document, const char* marker, const char16_t* version, Read read)
{
    if (!Has(document, marker))
        return false;
    MicrosoftXmlParser parser(CKString(u"Don't know"), false);
    if (!parser.parse(document))
        return false;
    const std::unique_ptr<XmlDomDocument> dom = parser.getDocument();
    const XmlDomElement root = dom->getDocumentElement();
    if (!root.isValid())
        return false;
    XmlDomNodePtr v = root.FindNamedChildElementNodeRecursive(CKString(u"version"), 0);
    if (!v || v->GetTextValue() != version)
        return false;
    XmlDomNodePtr printer = root.FindNamedChildElementNodeRecursive(CKString(u"printer"), 0);
    read(printer ? *printer : static_cast<const XmlDomNode&>(root));
    return true;
}


}  // namespace

// ---------------------------------------------------------------------------
// R58CustomType
// ---------------------------------------------------------------------------
R58CustomType::R58CustomType()
    : ThreadedBidi(EVENT_UPDATE_R58_CUSTOM_TYPE_DATA, DATA_MODEL_CONNECTED, CKString(u"KR58CustomTypes"), kCacheSeed,
                   -1)
{
}

R58CustomType::~R58CustomType() { ShutDownThreads(); }

bool R58CustomType::ProceedWithBidi()
{
    const ProductFacts facts = ReadProductFacts();
    return facts.controllerFamily == 8430 && facts.platformVersion >= 3.5;
}

bool R58CustomType::ParseDocument(const ByteBuffer& document, std::vector<CKString>& names)
{
    std::vector<CKString> found;
    if (!ReadVersioned(document, "<customPaperTypes>", u"0.1a", [&](const XmlDomNode& printer) {
            for (XmlDomNode child = printer.getFirstChild(); child.isValid() && found.size() < kMaximumNames;
                 child = child.getNextSibling()) {
                if (!child.isElement() || child.getNodeName() != u"customPaperType")
                    continue;
                XmlDomNodePtr name = child.FindNamedChildElementNode(CKString(u"name"));
                if (name && !name->GetTextValue().IsBlank())
                    found.push_back(name->GetTextValue().Left(128));
            }
        }))
        return false;
    names = std::move(found);
    return true;
}

ByteBuffer R58CustomType::PackNames(const std::vector<CKString>& names)
{
    ByteBuffer out;
    out.appendDword(static_cast<uint32_t>(names.size()));
    for (const CKString& n : names)
        ByteBuffer(n.Left(128)).persistToByteStream(out);
    return out;
}

bool R58CustomType::UnpackNames(const ByteBuffer& bytes, std::vector<CKString>& names)
{
    names.clear();
    if (bytes.size() < 4)
        return false;
    const uint32_t count = static_cast<uint32_t>(bytes.getAsLongValue());
    if (count > kMaximumNames || count > (bytes.size() - 4) / 2)
        return false;
    const uint8_t* p = bytes.data() + 4;
    const uint8_t* end = bytes.data() + bytes.size();
    try {
        for (uint32_t i = 0; i < count; ++i) {
            ByteBuffer name;
            name.initializeFromByteStream(p, end);
            if (name.size() % 2) {
                names.clear();
                return false;
            }
            names.push_back(name.getAsStringValue());
        }
    } catch (const ExceptionIndexOutOfBounds&) {
        names.clear();
        return false;
    }
    return true;
}

void R58CustomType::ApplyNames(const std::vector<CKString>& names, ICapabilitiesIntegrator& capabilities)
{
    std::vector<ValueId> values;
    capabilities.GetOptions(Path({kMediaCol, kMediaType}), values);
    // The custom types and every value made at run time (from the first
    // run-time value on) go; the device's names come back.
    values.erase(std::remove_if(values.begin(), values.end(),
                                [](const ValueId& v) {
                                    const int32_t n = v.GetValueEnum();
                                    return (n >= kFirstCustomType && n <= kLastCustomType) ||
                                           n >= static_cast<int32_t>(VocabularyIds::kFirstRuntimeValueEnum);
                                }),
                 values.end());
    for (const CKString& name : names) {
        ValueId value(V(5001));
        for (int i = 1; i <= 7; ++i)
            if (name == CKString::FromUtf8("Custom Type " + std::to_string(i)))
                value = V(kFirstCustomType + i - 1);
        if (value.GetValueEnum() == 5001)
            value = capabilities.GetOrCreateValue(F(kMediaType), name, VALUE_ANY, nullptr);
        if (value.GetValueEnum() != 5001 && value.GetValueEnum() != VALUE_ANY &&
            std::find(values.begin(), values.end(), value) == values.end())
            values.push_back(value);
    }
    for (const FeatureIdWithContext& path : {Path({kMediaCol, kMediaType}), Path({kEffectiveCol, kMediaCol, kMediaType}),
                                             Path({kInputTraysCol, kMediaCol, kMediaType})})
        capabilities.AddOptionsCapability(path, values, false);
}

bool R58CustomType::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this] {
        return RunDownloadFrame(ECIE_THREAD_R58_CUSTOM_TYPE_DOWNLOAD, u"RunR58CustomTypeDownload", [this] {
            if (!ApplyThreadToken(u"RunR58CustomTypeDownload"))
                return;
            KHttp http(GetStopEvent(), GetOwnerWaitMilliseconds(), KHttp::ProgressCallback());
            http.SetMaximumResponseSize(1024u * 1024u);
            ByteBuffer document;
            std::vector<CKString> names;
            if (!http.DownloadHttpContent(GetPort(), CKString(u"device.xml?custompapertypes=1"), document, true,
                                          nullptr, nullptr) ||
                !ParseDocument(document, names))
                return;
            OwnedCriticalResource hold(GetLock());
            m_names = std::move(names);
            m_haveAnswer = true;
            SetBidiSuccess(true);
        });
    });
}

bool R58CustomType::UpdateDataModelWithBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    if (!m_haveAnswer || !GetCapabilitiesIntegrator())
        return false;
    ApplyNames(m_names, *GetCapabilitiesIntegrator());
    return true;
}

bool R58CustomType::UpdateDataModelWithCachedBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    if (!GetCapabilitiesIntegrator())
        return false;
    ApplyNames(m_cachedNames, *GetCapabilitiesIntegrator());
    return true;
}

bool R58CustomType::ProvideCacheDataBytes(ByteBuffer& bytes)
{
    {
        OwnedCriticalResource hold(GetLock());
        bytes = PackNames(m_names);
    }
    InvalidateProviderCachesIfChanged(bytes);
    return true;
}

bool R58CustomType::UnpackCachedDataBytes(ByteBuffer& bytes)
{
    std::vector<CKString> names;
    if (!UnpackNames(bytes, names))
        return false;
    OwnedCriticalResource hold(GetLock());
    m_cachedNames = std::move(names);
    return true;
}

// ---------------------------------------------------------------------------
// R58ColorPin
// ---------------------------------------------------------------------------
R58ColorPin::R58ColorPin()
    : ThreadedBidi(EVENT_UPDATE_R58_COLOR_PIN_DATA, DATA_MODEL_NO_WAIT, CKString(u"KR58ColorPin"), kCacheSeed, 600)
{
    SetRefreshRate(100000000);
}

R58ColorPin::~R58ColorPin()
{
    m_pinKnown.Set();
    ShutDownThreads();
}

bool R58ColorPin::ProceedWithBidi()
{
    const ProductFacts facts = ReadProductFacts();
    return facts.controllerFamily == 8430 && facts.platformVersion >= 3.5 && facts.platformVersion <= 3.6;
}

bool R58ColorPin::ParsePermissions(const ByteBuffer& document, bool& permission)
{
    return ReadVersioned(document, "<permissionSupport>", u"0.1", [&](const XmlDomNode& printer) {
        XmlDomNodePtr pinSet = printer.FindNamedChildElementNodeRecursive(CKString(u"colorAccessPinSet"), 0);
        if (!pinSet || pinSet->GetTextValue() != u"Yes") {
            permission = true;  // without a PIN, colour is permitted
            return;
        }
        XmlDomNodePtr granted = printer.FindNamedChildElementNodeRecursive(CKString(u"userColorPermissions"), 0);
        permission = granted && granted->GetTextValue() == u"Yes";
    });
}

bool R58ColorPin::HasColorPermission()
{
    OwnedCriticalResource hold(GetLock());
    return m_haveAnswer ? m_permission : m_cachedPermission;
}

bool R58ColorPin::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this] {
        return RunDownloadFrame(ECIE_THREAD_R58_COLOR_PIN_DOWNLOAD, u"RunR58ColorPinDownload", [this] {
            if (plat::WaitForAny({GetStopEvent(), &m_pinKnown}, plat::INFINITE) == plat::WAIT_OBJECT_0 ||
                StopRequested())
                return;
            if (!ApplyThreadToken(u"RunR58ColorPinDownload"))
                return;
            CKString user, pin;
            {
                OwnedCriticalResource hold(GetLock());
                user = m_user;
                pin = m_pin;
            }
            KHttp http(GetStopEvent(), GetOwnerWaitMilliseconds(), KHttp::ProgressCallback());
            http.SetMaximumResponseSize(1024u * 1024u);
            http.SetRequestCarriesSecret(true);
            ByteBuffer document;
            bool permission = false;
            // The login and the PIN go over verified HTTPS only.
            if (!http.DownloadHttpContent(GetPort(), CKString(u"permissions.xml"), document, true, user.c_str(),
                                          pin.c_str(), KHttp::HTTP_PROTOCOL_HTTPS) ||
                !ParsePermissions(document, permission))
                return;
            OwnedCriticalResource hold(GetLock());
            m_permission = permission;
            m_haveAnswer = true;
            SetBidiSuccess(true);
        });
    });
}

void R58ColorPin::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    if (!IsBidiAllowed())
        return;
    const SettingsInstanceId current(SETTINGS_CURRENT);
    for (int feature : {kLoginName, kBidiAddress, kColorAccess})
        observers.RegisterObserver(*this, current, Path({feature}), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void R58ColorPin::PrepareDisplay()
{
    FeatureServices* services = GetFeatureServices();
    ICapabilitiesIntegrator* caps = GetCapabilitiesIntegrator();
    if (m_displayPrepared || !services || !caps)
        return;
    m_displayPrepared = true;
    if (!services->IsFeatureSupported(Path({kColorAccess}), true))
        return;
    caps->AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), F(kDisplayColorAccessPin), true);
    caps->AddOptionsCapability(Path({kDisplayColorAccessPin}), {V(kNoPermission), V(kHasPermission), V(kShowUi)},
                               false);
}

bool R58ColorPin::BlackAndWhiteOnly()
{
    FeatureServices* services = GetFeatureServices();
    return services &&
           services->GetOptionFeature(Path({kBlackAndWhiteOnly})).GetValue().GetValueEnum() == kBlackAndWhiteEnabled;
}

void R58ColorPin::ShowPermission(bool permission)
{
    if (FeatureServices* services = GetFeatureServices())
        services->GetOptionFeature(Path({kDisplayColorAccessPin}))
            .SetValue(V(permission ? kHasPermission : kNoPermission), true, false);
}

bool R58ColorPin::UpdateDataModelWithCachedBidiInfo()
{
    PrepareDisplay();
    bool permission;
    {
        OwnedCriticalResource hold(GetLock());
        permission = m_cachedPermission;
    }
    ShowPermission(permission && !BlackAndWhiteOnly());
    return true;
}

bool R58ColorPin::UpdateDataModelWithBidiInfo()
{
    bool answer, permission;
    {
        OwnedCriticalResource hold(GetLock());
        answer = m_haveAnswer;
        permission = m_permission;
    }
    if (!answer)
        return UpdateDataModelWithCachedBidiInfo();
    PrepareDisplay();
    ShowPermission(permission && !BlackAndWhiteOnly());
    // Which colour settings come back with the permission is left open:
    // the flag only marks the request.
    m_restoreColor = false;
    return true;
}

bool R58ColorPin::ProvideCacheDataBytes(ByteBuffer& bytes)
{
    OwnedCriticalResource hold(GetLock());
    if (!m_haveAnswer)
        return false;
    bytes.clear();
    bytes.appendDword(m_permission ? 1 : 0);
    return true;
}

bool R58ColorPin::UnpackCachedDataBytes(ByteBuffer& bytes)
{
    if (bytes.size() != 4)
        return false;
    OwnedCriticalResource hold(GetLock());
    m_cachedPermission = bytes.getAsLongValue() == 1;
    return true;
}

void R58ColorPin::ProcessNotification(const INotification& notification, unsigned priority)
{
    FeatureServices* services = GetFeatureServices();
    if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification); bundle && services) {
        try {
            bool changed = false;
            for (const auto& n : bundle->GetNotificationSet()) {
                const auto* change = dynamic_cast<const FeatureChangeNotification*>(n.get());
                if (!change || change->GetSettingsInstanceId() != SettingsInstanceId(SETTINGS_CURRENT))
                    continue;
                const int feature = change->GetSettingIdWithContext().GetSetting().GetFeatureEnum();
                CKString text;
                if (feature == kLoginName || feature == kBidiAddress || feature == kColorAccess) {
                    services->GetStringFeature(Path({feature})).GetValue(text);
                    OwnedCriticalResource hold(GetLock());
                    (feature == kLoginName ? m_user : feature == kBidiAddress ? m_address : m_pin) =
                        text.Left(255);
                    if (feature == kColorAccess && m_pin.IsEmpty())
                        m_pin = u"=+=+";
                    changed = true;
                }
            }
            if (changed && !m_user.IsEmpty() && !m_address.IsEmpty()) {
                if (services->GetOptionFeature(Path({kBidiCommunication})).GetValue().GetValueEnum() != kBidiOff) {
                    if (!services->IsFeatureSupported(Path({kColorAccess}), true)) {
                        ShutDownThreads();
                    } else if (m_pin.GetLength() == 4) {
                        if (!m_pinSignalled) {
                            m_pinSignalled = true;
                            m_pinKnown.Set();
                        } else if (GetRepeatPolicy() == 2) {
                            m_restoreColor = true;
                            UpdateImmediately();
                            if (!HasColorPermission())
                                services->ProcessEvent(EventNotification(EventId(EVENT_DRIVER_INVALID_COLOR_PIN)));
                        }
                    }
                } else {
                    services->GetOptionFeature(Path({kDisplayColorAccessPin}))
                        .SetValue(V(BlackAndWhiteOnly() ? kNoPermission : kShowUi), true, false);
                }
            }
        } catch (const KovraException&) {
        }
    }
    ThreadedBidi::ProcessNotification(notification, priority);
}
