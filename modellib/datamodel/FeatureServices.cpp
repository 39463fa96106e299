#include "modellib/datamodel/FeatureServices.h"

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
