#include "netio/cloud/KCloudPrintAPI.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "netio/fax/KQuillmarsh.h"
#include "netio/http/KHttp.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr uint32_t kTextServiceName = 1021;
constexpr uint32_t kTextEmailPlaceHolder = 771;
constexpr uint32_t kTextEmailLabel = 1231;
constexpr uint32_t kTextEmailGroup = 1399;
constexpr uint32_t kTextUnknownAnswer = 2565;
constexpr const char16_t* kArraysNamespace = u"http://schemas.microsoft.com/2003/10/Serialization/Arrays";
constexpr const char16_t* kSerializationNamespace = u"http://schemas.microsoft.com/2003/10/Serialization/";

// Header values never carry a line break (no header of their own making).
CKString HeaderValue(const CKString& text) {
    CKString s = text;
    s.Remove(u'\r');
    s.Remove(u'\n');
    s.Remove(u'\0');
    return s;
}

void AppendUtf8(ByteBuffer& out, const CKString& text) {
    const std::string bytes = text.ToUtf8();
    out.appendLpbyte(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool IsGuidText(const CKString& text) {
    if (text.GetLength() != 36)
        return false;
    for (int i = 0; i < 36; ++i) {
        const char16_t c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != u'-'
                 : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    }
    return true;
}

// A parsed answer and lookups of elements anywhere below its root.
class Answer {
public:
    Answer(const char16_t* name, const ByteBuffer& bytes) : m_parser(name, false) {
        if (m_parser.parse(bytes)) {
            m_document = m_parser.getDocument();
            if (m_document)
                m_root = m_document->getDocumentElement();
        }
    }
    bool IsValid() const { return m_root.isValid(); }
    const XmlDomNode& Root() const { return m_root; }

    static bool Find(const XmlDomNode& below, const char16_t* name, CKString& text, int32_t index = 0) {
        XmlDomNodePtr node = below.FindNamedChildElementNodeRecursive(name, index);
        if (!node)
            return false;
        text = node->GetTextValue();
        return true;
    }
    static CKString Text(const XmlDomNode& below, const char16_t* name) {
        CKString text;
        Find(below, name, text);
        return text;
    }
    static bool Has(const XmlDomNode& below, const char16_t* name) {
        return static_cast<bool>(below.FindNamedChildElementNodeRecursive(name, 0));
    }
    static XmlDomNode Nth(const XmlDomNode& below, const char16_t* name, int32_t index) {
        XmlDomNodePtr node = below.FindNamedChildElementNodeRecursive(name, index);
        return node ? *node : XmlDomNode();
    }

private:
    MicrosoftXmlParser m_parser;
    std::unique_ptr<XmlDomDocument> m_document;
    XmlDomNode m_root;
};

bool ConvertToBool(const CKString& text) {
    CKString s = text;
    s.Trim();
    s.MakeLower();
    return s == u"true";
}

}  // namespace

KCloudPrintAPI::KCloudPrintAPI(const CKString& printerName, uint32_t timeoutSeconds) : m_printerName(printerName) {
    Initialise(CKString(), CKString(), timeoutSeconds);
}

KCloudPrintAPI::KCloudPrintAPI(const CKString& printerName, const CKString& defaultLoginServiceUrl,
                               const CKString& defaultCompanyId, uint32_t timeoutSeconds)
    : m_printerName(printerName) {
    Initialise(defaultLoginServiceUrl, defaultCompanyId, timeoutSeconds);
}

void KCloudPrintAPI::Initialise(const CKString& defaultLoginServiceUrl, const CKString& defaultCompanyId,
                                uint32_t timeoutSeconds) {
    Invalidate();
    m_companyId = GetCompanyIdPreConfig(defaultCompanyId);
    m_loginServiceUrl = GetCommonLoginServicesURL(defaultLoginServiceUrl);
    m_timeoutSeconds = GetJobTimeout(timeoutSeconds);
}

void KCloudPrintAPI::Invalidate() {
    m_state = STATE_NONE;
    m_tokenValid = false;
    m_usePrimaryUrl = true;
    m_emailParameterName = u"email";
    m_emailAddress.Empty();
    m_response.Invalidate();
    m_token.Invalidate();
    m_job.Invalidate();
    m_jobParts.clear();
    m_httpStatus = 200;
}

// ---- settings ---------------------------------------------------------------

CKString KCloudPrintAPI::GenerateRegKeyPath() const {
    return KovraUtilities::formatString(kSettingsKeyFormat, u"V5.0",
                                        KovraUtilities::ConvertPrinterNameToRegistryKey(m_printerName),
                                        u"Cloud Printing");
}

namespace {
bool OpenQueueKey(const CKString& printerName, const CKString& path, RegistryKey& key) {
    if (printerName.IsEmpty())
        return false;
    try {
        return RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, path, plat::KEY_READ);
    } catch (...) {
        return false;
    }
}

CKString ReadQueueText(const CKString& printerName, const CKString& path, const char16_t* name) {
    RegistryKey key;
    if (!OpenQueueKey(printerName, path, key))
        return CKString();
    try {
        return key.GetStringValue(name, CKString());
    } catch (...) {
        return CKString();
    }
}
}  // namespace

