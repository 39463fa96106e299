#include "complugins/savedsettings/SavedSettingsMgr.h"

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/SecretSettings.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesId.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/persist/PersistentAttributes.h"

using namespace DataModelIds;

namespace {

constexpr uint32_t kReadWrite = 0x2001F;
constexpr uint32_t kRead = 0x20019;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

#define SAVED_SETTINGS_CONTEXT(id, function) \
    ExecutionContextLifetime context(new BasicExecutionContext(id, __FILE__, function, __LINE__, false, CKString()))

// Four zero bytes: a shared entry somebody deleted.
bool IsDeletedShare(const ByteBuffer& bytes) {
    return bytes.size() == 4 && bytes.data()[0] == 0 && bytes.data()[1] == 0 && bytes.data()[2] == 0 &&
           bytes.data()[3] == 0;
}

ByteBuffer ReadPrinterDataEx(plat::PrinterHandle printer, const CKString& key, const CKString& name, bool* found) {
    uint32_t type = 0;
    uint32_t needed = 0;
    if (found)
        *found = false;
    if (!Printer::GetPrinterDataExMandatoryWrapper(printer, key, name, &type, nullptr, 0, &needed) && needed == 0)
        return ByteBuffer();
    std::vector<uint8_t> data(needed);
    if (!Printer::GetPrinterDataExMandatoryWrapper(printer, key, name, &type, data.data(), needed, &needed))
        return ByteBuffer();
    if (found)
        *found = true;
    return ByteBuffer(data.data(), data.size());
}

}  // namespace

SavedSettingsMgr::SavedSettingsMgr(const CKString& applicationName, plat::PrinterHandle printer,
                                   int32_t workflowType, bool documentUi)
    : m_sApplicationName(applicationName), m_hPrinter(printer), m_iWorkflowType(workflowType),
      m_bDocumentUi(documentUi) {
    m_bMayWriteHkcu = OperatingSystem::IsOkToWriteToHkcu();
    Printer queue(printer);
    m_iInstallationState = PrintDriver().GetInstallationStateFromHandle(printer);
    m_sPrinterName = queue.GetPrinterName();
    m_sDriverName = queue.GetPrintDriverName();
    if (m_iInstallationState != kInstallationComplete) {
        m_iContext = 0;
        return;
    }
    try {
        ProductData product;
        if (product.Initialize(printer, m_sPrinterName, ProductData::eModelTypeQueueModelId))
            product.GetInfo(ProductData::eInfoProductId, m_sProductId);
        m_iContext = static_cast<int32_t>(Application::GetDriverDefaultsContext(applicationName, documentUi));
        if (!Printer::IsRemotePrinterConnection(printer)) {
            const uint32_t one = 1;
            m_bNamedSettingsSupported =
                Printer::SetPrinterDataExMandatoryWrapper(printer, CKString(u"PrinterDriverData"),
                                                          CKString(u"NamedSettingsSupported"), kRegDword,
                                                          reinterpret_cast<const uint8_t*>(&one), 4) == 0;
        }
        const uint32_t access = m_bMayWriteHkcu ? kReadWrite : kRead;
        m_oNamedSettingsKey = RegistryKey::CreateRegistryKey(plat::HKEY_CURRENT_USER, GetNamedSettingsKeyPath(), access);
        m_oApplicationDefaultsKey = RegistryKey::CreateRegistryKey(
            plat::HKEY_CURRENT_USER,
            User::GetUserBasePathFromRegistry(true) + u"ApplicationDefaults\\" + m_sProductId, access);
        if (m_iWorkflowType != 2) {
            bool found = false;
            m_oAdminDefaults = ReadPrinterDataEx(printer, CKString(u"PrinterDriverData"),
                                                 CKString(u"AdminDocDefaults"), &found);
            RegistryKey user;
            if (RegistryKey::OpenRegistryKey(
                    user, plat::HKEY_CURRENT_USER,
                    User::GetUserBasePathFromRegistry(true) +
                        KovraUtilities::ConvertPrinterNameToRegistryKey(m_sPrinterName, printer),
                    kRead) &&
                user.DoesValueExist(CKString(u"UserDefaults")))
                m_oUserDefaults = user.GetBytesValue(CKString(u"UserDefaults"));
            m_iPresenceMask = (m_oAdminDefaults.empty() ? 0 : 1) | (m_oUserDefaults.empty() ? 0 : 2);
        }
    } catch (const ExceptionUserFailure&) {
        m_iContext = 2;
    } catch (const ExceptionRegistryRequest&) {
        m_iContext = 2;
    }
}

