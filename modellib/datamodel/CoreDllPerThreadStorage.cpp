#include "modellib/datamodel/CoreDllPerThreadStorage.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>
#include <new>

#include "modellib/datamodel/CapabilityDictionary.h"
#include "modellib/datamodel/CapabilityDictionaryEntry.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "toolbox/core/CriticalResource.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/PerThreadObjects.h"

namespace CoreDllPerThreadDetail {
constinit thread_local CoreDllPerThreadStorageBase* t_pStorage __attribute__((tls_model("initial-exec"))) = nullptr;
} // namespace CoreDllPerThreadDetail

using CoreDllPerThreadDetail::t_pStorage;

const CoreDllPerThreadStorage::PoolDescription CoreDllPerThreadStorage::kPoolDescriptions[kNumberOfDataModelPools] = {
    {u"ConstraintMkIIOptions", 100},
    {u"Attribute", 300},
    {u"BooleanValue", 40},
    {u"CapabilityId", 200},
    {u"DimensionValue", 25},
    {u"FeatureId", 400},
    {u"IntegerValue", 50},
    {u"ListOfAttributes", 40},
    {u"ListOfValues", 60},
    {u"ListOfValuesItemId", 180},
    {u"OptionValue", 280},
    {u"RangeOfDimensionValue", 30},
    {u"RangeOfIntegerValue", 45},
    {u"StringValue", 40},
    {u"ValueId", 300},
    {u"CapabilityIdWithContext", 80},
    {u"FeatureChangeNotification", 80},
    {u"FeatureChangeObserverSubject", 2500},
    {u"FeatureIdWithContext", 300},
    {u"SetOfSettingIds", 45},
    {u"ValueDictionaryEntry", 250},
    {u"FeatureDictionaryEntry", 1300},
    {u"CapabilityDictionaryEntry", 1400},
    {u"ConstraintMkIIDefinition", 500},
    {u"FeatureChangeObserverSet", 1000},
    {u"FeatureInfo", 500},
};

namespace {

// The thread-local slot: its destructor tells that a thread ends. The
// thread_local pointer is the lock-free fast path.
pthread_key_t s_oThreadSlotKey;
std::atomic<bool> s_bSlotAllocated{false};
std::atomic<uint64_t> s_uNextSerial{1};

void OnThreadExit(void*) { CoreDllPerThreadStorage::ReleaseCallingThreadStorage(); }

// The dictionaries a thread left as they were built, for the next thread that
// needs one: every thread builds the same ones from the generated tables, and
// a thread that ends mostly has one to leave. One of each kind is kept; a
// feature or capability dictionary that took entries at run time is destroyed
// with its thread, and a value dictionary is first put back as built (what
// the thread added taken out, what it changed restored), so a taker never
// sees what another thread added or changed. Only one thread holds a
// dictionary at a time (the lock hands it over); its blocks outlive the pools
// of the thread that made them and go to the pools of the thread that frees
// them.
//
// The interned entries of the settings keys are left the same way: each
// entry is made from its key alone (CreateEntry) and never changed, so it
// serves any thread; a thread leaves them only when its table is the only
// holder of every one (no model keeps a copy that another thread could
// count up or down), and only one thread holds them at a time.
struct LeftDictionaries {
    std::mutex lock;
    FeatureDictionary* feature = nullptr;
    ValueDictionary* value = nullptr;
    CapabilityDictionary* capability = nullptr;
    void* interned = nullptr;  // CoreDllPerThreadStorage::InternedEntries
};
constinit LeftDictionaries s_oLeftDictionaries;

template <class D>
D* TakeLeft(D* LeftDictionaries::*slot) noexcept
{
    std::lock_guard<std::mutex> guard(s_oLeftDictionaries.lock);
    return std::exchange(s_oLeftDictionaries.*slot, nullptr);
}

// Whether the dictionary can be had as built; if so it is made so.
template <class D>
bool MayBeLeft(const D& dictionary) noexcept
{
    return dictionary.IsAsBuilt();
}
bool MayBeLeft(const ValueDictionary&) noexcept { return true; }

template <class D>
bool PutBackAsBuilt(D& dictionary) noexcept
{
    dictionary.DestroyIndexesMadeOnUse();
    return true;
}
bool PutBackAsBuilt(ValueDictionary& dictionary) noexcept { return dictionary.RestoreAsBuilt(); }

// Keeps the dictionary for the next thread when it is (or can be put back) as
// built and no other is kept; otherwise hands it back to be destroyed.
template <class D>
D* LeaveOrGiveBack(D* LeftDictionaries::*slot, D* dictionary) noexcept
{
    if (!dictionary || !MayBeLeft(*dictionary))
        return dictionary;
    {
        std::lock_guard<std::mutex> guard(s_oLeftDictionaries.lock);
        if (s_oLeftDictionaries.*slot)
            return dictionary;
    }
    if (!PutBackAsBuilt(*dictionary))
        return dictionary;
    std::lock_guard<std::mutex> guard(s_oLeftDictionaries.lock);
    if (s_oLeftDictionaries.*slot)
        return dictionary;
    s_oLeftDictionaries.*slot = dictionary;
    return nullptr;
}

void (*s_pfnDestroyLeftInterned)(void*) noexcept = nullptr;

// Destroys the kept dictionaries and interned entries (unload), on the
// calling thread's pools.
void DestroyLeftDictionaries() noexcept
{
    if (void* interned = TakeLeft(&LeftDictionaries::interned); interned && s_pfnDestroyLeftInterned)
        s_pfnDestroyLeftInterned(interned);
    delete TakeLeft(&LeftDictionaries::capability);
    delete TakeLeft(&LeftDictionaries::value);
    delete TakeLeft(&LeftDictionaries::feature);
}

} // namespace