CKString KCloudPrintAPI::GetCommonLoginServicesURL(const CKString& defaultUrl) const {
    CKString url = ReadQueueText(m_printerName, GenerateRegKeyPath(), kLoginServiceValue);
    if (url.IsBlank())
        url = defaultUrl;
    if (url.IsBlank())
        url = kBuiltInLoginServiceUrl;
    url = KQuillmarsh::StripTrailingSlash(url);
    if (url.Find(kEmailLookupSuffix) < 0)
        url += kEmailLookupSuffix;
    return url;
}

CKString KCloudPrintAPI::GetCompanyIdPreConfig(const CKString& defaultId) const {
    const CKString id = ReadQueueText(m_printerName, GenerateRegKeyPath(), kCompanyIdValue);
    return id.IsBlank() ? defaultId : id;
}

uint32_t KCloudPrintAPI::GetJobTimeout(uint32_t seconds) const {
    int64_t timeout = seconds;
    RegistryKey key;
    if (OpenQueueKey(m_printerName, GenerateRegKeyPath(), key)) {
        try {
            timeout = key.GetLongValue(kTimeoutValue, static_cast<int32_t>(kMinimumTimeout));
        } catch (...) {
            timeout = kMinimumTimeout;
        }
    }
    return static_cast<uint32_t>(std::clamp<int64_t>(timeout, kMinimumTimeout, kMaximumTimeout));
}

CKString KCloudPrintAPI::GetAppId() const {
    const CKString id = ReadQueueText(m_printerName, GenerateRegKeyPath(), kAppIdValue);
    return IsGuidText(id) ? id : CKString(kDefaultAppId);
}

// ---- requests -----------------------------------------------------------------

void KCloudPrintAPI::SplitServiceURL(const CKString& url, CKString& host, CKString& path) {
    CKString lower = url;
    lower.MakeLower();
    int skip = 0;
    if (lower.Left(6) == u"https:")
        skip = 8;
    else if (lower.Left(5) == u"http:")
        skip = 7;
    const CKString rest = url.Mid(std::min(skip, url.GetLength()));
    const int slash = rest.Find(u'/');
    if (slash < 0) {
        host = rest;
        path.Empty();
        return;
    }
    host = rest.Left(slash);
    path = rest.Mid(slash + 1);
    while (!path.IsEmpty() && path[path.GetLength() - 1] == u'/')
        path = path.Left(path.GetLength() - 1);
}

CKString KCloudPrintAPI::PercentEncodeComponent(const CKString& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text.ToUtf8()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return CKString::FromUtf8(out);
}

