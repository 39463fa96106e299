#include "modellib/deviceinterface/readers/AutoConfig.h"

#include <new>
#include <string>

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/deviceinterface/readers/SnmpWalk.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/SimpleOID.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

constexpr char16_t kHasRunValue[] = u"AutoConfigHasRun";
constexpr char16_t kCacheName[] = u"KAutoConfig";
constexpr size_t kMaximumRuleFile = 1024 * 1024;
constexpr int kInstallableOptionsActualCol = 926;

bool IsNoPrinter(void* handle) { return handle == nullptr || handle == reinterpret_cast<void*>(intptr_t(-1)); }

std::string TrimRight(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.pop_back();
    return s;
}

std::string TrimLeft(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

// The fields of a line, each ended by ';' (what follows the last ';' is no field).
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        const size_t semi = line.find(';', at);
        if (semi == std::string::npos)
            break;
        out.push_back(line.substr(at, semi - at));
        at = semi + 1;
    }
    return out;
}

CKString Text(const std::string& s) { return CKString::FromUtf8(s); }

int32_t OperatorOf(const std::string& keyword)
{
    static const char* const kKeywords[] = {"ACF_VALUE_EQUALS_MAP", "ACF_VALUE_CONTAINS_MAP", "ACF_SEQUENCE_EQUALS",
                                            "ACF_SEQUENCE_CONTAINS", "ACF_SEQUENCE_CONTAINS_OID",
                                            "ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH"};
    for (int32_t i = 0; i < 6; ++i)
        if (keyword == kKeywords[i])
            return i;
    return -1;
}

bool Contains(const CKString& text, const CKString& part) { return text.Find(part) >= 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Rules.
// ---------------------------------------------------------------------------
CKString AutoConfigInfo::Match(const CKString& answer)
{
    switch (op) {
    case kValueEquals:
    case kSequenceEquals:
        for (const auto& m : mappings)
            if (m.first == answer)
                return m.second;
        return CKString();
    case kValueContains:
    case kSequenceContains:
        for (const auto& m : mappings)
            if (Contains(answer, m.first))
                return m.second;
        return CKString();
    case kSequenceContainsOid:
    case kSequenceContainsPriority: {
        const int32_t limit = bestMapping < 0 ? static_cast<int32_t>(mappings.size()) : bestMapping;
        for (int32_t i = 0; i < limit; ++i) {
            if (Contains(answer, mappings[static_cast<size_t>(i)].first)) {
                bestMapping = i;
                return mappings[static_cast<size_t>(i)].second;
            }
        }
        return CKString();
    }
    default:
        return CKString();
    }
}

std::vector<AutoConfigInfo> AutoConfig::ParseAutoConfigMappings(const ByteBuffer& file, bool modelDefaults,
                                                                const CKString& modelName)
{
    std::vector<AutoConfigInfo> rules;
    const std::string text(reinterpret_cast<const char*>(file.data()), std::min(file.size(), kMaximumRuleFile));
    const std::string model = modelName.ToUtf8();
    AutoConfigInfo current;
    bool inRule = false, keep = false;
    size_t at = 0;
    while (at < text.size() && rules.size() < static_cast<size_t>(kMaximumRules)) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        // 8-bit text: each byte one character of the code page.
        std::string line = TrimRight(text.substr(at, end - at));
        at = end + 1;
        if (line.empty() || line.compare(0, 8, "comment;") == 0)
            continue;
        if (!inRule) {
            std::vector<std::string> f = Fields(line);
            if (f.size() < 3)
                continue;
            current = AutoConfigInfo();
            current.op = OperatorOf(TrimRight(f[0]));
            current.feature = CKString::FromUtf8(TrimRight(f[1]));
            current.oid = CKString::FromUtf8(TrimRight(f[2]));
            keep = current.op >= 0;
            inRule = true;
            continue;
        }
        const std::vector<std::string> f = Fields(TrimLeft(line));
        if (f.empty())
            continue;
        if (f[0] == "end") {
            if (keep)
                rules.push_back(current);
            inRule = false;
        } else if (f[0] == "default" && f.size() >= 2) {
            current.result = Text(f[1]);
        } else if (f[0] == "model-default" && f.size() >= 3) {
            if (modelDefaults && f[1] == model)
                current.result = Text(f[2]);
        } else if (f.size() >= 2) {
            current.mappings.emplace_back(Text(f[0]), Text(f[1]));
        }
    }
    return rules;
}

