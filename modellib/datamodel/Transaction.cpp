#include "modellib/datamodel/Transaction.h"

#include <atomic>
#include <typeinfo>

#include "toolbox/core/KovraUtilities.h"

CKString TransactionStatus::GetDumpDisplayString() const
{
    return KovraUtilities::formatString(
        u"TransactionStatus(0x%Ix): Transaction is %s with %ld BeginTransaction calls still in play. Expecting to %s "
        u"changes",
        reinterpret_cast<uintptr_t>(this), CKString(IsOpen() ? u"OPEN" : u"CLOSED"),
        static_cast<int32_t>(m_uOpenCount), CKString(m_bKeep ? u"KEEP" : u"UNDO"));
}


#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/SettingIdSets.h"

namespace {

bool IsListKind(const AttributeValue* value)
{
    return value && (value->GetAttributeValueType() == AttributeValueKinds::AVTE_LISTOFVALUES ||
                     value->GetAttributeValueType() == AttributeValueKinds::AVTE_LISTOFATTRIBUTES);
}

SharedPtr<AttributeValue> ShallowCopy(const Attribute& attribute)
{
    const AttributeValue* value = attribute.GetValuePtr();
    return value ? SharedPtr<AttributeValue>(value->ShallowClone().release()) : SharedPtr<AttributeValue>();
}

std::atomic<uint64_t> g_lastTransactionSerial{0};

Attribute* AsAttribute(Transactor* transactor)
{
    if (!transactor)
        return nullptr;
    // The usual case, without the cost of a cross cast.
    if (typeid(*transactor) == typeid(Attribute))
        return static_cast<Attribute*>(transactor);
    return dynamic_cast<Attribute*>(transactor);
}

} // namespace

Transaction::Transaction(FeatureChangeObserverManager* manager) noexcept
    : m_pFeatureChangeManager(manager), m_uSerial(++g_lastTransactionSerial)
{
}

void Transaction::RecordBackup(Transactor* transactor)
{
    Attribute* attribute = AsAttribute(transactor);
    if (!attribute)
        return;
    const bool list = IsListKind(attribute->GetValuePtr());
    if (!list) {
        if (attribute->GetBackupSerial() == m_uSerial)
            return;
        // Recorded here through a merged transaction: stamp it for the next change.
        if (m_recorded.count(attribute)) {
            attribute->SetBackupSerial(m_uSerial);
            return;
        }
    }
    // The backup shares the id (ids are replaced, never changed in place).
    SharedPtr<Transactor> backup(new Attribute(attribute->GetSharedAttributeId(), ShallowCopy(*attribute)));
    SharedPtr<Transactor> previous = attribute->GetBackupCopy();
    backup->SetBackupCopy(previous);
    attribute->SetBackupCopy(backup);
    m_vBackups.push_back(attribute);
    if (!list) {
        m_recorded.insert(attribute);
        attribute->SetBackupSerial(m_uSerial);
    }
}

void Transaction::Undo()
{
    SetOfSettingIds changed;
    std::vector<SharedPtr<Transactor>> takenOff;  // alive until the end of the undo
    for (auto it = m_vBackups.rbegin(); it != m_vBackups.rend(); ++it) {
        auto* live = dynamic_cast<Attribute*>(*it);
        if (!live)
            continue;
        SharedPtr<Transactor> backupPtr = live->GetBackupCopy();
        auto* backup = dynamic_cast<Attribute*>(backupPtr.get());
        if (!backup)
            continue;
        takenOff.push_back(backupPtr);

        const auto* liveMembers = dynamic_cast<const ListOfAttributes*>(live->GetValuePtr());
        const auto* backupMembers = dynamic_cast<const ListOfAttributes*>(backup->GetValuePtr());
        if (liveMembers && backupMembers && backupMembers->GetSize() < liveMembers->GetSize()) {
            // Members that disappear with the restore.
            for (uint32_t i = 0; i < liveMembers->GetSize(); ++i) {
                const Attribute* member = liveMembers->GetAttributeByIndexOrNull(i);
                if (member && !backupMembers->GetAttribute(member->GetAttributeId()) &&
                    member->GetSettingIdWithContext())
                    changed.InsertSetting(*member->GetSettingIdWithContext());
            }
        }

        live->SetSharedAttributeId(backup->GetSharedAttributeId());
        live->SetSharedValue(ShallowCopy(*backup));
        SharedPtr<Transactor> older = backup->GetBackupCopy();
        live->SetBackupCopy(older);
        if (auto* restoredList = dynamic_cast<ListOfValues*>(live->GetValuePtr())) {
            ListOfValuesItemIdChanges renumbered;
            restoredList->RenumberItemIds(renumbered);
        }
        if (live->GetSettingIdWithContext())
            changed.InsertSetting(*live->GetSettingIdWithContext());
    }

    // Only the list-of-values setting is reported, not the ids below it.
    std::vector<SharedPtr<SettingIdWithContext>> ids;
    changed.PopulateVector(ids);
    std::vector<SharedPtr<SettingIdWithContext>> reported;
    for (const auto& id : ids) {
        bool below = false;
        for (const auto& other : ids) {
            if (other.get() == id.get() || other->IsFeatJob() ||
                other->GetSetting().GetUniqueSyntax() != AttributeValueKinds::AVTE_LISTOFVALUES)
                continue;
            if (id->GetNumberOfEntries() > other->GetNumberOfEntries() && id->StartsWith(*other)) {
                below = true;
                break;
            }
        }
        if (!below)
            reported.push_back(id);
    }

    if (!m_pFeatureChangeManager)
        return;
    // The count comes down again also when queueing fails, or delivery would stay blocked.
    ObserverNotificationPause pause(*m_pFeatureChangeManager);
    m_pFeatureChangeManager->AddFeatureChangeNotifications(DataModelIds::SETTINGS_CURRENT, reported,
                                                           DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
    pause.End();
}

void Transaction::Merge(const Transaction& other)
{
    m_vBackups.insert(m_vBackups.end(), other.m_vBackups.begin(), other.m_vBackups.end());
    m_recorded.insert(other.m_recorded.begin(), other.m_recorded.end());
}

void Transaction::DiscardOldestVersions()
{
    for (Transactor* t : m_vBackups) {
        if (!t || !t->GetBackupCopy())
            continue;
        // Walk to the version before the oldest and cut the oldest off.
        Transactor* beforeOldest = t;
        while (beforeOldest->GetBackupCopy() && beforeOldest->GetBackupCopy()->GetBackupCopy())
            beforeOldest = beforeOldest->GetBackupCopy().get();
        SharedPtr<Transactor> none;
        beforeOldest->SetBackupCopy(none);
    }
}

void Transaction::ForgetTransactor(const Transactor* transactor) noexcept
{
    for (Transactor*& entry : m_vBackups)
        if (entry == transactor)
            entry = nullptr;
    m_recorded.erase(transactor);
}

