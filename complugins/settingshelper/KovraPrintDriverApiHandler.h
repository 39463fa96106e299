#pragma once
// KovraPrintDriverApiHandler: the driver settings object behind
// IKovraDriverSettingsHelper (see that header for what callers see).
//
// A session binds the object once to a printer and a devmode: printing
// preferences (the calling user's default devmode, stored back with
// SetPrinter level 9), printing defaults (the global default devmode,
// SetPrinter level 8), printer properties (the printer's device settings
// in its printer data) or the caller's devmode (changed in place). Who may
// change what is the spooler's rule: level 8 and printer data need an
// administering handle; a printer-properties session whose handle could
// only be opened for use refuses Apply with E_ACCESSDENIED and writes
// nothing.
//
// The data model is built on first need (the data-model set-up): the
// reusable workflow object loads the workflow library for the printer with
// the plug-in's data sources, takes the session's devmode, initialises the
// device capabilities and the vertical features and has the workflow build
// the model, in device mode for printer properties, else document mode; its
// feature services are kept. A failed set-up (0x80580007) is tried again on
// the next call. Until the platform devmode mapping is part of the plug-in,
// the document sessions initialise without it (as device-capabilities
// sessions do) rather than fail.
//
// THREADING: see IKovraDriverSettingsHelper.h; no lock is taken.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "complugins/IPrintCoreHelperManager.h"
#include "complugins/KDevmode.h"
#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "complugins/settingshelper/IKovraDriverSettingsHelper.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/Printer.h"

class FeatureServices;
class FinishingVerticalFeature;
class ProductData;

class KovraPrintDriverApiHandler : public IKovraDriverSettingsHelper {
public:
    enum SessionKind : int32_t { kNone = 0, kPreferences = 1, kDefaults = 2, kPrinterProperties = 3, kDevmode = 4 };
    static constexpr const char16_t* kVersionText = u"5.303.24.0N 2013.03.29";

    KovraPrintDriverApiHandler();

