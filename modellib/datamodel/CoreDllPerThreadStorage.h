#pragma once
// CoreDllPerThreadStorage: what the data model keeps for each thread.
//
// Each thread that touches the data model owns one storage object, created on
// its first use and found again through a thread-local pointer without a
// lock. It holds the thread's fixed-block pools of the small data-model
// objects, the three vocabulary dictionaries (feature, value, capability;
// built on first use), caches of constant identifiers and the cache of named
// ContextSets of the constraint engine. Nothing inside a storage object is
// locked: it is used by its own thread.
//
// Process-wide are only the registry of storage objects (under the recursive
// lock "AllocatedObjectsVectorResource") and the thread-local slot. When a
// thread ends, its object is taken out of the registry and destroyed; its
// pools hand their free lists to the process-wide pool manager, so blocks
// still in use by other threads stay valid. At unload of the library every
// remaining object is destroyed.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "toolbox/core/SharedPtr.h"

class ContextSet;
class FeatureIdWithContext;
class CapabilityIdWithContext;

class CoreDllPerThreadStorage : public CoreDllPerThreadStorageBase {
public:
    // Name and refill count of each pool (DataModelPoolEnum order).
    struct PoolDescription {
        const char16_t* name;
        size_t refillCount;
    };
    static const PoolDescription kPoolDescriptions[kNumberOfDataModelPools];

    // The constant identifiers cached per thread.
    static constexpr DataModelIds::tagFeatureEnum kConstantFeatureEnums[14] = {
        DataModelIds::tagFeatureEnum(1),   DataModelIds::tagFeatureEnum(188), DataModelIds::tagFeatureEnum(189),
        DataModelIds::tagFeatureEnum(197), DataModelIds::tagFeatureEnum(198), DataModelIds::tagFeatureEnum(199),
        DataModelIds::tagFeatureEnum(200), DataModelIds::tagFeatureEnum(210), DataModelIds::tagFeatureEnum(332),
        DataModelIds::tagFeatureEnum(567), DataModelIds::tagFeatureEnum(636), DataModelIds::tagFeatureEnum(638),
        DataModelIds::tagFeatureEnum(642), DataModelIds::tagFeatureEnum(827)};
    // Slot 0 (enum 2) also serves every enum outside the list; the context
    // of 188 carries list item 0 after the feature.
    static constexpr DataModelIds::tagFeatureEnum kConstantFeatureWithContextEnums[8] = {
        DataModelIds::tagFeatureEnum(2),   DataModelIds::tagFeatureEnum(286), DataModelIds::tagFeatureEnum(197),
        DataModelIds::tagFeatureEnum(198), DataModelIds::tagFeatureEnum(199), DataModelIds::tagFeatureEnum(188),
        DataModelIds::tagFeatureEnum(200), DataModelIds::tagFeatureEnum(189)};
    struct ConstantCapability {
        DataModelIds::tagFeatureEnum featureEnum;
        DataModelIds::CapabilityTypeEnum capabilityType;
    };
    // Slot 0 also serves every pair outside the list.
    static constexpr ConstantCapability kConstantCapabilities[5] = {
        {DataModelIds::tagFeatureEnum(2), DataModelIds::CAPTYPE_SUPPORTED_FEATURES},
        {DataModelIds::tagFeatureEnum(162), DataModelIds::CAPTYPE_SUPPORTED_VALUES},
        {DataModelIds::tagFeatureEnum(153), DataModelIds::CAPTYPE_SUPPORTED_VALUES},
        {DataModelIds::tagFeatureEnum(635), DataModelIds::CAPTYPE_SUPPORTED_VALUES},
        {DataModelIds::tagFeatureEnum(63), DataModelIds::CAPTYPE_SUPPORTED_VALUES}};

    // The calling thread's object, created on first use (ExceptionOutOfMemory
    // when it cannot be made; ExceptionAccessPriorToInitialization after the
    // library's unload).
    static CoreDllPerThreadStorage& GetCoreDllPerThreadStorageObject()
    {
        if (CoreDllPerThreadStorageBase* storage = CoreDllPerThreadDetail::t_pStorage)
            return static_cast<CoreDllPerThreadStorage&>(*storage);
        return GetCoreDllPerThreadStorageObjectWorker();
    }
    static CoreDllPerThreadStorage& GetCoreDllPerThreadStorageObjectWorker();
    // The calling thread's object when it has one; never creates.
    static CoreDllPerThreadStorage* GetExistingCoreDllPerThreadStorageObject() noexcept
    {
        return static_cast<CoreDllPerThreadStorage*>(CoreDllPerThreadDetail::t_pStorage);
    }

