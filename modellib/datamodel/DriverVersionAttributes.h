#pragma once
// DriverVersionAttributes: the identity block that travels with attribute
// data leaving a data model (attribute-bytes lists, job tickets, capability
// and status documents, context-based restrictions): which driver, which
// printer and which user produced it. Read back from a settings store or an
// attribute-bytes list, or empty for a kind of driver data; printed by
// GetMultiLineDisplayString.
//
// The job password itself is never held: only whether one was supplied and
// its encryption.
//
// Optional members are owned and absent (null) when the value was not
// specified; copies are deep.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/AttributeId.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DriverVersion.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/core/UtcTime.h"

class AttributeBytesIndexedList;
class Settings;
class SettingId;
class SettingIdWithContext;

namespace DataModelIds {
// 1 any kind, 2 attribute bytes with printer and user identity, 3 job
// ticket, 4 context-based restrictions, 5 capability and status documents,
// 6 attribute-bytes list.
enum KindOfDriverDataEnum : int32_t {
    KIND_OF_DRIVER_DATA_ANY = 1,
    KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES = 2,
    KIND_OF_DRIVER_DATA_KPIF = 3,
    KIND_OF_DRIVER_DATA_CBRS = 4,
    KIND_OF_DRIVER_DATA_KSDF = 5,
    KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST = 6,
};
// Accepted by GetMultiLineDisplayString; it has no effect on the text.
enum DisplayStringOutputEnum : int32_t {
    DISPLAY_STRING_OUTPUT_DEFAULT = 0,
};
} // namespace DataModelIds

class DriverVersionAttributes {
public:
    // Everything empty or unspecified.
    explicit DriverVersionAttributes(DataModelIds::KindOfDriverDataEnum kind);
    // Every member read from the settings store.
    DriverVersionAttributes(const Settings& settings, DataModelIds::KindOfDriverDataEnum kind);
    // Kind 6: the driver and printer identity members of an attribute-bytes list.
    explicit DriverVersionAttributes(AttributeBytesIndexedList& list);
    DriverVersionAttributes(const DriverVersionAttributes& other);
    DriverVersionAttributes& operator=(const DriverVersionAttributes& other);
    virtual ~DriverVersionAttributes();

    DataModelIds::KindOfDriverDataEnum GetKindOfDriverData() const noexcept { return m_eKind; }

    // Options (5001 when absent) and texts (empty when absent).
    ValueId GetDriverPdl() const { return m_oDriverPdl; }
    ValueId GetDriverInBox() const { return m_oDriverInBox; }
    ValueId GetDriverRenderer() const { return m_oDriverRenderer; }
    ValueId GetPrinterControllerFamily() const { return m_oPrinterControllerFamily; }
    ValueId GetPrinterCompaneyName() const { return m_oPrinterCompanyName; }
    ValueId GetCreatorNameAttributes() const { return m_oCreatorNameAttributes; }
    ValueId GetCreatorNamePdl() const { return m_oCreatorNamePdl; }
    CKString GetCreatorVersionAttributes() const { return m_sCreatorVersionAttributes; }
    CKString GetCreatorVersionPdl() const { return m_sCreatorVersionPdl; }
    CKString GetPrinterProductUID() const { return m_sPrinterProductUid; }
    CKString GetPrinterModelId() const { return m_sPrinterModelId; }
    CKString GetDriverUniqueFilenameChars() const { return m_sDriverUniqueFilenameChars; }
    CKString GetPrinterName() const { return m_sPrinterName; }
    ValueId GetPrinterUri() const { return m_oPrinterUri; }
    CKString GetPrinterMakeAndModel() const { return m_sPrinterMakeAndModel; }
    CKString GetJobOriginatingUserName() const { return m_sJobOriginatingUserName; }
    CKString GetJobOriginatingUserDomain() const { return m_sJobOriginatingUserDomain; }
    CKString GetSenderName() const { return m_sSenderName; }
    ValueId GetOperationStatusCode() const { return m_oOperationStatusCode; }
    ValueId GetKsdfMimeType() const { return m_oKsdfMimeType; }
    CKString GetUserNameW() const { return m_sUserName; }
    CKString GetUserDomain() const { return m_sUserDomain; }
    const std::vector<ValueId>& GetCbrApplicationsAsStrings() const noexcept { return m_vCbrApplications; }
    const std::vector<ValueId>& GetCbrApplicationsAllButAsStrings() const noexcept { return m_vCbrApplicationsAllBut; }
    ValueId GetDocumentFormat() const { return m_oDocumentFormat; }
    ValueId GetJobPasswordEncryption() const { return m_oJobPasswordEncryption; }
    ValueId GetWhichJobsOpAttr() const { return m_oWhichJobs; }
    ValueId GetSaveContext() const { return m_oSaveContext; }
    ValueId GetOperationId() const { return m_oOperationId; }

