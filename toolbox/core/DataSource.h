#pragma once
// DataSource: the base of everything that feeds the data model.
//
// The data-model manager drives every data source through these operations
// in two rounds: while the model is populated (provide further sources,
// register for source-data changes, keep the integrator interfaces for
// upgrade handling, integrate features, capabilities and constraints,
// unregister) and while the current settings are brought up to date
// (register for settings changes, keep the feature services, update the
// settings, unregister). IntegrateSourceData and UpdateCurrentSettings must
// be implemented; the other operations do nothing unless overridden (so a
// registration a data source makes is withdrawn only by the data source
// itself), and ExportSettings exports nothing and answers false.

#include <vector>

class DataModelObserverInterfaces;
class SourceDataIntegratorInterfaces;
class FeatureServices;
class AttributeBytesNameSpacesId;
class AttributeBytesRawList;

class DataSource {
public:
    virtual ~DataSource() = default;

    // Appends further data sources the manager should drive; adds none by default.
    virtual void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& dataSources) { (void)dataSources; }
    virtual void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) {
        (void)observerInterfaces;
    }
    virtual void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& integratorInterfaces) {
        (void)integratorInterfaces;
    }
    virtual void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) = 0;
    virtual void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) {
        (void)observerInterfaces;
    }
    virtual void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
        (void)observerInterfaces;
    }
    virtual void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& featureServices) {
        (void)featureServices;
    }
    virtual void UpdateCurrentSettings(FeatureServices& featureServices) = 0;
    virtual void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) {
        (void)observerInterfaces;
    }
    // Adds the source's settings of the name space to the list; true when it did.
    virtual bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) {
        (void)nameSpaceId;
        (void)rawList;
        return false;
    }
    virtual void Dump(bool verbose) const { (void)verbose; }

protected:
    DataSource() = default;
    DataSource(const DataSource&) = default;
    DataSource& operator=(const DataSource&) = default;
};