    // IUnknown
    HRESULT QueryInterface(const GUID& riid, void** ppv) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT CreatePrintingPreferencesSessionObject(int32_t access, const char16_t* printer) override;
    HRESULT CreatePrintingDefaultsSessionObject(int32_t access, const char16_t* printer) override;
    HRESULT CreatePrinterPropertiesSessionObject(int32_t access, const char16_t* printer) override;
    HRESULT CreateDevmodeSessionObject(int32_t access, const char16_t* printer, uint8_t* devmode) override;
    HRESULT GetStringOrKeywordValue(const char16_t* keyword, const char16_t** value, bool* specified) override;
    HRESULT SetStringOrKeywordValue(const char16_t* keyword, const char16_t* value) override;
    HRESULT GetIntValue(const char16_t* keyword, int32_t* value, bool* specified) override;
    HRESULT SetIntValue(const char16_t* keyword, int32_t value) override;
    HRESULT GetBooleanValue(const char16_t* keyword, bool* value, bool* specified) override;
    HRESULT SetBooleanValue(const char16_t* keyword, bool value) override;
    HRESULT UnspecifyAttribute(const char16_t* keyword) override;
    HRESULT Apply() override;
    HRESULT BeginMassSet() override;
    HRESULT EndMassSet() override;
    HRESULT RestoreDefaults() override;
    HRESULT GetVersionInfo(const uint16_t** record) override;
    HRESULT IsFeatureSupported(const char16_t* keyword, bool* supported) override;
    HRESULT GetSupportedKeywordValues(const char16_t* keyword, KovraStringArray* values, int32_t* count) override;
    HRESULT ReservedOperation(void*) override { return E_NOTIMPL; }
    HRESULT GetSupportedIntValues(const char16_t* keyword, int32_t* lowest, int32_t* highest) override;
    HRESULT GetSupportedFeatures(const char16_t* key, KovraStringArray* features, int32_t* count) override;
    HRESULT GetSupportedStaplingFinishers(const char16_t* key, KovraStringArray* finishers, int32_t* count) override;
    HRESULT GetSysObjectIdsFromPrinterModel(const char16_t* model, KovraStringArray* ids, int32_t* count) override;
    HRESULT GetPrinterModelFromSysObjectId(const char16_t* sysObjectId, const char16_t** model) override;
    HRESULT UpdateDCPs(const char16_t* location) override;
    HRESULT GetPrinterControllerFromSysObjectId(const char16_t* sysObjectId, const char16_t** controller) override;
    HRESULT GetPrinterControllerFromModel(const char16_t* model, const char16_t** controller) override;
    HRESULT GetPrinterColorModeSupportedFromSysObjectId(const char16_t* sysObjectId,
                                                        const char16_t** colorMode) override;
    HRESULT GetPrinterColorModeSupportedFromModel(const char16_t* model, const char16_t** colorMode) override;
    HRESULT GetSupportedModelsFromController(const char16_t* controller, KovraStringArray* models,
                                             int32_t* count) override;
    HRESULT GetSupportedPDLsFromSysObjectId(const char16_t* sysObjectId, KovraStringArray* pdls,
                                            int32_t* count) override;
    HRESULT GetSupportedPDLsFromModel(const char16_t* model, KovraStringArray* pdls, int32_t* count) override;
    HRESULT ReservedSlot01() override { return E_NOTIMPL; }
    HRESULT ReservedSlot02() override { return E_NOTIMPL; }
    HRESULT ReservedSlot03() override { return E_NOTIMPL; }
    HRESULT ReservedSlot04() override { return E_NOTIMPL; }
    HRESULT ReservedSlot05() override { return E_NOTIMPL; }
    HRESULT ReservedSlot06() override { return E_NOTIMPL; }
    HRESULT ReservedSlot07() override { return E_NOTIMPL; }
    HRESULT ReservedSlot08() override { return E_NOTIMPL; }
    HRESULT ReservedSlot09() override { return E_NOTIMPL; }
    HRESULT ReservedSlot10() override { return E_NOTIMPL; }
    HRESULT ReservedSlot11() override { return E_NOTIMPL; }
    HRESULT ReservedSlot12() override { return E_NOTIMPL; }
    HRESULT ReservedSlot13() override { return E_NOTIMPL; }
    HRESULT ReservedSlot14() override { return E_NOTIMPL; }
    HRESULT ReservedSlot15() override { return E_NOTIMPL; }
    HRESULT ReservedSlot16() override { return E_NOTIMPL; }
    HRESULT ReservedSlot17() override { return E_NOTIMPL; }
    HRESULT ReservedSlot18() override { return E_NOTIMPL; }
    HRESULT ReservedSlot19() override { return E_NOTIMPL; }
    HRESULT ReservedSlot20() override { return E_NOTIMPL; }
    HRESULT ReservedSlot21() override { return E_NOTIMPL; }
    HRESULT ReservedSlot22() override { return E_NOTIMPL; }
    HRESULT ReservedSlot23() override { return E_NOTIMPL; }
    void Dump() const override {}

    // The process-wide count of live driver settings objects.
    static int32_t GetLiveObjectCount() noexcept;
    // The keywords GetSupportedFeatures tests, in order.
    const std::vector<CKString>& GetKeywordList() const noexcept { return m_vKeywords; }
    SessionKind GetSessionKind() const noexcept { return m_eSession; }
    bool IsReadOnly() const noexcept { return m_bReadOnly; }

protected:
    ~KovraPrintDriverApiHandler() override;

private:
    friend class KovraPrintDriverApiHandlerTestAccess;

    // A virtual keyword resolved (or a plain keyword as it stands).
    enum class Rule {
        kPlain, kStapling, kOutputColor, kAccountingSystem, kSecurePrint, kFitToNewSize, kBanner, kUnknown
    };
    struct Resolved {
        Rule rule = Rule::kPlain;
        CKString feature;  // the plain keyword to use (kPlain, kFitToNewSize)
    };

    HRESULT OpenSession(SessionKind kind, int32_t access, const char16_t* printer, uint8_t* devmode,
                        const char16_t* method);
    HRESULT SetUpDataModel();
    HRESULT Failure(const char16_t* method, const std::exception* e) noexcept;

