#include "modellib/datamodel/FeatureServices.h"

#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/TransactionManager.h"

#include "modellib/datamodel/namedpaper/NamedPaperServices.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "toolbox/core/KovraException.h"

SpecialPagesServices& FeatureServices::GetSpecialPagesServices()
{
    KOVRA_THROW(ExceptionApplicationFailure, u"these feature services serve no special pages");
}

std::unique_ptr<SpecialPagesServices> FeatureServices::GetTemporarySpecialPagesServicesForSpecificSettings(
    const SettingsInstanceId&)
{
    return nullptr;
}

NamedPaperServices& FeatureServices::GetNamedPaperServices()
{
    KOVRA_THROW(ExceptionApplicationFailure, u"these feature services serve no named papers");
}

bool FeatureServices::WouldEmptyChangeFrameLeaveNoTrace()
{
    if (!GetTransactionManagerRef().WouldNestWithoutTrace())
        return false;
    FeatureChangeObserverManager& changes = GetFeatureChangeObserverManagerRef();
    return !changes.IsObserverNotificationEnabled() || changes.GetNotificationStagingArea().WouldDeliverNothing();
}
