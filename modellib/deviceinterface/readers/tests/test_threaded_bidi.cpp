// The threaded reader base on real peers and the real data model: the
// policies, the cache keys and ages, the hand-over through the window (never
// cached before it is taken, re-posted until then), the shut-down event,
// bounded waits of the owning thread and of the destructor on a silent
// agent, and the shared answer functions.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/deviceinterface/readers/ThreadedBidi.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"
#include "netio/common/NetioPorts.h"
#include "netio/snmp/SNMPTransaction.h"
#include "netio/snmp/SimpleOID.h"
#include "netio/snmp/tests/snmp_peers.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/persist/DataCache.h"

using namespace readertest;

namespace {

constexpr char16_t kCacheName[] = u"KTestSysName";
constexpr uint32_t kSeed = 0x5EED0001;

// Reads sysName from the agent at the port's address; the answer is the
// text, cached as UTF-16.
class SysNameReader : public ThreadedBidi {
public:
    SysNameReader(_DataModelMode mode, int32_t minimumAge, bool emptyPortAllowed = false)
        : ThreadedBidi(DataModelIds::EVENT_UPDATE_AUTOCONFIG_DATA, mode, CKString(kCacheName), kSeed, minimumAge),
          m_emptyPortAllowed(emptyPortAllowed)
    {
    }
    ~SysNameReader() override { ShutDownThreads(); }

    std::vector<std::string> integrated;  // "live:TEXT" / "cache:TEXT", in order
    std::atomic<int> requests{0};

    std::string Answer()
    {
        OwnedCriticalResource hold(GetLock());
        return m_answer;
    }

protected:
    bool AllowEmptyPortCaseToExecute() override { return m_emptyPortAllowed; }
    bool RunDownloadThread(plat::Thread& thread) override
    {
        return thread.Start([this] {
            ExecutionContextLifetime context(new BasicExecutionContext(ECIE_THREAD_RUN_AUTO_CONFIG, __FILE__,
                                                                       u"SysNameReader", __LINE__, false, CKString()));
            if (!ApplyThreadToken(u"SysNameReader"))
                return 1u;
            ++requests;
            CSNMPTransaction snmp(GetStopEvent());
            snmp.setCommunityNames("public", "private");
            SimpleOID name(u"1.3.6.1.2.1.1.5.0");
            const bool answered = snmp.ExecuteOneOID(GetPort(), &name) == 1;
            if (answered) {
                OwnedCriticalResource hold(GetLock());
                m_answer = name.GetValue().ToUtf8();
                m_fresh = true;
            }
            SetBidiSuccess(answered);
            return 0u;
        });
    }
    bool UpdateDataModelWithBidiInfo() override
    {
        OwnedCriticalResource hold(GetLock());
        if (!m_fresh)
            return false;
        m_fresh = false;
        integrated.push_back("live:" + m_answer);
        return true;
    }
    bool UpdateDataModelWithCachedBidiInfo() override
    {
        if (m_cached.empty())
            return false;
        integrated.push_back("cache:" + m_cached);
        return true;
    }
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override
    {
        OwnedCriticalResource hold(GetLock());
        bytes = ByteBuffer(CKString::FromUtf8(m_answer));
        return !m_answer.empty();
    }
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override
    {
        if (bytes.size() % 2)
            return false;
        CKString text;
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(bytes.data()[i] | (bytes.data()[i + 1] << 8));
        m_cached = text.ToUtf8();
        return !m_cached.empty();
    }

private:
    bool m_emptyPortAllowed;
    std::string m_answer;
    bool m_fresh = false;
    std::string m_cached;
};

// The cached text of the queue's reader cache under a port ("" when none).
std::string CachedText(const CKString& port)
{
    DataCache cache(CKString(u"Reader Queue"), plat::kNullKey, KovraUtilities::ConvertPortNameToRegistryKey(port),
                    kSeed, false);
    ByteBuffer bytes;
    if (!cache.GetCachedBytesValue(CKString(kCacheName), bytes))
        return std::string();
    CKString text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes.data()[i] | (bytes.data()[i + 1] << 8));
    return text.ToUtf8();
}

void SeedCache(const CKString& port, const std::string& text)
{
    DataCache cache(CKString(u"Reader Queue"), plat::kNullKey, KovraUtilities::ConvertPortNameToRegistryKey(port),
                    kSeed, true);
    cache.SetCachedValue(CKString(kCacheName), ByteBuffer(CKString::FromUtf8(text)), false);
}

class ThreadedBidiTest : public ::testing::Test {
protected:
    void SetUp() override { CSNMPTransaction::ResetProcessStateForTests(); }
    void TearDown() override { NetioPorts::SetSnmpPortOverride(0); }
    void Serve(const snmppeers::FakeAgent& agent) { NetioPorts::SetSnmpPortOverride(agent.Port()); }
    ReaderRoot root;
};

