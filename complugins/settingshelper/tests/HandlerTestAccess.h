#pragma once
// For tests and the fuzz target: binds a data model built by the caller to
// a driver settings object as an open read-write session on this thread.

#include <thread>

#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"
#include "modellib/datamodel/FeatureServices.h"

class KovraPrintDriverApiHandlerTestAccess {
public:
    static void Bind(IKovraDriverSettingsHelper& helper, FeatureServices& services) {
        auto& h = static_cast<KovraPrintDriverApiHandler&>(helper);
        h.m_bSessionOpen = true;
        h.m_bReadOnly = false;
        h.m_eSession = KovraPrintDriverApiHandler::kDevmode;
        h.m_pFeatureServices = &services;
        h.m_oModelThread = std::this_thread::get_id();
    }
};