// Process-wide objects of the library, constructed in this order before its
// ordinary statics and destroyed after them.
namespace {
__attribute__((init_priority(1200))) CriticalResource s_oAllocatedObjectsVectorResource(u"AllocatedObjectsVectorResource");
__attribute__((init_priority(1201))) std::vector<CoreDllPerThreadStorage*> s_vpoAllocatedObjects;

struct StaticInitializer {
    StaticInitializer() { CoreDllPerThreadStorage::InitializeDueToProcessAttach(); }
    ~StaticInitializer() { CoreDllPerThreadStorage::CleanUpDueToProcessDetach(); }
};
__attribute__((init_priority(1202))) StaticInitializer s_oStaticInitializer;
} // namespace

// ---------------------------------------------------------------------------
// Set-up, thread exit and clean-up
// ---------------------------------------------------------------------------
void CoreDllPerThreadStorage::InitializeDueToProcessAttach()
{
    OwnedCriticalResource owner(s_oAllocatedObjectsVectorResource, "coredllperthreadstorage", __LINE__);
    if (s_bSlotAllocated.load())
        return;
    if (pthread_key_create(&s_oThreadSlotKey, &OnThreadExit) == 0)
        s_bSlotAllocated.store(true);
}

bool CoreDllPerThreadStorage::IsInitialized() noexcept { return s_bSlotAllocated.load(); }

size_t CoreDllPerThreadStorage::GetAllocatedObjectCount() noexcept
{
    OwnedCriticalResource owner(s_oAllocatedObjectsVectorResource, "coredllperthreadstorage", __LINE__);
    return s_vpoAllocatedObjects.size();
}

CoreDllPerThreadStorage& CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObjectWorker()
{
    OwnedCriticalResource owner(s_oAllocatedObjectsVectorResource, "coredllperthreadstorage", __LINE__);
    if (t_pStorage)
        return static_cast<CoreDllPerThreadStorage&>(*t_pStorage);
    if (!s_bSlotAllocated.load())
        KOVRA_THROW(ExceptionAccessPriorToInitialization, "");
    CoreDllPerThreadStorage* created = new (std::nothrow) CoreDllPerThreadStorage();
    if (!PerThreadObjects::ListAndBind(s_vpoAllocatedObjects, s_oThreadSlotKey, created,
                                       [](CoreDllPerThreadStorage* storage) { delete storage; }))
        KOVRA_THROW(ExceptionOutOfMemory, "");
    t_pStorage = created;
    return *created;
}