TEST_F(ThreadedBidiTest, TerminationModesSetThePoliciesAndAReaderWithoutModelOnlyCaches)
{
    const struct {
        int mode;
        int wait, start, repeat;
    } rows[] = {{0, 0, 2, 1}, {1, 1, 0, 1}, {2, 0, 1, 0}, {3, 2, 2, 0}, {4, 2, 2, 3}, {5, 1, 2, 2}};
    for (const auto& row : rows) {
        // An empty port stops Initialize right after the policies.
        SysNameReader connected(ThreadedBidi::DATA_MODEL_CONNECTED, -1);
        connected.Initialize(static_cast<ThreadedBidi::_TerminationMode>(row.mode), CKString(), nullptr, false);
        EXPECT_EQ(connected.GetWaitPolicy(), row.wait) << row.mode;
        EXPECT_EQ(connected.GetStartPolicy(), row.start) << row.mode;
        EXPECT_EQ(connected.GetRepeatPolicy(), row.repeat) << row.mode;
        EXPECT_TRUE(connected.GetCacheKey().IsEmpty()) << row.mode;
        SysNameReader alone(ThreadedBidi::DATA_MODEL_NONE, -1);
        alone.Initialize(static_cast<ThreadedBidi::_TerminationMode>(row.mode), CKString(), nullptr, false);
        EXPECT_EQ(alone.GetRepeatPolicy(), 1) << row.mode;
    }
    // Another mode keeps what was set.
    SysNameReader reader(ThreadedBidi::DATA_MODEL_CONNECTED, -1);
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_4, CKString(), nullptr, false);
    reader.Initialize(static_cast<ThreadedBidi::_TerminationMode>(9), CKString(), nullptr, false);
    EXPECT_EQ(reader.GetRepeatPolicy(), 3);
}

TEST_F(ThreadedBidiTest, CacheKeysFollowThePortAndNoPortWhereAllowed)
{
    const struct {
        const char16_t* port;
        bool emptyAllowed;
        const char16_t* key;
    } rows[] = {
        {u"IP_10.1.2.3,1", false, u"PrinterPorts\\IP_10.1.2.3"},
        {u"\\\\server\\share", false, u"PrinterPorts\\//server/share"},
        {u"", true, u"PrinterPorts\\NO_PORT"},
        {u"", false, u""},
    };
    for (const auto& row : rows) {
        SysNameReader reader(ThreadedBidi::DATA_MODEL_CONNECTED, -1, row.emptyAllowed);
        // Mode 1 never downloads.
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_1, CKString(row.port), root.product.get(), false);
        EXPECT_EQ(reader.GetCacheKey(), CKString(row.key)) << CKString(row.port).ToUtf8();
        EXPECT_FALSE(reader.IsControlThreadRunning());
        EXPECT_EQ(reader.requests.load(), 0);
    }
}