SavedSettingsMgr::~SavedSettingsMgr() = default;

void SavedSettingsMgr::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) {
    m_pIntegrator = &integrator;
}

void SavedSettingsMgr::UpdateCurrentSettings(FeatureServices& services) {
    m_pFeatureServices = &services;
}

int32_t SavedSettingsMgr::SetDriverDefaultsContext(int32_t context) noexcept {
    const int32_t previous = m_iContext;
    m_iContext = context;
    return previous;
}

CKString SavedSettingsMgr::GetNamedSettingsKeyPath() const {
    return User::GetUserBasePathFromRegistry(true) + u"NamedSettings\\" + m_sProductId;
}

CKString SavedSettingsMgr::GetSharedNamedSettingsKeyName() const {
    return CKString(u"NamedSettings\\") + m_sProductId;
}

bool SavedSettingsMgr::IsValidSettingName(const CKString& name) {
    const std::u16string text = name.ToU16String();
    if (text.empty() || text.size() > AttributeBytesListTranslator::kuMaxNameLength)
        return false;
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F || c == u'\\')
            return false;
    return true;
}

bool SavedSettingsMgr::SameName(const CKString& a, const CKString& b) {
    return a.CompareNoCase(b) == 0;
}

std::vector<CKString> SavedSettingsMgr::ListUserNamedSettings() const {
    std::vector<CKString> names;
    if (m_oNamedSettingsKey.IsKeyValid())
        m_oNamedSettingsKey.EnumValueNames(names);
    return names;
}

std::vector<CKString> SavedSettingsMgr::ListSharedNamedSettings() const {
    std::vector<CKString> names, shared;
    Printer queue(m_hPrinter);
    if (!queue.EnumPrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), names))
        return shared;
    for (const CKString& name : names) {
        bool found = false;
        if (!IsDeletedShare(ReadPrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), name, &found)) && found)
            shared.push_back(name);
    }
    return shared;
}

void SavedSettingsMgr::DropSecrets(const AttributeBytesRawList& in, AttributeBytesRawList& out) {
    for (AttributeBytesListIterator it = in.GetIterator(); in.IsValid(it);) {
        const AttributeBytes& record = in.GetNextAttributeBytes(it);
        const AttributeBytesId& id = record.GetAttributeBytesId();
        if (id.GetAttributeBytesIdType() == E_ABID_FEATURE &&
            SecretSettings::IsMaskedFeature(static_cast<tagFeatureEnum>(
                static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber())))
            continue;
        const AttributeBytesValue& value = record.GetAttributeBytesValue();
        if (value.IsList()) {
            const auto& list = static_cast<const AttributeBytesListValue&>(value);
            AttributeBytesRawList kept;
            DropSecrets(list.GetList(), kept);
            out.AddAttributeBytes(
                AttributeBytes(id, AttributeBytesListValue(list.GetKindOfList(), std::move(kept), value.IsSpecified())));
        } else {
            out.AddAttributeBytes(record);
        }
    }
}

