#pragma once
// CbrList: the context-based restrictions of one import, one CbrInstance per
// item of the device's "context-based-restrictions" list that could be read,
// in the device's order. The device's save-folder restrictions (public and
// private save contexts, the save job type) are turned into the driver's
// saved-print job types after the list is read.
//
// Ownership: the list holds its instances as shared objects. Everything
// that refers to an instance after the list is built (the constraint
// definitions made from it, which the engine keeps across later imports)
// takes a share of it, so an instance lives as long as its last user, not
// only as long as the list that a later import replaces.

#include <cstdint>
#include <ctime>
#include <memory>
#include <vector>

#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/cbrs/CbrContext.h"
#include "modellib/datamodel/cbrs/CbrRestrictedFeature.h"

class CbrConstraintServices;
class DataModelObserverInterfaces;
class ProductStringLoader;
class Settings;
class SettingIdWithContext;

// One restriction: its context and what it restricts. It is also the
// message request of the constraints built from it (request value 0): two
// requests are equal when they are the same object and ordered by request
// value, then by address. The definitions built from an instance hold a
// share of it (CbrInstanceRequest), so CreateConstraints needs an instance
// owned by a std::shared_ptr.
class CbrInstance : public IConstraintMsgRequest, public std::enable_shared_from_this<CbrInstance> {
public:
    static constexpr int32_t kRequestValue = 0;

    CbrInstance() : IConstraintMsgRequest(kRequestValue) {}
    // Copies active, a copy of the context (its windows stay shared) and a
    // copy of the restricted-feature list (its records stay shared).
    CbrInstance(const CbrInstance& other);
    CbrInstance& operator=(const CbrInstance& other);
    ~CbrInstance() override = default;

    // Reads the context and the restricted features of one item; false when
    // either is invalid (an inactive context still loads).
    bool Load(const SettingIdWithContext& item, const Settings& settings, const ValueId& callingApplication,
              int32_t deviceClockOffset, const struct tm& now);

    bool IsActive() const noexcept { return m_bActive; }
    int32_t GetRequestValue() const noexcept { return kRequestValue; }
    const CbrContext* GetContext() const noexcept { return m_pContext.get(); }
    const CbrRestrictedFeatureList* GetRestrictedFeatures() const noexcept { return m_pRestricted.get(); }
    CbrRestrictedFeatureList* GetRestrictedFeatures() noexcept { return m_pRestricted.get(); }
    // The feature of the first restricted feature (the wildcard feature when none).
    FeatureId GetFeature() const;

    bool IsEqual(const IConstraintMsgRequest& other) const override;
    bool LessThan(const IConstraintMsgRequest& other) const override;
    void Dump(bool) const override {}

    // Builds the constraint definitions of this restriction, in passes (the
    // colour restriction adds a second rule on the colour adjustment, a tray
    // restriction rules for the separator pages, the user-interface trays and
    // the covers) and hands them to the services; an inactive instance
    // builds nothing. A dry run builds the conditions only: it adds no
    // definition and sends no event. Answers the number of definitions built
    // (added, unless a dry run). ExceptionApplicationFailure when the
    // instance is not owned by a std::shared_ptr.
    int32_t CreateConstraints(CbrConstraintServices& services, DataModelObserverInterfaces* observerInterfaces,
                              bool dryRun);

private:
    bool m_bActive = true;
    std::unique_ptr<CbrContext> m_pContext;
    std::unique_ptr<CbrRestrictedFeatureList> m_pRestricted;
};

// The instances of one report line: those whose features have the same
// display text.
struct CbrFeatureGroup {
    FeatureId feature;
    std::vector<std::shared_ptr<CbrInstance>> instances;
};

class CbrList {
public:
    using InstancePtr = std::shared_ptr<CbrInstance>;

    // job types the save-folder restrictions become
    static constexpr int32_t kPersonalSavedPrint = 7898;
    static constexpr int32_t kSavedPrint = 7900;

    // The restrictions below root (normally the empty root context) of the
    // restrictions settings; items that cannot be loaded are skipped.
    static std::shared_ptr<CbrList> Build(const SettingIdWithContext& root, const Settings& settings,
                                          int32_t deviceClockOffset, const ValueId& callingApplication,
                                          const struct tm& now);

    size_t GetSize() const noexcept { return m_aInstances.size(); }
    // ExceptionIndexOutOfBounds for an index not below the size.
    const InstancePtr& GetCbrInstance(size_t index) const;
    const std::vector<InstancePtr>& GetInstances() const noexcept { return m_aInstances; }
    void Append(InstancePtr instance) { m_aInstances.push_back(std::move(instance)); }

    // Groups the instances by the display text of their features, in list
    // order; each group holds copies of its instances.
    void GroupByFeatureText(const ProductStringLoader& strings, std::vector<CbrFeatureGroup>& out) const;

private:
    void ConvertSaveRestrictions();

    std::vector<InstancePtr> m_aInstances;
};
