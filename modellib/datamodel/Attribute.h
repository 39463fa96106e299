#pragma once
// Attribute: an identifier paired with a value, the items of the list values
// (ListOfValues, ListOfAttributes).
//
// An attribute is a Transactor: it is the parent transactor of its value
// while the value is in it, and its own parent is the transactor of the list
// that holds it, so a change anywhere in a nested structure is bracketed by
// the attribute that holds it. A value that leaves the attribute (TakeValue,
// replacement, destruction) gets a null parent.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/Transactor.h"
#include "toolbox/core/SharedPtr.h"

class Attribute : public Transactor {
public:
    KOVRA_DATAMODEL_POOLED(Attribute, E_POOL_ATTRIBUTE)

    using AttributeIdPtr = SharedPtr<AttributeId, AttributeIdCompare>;
    using ValuePtr = SharedPtr<AttributeValue>;

    // Takes both over.
    Attribute(std::unique_ptr<AttributeId> id, std::unique_ptr<AttributeValue> value);
    // A clone of the id; the value taken over.
    Attribute(const AttributeId& id, std::unique_ptr<AttributeValue> value);
    // Clones of both.
    Attribute(const AttributeId& id, const AttributeValue& value);
    // Shares the value with the caller.
    Attribute(std::unique_ptr<AttributeId> id, const ValuePtr& value);
    // Shares both with the caller (backup copies: an id is never changed in
    // place, only replaced).
    Attribute(const AttributeIdPtr& id, const ValuePtr& value);
    // A clone of the id and a Clone of the value.
    Attribute(const Attribute& other);
    Attribute& operator=(const Attribute&) = delete;
    ~Attribute() override;

    // Transactor
    const AttributeId* GetAttributeIdPtr() const override { return m_pId.get(); }
    bool ProcessParentTransactorChange(Transactor* parent) override;
    void ProcessParentTransactorChangeOnNewTransaction(Transactor* parent) override;
    CKString GetDumpDisplayString() const override;

    const AttributeId& GetAttributeId() const noexcept { return *m_pId; }
    // A counted copy of the attribute's own pointer to its id.
    AttributeIdPtr GetSharedAttributeId() const noexcept { return m_pId; }
    // Null after TakeValue.
    AttributeValue* GetValuePtr() const noexcept { return m_pValue.get(); }
    AttributeValue& GetValue() const noexcept { return *m_pValue; }
    ValuePtr GetSharedValue() const noexcept { return m_pValue; }

    // Inside one change bracket: the new value, with this attribute as its parent.
    void SetValue(std::unique_ptr<AttributeValue> value);
    void SetSharedValue(const ValuePtr& value);
    // Inside one change bracket: the held value takes the specified flag and
    // the data of a value of its own class, where this attribute alone holds
    // it, it is no list and this attribute is its parent. What every reader
    // then sees is what SetValue with a copy of `value` would leave. False,
    // nothing changed, otherwise.
    bool AssignValueInPlace(const AttributeValue& value);
    // A backup copy made again the backup of another attribute's scalar
    // value: shares that attribute's id and takes its specified flag and data
    // into the held value, of the same class, that it alone holds and that
    // has no parent (what a new backup copy would hold). False, nothing
    // changed, otherwise.
    bool ReuseAsBackupOf(const Attribute& live);
    // Inside one change bracket: the new id; the value is re-parented.
    void SetSharedAttributeId(const AttributeIdPtr& id);
    void SetAttributeId(std::unique_ptr<AttributeId> id);
    // Hands the value out (its parent cleared) and keeps an empty pointer.
    ValuePtr TakeValue();

    // The serial of the transaction that last recorded a backup of this
    // attribute as a scalar (0: none); lets that transaction tell a repeated
    // change by one compare. Only a hint: the transaction's own record decides.
    uint64_t GetBackupSerial() const noexcept { return m_uBackupSerial; }
    void SetBackupSerial(uint64_t serial) noexcept { m_uBackupSerial = serial; }

private:
    // The brackets of this attribute for the lifetime of the object.
    class Bracket {
    public:
        explicit Bracket(Attribute& attribute) : m_rAttribute(attribute) { m_rAttribute.BeginChange(); }
        ~Bracket() { m_rAttribute.EndChange(); }
        Bracket(const Bracket&) = delete;
        Bracket& operator=(const Bracket&) = delete;

    private:
        Attribute& m_rAttribute;
    };

    void DetachValue() noexcept;
    void ReparentValue();
    static AttributeIdPtr TakeId(std::unique_ptr<AttributeId> id);
    static ValuePtr TakeValuePtr(std::unique_ptr<AttributeValue> value);

    AttributeIdPtr m_pId;
    ValuePtr m_pValue;
    uint64_t m_uBackupSerial = 0;
};