TEST_F(ThreadedBidiTest, AnswerIsHandedOverThroughTheModelAndCachedOnlyOnceTaken)
{
    snmppeers::FakeAgent agent("127.0.0.21", "good", {"1.3.6.1.2.1.1.5.0=s:device-one"});
    ASSERT_NE(agent.Port(), 0);
    Serve(agent);
    Model model;
    const CKString port(u"127.0.0.21");
    SysNameReader reader(ThreadedBidi::DATA_MODEL_CONNECTED, 600);
    // Connected first: the owning thread then never waits for the download
    // and the answer can only come through the window.
    reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_3, port, root.product.get(), false);
    EXPECT_TRUE(reader.IsStale());
    // The download ends; while the owning thread has not taken the answer
    // it is posted again every 500 ms and never cached.
    const auto start = std::chrono::steady_clock::now();
    while (reader.GetDownloadsEnded() == 0 && MillisecondsSince(start) < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(reader.GetDownloadsEnded(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_EQ(CachedText(port), "");
    EXPECT_TRUE(reader.integrated.empty());
    EXPECT_GE(reader.PumpMessages(), 2u);
    EXPECT_EQ(reader.integrated, (std::vector<std::string>{"live:device-one"}));
    // Taken: now it is cached.
    EXPECT_TRUE(PumpUntil(reader, [&] { return CachedText(port) == "device-one"; }));

    // A reader of mode 1 uses that cache and never asks the device.
    SysNameReader cacheOnly(ThreadedBidi::DATA_MODEL_CONNECTED, -1);
    cacheOnly.Initialize(ThreadedBidi::TERMINATION_MODE_1, port, root.product.get(), false);
    cacheOnly.UpdateDataModel(&model.manager, &model.manager, nullptr);
    EXPECT_EQ(cacheOnly.integrated, (std::vector<std::string>{"cache:device-one"}));
    EXPECT_EQ(cacheOnly.requests.load(), 0);
}

TEST_F(ThreadedBidiTest, MinimumCacheAgeDecidesWhetherAStaleStartQueriesTheDevice)
{
    snmppeers::FakeAgent agent("127.0.0.22", "good", {"1.3.6.1.2.1.1.5.0=s:device-two"});
    Serve(agent);
    const CKString port(u"127.0.0.22");
    SeedCache(port, "seeded");
    const struct {
        int32_t minimumAge;
        ThreadedBidi::_DataModelMode mode;
        bool fresh;
    } rows[] = {
        // A fresh cache: mode 2 (query only when stale) starts nothing.
        {-1, ThreadedBidi::DATA_MODEL_NO_WAIT, true},
        {600, ThreadedBidi::DATA_MODEL_NO_WAIT, true},
        // Stale, without a model: the query runs at once.
        {0, ThreadedBidi::DATA_MODEL_NONE, false},
    };
    for (const auto& row : rows) {
        SysNameReader reader(row.mode, row.minimumAge);
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_2, port, root.product.get(), false);
        EXPECT_EQ(reader.IsStale(), !row.fresh) << row.minimumAge;
        EXPECT_EQ(reader.requests.load(), row.fresh ? 0 : 1) << row.minimumAge;
        EXPECT_FALSE(reader.IsControlThreadRunning()) << row.minimumAge;
    }
    // The stale one asked and cached what it got.
    EXPECT_EQ(CachedText(port), "device-two");
}

TEST_F(ThreadedBidiTest, ShutDownEventStopsEveryRegisteredReader)
{
    snmppeers::FakeAgent agent("127.0.0.23", "good", {"1.3.6.1.2.1.1.5.0=s:device-three"});
    Serve(agent);
    Model model;
    SysNameReader first(ThreadedBidi::DATA_MODEL_CONNECTED, 600), second(ThreadedBidi::DATA_MODEL_CONNECTED, 600);
    for (SysNameReader* reader : {&first, &second}) {
        reader->SetRefreshRate(100);
        reader->Initialize(ThreadedBidi::TERMINATION_MODE_5, CKString(u"127.0.0.23"), root.product.get(), false);
        reader->UpdateDataModel(&model.manager, &model.manager, nullptr);
        EXPECT_TRUE(reader->IsControlThreadRunning());
    }
    EXPECT_TRUE(PumpUntil(first, [&] {
        second.PumpMessages();
        return first.integrated.size() >= 2 && second.integrated.size() >= 2;
    }));
    model.manager.ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_SHUT_DOWN_THREADS)));
    EXPECT_FALSE(first.IsControlThreadRunning());
    EXPECT_FALSE(second.IsControlThreadRunning());
    const int asked = first.requests.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(first.requests.load(), asked);
}

TEST_F(ThreadedBidiTest, SilentAgentBoundsTheOwningThreadAndTheDestructor)
{
    snmppeers::FakeAgent agent("127.0.0.24", "silent");
    Serve(agent);
    ReaderRoot::SetOwnerWait(700);
    Model model;
    const CKString port(u"127.0.0.24");
    SeedCache(port, "from-cache");
    {
        // Mode 0 waits for the download on the owning thread: the deadline
        // ends the wait.
        SysNameReader reader(ThreadedBidi::DATA_MODEL_CONNECTED, 0);
        const auto start = std::chrono::steady_clock::now();
        reader.Initialize(ThreadedBidi::TERMINATION_MODE_0, port, root.product.get(), false);
        EXPECT_LT(MillisecondsSince(start), 1500);
        EXPECT_GE(MillisecondsSince(start), 600);
        // The connection does not wait again past the deadline; the model
        // gets the cache.
        const auto connect = std::chrono::steady_clock::now();
        reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
        EXPECT_LT(MillisecondsSince(connect), 1500);
        EXPECT_EQ(reader.integrated, (std::vector<std::string>{"cache:from-cache"}));
        // Destroyed in the middle of its download.
        const auto gone = std::chrono::steady_clock::now();
        reader.ShutDownThreads();
        EXPECT_LT(MillisecondsSince(gone), 200);
    }
    {
        auto reader = std::make_unique<SysNameReader>(ThreadedBidi::DATA_MODEL_CONNECTED, 0);
        reader->Initialize(ThreadedBidi::TERMINATION_MODE_3, port, root.product.get(), false);
        reader->UpdateDataModel(&model.manager, &model.manager, nullptr);
        ASSERT_TRUE(PumpUntil(*reader, [&] { return reader->requests.load() == 1; }));
        const auto gone = std::chrono::steady_clock::now();
        reader.reset();
        EXPECT_LT(MillisecondsSince(gone), 200);
    }
    // Nothing unanswered was cached.
    EXPECT_EQ(CachedText(port), "from-cache");
}

