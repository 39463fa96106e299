#include "modellib/datamodel/manager/DefaultSettings.h"

#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/SettingsImporter.h"
#include "modellib/datamodel/SupportedFeatureNotificationManager.h"
#include "modellib/datamodel/manager/AttributeBytesListTranslator.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "toolbox/core/ExecutionContext.h"

using namespace DataModelIds;

// The stores are made in the body because MakeSettings reads the members set in the initializer
// list. The standard store starts with the active mark, which has to agree with the initial value
// of m_eActive. Only the standard and overridden stores get a default values provider.
DefaultSettings::DefaultSettings(DataModelFeatureServices& services, const FeaturePolicies& policies,
                                 FeatureChangeObserverManager& featureChangeManager,
                                 EventObserverManager& eventManager)
    : m_pFeatureServices(&services), m_rPolicies(policies), m_rFeatureChangeManager(featureChangeManager),
      m_rEventManager(eventManager)
{
    m_pStandard = MakeSettings(SettingsInstanceId(SETTINGS_DEFAULT), true, DEFAULT_SETTINGS_STANDARD, true);
    m_pOverridden = MakeSettings(SettingsInstanceId(SETTINGS_DEFAULT), true, DEFAULT_SETTINGS_OVERRIDDEN, false);
    m_pSupplemental =
        MakeSettings(SettingsInstanceId(SETTINGS_SUPPLEMENTAL_DEFAULT), false, DEFAULT_SETTINGS_SUPPLEMENTAL, false);
    m_pPrinter = MakeSettings(SettingsInstanceId(SETTINGS_PRINTER_DEFAULT), false, DEFAULT_SETTINGS_PRINTER, false);
}

// Releases the stores in reverse order of creation, whatever the order in which the members are
// declared.
DefaultSettings::~DefaultSettings()
{
    m_pPrinter.reset();
    m_pSupplemental.reset();
    m_pOverridden.reset();
    m_pStandard.reset();
}

// Builds one store with its own context. instance is the id the store is known by, and standard
// and overridden share SETTINGS_DEFAULT; kind and activeMark are what tell those two apart.
std::unique_ptr<Settings> DefaultSettings::MakeSettings(const SettingsInstanceId& instance, bool withProvider,
                                                        int32_t kind, bool activeMark)
{
    const SettingsContext context(instance, m_rFeatureChangeManager, m_rEventManager, m_pFeatureServices, nullptr,
                                  withProvider ? static_cast<IDefaultValuesProvider*>(m_pFeatureServices) : nullptr,
                                  &m_rPolicies, &m_pFeatureServices->GetUpgradeServicesRef(), false,
                                  IOECONTEXT_EXCLUSIVE, true, activeMark, kind);
    return std::make_unique<Settings>(context);
}

CKString DefaultSettings::GetDefaultsKindName(DefaultSettingsEnum kind)
{
    switch (kind) {
    case DEFAULT_SETTINGS_ACTIVE:
        return CKString(u"DEFAULT_SETTINGS_ACTIVE");
    case DEFAULT_SETTINGS_STANDARD:
        return CKString(u"DEFAULT_SETTINGS_STANDARD");
    case DEFAULT_SETTINGS_OVERRIDDEN:
        return CKString(u"DEFAULT_SETTINGS_OVERRIDDEN");
    case DEFAULT_SETTINGS_SUPPLEMENTAL:
        return CKString(u"DEFAULT_SETTINGS_SUPPLEMENTAL");
    case DEFAULT_SETTINGS_PRINTER:
        return CKString(u"DEFAULT_SETTINGS_PRINTER");
    }
    // Reached for numbers outside the enum, for instance after a cast, since each listed kind
    // returns above.
    return CKString(u"UNKNOWN!");
}

