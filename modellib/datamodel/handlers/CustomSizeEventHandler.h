#pragma once
// CustomSizeEventHandler: the user's named custom paper sizes. The driver's
// custom-size dialog raises five events (add, edit, save new, save
// modified, delete); the handler fills the dialog's custom-size features
// from a page-size entry, creates, replaces or retires entries of the
// page-size dictionary with their option values, and keeps each size in
// the per-user registry below "PrinterDriver":
//   "Kovra Custom Paper Sizes\<name>": "WidthInThousandthsOfAMillimeter"
//     and "LengthInThousandthsOfAMillimeter" (long), "IsMetricUnits"
//     (boolean);
//   "Generated Custom Form Ids": one value per size name.
// A size name becomes a registry key name: a name that is empty, longer
// than 31 characters, or holds "\" or a control character is refused
// (ExceptionInvalidArgument) before anything changes, so that no name can
// reach another key or delete every size.
//
// Every event that changes settings runs inside one mass set of the
// feature services, ended also when the event fails.
//
// THREADING: the thread that owns the data model, inside event delivery.

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ApplicationFeatureServicesBase;
class EventId;
class FeatureRef;
class FeatureServices;
class ICapabilitiesIntegrator;
class OptionFeatureRef;
class PageSizeDictionary;
class PageSizeDictionaryEntry;
class ProductStringLoader;
class SourceDataIntegratorInterfaces;

class CustomSizeEventHandler : public IObserver, public DataSource {
public:
    static constexpr int kMaxNameLength = 31;

    CustomSizeEventHandler(ProductStringLoader* loader, ApplicationFeatureServicesBase* services);
    ~CustomSizeEventHandler() override;

    // Events 21028 to 21032, in that order, at OBSERVER_PRIORITY_EVENT_DEFAULT.
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces) override;
    void UpdateCurrentSettings(FeatureServices& services) override { m_pFeatureServices = &services; }
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"CustomSizeEventHandler"); }

    // 1 to 31 characters, none of them "\" or a control character.
    static bool IsValidCustomSizeName(const CKString& name);
    // Where the custom width, length and units of an event's feature live.
    static FeatureIdWithContext GetCustomSizePath(const FeatureIdWithContext& eventFeature);

    CKString GenerateDefaultCustomSizeName();
    void ProcessCustomSizeInitEvent(const ValueId& value, const PageSizeDictionaryEntry& entry,
                                    const FeatureIdWithContext& eventFeature);
    void ProcessCustomSizeSaveNewOrSaveModifiedEvent(const ValueId& value, const PageSizeDictionaryEntry& entry,
                                                     const EventId& event, const FeatureIdWithContext& eventFeature);
    void ProcessCustomSizeDeleteEvent(const ValueId& value, const PageSizeDictionaryEntry& entry,
                                      PageSizeDictionary& dictionary);

private:
    void ProcessEvent(const INotification& notification);
    // Every path at which kdrv-media-size-option occurs.
    std::vector<FeatureIdWithContext> SizeOptionPaths();

    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    ProductStringLoader* m_pLoader;
    ApplicationFeatureServicesBase* m_pApplication;
};