    // Set-up at load (the slot) and clean-up at unload: every remaining
    // object's pools are merged into the calling thread's and all objects
    // are destroyed. Run by a static object of the library; a second
    // clean-up does nothing.
    static void InitializeDueToProcessAttach();
    static void CleanUpDueToProcessDetach();
    static bool IsInitialized() noexcept;
    // Thread exit: takes the calling thread's object out of the registry and
    // destroys it (also usable by a thread that gives its storage back early).
    static void ReleaseCallingThreadStorage() noexcept;
    // Diagnostics: the number of registered objects.
    static size_t GetAllocatedObjectCount() noexcept;

    // The thread's pool of a class; created on first use with the class's size.
    FixedBlockSizeMemoryPool& GetPool(DataModelPoolEnum pool, size_t blockSize);
    FixedBlockSizeMemoryPool* GetPoolIfCreated(DataModelPoolEnum pool) const noexcept { return m_apPools[pool]; }

    // The dictionaries, built on first use (a failed build keeps nothing and
    // the next call tries again).
    FeatureDictionary& GetFeatureDictionary();
    ValueDictionary& GetValueDictionary();
    CapabilityDictionary& GetCapabilityDictionary();

    uint64_t GetSerial() const noexcept { return m_uSerial; }

    // Cached constants; the callers get references and never free them.
    // An enum outside the list gets the built-in FeatureId of enum 2.
    const FeatureId& GetConstantFeatureId(DataModelIds::tagFeatureEnum featureEnum);
    // A pair outside the list (also a listed feature with another type)
    // gets the slot of (2, CAPTYPE_SUPPORTED_FEATURES).
    const CapabilityId& GetConstantCapabilityId(DataModelIds::tagFeatureEnum featureEnum,
                                                DataModelIds::CapabilityTypeEnum capabilityType);
    // Every enum outside the list gets the slot of enum 2 (the empty key).
    template <class FIWC = FeatureIdWithContext>
    const FIWC& GetConstantFeatureIdWithContext(DataModelIds::tagFeatureEnum featureEnum);
    // Whatever the arguments, the context of feature 2 with CAPTYPE_SUPPORTED_FEATURES.
    template <class CIWC = CapabilityIdWithContext, class FIWC = FeatureIdWithContext>
    const CIWC& GetConstantCapabilityIdWithContext(DataModelIds::tagFeatureEnum featureEnum,
                                                   DataModelIds::CapabilityTypeEnum capabilityType);

    // The interned entry object of a settings key's entry, by the entry's
    // comparison key (SettingIdWithContext::GetComparisonKey): one immutable
    // object per entry, made on first use and kept until the storage object
    // goes (or taken over from a thread that ended, see LeaveDictionaries).
    // Features and small item indexes are found by index.
    using InternedAttributeIdPtr = SharedPtr<AttributeId, AttributeIdCompare>;
    const InternedAttributeIdPtr& GetInternedAttributeId(uint64_t comparisonKey)
    {
        const uint32_t low = static_cast<uint32_t>(comparisonKey);
        const uint32_t value = static_cast<uint32_t>(comparisonKey >> 32);
        if (low == kFeatureKeyLow) {
            if (value < m_vInternedFeatures.size() && m_vInternedFeatures[value])
                return *m_vInternedFeatures[value];
        } else if (low == kItemKeyLow && (value & 0xFFFu) == 0) {
            if ((value >> 12) < m_vInternedItems.size() && m_vInternedItems[value >> 12])
                return *m_vInternedItems[value >> 12];
        }
        return InternAttributeId(comparisonKey);
    }

    // The ContextSet cache: a counted copy of the pointer kept for the key,
    // or an empty pointer; an existing key keeps its first value.
    template <class CS = ContextSet>
    SharedPtr<CS> GetCachedContextSet(int key) const;
    template <class CS = ContextSet>
    void SetCachedContextSet(int key, const SharedPtr<CS>& contextSet);

    CoreDllPerThreadStorage(const CoreDllPerThreadStorage&) = delete;
    CoreDllPerThreadStorage& operator=(const CoreDllPerThreadStorage&) = delete;

private:
    // An owned object of a type this unit does not see.
    struct ErasedObject {
        void* object = nullptr;
        void (*destroy)(void*) noexcept = nullptr;
        void Reset() noexcept
        {
            if (object)
                destroy(object);
            object = nullptr;
        }
    };

    CoreDllPerThreadStorage();
    ~CoreDllPerThreadStorage();

