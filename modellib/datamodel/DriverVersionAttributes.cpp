#include "modellib/datamodel/DriverVersionAttributes.h"

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"

using namespace DataModelIds;

namespace {

template <class T>
std::unique_ptr<T> CopyOptional(const std::unique_ptr<T>& value)
{
    return value ? std::make_unique<T>(*value) : nullptr;
}

template <class T>
T ReadOptional(const std::unique_ptr<T>& value, bool& present, T absent)
{
    present = value != nullptr;
    return value ? *value : absent;
}

} // namespace

DriverVersionAttributes::DriverVersionAttributes(KindOfDriverDataEnum kind) : m_eKind(kind) {}

DriverVersionAttributes::DriverVersionAttributes(const DriverVersionAttributes& other) : m_eKind(other.m_eKind)
{
    CopyFrom(other);
}

DriverVersionAttributes& DriverVersionAttributes::operator=(const DriverVersionAttributes& other)
{
    if (this != &other) {
        m_eKind = other.m_eKind;
        CopyFrom(other);
    }
    return *this;
}

DriverVersionAttributes::~DriverVersionAttributes() = default;

void DriverVersionAttributes::CopyFrom(const DriverVersionAttributes& other)
{
    m_oDriverPdl = other.m_oDriverPdl;
    m_oDriverInBox = other.m_oDriverInBox;
    m_oDriverRenderer = other.m_oDriverRenderer;
    m_oPrinterControllerFamily = other.m_oPrinterControllerFamily;
    m_oPrinterCompanyName = other.m_oPrinterCompanyName;
    m_oCreatorNameAttributes = other.m_oCreatorNameAttributes;
    m_oCreatorNamePdl = other.m_oCreatorNamePdl;
    m_sCreatorVersionAttributes = other.m_sCreatorVersionAttributes;
    m_sCreatorVersionPdl = other.m_sCreatorVersionPdl;
    m_sPrinterProductUid = other.m_sPrinterProductUid;
    m_sPrinterModelId = other.m_sPrinterModelId;
    m_sDriverUniqueFilenameChars = other.m_sDriverUniqueFilenameChars;
    m_sPrinterName = other.m_sPrinterName;
    m_oPrinterUri = other.m_oPrinterUri;
    m_sPrinterMakeAndModel = other.m_sPrinterMakeAndModel;
    m_sJobOriginatingUserName = other.m_sJobOriginatingUserName;
    m_sJobOriginatingUserDomain = other.m_sJobOriginatingUserDomain;
    m_sSenderName = other.m_sSenderName;
    m_oOperationStatusCode = other.m_oOperationStatusCode;
    m_oKsdfMimeType = other.m_oKsdfMimeType;
    m_sUserName = other.m_sUserName;
    m_sUserDomain = other.m_sUserDomain;
    m_vCbrApplications = other.m_vCbrApplications;
    m_vCbrApplicationsAllBut = other.m_vCbrApplicationsAllBut;
    m_oDocumentFormat = other.m_oDocumentFormat;
    m_oJobPasswordEncryption = other.m_oJobPasswordEncryption;
    m_oWhichJobs = other.m_oWhichJobs;
    m_oSaveContext = other.m_oSaveContext;
    m_oOperationId = other.m_oOperationId;
    m_pSaveLocationMailboxNumber = CopyOptional(other.m_pSaveLocationMailboxNumber);
    m_pJobLimit = CopyOptional(other.m_pJobLimit);
    m_pJobPasswordSupplied = CopyOptional(other.m_pJobPasswordSupplied);
    m_pMyJobs = CopyOptional(other.m_pMyJobs);
    m_vRequestedAttributes = other.m_vRequestedAttributes;
    m_vRequestedNames = other.m_vRequestedNames;
    m_vUnsupportedNames = other.m_vUnsupportedNames;
    m_pDateTimeAtCreation = CopyOptional(other.m_pDateTimeAtCreation);
    m_pTimeZoneOffset = CopyOptional(other.m_pTimeZoneOffset);
    m_pPrinterModelVersion = CopyOptional(other.m_pPrinterModelVersion);
    m_pDevCapabilityPrintRatePpm = CopyOptional(other.m_pDevCapabilityPrintRatePpm);
    m_pDriverVersion = CopyOptional(other.m_pDriverVersion);
}

int32_t DriverVersionAttributes::GetSaveLocationMailboxNumber(bool& present) const
{
    return ReadOptional(m_pSaveLocationMailboxNumber, present, 0);
}

int32_t DriverVersionAttributes::GetJobLimitOpAttr(bool& present) const
{
    return ReadOptional(m_pJobLimit, present, 0);
}

bool DriverVersionAttributes::GetJobPasswordSupplied(bool& present) const
{
    return ReadOptional(m_pJobPasswordSupplied, present, false);
}

bool DriverVersionAttributes::GetMyJobOpAttr(bool& present) const
{
    return ReadOptional(m_pMyJobs, present, false);
}

UtcTime DriverVersionAttributes::GetDateTimeAtCreation(bool& present) const
{
    present = m_pDateTimeAtCreation != nullptr;
    return m_pDateTimeAtCreation ? *m_pDateTimeAtCreation : UtcTime(int64_t(0));
}

int32_t DriverVersionAttributes::GetTimeZoneOffset(bool& present) const
{
    return ReadOptional(m_pTimeZoneOffset, present, 0);
}

int32_t DriverVersionAttributes::GetPrinterModelVersion(bool& present) const
{
    return ReadOptional(m_pPrinterModelVersion, present, 0);
}

int32_t DriverVersionAttributes::GetDevCapabilityPrintRatePpm(bool& present) const
{
    return ReadOptional(m_pDevCapabilityPrintRatePpm, present, 0);
}

DriverVersion DriverVersionAttributes::GetDriverVersion(bool& present) const
{
    return ReadOptional(m_pDriverVersion, present, DriverVersion());
}

// ---- membership of the identity block ---------------------------------------------

bool DriverVersionAttributes::IsDriverVersionAttributeFeature(const SettingId& id, KindOfDriverDataEnum kind)
{
    if (id.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    const int32_t f = id.GetFeatureEnum();
    const auto in = [kind](std::initializer_list<int32_t> kinds) {
        for (int32_t k : kinds)
            if (k == kind)
                return true;
        return false;
    };
    switch (f) {
    case 623:
    case 624:
        return true;
    case 231: case 250: case 253: case 285: case 542: case 543: case 544:
    case 594: case 595: case 596: case 607: case 650:
        return in({1, 2, 6});
    case 628: case 629: case 911: case 912: case 913: case 914:
        return in({1, 2, 3, 6});
    case 278: case 620: case 621: case 622: case 765:
        return in({1, 2, 4, 5});
    case 82: case 654: case 655: case 656: case 657: case 836:
        return in({1, 4, 5});
    case 610: case 611: case 612: case 613: case 916:
        return in({1, 4});
    case 236: case 635: case 638: case 639: case 839: case 861: case 862: case 863: case 864: case 937:
        return in({1, 5});
    default:
        return false;
    }
}

bool DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(const SettingIdWithContext& setting,
                                                                          KindOfDriverDataEnum kind)
{
    for (uint32_t i = 0; i < setting.GetNumberOfEntries(); ++i) {
        const AttributeId& entry = setting.GetEntry(i);
        if (entry.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            continue;
        return IsDriverVersionAttributeFeature(static_cast<const SettingId&>(entry), kind);
    }
    return IsDriverVersionAttributeFeature(FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL), kind);
}
