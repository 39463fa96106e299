/*
 * Compares, orders and clones feature-change notifications, and lets one take over the setting of
 * the registration it matched. That setting counts for equality next to the subject, but wildcard
 * matching looks at the subject alone.
 */
#include "modellib/datamodel/FeatureChangeNotification.h"

#include <functional>
#include <typeinfo>

namespace {

// The other side as a feature-change notification, or null. Bundles hold
// nothing else, so the exact type is checked first (one comparison of type
// information); dynamic_cast only answers for any other type.
const FeatureChangeNotification* AsFeatureChange(const INotification& other) noexcept
{
    if (typeid(other) == typeid(FeatureChangeNotification))
        return static_cast<const FeatureChangeNotification*>(&other);
    return dynamic_cast<const FeatureChangeNotification*>(&other);
}

} // namespace

FeatureChangeNotification::FeatureChangeNotification(const FeatureChangeNotification& other)
    : Notification(other), m_subject(other.m_subject), m_pRegisteredSetting(other.m_pRegisteredSetting)
{
}

FeatureChangeNotification& FeatureChangeNotification::operator=(const FeatureChangeNotification& other)
{
    if (this != &other) {
        Notification::operator=(other);
        m_subject = other.m_subject;
        m_pRegisteredSetting = other.m_pRegisteredSetting;
    }
    return *this;
}

bool FeatureChangeNotification::IsEqual(const INotification& other) const
{
    const auto* o = AsFeatureChange(other);
    if (!o || !m_subject.IsEqual(o->m_subject))
        return false;
    // Without a registered setting on both sides there is nothing to compare: two missing ones are
    // equal, one missing and one present are not. This also guards the dereferences below.
    if (!m_pRegisteredSetting || !o->m_pRegisteredSetting)
        return !m_pRegisteredSetting && !o->m_pRegisteredSetting;
    return (*m_pRegisteredSetting)->IsEqual(**o->m_pRegisteredSetting);
}

bool FeatureChangeNotification::LessThan(const INotification& other) const
{
    const auto* o = AsFeatureChange(other);
    // Another kind of notification has no subject of this type to compare, so the addresses
    // decide.
    if (!o)
        return std::less<const void*>()(this, &other);
    return Less(*this, *o);
}

std::unique_ptr<INotification> FeatureChangeNotification::Clone() const
{
    return std::unique_ptr<INotification>(new FeatureChangeNotification(*this));
}

void FeatureChangeNotification::ProcessMatchingRegisteredObserverSubject(const IObserverSubject& registered)
{
    // The type tag is what makes the static_cast below valid. A subject of another type leaves the
    // setting as it was.
    if (registered.GetIObserverSubjectType() != IObserverSubject::IOSET_FEATURECHANGE)
        return;
    // Each matching registration replaces the setting of the one before. From here on the
    // notification can differ from an otherwise equal one that has not been matched.
    m_pRegisteredSetting = static_cast<const FeatureChangeObserverSubject&>(registered).GetSharedSettingIdWithContext();
}

bool FeatureChangeNotification::IsEqualWithWildcards(const INotification& other) const
{
    const auto* o = AsFeatureChange(other);
    return o && m_subject.IsEqualWithWildcards(o->m_subject);
}

bool FeatureChangeNotification::IsEqualWithWildcardsOnlyOnRight(const INotification& other) const
{
    const auto* o = AsFeatureChange(other);
    return o && m_subject.IsEqualWithWildcardsOnlyOnRight(o->m_subject);
}
