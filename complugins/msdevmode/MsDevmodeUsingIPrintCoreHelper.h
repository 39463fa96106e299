#pragma once
// The platform features through the core driver's helper (IPrintCoreHelper:
// GetOption, SetOptions), by the core driver's feature and option keywords.
// Features without a keyword live in the public devmode fields.
//
// The core driver may rewrite the paper fields of the devmode it is given;
// every call into the helper is therefore bracketed by a snapshot of the
// form name, paper size, width, length and their dmFields bits, written back
// after the call (also when the call fails or a write is refused).

#include "complugins/msdevmode/MsDevmodeBase.h"
#include "platform/com/PrintOem.h"

class MsDevmodeUsingIPrintCoreHelper : public MsDevmodeBase {
public:
    // `helperDevmode` is the devmode handed to the helper: null (workflow
    // type 3: the core driver works on its current one) or the devmode.
    MsDevmodeUsingIPrintCoreHelper(PrinterHandle printer, IPrintCoreHelper* helper, uint8_t* helperDevmode,
                                   uint8_t* devmode, size_t length, int32_t workflowType);
    MsDevmodeUsingIPrintCoreHelper(PrinterHandle printer, IPrintCoreHelper* helper, uint8_t* helperDevmode,
                                   uint8_t* devmode, size_t length, int32_t workflowType,
                                   const DriverClasses& classes);
    ~MsDevmodeUsingIPrintCoreHelper() override;

    void AttachDevmode(uint8_t* devmode, size_t length) override;
    int32_t GetMsFeatureValue(int32_t feature, int32_t mode) override;
    void SetMsFeatureValue(int32_t feature, int32_t value, int32_t mode) override;
    bool IsMsFeatureSupported(int32_t feature) override;

    // Whether the helper understands the devmode: E_POINTER without a
    // helper, E_FAIL for a devmode under 220 bytes (dmSize + dmDriverExtra);
    // otherwise S_OK exactly when GetOption of an unknown keyword on a copy
    // of the devmode fails with E_FAIL.
    static HRESULT TestCoreHelperWithDevmode(IPrintCoreHelper* helper, const uint8_t* devmode, size_t length);

private:
    class PaperSnapshot;
    const char* FeatureKeyword(const MsFeatureTableRow& row) const noexcept;
    size_t HelperSize() const noexcept;
    // GetOption inside a paper snapshot; null when it fails or is empty.
    const char* GetOptionBracketed(const char* keyword);

    IPrintCoreHelper* m_pHelper;
    bool m_bHelperGetsDevmode;
    int32_t m_nWorkflowType;
    int m_nNesting = 0;
    // The saved paper fields.
    uint8_t m_aFormName[64] = {};
    int16_t m_nPaperSize = 0, m_nPaperWidth = 0, m_nPaperLength = 0;
    uint32_t m_uPaperBits = 0;
};
