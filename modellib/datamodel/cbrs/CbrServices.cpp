// The restriction services (see CbrServices.h).

#include "modellib/datamodel/cbrs/CbrServices.h"

#include <algorithm>

#include "modellib/datamodel/DriverVersionAttributes.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/IAttributeFilterCreator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/cbrs/CbrConstraintServices.h"
#include "modellib/datamodel/cbrs/CbrDataSource.h"
#include "modellib/datamodel/cbrs/CbrTranslator.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KDateTime.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace {

// Makes a path of a single feature. Import uses it both to register the observer and to look up a
// value, so one feature number names the same place in each.
FeatureIdWithContext At(tagFeatureEnum feature)
{
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(feature));
    return path;
}

// Withdraws the upgrade-observer registration of one import, also when the
// import throws.
class UpgradeObservation {
public:
    // Registers in the constructor body, after both references are bound. Neither object is owned,
    // so the services and the observer must outlive this one.
    UpgradeObservation(TranslatorUpgradeServices& services, IObserver& observer)
        : m_rServices(services), m_rObserver(observer)
    {
        m_rServices.RegisterUpgradeObserver(m_rObserver, SettingsInstanceId(SETTINGS_CBRS),
                                            At(FEATURE_CONTEXT_BASED_RESTRICTIONS), OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
    ~UpgradeObservation()
    {
        // The instance, path and priority repeat those of the constructor; a change to one call
        // has to be made in the other as well.
        m_rServices.UnregisterUpgradeObserver(m_rObserver, SettingsInstanceId(SETTINGS_CBRS),
                                              At(FEATURE_CONTEXT_BASED_RESTRICTIONS),
                                              OBSERVER_PRIORITY_FEATURE_DEFAULT);
    }
    // A copy would withdraw the same registration a second time when it is destroyed.
    UpgradeObservation(const UpgradeObservation&) = delete;
    UpgradeObservation& operator=(const UpgradeObservation&) = delete;

private:
    TranslatorUpgradeServices& m_rServices;
    IObserver& m_rObserver;
};

}  // namespace

// The members are initialised in the order of their declaration in the class. m_oSettings must
// stay below the references and m_oObserverManager, because CreateCbrSpecificSettings() already
// uses them. m_pList starts as an empty list, never null, since GetCbrList() dereferences it
// without a test.
CbrServices::CbrServices(CbrDataSource& dataSource, IConstraintsIntegratorMkII& integrator,
                         EventObserverManager& events, IAttributeFilterCreator& filterCreator,
                         const FeaturePolicies& featurePolicies, DataModelObserverInterfaces& observerInterfaces,
                         TranslatorUpgradeServices& upgradeServices, ProductStringLoader& strings)
    : m_rDataSource(dataSource),
      m_rIntegrator(integrator),
      m_rEvents(events),
      m_rFilterCreator(filterCreator),
      m_rObserverInterfaces(observerInterfaces),
      m_rFeaturePolicies(featurePolicies),
      m_rUpgradeServices(upgradeServices),
      m_rStrings(strings),
      m_oObserverManager(CKString(u"CbrFeatureChangeObserverManager")),
      m_oConstructionTime(KDateTime::GetTickCount()),
      m_oSettings(CreateCbrSpecificSettings()),
      m_pList(std::make_shared<CbrList>())
{
}

// Defined here because the header only forward-declares CbrConstraintServices, and the unique_ptr
// needs the complete type to delete it.
CbrServices::~CbrServices() = default;

// Runs while the constructor is still initialising members, so it may use only those declared
// before m_oSettings.
Settings CbrServices::CreateCbrSpecificSettings()
{
    const SettingsContext context(SettingsInstanceId(SETTINGS_CBRS), m_oObserverManager, m_rEvents, &m_rFilterCreator,
                                  nullptr, nullptr, &m_rFeaturePolicies, &m_rUpgradeServices, true,
                                  IOECONTEXT_EXCLUSIVE, true, false, 1);
    return Settings(context);
}

std::unique_ptr<CbrTranslator> CbrServices::CreateCbrTranslator(Settings& settings)
{
    // Each translator gets a new filter of its own, which is moved into it.
    std::unique_ptr<AttributeFilter> filter =
        m_rFilterCreator.CreateAttributeFilter(FPE_CBR_FEATURES, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
    return std::make_unique<CbrTranslator>(std::move(filter), m_rFilterCreator, m_rFeaturePolicies, m_rUpgradeServices,
                                           settings);
}

CbrConstraintServices& CbrServices::GetCbrConstraintServices()
{
    // Made at the first call and kept from then on. An import asks for it only after its list was
    // accepted, so a refused response does not create it.
    if (!m_pConstraintServices)
        m_pConstraintServices = std::make_unique<CbrConstraintServices>(m_rIntegrator, this);
    return *m_pConstraintServices;
}

// The creation time does not come back from the translator: it arrives through
// ProcessNotification() while the translator runs. Hence the order here: translate with the
// observer registered, then work out the clock offset, then build the list with that offset, and
// only then offer rules.
void CbrServices::ImportCbrXmlData(const ByteBuffer& response)
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_IMPORT_CBR_XML_DATA, __FILE__,
                                                               u"CbrServices::ImportCbrXmlData", __LINE__, false,
                                                               CKString()));
    std::unique_ptr<CbrTranslator> translator = CreateCbrTranslator(m_oSettings);
    // The three results describe one import and are cleared before parsing. m_iDefinitionsOffered
    // is left out on purpose of its meaning: it counts over all imports.
    m_bLastImportFailed = false;
    m_uLastParseCode = 0;
    m_nLastRefusedRestrictions = 0;
    {
        // The inner block ends the registration before the list is built. Any other exception
        // leaves through this block too; the list and the offset then remain those of the previous
        // import.
        UpgradeObservation observation(m_rUpgradeServices, *this);
        try {
            translator->ImportFromBuffer(response, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                         AttributeTranslator::E_ACTION_REPLACE);
        } catch (const KpifParseException& e) {
            // Kept as far as it was read: the restrictions read before the
            // fault still apply.
            m_bLastImportFailed = true;
            m_uLastParseCode = e.GetParseCode();
            DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDataModel,
                                              u"context-based restrictions response failed to parse (code %d); "
                                              u"keeping what was read",
                                              static_cast<int>(e.GetParseCode()));
        }
    }

    CKString webLink;
    // A link counts as specified only when the settings report it and its text is not empty. The
    // data source is called in either case, so a response without a link replaces the link of an
    // earlier one.
    const bool specified = m_oSettings.GetStringValue(At(FEATURE_WEB_LINK_USER_RESTRICTIONS), webLink) == 1 &&
                           !webLink.IsEmpty();
    m_rDataSource.SetWebLinkUserRestrictions(webLink, specified);
    // The settings already hold the new response here, but GetCbrList() still returns the previous
    // list.
    m_oObserverManager.NotifyObservers();

    // Before any response carried its creation time the clocks count as equal.
    m_iLastOffset = m_bHasDeviceTime ? GetRoundedDeviceTimeDelta(m_oDeviceTime.GetDeltaInSecondsBetweenTwoClocks(UtcTime()))
                                     : 0;
    // The pointer is replaced, not the list behind it, so whoever shares instances of the old list
    // keeps them. The time handed over is the stored one, which an import does not refresh;
    // SetCurrentTime() has to come first if another time is to be tested.
    m_pList = CbrList::Build(FeatureIdWithContext(), m_oSettings, m_iLastOffset,
                             m_rDataSource.GetCallingApplicationValue(), m_oConstructionTime);
    // The limit itself is accepted: 2000 restrictions pass, 2001 are refused. The test comes
    // before any constraint is created, because rules already offered are not taken back here.
    if (m_pList->GetSize() > kMaximumRestrictions) {
        // More than any device holds: refused as a whole, no rule made.
        DebugMessageManager::OutputFormat(DebugMessageCategoryHelper::kDataModel,
                                          u"context-based restrictions response refused: %d restrictions, at most %d",
                                          static_cast<int>(m_pList->GetSize()), static_cast<int>(kMaximumRestrictions));
        m_bLastImportFailed = true;
        // Replaces the code of a parse failure in the same import; the count set next tells the
        // two cases apart.
        m_uLastParseCode = kParseCodeTooManyRestrictions;
        // Has to be read before the list is replaced below.
        m_nLastRefusedRestrictions = m_pList->GetSize();
        // An empty list instead of null, for the callers that dereference it. Only the list is
        // emptied: the settings, the web link and the clock offset keep what this response
        // brought.
        m_pList = std::make_shared<CbrList>();
        return;
    }
    CbrConstraintServices& services = GetCbrConstraintServices();
    // The counts add up over imports: 3 rules from one import and 2 from the next give 5.
    for (const CbrList::InstancePtr& instance : m_pList->GetInstances())
        m_iDefinitionsOffered += instance->CreateConstraints(services, &m_rObserverInterfaces, false);
}

