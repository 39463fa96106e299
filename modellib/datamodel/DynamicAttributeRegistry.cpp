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

} // namespace

DataModelIds::tagFeatureEnum DynamicAttributeRegistry::NumberFeature(const CKString& name,
                                                                     DataModelIds::tagFeatureEnum requested,
                                                                     bool bPrivate)
{
    OwnedCriticalResource owner(FeatureId::m_soStringMapResource, "dynamicattributeregistry", __LINE__);
    Maps& maps = FeatureMaps();
    const std::u16string key(name.View());
    auto known = maps.numberOfName.find(key);
    if (known != maps.numberOfName.end()) {
        if (requested != DataModelIds::FEATURE_ANY && requested != known->second)
            KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
        return static_cast<DataModelIds::tagFeatureEnum>(known->second);
    }
    int32_t number = requested;
    if (requested == DataModelIds::FEATURE_ANY) {
        do {
            number = FeatureId::GenerateUniqueFeatureEnum(bPrivate);
        } while (maps.nameOfNumber.count(number));
    } else if (maps.nameOfNumber.count(number)) {
        KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
    }
    maps.numberOfName.emplace(key, number);
    maps.nameOfNumber.emplace(number, key);
    return static_cast<DataModelIds::tagFeatureEnum>(number);
}

DataModelIds::tagValueEnum DynamicAttributeRegistry::NumberValue(DataModelIds::tagFeatureEnum feature,
                                                                 const CKString& name,
                                                                 DataModelIds::tagValueEnum requested)
{
    OwnedCriticalResource owner(ValueId::m_soStringMapResource, "dynamicattributeregistry", __LINE__);
    Maps& maps = ValueMaps();
    const std::u16string key = ValueKey(feature, name);
    auto known = maps.numberOfName.find(key);
    if (known != maps.numberOfName.end()) {
        if (requested != DataModelIds::VALUE_ANY && requested != known->second)
            KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
        return static_cast<DataModelIds::tagValueEnum>(known->second);
    }
    int32_t number = requested;
    if (requested == DataModelIds::VALUE_ANY) {
        do {
            number = ValueId::GenerateUniqueValueEnum();
        } while (maps.nameOfNumber.count(number));
    } else if (auto other = maps.nameOfNumber.find(number); other != maps.nameOfNumber.end()) {
        if (other->second != name.View())
            KOVRA_THROW(ExceptionDuplicateDictionaryIndexEntry, "");
    }
    maps.numberOfName.emplace(key, number);
    maps.nameOfNumber.emplace(number, std::u16string(name.View()));
    return static_cast<DataModelIds::tagValueEnum>(number);
}

void DynamicAttributeRegistry::RecordValueOfFeature(DataModelIds::tagFeatureEnum feature, const CKString& name,
                                                    DataModelIds::tagValueEnum value)
{
    OwnedCriticalResource owner(ValueId::m_soStringMapResource, "dynamicattributeregistry", __LINE__);
    Maps& maps = ValueMaps();
    maps.numberOfName.emplace(ValueKey(feature, name), value);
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
