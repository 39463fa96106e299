#pragma once
// Inside the spooler: how its records sit in the registry store. Not for
// callers outside platform/spooler.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Identity.h"

namespace plat::spooler_detail {

// An open registry key, closed with the object.
class RegKey {
public:
    RegKey() = default;
    ~RegKey() { reset(); }
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    HKEY get() const noexcept { return m_key; }
    HKEY* put() noexcept {
        reset();
        return &m_key;
    }
    void reset() noexcept {
        if (m_key != kNullKey) RegCloseKey(m_key);
        m_key = kNullKey;
    }
    // Hands the open key to the caller, who closes it.
    HKEY release() noexcept {
        const HKEY key = m_key;
        m_key = kNullKey;
        return key;
    }

private:
    HKEY m_key = kNullKey;
};

// The spooler writes the store with its own account (the system's).
struct AsSpooler {
    ScopedThreadIdentity identity{0, false};
};

// ---- values
// Present and of the expected type, else nullopt.
std::optional<std::u16string> ReadString(HKEY key, RegName name);
std::optional<uint32_t> ReadDword(HKEY key, RegName name);
std::optional<uint64_t> ReadQword(HKEY key, RegName name);
std::optional<std::vector<uint8_t>> ReadBinary(HKEY key, RegName name);
std::optional<std::vector<std::u16string>> ReadMulti(HKEY key, RegName name);
// 1 present with the type, 0 missing, -1 present with another type (or a
// number of the wrong size).
int ProbeValue(HKEY key, RegName name, uint32_t type);
uint32_t WriteString(HKEY key, RegName name, std::u16string_view text);
uint32_t WriteDword(HKEY key, RegName name, uint32_t value);
uint32_t WriteQword(HKEY key, RegName name, uint64_t value);
uint32_t WriteBinary(HKEY key, RegName name, const std::vector<uint8_t>& bytes);
uint32_t WriteMulti(HKEY key, RegName name, const std::vector<std::u16string>& texts);

// ---- layout
std::u16string PrintRootPath();
std::u16string PrintersPath();
// The queue's key name: '\' written as ','.
std::u16string QueueKeyName(std::u16string_view queueName);
uint32_t OpenQueueKey(std::u16string_view queueName, uint32_t access, RegKey& out);
// Whether test answers true for the key of some queue (each opened for
// reading; one that cannot be opened is passed over).
bool AnyQueue(const std::function<bool(HKEY queue)>& test);

// Seeds the default ports on first use of a store.
void EnsureSpoolerInitialized();
void ForgetSpoolerInitialization();

// ---- ports
bool FindPort(std::u16string_view name, PortInfo& out);
void ListPorts(std::vector<PortInfo>& out);
uint32_t StoreLocalPort(std::u16string_view name);
uint32_t StoreWsdPort(std::u16string_view name, std::u16string_view deviceId);
uint32_t ReadPortDeviceId(std::u16string_view name, std::u16string& deviceId);
// replace: change an existing port (else the port must be new).
uint32_t StoreTcpPort(const PortData1& port, bool replace);
bool ReadTcpPort(std::u16string_view name, PortData1& out);
uint32_t RemovePort(std::u16string_view name);

// ---- drivers
std::optional<std::u16string> DriverDirectoryOf(std::u16string_view environment);
bool FindDriver(std::u16string_view environment, std::u16string_view name, DriverInfo& out);
uint32_t ReadDriverRecord(std::u16string_view environment, std::u16string_view name, uint32_t level,
                          DriverInfo& out);
uint32_t ListDriverRecords(std::u16string_view environment, uint32_t level, std::vector<DriverInfo>& out);
uint32_t StoreDriverRecord(uint32_t level, const DriverInfo& info, uint32_t flags);
uint32_t RemoveDriverRecord(std::u16string_view environment, std::u16string_view name);
// Reads the model's driver record from a setup information file; the file
// paths in info are Linux paths of the sources in the INF's folder.
uint32_t ReadDriverFromInf(std::u16string_view infPath, std::u16string_view modelName,
                           std::u16string_view environment, DriverInfo& info);
// A file name a driver record may hold: plain, no separators, not "." or "..".
bool IsPlainFileName(std::u16string_view name);

// ---- forms
void AppendBuiltInForms(std::vector<FormInfo>& out);
bool IsBuiltInFormName(std::u16string_view name);
uint32_t AppendUserForms(std::vector<FormInfo>& out);
uint32_t StoreUserForm(const FormInfo& form, bool replace);
uint32_t DeleteUserForm(std::u16string_view name);

// ---- jobs
// Where jobs are kept. The jobs of the administrator (uid 0, the store's
// owner) are in the queue's "Jobs" key of the machine's store, their ids
// (1-99999) claimed below the print root's "JobIds". Every other user's
// jobs are in a subkey named by that user's SID below the queue's
// "UserJobs" key, which is open to every user: the registry keeps such a
// subkey in the user's own store, readable and writable by that user and by
// uid 0 only. Their ids come from a range of the user's own (below),
// claimed below "UserJobIds"\<SID> of the print root, open to every user
// in the same way.
inline constexpr char16_t kUserJobsKey[] = u"UserJobs";
inline constexpr uint32_t kFirstUserJobId = 100000;
inline constexpr uint32_t kUserJobIdCount = 1000;
// The first id of the user's range; false for a uid whose range would not
// fit below 2^31 (job ids are signed 32-bit numbers for the callers).
bool UserJobIdRange(uint32_t uid, uint32_t& first);
// Whether the calling thread's jobs go to the machine's store.
bool KeepsJobsInMachineStore() noexcept;
// Makes the keys open to every user that the users' jobs need (a queue's
// "UserJobs", the print root's "UserJobIds"), where they are missing.
uint32_t OpenUserJobKeys(HKEY queue);
uint32_t OpenUserJobIdsKey();
// Both for every queue of a store made before them (by whoever may write
// the machine's store).
void EnsureUserJobKeys();

// A job's owner and the key that holds its record, relative to the queue's
// key ("Jobs" or "UserJobs\<SID>").
struct JobPlace {
    uint32_t owner = 0;
    std::u16string folder;
    bool userStore = false;
};

uint32_t CountJobs(HKEY queue);
void PurgeJobs(HKEY queue);
void ReleaseJobIdsOfQueue(HKEY printers, const std::u16string& queueKey);
uint32_t CreateJobRecord(const std::u16string& queueName, const JobInfo& job, uint32_t ownerUid, uint32_t& jobId);
// In queue order, the caller's view: the administrator's jobs, the caller's
// own and (for uid 0) those of every user whose store it can read. places
// (when given) receives where each job is.
void ReadJobs(HKEY queue, const std::u16string& queueName, uint32_t level, std::vector<JobInfo>& out,
              std::vector<JobPlace>* places);
// One job of the caller's view by its id, as ReadJobs lists it (its
// position its place in the queue); ERROR_INVALID_PARAMETER when the view
// has no such job.
uint32_t ReadJob(HKEY queue, const std::u16string& queueName, uint32_t jobId, uint32_t level, JobInfo& out,
                 JobPlace& place);
// A change of one job that keeps its place in the queue (a control command,
// or a record whose position is JOB_POSITION_UNSPECIFIED): only that job's
// record is written, only the fields that change.
uint32_t UpdateJobInPlace(const std::u16string& queueName, uint32_t jobId, const JobPlace& place, uint32_t level,
                          const JobInfo* info, uint32_t command);
uint32_t UpdateJobRecord(const std::u16string& queueName, std::vector<JobInfo>& jobs,
                         const std::vector<JobPlace>& places, size_t index, uint32_t level, const JobInfo* info,
                         uint32_t command);

}  // namespace plat::spooler_detail