TEST_F(ThreadedBidiTest, AgentGoneKeepsTheLastAnswerAndUpdateImmediatelyTakesANewOne)
{
    const CKString port(u"127.0.0.25");
    auto agent = std::make_unique<snmppeers::FakeAgent>("127.0.0.25", "good",
                                                       std::vector<std::string>{"1.3.6.1.2.1.1.5.0=s:first"});
    const uint16_t udp = agent->Port();
    Serve(*agent);
    Model model;
    SysNameReader reader(ThreadedBidi::DATA_MODEL_CONNECTED, 600);
    reader.SetRefreshRate(60000);
    reader.Initialize(ThreadedBidi::TERMINATION_MODE_5, port, root.product.get(), false);
    reader.UpdateDataModel(&model.manager, &model.manager, nullptr);
    ASSERT_TRUE(PumpUntil(reader, [&] { return CachedText(port) == "first"; }));

    // The device answers differently: the immediate update waits for the
    // download it asked for, not a fixed pause.
    agent.reset();
    agent = std::make_unique<snmppeers::FakeAgent>("127.0.0.25", "good",
                                                  std::vector<std::string>{"1.3.6.1.2.1.1.5.0=s:second"}, udp);
    ASSERT_EQ(agent->Port(), udp);
    reader.UpdateImmediately();
    ASSERT_FALSE(reader.integrated.empty());
    EXPECT_EQ(reader.integrated.back(), "live:second");
    EXPECT_TRUE(PumpUntil(reader, [&] { return CachedText(port) == "second"; }));

    // Gone: the next download fails, nothing is cached over the last answer.
    agent.reset();
    ReaderRoot::SetOwnerWait(8000);
    const uint64_t ended = reader.GetDownloadsEnded();
    reader.UpdateImmediately();
    EXPECT_GT(reader.GetDownloadsEnded(), ended);
    EXPECT_EQ(reader.Answer(), "second");
    EXPECT_EQ(CachedText(port), "second");
}

TEST(ThreadedBidiAnswers, TextsNumbersDatesAndJobStates)
{
    EXPECT_EQ(ThreadedBidi::GetLastOIDComponent("1.3.6.1.2.1.43.8.2.1.7"), 7);
    EXPECT_EQ(ThreadedBidi::GetLastOIDComponent("1.3.6.1.2.1.43.8.2.1.13"), 13);
    EXPECT_EQ(ThreadedBidi::GetLastOIDComponent(""), -1);
    EXPECT_EQ(ThreadedBidi::GetLastOIDComponent(".5"), -1);
    EXPECT_EQ(ThreadedBidi::GetLastOIDComponent("1.3."), -1);
    EXPECT_EQ(ThreadedBidi::GetLastOIDComponent("1.99999999999"), -1);

    SimpleOID octets;
    octets.value[0] = 0x0A, octets.value[1] = 0x00, octets.value[2] = 0xFF;
    octets.type = 0x04;
    octets.length = 3;
    EXPECT_EQ(ThreadedBidi::ConvertSNMPAnswerToString(octets), CKString(u"0A 00 FF"));
    SimpleOID text;
    text.SetValue(CKString(u"Tray 1"));
    text.type = 0x04;
    text.length = 6;
    EXPECT_EQ(ThreadedBidi::ConvertSNMPAnswerToString(text), CKString(u"Tray 1"));
    SimpleOID number;
    number.type = 0x02;
    number.integer = -3;
    EXPECT_EQ(ThreadedBidi::ConvertSNMPAnswerToString(number), CKString(u"-3"));

    const uint8_t date[] = {0x07, 0xEA, 12, 31, 23, 59, 58, 9, '+', 1, 0};
    EXPECT_EQ(ThreadedBidi::ConvertSNMPDateAndTimeToString(date, sizeof date), CKString(u"2026-12-31T23:59:58"));
    EXPECT_EQ(ThreadedBidi::ConvertSNMPDateAndTimeToString(date, 6), CKString());
    const uint8_t badMonth[] = {0x07, 0xEA, 13, 1, 0, 0, 0};
    EXPECT_EQ(ThreadedBidi::ConvertSNMPDateAndTimeToString(badMonth, sizeof badMonth), CKString());

    const struct {
        int32_t code;
        int32_t value;
    } states[] = {{3, 8355}, {7, 8355}, {6, 10100}, {8, 8354}, {11, 8354}, {12, 8354},
                  {13, 8356}, {17, 8359}, {99, 8357}, {4, 0},   {0, 0}};
    for (const auto& s : states)
        EXPECT_EQ(ThreadedBidi::GetJobStateFromDeviceCode(s.code), s.value) << s.code;
}

}  // namespace