void CoreDllPerThreadStorage::ReleaseCallingThreadStorage() noexcept
{
    CoreDllPerThreadStorage* storage = static_cast<CoreDllPerThreadStorage*>(t_pStorage);
    if (!storage || !s_bSlotAllocated.load())
        return;
    {
        OwnedCriticalResource owner(s_oAllocatedObjectsVectorResource, "coredllperthreadstorage", __LINE__);
        auto it = std::find(s_vpoAllocatedObjects.begin(), s_vpoAllocatedObjects.end(), storage);
        if (it == s_vpoAllocatedObjects.end()) {
            // Unload has freed it already.
            t_pStorage = nullptr;
            return;
        }
        s_vpoAllocatedObjects.erase(it);
        pthread_setspecific(s_oThreadSlotKey, nullptr);
    }
    storage->LeaveDictionaries();
    // Destroyed outside the registry lock, with the thread-local pointer
    // still set: the objects it frees go back to its own pools, which are
    // destroyed last.
    delete storage;
    t_pStorage = nullptr;
}

void CoreDllPerThreadStorage::CleanUpDueToProcessDetach()
{
    if (!s_bSlotAllocated.load())
        return;
    DestroyLeftDictionaries();
    OwnedCriticalResource owner(s_oAllocatedObjectsVectorResource, "coredllperthreadstorage", __LINE__);
    if (!s_bSlotAllocated.load())
        return;

    CoreDllPerThreadStorage* mine = PerThreadObjects::FoldOtherThreadsObjects(
        s_vpoAllocatedObjects, t_pStorage, [](CoreDllPerThreadStorage& other) { other.ReleaseContents(); },
        [](CoreDllPerThreadStorage& into, CoreDllPerThreadStorage& other) { into.MergePoolsOf(other); },
        [](CoreDllPerThreadStorage* other) { delete other; });
    delete mine;
    t_pStorage = nullptr;
    pthread_key_delete(s_oThreadSlotKey);
    s_bSlotAllocated.store(false);
}

// ---------------------------------------------------------------------------
// The object
// ---------------------------------------------------------------------------
CoreDllPerThreadStorage::CoreDllPerThreadStorage() : m_oJobLevelFeatureId(DataModelIds::FEATURE_JOB_LEVEL)
{
    m_uSerial = s_uNextSerial.fetch_add(1, std::memory_order_relaxed);
}

CoreDllPerThreadStorage::~CoreDllPerThreadStorage()
{
    ReleaseContents();
    for (int i = kNumberOfDataModelPools - 1; i >= 0; --i) {
        FixedBlockSizeMemoryPool* pool = m_apPools[i];
        m_apPools[i] = nullptr;
        delete pool;
    }
}

const CoreDllPerThreadStorage::InternedAttributeIdPtr& CoreDllPerThreadStorage::InternAttributeId(uint64_t comparisonKey)
{
    if (!m_bLeftInternedEntriesAsked)
        TakeLeftInternedEntries();
    // A model interns some hundred entries: room for them at once rather
    // than step by step.
    if (m_oInternedAttributeIds.empty())
        m_oInternedAttributeIds.reserve(kInitialInternedEntries);
    auto found = m_oInternedAttributeIds.find(comparisonKey);
    if (found == m_oInternedAttributeIds.end()) {
        InternedAttributeIdPtr made(SettingIdWithContext::CreateEntry(comparisonKey).release());
        found = m_oInternedAttributeIds.emplace(comparisonKey, made).first;
    }
    // Node-based: the entry's address stays while the map grows.
    const InternedAttributeIdPtr* interned = &found->second;
    const uint32_t low = static_cast<uint32_t>(comparisonKey);
    const uint32_t value = static_cast<uint32_t>(comparisonKey >> 32);
    // The index tables take their full size on first use (one clearing of
    // each, no regrowing).
    if (low == kFeatureKeyLow && value < kIndexedFeatures) {
        if (value >= m_vInternedFeatures.size())
            m_vInternedFeatures.resize(kIndexedFeatures, nullptr);
        m_vInternedFeatures[value] = interned;
    } else if (low == kItemKeyLow && (value & 0xFFFu) == 0 && (value >> 12) < kIndexedItems) {
        if ((value >> 12) >= m_vInternedItems.size())
            m_vInternedItems.resize(kIndexedItems, nullptr);
        m_vInternedItems[value >> 12] = interned;
    }
    return *interned;
}

