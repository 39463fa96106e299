#include "modellib/datamodel/NotificationBundle.h"

#include <algorithm>
#include <typeinfo>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "toolbox/core/KovraException.h"

bool NotificationBundle::IsEqual(const INotification& other) const
{
    const auto* o = dynamic_cast<const NotificationBundle*>(&other);
    if (!o)
        return false;
    auto a = m_set.begin();
    auto b = o->m_set.begin();
    for (; a != m_set.end() && b != o->m_set.end(); ++a, ++b)
        if (!(*a)->IsEqual(**b))
            return false;
    return a == m_set.end() && b == o->m_set.end();
}

bool NotificationBundle::LessThan(const INotification& other) const
{
    const auto* o = dynamic_cast<const NotificationBundle*>(&other);
    if (!o) {
        if (m_set.empty())
            return true;
        return (*m_set.begin())->LessThan(other);
    }
    auto a = m_set.begin();
    auto b = o->m_set.begin();
    for (; a != m_set.end() && b != o->m_set.end(); ++a, ++b) {
        if ((*a)->LessThan(**b))
            return true;
        if ((*b)->LessThan(**a))
            return false;
    }
    return a == m_set.end() && b != o->m_set.end();
}

std::unique_ptr<INotification> NotificationBundle::Clone() const
{
    return std::make_unique<NotificationBundle>(*this);
}

CKString NotificationBundle::GetDebugDisplayStringForPriority(unsigned priority) const
{
    return DataModelIds::GetObserverPriorityDebugDisplayString(priority);
}

void NotificationBundle::AddNotification(const Notification& notification)
{
    AddNotification(SharedPtr<Notification>(notification.CloneNotification().release()));
}

namespace {

// `less(a, b)`: a orders before b (LessThan); `less` may answer for the
// kinds it knows without the virtual call.
template <class Less>
void AddInOrder(NotificationBundle::NotificationSet& set, const SharedPtr<Notification>& notification, Less less)
{
    const Notification& added = *notification;
    if (set.empty() || less(*set.back(), added)) {
        set.push_back(notification);
        return;
    }
    const auto position =
        std::lower_bound(set.begin(), set.end(), added,
                         [&less](const SharedPtr<Notification>& held, const Notification& n) { return less(*held, n); });
    // *position does not order before the added one: equal unless it orders after.
    if (!less(added, **position))
        return;
    set.insert(position, notification);
}

bool IsFeatureChange(const Notification& n) noexcept
{
    return typeid(n) == typeid(FeatureChangeNotification);
}

} // namespace

void NotificationBundle::AddNotification(const SharedPtr<Notification>& notification)
{
    if (!IsFeatureChange(*notification)) {
        AddInOrder(m_set, notification, [](const Notification& a, const Notification& b) { return a.LessThan(b); });
        return;
    }
    // Feature changes (what bundles mostly hold) are ordered among
    // themselves without the virtual call; any other pair as LessThan says.
    AddInOrder(m_set, notification, [](const Notification& a, const Notification& b) {
        if (IsFeatureChange(a) && IsFeatureChange(b))
            return FeatureChangeNotification::Less(static_cast<const FeatureChangeNotification&>(a),
                                                   static_cast<const FeatureChangeNotification&>(b));
        return a.LessThan(b);
    });
}

void NotificationBundle::RemoveHeld(const Notification* notification) noexcept
{
    const auto it = std::find_if(m_set.begin(), m_set.end(),
                                 [notification](const SharedPtr<Notification>& held) { return held.get() == notification; });
    if (it != m_set.end())
        m_set.erase(it);
}

NotificationBundleIterator NotificationBundle::GetIterator()
{
    return NotificationBundleIterator(m_set);
}

NotificationBundleIterator NotificationBundle::GetIterator() const
{
    // The iterator's Discard changes the bundle; a const bundle is handed
    // out for reading, as the observers receive it.
    return NotificationBundleIterator(const_cast<NotificationSet&>(m_set));
}

const Notification& NotificationBundleIterator::GetNext()
{
    if (m_uPosition >= m_pSet->size())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    return *(*m_pSet)[m_uPosition++];
}

void NotificationBundleIterator::Discard()
{
    if (m_uPosition >= m_pSet->size())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    m_pSet->erase(m_pSet->begin() + static_cast<std::ptrdiff_t>(m_uPosition));
    m_uPosition = m_pSet->size();
}
