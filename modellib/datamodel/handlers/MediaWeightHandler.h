#pragma once
// MediaWeightHandler: keeps media-weight-metric (grams per square metre)
// and the option kdrv-media-weight-option beside it in step in every
// context of a media collection.
//
// Outside weight-class mode each weight has a run-time option value named
// after it (displayed with text 1687); the capabilities cap the count and
// length of such names, and a refused weight leaves the option as it is.
// On the products "JID", "JDU" and "JIDU" without the productivity pack the
// option has three weight classes instead (weight-light, weight-medium,
// weight-heavy, set to 75, 100 and 199, holding 52-84, 85-105 and 106-200):
// a weight becomes its class's set weight, a weight outside every class the
// defaults. The display texts of the classes are made from each class's
// text with the class's bounds every time the bounds are installed (never
// from an earlier result), by positional substitution only.
//
// THREADING: the thread that owns the data model.

#include <memory>
#include <set>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class FeatureServices;
class ICapabilitiesIntegrator;
class ProductStringLoader;

class MediaWeightHandler : public DataSource, public IObserver {
public:
    explicit MediaWeightHandler(ProductStringLoader* loader) : m_pLoader(loader) {}

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integratorInterfaces) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override { m_pFeatureServices = &featureServices; }
    void Dump(bool) const override {}
    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"MediaWeightHandler"); }

    // The run-time option value of a weight (5001 when the capabilities
    // refuse a new one).
    ValueId CreateWeightValue(int weight);
    int GetWeightOfOption(const ValueId& option) const;
    void CollectListItemContexts(const std::vector<FeatureIdWithContext>& contexts,
                                 std::vector<FeatureIdWithContext>& out) const;
    bool IsWeightClassMode() const noexcept { return m_pWeightClassMode != nullptr && *m_pWeightClassMode; }
    // The display text of a weight class for its bounds.
    static CKString ClassDisplayText(DataModelIds::tagValueEnum weightClass, int lower, int upper);

private:
    void ProcessWeightOrOption(std::set<FeatureIdWithContext>& pending, const FeatureIdWithContext& path);
    void ProcessProductUid();

    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    std::unique_ptr<bool> m_pWeightClassMode;
    ProductStringLoader* m_pLoader;
};

// The manager's way of making one.
std::unique_ptr<MediaWeightHandler> CreateMediaWeightHandler(ProductStringLoader* loader);