CKString KCloudPrintAPI::BuildHeaders(bool emailLookup) const {
    const CKString language = HeaderValue(TextResourceLoader::GetCurrentUserUILanguage());
    const CKString appId = GetAppId();
    if (emailLookup)
        return KovraUtilities::formatString(
            u"User-Agent: %s/%s\r\nAccept: application/xml\r\nAccept-Language: %s\r\nAppid: %s", kUserAgentName,
            kDriverVersionText, language, appId);
    const CKString token = HeaderValue(m_token.GetUserTokenData());
    switch (m_state) {
    case STATE_CREATING_JOB:
        return KovraUtilities::formatString(
            u"User-Agent: %s/%s\r\nContent-Type: application/xml; charset=utf-8\r\nAccept: application/xml\r\n"
            u"Accept-Language: %s\r\nAuthorization: %s\r\nAppid: %s",
            kUserAgentName, kDriverVersionText, language, token, appId);
    case STATE_SENDING_JOB:
        return KovraUtilities::formatString(
            u"User-Agent: %s/%s\r\nContent-Type: application/raw\r\nAccept: application/xml\r\n"
            u"Accept-Language: %s\r\nAuthorization: %s\r\nAppid: %s\r\nFilename: %s",
            kUserAgentName, kDriverVersionText, language, token, appId, HeaderValue(m_job.GetJobName()));
    default:
        return KovraUtilities::formatString(
            u"User-Agent: %s/%s\r\nContent-Type: application/xml; charset=utf-8\r\nAccept: application/xml\r\n"
            u"Accept-Language: %s\r\nAppid: %s",
            kUserAgentName, kDriverVersionText, language, appId);
    }
}

bool KCloudPrintAPI::PostDataToServer(const CKString& url, const ByteBuffer& body, ByteBuffer& answer) {
    answer.clear();
    if (url.IsEmpty() || body.empty())
        return false;
    try {
        CKString host, path;
        SplitServiceURL(url, host, path);
        KHttp http(nullptr, m_timeoutSeconds * 1000u, nullptr);
        http.SetIgnoreHTTPErrors(true);
        http.SetMaximumResponseSize(kMaximumAnswerSize);
        const bool ok = http.PostToServer(host, path, BuildHeaders(false), body, answer, nullptr, nullptr,
                                          KHttp::HTTP_PROTOCOL_HTTPS, true);
        m_httpStatus = http.GetStatusCode();
        return ok && m_httpStatus == 200;
    } catch (...) {
        return false;
    }
}

ByteBuffer KCloudPrintAPI::ConvertToXML(const KCloudAPIResponse& step) const {
    ByteBuffer body;
    AppendUtf8(body, KovraUtilities::formatString(u"<ArrayOfKeyValueOfstringstring xmlns=\"%s\">\r\n",
                                                  kArraysNamespace));
    bool haveEmail = false;
    auto entry = [&](const CKString& key, const CKString& value) {
        AppendUtf8(body, KovraUtilities::formatString(
                             u" <KeyValueOfstringstring>\r\n  <Key>%s</Key>\r\n  <Value>%s</Value>\r\n"
                             u" </KeyValueOfstringstring>\r\n",
                             KQuillmarsh::EscapeEntity(key), KQuillmarsh::EscapeEntity(value)));
    };
    for (const UIParamGroup& group : step.m_groups) {
        for (const UIParam& param : group.m_params) {
            if (!param.m_isRequired && !param.m_isVisible)
                continue;
            entry(param.m_dictionaryName, param.m_dictionaryValue);
            if (param.m_dictionaryName == m_emailParameterName)
                haveEmail = true;
        }
    }
    if (!haveEmail)
        entry(m_emailParameterName, m_emailAddress);
    AppendUtf8(body, u"</ArrayOfKeyValueOfstringstring>");
    return body;
}

bool KCloudPrintAPI::PersistEmailAddress(const KCloudAPIResponse& step) {
    for (const UIParamGroup& group : step.m_groups) {
        for (const UIParam& param : group.m_params) {
            if (param.m_dictionaryName == m_emailParameterName) {
                m_emailAddress = param.m_dictionaryValue;
                return true;
            }
        }
    }
    if (m_state == STATE_EMAIL_STEP) {
        // No field carries the e-mail name: the first field of the first
        // group that has fields stands for it.
        for (const UIParamGroup& group : step.m_groups) {
            if (!group.m_params.empty()) {
                m_emailParameterName = group.m_params.front().m_dictionaryName;
                m_emailAddress = group.m_params.front().m_dictionaryValue;
                return true;
            }
        }
    }
    return false;
}