void CoreDllPerThreadStorage::ReleaseContents() noexcept
{
    for (auto& [key, cached] : m_oContextSets)
        cached.Reset();
    m_oContextSets.clear();

    m_oConstantCapabilityIdWithContext.Reset();
    for (int i = 4; i >= 0; --i) {
        delete m_apConstantCapabilityIds[i];
        m_apConstantCapabilityIds[i] = nullptr;
    }
    for (int i = 7; i >= 0; --i)
        m_aoConstantFeatureIdsWithContext[i].Reset();
    for (int i = 13; i >= 0; --i) {
        delete m_apConstantFeatureIds[i];
        m_apConstantFeatureIds[i] = nullptr;
    }

    delete m_pCapabilityDictionary;
    m_pCapabilityDictionary = nullptr;
    delete m_pValueDictionary;
    m_pValueDictionary = nullptr;
    delete m_pFeatureDictionary;
    m_pFeatureDictionary = nullptr;

    m_vInternedFeatures.clear();
    m_vInternedItems.clear();
    m_oInternedAttributeIds.clear();
}

void CoreDllPerThreadStorage::TakeLeftInternedEntries() noexcept
{
    m_bLeftInternedEntriesAsked = true;
    if (!m_oInternedAttributeIds.empty())
        return;
    auto* left = static_cast<InternedEntries*>(TakeLeft(&LeftDictionaries::interned));
    if (!left)
        return;
    // Moving the containers keeps the map's nodes, to which the index tables point.
    m_oInternedAttributeIds = std::move(left->entries);
    m_vInternedFeatures = std::move(left->features);
    m_vInternedItems = std::move(left->items);
    delete left;
}

void CoreDllPerThreadStorage::LeaveInternedEntries() noexcept
{
    if (m_oInternedAttributeIds.empty())
        return;
    for (const auto& [key, entry] : m_oInternedAttributeIds)
        if (entry.GetReferenceCount() != 1)
            return;
    {
        std::lock_guard<std::mutex> guard(s_oLeftDictionaries.lock);
        if (s_oLeftDictionaries.interned)
            return;
    }
    InternedEntries* left = new (std::nothrow) InternedEntries;
    if (!left)
        return;
    left->entries = std::move(m_oInternedAttributeIds);
    left->features = std::move(m_vInternedFeatures);
    left->items = std::move(m_vInternedItems);
    m_oInternedAttributeIds.clear();
    m_vInternedFeatures.clear();
    m_vInternedItems.clear();
    {
        std::lock_guard<std::mutex> guard(s_oLeftDictionaries.lock);
        if (!s_oLeftDictionaries.interned) {
            s_pfnDestroyLeftInterned = [](void* object) noexcept { delete static_cast<InternedEntries*>(object); };
            s_oLeftDictionaries.interned = left;
            return;
        }
    }
    delete left;  // another thread left its entries meanwhile
}

void CoreDllPerThreadStorage::LeaveDictionaries() noexcept
{
    LeaveInternedEntries();
    m_pCapabilityDictionary = LeaveOrGiveBack(&LeftDictionaries::capability, m_pCapabilityDictionary);
    m_pValueDictionary = LeaveOrGiveBack(&LeftDictionaries::value, m_pValueDictionary);
    m_pFeatureDictionary = LeaveOrGiveBack(&LeftDictionaries::feature, m_pFeatureDictionary);
}

void CoreDllPerThreadStorage::MergePoolsOf(CoreDllPerThreadStorage& other) noexcept
{
    for (int i = 0; i < kNumberOfDataModelPools; ++i) {
        if (!other.m_apPools[i])
            continue;
        if (m_apPools[i]) {
            m_apPools[i]->CombineOtherMemoryPoolWithThisOne(*other.m_apPools[i]);
        } else {
            m_apPools[i] = other.m_apPools[i];
            other.m_apPools[i] = nullptr;
        }
    }
}

FixedBlockSizeMemoryPool& CoreDllPerThreadStorage::GetPool(DataModelPoolEnum pool, size_t blockSize)
{
    if (!m_apPools[pool]) {
        const PoolDescription& description = kPoolDescriptions[pool];
        m_apPools[pool] = new FixedBlockSizeMemoryPool(description.name, blockSize, description.refillCount, true, false);
    }
    return *m_apPools[pool];
}

