#include "modellib/datamodel/handlers/KpifCapabilitiesHandler.h"

#include <initializer_list>
#include <vector>

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/ProductData.h"

using namespace DataModelIds;

namespace {

FeatureIdWithContext PrintKpif() { return FeatureIdWithContext(FeatureId(FEATURE_KDRV_PRINT_KPIF)); }

FeatureIdWithContext MediaColOfPrintKpif()
{
    FeatureIdWithContext path{FeatureId(FEATURE_MEDIA_COL)};
    path.PushFeature(FeatureId(FEATURE_KDRV_PRINT_KPIF));
    return path;
}

void Support(ICapabilitiesIntegrator& caps, const FeatureIdWithContext& context,
             std::initializer_list<tagFeatureEnum> features)
{
    std::vector<FeatureId> list;
    for (tagFeatureEnum f : features)
        list.emplace_back(f);
    caps.AddListOfFeaturesSupportedCapability(context, list, true);
}

// The job supports the job ticket.
void SupportPrintKpif(ICapabilitiesIntegrator& caps)
{
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), FeatureId(FEATURE_KDRV_PRINT_KPIF), true);
}

}  // namespace

std::unique_ptr<KpifCapabilitiesHandler> CreateKpifCapabilitiesHandler(ProductData* productData)
{
    return std::make_unique<KpifCapabilitiesHandler>(productData);
}

void KpifCapabilitiesHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    m_pCapabilities = &integratorInterfaces.GetCapabilitiesIntegrator();
    if (m_pProductData == nullptr)
        return;
    CKString entry;
    if (!m_pProductData->GetInfo(ProductData::eInfoKcptPartialSupport, entry))
        entry = CKString();
    switch (ProductData::GetPrintKcptAttributesType(entry)) {
    case ProductData::eKcptFullSupport:
        AddSupportForPrintKpifAllFeatures();
        break;
    case ProductData::eKcptInsertsExceptions:
        AddSupportForPrintKcptInsertAndExceptionFeatures();
        break;
    case ProductData::eKcptCoversInsertsExceptions:
        AddSupportForPrintKcptSpecialPagesFeatures();
        break;
    case ProductData::eKcptCoversInsertsExceptionsJobOrderCount:
        AddSupportForPrintKcptSpecialPagesAndJobOrderCountFeatures();
        break;
    case ProductData::eKcptInsertsExceptionsJobOrderCount:
        AddSupportForPrintKcptInsertExceptionAndJobOrderCountFeatures();
        break;
    case ProductData::eKcptCoversInsertsExceptionsCac:
        AddSupportForPrintKcptSpecialPagesAndAccount();
        break;
    default:
        break;
    }
}

void KpifCapabilitiesHandler::AddSupportForPrintKpifAllFeatures()
{
    if (m_pCapabilities == nullptr)
        return;
    SupportPrintKpif(*m_pCapabilities);
}

void KpifCapabilitiesHandler::AddSupportForPrintKcptInsertAndExceptionFeatures()
{
    if (m_pCapabilities == nullptr)
        return;
    SupportPrintKpif(*m_pCapabilities);
    Support(*m_pCapabilities, PrintKpif(), {FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES});
}

void KpifCapabilitiesHandler::AddSupportForPrintKcptSpecialPagesFeatures()
{
    if (m_pCapabilities == nullptr)
        return;
    SupportPrintKpif(*m_pCapabilities);
    Support(*m_pCapabilities, PrintKpif(),
            {FEATURE_COVER_BACK, FEATURE_COVER_FRONT, FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES});
}

void KpifCapabilitiesHandler::AddSupportForPrintKcptSpecialPagesAndJobOrderCountFeatures()
{
    if (m_pCapabilities == nullptr)
        return;
    SupportPrintKpif(*m_pCapabilities);
    Support(*m_pCapabilities, PrintKpif(),
            {FEATURE_COVER_BACK, FEATURE_COVER_FRONT, FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES, FEATURE_MEDIA_COL});
    Support(*m_pCapabilities, MediaColOfPrintKpif(), {FEATURE_MEDIA_ORDER_COUNT});
}

void KpifCapabilitiesHandler::AddSupportForPrintKcptInsertExceptionAndJobOrderCountFeatures()
{
    if (m_pCapabilities == nullptr)
        return;
    SupportPrintKpif(*m_pCapabilities);
    Support(*m_pCapabilities, PrintKpif(), {FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES, FEATURE_MEDIA_COL});
    Support(*m_pCapabilities, MediaColOfPrintKpif(), {FEATURE_MEDIA_ORDER_COUNT});
}

void KpifCapabilitiesHandler::AddSupportForPrintKcptSpecialPagesAndAccount()
{
    if (m_pCapabilities == nullptr)
        return;
    SupportPrintKpif(*m_pCapabilities);
    Support(*m_pCapabilities, PrintKpif(),
            {FEATURE_COVER_BACK, FEATURE_COVER_FRONT, FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES,
             FEATURE_HOLD_FOR_AUTHENTICATION, FEATURE_JOB_ORIGINATING_USER_DOMAIN, FEATURE_JOB_ORIGINATING_USER_NAME,
             FEATURE_REQUESTING_USER_NAME});
}
