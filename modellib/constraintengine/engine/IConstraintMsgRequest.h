#pragma once
// The two small interfaces through which the context-based restrictions
// attach messages to constraints: a request carried in a constraint's
// options (IConstraintMsgRequest) and the generator that turns the requests
// of the constraints disabling a feature into one message text.

#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"

class IConstraintMsgRequest {
public:
    explicit IConstraintMsgRequest(int32_t requestKind = 0) noexcept : m_iRequestKind(requestKind) {}
    virtual ~IConstraintMsgRequest() = default;
    virtual bool IsEqual(const IConstraintMsgRequest& other) const = 0;
    virtual bool LessThan(const IConstraintMsgRequest& other) const = 0;
    virtual void Dump() const {}
    int32_t GetRequestKind() const noexcept { return m_iRequestKind; }

private:
    int32_t m_iRequestKind;
};

class IConstraintMsgGenerator {
public:
    enum ConstraintMsgTypeEnum : int32_t { E_CONSTRAINT_MSG_DEFAULT = 0 };

    explicit IConstraintMsgGenerator(ConstraintMsgTypeEnum type = E_CONSTRAINT_MSG_DEFAULT) noexcept : m_eType(type) {}
    virtual ~IConstraintMsgGenerator() = default;
    virtual CKString GenerateMessage(const std::vector<SharedPtr<IConstraintMsgRequest>>& requests) = 0;
    virtual bool IsEqual(const IConstraintMsgGenerator& other) const { return this == &other; }
    virtual bool LessThan(const IConstraintMsgGenerator& other) const { return this < &other; }
    virtual void Dump() const {}
    ConstraintMsgTypeEnum GetConstraintMsgTypeEnum() const noexcept { return m_eType; }
    bool operator==(const IConstraintMsgGenerator& other) const { return IsEqual(other); }
    bool operator<(const IConstraintMsgGenerator& other) const { return LessThan(other); }

protected:
    IConstraintMsgGenerator(const IConstraintMsgGenerator&) = default;
    IConstraintMsgGenerator& operator=(const IConstraintMsgGenerator&) = default;

private:
    ConstraintMsgTypeEnum m_eType;
};
