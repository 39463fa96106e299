#include "modellib/datamodel/handlers/NamedPaperImportEventHandler.h"

#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace DataModelIds;

namespace {

enum : int {
    kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaType = 175, kWeight = 179, kFrontCoating = 180,
    kBackCoating = 181, kPrePrinted = 184, kRecycled = 185, kMediaCol = 210, kSidesCoated = 443, kCoating = 444,
    kEffectiveCol = 477, kWeightOption = 483, kDatabase = 567, kUserPapers = 569
};
enum : int {
    kUnspecified = 5001, kStationeryPrePrinted = 6834, kStationeryRecycled = 6839, kPrePrintedValue = 6890,
    kRecycledStandard = 6910, kRecycledNone = 6911, kCoatingNone = 6930, kUncoated = 6980, kOneSided = 6981,
    kTwoSided = 6982
};
constexpr int kWeightDisplayText = 1687;

FeatureIdWithContext Path(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int feature : features)
        path.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
    return path;
}
ValueId Value(int value) { return ValueId(static_cast<tagValueEnum>(value)); }
bool Is(const ValueId& value, int number) { return static_cast<int>(value.GetValueEnum()) == number; }

}  // namespace

std::unique_ptr<NamedPaperImportEventHandler> CreateNamedPaperImportEventHandler(
    ApplicationFeatureServicesBase* application)
{
    return std::make_unique<NamedPaperImportEventHandler>(application);
}

CKString NamedPaperImportEventHandler::GetObserverClassNameHeirarchy() const
{
    return CKString(u"IObserver::NamedPaperImportEventHandler");
}

void NamedPaperImportEventHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces)
{
    m_pIntegrator = &integratorInterfaces;
    m_pCapabilities = &integratorInterfaces.GetCapabilitiesIntegrator();
}

void NamedPaperImportEventHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces)
{
    observerInterfaces.RegisterObserver(*this, EventId(EVENT_PRINTER_PAPER_IMPORT), OBSERVER_PRIORITY_EVENT_DEFAULT);
    observerInterfaces.RegisterObserver(*this, EventId(EVENT_USER_PAPER_IMPORT), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void NamedPaperImportEventHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* event = dynamic_cast<const EventNotification*>(&notification);
    if (!event)
        return;
    const EventEnum id = event->GetEventId().GetEventEnum();
    if (id == EVENT_PRINTER_PAPER_IMPORT)
        CompleteImportedPapers(true);
    else if (id == EVENT_USER_PAPER_IMPORT)
        CompleteImportedPapers(false);
}

ValueId NamedPaperImportEventHandler::GetPageSizeForDimensions(const Dimension& width, const Dimension& length,
                                                               const ValueId& mediaType)
{
    if (!m_pApplication)
        return Value(kUnspecified);
    const PageSize size = m_pApplication->ChoosePageSize(width, length, mediaType, false, nullptr);
    return size.HasEntry() ? size.GetValueId() : Value(kUnspecified);
}

std::vector<PageSize> NamedPaperImportEventHandler::QueryPageSizes(const Dimension& width, const Dimension& length,
                                                                   bool onlySupported, bool addCustomWhenNone)
{
    if (!m_pApplication)
        return {};
    return m_pApplication->GetPageSizesByDimensions(width, length, onlySupported, addCustomWhenNone);
}

ValueId NamedPaperImportEventHandler::WeightValue(int32_t weight, const CKString& displayFormat)
{
    if (!m_pCapabilities)
        return Value(kUnspecified);
    // Device data makes these values: a bounded number per model.
    if (!m_oWeights.count(weight) && m_oWeights.size() >= kMaxWeightValues)
        return Value(kUnspecified);
    const CKString name = Number(weight).GetStringValue(0, 0.499999, false, false, false);
    // The display text is a resource text: its argument is substituted,
    // never formatted.
    const ValueId value = m_pCapabilities->GetValueIdForStringValue(FeatureId(static_cast<tagFeatureEnum>(kWeightOption)),
                                                                    name, HandlerSupport::SubstituteArguments(displayFormat, {name}));
    if (!value.IsWildcard())
        m_oWeights.insert(weight);
    return value;
}

void NamedPaperImportEventHandler::CompleteImportedPapers(bool printerPapers)
{
    if (!m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    const FeatureIdWithContext listPath = printerPapers ? Path({kDatabase}) : Path({kUserPapers, kDatabase});
    const CKString weightFormat = TextResourceLoader::LoadStringW(kWeightDisplayText);
    // The stocks' changes go out together, also when a write throws.
    ScopedMassSet massSet(services);
    const ListOfValuesRef list = services.GetListOfValues(listPath);
    const unsigned count = list.GetNumItems();
    for (unsigned i = 0; i < count; ++i) {
        const ListOfFeaturesRef stock = list.GetListOfFeatures(i);
        Dimension width, length;
        const bool widthRead = stock.GetDimensionFeature(Path({kMediaCol, kMediaSize, kX})).GetValue(width);
        stock.GetDimensionFeature(Path({kMediaCol, kMediaSize, kY})).GetValue(length);
        const ValueId type = stock.GetOptionFeature(Path({kMediaCol, kMediaType})).GetValue();
        const ValueId prePrinted = stock.GetOptionFeature(Path({kMediaCol, kPrePrinted})).GetValue();
        const OptionFeatureRef recycledRef = stock.GetOptionFeature(Path({kMediaCol, kRecycled}));
        const ValueId recycled = recycledRef.GetValue();
        if (Is(recycled, kRecycledNone))
            recycledRef.SetValue(Value(kUnspecified), true, false);
        int32_t weight = 0;
        const bool weightRead = stock.GetIntegerFeature(Path({kMediaCol, kWeight})).GetValue(weight);
        const ValueId front = stock.GetOptionFeature(Path({kMediaCol, kFrontCoating})).GetValue();
        const ValueId back = stock.GetOptionFeature(Path({kMediaCol, kBackCoating})).GetValue();

        const ValueId size = widthRead ? GetPageSizeForDimensions(width, length, type) : Value(kUnspecified);
        stock.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(size, true, false);

        ValueId effectiveType = Value(kUnspecified);
        if (!Is(type, kUnspecified))
            effectiveType = type;
        else if (Is(prePrinted, kPrePrintedValue))
            effectiveType = Value(kStationeryPrePrinted);
        else if (Is(recycled, kRecycledStandard))
            effectiveType = Value(kStationeryRecycled);
        stock.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaType})).SetValue(effectiveType, true, false);

        const ValueId weightOption = weightRead ? WeightValue(weight, weightFormat) : Value(kUnspecified);
        stock.GetOptionFeature(Path({kMediaCol, kWeightOption})).SetValue(weightOption, true, false);

        const bool frontUnspecified = Is(front, kUnspecified), backUnspecified = Is(back, kUnspecified);
        const bool frontNone = Is(front, kCoatingNone), backNone = Is(back, kCoatingNone);
        int sides = kTwoSided;
        if (frontUnspecified && backUnspecified)
            sides = kUnspecified;
        else if (frontNone && backNone)
            sides = kUncoated;
        else if (frontUnspecified || frontNone || backUnspecified || backNone)
            sides = kOneSided;
        stock.GetOptionFeature(Path({kMediaCol, kSidesCoated})).SetValue(Value(sides), true, false);
        const bool noCoating = (frontUnspecified && backUnspecified) || (frontNone && backNone);
        stock.GetOptionFeature(Path({kMediaCol, kCoating})).SetValue(noCoating ? Value(kUnspecified) : front, true,
                                                                     false);
    }
    massSet.End();
}
