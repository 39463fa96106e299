/*
 * Keeps a bundle's notifications as a sorted array without equals, and compares whole bundles
 * member by member. Both AddNotification overloads end in AddInOrder, which receives two
 * comparison callbacks picked by kind, so that a pair of feature changes skips the virtual
 * LessThan. This relies on FeatureChangeNotification::Less giving the same order as LessThan;
 * otherwise the binary search would run over an array that is not sorted. Iterators point at the
 * bundle's own array, so they see later changes to it and must not outlive it.
 */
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
    // Both must end together: a bundle that is only the beginning of the other is not equal to it.
    return a == m_set.end() && b == o->m_set.end();
}

bool NotificationBundle::LessThan(const INotification& other) const
{
    const auto* o = dynamic_cast<const NotificationBundle*>(&other);
    if (!o) {
        // Against a single notification only the first member counts, and an empty bundle orders
        // before it.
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
    // All compared members tie, so the shorter bundle orders first: {1, 2} is less than {1, 2, 3},
    // the reverse is false, and so is the comparison of two bundles with the same members.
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
    // The bundle holds its own clone, so the caller may go on changing the notification it passed.
    AddNotification(SharedPtr<Notification>(notification.CloneNotification().release()));
}

namespace {

// `heldBefore(h)`: the held h orders before the added one (h.LessThan(added));
// `addedBefore(h)`: the added one orders before h. Either may answer for the
// kinds it knows without the virtual call.
template <class HeldBefore, class AddedBefore>
void AddInOrder(NotificationBundle::NotificationSet& set, const SharedPtr<Notification>& notification,
                HeldBefore heldBefore, AddedBefore addedBefore)
{
    const Notification& added = *notification;
    if (set.empty() || heldBefore(*set.back())) {
        set.push_back(notification);
        return;
    }
    // The last held one does not order before the added one here, so the search stops before the
    // end and position can be dereferenced.
    const auto position = std::lower_bound(
        set.begin(), set.end(), added,
        [&heldBefore](const SharedPtr<Notification>& held, const Notification&) { return heldBefore(*held); });
    // *position does not order before the added one: equal unless it orders after.
    if (!addedBefore(**position))
        return;
    // Appended, then moved down to its place by exchanging neighbours.
    const size_t place = static_cast<size_t>(position - set.begin());
    // Example: 10, 20, 40 are held and 30 is added, so place is 2. The append gives 10, 20, 40, 30
    // and one exchange gives 10, 20, 30, 40. The append is the step that may need memory, and it
    // comes before any held one moves.
    set.push_back(notification);
    for (size_t i = set.size() - 1; i > place; --i)
        set[i].swap(set[i - 1]);
}

bool IsFeatureChange(const Notification& n) noexcept
{
    // Matches the exact type only; a class derived from FeatureChangeNotification counts as
    // another kind and is ordered by the virtual LessThan.
    return typeid(n) == typeid(FeatureChangeNotification);
}

} // namespace

void NotificationBundle::AddNotification(const SharedPtr<Notification>& notification)
{
    const Notification& added = *notification;
    if (!IsFeatureChange(added)) {
        // Set even if an equal one is held and nothing gets added. Set needlessly, it only costs
        // kind checks; left clear beside another kind, it would make the unchecked casts below
        // invalid.
        m_bOtherKinds = true;
        AddInOrder(
            m_set, notification, [&added](const Notification& held) { return held.LessThan(added); },
            [&added](const Notification& held) { return added.LessThan(held); });
        return;
    }
    // Feature changes (what bundles mostly hold) are ordered among
    // themselves without the virtual call; any other pair as LessThan says.
    const auto& change = static_cast<const FeatureChangeNotification&>(added);
    if (!m_bOtherKinds) {
        // Feature changes only: no held one needs its kind checked.
        AddInOrder(
            m_set, notification,
            [&change](const Notification& held) {
                return FeatureChangeNotification::Less(static_cast<const FeatureChangeNotification&>(held), change);
            },
            [&change](const Notification& held) {
                return FeatureChangeNotification::Less(change, static_cast<const FeatureChangeNotification&>(held));
            });
        return;
    }
    AddInOrder(
        m_set, notification,
        [&change](const Notification& held) {
            if (IsFeatureChange(held))
                return FeatureChangeNotification::Less(static_cast<const FeatureChangeNotification&>(held), change);
            return held.LessThan(change);
        },
        [&change](const Notification& held) {
            if (IsFeatureChange(held))
                return FeatureChangeNotification::Less(change, static_cast<const FeatureChangeNotification&>(held));
            return change.LessThan(held);
        });
}

void NotificationBundle::RemoveHeld(const Notification* notification) noexcept
{
    // Compares addresses, because an equal notification may be a different object. The erasure
    // keeps the others in order, and m_bOtherKinds stays as it was.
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
    // Checked against the current size on each call, since the bundle may have shrunk after the
    // iterator was made.
    if (m_uPosition >= m_pSet->size())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    return *(*m_pSet)[m_uPosition++];
}

void NotificationBundleIterator::Discard()
{
    if (m_uPosition >= m_pSet->size())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    // GetNext has already moved on from what it returned. With three held and one GetNext call the
    // position is 1: the second one is erased, and the position becomes 2, the new size, so
    // MoreNotifications is false.
    m_pSet->erase(m_pSet->begin() + static_cast<std::ptrdiff_t>(m_uPosition));
    m_uPosition = m_pSet->size();
}