ByteBuffer SavedSettingsMgr::ExportDocumentSettings(int32_t participationClass, bool dropSecrets) const {
    if (!m_pFeatureServices)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "no feature services");
    const AttributeBytesRawList exported =
        m_pFeatureServices
            ->GetAttributeBytesListTranslator(static_cast<FeaturesParticipatingInFormatEnum>(participationClass),
                                              IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
            ->ExportSettings();
    PersistentAttributes container;
    if (dropSecrets) {
        AttributeBytesRawList kept;
        DropSecrets(exported, kept);
        container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), kept);
    } else {
        container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), exported);
    }
    ByteBuffer bytes;
    container.GetPersistentAttributesState(bytes);
    return bytes;
}

bool SavedSettingsMgr::MayChangeSharedSettings() const {
    return m_bMayWriteHkcu && Printer(m_hPrinter).TestWritePermissionToPrinterDataFolder();
}

void SavedSettingsMgr::WriteShared(const CKString& name, const ByteBuffer& bytes) const {
    Printer::SetPrinterDataExMandatoryWrapper(m_hPrinter, GetSharedNamedSettingsKeyName(), name, kRegBinary,
                                              bytes.data(), bytes.getDword());
}

bool SavedSettingsMgr::SaveNamedSetting(const CKString& name, int32_t feature) {
    SAVED_SETTINGS_CONTEXT(ECIE_SAVE_NAMED_SETTING, u"SavedSettingsMgr::SaveNamedSetting");
    if (!IsValidSettingName(name) || !m_bMayWriteHkcu)
        return false;
    if (feature == kUserNamedSettings) {
        if (!m_oNamedSettingsKey.IsKeyValid())
            return false;
        m_oNamedSettingsKey.SetBytesValue(name, ExportDocumentSettings(kSavedSettingsClass, false));
        return true;
    }
    if (feature != kSharedNamedSettings || !MayChangeSharedSettings())
        return false;
    WriteShared(name, ExportDocumentSettings(kSavedSettingsClass, true));
    return true;
}

ByteBuffer SavedSettingsMgr::ReadNamedSetting(const CKString& name, int32_t feature, bool* found) const {
    if (found)
        *found = false;
    if (!IsValidSettingName(name))
        return ByteBuffer();
    if (feature == kUserNamedSettings) {
        if (!m_oNamedSettingsKey.IsKeyValid() || !m_oNamedSettingsKey.DoesValueExist(name))
            return ByteBuffer();
        if (found)
            *found = true;
        return m_oNamedSettingsKey.GetBytesValue(name);
    }
    if (feature != kSharedNamedSettings)
        return ByteBuffer();
    bool present = false;
    ByteBuffer bytes = ReadPrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), name, &present);
    if (!present || IsDeletedShare(bytes))
        return ByteBuffer();
    if (found)
        *found = true;
    return bytes;
}

bool SavedSettingsMgr::LoadRequestedSetting(int32_t participationClass, const ByteBuffer& bytes) {
    if (bytes.empty())
        return false;
    if (!m_pFeatureServices)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "no feature services");
    PersistentAttributes container(bytes, false, nullptr);
    AttributeBytesRawList records;
    container.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), records);
    FeatureServices& services = *m_pFeatureServices;
    {
        ScopedMassSet massSet(services);
        services
            .GetAttributeBytesListTranslator(static_cast<FeaturesParticipatingInFormatEnum>(participationClass),
                                             IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE)
            ->ImportSettings(records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                             AttributeTranslator::E_ACTION_REPLACE);
        services.ExecuteCapabilitiesValidationOnCurrentSettings(
            static_cast<FeatureServices::EnforceRequiredFeaturesEnum>(3));
        services.ProcessEvent(EventNotification(EventId(EVENT_POST_IMPORT_SAVED_SETTINGS_PRE_NOTIFICATION)));
        SAVED_SETTINGS_CONTEXT(ECIE_SEND_NOTIFICATIONS_AFTER_LOAD_SAVED_SETTINGS,
                               u"SavedSettingsMgr::LoadRequestedSetting");
        massSet.End();
    }
    SAVED_SETTINGS_CONTEXT(ECIE_CURRENT_SETTINGS_CAPABILITIES_VALIDATION_AFTER_CONSTRAINT_ENGINE,
                           u"SavedSettingsMgr::LoadRequestedSetting");
    services.ExecuteCapabilitiesValidationOnCurrentSettings(static_cast<FeatureServices::EnforceRequiredFeaturesEnum>(3));
    return true;
}