// The one place where a kind becomes a store. It is const yet returns a modifiable reference,
// which the owning pointers allow, so both GetSettings overloads can share it. The standard kind
// and any unknown number end at the standard store.
Settings& DefaultSettings::SettingsOfKind(DefaultSettingsEnum kind) const
{
    switch (kind) {
    case DEFAULT_SETTINGS_ACTIVE:
        return m_eActive == DEFAULT_SETTINGS_OVERRIDDEN ? *m_pOverridden : *m_pStandard;
    case DEFAULT_SETTINGS_OVERRIDDEN:
        return *m_pOverridden;
    case DEFAULT_SETTINGS_SUPPLEMENTAL:
        return *m_pSupplemental;
    case DEFAULT_SETTINGS_PRINTER:
        return *m_pPrinter;
    case DEFAULT_SETTINGS_STANDARD:
        break;
    }
    return *m_pStandard;
}

const Settings& DefaultSettings::GetSettings(DefaultSettingsEnum kind) const
{
    return SettingsOfKind(kind);
}

Settings& DefaultSettings::GetSettings(DefaultSettingsEnum kind)
{
    return SettingsOfKind(kind);
}

ListOfFeaturesRef DefaultSettings::GetDefaultSettings(DefaultSettingsEnum kind)
{
    return m_pFeatureServices->GetFeaturesFromSettings(GetSettings(kind));
}

// ---- switching the active defaults ---------------------------------------------------

bool DefaultSettings::SelectActiveDefaults(DefaultSettingsEnum kind)
{
    // Only standard and overridden can be active. Returning false for the kind already active lets
    // SetActiveDefaults skip the follow-up work when nothing changed.
    if ((kind != DEFAULT_SETTINGS_STANDARD && kind != DEFAULT_SETTINGS_OVERRIDDEN) || kind == m_eActive)
        return false;
    // The old store and its notification manager are fetched before m_eActive changes; afterwards
    // the old store could no longer be found through m_eActive.
    Settings& previous = SettingsOfKind(m_eActive);
    SupportedFeatureNotificationManager* attached =
        previous.GetSettingsContext().GetSupportedFeatureNotificationManager();
    // The mark is cleared on the old store before it is set on the new one, so the two are not
    // marked at the same time.
    previous.GetSettingsContext().SetActiveDefaultsMark(false);
    m_eActive = kind;
    SettingsOfKind(kind).GetSettingsContext().SetActiveDefaultsMark(true);
    // SETTINGS_DEFAULT now resolves to the new active defaults.
    if (attached)
        attached->AttachToSettings(SettingsInstanceId(SETTINGS_DEFAULT));
    return true;
}

// The unnamed flag has no effect here. The merge is considered only after a real switch.
void DefaultSettings::SetActiveDefaults(DefaultSettingsEnum kind, bool)
{
    if (SelectActiveDefaults(kind))
        PostProcessActiveDefaultsChange();
}

// Opens the gate for the merge and tries it at once, which catches up on a switch to the
// overridden defaults made while the data was still loading.
void DefaultSettings::SetSourceDataIntegrated()
{
    m_bIntegrated = true;
    PostProcessActiveDefaultsChange();
}

void DefaultSettings::PostProcessActiveDefaultsChange()
{
    // The merge needs integrated data and active overridden defaults, and it runs once: switching
    // to standard and back does not repeat it. With FPE_ALL_FEATURES no feature lies outside the
    // participation, so there is nothing to fill in.
    if (!m_bIntegrated || m_eActive != DEFAULT_SETTINGS_OVERRIDDEN || m_bOverriddenMerged ||
        m_eOverriddenParticipation == FPE_ALL_FEATURES)
        return;
    ExecutionContextLifetime context(new BasicExecutionContext(
        ECIE_MERGE_FACTORY_DEFAULTS_INTO_OVERRIDDEN_DEFAULTS, __FILE__,
        u"DefaultSettings::PostProcessActiveDefaultsChange", __LINE__, false, CKString()));
    // The features outside the overridden participation take the factory values.
    std::unique_ptr<AttributeFilter> filter =
        m_pFeatureServices->CreateAttributeFilter(m_eOverriddenParticipation, IOECONTEXT_EXCLUSIVE, IOEFE_EXCLUSIVE);
    SettingsImporter importer(std::move(filter), *m_pOverridden);
    importer.ImportSettings(*m_pStandard, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                            AttributeTranslator::E_ACTION_REPLACE, false);
    // Set after the import, so an exception leaves it false and a later call tries again.
    m_bOverriddenMerged = true;
}

