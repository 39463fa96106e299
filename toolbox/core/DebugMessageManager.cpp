#include "toolbox/core/DebugMessageManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "toolbox/core/DebugMessageConfig.h"
#include "toolbox/core/ElapsedTime.h"

// ---------------------------------------------------------------------------
// Categories
// ---------------------------------------------------------------------------
std::map<CKString, uint64_t> DebugMessageCategoryHelper::m_smapCategoryNamesToBitMask;
std::map<uint64_t, const CKString*> DebugMessageCategoryHelper::m_smapCategoryBitMaskToNamesPtr;
const CKString DebugMessageCategoryHelper::m_scsEmptyString;
StaticLibCriticalResource DebugMessageManager::m_scDebugMessageFacilityResource;

namespace {

struct CategoryName {
    uint64_t mask;
    const char16_t* name;
};

constexpr CategoryName kCategoryNames[] = {
    {DebugMessageCategoryHelper::kGeneral, u"General"},
    {DebugMessageCategoryHelper::kExceptions, u"Exceptions"},
    {DebugMessageCategoryHelper::kTrace, u"Trace"},
    {DebugMessageCategoryHelper::kPerformance, u"Performance"},
    {DebugMessageCategoryHelper::kDump, u"Dump"},
    {DebugMessageCategoryHelper::kLocks, u"Locks"},
    {DebugMessageCategoryHelper::kMemory, u"Memory"},
    {DebugMessageCategoryHelper::kRegistry, u"Registry"},
    {DebugMessageCategoryHelper::kFiles, u"Files"},
    {DebugMessageCategoryHelper::kNetwork, u"Network"},
    {DebugMessageCategoryHelper::kDataModel, u"DataModel"},
    {DebugMessageCategoryHelper::kConstraints, u"Constraints"},
    {DebugMessageCategoryHelper::kUserInterface, u"UserInterface"},
    {DebugMessageCategoryHelper::kWorkflow, u"Workflow"},
    {DebugMessageCategoryHelper::kPrintTicket, u"PrintTicket"},
    {DebugMessageCategoryHelper::kDevice, u"Device"},
    {DebugMessageCategoryHelper::kTestAutomation, u"TestAutomation"},
};

// The names the pointers of the mask map point at; never destroyed, so the
// pointers stay valid for the process's lifetime.
const CKString* StoredName(size_t index) {
    static const CKString* names = [] {
        auto* all = new CKString[std::size(kCategoryNames)];
        for (size_t i = 0; i < std::size(kCategoryNames); ++i) all[i] = kCategoryNames[i].name;
        return all;
    }();
    return &names[index];
}

}  // namespace

void DebugMessageCategoryHelper::EnsureMapsFilled() {
    OwnedCriticalResource lock(DebugMessageManager::GetCriticalResourceRef(), __FILE__, __LINE__);
    if (!m_smapCategoryBitMaskToNamesPtr.empty()) return;
    for (size_t i = 0; i < std::size(kCategoryNames); ++i) {
        const CKString* name = StoredName(i);
        CKString key = *name;
        key.MakeLower();
        m_smapCategoryNamesToBitMask[key] = kCategoryNames[i].mask;
        m_smapCategoryBitMaskToNamesPtr[kCategoryNames[i].mask] = name;
    }
}

const CKString& DebugMessageCategoryHelper::GetCategoryString(uint64_t mask) {
    EnsureMapsFilled();
    OwnedCriticalResource lock(DebugMessageManager::GetCriticalResourceRef(), __FILE__, __LINE__);
    auto it = m_smapCategoryBitMaskToNamesPtr.find(mask);
    return it == m_smapCategoryBitMaskToNamesPtr.end() ? m_scsEmptyString : *it->second;
}

uint64_t DebugMessageCategoryHelper::GetCategoryMask(const CKString& name) {
    EnsureMapsFilled();
    CKString key = name;
    key.Trim();
    key.MakeLower();
    OwnedCriticalResource lock(DebugMessageManager::GetCriticalResourceRef(), __FILE__, __LINE__);
    auto it = m_smapCategoryNamesToBitMask.find(key);
    return it == m_smapCategoryNamesToBitMask.end() ? 0 : it->second;
}

