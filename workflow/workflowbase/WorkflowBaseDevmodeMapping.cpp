// The workflow's calls of the platform devmode feature manager. The manager
// is the plug-in core's object: it is reached through its virtual and inline
// members only, so that its code stays in the plug-in and is not linked into
// this library a second time.

#include "complugins/msdevmode/MsFeatureManager.h"
#include "workflow/WorkflowBase.h"

void WorkflowBase::MapModelIntoPlatformDevmode(bool rebind) {
    if (!m_pMsFeatureManager || !m_pFeatureServices)
        return;
    m_pMsFeatureManager->SetMsDevmodeFromDataModel(*m_pFeatureServices, MsFeatureManager::kAllRows, true);
    if (!rebind)
        return;
    const plat::DevModeView publicDevmode = GetActiveKDevmode().GetPublicDevmode();
    if (!publicDevmode.IsNull())
        m_pMsFeatureManager->AttachDevmode(publicDevmode.Bytes(), publicDevmode.Length());
}

void WorkflowBase::MapPlatformDevmodeIntoModel() {
    if (m_pMsFeatureManager && m_pFeatureServices)
        m_pMsFeatureManager->SetCurrentMsPublicAndPrivateDmSettingsInDataModel(*m_pFeatureServices,
                                                                              MsFeatureManager::kAllRows);
}

void WorkflowBase::RecordButtonInPlatformDevmode(int32_t button) {
    if (m_pMsFeatureManager)
        m_pMsFeatureManager->RecordButton(button);
}
