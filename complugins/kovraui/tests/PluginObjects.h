#pragma once
// A UI plug-in object made as the core driver makes it: the class object,
// then the factory's CreateInstance for the plug-in interface.

#include <gtest/gtest.h>

#include "complugins/kovraui/KovraUI.h"

extern "C" HRESULT DllGetClassObject(const GUID& clsid, const GUID& riid, void** ppv);

namespace plugintest {

inline KovraUI* NewPlugin() {
    void* p = nullptr;
    EXPECT_EQ(DllGetClassObject(CLSID_OEMUI, IID_IClassFactory, &p), S_OK);
    auto* factory = static_cast<IClassFactory*>(p);
    void* ui = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &ui), S_OK);
    factory->Release();
    return static_cast<KovraUI*>(static_cast<IPrintOemUI2*>(ui));
}

}  // namespace plugintest