ByteBuffer AutoConfig::PackResults(const std::vector<AutoConfigInfo>& rules)
{
    uint32_t count = 0;
    for (const AutoConfigInfo& r : rules)
        if (!r.isVariable)
            ++count;
    ByteBuffer out;
    out.appendDword(count);
    for (const AutoConfigInfo& r : rules) {
        if (r.isVariable)
            continue;
        ByteBuffer(r.feature.Left(16000)).persistToByteStream(out);
        ByteBuffer(r.result.Left(16000)).persistToByteStream(out);
    }
    return out;
}

bool AutoConfig::UnpackResults(const ByteBuffer& bytes, std::vector<AutoConfigInfo>& results)
{
    results.clear();
    if (bytes.size() < 4)
        return false;
    const uint32_t count = static_cast<uint32_t>(bytes.getAsLongValue());
    // Every record takes at least its two lengths.
    if (count > (bytes.size() - 4) / 4)
        return false;
    const uint8_t* p = bytes.data() + 4;
    const uint8_t* end = bytes.data() + bytes.size();
    try {
        for (uint32_t i = 0; i < count; ++i) {
            ByteBuffer feature, result;
            feature.initializeFromByteStream(p, end);
            result.initializeFromByteStream(p, end);
            if (feature.size() % 2 || result.size() % 2)
                return false;
            AutoConfigInfo info;
            info.feature = feature.getAsStringValue();
            info.result = result.getAsStringValue();
            results.push_back(info);
        }
    } catch (const ExceptionIndexOutOfBounds&) {
        results.clear();
        return false;
    }
    return true;
}

bool AutoConfig::ReadCachedResults(const CKString& printerName, const CKString& port,
                                   std::vector<AutoConfigInfo>& results)
{
    const ByteBuffer bytes = ReadStoredCacheBytes(printerName, port, kCacheSeed, CKString(kCacheName));
    return !bytes.empty() && UnpackResults(bytes, results);
}

// ---------------------------------------------------------------------------
// The reader.
// ---------------------------------------------------------------------------
AutoConfig::AutoConfig(const CKString& community)
    : ThreadedBidi(EVENT_UPDATE_AUTOCONFIG_DATA, DATA_MODEL_CONNECTED, CKString(kCacheName), kCacheSeed, -1),
      m_community(community)
{
}

AutoConfig::~AutoConfig() { ShutDownThreads(); }

bool AutoConfig::ProceedWithBidi() { return ReadProductFacts().kbdsSupport.IsBlank(); }

bool AutoConfig::IsPI47()
{
    CKString product = ReadProductFacts().productId;
    product.Trim();
    return product.CompareNoCase(u"PI47") == 0;
}

bool AutoConfig::AutoConfigHasRun()
{
    uint32_t type = 0, needed = 0;
    return plat::GetPrinterData(static_cast<plat::PrinterHandle>(GetPrinterHandle()), kHasRunValue, &type, nullptr, 0,
                                &needed) != plat::ERROR_FILE_NOT_FOUND;
}

bool AutoConfig::AllowEmptyPortCaseToExecute()
{
    if (IsPI47())
        return true;
    return !IsNoPrinter(GetPrinterHandle()) && !AutoConfigHasRun();
}

bool AutoConfig::LoadRuleFile(ByteBuffer& file) { return GetProductData().LoadFile(ProductData::eInfoAuto, file); }

bool AutoConfig::GetAutoFile()
{
    OwnedCriticalResource hold(GetLock());
    ByteBuffer file;
    try {
        if (!LoadRuleFile(file) || file.empty())
            return false;
    } catch (const KovraException&) {
        return false;
    }
    m_ruleFile = std::move(file);
    return true;
}

