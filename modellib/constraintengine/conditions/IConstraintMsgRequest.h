/*
 * Declares the two ends of message making as abstract types: requests go into GenerateMessage as a
 * vector of shared pointers, and one CKString comes out. A request class must define its own
 * equality and order, while a generator falls back on object identity.
 */
#pragma once
// IConstraintMsgRequest: a request for an explanatory message that a
// constraint carries in its options (the context-based restrictions attach
// them); IConstraintMsgGenerator turns requests into a message text.

#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class IConstraintMsgRequest {
public:
    explicit IConstraintMsgRequest(int32_t kind = 0) noexcept : m_iKind(kind) {}
    virtual ~IConstraintMsgRequest() = default;
    virtual bool IsEqual(const IConstraintMsgRequest& other) const = 0;
    virtual bool LessThan(const IConstraintMsgRequest& other) const = 0;
    virtual void Dump(bool) const {}

    int32_t GetKind() const noexcept { return m_iKind; }

private:
    int32_t m_iKind;
};

class IConstraintMsgGenerator {
public:
    virtual ~IConstraintMsgGenerator() = default;
    virtual CKString GenerateMessage(const std::vector<SharedPtr<IConstraintMsgRequest>>& requests) = 0;
    // By default a generator equals itself alone: two separate generators of one class differ
    // until the class overrides this. LessThan must then be overridden to match, or operator== and
    // operator< would disagree.
    virtual bool IsEqual(const IConstraintMsgGenerator& other) const { return this == &other; }
    virtual bool LessThan(const IConstraintMsgGenerator& other) const { return this < &other; }
    virtual void Dump(bool) const {}

    bool operator==(const IConstraintMsgGenerator& other) const { return IsEqual(other); }
    bool operator<(const IConstraintMsgGenerator& other) const { return LessThan(other); }

protected:
    IConstraintMsgGenerator() = default;
    IConstraintMsgGenerator(const IConstraintMsgGenerator&) = default;
    IConstraintMsgGenerator& operator=(const IConstraintMsgGenerator&) = default;
};
