/*
 * Pairs an id with a value and keeps the value's parent pointer in step with the attribute that
 * holds it. A constructor leaves the value without a parent; it gets this attribute as parent once
 * the attribute itself is given one, or when a setter swaps the value or the id. The setters make
 * their swap inside a Bracket, detaching the old value first and parenting the new one last.
 */
#include "modellib/datamodel/Attribute.h"

#include <typeinfo>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/translators/SecretSettings.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"

// A null id throws here, while callers are still in their initializer list or ahead of their
// bracket, so no half-made change is left behind.
Attribute::AttributeIdPtr Attribute::TakeId(std::unique_ptr<AttributeId> id)
{
    if (!id)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    return AttributeIdPtr(id.release());
}

// Null is accepted and gives an empty pointer. A value that still names a parent is cut loose
// before it is shared.
Attribute::ValuePtr Attribute::TakeValuePtr(std::unique_ptr<AttributeValue> value)
{
    if (value && value->GetTransactor())
        value->ProcessTransactorChange(nullptr);
    return ValuePtr(value.release());
}

Attribute::Attribute(std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value)
    : m_pId(TakeId(std::move(id))), m_pValue(TakeValuePtr(std::move(value)))
{
}

Attribute::Attribute(const AttributeId& id, std::unique_ptr<AttributeValue> value)
    : m_pId(TakeId(id.Clone())), m_pValue(TakeValuePtr(std::move(value)))
{
}

Attribute::Attribute(const AttributeId& id, const AttributeValue& value)
    : m_pId(TakeId(id.Clone())), m_pValue(TakeValuePtr(value.Clone()))
{
}

Attribute::Attribute(std::unique_ptr<AttributeId> id, const ValuePtr& value)
    : m_pId(TakeId(std::move(id))), m_pValue(value)
{
    // The value may still sit in another attribute. That one keeps its pointer, but is no longer
    // the parent, so its own DetachValue later does nothing.
    if (m_pValue && m_pValue->GetTransactor())
        m_pValue->ProcessTransactorChange(nullptr);
}

Attribute::Attribute(const AttributeIdPtr& id, const ValuePtr& value) : m_pId(id), m_pValue(value)
{
    // Tested before the value is touched, so a throw leaves the value's parent as it was.
    if (!m_pId)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    if (m_pValue && m_pValue->GetTransactor())
        m_pValue->ProcessTransactorChange(nullptr);
}

// The backup serial is not copied: the new attribute starts at 0, whatever the other one holds.
Attribute::Attribute(const Attribute& other)
    : Transactor(other), m_pId(TakeId(other.m_pId->Clone())),
      m_pValue(other.m_pValue ? TakeValuePtr(other.m_pValue->Clone()) : ValuePtr())
{
}

Attribute::~Attribute()
{
    // Only a value this attribute is the parent of is told it goes.
    AttributeValue* value = m_pValue.get();
    if (!value || value->GetTransactor() != this)
        return;
    // A value that no other pointer holds goes with this attribute (the
    // member's release, next): a plain value needs no telling, and a list
    // tells only its items held elsewhere, which outlive it and forget it as
    // their parent (each item that goes with the list detaches its own value
    // as it goes). The two lists are the only kinds that are lists.
    if (m_pValue.GetReferenceCount() == 1 && m_pValue.OwnsObject()) {
        switch (value->GetAttributeValueType()) {
        case AttributeValue::AVTE_LISTOFVALUES:
            static_cast<ListOfValues*>(value)->ProcessTransactorGoingWithList();
            return;
        case AttributeValue::AVTE_LISTOFATTRIBUTES:
            static_cast<ListOfAttributes*>(value)->ProcessTransactorGoingWithList();
            return;
        default:
            return;
        }
    }
    // Other holders keep the value alive, for example at a reference count of 2, and it would
    // otherwise point to a destroyed parent.
    value->ProcessTransactorChange(nullptr);
}