bool AutoConfig::RunDownloadThread(plat::Thread& thread)
{
    const bool printer = !IsNoPrinter(GetPrinterHandle());
    if (printer && IsPI47()) {
        if (GetPort().IsBlank())
            m_modelDefaults = true;
    } else if (printer && !AutoConfigHasRun()) {
        const uint8_t one[4] = {1, 0, 0, 0};
        plat::SetPrinterData(static_cast<plat::PrinterHandle>(GetPrinterHandle()), kHasRunValue, plat::REG_DWORD, one,
                             4);
        m_modelDefaults = true;
    } else if (GetPort().IsEmpty()) {
        return false;
    }
    return thread.Start([this]() -> uint32_t {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_THREAD_RUN_AUTO_CONFIG, __FILE__,
                                                                   u"RunAutoConfig", __LINE__, false, CKString()));
        try {
            if (!ApplyThreadToken(u"RunAutoConfig"))
                return 1;
            if (GetAutoFile()) {
                std::vector<AutoConfigInfo> rules =
                    ParseAutoConfigMappings(m_ruleFile, m_modelDefaults, ReadProductFacts().modelName);
                {
                    OwnedCriticalResource hold(GetLock());
                    m_rules = std::move(rules);
                }
                ExecuteQueries();
            }
            return 0;
        } catch (const std::bad_alloc& e) {
            ReportDownloadException(&e, u"RunAutoConfig");
        } catch (const std::exception& e) {
            ReportDownloadException(&e, u"RunAutoConfig");
        } catch (...) {
            ReportDownloadException(nullptr, u"RunAutoConfig");
        }
        return 1;
    });
}

void AutoConfig::ExecuteQueries()
{
    // 1.
    if (GetPort().IsEmpty())
        return;
    CSNMPTransaction snmp(GetStopEvent());
    if (!m_community.IsEmpty()) {
        const std::string community = m_community.ToUtf8();
        snmp.initialize(community.c_str(), community.c_str());
    }
    // 2. Reachable: the detection of this construction has just had the
    // answer (once only), else one GET.
    CKString answered;
    {
        OwnedCriticalResource hold(GetLock());
        answered = m_answeredAddress;
        m_answeredAddress.Empty();
    }
    if (answered.IsEmpty() || answered != GetPort()) {
        SimpleOID system(u"1.3.6.1.2.1.1.2.0");
        if (snmp.ExecuteOneOID(GetPort(), &system) != 1)
            return;
    }
    // 3. The rules are worked on a copy, handed over whole at the end.
    std::vector<AutoConfigInfo> rules;
    {
        OwnedCriticalResource hold(GetLock());
        rules = m_rules;
    }
    std::map<CKString, CKString> variables;
    for (AutoConfigInfo& rule : rules) {
        if (StopRequested())
            return;
        // 3.1
        CKString oid = rule.oid;
        const int ref = oid.Find(u"*VAR");
        if (ref >= 0) {
            int last = -1;
            for (int i = oid.GetLength() - 1; i > ref; --i)
                if (oid.GetAt(i) == u'*') {
                    last = i;
                    break;
                }
            if (last > ref) {
                const CKString name = oid.Mid(ref, last - ref + 1);
                const auto known = variables.find(name);
                if (known != variables.end()) {
                    if (known->second == u"UNSPECIFIED")
                        continue;
                    // Device text in an OID: digits and dots only.
                    if (!SnmpWalk::IsDigitsAndDots(known->second))
                        continue;
                    oid = oid.Left(ref) + known->second + oid.Mid(last + 1);
                }
            }
        }
        if (rule.op == AutoConfigInfo::kValueEquals || rule.op == AutoConfigInfo::kValueContains) {
            // 3.2
            SimpleOID answer(oid);
            if (snmp.ExecuteOneOID(GetPort(), &answer) == 1) {
                const CKString match = rule.Match(ConvertSNMPAnswerToString(answer));
                if (!match.IsEmpty())
                    rule.result = match;
            }
        } else {
            // 3.3
            rule.bestMapping = -1;
            SnmpWalk::Walk(snmp, GetPort(), oid, oid, GetStopEvent(), kWalkStepCap, [&](const SimpleOID& answer) {
                const CKString text = rule.op == AutoConfigInfo::kSequenceContainsOid ? answer.GetOID()
                                                                                      : ConvertSNMPAnswerToString(answer);
                const CKString match = rule.Match(text);
                if (!match.IsEmpty()) {
                    rule.result = match;
                    if (rule.result == u"ACF_GET_INDEX") {
                        const int32_t index = SnmpWalk::LastComponent(answer.GetOID());
                        rule.result = index < 0 ? CKString() : CKString::FromUtf8(std::to_string(index));
                    }
                }
                return true;
            });
        }
        // 3.4
        if (rule.feature.Find(u"*VAR") >= 0) {
            variables[rule.feature] = rule.result;
            rule.isVariable = true;
        }
    }
    if (StopRequested())
        return;
    {
        OwnedCriticalResource hold(GetLock());
        m_rules = std::move(rules);
        m_variables = std::move(variables);
    }
    // 4.
    SetBidiSuccess(true);
}

