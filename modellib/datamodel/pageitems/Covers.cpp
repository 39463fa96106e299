/*
 * Keeps the cover option and the front and back cover collections of the current settings in step,
 * and offers both covers as items for deletion and for the special pages summary. Covers observes
 * the current settings and the capabilities; ProcessNotification() sorts a bundle of changes and
 * then lets either the collections follow the option or the option follow the collections, never
 * both in one call. Support flags are cached, and an option synchronisation that cannot run for
 * lack of support stays pending until a support change allows it. The two CoverItem objects are
 * shared with summary rows, so they are assigned to and not replaced.
 */
#include "modellib/datamodel/pageitems/Covers.h"

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"
#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

namespace {

// The format of the driver's defaults, whose values a deleted cover gets back.
constexpr auto kDriverDefaultsFeatures = static_cast<FeaturesParticipatingInFormatEnum>(213);

// Makes the top-level context of one feature, with no parents.
FeatureIdWithContext Plain(tagFeatureEnum feature)
{
    return FeatureIdWithContext(FeatureId(feature));
}

// The feature followed by the wildcard feature: any member.
FeatureIdWithContext AnyMember(tagFeatureEnum feature)
{
    FeatureIdWithContext key{FeatureId(feature)};
    key.PushFeature(FeatureId(FEATURE_ANY));
    return key;
}

// Builds the option value from its keyword, the same text that Is() compares with.
ValueId CoverOption(const char16_t* name)
{
    return ValueId(FeatureId(FEATURE_KDRV_COVER_OPTIONS), CKString(name));
}

// Compares the whole keyword, so "cover-both-same" and "cover-both-different" never match each
// other.
bool Is(const ValueId& value, const char16_t* name)
{
    return value.GetAsCpssString() == CKString(name);
}

// The notification's setting, or the registration it reached us through, is key.
bool Names(const FeatureChangeNotification& change, const SettingIdWithContext& key)
{
    // For an option change the setting itself matches. For a cover the key is a wildcard such as
    // FEATURE_COVER_FRONT plus FEATURE_ANY, while the setting is the member that changed, so the
    // match comes from the registration below.
    if (change.GetSettingIdWithContext().IsEqual(key))
        return true;
    // May be null, in which case only the setting itself counts.
    const SettingIdWithContext* registered = change.GetOriginallyRegisteredSetting();
    return registered && registered->IsEqual(key);
}

} // namespace

// ---------------------------------------------------------------------------
// CoverItem

CoverItem::CoverItem(Settings& settings, Which_Cover_Enum which)
    : SpecialPageItem(settings, Plain(which == E_BACK_COVER ? FEATURE_COVER_BACK : FEATURE_COVER_FRONT)),
      m_eWhich(which)
{
}

CKString CoverItem::GetDumpDisplayString(bool verbose) const
{
    // Puts the cover's side in front of the base class's text.
    return KovraUtilities::formatString(u"CoverItem - '%s' for %s", GetDumpDisplayString(m_eWhich),
                                        SpecialPageItem::GetDumpDisplayString(verbose));
}

CKString CoverItem::GetDumpDisplayString(Which_Cover_Enum which)
{
    return CKString(which == E_BACK_COVER ? u"Back Cover" : u"Front Cover");
}

FeatureIdWithContext CoverItem::GetRootFeatureIdWithContext() const
{
    return FeatureIdWithContext(GetRootFeatureId());
}

FeatureId CoverItem::GetRootFeatureId() const
{
    // Derived from m_eWhich by the same choice as in the constructor; the two must agree.
    return FeatureId(m_eWhich == E_BACK_COVER ? FEATURE_COVER_BACK : FEATURE_COVER_FRONT);
}

bool CoverItem::IsEqual(const SpecialPageItem& other) const
{
    // An item of another type is never equal. Two covers need equal base contents and the same
    // side, so a front and a back cover with the same paper still differ.
    const auto* cover = dynamic_cast<const CoverItem*>(&other);
    return cover && SpecialPageItem::operator==(other) && cover->m_eWhich == m_eWhich;
}

