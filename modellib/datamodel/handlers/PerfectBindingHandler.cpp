#include "modellib/datamodel/handlers/PerfectBindingHandler.h"

#include <vector>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/handlers/HandlerControllerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/OperatingSystem.h"

using namespace DataModelIds;
using HandlerSupport::Feature;
using HandlerSupport::PathOf;
using HandlerSupport::Value;

namespace {
constexpr int kMediaSizeOption = 168, kFinishingsCol = 209, kMediaCol = 210, kPerfectBinding = 984,
              kTrimControl = 986, kFinishedSize = 988, kTrimWidth = 990, kTrimHeight = 991, kTrimSizeCol = 992,
              kUiWidth = 997, kUiHeight = 998, kTrimSizeCustom = 999, kUnits = 1000;
constexpr int kTrimCustom = 10322, kFace = 10316, kNone = 10315, kFullBleed = 10317, kLetter = 6430, kA4 = 6436,
              kInches = 7492, kMillimetres = 7491;

FeatureIdWithContext FS() { return PathOf({kFinishingsCol, kPerfectBinding, kFinishedSize}); }
FeatureIdWithContext FS(int leaf) { return PathOf({kFinishingsCol, kPerfectBinding, kFinishedSize, leaf}); }
FeatureIdWithContext TC() { return PathOf({kFinishingsCol, kPerfectBinding, kTrimControl}); }
FeatureIdWithContext TS() { return PathOf({kTrimSizeCol, kTrimSizeCustom}); }
}  // namespace

std::unique_ptr<PerfectBindingHandler> CreatePerfectBindingHandler(ApplicationFeatureServicesBase* services)
{
    return std::make_unique<PerfectBindingHandler>(services);
}

void PerfectBindingHandler::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& oi)
{
    m_pObserverInterfaces = &oi;
    oi.RegisterObserver(*this, SETTINGS_CAPABILITIES, FS(), FEAT_CHANGE_SUPPORTED_CHANGED,
                        OBSERVER_PRIORITY_FEATURE_SYNC);
}

void PerfectBindingHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    m_pIntegrator = &integrator;
    m_pCapabilities = &integrator.GetCapabilitiesIntegrator();
}

void PerfectBindingHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& oi)
{
    for (const FeatureIdWithContext& path : {TS(), TC(), FS(), PathOf({kUiWidth}), PathOf({kUiHeight})})
        oi.RegisterObserver(*this, SETTINGS_CURRENT, path, FEAT_CHANGE_VALUE_CHANGED, OBSERVER_PRIORITY_FEATURE_SYNC);
}

void PerfectBindingHandler::AddPerfectTrimSizeUIFeatureSupport()
{
    if (m_pCapabilities == nullptr || m_pIntegrator == nullptr)
        return;
    ICapabilitiesIntegrator& caps = *m_pCapabilities;
    const FeatureIdWithContext root;
    caps.AddListOfFeaturesSupportedCapability(
        root,
        std::vector<FeatureId>{FeatureId(Feature(kTrimSizeCol)), FeatureId(Feature(kUiWidth)),
                               FeatureId(Feature(kUiHeight)), FeatureId(Feature(kUnits))},
        true);
    caps.AddOptionsCapability(PathOf({kUnits}), {ValueId(Value(kInches)), ValueId(Value(kMillimetres))}, false);
    std::vector<ValueId> sizes;
    caps.GetOptions(PathOf({kMediaCol, kMediaSizeOption}), sizes);
    sizes.emplace_back(Value(kTrimCustom));
    caps.AddListOfFeaturesSupportedCapability(root, FeatureId(Feature(kTrimSizeCustom)), true);
    caps.AddOptionsCapability(PathOf({kTrimSizeCustom}), sizes, true);
    caps.AddListOfFeaturesSupportedCapability(PathOf({kTrimSizeCol}), FeatureId(Feature(kTrimSizeCustom)), true);
    Dimension lower, upper;
    caps.GetDimensionRange(FS(kTrimWidth), lower, upper);
    caps.AddDimensionRangeCapability(PathOf({kUiWidth}), lower, upper);
    const Dimension widthUpper = upper;
    Dimension hLower, hUpper;
    caps.GetDimensionRange(FS(kTrimHeight), hLower, hUpper);
    caps.AddDimensionRangeCapability(PathOf({kUiHeight}), hLower, hUpper);
    ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
    defaults.GetDimensionFeature(PathOf({kUiWidth})).SetValue(widthUpper);
    defaults.GetDimensionFeature(PathOf({kUiHeight})).SetValue(Dimension(2794, Dimension::UNITS_10THS_OF_MMS));
    OperatingSystem os;
    m_pIntegrator->GetSupplementalDefaultSettings()
        .GetOptionFeature(PathOf({kUnits}))
        .SetValue(ValueId(Value(os.UseEnglishPaperSizes() ? kInches : kMillimetres)), true, false);
}

