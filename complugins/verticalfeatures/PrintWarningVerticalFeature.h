#pragma once
// PrintWarningVerticalFeature: warns a user who prints from the Reader
// application ("acrord32.exe", versions 9-11) to a colour printer while the
// Reader's "sPrinterSpace" option is not set, and lets the user stop the job
// to fix it, go on, or switch the warning off for good (the per-user value
// "SettingsPreference" under "AdobeReaderWarning": 1 never warns again).

#include <cstdint>

#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/ProductData.h"

class KDevmode;
struct HDC__;
using PrinterHandle = void*;

class PrintWarningVerticalFeature {
public:
    PrintWarningVerticalFeature() = default;
    virtual ~PrintWarningVerticalFeature();

    void SetPrinterContext(PrinterHandle printer, const ProductData& product);
    int32_t GetSettingsPreference() const;
    void SetSettingsPreference(int32_t value);
    // From the calling application's version ("a.b.c..."): "9.b", "10.b" or
    // "11.b"; false (key unchanged) for anything else.
    bool GetReaderVersionKey();
    static bool MakeReaderVersionKey(const CKString& version, CKString& key);
    const CKString& GetVersionKey() const noexcept { return m_sVersionKey; }

    // False stops the job.
    bool CheckAcrobatReaderSettings(HDC__* deviceContext, void* jobData, KDevmode* devmode, bool interactive);
    bool OnStartDoc(HDC__* deviceContext, void* jobData, KDevmode* devmode, bool interactive) {
        return CheckAcrobatReaderSettings(deviceContext, jobData, devmode, interactive);
    }

protected:
    // The calling application's version string.
    virtual CKString CallingApplicationVersion() const;

private:
    PrinterHandle m_hPrinter = nullptr;
    ProductData m_oProduct;
    CKString m_sVersionKey;
};