bool CoverItem::LessThan(const SpecialPageItem& other) const
{
    // Only front before back is true. Two covers of the same side are not less than each other
    // either way, as sorting requires, and another item type also gives false.
    const auto* cover = dynamic_cast<const CoverItem*>(&other);
    return cover && m_eWhich == E_FRONT_COVER && cover->m_eWhich == E_BACK_COVER;
}

bool CoverItem::IsCoverBlank() const
{
    // A cover without a specified type counts as blank, just like one whose type is "print-none".
    ValueId type;
    if (GetSettings().GetOptionValue(FeatureIdWithContext(GetFeatureIdWithContext(), FeatureId(FEATURE_COVER_TYPE)),
                                     type) != Settings::E_SPECIFIED)
        return true;
    return Is(type, u"print-none");
}

// ---------------------------------------------------------------------------
// CoverSummaryItem

uint32_t CoverSummaryItem::GetStartingPage() const
{
    // Front gives 0 and back the largest uint32_t, so no page number can lie before the one or
    // after the other.
    return m_pCover->GetWhichCover() == CoverItem::E_FRONT_COVER ? 0u : 4294967295u;
}

SpecialPageSummaryItem::OrderEnum CoverSummaryItem::GetSamePageOrderEnum() const
{
    // Gives each side its own rank for rows that start on the same page.
    return m_pCover->GetWhichCover() == CoverItem::E_FRONT_COVER ? E_ORDER_FRONT_COVER : E_ORDER_BACK_COVER;
}

bool CoverSummaryItem::IsEqual(const SpecialPageSummaryItem& other) const
{
    // Rows are equal when their covers are; the comparison is by content, so rows over different
    // CoverItem objects can match.
    const auto* row = dynamic_cast<const CoverSummaryItem*>(&other);
    return row && m_pCover->IsEqual(*row->m_pCover);
}

bool CoverSummaryItem::LessThan(const SpecialPageSummaryItem& other) const
{
    // Two cover rows are ordered by side alone; the general ordering of the base class applies
    // against other kinds of row.
    if (const auto* row = dynamic_cast<const CoverSummaryItem*>(&other))
        return m_pCover->LessThan(*row->m_pCover);
    return BaseLessThan(other);
}

CKString CoverSummaryItem::GetDumpDisplayString(bool verbose) const
{
    // The base version is named explicitly, since the override in CoverItem would add the
    // "CoverItem" prefix a second time.
    return KovraUtilities::formatString(u"CoverItem - '%s' for %s",
                                        CoverItem::GetDumpDisplayString(m_pCover->GetWhichCover()),
                                        m_pCover->SpecialPageItem::GetDumpDisplayString(verbose));
}

// ---------------------------------------------------------------------------
// Covers

Covers::Covers(FeatureServices& services, Settings& settings)
    : m_pServices(&services), m_pSettings(&settings), m_pFront(new CoverItem(settings, CoverItem::E_FRONT_COVER)),
      m_pBack(new CoverItem(settings, CoverItem::E_BACK_COVER)), m_oPristineFront(*m_pFront),
      m_oPristineBack(*m_pBack)
{
    // The support flags are read before registering, so the first notification finds them filled.
    // The pristine copies are taken from the newly made items and are what DeleteItem() later
    // restores. Services and settings are kept as plain pointers and must outlive this object.
    m_bOptionSupported = services.IsFeatureSupported(Plain(FEATURE_KDRV_COVER_OPTIONS), true);
    ReadCoverSupport();
    RegisterForFeatureSupportChangeNotifications();
    RegisterForChangeNotifications();
}

Covers::Covers(const Covers& other)
    : IObserver(other), m_pServices(other.m_pServices), m_pSettings(other.m_pSettings),
      m_bOptionSupported(other.m_bOptionSupported), m_bFrontSupported(other.m_bFrontSupported),
      m_bBackSupported(other.m_bBackSupported), m_bOptionSyncPending(other.m_bOptionSyncPending),
      m_bCoverSyncPending(other.m_bCoverSyncPending), m_pFront(new CoverItem(*other.m_pFront)),
      m_pBack(new CoverItem(*other.m_pBack)), m_oPristineFront(other.m_oPristineFront),
      m_oPristineBack(other.m_oPristineBack)
{
    // The copy has CoverItem objects of its own and registers itself, so it receives notifications
    // independently of the original.
    RegisterForFeatureSupportChangeNotifications();
    RegisterForChangeNotifications();
}