    // The low halves of the comparison keys of a feature and of an item id
    // below 2^20; the index tables' sizes.
    static constexpr uint32_t kFeatureKeyLow = uint32_t(AttributeId::E_FEATURE_ID) << 29;
    static constexpr uint32_t kItemKeyLow = uint32_t(AttributeId::E_LIST_OF_VALUES_ITEM_ID) << 29;
    static constexpr uint32_t kIndexedFeatures = 4096;
    static constexpr uint32_t kIndexedItems = 256;
    static constexpr size_t kInitialInternedEntries = 256;
    const InternedAttributeIdPtr& InternAttributeId(uint64_t comparisonKey);

    // The interned entries with their index tables, as a thread that ends
    // leaves them to the next (see the .cpp).
    struct InternedEntries {
        std::unordered_map<uint64_t, InternedAttributeIdPtr> entries;
        std::vector<const InternedAttributeIdPtr*> features;
        std::vector<const InternedAttributeIdPtr*> items;
    };
    void LeaveInternedEntries() noexcept;
    void TakeLeftInternedEntries() noexcept;

    static int ConstantFeatureIdWithContextSlot(DataModelIds::tagFeatureEnum featureEnum) noexcept;
    void MergePoolsOf(CoreDllPerThreadStorage& other) noexcept;
    // Thread exit: leaves the dictionaries that are as built to the next
    // thread (see the .cpp); those it cannot leave stay to be destroyed. The
    // interned entries go with them when nothing else holds one.
    void LeaveDictionaries() noexcept;
    // Destroys everything but the pools, in the order of the destructor.
    void ReleaseContents() noexcept;

    FeatureId m_oJobLevelFeatureId;
    FeatureId* m_apConstantFeatureIds[14] = {};
    ErasedObject m_aoConstantFeatureIdsWithContext[8];
    CapabilityId* m_apConstantCapabilityIds[5] = {};
    ErasedObject m_oConstantCapabilityIdWithContext;
    std::map<int, ErasedObject> m_oContextSets;
    std::unordered_map<uint64_t, InternedAttributeIdPtr> m_oInternedAttributeIds;
    std::vector<const InternedAttributeIdPtr*> m_vInternedFeatures;
    std::vector<const InternedAttributeIdPtr*> m_vInternedItems;
    bool m_bLeftInternedEntriesAsked = false;
};

template <class FIWC>
const FIWC& CoreDllPerThreadStorage::GetConstantFeatureIdWithContext(DataModelIds::tagFeatureEnum featureEnum)
{
    const int slot = ConstantFeatureIdWithContextSlot(featureEnum);
    ErasedObject& cached = m_aoConstantFeatureIdsWithContext[slot];
    if (!cached.object) {
        const FeatureId feature(kConstantFeatureWithContextEnums[slot]);
        FIWC* made = kConstantFeatureWithContextEnums[slot] == 188 ? new FIWC(feature, ListOfValuesItemId(0))
                                                                   : new FIWC(feature);
        cached.object = made;
        cached.destroy = [](void* object) noexcept { delete static_cast<FIWC*>(object); };
    }
    return *static_cast<const FIWC*>(cached.object);
}

template <class CIWC, class FIWC>
const CIWC& CoreDllPerThreadStorage::GetConstantCapabilityIdWithContext(DataModelIds::tagFeatureEnum,
                                                                        DataModelIds::CapabilityTypeEnum)
{
    ErasedObject& cached = m_oConstantCapabilityIdWithContext;
    if (!cached.object) {
        CIWC* made = new CIWC(FIWC(FeatureId(DataModelIds::FEATURE_JOB_LEVEL)), DataModelIds::CAPTYPE_SUPPORTED_FEATURES);
        cached.object = made;
        cached.destroy = [](void* object) noexcept { delete static_cast<CIWC*>(object); };
    }
    return *static_cast<const CIWC*>(cached.object);
}

template <class CS>
SharedPtr<CS> CoreDllPerThreadStorage::GetCachedContextSet(int key) const
{
    auto it = m_oContextSets.find(key);
    if (it == m_oContextSets.end())
        return SharedPtr<CS>();
    return *static_cast<const SharedPtr<CS>*>(it->second.object);
}

template <class CS>
void CoreDllPerThreadStorage::SetCachedContextSet(int key, const SharedPtr<CS>& contextSet)
{
    if (m_oContextSets.count(key))
        return;
    auto copy = std::make_unique<SharedPtr<CS>>(contextSet);
    ErasedObject& cached = m_oContextSets[key];
    cached.object = copy.release();
    cached.destroy = [](void* object) noexcept { delete static_cast<SharedPtr<CS>*>(object); };
}