// Picks out of a bundle the changes that concern the restrictions feature and takes the response's
// creation time from the upgrade services; the notification itself carries no time that is read
// here.
void CbrServices::ProcessNotification(const INotification& notification, unsigned)
{
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (bundle == nullptr)
        return;
    for (const auto& entry : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get());
        if (change == nullptr)
            continue;
        const SettingIdWithContext& setting = change->GetSettingIdWithContext();
        // The order of the tests matters: the number of entries is checked before entry 0 is read,
        // and its type before the cast to FeatureId.
        if (setting.GetAttributeIdType() != AttributeId::E_FEATURE_ID ||
            setting.GetNumberOfEntries() == 0 ||
            setting.GetEntry(0).GetAttributeIdType() != AttributeId::E_FEATURE_ID ||
            static_cast<const FeatureId&>(setting.GetEntry(0)).GetFeatureEnum() != FEATURE_CONTEXT_BASED_RESTRICTIONS)
            continue;
        SharedPtr<DriverVersionAttributes> version = m_rUpgradeServices.GetSharedSourceDriverVersionAttributes();
        // Leaves the whole loop, since a further entry would ask the same service again.
        if (!version)
            return;
        bool present = false;
        const UtcTime created = version->GetDateTimeAtCreation(present);
        // Without a creation time the earlier device time stays, and the next offset is worked out
        // from it. The flag is not reset by a later import.
        if (present) {
            m_oDeviceTime = created;
            m_bHasDeviceTime = true;
        }
    }
}

