#pragma once
// InterpretedState: how the constraints currently show one feature or one
// option of a feature: disabled, cleared and hidden flags, the messages of
// the information and constraint buttons, and the highest priority of the
// features that constrain it.

#include <cstdint>

#include "toolbox/core/CKString.h"

class InterpretedState {
public:
    // The priority of a state that no constraining feature ranks.
    static constexpr int32_t kNoConstrainingFeatPriority = 10000000;

    InterpretedState(bool disabled, bool cleared, bool hidden, const CKString& infoButtonMessage,
                     const CKString& cbrButtonMessage, int32_t maxConstrainingFeatPriority);
    // Not cleared, not hidden, priority kNoConstrainingFeatPriority.
    InterpretedState(bool disabled, const CKString& infoButtonMessage, const CKString& cbrButtonMessage);
    InterpretedState(const InterpretedState&) = default;
    InterpretedState& operator=(const InterpretedState&) = default;
    virtual ~InterpretedState() = default;

    bool IsDisabled() const noexcept { return m_bDisabled; }
    bool IsCleared() const noexcept { return m_bCleared; }
    bool IsHidden() const noexcept { return m_bHidden; }
    CKString GetInfoBtnMsg() const { return m_sInfoBtnMsg; }
    CKString GetCbrBtnMsg() const { return m_sCbrBtnMsg; }
    bool HasInfoBtnMsg() const noexcept { return m_sInfoBtnMsg.GetLength() > 0; }
    bool HasCbrBtnMsg() const noexcept { return m_sCbrBtnMsg.GetLength() > 0; }
    int32_t GetMaxConstrainingFeatPriority() const noexcept { return m_iMaxConstrainingFeatPriority; }
    virtual void Dump() const {}

protected:
    // Flags false, empty messages, priority kNoConstrainingFeatPriority.
    InterpretedState();

private:
    bool m_bDisabled;
    bool m_bCleared;
    bool m_bHidden;
    CKString m_sInfoBtnMsg;
    CKString m_sCbrBtnMsg;
    int32_t m_iMaxConstrainingFeatPriority;
};