bool KCloudPrintAPI::ValidateEmailAddress(KCloudAPIResponse& step) {
    try {
        CKString host, path;
        SplitServiceURL(step.m_serviceUrl, host, path);
        path += u"=";
        path += PercentEncodeComponent(KQuillmarsh::EscapeEntity(m_emailAddress));
        KHttp http(nullptr, m_timeoutSeconds * 1000u, nullptr);
        http.SetIgnoreHTTPErrors(true);
        http.SetMaximumResponseSize(kMaximumAnswerSize);
        ByteBuffer answer;
        http.GetFromServer(host, path, BuildHeaders(true), answer, nullptr, nullptr, KHttp::HTTP_PROTOCOL_HTTPS, true);
        m_httpStatus = http.GetStatusCode();
        const bool ok = ProcessXMLResponse(answer);
        if (ok)
            SetCurrentState(STATE_SIGN_IN_STEP);
        return ok;
    } catch (...) {
        return false;
    }
}

bool KCloudPrintAPI::PostCloudResponseToServer(KCloudAPIResponse& step) {
    try {
        const ByteBuffer body = ConvertToXML(step);
        if (body.empty())
            return false;
        ByteBuffer answer;
        PostDataToServer(step.m_serviceUrl, body, answer);
        return ProcessXMLResponse(answer);
    } catch (...) {
        return false;
    }
}

// ---- steps ------------------------------------------------------------------

void KCloudPrintAPI::SetupEmailKCloudAPIResponse() {
    m_response.Invalidate();
    m_response.m_description = TextResourceLoader::LoadStringW(kTextServiceName);
    m_response.m_serviceUrl = m_loginServiceUrl;
    m_response.m_isStep = false;
    UIParamGroup group;
    group.m_description = TextResourceLoader::LoadStringW(kTextEmailGroup);
    UIParam param;
    param.m_dictionaryName = m_emailParameterName;
    param.m_dictionaryValue = m_emailAddress;
    param.m_keyboardType = UIParam::KEYBOARD_EMAIL;
    param.m_isRequired = true;
    param.m_isVisible = true;
    param.m_isSecure = false;
    param.m_label = TextResourceLoader::LoadStringW(kTextEmailLabel);
    param.m_placeHolder =
        m_emailAddress.IsEmpty() ? TextResourceLoader::LoadStringW(kTextEmailPlaceHolder) : m_emailAddress;
    group.m_params.push_back(param);
    m_response.m_groups.push_back(group);
    SetCurrentState(STATE_EMAIL_STEP);
}

KCloudAPIResponse& KCloudPrintAPI::GetKCloudAPIResponse() {
    if (m_state == STATE_NONE || m_state == STATE_SIGNED_IN)
        SetupEmailKCloudAPIResponse();
    for (UIParamGroup& group : m_response.m_groups)
        for (UIParam& param : group.m_params)
            if (param.m_isVisible)
                param.m_dictionaryValue = KQuillmarsh::UnEscapeEntity(param.m_dictionaryValue);
    return m_response;
}

bool KCloudPrintAPI::SendToServer(KCloudAPIResponse& step) {
    switch (m_state) {
    case STATE_NONE:
    case STATE_SIGNED_IN:
        m_response.Invalidate();
        return false;
    case STATE_EMAIL_STEP:
        PersistEmailAddress(step);
        return ValidateEmailAddress(step);
    default:
        return PostCloudResponseToServer(step);
    }
}

bool KCloudPrintAPI::UpdateCloudAPIResponse(KCloudAPIResponse& step, const CKString& dictionaryName,
                                            const CKString& text, E_FIELD field, bool onlyVisible) {
    for (UIParamGroup& group : step.m_groups) {
        for (UIParam& param : group.m_params) {
            if (onlyVisible && !param.m_isVisible)
                continue;
            if (param.m_dictionaryName != dictionaryName)
                continue;
            if (field == FIELD_DICTIONARY_VALUE)
                param.m_dictionaryValue = text;
            else
                param.m_placeHolder = text;
            return true;
        }
    }
    return false;
}