FeatureDictionary& CoreDllPerThreadStorage::GetFeatureDictionary()
{
    if (!m_pFeatureDictionary) {
        FeatureDictionary* left = TakeLeft(&LeftDictionaries::feature);
        m_pFeatureDictionary = left ? left : new FeatureDictionary();
    }
    return *m_pFeatureDictionary;
}

ValueDictionary& CoreDllPerThreadStorage::GetValueDictionary()
{
    if (!m_pValueDictionary) {
        ValueDictionary* left = TakeLeft(&LeftDictionaries::value);
        m_pValueDictionary = left ? left : new ValueDictionary();
    }
    return *m_pValueDictionary;
}

CapabilityDictionary& CoreDllPerThreadStorage::GetCapabilityDictionary()
{
    if (!m_pCapabilityDictionary) {
        CapabilityDictionary* left = TakeLeft(&LeftDictionaries::capability);
        m_pCapabilityDictionary = left ? left : new CapabilityDictionary();
    }
    return *m_pCapabilityDictionary;
}

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------
const FeatureId& CoreDllPerThreadStorage::GetConstantFeatureId(DataModelIds::tagFeatureEnum featureEnum)
{
    for (int i = 0; i < 14; ++i) {
        if (kConstantFeatureEnums[i] == featureEnum) {
            if (!m_apConstantFeatureIds[i])
                m_apConstantFeatureIds[i] = new FeatureId(featureEnum);
            return *m_apConstantFeatureIds[i];
        }
    }
    return m_oJobLevelFeatureId;
}

int CoreDllPerThreadStorage::ConstantFeatureIdWithContextSlot(DataModelIds::tagFeatureEnum featureEnum) noexcept
{
    for (int i = 0; i < 8; ++i) {
        if (kConstantFeatureWithContextEnums[i] == featureEnum)
            return i;
    }
    return 0;
}

const CapabilityId& CoreDllPerThreadStorage::GetConstantCapabilityId(DataModelIds::tagFeatureEnum featureEnum,
                                                                     DataModelIds::CapabilityTypeEnum capabilityType)
{
    int slot = 0;
    for (int i = 0; i < 5; ++i) {
        if (kConstantCapabilities[i].featureEnum == featureEnum && kConstantCapabilities[i].capabilityType == capabilityType) {
            slot = i;
            break;
        }
    }
    if (!m_apConstantCapabilityIds[slot])
        m_apConstantCapabilityIds[slot] =
            new CapabilityId(kConstantCapabilities[slot].featureEnum, kConstantCapabilities[slot].capabilityType);
    return *m_apConstantCapabilityIds[slot];
}

// ---------------------------------------------------------------------------
// Slow paths of the pooled classes and the identifiers
// ---------------------------------------------------------------------------
namespace CoreDllPerThreadDetail {

void* AllocateFromPoolSlowPath(DataModelPoolEnum pool, size_t blockSize, size_t size)
{
    CoreDllPerThreadStorage* storage;
    try {
        storage = &CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
    } catch (const ExceptionAccessPriorToInitialization&) {
        throw std::bad_alloc();
    }
    return storage->GetPool(pool, blockSize).AllocateFromPool(size);
}

void ReturnToPoolSlowPath(DataModelPoolEnum pool, size_t blockSize, void* block, size_t size) noexcept
{
    if (!block)
        return;
    try {
        if (!s_bSlotAllocated.load())
            return;  // unloaded: the block stays in its chunk, which the pool manager frees
        CoreDllPerThreadStorage& storage = CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject();
        storage.GetPool(pool, blockSize).ReturnToPool(block, size);
    } catch (...) {
        // No storage can be had: the block stays in its chunk.
    }
}

uint64_t GetCallingThreadSerialSlowPath() { return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetSerial(); }

FeatureDictionary& GetFeatureDictionarySlowPath()
{
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetFeatureDictionary();
}
ValueDictionary& GetValueDictionarySlowPath()
{
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetValueDictionary();
}
CapabilityDictionary& GetCapabilityDictionarySlowPath()
{
    return CoreDllPerThreadStorage::GetCoreDllPerThreadStorageObject().GetCapabilityDictionary();
}

} // namespace CoreDllPerThreadDetail
