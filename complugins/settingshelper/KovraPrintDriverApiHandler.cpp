/*
 * Binds one COM-style settings object to a printer and a devmode, builds a data model for it when
 * a call first needs one, and writes the model's values back. A Create...SessionObject call must
 * succeed first; OpenSession then holds the printer handle and the loaded devmode. Apply,
 * RestoreDefaults and the mass-set calls go through SetUpDataModel, which builds the model once
 * and ties it to the calling thread. Changes stay in the model until Apply moves them to the
 * devmode, the spooler or the printer data. Strings and arrays handed to callers belong to the
 * object and end with it.
 */
#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"

#include <exception>
#include <new>

#include "complugins/settingshelper/DriverDefaultDevmode.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/EventId.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"
#include "platform/win/WinError.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductDataSystem.h"
#include "toolbox/env/TextResourceLoader.h"
#include "workflow/WorkflowBase.h"

using namespace KovraDriverSettings;

namespace {

// Goes up with construction and each AddRef and down with each Release, so it is the sum of
// references held: one object with one extra AddRef counts as 2, and it is back at 0 when every
// reference has been given up.
std::atomic<int32_t> g_liveObjects{0};

constexpr const char16_t* kSourceFile = u"complugins/settingshelper/kovraprintdriverapihandler";

// The driver version and build date of the version text: "5.303.24.0N
// 2013.03.29" gives 5, 303, 24, 0 and 2013, 3, 29 (a letter after a number
// ends it).
bool ParseVersionText(const std::u16string& text, uint16_t (&out)[7]) {
    size_t at = 0;
    for (int i = 0; i < 7; ++i) {
        // Everything that is not a digit separates numbers, so the dots, the N and the blank in
        // "24.0N 2013" are all skipped the same way.
        while (at < text.size() && (text[at] < u'0' || text[at] > u'9'))
            ++at;
        if (at >= text.size())
            return false;
        uint32_t n = 0;
        while (at < text.size() && text[at] >= u'0' && text[at] <= u'9') {
            n = n * 10 + static_cast<uint32_t>(text[at] - u'0');
            // Testing after each digit keeps n from wrapping: it is at most 65535 before the next
            // step, and 65535 * 10 + 9 is far below the 32-bit limit.
            if (n > 0xFFFF)
                return false;
            ++at;
        }
        out[i] = static_cast<uint16_t>(n);
    }
    return true;
}

}  // namespace

// The caller receives the one reference the object is born with and gives it up with Release. Both
// a failed allocation and an exception from the constructor come out as null, so no exception
// crosses the C interface.
extern "C" __attribute__((visibility("default"))) IKovraDriverSettingsHelper* CreateKovraPrintDriverApiHandler() {
    try {
        return new (std::nothrow) KovraPrintDriverApiHandler;
    } catch (...) {
        return nullptr;
    }
}

// ------------------------------------------------------------------ object

