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

// A cut-off backup copy that nothing else holds and that is still as it was
// made: an attribute with no manager, parent, setting id, older version,
// change in progress or decided state, holding a scalar value without a
// parent (whether it alone holds it is asked when it is made a backup again).
bool IsSpareBackup(const SharedPtr<Transactor>& copy)
{
    if (!copy || copy.GetReferenceCount() != 1)
        return false;
    const Transactor& kept = *copy;
    if (typeid(kept) != typeid(Attribute) ||
        copy->GetTransactionManagerPtr() || copy->GetParentTransactorPtr() || copy->GetSettingIdWithContext() ||
        copy->GetBackupCopy() || copy->GetChangeDepth() != 0 ||
        copy->GetTransactableState() != Transactor::E_TRANSACTABLE_UNDECIDED)
        return false;
    const auto& attribute = static_cast<const Attribute&>(*copy);
    const AttributeValue* value = attribute.GetValuePtr();
    return attribute.GetBackupSerial() == 0 && value && !value->IsList() && !value->GetTransactor();
}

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

void Transaction::RecordBackup(Transactor* transactor, SpareBackups* spares)
{
    Attribute* attribute = AsAttribute(transactor);
    if (!attribute)
        return;
    const bool list = IsListKind(attribute->GetValuePtr());
    if (!list) {
        if (attribute->GetBackupSerial() == m_uSerial)
            return;
        // Recorded here through a merged transaction: stamp it for the next change.
        if (IsRecorded(attribute)) {
            attribute->SetBackupSerial(m_uSerial);
            return;
        }
    }
    // The backup shares the id (ids are replaced, never changed in place).
    // A spare that cannot take this value (another class) is let go.
    SharedPtr<Transactor> backup;
    if (!list && spares && !spares->empty()) {
        SharedPtr<Transactor> spare = std::move(spares->back());
        spares->pop_back();
        if (static_cast<Attribute&>(*spare).ReuseAsBackupOf(*attribute))
            backup = std::move(spare);
    }
    if (!backup)
        backup = SharedPtr<Transactor>(new Attribute(attribute->GetSharedAttributeId(), ShallowCopy(*attribute)));
    SharedPtr<Transactor> previous = attribute->GetBackupCopy();
    backup->SetBackupCopy(previous);
    attribute->SetBackupCopy(backup);
    // Room for a few at the first: a change and the changes its observers
    // make are rarely more.
    if (m_vBackups.capacity() == 0)
        m_vBackups.reserve(kFirstBackupsRoom);
    m_vBackups.push_back(attribute);
    if (!list) {
        AddRecorded(attribute);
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
    other.ForEachRecorded([this](const Transactor* t) {
        if (!IsRecorded(t))
            AddRecorded(t);
    });
}

void Transaction::DiscardOldestVersions(SpareBackups* spares)
{
    for (Transactor* t : m_vBackups) {
        if (!t || !t->GetBackupCopy())
            continue;
        // Walk to the version before the oldest and cut the oldest off.
        Transactor* beforeOldest = t;
        while (beforeOldest->GetBackupCopy() && beforeOldest->GetBackupCopy()->GetBackupCopy())
            beforeOldest = beforeOldest->GetBackupCopy().get();
        SharedPtr<Transactor> oldest = beforeOldest->GetBackupCopy();
        SharedPtr<Transactor> none;
        beforeOldest->SetBackupCopy(none);
        if (spares && spares->size() < kMostSpareBackups && IsSpareBackup(oldest))
            spares->push_back(std::move(oldest));
    }
}

void Transaction::ForgetTransactor(const Transactor* transactor) noexcept
{
    for (Transactor*& entry : m_vBackups)
        if (entry == transactor)
            entry = nullptr;
    if (m_pRecorded) {
        m_pRecorded->erase(transactor);
        return;
    }
    for (size_t i = 0; i < m_uFewRecorded; ++i)
        if (m_aFewRecorded[i] == transactor) {
            m_aFewRecorded[i] = m_aFewRecorded[--m_uFewRecorded];
            m_aFewRecorded[m_uFewRecorded] = nullptr;
            return;
        }
}

bool Transaction::IsRecorded(const Transactor* transactor) const noexcept
{
    if (m_pRecorded)
        return m_pRecorded->count(transactor) != 0;
    for (size_t i = 0; i < m_uFewRecorded; ++i)
        if (m_aFewRecorded[i] == transactor)
            return true;
    return false;
}

// Only for a transactor not recorded yet.
void Transaction::AddRecorded(const Transactor* transactor)
{
    if (!m_pRecorded && m_uFewRecorded < kFewRecorded) {
        m_aFewRecorded[m_uFewRecorded++] = transactor;
        return;
    }
    if (!m_pRecorded) {
        auto all = std::make_unique<RecordedSet>(m_aFewRecorded, m_aFewRecorded + m_uFewRecorded);
        m_pRecorded = std::move(all);
    }
    m_pRecorded->insert(transactor);
}

