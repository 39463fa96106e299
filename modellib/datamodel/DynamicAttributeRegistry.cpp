#include "modellib/datamodel/DynamicAttributeRegistry.h"

#include <string>
#include <unordered_map>

#include "modellib/datamodel/DictionaryKeys.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/KovraException.h"

namespace {

struct Maps {
    std::unordered_map<std::u16string, int32_t> numberOfName;
    std::unordered_map<int32_t, std::u16string> nameOfNumber;
};

// Never destroyed: threads may make features while the library unloads.
Maps& FeatureMaps()
{
    static Maps* s_pMaps = new Maps();
    return *s_pMaps;
}

Maps& ValueMaps()
{
    static Maps* s_pMaps = new Maps();
    return *s_pMaps;
}

std::u16string ValueKey(DataModelIds::tagFeatureEnum feature, const CKString& name)
{
    return std::u16string(DictionaryTextKey(feature, name.View()).View());
}

// The number recorded for the key (made by makeKey under the lock), or a
// new one recorded with it, under the name. wildcard requests a generated
// number, generate () being called until it gives one no name has. Another
// requested number must be the key's own or one no name has; with
// sameNameMayShare it may also be a number recorded for the same name.
// Anything else throws ExceptionDuplicateDictionaryIndexEntry.
template <class MakeKey, class Generate>
int32_t NumberUnderLock(CriticalResource& lock, Maps& maps, MakeKey makeKey, const CKString& name,
                        int32_t requested, int32_t wildcard, Generate generate, bool sameNameMayShare)
{
    OwnedCriticalResource owner(lock, "dynamicattributeregistry", __LINE__);
    const std::u16string key = makeKey();
    auto known = maps.numberOfName.find(key);
    if (known != maps.numberOfName.end()) {
        if (requested != wildcard && requested != known->second)
            KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
        return known->second;
    }
    int32_t number = requested;
    if (requested == wildcard) {
        do {
            number = generate();
        } while (maps.nameOfNumber.count(number));
    } else if (auto other = maps.nameOfNumber.find(number); other != maps.nameOfNumber.end()) {
        if (!sameNameMayShare || other->second != name.View())
            KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
    }
    maps.numberOfName.emplace(key, number);
    maps.nameOfNumber.emplace(number, std::u16string(name.View()));
    return number;
}

} // namespace

DataModelIds::tagFeatureEnum DynamicAttributeRegistry::NumberFeature(const CKString& name,
                                                                     DataModelIds::tagFeatureEnum requested,
                                                                     bool bPrivate)
{
    const int32_t number = NumberUnderLock(
        FeatureId::m_soStringMapResource, FeatureMaps(), [&name] { return std::u16string(name.View()); }, name,
        requested, DataModelIds::FEATURE_ANY, [bPrivate] { return FeatureId::GenerateUniqueFeatureEnum(bPrivate); },
        false);
    return static_cast<DataModelIds::tagFeatureEnum>(number);
}

DataModelIds::tagValueEnum DynamicAttributeRegistry::NumberValue(DataModelIds::tagFeatureEnum feature,
                                                                 const CKString& name,
                                                                 DataModelIds::tagValueEnum requested)
{
    const int32_t number = NumberUnderLock(
        ValueId::m_soStringMapResource, ValueMaps(), [feature, &name] { return ValueKey(feature, name); }, name,
        requested, DataModelIds::VALUE_ANY, [] { return ValueId::GenerateUniqueValueEnum(); }, true);
    return static_cast<DataModelIds::tagValueEnum>(number);
}

void DynamicAttributeRegistry::RecordValueOfFeature(DataModelIds::tagFeatureEnum feature, const CKString& name,
                                                    DataModelIds::tagValueEnum value)
{
    OwnedCriticalResource owner(ValueId::m_soStringMapResource, "dynamicattributeregistry", __LINE__);
    Maps& maps = ValueMaps();
    // Mostly recorded already (every thread that makes the value records it
    // again): nothing is made for a key that is present.
    std::u16string key = ValueKey(feature, name);
    if (maps.numberOfName.find(key) == maps.numberOfName.end())
        maps.numberOfName.emplace(std::move(key), value);
    if (maps.nameOfNumber.find(value) == maps.nameOfNumber.end())
        maps.nameOfNumber.emplace(value, std::u16string(name.View()));
}

int32_t DynamicAttributeRegistry::FindFeatureNumber(const CKString& name)
{
    OwnedCriticalResource owner(FeatureId::m_soStringMapResource, "dynamicattributeregistry", __LINE__);
    auto it = FeatureMaps().numberOfName.find(std::u16string(name.View()));
    return it == FeatureMaps().numberOfName.end() ? 0 : it->second;
}

int32_t DynamicAttributeRegistry::FindValueNumber(DataModelIds::tagFeatureEnum feature, const CKString& name)
{
    OwnedCriticalResource owner(ValueId::m_soStringMapResource, "dynamicattributeregistry", __LINE__);
    auto it = ValueMaps().numberOfName.find(ValueKey(feature, name));
    return it == ValueMaps().numberOfName.end() ? 0 : it->second;
}