KovraPrintDriverApiHandler::KovraPrintDriverApiHandler()
    : m_pCoreHelper(std::make_unique<IPrintCoreHelperManager>()) {
    // The order of this list is kept in m_vKeywords and is the order in which features are listed,
    // so a new keyword changes the listing at the place where it is inserted.
    for (const char16_t* k :
         {u"kdrv-ms-copies", u"sides", u"kdrv-universal-driver-models", u"kdrv-device-bidi-communication",
          u"kdrv-device-bidi-ip-address", u"user-name.alias", u"job-name.alias", u"stapling.helper",
          u"output-color.helper", u"accounting-account-id-type.helper", u"accounting-system-selection.helper",
          u"accounting-prompt-option.helper", u"accounting-fdi-option-selection.helper", u"accounting-user-id.helper",
          u"accounting-user-id-passcode.helper", u"accounting-account-id.helper", u"accounting-billing-id.helper",
          u"accounting-billing-id-passcode.helper", u"override-secure-print-pin-and-set-job-type.helper",
          u"fit-to-new-size.alias", u"banner-page.helper", u"printer-controller.alias", u"installable-options.alias"})
        m_vKeywords.emplace_back(k);
    // The installable options by alias, in the order GetSupportedFeatures
    // lists them; the accounting FDI helper stands for one of them too.
    static const char16_t* const kOptions[] = {
        u"ascii-job-ticket", u"authentication-module", u"booklet-module", u"coil-punch-unit", u"duplex-unit",
        u"enhanced-image-quality", u"envelope-tray", u"finisher-dfa", u"output-delivery-unit", u"hard-drive",
        u"heavy-duty-media-kit", u"high-capacity-feeder", u"hold-for-authentication", u"hole-punch-unit",
        u"input-paper-trays", u"inserter-unit", u"job-accounting-fdi-option", u"job-accounting-system",
        u"job-storage", u"fax-out", u"memory", u"output-bin-side", u"output-bin-center", u"perfect-binder",
        u"tuvrel-module", u"print-engine", u"productivity-pack", u"square-fold-trimmer", u"tri-fold"};
    // Each option gives an alias and the feature behind it: duplex-unit becomes
    // installable-duplex-unit.alias, which maps to installable-duplex-unit-actual. The alias is
    // also added to the keyword list, after the fixed keywords above.
    for (const char16_t* option : kOptions) {
        CKString alias(u"installable-");
        alias += option;
        alias += u".alias";
        CKString feature(u"installable-");
        feature += option;
        feature += u"-actual";
        m_mAliases[alias] = feature;
        m_vKeywords.push_back(alias);
    }
    // Only the mapping is added here, because this helper is already among the fixed keywords;
    // pushing it again would list it twice.
    m_mAliases[CKString(u"accounting-fdi-option-selection.helper")] =
        CKString(u"installable-job-accounting-fdi-option-actual");
    // The seven numbers fill entries 8 to 14, the end of the 15-entry record: 5, 303, 24, 0, 2013,
    // 3, 29. If the text does not parse, those entries keep their zeros.
    uint16_t parsed[7] = {};
    if (ParseVersionText(kVersionText, parsed))
        for (int i = 0; i < 7; ++i)
            m_aVersion[8 + i] = parsed[i];
    ++g_liveObjects;
}

// Protected, so that objects end through Release and not through a direct delete by a caller.
KovraPrintDriverApiHandler::~KovraPrintDriverApiHandler() {
    // The cancel event is sent only if a model was built and this is the thread that built it.
    // When the last Release comes from another thread the event is left out, since the model may
    // not be called from there.
    if (m_bSessionOpen && m_pFeatureServices && DataModelPool::GetCallingThreadSerial() == m_uModelThreadSerial) {
        try {
            m_pFeatureServices->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_UI_MAIN_CANCEL)));
        } catch (const std::exception& e) {
            Failure(u"KovraPrintDriverApiHandler::~KovraPrintDriverApiHandler", &e);
        } catch (...) {
            Failure(u"KovraPrintDriverApiHandler::~KovraPrintDriverApiHandler", nullptr);
        }
    }
    // The feature services are borrowed from the workflow, so the pointer is dropped before the
    // workflow goes. The printer handle is closed last because the workflow and the core helper
    // were set up with it.
    m_pFeatureServices = nullptr;
    m_pCoreHelper.reset();
    m_pWorkflow.reset();
    m_mArrays.clear();
    m_mAliases.clear();
    m_oStringPool.clear();
    m_oDevmode.Reset();
    m_oPrinter.ClosePrinterHandleIfOwned();
    // The construction's count went with the last Release.
}

int32_t KovraPrintDriverApiHandler::GetLiveObjectCount() noexcept { return g_liveObjects.load(); }