Covers& Covers::operator=(const Covers& other)
{
    // Services, settings and registrations stay those of this object; only flags and item contents
    // are taken over.
    if (this == &other)
        return *this;
    m_bOptionSupported = other.m_bOptionSupported;
    m_bFrontSupported = other.m_bFrontSupported;
    m_bBackSupported = other.m_bBackSupported;
    m_bOptionSyncPending = other.m_bOptionSyncPending;
    m_bCoverSyncPending = other.m_bCoverSyncPending;
    // The items keep their identity (summary rows share them).
    *m_pFront = *other.m_pFront;
    *m_pBack = *other.m_pBack;
    m_oPristineFront = other.m_oPristineFront;
    m_oPristineBack = other.m_oPristineBack;
    return *this;
}

bool Covers::operator==(const Covers& other) const
{
    // Compares the two covers only; support flags, pending flags and pristine copies do not count.
    return m_pFront->IsEqual(*other.m_pFront) && m_pBack->IsEqual(*other.m_pBack);
}

void Covers::RegisterForChangeNotifications()
{
    // The option is watched as a single setting, the covers through the wildcard, so that a change
    // to any member of a cover is reported. Names() relies on these same keys to recognise the
    // change.
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId change(FEAT_CHANGE_VALUE_CHANGED);
    m_pServices->RegisterObserver(*this, current, Plain(FEATURE_KDRV_COVER_OPTIONS), change,
                                  OBSERVER_PRIORITY_PRIVILEGED);
    m_pServices->RegisterObserver(*this, current, AnyMember(FEATURE_COVER_FRONT), change, OBSERVER_PRIORITY_PRIVILEGED);
    m_pServices->RegisterObserver(*this, current, AnyMember(FEATURE_COVER_BACK), change, OBSERVER_PRIORITY_PRIVILEGED);
    m_bRegistered = true;
}

void Covers::UnregisterForChangeNotifications()
{
    // Repeats the keys, change and priority of RegisterForChangeNotifications(); whatever is
    // changed there must be changed here as well. The support registrations are separate and not
    // touched.
    const SettingsInstanceId current(SETTINGS_CURRENT);
    const FeatureChangeId change(FEAT_CHANGE_VALUE_CHANGED);
    m_pServices->UnregisterObserver(*this, current, Plain(FEATURE_KDRV_COVER_OPTIONS), change,
                                    OBSERVER_PRIORITY_PRIVILEGED);
    m_pServices->UnregisterObserver(*this, current, AnyMember(FEATURE_COVER_FRONT), change,
                                    OBSERVER_PRIORITY_PRIVILEGED);
    m_pServices->UnregisterObserver(*this, current, AnyMember(FEATURE_COVER_BACK), change,
                                    OBSERVER_PRIORITY_PRIVILEGED);
    m_bRegistered = false;
}