// ---- token -----------------------------------------------------------------

bool KCloudPrintAPI::IsTokenValid() {
    m_tokenValid = m_token.IsTokenValid();
    if (m_tokenValid)
        SetCurrentState(STATE_SIGNED_IN);
    return m_tokenValid;
}

void KCloudPrintAPI::InvalidateUserToken() {
    m_token.Invalidate();
    m_tokenValid = false;
    if (m_state == STATE_SIGNED_IN)
        SetCurrentState(STATE_NONE);
}

ByteBuffer KCloudPrintAPI::GetEncryptedUserTokenData() {
    if (!IsTokenValid())
        return ByteBuffer();
    try {
        ByteBuffer plain;
        plain.append(CKString(kPersistedVersion).GetAsMultiByte());
        plain.append(m_emailParameterName.GetAsMultiByte());
        plain.append(m_emailAddress.GetAsMultiByte());
        plain.append(m_token.GetUserTokenDataBlob());
        plain.appendNullByte();
        ByteBuffer sealed = DataEncrypter::EncryptBytes(plain);
        std::fill(plain.bytes().begin(), plain.bytes().end(), 0);
        return sealed;
    } catch (...) {
        return ByteBuffer();
    }
}

bool KCloudPrintAPI::RestoreEncryptedUserTokenData(const ByteBuffer& protectedBytes) {
    Invalidate();
    if (protectedBytes.empty())
        return false;
    try {
        ByteBuffer plain = DataEncrypter::DecryptBytes(protectedBytes);
        if (plain.empty())
            return false;
        const char* text = reinterpret_cast<const char*>(plain.data());
        const size_t length = plain.size();
        size_t offset = 0;
        auto next = [&](CKString& out) {
            if (offset >= length)
                return false;
            const void* end = std::memchr(text + offset, 0, length - offset);
            if (!end)
                return false;
            const size_t n = static_cast<const char*>(end) - (text + offset);
            out = CKString(text + offset, static_cast<int>(n));
            offset += n + 1;
            return true;
        };
        CKString version, name, address;
        bool ok = next(version) && Number(version) >= Number(1.1) && next(name) && next(address) &&
                  m_token.ReconstructToken(text + offset, length - offset) && m_token.IsTokenValid();
        std::fill(plain.bytes().begin(), plain.bytes().end(), 0);
        if (!ok) {
            Invalidate();
            return false;
        }
        m_emailParameterName = name;
        m_emailAddress = address;
        m_tokenValid = true;
        SetCurrentState(STATE_SIGNED_IN);
        return true;
    } catch (...) {
        Invalidate();
        return false;
    }
}

// ---- jobs ------------------------------------------------------------------

bool KCloudPrintAPI::PostJobRequest(const CKString& suffix, const ByteBuffer& body) {
    ByteBuffer answer;
    if (m_usePrimaryUrl && !m_token.GetPrimaryURL().IsEmpty()) {
        if (!PostDataToServer(m_token.GetPrimaryURL() + suffix, body, answer) && answer.empty())
            m_usePrimaryUrl = false;
    }
    if (!m_usePrimaryUrl && !m_token.GetSecondaryURL().IsEmpty()) {
        if (!PostDataToServer(m_token.GetSecondaryURL() + suffix, body, answer) && answer.empty())
            m_usePrimaryUrl = true;
    }
    return ProcessXMLResponse(answer);
}

bool KCloudPrintAPI::CreatJob(const CKString& jobName) {
    try {
        SetCurrentState(STATE_CREATING_JOB);
        m_job.SetJobName(jobName);
        ByteBuffer body;
        AppendUtf8(body, KovraUtilities::formatString(u"<string xmlns=\"%s\">%s</string>", kSerializationNamespace,
                                                      KQuillmarsh::EscapeEntity(jobName)));
        return PostJobRequest(u"/Job/Create", body);
    } catch (...) {
        return false;
    }
}