// Makes the overridden defaults active and fills them from the list. When they are already active
// the call does nothing, so a second list does not replace the first.
void DefaultSettings::ImportOverriddenDefaults(FeaturesParticipatingInFormatEnum participation,
                                               const AttributeBytesList& list)
{
    if (m_eActive == DEFAULT_SETTINGS_OVERRIDDEN)
        return;
    // SelectActiveDefaults is called directly because SetActiveDefaults could run the merge at
    // once, before the participation is recorded and the list imported. The merge belongs at the
    // end, where it fills the features the list does not cover.
    SelectActiveDefaults(DEFAULT_SETTINGS_OVERRIDDEN);
    m_eOverriddenParticipation = participation;
    std::unique_ptr<AttributeBytesListTranslator> translator =
        m_pFeatureServices->GetAttributeBytesListTranslatorForDefaultSettings(participation,
                                                                              DEFAULT_SETTINGS_OVERRIDDEN);
    translator->ImportSettings(list, AttributeTranslator::E_INTERNAL_DATA_CURRENT_VERSION,
                               AttributeTranslator::E_ACTION_REPLACE);
    PostProcessActiveDefaultsChange();
}

// Same sequence as ImportOverriddenDefaults, with the current settings as the source of the
// values. It also does nothing when the overridden defaults are already active.
void DefaultSettings::MakeCurrentSettingsTheActiveDefaults(FeaturesParticipatingInFormatEnum participation)
{
    if (m_eActive == DEFAULT_SETTINGS_OVERRIDDEN)
        return;
    SelectActiveDefaults(DEFAULT_SETTINGS_OVERRIDDEN);
    {
        ExecutionContextLifetime context(new BasicExecutionContext(
            ECIE_ASSIGN_CURRENT_SETTINGS_TO_OVERRIDDEN_DEFAULTS, __FILE__,
            u"DefaultSettings::MakeCurrentSettingsTheActiveDefaults", __LINE__, false, CKString()));
        m_eOverriddenParticipation = participation;
        // The inclusive modes take the features in the participation; the merge later uses the
        // exclusive modes with the same participation and supplies the remaining ones.
        m_pFeatureServices->AssignCurrentSettingsToThisSettings(*m_pOverridden, participation, IOECONTEXT_INCLUSIVE,
                                                                IOEFE_INCLUSIVE);
    }
    PostProcessActiveDefaultsChange();
}

// Copies a default from one setting to another inside each store separately, so every store keeps
// its own value. The printer defaults are not touched.
void DefaultSettings::CopySettingValue(const SettingIdWithContext& from, const SettingIdWithContext& to)
{
    std::vector<Settings*> stores{&SettingsOfKind(DEFAULT_SETTINGS_ACTIVE)};
    // Avoids listing the standard store twice. With overridden active the list is overridden,
    // standard, supplemental; with standard active it is standard, supplemental.
    if (m_eActive != DEFAULT_SETTINGS_STANDARD)
        stores.push_back(m_pStandard.get());
    stores.push_back(m_pSupplemental.get());

    // The same for the corresponding context features, when both have one.
    std::unique_ptr<FeatureIdWithContext> fromContext;
    std::unique_ptr<FeatureIdWithContext> toContext;
    if (from.GetAttributeIdType() == AttributeId::E_FEATURE_ID && !from.IsFeatJob() &&
        to.GetAttributeIdType() == AttributeId::E_FEATURE_ID && !to.IsFeatJob()) {
        const FeatureIdWithContext a(from);
        const FeatureIdWithContext b(to);
        std::unique_ptr<FeatureId> ca = a.GetFeatureId().TryToGetCorrespondingContextFeature();
        std::unique_ptr<FeatureId> cb = b.GetFeatureId().TryToGetCorrespondingContextFeature();
        // Both context ids are set or neither is, which is why the loop below tests only
        // fromContext.
        if (ca && cb) {
            fromContext = std::make_unique<FeatureIdWithContext>(a);
            fromContext->SetFeatureId(*ca);
            toContext = std::make_unique<FeatureIdWithContext>(b);
            toContext->SetFeatureId(*cb);
        }
    }
    for (Settings* store : stores) {
        // A store with no specified source value is left alone, and its target value is not
        // cleared.
        if (store->IsSpecified(from))
            store->CopyValue(from, to);
        if (fromContext && store->IsSpecified(*fromContext))
            store->CopyValue(*fromContext, *toContext);
    }
    // Notifies once after all stores are done, so observers do not see a copy made in some stores
    // only.
    m_pFeatureServices->NotifyObservers();
}

