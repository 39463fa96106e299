/*
 * Creates the feature handlers row by row, keeps ownership of them in m_aSlots and gives the model
 * plain pointers to them. Row numbers start at 1 and slot indexes at 0, so row n lives in slot n -
 * 1. Rows 12 to 14 are also remembered by their own type, because the slots know them only as
 * DataSource and the three getters must return the concrete class. Those getters throw until
 * ProvideAdditionalDataSourceObjects has run.
 */
#include "modellib/datamodel/handlers/HandlerController.h"

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/handlers/ClearMediaNameIfMediaColAttributeChangedHandler.h"
#include "modellib/datamodel/handlers/CoatingCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/CustomMediaTypesSourceHandler.h"
#include "modellib/datamodel/handlers/CustomSizeDimensionsDefaultHandler.h"
#include "modellib/datamodel/handlers/CustomSizeEventHandler.h"
#include "modellib/datamodel/handlers/EffectiveCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/EffectiveColRequiredFeatureCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/EffectiveMediaTypeHandler.h"
#include "modellib/datamodel/handlers/FeatureCloningHandler.h"
#include "modellib/datamodel/handlers/FitToNewSizeCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/InstallableOptionsCapabilityHandler.h"
#include "modellib/datamodel/handlers/JobLevelMediaSizeHandler.h"
#include "modellib/datamodel/handlers/JobNotificationHandler.h"
#include "modellib/datamodel/handlers/KpifImportedMediaColHandler.h"
#include "modellib/datamodel/handlers/MediaCoatingChangedSettingsHandler.h"
#include "modellib/datamodel/handlers/MediaNameCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/MediaNameChangedSettingsHandler.h"
#include "modellib/datamodel/handlers/NamedPaperImportEventHandler.h"
#include "modellib/datamodel/handlers/ProcessPageSizeChangeHandler.h"
#include "modellib/datamodel/handlers/TonerSaverHandler.h"
#include "modellib/datamodel/handlers/UpdateScaleValueHandler.h"
#include "modellib/datamodel/handlers/UserDefinableFeaturesChangedHandler.h"
#include "toolbox/core/KovraException.h"

std::unique_ptr<HandlerController> CreateHandlerController(ProductStringLoader* loader,
                                                           ApplicationFeatureServicesBase* applicationFeatureServices)
{
    return std::make_unique<HandlerController>(loader, applicationFeatureServices);
}

// Row 25 goes first and row 1 last. The pointers given out as data sources, and the references
// from the three getters, end with their slots, so nothing may use them once this has begun.
HandlerController::~HandlerController()
{
    for (int i = kRows - 1; i >= 0; --i)
        m_aSlots[static_cast<size_t>(i)].reset();
}

// Row 0, negative rows and rows above 25 give null, as does a valid row whose slot is empty. The
// caller does not own the result.
DataSource* HandlerController::GetRow(int row) const noexcept
{
    if (row < 1 || row > kRows)
        return nullptr;
    return m_aSlots[static_cast<size_t>(row - 1)].get();
}

// Appends to the vector and leaves what it already holds. The order of the cases is the order in
// which the model receives the handlers, so renumbering a row changes both creation and release
// order, and also what GetRow answers.
void HandlerController::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& dataSources)
{
    ApplicationFeatureServicesBase* app = m_pApplicationFeatureServices;
    for (int row = 1; row <= kRows; ++row) {
        std::unique_ptr<DataSource>& slot = m_aSlots[static_cast<size_t>(row - 1)];
        // A filled slot is reused, which makes repeated calls hand out the same objects. A slot
        // whose factory returned null stays empty, so its factory is asked again on the next call.
        if (!slot) {
            switch (row) {
            case 1: slot = std::make_unique<EffectiveCapabilitiesHandler>(); break;
            case 2: slot = std::make_unique<CoatingCapabilitiesHandler>(); break;
            case 3: slot = std::make_unique<EffectiveMediaTypeHandler>(); break;
            case 4: slot = std::make_unique<CustomMediaTypesSourceHandler>(); break;
            case 5: slot = std::make_unique<MediaNameCapabilitiesHandler>(); break;
            case 6: slot = CreateFeatureCloningHandler(); break;
            case 7: slot = std::make_unique<UserDefinableFeaturesChangedHandler>(); break;
            case 8: slot = std::make_unique<EffectiveColRequiredFeatureCapabilitiesHandler>(app); break;
            case 9: slot = std::make_unique<KpifImportedMediaColHandler>(); break;
            case 10: slot = std::make_unique<JobLevelMediaSizeHandler>(); break;
            case 11: slot = std::make_unique<ClearMediaNameIfMediaColAttributeChangedHandler>(); break;
            case 12: {
                auto handler = std::make_unique<MediaSizeRangeConditionHandler>(app);
                // The typed pointer has to be taken before the move: afterwards the local handler
                // is null and the slot offers only the base type. Rows 13 and 14 follow the same
                // steps.
                m_pRange = handler.get();
                slot = std::move(handler);
                break;
            }
            case 13: {
                auto handler = std::make_unique<MediaSizeTypeConditionHandler>(app);
                m_pType = handler.get();
                slot = std::move(handler);
                break;
            }
            case 14: {
                auto handler = std::make_unique<TrayMediaTypeHandler>(app);
                m_pTray = handler.get();
                slot = std::move(handler);
                break;
            }
            case 15: slot = std::make_unique<InstallableOptionsCapabilityHandler>(); break;
            case 16: slot = std::make_unique<MediaCoatingChangedSettingsHandler>(); break;
            case 17: slot = std::make_unique<MediaNameChangedSettingsHandler>(); break;
            case 18: slot = std::make_unique<CustomSizeDimensionsDefaultHandler>(app); break;
            case 19: slot = std::make_unique<UpdateScaleValueHandler>(app); break;
            case 20: slot = std::make_unique<ProcessPageSizeChangeHandler>(app); break;
            case 21: slot = CreateNamedPaperImportEventHandler(app); break;
            case 22: slot = std::make_unique<CustomSizeEventHandler>(m_pLoader, app); break;
            case 23: slot = CreateJobNotificationHandler(); break;
            case 24: slot = CreateFitToNewSizeCapabilitiesHandler(); break;
            // This is the one row that reads through app while being made, hence the null test;
            // the other rows that take app are passed the pointer as it is, null included.
            case 25: slot = CreateTonerSaverHandler(app != nullptr ? app->GetProductData() : nullptr); break;
            default: break;
            }
        }
        // An empty row adds nothing, so the vector holds no null from here, and the position of a
        // handler in it can be lower than its row number suggests.
        if (slot)
            dataSources.push_back(slot.get());
    }
}

// The reference stays valid as long as this controller, since a filled slot is not replaced before
// the destructor. This getter and the two below do not create their handler on demand; they throw
// if asked too early.
MediaSizeRangeConditionHandler& HandlerController::GetMediaSizeRangeConditionHandler()
{
    if (m_pRange == nullptr)
        KOVRA_THROW(ExceptionApplicationFailure, u"the handlers are not made yet");
    return *m_pRange;
}

MediaSizeTypeConditionHandler& HandlerController::GetMediaSizeTypeConditionHandler()
{
    if (m_pType == nullptr)
        KOVRA_THROW(ExceptionApplicationFailure, u"the handlers are not made yet");
    return *m_pType;
}

TrayMediaTypeHandler& HandlerController::GetTrayMediaTypeHandler()
{
    if (m_pTray == nullptr)
        KOVRA_THROW(ExceptionApplicationFailure, u"the handlers are not made yet");
    return *m_pTray;
}