void PerfectBindingHandler::UpdateTrimSIzeCPSSFeatures()
{
    if (m_pFeatureServices == nullptr)
        return;
    FeatureServices& fs = *m_pFeatureServices;
    const OptionFeatureRef ts = fs.GetOptionFeature(TS());
    if (!ts.IsSpecified())
        return;
    const tagValueEnum control = fs.GetOptionFeature(TC()).GetValue().GetValueEnum();
    ValueId v;
    if (ts.GetValue(v, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED) && control != VALUE_UNSPECIFIED) {
        if (v.GetValueEnum() == kTrimCustom) {
            Dimension w, h;
            if (fs.GetDimensionFeature(PathOf({kUiWidth})).GetValue(w))
                fs.GetDimensionFeature(FS(kTrimWidth)).SetValue(w);
            if (fs.GetDimensionFeature(PathOf({kUiHeight})).GetValue(h))
                fs.GetDimensionFeature(FS(kTrimHeight)).SetValue(h);
        } else if (m_pApplicationFeatureServices != nullptr) {
            const PageSize size = m_pApplicationFeatureServices->GetPageSizeForValue(v);
            if (size.HasEntry()) {
                fs.GetDimensionFeature(FS(kTrimWidth)).SetValue(size.GetWidth());
                if (control != kFace)
                    fs.GetDimensionFeature(FS(kTrimHeight)).SetValue(size.GetLength());
            }
        }
    }
    if (control == kFace)
        fs.GetDimensionFeature(FS(kTrimHeight)).SetIsSpecified(false, false);
    if (control == kNone || control == VALUE_UNSPECIFIED) {
        fs.GetDimensionFeature(FS(kTrimHeight)).SetIsSpecified(false, false);
        fs.GetDimensionFeature(FS(kTrimWidth)).SetIsSpecified(false, false);
    }
}

void PerfectBindingHandler::UpdateTrimSizeUIFeatures()
{
    if (m_pFeatureServices == nullptr || m_pApplicationFeatureServices == nullptr)
        return;
    FeatureServices& fs = *m_pFeatureServices;
    const DimensionFeatureRef width = fs.GetDimensionFeature(FS(kTrimWidth));
    if (!width.IsSpecified())
        return;
    Dimension w, h;
    width.GetValue(w);
    const DimensionFeatureRef height = fs.GetDimensionFeature(FS(kTrimHeight));
    if (height.IsSpecified())
        height.GetValue(h);
    const std::vector<PageSize> sizes = m_pApplicationFeatureServices->GetPageSizesByDimensions(w, h, true, false);
    if (sizes.empty())
        return;
    bool matched = false;
    for (const PageSize& size : sizes) {
        const tagValueEnum value = size.GetValueId().GetValueEnum();
        if (value == kLetter || value == kA4) {
            fs.GetOptionFeature(TS()).SetValue(ValueId(value), true, false);
            matched = true;
        }
    }
    if (matched)
        return;
    fs.GetOptionFeature(TS()).SetValue(ValueId(Value(kTrimCustom)), true, false);
    fs.GetDimensionFeature(PathOf({kUiWidth})).SetValue(w);
    if (fs.GetOptionFeature(TC()).GetValue().GetValueEnum() == kFullBleed)
        fs.GetDimensionFeature(PathOf({kUiHeight})).SetValue(h);
}

void PerfectBindingHandler::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr)
            continue;
        if (change->GetSettingsInstanceId() == SETTINGS_CAPABILITIES) {
            if (change->GetFeatureChangeId().GetFeatureChangeEnum() == FEAT_CHANGE_SUPPORTED_CHANGED &&
                m_pCapabilities != nullptr && HandlerSupport::IsPathSupported(*m_pCapabilities, FS()))
                AddPerfectTrimSizeUIFeatureSupport();
            continue;
        }
        if (change->GetSettingsInstanceId() != SETTINGS_CURRENT || m_pFeatureServices == nullptr)
            continue;
        const int feature = change->GetSettingIdWithContext().GetSetting().GetFeatureEnum();
        if (feature == kTrimSizeCustom || feature == kTrimControl || feature == kUiWidth || feature == kUiHeight)
            UpdateTrimSIzeCPSSFeatures();
        if ((feature == kFinishedSize || feature == kTrimWidth || feature == kTrimHeight) &&
            m_pFeatureServices->GetOptionFeature(TC()).GetValue().GetValueEnum() == VALUE_UNSPECIFIED)
            UpdateTrimSizeUIFeatures();
    }
}