    // Optional members: present tells whether the value was specified; an
    // absent one answers 0, false, the default time or no version.
    int32_t GetSaveLocationMailboxNumber(bool& present) const;
    int32_t GetJobLimitOpAttr(bool& present) const;
    bool GetJobPasswordSupplied(bool& present) const;
    bool GetMyJobOpAttr(bool& present) const;
    UtcTime GetDateTimeAtCreation(bool& present) const;
    int32_t GetTimeZoneOffset(bool& present) const;
    int32_t GetPrinterModelVersion(bool& present) const;
    int32_t GetDevCapabilityPrintRatePpm(bool& present) const;
    DriverVersion GetDriverVersion(bool& present) const;

    const std::vector<SharedPtr<AttributeId>>& GetRequestedAttributes() const noexcept { return m_vRequestedAttributes; }
    const std::vector<CKString>& GetRequestedAttributesAsStrings() const noexcept { return m_vRequestedNames; }
    const std::vector<CKString>& GetUnsupportedRequestedAttributesAsStrings() const noexcept
    {
        return m_vUnsupportedNames;
    }

    // Whether the feature belongs to the identity block of that kind of
    // driver data (kind 1 is accepted wherever a row accepts any kind).
    static bool IsDriverVersionAttributeFeature(const SettingId& id, DataModelIds::KindOfDriverDataEnum kind);
    // The outermost attribute id that is not a list-item id decides; an id
    // of list items only stands for the root feature 2.
    static bool IsDriverVersionAttributeFeatureOrChildOfOne(const SettingIdWithContext& setting,
                                                            DataModelIds::KindOfDriverDataEnum kind);
    // Removes "all", "job-template", "printer-description" and names that are
    // neither features nor capabilities from requested; a name also in
    // unsupported stays and yields no id. The ids in the order of the names left.
    static std::vector<SharedPtr<AttributeId>> ProcessRequestedAttributeStringsToGetIds(
        std::vector<CKString>& requested, const std::vector<CKString>& unsupported);

    // The block as lines of text for diagnostics, laid out by kind (the
    // argument, or the object's own kind for 1, or 2 when both are 1).
    CKString GetMultiLineDisplayString(DataModelIds::DisplayStringOutputEnum output,
                                       DataModelIds::KindOfDriverDataEnum kind) const;

private:
    void CopyFrom(const DriverVersionAttributes& other);

    DataModelIds::KindOfDriverDataEnum m_eKind;
    ValueId m_oDriverPdl;
    ValueId m_oDriverInBox;
    ValueId m_oDriverRenderer;
    ValueId m_oPrinterControllerFamily;
    ValueId m_oPrinterCompanyName;
    ValueId m_oCreatorNameAttributes;
    ValueId m_oCreatorNamePdl;
    CKString m_sCreatorVersionAttributes;
    CKString m_sCreatorVersionPdl;
    CKString m_sPrinterProductUid;
    CKString m_sPrinterModelId;
    CKString m_sDriverUniqueFilenameChars;
    CKString m_sPrinterName;
    ValueId m_oPrinterUri;
    CKString m_sPrinterMakeAndModel;
    CKString m_sJobOriginatingUserName;
    CKString m_sJobOriginatingUserDomain;
    CKString m_sSenderName;
    ValueId m_oOperationStatusCode;
    ValueId m_oKsdfMimeType;
    CKString m_sUserName;
    CKString m_sUserDomain;
    std::vector<ValueId> m_vCbrApplications;
    std::vector<ValueId> m_vCbrApplicationsAllBut;
    ValueId m_oDocumentFormat;
    ValueId m_oJobPasswordEncryption;
    ValueId m_oWhichJobs;
    ValueId m_oSaveContext;
    ValueId m_oOperationId;
    std::unique_ptr<int32_t> m_pSaveLocationMailboxNumber;
    std::unique_ptr<int32_t> m_pJobLimit;
    std::unique_ptr<bool> m_pJobPasswordSupplied;
    std::unique_ptr<bool> m_pMyJobs;
    std::vector<SharedPtr<AttributeId>> m_vRequestedAttributes;
    std::vector<CKString> m_vRequestedNames;
    std::vector<CKString> m_vUnsupportedNames;
    std::unique_ptr<UtcTime> m_pDateTimeAtCreation;
    std::unique_ptr<int32_t> m_pTimeZoneOffset;
    std::unique_ptr<int32_t> m_pPrinterModelVersion;
    std::unique_ptr<int32_t> m_pDevCapabilityPrintRatePpm;
    std::unique_ptr<DriverVersion> m_pDriverVersion;
};