    // ---- keywords
    static Resolved Resolve(const CKString& keyword, bool forSupport, const std::map<CKString, CKString>& aliases);
    HRESULT Convert(const CKString& keyword, FeatureIdWithContext& out) const;
    // The feature of an attribute string, converted once per object and
    // kept for the next call (null when it names none; the pointer is good
    // until the next conversion). At most this many are kept.
    static constexpr size_t kMaxConvertedKeywords = 512;
    const FeatureIdWithContext* Converted(const CKString& keyword) const;
    // The feature of one of the helpers' own names (an empty one for none).
    FeatureIdWithContext Key(const CKString& text) const;
    // The data-model set-up, the keyword converted and supported, and (unless
    // syntax is AVTE_UNSPECIFIED) of that kind.
    HRESULT SupportedFeature(const char16_t* keyword, int32_t syntax, FeatureIdWithContext& key);
    static bool IsProtected(const CKString& keyword);
    static bool IsWriteOnlyHelper(const CKString& keyword);
    HRESULT GetString(const CKString& keyword, CKString& value, bool& specified);
    HRESULT SetString(const CKString& keyword, const CKString& value);
    HRESULT Unspecify(const CKString& keyword);
    HRESULT GetPlainString(const CKString& keyword, CKString& value, bool& specified);
    HRESULT SetPlainString(const CKString& keyword, const CKString& value);
    HRESULT UnspecifyPlain(const CKString& keyword);
    HRESULT SetOptionValue(const FeatureIdWithContext& feature, int32_t value);
    HRESULT ColorFeature(FeatureIdWithContext& feature);
    HRESULT GetStapling(CKString& value, bool& specified);
    HRESULT SetStapling(const CKString& value);
    HRESULT GetColor(CKString& value, bool& specified);
    HRESULT SetColor(const CKString& value);
    HRESULT GetAccountingSystem(CKString& value, bool& specified);
    HRESULT SetAccountingSystem(const CKString& value);
    HRESULT SetSecurePrint(const CKString& value);
    HRESULT UnspecifySecurePrint();
    HRESULT GetBanner(CKString& value, bool& specified);
    HRESULT SetBanner(const CKString& value);
    HRESULT UnspecifyBanner();
    bool IsSupported(const char16_t* keyword);
    bool IsMultiStapleLeftFamily();

    // ---- queries
    HRESULT IsSupported(const CKString& keyword, bool& supported);
    HRESULT IsInstallableOptionSupported(const CKString& name, bool& supported);
    HRESULT SupportedValues(const CKString& keyword, std::vector<CKString>& values);
    HRESULT PlainSupportedValues(const CKString& keyword, std::vector<CKString>& values);
    HRESULT OptionDisplayTexts(const CKString& keyword, std::vector<CKString>& values);
    HRESULT StaplingValues(std::vector<CKString>& values);
    HRESULT BannerValues(std::vector<CKString>& values);
    HRESULT ProductQuery(const char16_t* text, bool sysObjectId, ProductData*& product);
    HRESULT PdlQuery(const char16_t* text, bool sysObjectId, KovraStringArray* pdls, int32_t* count);
    HRESULT OneAnswer(const char16_t* text, bool sysObjectId, int kind, const char16_t** out);

    // ---- results owned by the object
    const char16_t* Pool(const CKString& text);
    void StoreArray(const CKString& key, const std::vector<CKString>& items, KovraStringArray* array, int32_t* count);

    uint16_t m_aVersion[15] = {1, 0, 0, 0, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    std::atomic<uint32_t> m_uRefCount{1};
    SessionKind m_eSession = kNone;
    Printer m_oPrinter;
    PrinterHandle m_hPrinter = nullptr;
    bool m_bReadOnly = true;
    KDevmode m_oDevmode;
    std::vector<uint8_t> m_vDefaultDevmode;  // the driver's defaults, when the queue has none stored
    KDevmode* m_pBoundDevmode = nullptr;
    std::set<std::u16string> m_oStringPool;
    std::map<std::u16string, std::vector<const char16_t*>> m_mArrays;
    std::map<CKString, CKString> m_mAliases;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const noexcept { return std::hash<std::u16string_view>()(text); }
    };
    mutable std::unordered_map<std::u16string, FeatureIdWithContext, TextHash, std::equal_to<>> m_mConverted;
    std::vector<CKString> m_vKeywords;
    std::unique_ptr<IPrintCoreHelperManager> m_pCoreHelper;
    // Made when the session opens (its data sources belong to the printer).
    std::unique_ptr<WorkflowObjectWithReusableDataModel> m_pWorkflow;
    FeatureServices* m_pFeatureServices = nullptr;
    // The data-model serial of the thread that built the model (never given
    // to a later thread, as a thread id may be).
    uint64_t m_uModelThreadSerial = 0;
    bool m_bSessionOpen = false;
};

// The catch clauses every operation ends with: any exception is shown and
// answered with 0x80580004.
#define KVR_CATCH(method)                                                                                         \
    catch (const std::exception& e) {                                                                            \
        return Failure(method, &e);                                                                               \
    }                                                                                                             \
    catch (...) {                                                                                                 \
        return Failure(method, nullptr);                                                                          \
    }
