#include "modellib/datamodel/handlers/FeatureCloningHandler.h"

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

using namespace DataModelIds;
using HandlerSupport::Feature;
using HandlerSupport::PathOf;

namespace {
constexpr int kMediaSize = 164, kMediaSizeOption = 168, kXDimension = 172, kYDimension = 173, kMediaCol = 210,
              kFaxOutCol = 332;
FeatureIdWithContext Master() { return PathOf({kMediaCol, kMediaSizeOption}); }
}  // namespace

std::unique_ptr<FeatureCloningHandler> CreateFeatureCloningHandler()
{
    return std::make_unique<FeatureCloningHandler>();
}

void FeatureCloningHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oi)
{
    oi.RegisterObserver(*this, SETTINGS_CAPABILITIES, PathOf({kWildcardFeatureEnum, kMediaSizeOption}),
                        FEAT_CHANGE_SUPPORTED_CHANGED, OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void FeatureCloningHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_pIntegrator = &integrator;
    m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
}

bool FeatureCloningHandler::IsFaxFeature(const FeatureIdWithContext& path)
{
    return path.Contains(FeatureId(Feature(kFaxOutCol)));
}

bool FeatureCloningHandler::IsNotifiedFeatureMediaSizeOption(const FeatureIdWithContext& path)
{
    return !path.IsFeatJob() && path.GetFeatureId().GetFeatureEnum() == kMediaSizeOption;
}

bool FeatureCloningHandler::IsMasterFeature(const FeatureIdWithContext& path) { return path == Master(); }

bool FeatureCloningHandler::IsMediaSizeSupported(const FeatureIdWithContext& path) const
{
    return m_pCapabilities != nullptr && HandlerSupport::IsPathSupported(*m_pCapabilities, path);
}

void FeatureCloningHandler::BeginCloning(const FeatureIdWithContext& path)
{
    if (m_pCapabilities == nullptr || m_oCloned.count(path) != 0)
        return;
    m_pCapabilities->AddCapabilitiesAlias(path, Master());
    for (int dimension : {kXDimension, kYDimension}) {
        FeatureIdWithContext alias = path;
        alias.SetFeatureId(FeatureId(Feature(kMediaSize)));
        alias.PushFeature(FeatureId(Feature(dimension)));
        m_pCapabilities->AddCapabilitiesAlias(alias, PathOf({kMediaCol, kMediaSize, dimension}));
    }
    m_oCloned.insert(path);
}

void FeatureCloningHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr || change->GetSettingIdWithContext().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const FeatureIdWithContext path(change->GetSettingIdWithContext());
        if (IsNotifiedFeatureMediaSizeOption(path) && IsMediaSizeSupported(path) && !IsFaxFeature(path) &&
            !IsMasterFeature(path))
            BeginCloning(path);
    }
}
