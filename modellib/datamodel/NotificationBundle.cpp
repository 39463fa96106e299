#include "modellib/datamodel/NotificationBundle.h"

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

void NotificationBundle::AddNotification(const SharedPtr<Notification>& notification)
{
    m_set.insert(notification);
}

void NotificationBundle::AddNotification(const SharedPtr<Notification>& notification,
                                         std::vector<NotificationSet::node_type>& spares)
{
    if (spares.empty()) {
        m_set.insert(notification);
        return;
    }
    // One descent finds the place or the equal one held (a lower bound and
    // a hinted insertion compare twice more).
    spares.back().value() = notification;
    auto result = m_set.insert(std::move(spares.back()));
    if (result.inserted) {
        spares.pop_back();
        return;
    }
    // An equal one is held: the spare goes back empty.
    result.node.value() = SharedPtr<Notification>();
    spares.back() = std::move(result.node);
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
    if (m_position == m_pSet->end())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    const Notification& current = **m_position;
    ++m_position;
    return current;
}

void NotificationBundleIterator::Discard()
{
    if (m_position == m_pSet->end())
        KOVRA_THROW(ExceptionIteratorOutOfBounds, "");
    m_pSet->erase(m_position);
    m_position = m_pSet->end();
}
