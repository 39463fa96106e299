#pragma once
// Key helpers shared by the files of the settings store.

#include <memory>

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListOfValuesItemId.h"

namespace SettingsKeys {

// The job-level feature, which names the root of the tree.
inline bool IsRootFeature(const SettingId& setting) noexcept
{
    return setting.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
           setting.GetFeatureEnum() == DataModelIds::FEATURE_JOB_LEVEL;
}

// The key ends in an item id.
inline bool LeafIsItem(const SettingIdWithContext& id)
{
    return id.GetLeafAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID;
}

// A clone without its trailing item id, when it has one.
inline std::unique_ptr<SettingIdWithContext> WithoutTrailingItem(const SettingIdWithContext& id)
{
    SharedPtr<ListOfValuesItemId> item;
    return id.GetWithoutLeafListOfValuesItemId(item);
}

// A clone that ends in item 0 when the key names a list-of-values setting
// without an item.
inline std::unique_ptr<SettingIdWithContext> CloneWithFirstItemOfList(const SettingIdWithContext& id)
{
    std::unique_ptr<SettingIdWithContext> key = id.Clone();
    if (id.GetSetting().GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES && !LeafIsItem(id))
        key->PushListOfValuesItemId(ListOfValuesItemId(0));
    return key;
}

} // namespace SettingsKeys
