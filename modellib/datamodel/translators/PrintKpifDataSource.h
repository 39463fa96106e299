#pragma once
// PrintKpifDataSource: keeps the boolean feature kdrv-print-kpif (whether a
// job ticket is printed with the job) in step with what the device
// supports.
//
// It watches, while the model is being populated, the supported features of
// kdrv-job and of kdrv-print-kpif in the capabilities and the default of
// kdrv-print-kpif:
//   - kdrv-print-kpif not supported: the default is false and unspecified
//     (state 1);
//   - supported, before the device has said which features travel in the
//     ticket: true (state 2);
//   - once those features are known: false (state 3), and each of them gets
//     a rule that disables it while kdrv-print-kpif is false (a feature that
//     only the printed ticket carries to the device has no effect without
//     it). Rules are added once per feature, also when the list grows.
// A default written from outside that contradicts this is set back, without
// the source seeing its own write.
//
// THREADING: the thread that owns the data model.

#include <set>

#include "modellib/datamodel/FeatureId.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;
class FeatureChangeNotification;

class PrintKpifDataSource : public DataSource, public IObserver {
public:
    PrintKpifDataSource() = default;

    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    // The interfaces are kept from the first of the two calls: a capability
    // written by a source integrated before this one reaches us at once.
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    bool ExportSettings(AttributeBytesNameSpacesId&, AttributeBytesRawList&) override { return false; }

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"IObserver::PrintKpifDataSource"); }

    bool IsRegistered() const noexcept { return m_bRegistered; }
    bool IsCapabilitySeen() const noexcept { return m_bCapabilitySeen; }
    bool IsSupported() const noexcept { return m_bSupported; }
    bool AreSupportedFeaturesCollected() const noexcept { return m_bFeaturesCollected; }
    // The features the device takes inside kdrv-print-kpif, by number.
    std::set<int> GetSupportedFeatures() const;

    // 1: false and unspecified; 2: true; 3: false.
    enum DefaultState { E_STATE_UNSPECIFIED = 1, E_STATE_TRUE = 2, E_STATE_FALSE = 3 };

private:
    void HandleChange(const FeatureChangeNotification& change);
    void CheckSupport();
    void CollectSupportedFeatures();
    void CheckDefault();
    void SetDefault(DefaultState state);
    void AddConstraintRules(const std::set<int>& features);
    void Register(bool reg, bool defaultOnly);

    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    bool m_bRegistered = false;
    bool m_bCapabilitySeen = false;
    bool m_bSupported = false;
    bool m_bFeaturesCollected = false;
    std::set<int> m_oRuledFeatures;
    std::set<int> m_oSupportedFeatures;
};