void AutoConfig::UpdateDataModel_Internal(FeatureServices& services, const std::vector<AutoConfigInfo>& rules)
{
    services.BeginMassSet();
    try {
        for (const AutoConfigInfo& rule : rules) {
            if (rule.result.IsEmpty() || rule.isVariable)
                continue;
            // A feature or value the model does not know leaves that rule out.
            try {
                const FeatureId feature(rule.feature);
                if (rule.result == u"BOOLEAN_TRUE" || rule.result == u"BOOLEAN_FALSE") {
                    services.GetBooleanFeature(FeatureIdWithContext(feature)).SetValue(rule.result == u"BOOLEAN_TRUE");
                } else {
                    FeatureIdWithContext path;
                    path.PushFeature(FeatureId(static_cast<tagFeatureEnum>(kInstallableOptionsActualCol)));
                    path.PushFeature(feature);
                    services.GetOptionFeature(path).SetValue(ValueId(feature, rule.result), true, false);
                }
            } catch (const KovraException& e) {
                ReportDownloadException(&e, u"AutoConfig::UpdateDataModel_Internal");
            }
        }
    } catch (...) {
        services.EndMassSet();
        throw;
    }
    services.EndMassSet();
}

bool AutoConfig::UpdateDataModelWithBidiInfo()
{
    FeatureServices* services = GetFeatureServices();
    OwnedCriticalResource hold(GetLock());
    if (m_rules.empty() || !services)
        return false;
    UpdateDataModel_Internal(*services, m_rules);
    return true;
}

bool AutoConfig::UpdateDataModelWithCachedBidiInfo()
{
    FeatureServices* services = GetFeatureServices();
    OwnedCriticalResource hold(GetLock());
    if (m_cachedResults.empty() || !services)
        return false;
    UpdateDataModel_Internal(*services, m_cachedResults);
    return true;
}

bool AutoConfig::ProvideCacheDataBytes(ByteBuffer& bytes)
{
    {
        OwnedCriticalResource hold(GetLock());
        bytes = PackResults(m_rules);
    }
    InvalidateProviderCachesIfChanged(bytes);
    return true;
}

bool AutoConfig::UnpackCachedDataBytes(ByteBuffer& bytes)
{
    std::vector<AutoConfigInfo> results;
    if (!UnpackResults(bytes, results))
        return false;
    OwnedCriticalResource hold(GetLock());
    m_cachedResults = std::move(results);
    return true;
}

void AutoConfig::TakeDeviceAnswer(const CKString& address)
{
    OwnedCriticalResource hold(GetLock());
    m_answeredAddress = address;
}

void AutoConfig::GetFeatureValuePairs(std::vector<CKString>& features, std::vector<CKString>& values)
{
    OwnedCriticalResource hold(GetLock());
    for (const AutoConfigInfo& r : m_rules) {
        if (r.isVariable || r.result.IsEmpty())
            continue;
        features.push_back(r.feature);
        values.push_back(r.result);
    }
}

void AutoConfig::SetDefaults(const ProductData* product, FeatureServices* services)
{
    if (product)
        GetProductData().CopyFromAnother(*product, false, true);
    if (!services || !GetAutoFile())
        return;
    std::vector<AutoConfigInfo> rules = ParseAutoConfigMappings(m_ruleFile, m_modelDefaults, ReadProductFacts().modelName);
    for (AutoConfigInfo& r : rules)
        r.isVariable = r.feature.Find(u"*VAR") >= 0;
    OwnedCriticalResource hold(GetLock());
    m_rules = std::move(rules);
    UpdateDataModel_Internal(*services, m_rules);
}
