#pragma once
// The debug, trace and performance message facility.
//
// Off unless configured. The configuration is read from the registry under
// "SOFTWARE\Kovra\" followed by the component name (HKEY_CURRENT_USER first,
// then HKEY_LOCAL_MACHINE), on first use and again at most every
// "DebugMessageRefreshSeconds" seconds while the process uses the facility,
// so a switch in the registry takes effect without a restart. No thread is
// started.
//
// Values of the component key:
//   "DebugMessagesEnabled"        DWORD  non-zero switches the facility on
//   "DebugMessageCategories"      string category names separated by ',' ';'
//                                        or blanks, "All", or a mask "0x...";
//                                        absent: every category
//   "DebugMessageOutput"          string "file" (default) or "stderr"
//   "DebugMessageFileName"        string a plain file name (no folders) in
//                                        $KOVRA_ROOT/logs; default
//                                        "<component>.log"
//   "DebugMessageRefreshSeconds"  DWORD  re-read interval, default 10
//
// Messages are written one per line with a time stamp, the process and
// thread ids and the category name. The log file is created readable by its
// owner only. Callers must not pass secrets (pass codes, keys, protected
// data) in message texts.

#include <cstdint>
#include <map>

#include "toolbox/core/CKString.h"
#include "toolbox/core/CriticalResource.h"

class DebugMessageCategoryHelper {
public:
    // Category masks.
    static constexpr uint64_t kGeneral = 0x1;
    static constexpr uint64_t kExceptions = 0x2;
    static constexpr uint64_t kTrace = 0x4;
    static constexpr uint64_t kPerformance = 0x8;
    static constexpr uint64_t kDump = 0x10;
    static constexpr uint64_t kLocks = 0x20;
    static constexpr uint64_t kMemory = 0x40;
    static constexpr uint64_t kRegistry = 0x80;
    static constexpr uint64_t kFiles = 0x100;
    static constexpr uint64_t kNetwork = 0x200;
    static constexpr uint64_t kDataModel = 0x400;
    static constexpr uint64_t kConstraints = 0x800;
    static constexpr uint64_t kUserInterface = 0x1000;
    static constexpr uint64_t kWorkflow = 0x2000;
    static constexpr uint64_t kPrintTicket = 0x4000;
    static constexpr uint64_t kDevice = 0x8000;
    static constexpr uint64_t kTestAutomation = 0x10000;
    static constexpr uint64_t kAll = ~0ull;

    // The name of exactly one category mask ("Exceptions"); the empty
    // string for a mask without a name.
    static const CKString& GetCategoryString(uint64_t mask);
    // The mask of a category name (case-insensitive); 0 when unknown.
    static uint64_t GetCategoryMask(const CKString& name);
    // A configured list: names separated by ',' ';' or blanks, "All", or a
    // hexadecimal mask "0x...". Unknown names are ignored.
    static uint64_t ParseCategoryList(const CKString& list);

private:
    static void EnsureMapsFilled();

    static std::map<CKString, uint64_t> m_smapCategoryNamesToBitMask;  // keys in lower case
    static std::map<uint64_t, const CKString*> m_smapCategoryBitMaskToNamesPtr;
    static const CKString m_scsEmptyString;
};

class DebugMessageManager {
public:
    enum class OutputKind { File, StandardError };

    struct Configuration {
        bool enabled = false;
        uint64_t categories = 0;
        OutputKind output = OutputKind::File;
        CKString fileName;              // plain name in $KOVRA_ROOT/logs
        uint32_t refreshSeconds = 10;
    };

    static StaticLibCriticalResource& GetCriticalResourceRef() noexcept { return m_scDebugMessageFacilityResource; }

    // The component whose key is read ("Toolbox" unless set). Setting it
    // makes the next use read the configuration again.
    static void SetComponentName(const CKString& component);
    static CKString GetComponentName();

    // Whether anything would be written (re-reads the configuration when due).
    static bool IsEnabled() noexcept;
    static bool IsCategoryEnabled(uint64_t category) noexcept;

    // Writes one message when its category is enabled. Never throws.
    static void Output(uint64_t category, const CKString& text) noexcept;
    template <class... A>
    static void OutputFormat(uint64_t category, const char16_t* format, const A&... args) noexcept;
    // "<what>: <milliseconds> ms" in the performance category.
    static void PerformanceMessage(const CKString& what, double milliseconds) noexcept;

    // Reads the configuration now.
    static void ReloadConfiguration() noexcept;
    // The clock that decides when the configuration is due again:
    // milliseconds of a monotonic clock. Null restores the steady clock
    // (tests step their own clock instead of sleeping).
    using MillisecondClock = int64_t (*)();
    static void SetClockForTests(MillisecondClock clock) noexcept;
    static Configuration GetConfiguration();
    // The file messages go to ("" when they go to standard error or the
    // facility is off).
    static CKString GetOutputFilePath();

private:
    static void RefreshIfDue() noexcept;
    static Configuration ReadConfiguration(const CKString& component);

    static StaticLibCriticalResource m_scDebugMessageFacilityResource;
};

// Times a scope and writes a performance message at its end when the
// performance category is enabled.
class DebugPerformanceTimer {
public:
    explicit DebugPerformanceTimer(const CKString& what);
    ~DebugPerformanceTimer();
    DebugPerformanceTimer(const DebugPerformanceTimer&) = delete;
    DebugPerformanceTimer& operator=(const DebugPerformanceTimer&) = delete;

private:
    CKString m_what;
    uint64_t m_startTicks;
    bool m_active;
};

template <class... A>
void DebugMessageManager::OutputFormat(uint64_t category, const char16_t* format, const A&... args) noexcept {
    if (!IsCategoryEnabled(category)) return;
    try {
        CKString text;
        text.Format(format, args...);
        Output(category, text);
    } catch (...) {
    }
}