// ---- looking defaults up ---------------------------------------------------------------

namespace {

// Returns a copy the caller may change, or null when the store has no entry. An entry that is
// present but unspecified is returned with its flag cleared, so callers need only look at the
// value.
std::unique_ptr<AttributeValue> CopyOf(const Settings& settings, const SettingIdWithContext& setting)
{
    // A store that holds nothing holds no default (most kinds of defaults
    // stay empty): no walk into it.
    if (settings.GetRootListOfAttributes().IsEmpty())
        return nullptr;
    int code = Settings::E_ABSENT;
    std::unique_ptr<AttributeValue> value = settings.GetAttributeValueCopy(setting, code);
    if (code == Settings::E_ABSENT || !value)
        return nullptr;
    if (code == Settings::E_PRESENT_BUT_UNSPECIFIED)
        value->SetIsSpecified(false);
    return value;
}

} // namespace

// Looks up one exact context, in the order active, standard, supplemental, printer. A null result
// leaves foundIn unchanged. With overridden active and holding an unspecified entry while standard
// holds a specified 5, the result is 5, flagged unspecified and found in standard. If overridden
// has no entry at all, the same 5 comes back still specified.
std::unique_ptr<AttributeValue> DefaultSettings::FindDefaultValue(const SettingIdWithContext& setting,
                                                                  DefaultSettingsEnum& foundIn) const
{
    std::unique_ptr<AttributeValue> candidate = CopyOf(SettingsOfKind(DEFAULT_SETTINGS_ACTIVE), setting);
    if (candidate) {
        foundIn = m_eActive;
        if (candidate->IsSpecified())
            return candidate;
    }
    if (m_eActive != DEFAULT_SETTINGS_STANDARD) {
        if (std::unique_ptr<AttributeValue> standard = CopyOf(*m_pStandard, setting)) {
            if (!candidate) {
                candidate = std::move(standard);
                foundIn = DEFAULT_SETTINGS_STANDARD;
            } else if (!candidate->IsSpecified() && standard->IsSpecified()) {
                // The factory value, but as a fallback: reported unspecified.
                candidate = std::move(standard);
                candidate->SetIsSpecified(false);
                foundIn = DEFAULT_SETTINGS_STANDARD;
            }
        }
    }
    // These stores are asked only when neither active nor standard has an entry, even an
    // unspecified one. Their values are always reported unspecified.
    if (!candidate) {
        if ((candidate = CopyOf(*m_pSupplemental, setting))) {
            foundIn = DEFAULT_SETTINGS_SUPPLEMENTAL;
            candidate->SetIsSpecified(false);
        } else if ((candidate = CopyOf(*m_pPrinter, setting))) {
            foundIn = DEFAULT_SETTINGS_PRINTER;
            candidate->SetIsSpecified(false);
        }
    }
    return candidate;
}

