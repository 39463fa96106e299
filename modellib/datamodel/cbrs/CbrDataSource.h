#pragma once
// CbrDataSource: the data source through which context-based restrictions
// enter the data model's own vocabulary. It declares the driver features
// that the restriction rules test ("operations", "kdrv-cbr-user-restricted",
// "kdrv-cbr-time-restricted") with their capabilities and defaults, keeps
// the web-link text for users that the last restrictions response carried
// and writes it into the current settings, and names the calling
// application as a value of "creator-name-pdl" so that application
// conditions can test it.
//
// The restrictions are advisory: both flags are true by default and a
// client may clear them, and the application is only the calling
// executable's name. The device enforces the restrictions.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class CbrDataSource : public DataSource, public IObserver {
public:
    // Longest calling-application name turned into a value (UTF-16 units).
    static constexpr size_t kMaxApplicationNameLength = 255;

    CbrDataSource() = default;
    ~CbrDataSource() override = default;

    // Keeps the interfaces (as RegisterForCurrentSettingsChanges does) and
    // registers nothing.
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    // The interfaces are kept from here already: a restrictions response
    // imported while an earlier data source integrates needs the calling
    // application's value before this source's own IntegrateSourceData.
    void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& integratorInterfaces) override
    {
        m_pIntegrator = &integratorInterfaces;
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    // Observes changes of "kdrv-cbr-user-restricted" in the current
    // settings for the life of the model (the data-model manager owns this
    // source and its observer managers together): the registration is not
    // withdrawn when the population ends.
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"CbrDataSource"); }

    // Keeps the text and whether it is specified; writes it into the
    // current settings once the feature services are known.
    void SetWebLinkUserRestrictions(const CKString& text, bool specified);
    const CKString& GetWebLinkUserRestrictions() const noexcept { return m_sWebLink; }
    bool IsWebLinkUserRestrictionsSpecified() const noexcept { return m_bWebLinkSpecified; }

    // The calling application as a value of "creator-name-pdl" (made when
    // it is new); "unknown-application" before the source data is
    // integrated or when the name is empty.
    ValueId GetCallingApplicationValue() const;

protected:
    // The calling application's file name without its extension.
    virtual CKString GetCallingApplicationName() const;

private:
    void WriteWebLinkText();

    DataModelObserverInterfaces* m_pObserverInterfaces = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    CKString m_sWebLink;
    bool m_bWebLinkSpecified = false;
    bool m_bRegistered = false;
};

// What the data-model manager creates among its own data sources.
std::unique_ptr<CbrDataSource> CreateCbrDataSource();