HRESULT KovraPrintDriverApiHandler::QueryInterface(const GUID& riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    // Both identifiers give the same interface pointer. A successful query adds a reference that
    // the caller must release; for any other identifier the out pointer is set to null.
    if (riid == IID_IUnknown || riid == IID_IKovraDriverSettingsHelper) {
        *ppv = static_cast<IKovraDriverSettingsHelper*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

uint32_t KovraPrintDriverApiHandler::AddRef() {
    ++g_liveObjects;
    return ++m_uRefCount;
}

uint32_t KovraPrintDriverApiHandler::Release() {
    --g_liveObjects;
    // The new count is held in a local because the member is gone once the object is deleted. The
    // decrement is atomic, so exactly one caller sees 0 and deletes.
    const uint32_t count = --m_uRefCount;
    if (count == 0) {
        try {
            delete this;
        } catch (const std::exception& e) {
            KovraException::DisplayExceptionMessage(false, false, &e, CKString(kSourceFile), 0,
                                                    CKString(u"KovraPrintDriverApiHandler::Release"),
                                                    KovraException::GetThreadContextStack(), nullptr, CKString(),
                                                    CKString());
        }
    }
    return count;
}

// Shared end of the catch clauses: reports the exception under the name of the public method and
// gives the code to return. A null e stands for something thrown that is not a std::exception.
HRESULT KovraPrintDriverApiHandler::Failure(const char16_t* method, const std::exception* e) noexcept {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(kSourceFile), 0, CKString(method),
                                            KovraException::GetThreadContextStack(), nullptr, CKString(), CKString());
    return E_KVR_EXCEPTION;
}

// ------------------------------------------------------------------ sessions

HRESULT KovraPrintDriverApiHandler::OpenSession(SessionKind kind, int32_t access, const char16_t* printer,
                                                uint8_t* devmode, const char16_t* method) {
    if (!printer || (kind == kDevmode && !devmode))
        return E_POINTER;
    try {
        // The two read-write codes are treated alike; any code besides these three is refused
        // before the spooler is asked.
        if (access != kAccessReadWrite && access != kAccessReadWriteAlt && access != kAccessReadOnly)
            return E_KVR_ACCESS_CODE;
        if (m_bSessionOpen)
            return E_FAIL;  // one session for the object's whole life, its access kept
        m_bReadOnly = access == kAccessReadOnly;
        plat::PrinterHandle handle = nullptr;
        uint32_t error = plat::ERROR_SUCCESS;
        // Read-write access asks for full rights first. If that fails for whatever reason, the
        // printer is opened again with default rights and the second result decides. m_bReadOnly
        // stays false in that case, which is why Apply looks at the rights of the handle itself.
        if (!m_bReadOnly) {
            plat::PrinterDefaults all;
            all.desiredAccess = plat::PRINTER_ALL_ACCESS;
            error = plat::OpenPrinter(printer, &handle, &all);
        }
        if (m_bReadOnly || error != plat::ERROR_SUCCESS) {
            handle = nullptr;
            error = plat::OpenPrinter(printer, &handle);
        }
        if (error != plat::ERROR_SUCCESS || !handle) {
            m_hPrinter = nullptr;
            return error == plat::ERROR_ACCESS_DENIED ? E_ACCESSDENIED : E_FAIL;
        }
        m_hPrinter = handle;
        // From here m_oPrinter owns the handle and m_hPrinter is a plain copy for calls. Each
        // failing exit below therefore closes through m_oPrinter and clears the copy.
        m_oPrinter.SetPrinterHandle(handle, true);
        HRESULT hr = S_OK;
        if (m_oPrinter.IsKovraPocketTransitDriver()) {
            hr = E_KVR_POCKET_TRANSIT;
        } else {
            bool loaded = true;
            switch (kind) {
            case kPreferences:
            case kDefaults: {
                // A queue without a stored devmode gets the driver's defaults,
                // as the print system hands them out.
                const ByteBuffer stored = kind == kPreferences ? m_oPrinter.GetRawUserDefaultDevmode()
                                                               : m_oPrinter.GetRawSystemDefaultDevmode();
                if (!stored.empty()) {
                    loaded = kind == kPreferences ? m_oDevmode.LoadFromUserDefaultDevmode(handle, true)
                                                  : m_oDevmode.LoadFromSystemDefaultDevmode(handle, true);
                } else {
                    // The defaults are made in a member buffer, not a local one, so the bytes
                    // outlive this call along with the devmode loaded from them.
                    loaded = MakeDriverDefaultDevmode(handle, m_vDefaultDevmode) &&
                             (m_oDevmode.LoadFromDevmode(m_vDefaultDevmode.data(), m_vDefaultDevmode.size(), true) ||
                              m_oDevmode.HasOemBlock());
                }
                if (!loaded && m_oDevmode.HasOemBlock())
                    loaded = true;  // a devmode whose block is still empty
                break;
            }
            // Printer properties work on device settings and have no devmode; the reset leaves
            // m_oDevmode empty.
            case kPrinterProperties: m_oDevmode.Reset(); break;
            case kDevmode: {
                // The first view reaches just past the 16-bit driver-extra field, enough to read
                // both lengths. The whole devmode is their sum: a size of 220 with 1000 extra
                // bytes gives 1220, and the caller's buffer must really hold that many.
                const plat::DevModeView header(devmode, plat::DevModeLayout::kDriverExtra + 2);
                const size_t length = static_cast<size_t>(header.Size()) + header.DriverExtra();
                loaded = m_oDevmode.LoadFromDevmode(devmode, length, true) || m_oDevmode.HasOemBlock();
                break;
            }
            default: loaded = false;
            }
            if (!loaded)
                hr = E_FAIL;
        }
        if (FAILED(hr)) {
            m_oPrinter.ClosePrinterHandleIfOwned();
            m_hPrinter = nullptr;
            return hr;
        }
        m_eSession = kind;
        m_bSessionOpen = true;
        return S_OK;
    } catch (const std::exception& e) {
        m_oPrinter.ClosePrinterHandleIfOwned();
        m_hPrinter = nullptr;
        return Failure(method, &e);
    } catch (...) {
        m_oPrinter.ClosePrinterHandleIfOwned();
        m_hPrinter = nullptr;
        return Failure(method, nullptr);
    }
}

HRESULT KovraPrintDriverApiHandler::CreatePrintingPreferencesSessionObject(int32_t access, const char16_t* printer) {
    return OpenSession(kPreferences, access, printer, nullptr,
                       u"KovraPrintDriverApiHandler::CreatePrintingPreferencesSessionObject");
}

HRESULT KovraPrintDriverApiHandler::CreatePrintingDefaultsSessionObject(int32_t access, const char16_t* printer) {
    return OpenSession(kDefaults, access, printer, nullptr,
                       u"KovraPrintDriverApiHandler::CreatePrintingDefaultsSessionObject");
}

HRESULT KovraPrintDriverApiHandler::CreatePrinterPropertiesSessionObject(int32_t access, const char16_t* printer) {
    return OpenSession(kPrinterProperties, access, printer, nullptr,
                       u"KovraPrintDriverApiHandler::CreatePrinterPropertiesSessionObject");
}

// Apply has no copy-back step for this kind, as the caller's devmode is changed in place, so the
// caller must keep the buffer alive for as long as the session is used.
HRESULT KovraPrintDriverApiHandler::CreateDevmodeSessionObject(int32_t access, const char16_t* printer,
                                                               uint8_t* devmode) {
    return OpenSession(kDevmode, access, printer, devmode, u"KovraPrintDriverApiHandler::CreateDevmodeSessionObject");
}

// ------------------------------------------------------------------ data model

HRESULT KovraPrintDriverApiHandler::SetUpDataModel() {
    if (!m_bSessionOpen)
        return E_KVR_NO_SESSION;
    // A non-null m_pFeatureServices doubles as the mark that the model is built. Later calls on
    // the same thread end here at once; a call from another thread is refused and leaves the model
    // untouched.
    if (m_pFeatureServices) {
        if (DataModelPool::GetCallingThreadSerial() == m_uModelThreadSerial)
            return S_OK;
        DebugMessageManager::Output(DebugMessageCategoryHelper::kWorkflow,
                                    CKString(u"Kovra: the driver settings object was called on a thread other than "
                                             u"the one its data model was built on; the call is refused."));
        return E_KVR_SETUP;
    }
    try {
        TextResourceLoader::Initialize(m_hPrinter, false);
        if (!m_pWorkflow)
            m_pWorkflow = std::make_unique<WorkflowObjectWithReusableDataModel>(m_hPrinter);
        m_pWorkflow->EnsureWorkflowLoaded(m_hPrinter);
        if (!m_pWorkflow->IsLoaded() || !m_pWorkflow->GetWorkflowPtr())
            return E_KVR_SETUP;
        WorkflowBase& workflow = *m_pWorkflow->GetWorkflowPtr();
        // Printer properties take mode 2 and pass no devmode bytes; the other kinds take mode 1
        // and pass the session's public devmode.
        const bool properties = m_eSession == kPrinterProperties;
        const int32_t mode = properties ? 2 : 1;
        const plat::DevModeView devmode = m_oDevmode.GetPublicDevmode();
        uint8_t* bytes = properties ? nullptr : devmode.Bytes();
        const size_t length = properties ? 0 : devmode.Length();
        DataSourceProviderWithDataSources& provider = m_pWorkflow->GetProvider();
        if (!properties) {
            // The workflow reads and writes the session's devmode.
            m_pWorkflow->LoadKDevmodeFromDevmode(bytes, length);
            CKString application;
            provider.GetKDevmode()->GetStringAttribute(KDM_ATTR_APPLICATION_NAME, application);
            // The saved settings of the application's name (none are made
            // before the saved-settings store is part of the plug-in).
            try {
                provider.CreateSavedSettingsMgr(application, m_hPrinter, m_pWorkflow->GetWorkFlowType(), 0);
            } catch (const ExceptionUserFailure&) {
            }
        }
        // Without initialized product data the capabilities are left as they are and the set-up
        // goes on.
        if (ProductData* product = m_pWorkflow->GetProductDataObj(); product && product->IsInitialized())
            provider.GetMSDeviceCapabilities()->InitializeWithProductData(m_hPrinter, false, 2,
                                                                          m_pWorkflow->GetWorkFlowType(), properties,
                                                                          *product);
        if (!ProductDataSystem::IsSpoolerContext())
            m_pCoreHelper->LoadCoreDriverHelper(m_hPrinter);
        // Document sessions try 2 first and fall back to 1 only on this one exception; printer
        // properties start with 1. Any other exception ends the set-up.
        try {
            m_pWorkflow->InitializeForPrinter(properties ? 1 : 2, m_hPrinter, bytes, length, properties);
        } catch (const ExceptionWorkflowObjectCreateMsFeatureMgrFailed&) {
            // No platform devmode mapping in this plug-in yet: the model is
            // built without it.
            m_pWorkflow->InitializeForPrinter(1, m_hPrinter, bytes, length, properties);
        }
        workflow.CreateSettingsUiComponent(true);
        m_pWorkflow->InstantiateDatamodel(mode, 3);
        // Fetched after the model has been instantiated and stored as the last step that can fail,
        // so an attempt that breaks off earlier leaves the pointer null and the next call starts
        // the build again.
        m_pFeatureServices = workflow.GetFeatureServices();
        if (!m_pFeatureServices)
            return E_KVR_SETUP;
        m_uModelThreadSerial = DataModelPool::GetCallingThreadSerial();
        return S_OK;
    } catch (const KovraException&) {
        m_pFeatureServices = nullptr;
        return E_KVR_SETUP;
    }
}

HRESULT KovraPrintDriverApiHandler::Apply() {
    // m_bReadOnly starts out true, so an object on which no session was ever tried also gets the
    // read-only code here, not the no-session one.
    if (m_bReadOnly)
        return E_KVR_READ_ONLY;
    try {
        // The printer data and the global default devmode are written only
        // through an administering handle: refused before anything changes,
        // as the spooler would refuse the write.
        if ((m_eSession == kPrinterProperties || m_eSession == kDefaults) &&
            (plat::GetPrinterHandleAccess(m_hPrinter) & plat::PRINTER_ACCESS_ADMINISTER) == 0)
            return E_ACCESSDENIED;
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        // The event is processed before any value is taken out of the model, so that changes it
        // causes there are part of what gets written below.
        m_pFeatureServices->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_UI_MAIN_OK)));
        switch (m_eSession) {
        case kPreferences:
        case kDefaults: {
            // The values travel from the model into the session's devmode, from there as a copy
            // into the printer info, and then to the spooler. Level 9 stores them for the calling
            // user and level 8 for everyone.
            m_pWorkflow->UpdatePublicAndPrivateDevmodeWithDataModelData();
            const plat::DevModeView devmode = m_oDevmode.GetPublicDevmode();
            if (devmode.IsNull())
                return E_FAIL;
            plat::PrinterInfo info;
            info.devMode.assign(devmode.Bytes(), devmode.Bytes() + devmode.Length());
            const uint32_t error = plat::SetPrinter(m_hPrinter, m_eSession == kPreferences ? 9 : 8, &info, 0);
            if (error == plat::ERROR_SUCCESS)
                return S_OK;
            return error == plat::ERROR_ACCESS_DENIED ? E_ACCESSDENIED : E_FAIL;
        }
        // The workflow writes the printer data itself, so no SetPrinter call follows.
        case kPrinterProperties:
            m_pWorkflow->UpdateRegistryWithDataModelData();
            return S_OK;
        case kDevmode:
            m_pWorkflow->UpdatePublicAndPrivateDevmodeWithDataModelData();
            return S_OK;
        default:
            return E_FAIL;
        }
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::Apply")
}

