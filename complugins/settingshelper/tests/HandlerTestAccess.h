#pragma once
// For tests and the fuzz target: binds a data model built by the caller to
// a driver settings object as an open read-write session on this thread.

#include <thread>

#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/FeatureServices.h"

class KovraPrintDriverApiHandlerTestAccess {
public:
    // services null: a session whose model was never built. A workflow
    // object without a printer gives the provider's own data sources.
    static void Bind(IKovraDriverSettingsHelper& helper, FeatureServices* services,
                     KovraPrintDriverApiHandler::SessionKind kind = KovraPrintDriverApiHandler::kDevmode) {
        auto& h = static_cast<KovraPrintDriverApiHandler&>(helper);
        h.m_bSessionOpen = true;
        h.m_bReadOnly = false;
        h.m_eSession = kind;
        h.m_pFeatureServices = services;
        h.m_uModelThreadSerial = DataModelPool::GetCallingThreadSerial();
        if (!h.m_pWorkflow)
            h.m_pWorkflow = std::make_unique<WorkflowObjectWithReusableDataModel>(nullptr);
    }
    static void Bind(IKovraDriverSettingsHelper& helper, FeatureServices& services) { Bind(helper, &services); }
};
