#pragma once
// The part of the data model's per-thread storage that the pooled classes and
// the identifiers reach on their hot paths, without the full storage class
// (CoreDllPerThreadStorage.h).
//
// Every small, frequent data-model class has a static operator new and
// operator delete that take and give back blocks of the calling thread's pool
// of the same name (KOVRA_DATAMODEL_POOLED below). A block freed on another
// thread than the one that allocated it joins the freeing thread's pool;
// blocks outlive the thread that allocated them (a pool that is destroyed
// hands its free list to the process-wide pool manager).

#include <cstddef>
#include <cstdint>

#include "toolbox/core/MemoryPool.h"

class CoreDllPerThreadStorage;
class FeatureDictionary;
class ValueDictionary;
class CapabilityDictionary;

// The pools of a thread, in the order of the storage object's fields. The
// names are the pooled classes' names.
enum DataModelPoolEnum : int32_t {
    E_POOL_CONSTRAINT_MK_II_OPTIONS = 0,   // "ConstraintMkIIOptions", refill 100
    E_POOL_ATTRIBUTE,                      // "Attribute", 300
    E_POOL_BOOLEAN_VALUE,                  // "BooleanValue", 40
    E_POOL_CAPABILITY_ID,                  // "CapabilityId", 200
    E_POOL_DIMENSION_VALUE,                // "DimensionValue", 25
    E_POOL_FEATURE_ID,                     // "FeatureId", 400
    E_POOL_INTEGER_VALUE,                  // "IntegerValue", 50
    E_POOL_LIST_OF_ATTRIBUTES,             // "ListOfAttributes", 40
    E_POOL_LIST_OF_VALUES,                 // "ListOfValues", 60
    E_POOL_LIST_OF_VALUES_ITEM_ID,         // "ListOfValuesItemId", 180
    E_POOL_OPTION_VALUE,                   // "OptionValue", 280
    E_POOL_RANGE_OF_DIMENSION_VALUE,       // "RangeOfDimensionValue", 30
    E_POOL_RANGE_OF_INTEGER_VALUE,         // "RangeOfIntegerValue", 45
    E_POOL_STRING_VALUE,                   // "StringValue", 40
    E_POOL_VALUE_ID,                       // "ValueId", 300
    E_POOL_CAPABILITY_ID_WITH_CONTEXT,     // "CapabilityIdWithContext", 80
    E_POOL_FEATURE_CHANGE_NOTIFICATION,    // "FeatureChangeNotification", 80
    E_POOL_FEATURE_CHANGE_OBSERVER_SUBJECT,// "FeatureChangeObserverSubject", 2500
    E_POOL_FEATURE_ID_WITH_CONTEXT,        // "FeatureIdWithContext", 300
    E_POOL_SET_OF_SETTING_IDS,             // "SetOfSettingIds", 45
    E_POOL_VALUE_DICTIONARY_ENTRY,         // "ValueDictionaryEntry", 250
    // The entries of the feature and capability dictionaries: every thread
    // builds some 2,600 of them, in one batch each.
    E_POOL_FEATURE_DICTIONARY_ENTRY,       // "FeatureDictionaryEntry", 1300
    E_POOL_CAPABILITY_DICTIONARY_ENTRY,    // "CapabilityDictionaryEntry", 1400
    // Rule definitions: a model with rules makes one per rule (hundreds to
    // thousands) and frees them all with its engine.
    E_POOL_CONSTRAINT_MK_II_DEFINITION,    // "ConstraintMkIIDefinition", 500
    // The feature-change observer managers' sets, each with its subject and
    // first entry: a model with rules registers thousands of subjects.
    E_POOL_FEATURE_CHANGE_OBSERVER_SET,    // "FeatureChangeObserverSet", 1000
    // The constraint engine's feature states, every kind in a block of the
    // largest kind's size: a model with rules makes one per feature of each
    // context (hundreds) and frees them all with its engine.
    E_POOL_FEATURE_INFO,                   // "FeatureInfo", 500
    kNumberOfDataModelPools
};

