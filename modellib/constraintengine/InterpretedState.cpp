/*
 * Constructs the states: the two shorter constructors delegate to the six-argument one, so flags,
 * messages and priority are set in a single place.
 */
#include "modellib/constraintengine/InterpretedState.h"

InterpretedState::InterpretedState(bool disabled, bool cleared, bool hidden, const CKString& infoButtonMessage,
                                   const CKString& cbrButtonMessage, int32_t maxConstrainingFeatPriority)
    : m_bDisabled(disabled), m_bCleared(cleared), m_bHidden(hidden), m_sInfoBtnMsg(infoButtonMessage),
      m_sCbrBtnMsg(cbrButtonMessage), m_iMaxConstrainingFeatPriority(maxConstrainingFeatPriority)
{
}

InterpretedState::InterpretedState(bool disabled, const CKString& infoButtonMessage, const CKString& cbrButtonMessage)
    : InterpretedState(disabled, false, false, infoButtonMessage, cbrButtonMessage, kNoConstrainingFeatPriority)
{
}

// Protected in the class, so derived classes alone start from it; with both messages empty,
// HasInfoBtnMsg and HasCbrBtnMsg answer false.
InterpretedState::InterpretedState()
    : InterpretedState(false, false, false, CKString(), CKString(), kNoConstrainingFeatPriority)
{
}