bool SavedSettingsMgr::LoadNamedSetting(const CKString& name, int32_t feature) {
    SAVED_SETTINGS_CONTEXT(ECIE_LOAD_NAMED_SETTING, u"SavedSettingsMgr::LoadNamedSetting");
    bool found = false;
    const ByteBuffer bytes = ReadNamedSetting(name, feature, &found);
    return found && LoadRequestedSetting(kSavedSettingsClass, bytes);
}

bool SavedSettingsMgr::DeleteNamedSetting(const CKString& name, int32_t feature) {
    bool found = false;
    ReadNamedSetting(name, feature, &found);
    if (!found)
        return false;
    if (feature == kUserNamedSettings)
        return m_oNamedSettingsKey.DeleteValue(name) == 0;
    if (!MayChangeSharedSettings())
        return false;
    return Printer::ZeroOutPrinterData(m_hPrinter, GetSharedNamedSettingsKeyName(), name, kRegBinary);
}

bool SavedSettingsMgr::ShareNamedSetting(const CKString& name) {
    bool found = false;
    const ByteBuffer bytes = ReadNamedSetting(name, kUserNamedSettings, &found);
    if (!found || !MayChangeSharedSettings())
        return false;
    for (const CKString& shared : ListSharedNamedSettings())
        if (SameName(shared, name))
            Printer::DeletePrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), shared);
    // What the user keeps may hold sealed secrets: the queue's copy holds none.
    AttributeBytesRawList records, kept;
    PersistentAttributes(bytes, false, nullptr)
        .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), records);
    DropSecrets(records, kept);
    PersistentAttributes container;
    container.SetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), kept);
    ByteBuffer sharedBytes;
    container.GetPersistentAttributesState(sharedBytes);
    WriteShared(name, sharedBytes);
    return true;
}

bool SavedSettingsMgr::UnshareNamedSetting(const CKString& name) {
    bool found = false;
    const ByteBuffer bytes = ReadNamedSetting(name, kSharedNamedSettings, &found);
    if (!found || !m_oNamedSettingsKey.IsKeyValid() || !MayChangeSharedSettings())
        return false;
    Printer::ZeroOutPrinterData(m_hPrinter, GetSharedNamedSettingsKeyName(), name, kRegBinary);
    for (const CKString& own : ListUserNamedSettings())
        if (SameName(own, name))
            m_oNamedSettingsKey.DeleteValue(own);
    m_oNamedSettingsKey.SetBytesValue(name, bytes);
    return true;
}

bool SavedSettingsMgr::RenameNamedSetting(const CKString& oldName, const CKString& newName, int32_t feature) {
    if (oldName == newName)
        return true;
    if (!IsValidSettingName(newName))
        return false;
    bool found = false;
    const ByteBuffer bytes = ReadNamedSetting(oldName, feature, &found);
    if (!found)
        return false;
    const std::vector<CKString> names =
        feature == kUserNamedSettings ? ListUserNamedSettings() : ListSharedNamedSettings();
    for (const CKString& other : names)
        if (SameName(other, newName) && !SameName(other, oldName))
            return false;
    if (feature == kUserNamedSettings)
        return m_oNamedSettingsKey.RenameValue(oldName, newName) == 0;
    if (!MayChangeSharedSettings())
        return false;
    WriteShared(newName, bytes);
    if (!SameName(oldName, newName))
        Printer::DeletePrinterDataEx(m_hPrinter, GetSharedNamedSettingsKeyName(), oldName);
    return true;
}
