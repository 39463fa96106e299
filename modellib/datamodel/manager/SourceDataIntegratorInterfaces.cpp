#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

#include "modellib/datamodel/pageitems/PageItemsServices.h"

std::unique_ptr<SpecialPagesServices> SourceDataIntegratorInterfaces::GetTemporarySpecialPagesServicesForDefaultSettings(
    const SettingsInstanceId&)
{
    return nullptr;
}
