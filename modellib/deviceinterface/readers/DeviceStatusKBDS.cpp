/*
 * Keeps the device's state as one fetched document and signals an update when a fetch brings new
 * content. Update sends the attribute query, compares the answer with the held document under the
 * lock, and hands a changed one on to fill the LDAP fields. GetLDAPServerData is served from the
 * held record if there is one and otherwise asks for the LDAP collection alone. The lock guards
 * the held document and record, and it is not held while a request is running.
 */
#include "modellib/deviceinterface/readers/DeviceStatusKBDS.h"

#include <cmath>

#include "modellib/deviceinterface/readers/DeviceQuery.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"

namespace {

const char16_t* const kStatusAttributes =
    u"input-trays-col,colorant-housing-col,alert-status-col,printer-location,ldap-col,installable-options-actual-col";

// Reads leading decimal text and rounds it, so "389.6" gives 390. Text without a number, and
// values that are not finite or do not fit 32 bits, give 0, which also keeps the cast in range.
int32_t NearestInteger(const CKString& text)
{
    const std::string utf8 = text.ToUtf8();
    char* end = nullptr;
    const double v = std::strtod(utf8.c_str(), &end);
    if (end == utf8.c_str() || !std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0)
        return 0;
    return static_cast<int32_t>(std::lround(v));
}

}  // namespace

DeviceStatusKBDS::DeviceStatusKBDS(ModuleHandle module, uint64_t flags, bool retry)
    : DeviceStatus(flags), m_retry(retry)
{
    // The loader has to be initialised before its current language is read below; that language
    // goes into each query.
    if (module)
        TextResourceLoader::Initialize(static_cast<PrinterHandle>(module), false);
    else
        TextResourceLoader::InitializeByUsingFirstAvailableThreadData();
    m_language = TextResourceLoader::GetCurrentLanguage();
}

// The threads must end here, while this class's Update and its members still exist for the
// download thread.
DeviceStatusKBDS::~DeviceStatusKBDS() { ShutDownThreads(); }

ByteBuffer DeviceStatusKBDS::GetDeviceDocument()
{
    OwnedCriticalResource hold(GetLock());
    return m_deviceDocument;
}

bool DeviceStatusKBDS::Update()
{
    try {
        // 1, 2.
        ByteBuffer answer;
        int attempts = 0;
        const bool fetched = DeviceQuery::Fetch(GetStopEvent(), GetPort(),
                                                DeviceQuery::AttributeQuery(m_language, CKString(kStatusAttributes)),
                                                m_retry, answer, &attempts);
        // Counted before the result is checked, so attempts of a failed fetch are included.
        m_requests += attempts;
        if (!fetched)
            return false;
        // 3.
        if (!DeviceQuery::IsDeviceAnswer(answer))
            return false;
        // 4.
        bool isNew;
        {
            OwnedCriticalResource hold(GetLock());
            // The size test comes first because it can settle the matter without stripping both
            // documents.
            isNew = answer.size() != m_deviceDocument.size() ||
                    DeviceQuery::StripCreationTime(answer) != DeviceQuery::StripCreationTime(m_deviceDocument);
            // 5.
            if (isNew) {
                m_updatePending = true;
                m_deviceDocument = answer;
            }
        }
        if (isNew)
            UpdateLDAPServerDataWithKBDSDataXML(answer);
        // An unchanged answer is a success too; only m_updatePending tells whether there is news.
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DeviceStatusKBDS::UpdateLDAPServerDataWithKBDSDataXML(const ByteBuffer& answer)
{
    if (!DeviceQuery::IsDeviceAnswer(answer))
        return false;
    MicrosoftXmlParser parser(CKString(u"Don't know"), false);
    if (!parser.parse(answer))
        return false;
    const std::unique_ptr<XmlDomDocument> document = parser.getDocument();
    const XmlDomElement root = document->getDocumentElement();
    if (!root.isValid())
        return false;
    // Leaves the field alone when the element is missing. The returned flag matters for the ports:
    // both use the same text variable, and without the check a missing primary port would take the
    // backup port's text.
    auto text = [&](const char16_t* name, CKString& out) {
        XmlDomNodePtr node = root.FindNamedChildElementNodeRecursive(CKString(name), 0);
        if (node)
            out = node->GetTextValue().Left(255);
        return static_cast<bool>(node);
    };
    OwnedCriticalResource hold(GetLock());
    LDAPServerRecord& r = m_ldap;
    text(u"ldap-backup-host", r.backupHostName);
    text(u"ldap-backup-ipv4", r.backupIPv4);
    CKString port;
    if (text(u"ldap-backup-port", port))
        r.backupPort = NearestInteger(port);
    text(u"ldap-email-address", r.emailAttribute);
    text(u"ldap-fax-number", r.faxAttribute);
    text(u"ldap-lookup-name", r.nameAttribute);
    text(u"ldap-primary-host", r.primaryHostName);
    text(u"ldap-primary-ipv4", r.primaryIPv4);
    if (text(u"ldap-primary-port", port))
        r.primaryPort = NearestInteger(port);
    text(u"ldap-search-root", r.searchRoot);
    m_ldapPresent = true;
    return true;
}

bool DeviceStatusKBDS::GetLDAPServerData()
{
    if (GetPort().IsEmpty())
        return false;
    {
        // This scope ends before the fetch, so other threads do not wait for the network.
        OwnedCriticalResource hold(GetLock());
        if (m_ldapPresent)
            return true;
    }
    try {
        ByteBuffer answer;
        int attempts = 0;
        const bool fetched = DeviceQuery::Fetch(GetStopEvent(), GetPort(),
                                                DeviceQuery::AttributeQuery(m_language, CKString(u"ldap-col")), false,
                                                answer, &attempts);
        m_requests += attempts;
        return fetched && UpdateLDAPServerDataWithKBDSDataXML(answer);
    } catch (const std::exception&) {
        return false;
    }
}