void Covers::RegisterForFeatureSupportChangeNotifications()
{
    // Support changes come from the capabilities instance and use plain keys, which is why
    // ProcessNotification() compares them directly and not through Names().
    const SettingsInstanceId capabilities(SETTINGS_CAPABILITIES);
    const FeatureChangeId change(FEAT_CHANGE_SUPPORTED_CHANGED);
    for (tagFeatureEnum feature : {FEATURE_COVER_FRONT, FEATURE_COVER_BACK, FEATURE_KDRV_COVER_OPTIONS})
        m_pServices->RegisterObserver(*this, capabilities, Plain(feature), change,
                                      OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
}

void Covers::ReadCoverSupport()
{
    // Refreshes the two cover flags only; the flag for the option is read in the constructor and
    // on a support notification.
    m_bFrontSupported = m_pServices->IsFeatureSupported(Plain(FEATURE_COVER_FRONT), true);
    m_bBackSupported = m_pServices->IsFeatureSupported(Plain(FEATURE_COVER_BACK), true);
}

bool Covers::HasOption(bool useCachedSupport, bool front)
{
    // Pass true only when the flags are known to be current, as after ReadCoverSupport().
    if (!useCachedSupport)
        ReadCoverSupport();
    // Both covers must be supported even when the question is about one of them.
    if (!m_bFrontSupported || !m_bBackSupported)
        return false;
    ValueId option;
    if (m_pSettings->GetOptionValue(Plain(FEATURE_KDRV_COVER_OPTIONS), option) == Settings::E_ABSENT)
        return false;
    // A single-sided option answers for its own side, and both "cover-both" values answer for
    // either side. With "cover-back-only" the front question gives false and the back question
    // true.
    return Is(option, front ? u"cover-front-only" : u"cover-back-only") || Is(option, u"cover-both-same") ||
           Is(option, u"cover-both-different");
}

bool Covers::IsAFrontCover(bool useCachedSupport)
{
    return HasOption(useCachedSupport, true);
}

bool Covers::IsABackCover(bool useCachedSupport)
{
    return HasOption(useCachedSupport, false);
}

void Covers::EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height, bool onlyIfBlank)
{
    // Reading support once here lets both questions below use the cached flags.
    ReadCoverSupport();
    if (!m_bFrontSupported || !m_bBackSupported)
        return;
    // With onlyIfBlank set, a cover that has printed content keeps its size settings untouched.
    if (IsAFrontCover(true) && (!onlyIfBlank || m_pFront->IsCoverBlank()))
        m_pFront->EnsurePaperSizeIsSpecified(width, height);
    if (IsABackCover(true) && (!onlyIfBlank || m_pBack->IsCoverBlank()))
        m_pBack->EnsurePaperSizeIsSpecified(width, height);
}

void Covers::RemoveCoverAndSetToDefaults(const FeatureIdWithContext& cover)
{
    // The reset and the clearing are bracketed as one mass set. Each way out has to reach
    // EndMassSet(), so the catch block closes the bracket before passing the exception on.
    m_pServices->BeginMassSet();
    try {
        SetOfSettingIds settings;
        settings.InsertSetting(cover);
        m_pServices->SetToDefaultValues(settings, kDriverDefaultsFeatures, IOECONTEXT_EXCLUSIVE, IOEFE_INCLUSIVE);
        // Comes after the reset, so that the cover ends up unspecified whatever setting the
        // defaults did to that state.
        m_pSettings->SetIsSpecified(cover, false);
    } catch (...) {
        m_pServices->EndMassSet();
        throw;
    }
    m_pServices->EndMassSet();
}

void Covers::WriteOption(const char16_t* value)
{
    m_pSettings->SetOptionValue(Plain(FEATURE_KDRV_COVER_OPTIONS), CoverOption(value), true);
}

void Covers::DeleteItem(const SpecialPageItem& item)
{
    // Items that are not covers are ignored without an error.
    const auto* cover = dynamic_cast<const CoverItem*>(&item);
    if (!cover)
        return;
    switch (cover->GetWhichCover()) {
    case CoverItem::E_FRONT_COVER:
        RemoveCoverAndSetToDefaults(Plain(FEATURE_COVER_FRONT));
        // The remaining option depends on the other cover. With "cover-both-same", deleting the
        // front finds a back cover and writes "cover-back-only"; with "cover-front-only" there is
        // none and "cover-none" is written.
        if (IsABackCover(true)) {
            WriteOption(u"cover-back-only");
            *m_pFront = m_oPristineFront;
        } else {
            WriteOption(u"cover-none");
        }
        break;
    case CoverItem::E_BACK_COVER:
        RemoveCoverAndSetToDefaults(Plain(FEATURE_COVER_BACK));
        // Mirrors the front case: a front cover that is still wanted leaves "cover-front-only".
        // The pristine state is assigned into the existing object, so rows sharing it see the
        // change.
        if (IsAFrontCover(true)) {
            WriteOption(u"cover-front-only");
            *m_pBack = m_oPristineBack;
        } else {
            WriteOption(u"cover-none");
        }
        break;
    }
}