// ---- texts ------------------------------------------------------------------------

CKString CbrServices::GetRestrictedValuesDescription(const CbrDescriptions::InstanceList& list) const
{
    return CbrDescriptions::GetRestrictedValuesDescription(list, m_rStrings);
}

CKString CbrServices::GetApplicationContextDescription(const CbrDescriptions::InstanceList& list) const
{
    return CbrDescriptions::GetApplicationContextDescription(list, m_rStrings);
}

CKString CbrServices::GetDateTimeContextDescription(const CbrDescriptions::InstanceList& list) const
{
    return CbrDescriptions::GetDateTimeContextDescription(list, m_rStrings);
}

CKString CbrServices::GetCbrDescriptionForSingleFeature(const CbrDescriptions::InstanceList& list,
                                                        bool testActivity) const
{
    return CbrDescriptions::GetCbrDescriptionForSingleFeature(list, m_rStrings, testActivity);
}

void CbrServices::GetCbrReportForUi(std::vector<std::pair<CKString, CKString>>& out) const
{
    // Reports on the current list, which is empty after a refused response.
    CbrDescriptions::GetCbrReportForUi(*m_pList, m_rStrings, out);
}

// Works in three steps: collects the instances behind the requests, adds related restrictions of
// the current list, then describes them together. The added ones let the user see every context in
// which the same features are restricted, not just the one that triggered the message.
CKString CbrServices::GenerateMessage(const std::vector<SharedPtr<IConstraintMsgRequest>>& requests)
{
    // The restrictions the requests stand for (requests of other kinds are
    // not ours).
    CbrDescriptions::InstanceList work;
    for (const SharedPtr<IConstraintMsgRequest>& request : requests) {
        // The kind is tested first; the casts then tell a request that holds an instance from an
        // instance that is itself the request.
        if (!request || request->GetKind() != CbrInstance::kRequestValue)
            continue;
        if (const auto* held = dynamic_cast<const CbrInstanceRequest*>(request.get()))
            work.push_back(std::const_pointer_cast<CbrInstance>(held->GetInstance()));
        else if (const auto* instance = dynamic_cast<const CbrInstance*>(request.get()))
            if (std::shared_ptr<const CbrInstance> shared = instance->weak_from_this().lock())
                work.push_back(std::const_pointer_cast<CbrInstance>(shared));
    }
    if (work.empty())
        return CKString();

    // Restrictions of the current list that restrict the same features of a
    // feature with the same display text join, once per context.
    for (size_t i = 0; i < work.size(); ++i) {
        // Entries appended below are visited as well. This is why the outer loop counts by index
        // and reads the size anew: push_back may move the vector's elements.
        const CKString text = m_rStrings.GetStringForFeature(work[i]->GetFeature().GetFeatureEnum());
        for (const CbrList::InstancePtr& candidate : m_pList->GetInstances()) {
            // Compares the texts and not the feature numbers, so two features shown under one name
            // are explained together.
            if (m_rStrings.GetStringForFeature(candidate->GetFeature().GetFeatureEnum()).Compare(text) != 0)
                continue;
            const CbrRestrictedFeatureList* restricted = candidate->GetRestrictedFeatures();
            if (restricted == nullptr)
                continue;
            bool matches = false, duplicate = false;
            // Looks at all collected entries, not only work[i]. Two restrictions with equal
            // records but different contexts both stay; one whose records and context equal those
            // of an entry is left out as a duplicate.
            for (const auto& entry : work) {
                const CbrRestrictedFeatureList* other = entry->GetRestrictedFeatures();
                if (other == nullptr || !other->IsSetEqual(*restricted))
                    continue;
                matches = true;
                if (entry->GetContext() && candidate->GetContext() && *entry->GetContext() == *candidate->GetContext())
                    duplicate = true;
            }
            // The append waits until the loop over work has ended, because it would invalidate
            // that loop's iterators.
            if (matches && !duplicate)
                work.push_back(candidate);
        }
    }
    return GetCbrDescriptionForSingleFeature(work, true);
}

bool CbrServices::IsEqual(const IConstraintMsgGenerator& other) const
{
    const auto* services = dynamic_cast<const CbrServices*>(&other);
    // Two generators are equal only when they are the same object.
    return services != nullptr && services->GetMessageType() == GetMessageType() && services == this;
}

bool CbrServices::LessThan(const IConstraintMsgGenerator& other) const
{
    const auto* services = dynamic_cast<const CbrServices*>(&other);
    // For a generator of another class both sides are compared as IConstraintMsgGenerator
    // pointers, since this class has two bases and their addresses can differ.
    if (services == nullptr)
        return std::less<const void*>()(static_cast<const IConstraintMsgGenerator*>(this), &other);
    if (services->GetMessageType() != GetMessageType())
        return GetMessageType() < services->GetMessageType();
    // std::less orders unrelated addresses consistently, which the plain operator does not
    // promise. Neither side is less exactly when IsEqual() is true.
    return std::less<const CbrServices*>()(this, services);
}