// Finds the default that applies to a feature, with the store and the context it came from. When
// null is returned, foundIn and foundAt are left as the caller passed them.
std::unique_ptr<AttributeValue> DefaultSettings::GetDefaultAttributeValue(
    const FeatureIdWithContext& feature, DefaultSettingsEnum& foundIn,
    std::unique_ptr<FeatureIdWithContext>& foundAt) const
{
    if (feature.IsFeatJob())
        return nullptr;
    // The walk: the feature itself, its more general contexts made from the
    // whole context (the exact phase), then the rest, ending with the
    // feature alone. The steps are visited where they are held (no copy of
    // the walk), and the walk is made only when the feature's own default
    // does not decide.
    const FeatureId& id = feature.GetFeatureId();
    // For a list of values whose items are lists of attributes, asked for without an item id, the
    // more general contexts of the second phase are not consulted.
    const bool stopAfterExact = id.GetUniqueSyntax() == AttributeValueKinds::AVTE_LISTOFVALUES &&
                                id.GetSyntax() == AttributeValueKinds::AVTE_LISTOFATTRIBUTES &&
                                !feature.ContainsListOfValuesItemId();

    std::unique_ptr<AttributeValue> best;
    DefaultSettingsEnum bestKind = DEFAULT_SETTINGS_ACTIVE;
    const FeatureIdWithContext* bestAt = nullptr;
    // Sets both output parameters together with the result. foundAt receives its own copy of the
    // context, so it stays valid after the walker is gone.
    const auto take = [&](std::unique_ptr<AttributeValue> value, DefaultSettingsEnum kind,
                          const FeatureIdWithContext& at, bool reportUnspecified) {
        if (reportUnspecified)
            value->SetIsSpecified(false);
        foundIn = kind;
        foundAt = std::make_unique<FeatureIdWithContext>(at);
        return value;
    };

    bool exactPhase = true;
    std::unique_ptr<AttributeValue> answer;
    // One step of the walk: true when it ends the walk with answer (which
    // may be null).
    const auto visit = [&](const FeatureIdWithContext& context, bool exact) {
        // The first inexact step closes the exact phase for good, so the exact steps have to come
        // first in the walk. A fallback held until then wins over everything more general.
        if (exactPhase && !exact) {
            exactPhase = false;
            if (best) {
                answer = take(std::move(best), bestKind, *bestAt, false);
                return true;
            }
            // Ends the walk with answer still null, so the caller gets no default.
            if (stopAfterExact)
                return true;
        }
        DefaultSettingsEnum kind = DEFAULT_SETTINGS_ACTIVE;
        std::unique_ptr<AttributeValue> value = FindDefaultValue(context, kind);
        if (!value)
            return false;
        if (!exactPhase) {
            // A default of a more general context only stands in for the
            // feature's own: reported unspecified.
            answer = take(std::move(value), kind, context, true);
            return true;
        }
        // An unspecified value from a store behind the active one does not settle the matter; it
        // is held while the other exact contexts are tried. An unspecified value from the active
        // store is not a fallback and can end the walk.
        const bool fallback =
            !value->IsSpecified() && (kind == DEFAULT_SETTINGS_SUPPLEMENTAL || kind == DEFAULT_SETTINGS_PRINTER ||
                                      (kind == DEFAULT_SETTINGS_STANDARD && m_eActive == DEFAULT_SETTINGS_OVERRIDDEN));
        // Specified beats unspecified, then the lower kind number wins, so the numeric order of
        // DefaultSettingsEnum matters. On a full tie the earlier context stays. Example: the
        // feature itself has only a supplemental 3, which is held; a wider exact context with a
        // specified 7 in the active store then replaces it and ends the walk.
        const bool better = !best || (!best->IsSpecified() && value->IsSpecified()) ||
                            (best->IsSpecified() == value->IsSpecified() && kind < bestKind);
        if (fallback) {
            if (better) {
                best = std::move(value);
                bestKind = kind;
                // Keeps the address, not a copy, so the context visited must outlive best: it is
                // either feature or a candidate held by the walker.
                bestAt = &context;
            }
            return false;
        }
        if (!better)
            return false;
        answer = take(std::move(value), kind, context, false);
        return true;
    };

    // Most direct case first: when the feature's own default decides, the walker is not built.
    if (visit(feature, true))
        return answer;
    // The held best may point into the walk: it is taken while the walk lives.
    const CapabilityContextWalker walker(feature, true);
    // The feature was visited above, so a candidate equal to it is skipped.
    for (const CapabilityContextWalker::Candidate& candidate : walker.GetCandidates())
        if (!candidate.context.IsEqual(feature) && visit(candidate.context, candidate.exact))
            return answer;
    // Reached with a held fallback when no inexact step followed to release it. The value keeps
    // the flag FindDefaultValue gave it.
    if (best)
        return take(std::move(best), bestKind, *bestAt, false);
    return nullptr;
}