// Opens a group of changes in the feature services, building the model first if needed. This
// object keeps no count of open groups; pairing the call with EndMassSet is up to the caller.
HRESULT KovraPrintDriverApiHandler::BeginMassSet() {
    try {
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        m_pFeatureServices->BeginMassSet();
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::BeginMassSet")
}

HRESULT KovraPrintDriverApiHandler::EndMassSet() {
    try {
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        m_pFeatureServices->EndMassSet();
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::EndMassSet")
}

// Resets values in the model and leaves storing them to a later Apply. The result returned is that
// of the set-up.
HRESULT KovraPrintDriverApiHandler::RestoreDefaults() {
    if (m_bReadOnly)
        return E_KVR_READ_ONLY;
    try {
        const HRESULT hr = SetUpDataModel();
        if (FAILED(hr))
            return hr;
        if (m_eSession == kPrinterProperties) {
            m_pFeatureServices->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_DEFAULT_ALL)));
        } else {
            // Document sessions get a paper size that suits the country before the defaults event
            // runs: na-letter where letter paper is usual, iso-a4 elsewhere.
            SetStringOrKeywordValue(u"fit-to-new-size.alias",
                                    KDevmode::IsLetterPaperCountry() ? u"na-letter" : u"iso-a4");
            m_pFeatureServices->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_DRIVER_UI_DEFAULT_ALL)));
        }
        return hr;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::RestoreDefaults")
}

