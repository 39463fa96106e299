#include "modellib/datamodel/WildcardSubjectIndex.h"

#include "modellib/datamodel/FeatureChangeObserverSubject.h"
#include "modellib/datamodel/IdWithContext.h"

namespace wildcard_index {

namespace {

const SettingIdWithContext* SettingOf(const IObserverSubject& subject)
{
    if (subject.GetIObserverSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
        return nullptr;
    return &static_cast<const FeatureChangeObserverSubject&>(subject).GetSettingIdWithContext();
}

}  // namespace

Place PlaceOfRegistration(const IObserverSubject& subject, uint64_t& key)
{
    const SettingIdWithContext* setting = SettingOf(subject);
    if (!setting)
        return Place::NotIndexed;
    const SettingIdWithContext::ComparisonKeyVector& keys = setting->GetComparisonKeys();
    if (keys.empty())
        return Place::Empty;
    key = keys[keys.size() - 1];
    return key == SettingIdWithContext::kWildcardFeatureComparisonKey ? Place::AnyLast : Place::Keyed;
}

Place PlaceOfSentSubject(const IObserverSubject& subject, uint64_t& key)
{
    const SettingIdWithContext* setting = SettingOf(subject);
    if (!setting)
        return Place::NotIndexed;
    const SettingIdWithContext::ComparisonKeyVector& keys = setting->GetComparisonKeys();
    if (keys.empty())
        return Place::Empty;
    key = keys[keys.size() - 1];
    return Place::Keyed;
}

}  // namespace wildcard_index
