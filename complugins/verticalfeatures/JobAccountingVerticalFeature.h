#pragma once
// JobAccountingVerticalFeature at print time: the accounting ids a job of a
// printer with job accounting carries (client job data fields 13, 14, 25,
// 15, 26, 27 and 29). The administrator's accounting settings come from the
// printer's device settings; the ids are asked of the user by the accounting
// prompt when the prompt option asks for it, and remembered per user and
// printer in the printer's data cache, encrypted:
//
//   "LastUserId", "LastAcctId", "LastBillId", "LastUserPass", "LastBillPass"
//                         DataEncrypter::EncryptString of the text
//   "LastTallimetType"    the account type (32-bit)
//   "AcctEnterAtDevice"   0 or 1 (32-bit)
//   "AcctTimeStamp"       4 bytes LE: seconds since 1970 UTC of the last job
//                         that passed the step (0 after a cancel or a job
//                         without accounting)
//
// Within the device's suspend window after a job, further jobs reuse the
// remembered ids without a prompt. The time stamp is read unsigned (it holds
// until 2106); a stamp later than now counts as outside the window.
//
// As a data source of the printer's data model it declares the accounting
// features where the device's accounting attributes are supported, with
// their options, ranges and defaults, and the rules that tie the pass-code
// protection scheme to the installed accounting system; as an observer it
// keeps the prompt option's choices in step with the custom-prompt switches,
// colour and fax, and follows the installed system the device reports.

#include <cstdint>

#include "complugins/prompts/PrintTimePrompts.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/EnvTypes.h"

class AttributeBytesReader;
class DataCache;
class FeatureServices;
class ProductData;
struct HDC__;

class JobAccountingVerticalFeature : public IObserver, public DataSource {
public:
    // Values.
    static constexpr int32_t kSystemNone = 7620, kSystemStandard = 7621, kPromptNever = 7640, kPromptEveryJob = 7641,
                             kPromptForColor = 7644, kPromptForFax = 7645, kPromptForColorAndFax = 7647,
                             kSaveIdsOn = 7650, kEnterAtDeviceNotInstalled = 7642, kEnterAtDeviceInstalled = 7643;

    // Custom prompts, user id editing.
    static constexpr int32_t kCustomPromptForColor = 778, kCustomPromptForFax = 779,
                             kCustomPromptForColorAndFax = 780, kUserIdFixedText = 632, kAllowEdit = 10095,
                             kDisallowEdit = 10096;

    void SetPrinterContext(PrinterHandle printer, ProductData* product, void* workflow);
    PrinterHandle GetPrinter() const noexcept { return m_hPrinter; }
    void* GetWorkflow() const noexcept { return m_pWorkflow; }

    // DataSource
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;

    // IObserver
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    // False only when the user cancelled the accounting prompt.
    bool OnStartDoc(HDC__* deviceContext, AttributeBytesReader* document, uint32_t jobId, bool mayPrompt);

    void ReadLastUsedIds(CKString& userId, CKString& accountId, int32_t& accountType, CKString& billingId,
                         CKString& userPasscode, CKString& billingPasscode);
    void SaveLastUsedIds(const CKString& userId, const CKString& accountId, int32_t accountType,
                         const CKString& billingId, const CKString& userPasscode, const CKString& billingPasscode);
    uint32_t GetAccountingTimeStamp();
    void SetAccountingTimeStamp(uint32_t seconds);

    static bool IsAccountingPromptRequired(const AttributeBytesReader& deviceSettings,
                                           const AttributeBytesReader* document);

    // The clock (seconds since 1970 UTC) the step takes; null: the system's.
    static void SetClock(uint32_t (*clock)());

private:
    struct StoredIds;
    static void ReadStoredIds(const DataCache& cache, CKString& userId, CKString& accountId, int32_t& accountType,
                              CKString& billingId, CKString& userPasscode, CKString& billingPasscode,
                              StoredIds& seen);
    static void SaveStoredIds(DataCache& cache, const CKString& userId, const CKString& accountId,
                              int32_t accountType, const CKString& billingId, const CKString& userPasscode,
                              const CKString& billingPasscode, const StoredIds* seen);
    static uint32_t TimeStampIn(const DataCache& cache);
    static void SetTimeStampIn(DataCache& cache, uint32_t seconds);
    void DeclareFeatures();
    void UpdatePromptOptionCapability(int32_t customPrompt);
    void ClearCustomPromptFeatures();
    bool IsSupported(const FeatureIdWithContext& feature) const;

    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    PrinterHandle m_hPrinter = nullptr;
    ProductData* m_pProduct = nullptr;
    void* m_pWorkflow = nullptr;
};