// Needs neither a session nor a model. The pointer leads into the object's own 15-entry array, so
// it is good only while the caller holds a reference.
HRESULT KovraPrintDriverApiHandler::GetVersionInfo(const uint16_t** record) {
    if (!record)
        return E_POINTER;
    *record = m_aVersion;
    return S_OK;
}

// ------------------------------------------------------------------ results

const char16_t* KovraPrintDriverApiHandler::Pool(const CKString& text) {
    // A std::set does not move its elements, so the pointer stays good while later texts are
    // added. A text that is already present is not stored again; the pointer to the first copy is
    // returned.
    return m_oStringPool.insert(text.ToU16String()).first->c_str();
}

void KovraPrintDriverApiHandler::StoreArray(const CKString& key, const std::vector<CKString>& items,
                                            KovraStringArray* array, int32_t* count) {
    // The new list is completed before the stored one is touched, so an exception while pooling
    // leaves the earlier array for this key intact.
    std::vector<const char16_t*> pointers;
    pointers.reserve(items.size() + 1);
    for (const CKString& item : items)
        pointers.push_back(Pool(item));
    // The array ends with a null that the count leaves out: three items give four pointers and a
    // count of 3, and an empty list still gives a valid array holding just the null, with count 0.
    pointers.push_back(nullptr);
    std::vector<const char16_t*>& stored = m_mArrays[key.ToU16String()];
    // A second call with the same key replaces the first array, and pointers to that array are
    // then dead, though the pooled strings remain. Arrays under other keys are not affected, as
    // map entries stay in place.
    stored = std::move(pointers);
    *array = stored.data();
    *count = static_cast<int32_t>(stored.size() - 1);
}