uint64_t DebugMessageCategoryHelper::ParseCategoryList(const CKString& list) {
    CKString text = list;
    text.Trim();
    if (text.IsEmpty()) return 0;
    if (text.CompareNoCase(u"All") == 0) return kAll;
    if (text.GetLength() > 2 && text.GetAt(0) == u'0' && (text.GetAt(1) == u'x' || text.GetAt(1) == u'X')) {
        uint64_t mask = 0;
        int digits = 0;
        for (int i = 2; i < text.GetLength(); ++i) {
            char16_t c = text.GetAt(i);
            int v = (c >= u'0' && c <= u'9') ? c - u'0'
                    : (c >= u'a' && c <= u'f') ? c - u'a' + 10
                    : (c >= u'A' && c <= u'F') ? c - u'A' + 10
                                               : -1;
            if (v < 0 || ++digits > 16) return 0;
            mask = (mask << 4) | static_cast<uint64_t>(v);
        }
        return mask;
    }
    uint64_t mask = 0;
    CKString piece;
    for (int i = 0; i <= text.GetLength(); ++i) {
        char16_t c = i < text.GetLength() ? text.GetAt(i) : u',';
        if (c == u',' || c == u';' || c == u' ' || c == u'\t' || c == u'|') {
            if (!piece.IsEmpty()) {
                mask |= piece.CompareNoCase(u"All") == 0 ? kAll : GetCategoryMask(piece);
                piece.Empty();
            }
        } else {
            piece += c;
        }
    }
    return mask;
}

// ---------------------------------------------------------------------------
// The facility
// ---------------------------------------------------------------------------
namespace {

// Guarded by the facility's resource.
CKString* g_component = nullptr;
DebugMessageManager::Configuration* g_config = nullptr;
int g_fd = -1;
std::string g_openPath;

std::atomic<bool> g_enabled{false};
std::atomic<uint64_t> g_categories{0};
std::atomic<int64_t> g_nextRefreshMs{0};  // 0: never read
thread_local bool t_insideFacility = false;

std::atomic<DebugMessageManager::MillisecondClock> g_clock{nullptr};

int64_t NowMs() {
    if (const DebugMessageManager::MillisecondClock clock = g_clock.load(std::memory_order_relaxed))
        return clock() + 1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count() +
           1;  // never 0
}

CKString& Component() {
    if (!g_component) g_component = new CKString(u"Toolbox");
    return *g_component;
}

DebugMessageManager::Configuration& Config() {
    if (!g_config) g_config = new DebugMessageManager::Configuration();
    return *g_config;
}

bool IsPlainFileName(const CKString& name) {
    if (name.IsEmpty() || name.GetLength() > 200) return false;
    if (name.Find(u'/') >= 0 || name.Find(u'\\') >= 0 || name.Find(u':') >= 0) return false;
    if (name.Compare(u".") == 0 || name.Compare(u"..") == 0) return false;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name.GetAt(i) < 0x20) return false;
    return true;
}

std::string LogFolder() { return DebugMessageConfig::GetKovraRoot() + "/logs"; }

void CloseFile() {
    if (g_fd >= 0) ::close(g_fd);
    g_fd = -1;
    g_openPath.clear();
}

void WriteAll(int fd, const std::string& text) {
    plat::WriteToDescriptor(fd, text.data(), text.size());
}

std::string TimeStamp() {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, ms);
    return buffer;
}

}  // namespace

DebugMessageManager::Configuration DebugMessageManager::ReadConfiguration(const CKString& component) {
    Configuration config;
    const CKString key = DebugMessageConfig::GetComponentKeyPath(component);
    uint32_t enabled = 0;
    if (!DebugMessageConfig::ReadDword(key, u"DebugMessagesEnabled", enabled) || enabled == 0) return config;
    config.enabled = true;
    CKString categories;
    config.categories = DebugMessageConfig::ReadString(key, u"DebugMessageCategories", categories)
                            ? DebugMessageCategoryHelper::ParseCategoryList(categories)
                            : DebugMessageCategoryHelper::kAll;
    CKString output;
    if (DebugMessageConfig::ReadString(key, u"DebugMessageOutput", output) && output.CompareNoCase(u"stderr") == 0)
        config.output = OutputKind::StandardError;
    CKString fileName;
    config.fileName = DebugMessageConfig::ReadString(key, u"DebugMessageFileName", fileName) && IsPlainFileName(fileName)
                          ? fileName
                          : (IsPlainFileName(component) ? component : CKString(u"Toolbox")) + u".log";
    uint32_t refresh = 0;
    if (DebugMessageConfig::ReadDword(key, u"DebugMessageRefreshSeconds", refresh))
        config.refreshSeconds = refresh > 86400 ? 86400 : refresh;
    return config;
}

void DebugMessageManager::ReloadConfiguration() noexcept {
    if (t_insideFacility) return;
    t_insideFacility = true;
    try {
        OwnedCriticalResource lock(m_scDebugMessageFacilityResource, __FILE__, __LINE__);
        Configuration config = ReadConfiguration(Component());
        if (config.output != Config().output || config.fileName != Config().fileName || !config.enabled) CloseFile();
        Config() = config;
        g_categories.store(config.enabled ? config.categories : 0);
        g_enabled.store(config.enabled && config.categories != 0);
        // Re-read at the configured interval; 0 means "never again" unless
        // asked explicitly.
        int64_t interval = config.refreshSeconds == 0 ? INT64_MAX / 4 : int64_t(config.refreshSeconds) * 1000;
        g_nextRefreshMs.store(NowMs() + interval);
    } catch (...) {
        g_enabled.store(false);
        g_categories.store(0);
        g_nextRefreshMs.store(NowMs() + 10000);
    }
    t_insideFacility = false;
}