bool KCloudPrintAPI::SendJob(const ByteBuffer& data) {
    try {
        SetCurrentState(STATE_SENDING_JOB);
        return PostJobRequest(CKString(u"/Job/Part/Add/") + PercentEncodeComponent(m_job.GetJobId()), data);
    } catch (...) {
        return false;
    }
}

// ---- answers ---------------------------------------------------------------

bool KCloudPrintAPI::ProcessXMLResponse(const ByteBuffer& answer) {
    try {
        m_response.InvalidateAlertMessage();
        if (!answer.empty()) {
            const CKString text = answer.getAsStringValueFromAnsiBuffer().Left(32);
            if (text.Find(u"<AuthenticationResponse") == 0)
                return ProcessAuthenticationResponse(answer);
            if (text.Find(u"<AuthenticationResult") == 0)
                return ProcessTokenResponse(answer);
            if (text.Find(u"<Job ") == 0)
                return ProcessJobResponse(answer);
            if (text.Find(u"<ArrayOfJobPart ") == 0)
                return ProcessJobPartResponse(answer);
            if (text.Find(u"<Error") == 0)
                return ProcessErrorResponse(answer);
        }
        m_response.SetAlertMessage(KovraUtilities::SafeFormatString(
            TextResourceLoader::LoadStringW(kTextUnknownAnswer).c_str(), TextResourceLoader::LoadStringW(kTextServiceName)));
        return false;
    } catch (...) {
        return false;
    }
}

bool KCloudPrintAPI::ProcessAuthenticationResponse(const ByteBuffer& bytes) {
    m_response.Invalidate();
    Answer answer(u"CloudPrintAPIResponse", bytes);
    if (answer.IsValid()) {
        const XmlDomNode& root = answer.Root();
        CKString text;
        if (Answer::Find(root, u"Alert", text))
            m_response.SetAlertMessage(text);
        m_response.m_description = Answer::Text(root, u"Description");
        m_response.m_isStep = ConvertToBool(Answer::Text(root, u"IsStep"));
        m_response.m_isThirdPartyAuthentication = ConvertToBool(Answer::Text(root, u"IsThirdPartyAuthentication"));
        m_response.m_serviceUrl = KQuillmarsh::StripTrailingSlash(Answer::Text(root, u"ServiceURL"));
        if (Answer::Has(root, u"UIParamGroups")) {
            for (int32_t g = 0;; ++g) {
                const XmlDomNode groupNode = Answer::Nth(root, u"UIParamGroup", g);
                if (!groupNode.isValid())
                    break;
                UIParamGroup group;
                group.m_description = Answer::Text(groupNode, u"Description");
                if (Answer::Has(groupNode, u"UIParams")) {
                    for (int32_t p = 0;; ++p) {
                        const XmlDomNode paramNode = Answer::Nth(groupNode, u"UIParam", p);
                        if (!paramNode.isValid())
                            break;
                        UIParam param;
                        param.m_description = Answer::Text(paramNode, u"Description");
                        param.m_dictionaryName = Answer::Text(paramNode, u"DictionaryName");
                        param.m_dictionaryValue = Answer::Text(paramNode, u"DictionaryValue");
                        param.m_isRequired = ConvertToBool(Answer::Text(paramNode, u"IsRequired"));
                        param.m_isSecure = ConvertToBool(Answer::Text(paramNode, u"IsSecure"));
                        param.m_isVisible = ConvertToBool(Answer::Text(paramNode, u"IsVisible"));
                        // Whatever the service asks for, fields use the default keyboard.
                        param.m_keyboardType = UIParam::KEYBOARD_DEFAULT;
                        param.m_label = Answer::Text(paramNode, u"Label");
                        param.m_placeHolder = Answer::Text(paramNode, u"PlaceHolder");
                        group.m_params.push_back(param);
                    }
                }
                m_response.m_groups.push_back(group);
            }
        }
    }
    UpdateCloudAPIResponse(m_response, u"companyid", m_companyId, FIELD_PLACE_HOLDER, true);
    SetCurrentState(STATE_SIGN_IN_STEP);
    return true;
}

