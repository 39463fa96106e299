/*
 * Classifies feature-change subjects by the last entry of their setting, so that a sent subject
 * and the registrations ending in the same concrete entry meet under one key. Registered and sent
 * subjects share PlaceOf and differ only in how a final wildcard is treated.
 */
#include "modellib/datamodel/WildcardSubjectIndex.h"

#include "modellib/datamodel/FeatureChangeObserverSubject.h"
#include "modellib/datamodel/IdWithContext.h"

namespace wildcard_index {

namespace {

// The place of a feature-change subject by its setting's last entry; a
// wildcard there counts only on the registered side.
Place PlaceOf(const IObserverSubject& subject, uint64_t& key, bool registered)
{
    // This test must come first, as the static_cast below is valid only for this kind of subject.
    if (subject.GetIObserverSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
        return Place::NotIndexed;
    const SettingIdWithContext::ComparisonKeyVector& keys =
        static_cast<const FeatureChangeObserverSubject&>(subject).GetSettingIdWithContext().GetComparisonKeys();
    if (keys.empty())
        return Place::Empty;
    key = keys[keys.size() - 1];
    // A sent setting that ends in the wildcard stays Keyed, under the wildcard's own key;
    // registrations ending so go to AnyLast instead.
    return registered && key == SettingIdWithContext::kWildcardFeatureComparisonKey ? Place::AnyLast : Place::Keyed;
}

}  // namespace

Place PlaceOfRegistration(const IObserverSubject& subject, uint64_t& key)
{
    return PlaceOf(subject, key, true);
}

Place PlaceOfSentSubject(const IObserverSubject& subject, uint64_t& key)
{
    return PlaceOf(subject, key, false);
}

Tag TagOf(const IObserverSubject& subject)
{
    const auto& s = static_cast<const FeatureChangeObserverSubject&>(subject);
    return Tag{s.GetHashValue(), s.GetSettingsInstanceId(), s.GetFeatureChangeId()};
}

}  // namespace wildcard_index
