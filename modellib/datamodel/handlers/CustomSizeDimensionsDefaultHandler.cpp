// The custom size follows the default size units.

#include "modellib/datamodel/handlers/CustomSizeDimensionsDefaultHandler.h"

#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"

using namespace coherence;

std::shared_ptr<CustomSizeDimensionsDefaultHandler> CreateCustomSizeDimensionsDefaultHandler(
    ApplicationFeatureServicesBase* application)
{
    return std::make_shared<CustomSizeDimensionsDefaultHandler>(application);
}

void CustomSizeDimensionsDefaultHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT),
                               Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_UNITS}),
                               FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

void CustomSizeDimensionsDefaultHandler::ProcessNotification(const INotification& notification, unsigned)
{
    // Either the feature services or the integrator is enough: the integrator alone serves the
    // time before the current settings exist.
    if (!m_pApplication || (!m_pFeatureServices && !m_pIntegrator))
        return;
    ForEachChange(notification, [&](const FeatureChangeNotification&, const FeatureIdWithContext*) {
        // The path carried by the change is not used. The units are read again from the one path
        // this handler is registered for.
        const FeatureIdWithContext unitsPath = Path({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_UNITS});
        ValueId units;
        // The current settings have precedence as the source of the units, and the defaults are
        // asked only when there are no feature services.
        if (m_pFeatureServices) {
            const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(unitsPath);
            // Units that are not specified change neither the dictionary nor the custom size. The
            // return ends the work for this change only.
            if (!ref.IsSpecified())
                return;
            units = ref.GetValue();
        } else {
            const OptionFeatureRef ref = m_pIntegrator->GetDefaultSettings().GetOptionFeature(unitsPath);
            if (!ref.IsSpecified())
                return;
            units = ref.GetValue();
        }
        PageSizeDictionary* dictionary = m_pApplication->GetPageSizeDictionary(true);
        if (!dictionary)
            return;
        // Has to come before the custom size is fetched, since the width, length and display units
        // read below are those the dictionary holds for the new units.
        dictionary->DefaultCustomSizeUnitsChanged(units);
        const PageSize custom =
            m_pApplication->GetPageSizeForValue(Val(FEATURE_KDRV_MEDIA_SIZE_OPTION, u"KovraCustom"));
        // Without a dictionary entry there are no dimensions to copy, so the settings keep theirs.
        if (!custom.HasEntry())
            return;
        // Taken once before any setting is written, so the defaults and the current settings
        // receive the same values.
        const Dimension width = custom.GetWidth(), length = custom.GetLength();
        const ValueId display = custom.GetDisplayUnits();
        // Not an alternative to the block below: when both are present the defaults follow as
        // well, even though the units came from the current settings.
        if (m_pIntegrator) {
            ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
            defaults.GetDimensionFeature(Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_WIDTH})).SetValue(width);
            defaults.GetDimensionFeature(Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_LENGTH})).SetValue(length);
            defaults.GetOptionFeature(Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_UNITS})).SetValue(display, true, false);
        }
        if (m_pFeatureServices) {
            m_pFeatureServices->GetDimensionFeature(Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_WIDTH})).SetValue(width);
            m_pFeatureServices->GetDimensionFeature(Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_LENGTH})).SetValue(length);
            m_pFeatureServices->GetOptionFeature(Path({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_UNITS}))
                .SetValue(display, true, false);
        }
    });
}