bool KCloudPrintAPI::ProcessTokenResponse(const ByteBuffer& bytes) {
    InvalidateUserToken();
    Answer answer(u"CloudPrintAPIToken", bytes);
    if (answer.IsValid()) {
        const XmlDomNode& root = answer.Root();
        CKString text;
        if (Answer::Find(root, u"PrimaryURL", text))
            m_token.SetPrimaryURL(KQuillmarsh::StripTrailingSlash(text));
        if (Answer::Find(root, u"SecondaryURL", text))
            m_token.SetSecondaryURL(KQuillmarsh::StripTrailingSlash(text));
        if (Answer::Find(root, u"ReturnToken", text))
            m_token.SetUserToken(text);
        if (Answer::Find(root, u"TokenCreationDate", text))
            m_token.SetCreationTime(text);
        if (Answer::Find(root, u"TokenExpirationDate", text))
            m_token.SetExpirationTime(text);
    }
    const bool valid = IsTokenValid();
    if (!valid)
        m_response.Invalidate();
    return valid;
}

bool KCloudPrintAPI::ProcessJobResponse(const ByteBuffer& bytes) {
    Answer answer(u"CloudPrintAPIJob", bytes);
    if (answer.IsValid()) {
        const XmlDomNode& root = answer.Root();
        CKString text;
        if (Answer::Find(root, u"ConfirmationPin", text))
            m_job.SetConfirmationPin(text);
        if (Answer::Find(root, u"JobClient", text))
            m_job.SetJobClient(text);
        if (Answer::Find(root, u"JobId", text))
            m_job.SetJobId(text);
        if (Answer::Find(root, u"Name", text))
            m_job.SetJobName(text);
        if (Answer::Find(root, u"SubmissionDate", text))
            m_job.SetSubmissionDate(text);
    }
    return true;
}

bool KCloudPrintAPI::ProcessJobPartResponse(const ByteBuffer& bytes) {
    m_jobParts.clear();
    Answer answer(u"CloudPrintAPIJobPart", bytes);
    if (!answer.IsValid())
        return true;
    for (int32_t i = 0;; ++i) {
        const XmlDomNode node = Answer::Nth(answer.Root(), u"JobPart", i);
        if (!node.isValid())
            break;
        KCloudAPIJobPart part;
        part.SetConversionBlobId(Answer::Text(node, u"ConversionBlobId"));
        part.SetFileName(Answer::Text(node, u"FileName"));
        part.SetIsAdvertisement(ConvertToBool(Answer::Text(node, u"IsAdvertisement")));
        part.SetJobPartId(Answer::Text(node, u"JobPartId"));
        part.SetJobPartNumber(Answer::Text(node, u"JobPartNumber"));
        const XmlDomNode mime = Answer::Nth(node, u"MimeType", 0);
        if (mime.isValid()) {
            part.SetMimeFileExtension(Answer::Text(mime, u"FileExtension"));
            part.SetMimeTypeId(Answer::Text(mime, u"MimeTypeId"));
            part.SetMimeTypeValue(Answer::Text(mime, u"MimeTypeValue"));
            part.SetMimeSupportedType(ConvertToBool(Answer::Text(mime, u"SupportedType")));
        }
        part.SetOriginalFileSize(Answer::Text(node, u"OriginalFileSize"));
        m_jobParts.push_back(part);
    }
    return true;
}

bool KCloudPrintAPI::ProcessErrorResponse(const ByteBuffer& bytes) {
    Answer answer(u"CloudPrintAPIError", bytes);
    if (answer.IsValid()) {
        m_response.SetAlertMessage(Answer::Text(answer.Root(), u"Detail"));
        m_response.SetErrorCode(Answer::Text(answer.Root(), u"KvrErrorCode"));
    }
    m_response.SetAlertTitle(m_response.m_description);
    return false;
}
