#pragma once
// IObserverSubject: what a notification is about and what an observer
// registers for. The observer managers route notifications by comparing
// subjects, exactly (through a hash table) or with wildcards.

#include <cstdint>
#include <memory>

#include "toolbox/core/CKString.h"

class IObserverSubject {
public:
    // The kind of subject, held in 8 bits.
    enum IObserverSubjectEnum : uint8_t {
        IOSET_EVENT = 1,
        IOSET_FEATURECHANGE = 2,
    };

    virtual ~IObserverSubject() = default;

    // Slots 1 to 10.
    // The hash of the managers' hash table.
    virtual unsigned GetHashValue() const = 0;
    virtual bool IsEqual(const IObserverSubject& other) const = 0;
    virtual bool IsEqualWithWildcards(const IObserverSubject& other) const = 0;
    // Only the other (registered) subject's wildcards count.
    virtual bool IsEqualWithWildcardsOnlyOnRight(const IObserverSubject& other) const = 0;
    virtual bool LessThan(const IObserverSubject& other) const = 0;
    virtual std::unique_ptr<IObserverSubject> Clone() const = 0;
    // "IObserverSubject(IOSET_EVENT) <class name>"
    virtual CKString GetDumpDisplayString(bool verbose) const;
    virtual void Dump(bool, uint64_t) const {}
    virtual void CheckSubject() const {}
    // The event number, or the feature number of the subject's setting.
    virtual int32_t GetPrimaryEnum() const = 0;

    IObserverSubjectEnum GetIObserverSubjectType() const noexcept { return m_eType; }
    bool HasWildcards() const noexcept { return m_bHasWildcards; }
    CKString GetTypeDebugDisplayString() const { return GetDebugDisplayString(m_eType); }
    // "IOSET_EVENT", "IOSET_FEATURECHANGE", else "UNKNOWN!".
    static CKString GetDebugDisplayString(IObserverSubjectEnum type);

    bool operator==(const IObserverSubject& other) const { return IsEqual(other); }
    bool operator<(const IObserverSubject& other) const { return LessThan(other); }

protected:
    explicit IObserverSubject(IObserverSubjectEnum type) noexcept : m_eType(type) {}
    IObserverSubject(const IObserverSubject&) noexcept = default;
    // Copies the wildcard flag only, never the type.
    IObserverSubject& operator=(const IObserverSubject& other) noexcept
    {
        m_bHasWildcards = other.m_bHasWildcards;
        return *this;
    }
    void SetHasWildcards(bool hasWildcards) noexcept { m_bHasWildcards = hasWildcards; }
    // The class name shown in the base dump text.
    virtual const char16_t* GetSubjectClassName() const { return u"IObserverSubject"; }

private:
    IObserverSubjectEnum m_eType;
    bool m_bHasWildcards = false;
};