// What the hot paths read of the calling thread's storage object.
struct CoreDllPerThreadStorageBase {
    // The pools, created on first use with the block size of their class.
    FixedBlockSizeMemoryPool* m_apPools[kNumberOfDataModelPools] = {};
    // Unique in the process for the life of the process (never reused), so an
    // identifier can tell whether an entry pointer it keeps belongs to the
    // calling thread's dictionaries.
    uint64_t m_uSerial = 0;
    // The three vocabulary dictionaries, null until first use.
    FeatureDictionary* m_pFeatureDictionary = nullptr;
    ValueDictionary* m_pValueDictionary = nullptr;
    CapabilityDictionary* m_pCapabilityDictionary = nullptr;
};

namespace CoreDllPerThreadDetail {
// The calling thread's storage object (null until its first use of the data
// model); read without a lock. Initial-exec: one load from the thread's
// static block, with no call (the library's one pointer fits the space the
// C library keeps for libraries opened later).
extern constinit thread_local CoreDllPerThreadStorageBase* t_pStorage __attribute__((tls_model("initial-exec")));

// Slow paths: create the storage object or the pool; when the data model is
// unloaded, an allocation throws std::bad_alloc and a returned block is left
// to the pool manager.
void* AllocateFromPoolSlowPath(DataModelPoolEnum pool, size_t blockSize, size_t size);
void ReturnToPoolSlowPath(DataModelPoolEnum pool, size_t blockSize, void* block, size_t size) noexcept;
// The serial of the calling thread's storage object, creating it.
uint64_t GetCallingThreadSerialSlowPath();
// The calling thread's dictionary, creating the storage object and the
// dictionary as needed.
FeatureDictionary& GetFeatureDictionarySlowPath();
ValueDictionary& GetValueDictionarySlowPath();
CapabilityDictionary& GetCapabilityDictionarySlowPath();
} // namespace CoreDllPerThreadDetail

namespace DataModelPool {

// One block for an object of a pooled class whose own size is blockSize;
// size is what operator new was asked for (larger for a derived class).
inline void* AllocateFromPool(DataModelPoolEnum pool, size_t blockSize, size_t size)
{
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    if (storage) {
        if (FixedBlockSizeMemoryPool* p = storage->m_apPools[pool])
            return p->AllocateFromPool(size);
    }
    return CoreDllPerThreadDetail::AllocateFromPoolSlowPath(pool, blockSize, size);
}

// Gives a block back to the calling thread's pool of that name.
inline void ReturnToPool(DataModelPoolEnum pool, size_t blockSize, void* block, size_t size) noexcept
{
    if (!block)
        return;
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    if (storage) {
        if (FixedBlockSizeMemoryPool* p = storage->m_apPools[pool]) {
            p->ReturnToPool(block, size);
            return;
        }
    }
    CoreDllPerThreadDetail::ReturnToPoolSlowPath(pool, blockSize, block, size);
}

// The serial of the calling thread's storage object (created on first use).
inline uint64_t GetCallingThreadSerial()
{
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    return storage ? storage->m_uSerial : CoreDllPerThreadDetail::GetCallingThreadSerialSlowPath();
}

// The calling thread's dictionaries, built on the thread's first use.
inline FeatureDictionary& GetFeatureDictionary()
{
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    if (storage && storage->m_pFeatureDictionary)
        return *storage->m_pFeatureDictionary;
    return CoreDllPerThreadDetail::GetFeatureDictionarySlowPath();
}
inline ValueDictionary& GetValueDictionary()
{
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    if (storage && storage->m_pValueDictionary)
        return *storage->m_pValueDictionary;
    return CoreDllPerThreadDetail::GetValueDictionarySlowPath();
}
inline CapabilityDictionary& GetCapabilityDictionary()
{
    CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage;
    if (storage && storage->m_pCapabilityDictionary)
        return *storage->m_pCapabilityDictionary;
    return CoreDllPerThreadDetail::GetCapabilityDictionarySlowPath();
}

} // namespace DataModelPool

// Inside a pooled class: its static operator new and operator delete.
#define KOVRA_DATAMODEL_POOLED(ClassName, Pool)                                                  \
    static void* operator new(std::size_t size)                                                  \
    {                                                                                            \
        return ::DataModelPool::AllocateFromPool(Pool, sizeof(ClassName), size);                 \
    }                                                                                            \
    static void operator delete(void* block, std::size_t size) noexcept                          \
    {                                                                                            \
        ::DataModelPool::ReturnToPool(Pool, sizeof(ClassName), block, size);                     \
    }
