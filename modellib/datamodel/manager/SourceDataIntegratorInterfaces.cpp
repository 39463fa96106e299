/*
 * Supplies the answers an integrator gives when it does not override these operations: the media
 * handler request throws, the special-pages request yields null.
 */
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"

#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "toolbox/core/KovraException.h"

MediaHandler& SourceDataIntegratorInterfaces::GetMediaHandler()
{
    KOVRA_THROW(ExceptionApplicationFailure, "SourceDataIntegratorInterfaces::GetMediaHandler");
}

std::unique_ptr<SpecialPagesServices> SourceDataIntegratorInterfaces::GetTemporarySpecialPagesServicesForDefaultSettings(
    const SettingsInstanceId&)
{
    return nullptr;
}
