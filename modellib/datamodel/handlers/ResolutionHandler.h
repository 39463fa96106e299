#pragma once
// ResolutionHandler: keeps printer-resolution (a resolution) and
// kdrv-printer-resolution-option (an option named after the resolution,
// "600 x 600 x 3") in step: their support, their required marks and their
// offered values in the capabilities, and their values in the default and
// current settings.
//
// The option value of a resolution is the vocabulary's value of that name,
// else a run-time value made through the capabilities (named
// "<cross feed> x <feed> x <unit>", displayed "<cross feed> x <feed>"); the
// capabilities cap the count and length of run-time names, and a resolution
// refused there has no option value and is left out.
//
// Around each of its own writes the handler withdraws the registration that
// the write would trigger and renews it afterwards.
//
// THREADING: the thread that owns the data model.

#include <map>
#include <memory>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/SettingIdSets.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ICapabilitiesIntegrator;

class ResolutionHandler : public DataSource, public IObserver {
public:
    ResolutionHandler() = default;
    ~ResolutionHandler() override = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces&) override {}
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"ResolutionHandler"); }
    void Dump(bool) const override {}

    // The option value of a resolution (made when needed); the wildcard
    // value 5001 when the capabilities refuse a new run-time value.
    ValueId GetOptionValueForResolution(const Resolution& resolution);
    // The name and display text of a resolution's option value.
    static CKString OptionNameOf(const Resolution& resolution);
    static CKString OptionDisplayOf(const Resolution& resolution);

private:
    struct Registration;
    void Register(int number, DataModelObserverInterfaces& interfaces);
    void Unregister(int number, DataModelObserverInterfaces& interfaces);
    void SyncSupportedFeatures(ICapabilitiesIntegrator& caps);
    void SyncRequiredFeatures(ICapabilitiesIntegrator& caps);
    void SyncResolutionValues(ICapabilitiesIntegrator& caps);
    void SyncOptionValues(ICapabilitiesIntegrator& caps);
    void SyncSettings(ListOfFeaturesRef features, const SettingsInstanceId& instance, SetOfSettingIds& changed,
                      bool registered);

    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    bool m_bSupportedSync = false;
    bool m_bRequiredSync = false;
    bool m_bResolutionValuesSync = false;
    bool m_bOptionValuesSync = false;
    std::map<Resolution, ValueId> m_oValueByResolution;
    std::map<ValueId, Resolution> m_oResolutionByValue;
    SetOfSettingIds m_oChangedDefault;
    SetOfSettingIds m_oChangedCurrent;
    bool m_bDefaultRegistered = false;
    bool m_bCurrentRegistered = false;
};

// The manager's way of making one.
std::unique_ptr<ResolutionHandler> CreateResolutionHandler();