void DebugMessageManager::SetClockForTests(MillisecondClock clock) noexcept { g_clock.store(clock); }

void DebugMessageManager::RefreshIfDue() noexcept {
    int64_t next = g_nextRefreshMs.load(std::memory_order_relaxed);
    if (next != 0 && NowMs() < next) return;
    ReloadConfiguration();
}

void DebugMessageManager::SetComponentName(const CKString& component) {
    {
        OwnedCriticalResource lock(m_scDebugMessageFacilityResource, __FILE__, __LINE__);
        Component() = component.IsEmpty() ? CKString(u"Toolbox") : component;
        CloseFile();
    }
    g_nextRefreshMs.store(0);
}

CKString DebugMessageManager::GetComponentName() {
    OwnedCriticalResource lock(m_scDebugMessageFacilityResource, __FILE__, __LINE__);
    return Component();
}

bool DebugMessageManager::IsEnabled() noexcept {
    if (t_insideFacility) return false;
    RefreshIfDue();
    return g_enabled.load(std::memory_order_relaxed);
}

bool DebugMessageManager::IsCategoryEnabled(uint64_t category) noexcept {
    return IsEnabled() && (g_categories.load(std::memory_order_relaxed) & category) != 0;
}

DebugMessageManager::Configuration DebugMessageManager::GetConfiguration() {
    RefreshIfDue();
    OwnedCriticalResource lock(m_scDebugMessageFacilityResource, __FILE__, __LINE__);
    return Config();
}

CKString DebugMessageManager::GetOutputFilePath() {
    Configuration config = GetConfiguration();
    if (!config.enabled || config.output != OutputKind::File) return CKString();
    return CKString::FromUtf8(LogFolder() + "/" + config.fileName.ToUtf8());
}

void DebugMessageManager::Output(uint64_t category, const CKString& text) noexcept {
    if (!IsCategoryEnabled(category)) return;
    t_insideFacility = true;
    try {
        // The category named by the lowest set bit of the message's mask.
        uint64_t lowest = category & (~category + 1);
        CKString name = DebugMessageCategoryHelper::GetCategoryString(lowest);
        std::string body = text.ToUtf8();
        std::string lineText;
        lineText.reserve(body.size() + 64);
        lineText += TimeStamp();
        lineText += " [" + std::to_string(::getpid()) + ":" + std::to_string(::syscall(SYS_gettid)) + "] ";
        lineText += name.IsEmpty() ? std::string("General") : name.ToUtf8();
        lineText += ": ";
        for (char c : body) {
            if (c == '\r') continue;
            lineText += c;
            if (c == '\n') lineText += "    ";
        }
        lineText += '\n';

        OwnedCriticalResource lock(m_scDebugMessageFacilityResource, __FILE__, __LINE__);
        const Configuration& config = Config();
        if (config.output == OutputKind::StandardError) {
            WriteAll(STDERR_FILENO, lineText);
        } else {
            std::string folder = LogFolder();
            std::string path = folder + "/" + config.fileName.ToUtf8();
            if (g_fd < 0 || g_openPath != path) {
                CloseFile();
                if (plat::EnsureDirectory(folder, 0700)) {
                    g_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
                    if (g_fd >= 0) g_openPath = path;
                }
            }
            if (g_fd >= 0) WriteAll(g_fd, lineText);
        }
    } catch (...) {
    }
    t_insideFacility = false;
}

void DebugMessageManager::PerformanceMessage(const CKString& what, double milliseconds) noexcept {
    if (!IsCategoryEnabled(DebugMessageCategoryHelper::kPerformance)) return;
    try {
        CKString text;
        text.Format(u"%s: %.3f ms", what, milliseconds);
        Output(DebugMessageCategoryHelper::kPerformance, text);
    } catch (...) {
    }
}

DebugPerformanceTimer::DebugPerformanceTimer(const CKString& what)
    : m_what(what),
      m_startTicks(0),
      m_active(DebugMessageManager::IsCategoryEnabled(DebugMessageCategoryHelper::kPerformance)) {
    if (m_active) m_startTicks = ElapsedTime::GetCurrentTicks();
}

DebugPerformanceTimer::~DebugPerformanceTimer() {
    if (m_active) DebugMessageManager::PerformanceMessage(m_what, ElapsedTime::GetElapsedMilliseconds(m_startTicks));
}