bool Covers::DeleteItems(const std::vector<CoverSummaryItem*>& items)
{
    // Null rows are skipped. The covers go one after the other, so deleting front and then back
    // from "cover-both-different" passes through "cover-back-only" and ends at "cover-none".
    for (CoverSummaryItem* row : items)
        if (row)
            DeleteItem(row->GetCoverItem());
    return true;
}

void Covers::DeleteAllItems()
{
    {
        Covers fresh(*m_pServices, *m_pSettings);
        // The fresh object must not stay registered once it is gone.
        fresh.UnregisterForChangeNotifications();
        *this = fresh;
    }
    // Resetting the item objects does not reset the settings; both collections are put back here,
    // and the option is written last to match them.
    RemoveCoverAndSetToDefaults(Plain(FEATURE_COVER_FRONT));
    RemoveCoverAndSetToDefaults(Plain(FEATURE_COVER_BACK));
    WriteOption(u"cover-none");
}

void Covers::AddSummaryItemsToSummaryItemList(SpecialPagesSummaryItemList& list) const
{
    // Rows depend on whether a collection is specified, not on the option. Each row shares the
    // CoverItem, so it shows later changes and keeps the item alive.
    if (m_pSettings->IsSpecified(Plain(FEATURE_COVER_FRONT)))
        list.AddSummaryItem(std::make_unique<CoverSummaryItem>(m_pFront));
    if (m_pSettings->IsSpecified(Plain(FEATURE_COVER_BACK)))
        list.AddSummaryItem(std::make_unique<CoverSummaryItem>(m_pBack));
}

ValueId Covers::ReadOption() const
{
    ValueId option;
    // An absent option is returned as a default-built ValueId.
    if (m_pSettings->GetOptionValue(Plain(FEATURE_KDRV_COVER_OPTIONS), option) == Settings::E_ABSENT)
        return ValueId();
    return option;
}

void Covers::SynchronizeCollectionsToOption()
{
    // Marked pending before the support check, so that the early return leaves the mark for the
    // next support change to pick up. It is cleared only after both collections have been written.
    m_bOptionSyncPending = true;
    m_bCoverSyncPending = false;
    if (!AllSupported())
        return;
    const FeatureIdWithContext front = Plain(FEATURE_COVER_FRONT);
    const FeatureIdWithContext back = Plain(FEATURE_COVER_BACK);
    const ValueId option = ReadOption();
    // Any option other than the four handled below, "cover-none" among them, leaves both false and
    // so removes both covers.
    bool wantFront = false;
    bool wantBack = false;
    if (Is(option, u"cover-front-only")) {
        wantFront = true;
    } else if (Is(option, u"cover-back-only")) {
        wantBack = true;
    } else if (Is(option, u"cover-both-different")) {
        wantFront = wantBack = true;
    } else if (Is(option, u"cover-both-same")) {
        // Equal covers need no copy. Otherwise the front is the source, except when only the back
        // is specified: then copying the front would overwrite the one cover the user has.
        if (!m_pSettings->AreValuesTheSame(front, back)) {
            if (!m_pSettings->IsSpecified(front) && m_pSettings->IsSpecified(back))
                m_pSettings->CopyValue(back, front);
            else
                m_pSettings->CopyValue(front, back);
        }
        wantFront = wantBack = true;
    }
    // Done after the copy, because the choice of source above depends on which cover was specified
    // before.
    m_pSettings->SetIsSpecified(front, wantFront);
    m_pSettings->SetIsSpecified(back, wantBack);
    m_bOptionSyncPending = false;
}