void Attribute::DetachValue() noexcept
{
    // A shared value may have been parented by another attribute since; that link must stay.
    if (m_pValue && m_pValue->GetTransactor() == this)
        m_pValue->ProcessTransactorChange(nullptr);
}

void Attribute::ReparentValue()
{
    if (m_pValue)
        m_pValue->ProcessTransactorChange(this);
}

bool Attribute::ProcessParentTransactorChange(Transactor* parent)
{
    const bool changed = Transactor::ProcessParentTransactorChange(parent);
    if (changed)
        ReparentValue();
    return changed;
}

void Attribute::ProcessParentTransactorChangeOnNewTransaction(Transactor* parent)
{
    // Unlike ProcessParentTransactorChange, this passes the call down to the value whether or not
    // the parent differs.
    Transactor::ProcessParentTransactorChangeOnNewTransaction(parent);
    ReparentValue();
}

// The mask is chosen before the value is looked at, so a masked feature without a value prints the
// mask, not NULL.
CKString Attribute::GetDumpDisplayString() const
{
    // Pass codes and passwords are never dumped.
    if (m_pId->GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
        SecretSettings::IsMaskedFeature(static_cast<const FeatureId&>(*m_pId).GetFeatureEnum()))
        return KovraUtilities::formatString(u"Attribute %s = %s", m_pId->GetDumpDisplayString(false),
                                            CKString(SecretSettings::kMask));
    return KovraUtilities::formatString(u"Attribute %s = %s", m_pId->GetDumpDisplayString(false),
                                        m_pValue ? m_pValue->GetDumpDisplayString(false) : CKString(u"NULL"));
}

void Attribute::SetValue(std::unique_ptr<AttributeValue> value)
{
    SetSharedValue(TakeValuePtr(std::move(value)));
}

void Attribute::SetSharedValue(const ValuePtr& value)
{
    Bracket bracket(*this);
    // Must come before the assignment, because DetachValue reaches the old value through m_pValue.
    DetachValue();
    m_pValue = value;
    ReparentValue();
}

bool Attribute::AssignValueInPlace(const AttributeValue& value)
{
    AttributeValue* held = m_pValue.get();
    // Writing in place would show through to every other holder, so a count of 2 is refused. The
    // typeid test wants the exact class; a derived one does not match.
    if (!held || held->IsList() || held->GetTransactor() != this || m_pValue.GetReferenceCount() != 1 ||
        typeid(*held) != typeid(value))
        return false;
    Bracket bracket(*this);
    return held->Assign(value);
}

bool Attribute::ReuseAsBackupOf(const Attribute& live)
{
    AttributeValue* held = m_pValue.get();
    const AttributeValue* value = live.m_pValue.get();
    if (!held || !value || held->IsList() || value->IsList() || held->GetTransactor() ||
        m_pValue.GetReferenceCount() != 1 || typeid(*held) != typeid(*value) || !live.m_pId)
        return false;
    // The id is replaced only after Assign succeeds, so a refusal never pairs the new id with the
    // old data.
    if (!held->Assign(*value))
        return false;
    m_pId = live.m_pId;
    return true;
}

void Attribute::SetSharedAttributeId(const AttributeIdPtr& id)
{
    Bracket bracket(*this);
    m_pId = id;
    ReparentValue();
}

void Attribute::SetAttributeId(std::unique_ptr<AttributeId> id)
{
    // Runs ahead of the bracket: a null id throws with the old id kept and no change begun.
    AttributeIdPtr fresh = TakeId(std::move(id));
    Bracket bracket(*this);
    m_pId = fresh;
    ReparentValue();
}

Attribute::ValuePtr Attribute::TakeValue()
{
    DetachValue();
    // This copy keeps the value alive while the member is emptied. A second call returns an empty
    // pointer, and GetValue must not be used until a new value is set.
    ValuePtr taken = m_pValue;
    m_pValue = ValuePtr();
    return taken;
}