void Covers::SynchronizeOptionToCollections(bool frontChanged, bool backChanged)
{
    // A newer change to the covers supersedes an option synchronisation that was still waiting, so
    // that mark is dropped even if this call has to return early.
    m_bOptionSyncPending = false;
    m_bCoverSyncPending = true;
    if (!AllSupported())
        return;
    const FeatureIdWithContext front = Plain(FEATURE_COVER_FRONT);
    const FeatureIdWithContext back = Plain(FEATURE_COVER_BACK);
    const bool hasFront = m_pSettings->IsSpecified(front);
    const bool hasBack = m_pSettings->IsSpecified(back);
    const ValueId option = ReadOption();
    // The old option matters because the collections alone cannot tell "same" from "different but
    // equal at the moment".
    const bool bothSame = Is(option, u"cover-both-same");
    const char16_t* chosen = u"cover-none";
    if (hasFront && hasBack) {
        // Equal covers do not turn the option into "cover-both-same"; that value is kept only if
        // it was already set. Otherwise two covers that happen to match would become linked, and a
        // later edit of one would change the other.
        if (m_pSettings->AreValuesTheSame(front, back)) {
            chosen = bothSame ? u"cover-both-same" : u"cover-both-different";
        } else if (bothSame) {
            chosen = u"cover-both-same";
            // Under "cover-both-same" the edited side is the source: a change to the back alone is
            // copied to the front, a change to the front alone to the back.
            if (backChanged && !frontChanged)
                m_pSettings->CopyValue(back, front);
            else if (frontChanged && !backChanged)
                m_pSettings->CopyValue(front, back);
        } else {
            chosen = u"cover-both-different";
        }
    } else if (hasFront) {
        chosen = u"cover-front-only";
    } else if (hasBack) {
        chosen = u"cover-back-only";
    }
    // Written in every supported case; with neither cover specified this is the initial
    // "cover-none".
    WriteOption(chosen);
    m_bCoverSyncPending = false;
}

void Covers::ProcessNotification(const INotification& notification, unsigned)
{
    // Only bundles are handled, which lets changes made together be judged together.
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    const FeatureIdWithContext option = Plain(FEATURE_KDRV_COVER_OPTIONS);
    const FeatureIdWithContext front = Plain(FEATURE_COVER_FRONT);
    const FeatureIdWithContext back = Plain(FEATURE_COVER_BACK);
    const FeatureIdWithContext anyFront = AnyMember(FEATURE_COVER_FRONT);
    const FeatureIdWithContext anyBack = AnyMember(FEATURE_COVER_BACK);
    bool optionChanged = false, frontChanged = false, backChanged = false;
    bool optionSupport = false, frontSupport = false, backSupport = false;
    // GetNext() advances the iterator, so it must be called exactly once per turn.
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change)
            continue;
        const SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
        if (instance == SETTINGS_CURRENT) {
            // One change sets at most one flag, and the option is tried first.
            if (Names(*change, option))
                optionChanged = true;
            else if (Names(*change, anyFront))
                frontChanged = true;
            else if (Names(*change, anyBack))
                backChanged = true;
        } else if (instance == SETTINGS_CAPABILITIES) {
            // Only the three plain keys registered for support changes are of interest here; other
            // capabilities pass without effect.
            const SettingIdWithContext& key = change->GetSettingIdWithContext();
            if (key.IsEqual(option))
                optionSupport = true;
            else if (key.IsEqual(front))
                frontSupport = true;
            else if (key.IsEqual(back))
                backSupport = true;
        }
    }

    // 1. Support changes; an option synchronisation skipped earlier is made now.
    if (optionSupport)
        m_bOptionSupported = m_pServices->IsFeatureSupported(option, true);
    if (frontSupport)
        m_bFrontSupported = m_pServices->IsFeatureSupported(front, true);
    if (backSupport)
        m_bBackSupported = m_pServices->IsFeatureSupported(back, true);
    // Becoming supported does nothing by itself. Only an option change that was held back earlier
    // is treated as if it had arrived now, with the option read afresh.
    if ((optionSupport || frontSupport || backSupport) && AllSupported() && m_bOptionSyncPending)
        optionChanged = true;

    // The option wins when a bundle holds both kinds of change. If it brings "cover-front-only"
    // together with an edit to the back cover, the back cover is removed rather than the option
    // being raised to both.
    if (optionChanged)
        SynchronizeCollectionsToOption();
    else if (frontChanged || backChanged)
        SynchronizeOptionToCollections(frontChanged, backChanged);
}
