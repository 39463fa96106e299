/*
 * Owns the exception, insert and cover collections of one settings object, builds them on first
 * use and runs edits on them. An edit follows one pattern: get the lists it needs, open a
 * QuietEdit, change the lists or the settings, call Finish. Lists have to exist before the
 * QuietEdit is opened, because it withdraws just those it finds registered at that moment, and a
 * list made later registers itself in its constructor. Announced edits deliver their changes
 * together at the end, while the two upgrade methods use a throwaway list and announce nothing.
 * The cached lists hold only what the settings say, so they can be dropped and built again.
 */
#include "modellib/datamodel/pageitems/PageItemsServices.h"

#include <exception>

#include "modellib/datamodel/FeatureRefAdapters.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

FeatureIdWithContext Path(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext key;
    for (tagFeatureEnum feature : features)
        key.PushFeature(FeatureId(feature));
    return key;
}

// Works only when the current settings are reached through a SettingsFeatureRefAdapter. Any other
// adapter throws, and as this runs in a constructor's initializer list, no half-built services
// object results.
Settings& SettingsOf(const FeatureRefComponents& components)
{
    auto* adapter = dynamic_cast<SettingsFeatureRefAdapter*>(&components.GetCurrentSettingsRef());
    if (!adapter)
        KOVRA_THROW(ExceptionInvalidArgument, "");
    return adapter->GetSettings();
}

bool OptionIs(const Settings& settings, const FeatureIdWithContext& key, const char16_t* name)
{
    ValueId value;
    // The status is tested first, so an option that is not specified matches no name.
    return settings.GetOptionValue(key, value) == Settings::E_SPECIFIED && value.GetAsCpssString() == CKString(name);
}

} // namespace

// Withdraws the observation of the lists that exist for an edit, in the
// order exceptions, inserts, covers, and restores it on every way out. An
// edit that is announced runs inside one mass set, so that the observers get
// its notifications together when it ends (Finish). When the edit fails,
// the observation is restored and the mass set ended all the same, and the
// failure goes on.
class SpecialPagesServices::QuietEdit {
public:
    // The count of exceptions in flight is stored so that the destructor can tell a failure of
    // this edit from one that was already unwinding when the edit began.
    QuietEdit(SpecialPagesServices& services, bool announce)
        : m_services(services), m_bAnnounce(announce), m_iUncaught(std::uncaught_exceptions())
    {
        if (m_bAnnounce)
            m_services.Services().BeginMassSet();
        m_bExceptions = Withdraw(m_services.m_pExceptions.get());
        m_bInserts = Withdraw(m_services.m_pInserts.get());
        m_bCovers = Withdraw(m_services.m_pCovers.get());
    }
    QuietEdit(const QuietEdit&) = delete;
    QuietEdit& operator=(const QuietEdit&) = delete;

    // Restores the observation, then announces.
    void Finish()
    {
        // The lists must be registered again before the mass set ends. The announcement then
        // reaches them too, and they rebuild from what the edit wrote.
        Restore();
        if (m_bAnnounce) {
            // Cleared before the call, so if EndMassSet throws, the Finish run by the destructor
            // does not end the mass set a second time.
            m_bAnnounce = false;
            m_services.Services().EndMassSet();
        }
    }

    // After an explicit Finish the flags are all cleared and this does nothing more. Exceptions
    // are swallowed on both paths, because one that leaves a destructor ends the program.
    ~QuietEdit()
    {
        // Compared with the stored count and not with zero: an edit begun during another unwinding
        // starts at 1, and if it succeeds the count is still 1, so it is not taken for a failure.
        if (std::uncaught_exceptions() > m_iUncaught) {
            // The edit failed: restore, and let the first failure be the one reported.
            try {
                Finish();
            } catch (...) {
            }
            return;
        }
        try {
            Finish();
        } catch (...) {
            // A destructor reached without Finish on the normal path (an early
            // return) has nowhere to report to.
        }
    }

private:
    template <class List>
    static bool Withdraw(List* list)
    {
        // True means that this call withdrew the list. A list that was already unregistered gives
        // false and therefore stays unregistered after the edit.
        if (!list || !list->IsRegisteredForChangeNotifications())
            return false;
        list->UnregisterForChangeNotifications();
        return true;
    }
    void Restore()
    {
        // Both conditions are tested again because the edit may have changed them: the upgrade
        // methods reset the pointer, and a list created anew has registered itself, so registering
        // it here would do so twice.
        if (m_bExceptions && m_services.m_pExceptions && !m_services.m_pExceptions->IsRegisteredForChangeNotifications())
            m_services.m_pExceptions->RegisterForChangeNotifications();
        if (m_bInserts && m_services.m_pInserts && !m_services.m_pInserts->IsRegisteredForChangeNotifications())
            m_services.m_pInserts->RegisterForChangeNotifications();
        if (m_bCovers && m_services.m_pCovers && !m_services.m_pCovers->IsRegisteredForChangeNotifications())
            m_services.m_pCovers->RegisterForChangeNotifications();
        // Reached only when all registrations went through. If one throws, the flags stay set and
        // the destructor tries again, skipping the lists that are already back.
        m_bExceptions = m_bInserts = m_bCovers = false;
    }

    SpecialPagesServices& m_services;
    bool m_bAnnounce;
    int m_iUncaught;
    bool m_bExceptions = false;
    bool m_bInserts = false;
    bool m_bCovers = false;
};

// Builds all three collections at once, so they observe the settings from the start.
SpecialPagesServices::SpecialPagesServices(const FeatureRefComponents& components)
    : m_oComponents(components), m_rSettings(SettingsOf(components))
{
    GetOrCreateExceptions();
    GetOrCreateInserts();
    GetOrCreateCovers();
}

// Creates no list until one is asked for, and takes the settings separately from the components.
// PopulateSummaryList uses this to read other settings with the components of an existing object.
SpecialPagesServices::SpecialPagesServices(const FeatureRefComponents& components, Settings& settings)
    : m_oComponents(components), m_rSettings(settings)
{
}

SpecialPagesServices::~SpecialPagesServices()
{
    // The lists leave no registration behind them, unless the whole model
    // goes (LeaveRegistrationsToTheGoingModel).
    if (!m_bLeaveRegistrations) {
        // An exception must not leave the destructor, and the lists below have to be released even
        // when unregistering fails.
        try {
            UnregisterForChangeNotifications();
        } catch (...) {
        }
    }
    m_pCovers.reset();
    m_pInserts.reset();
    m_pExceptions.reset();
}

// The three non-const getters forward to the const ones, so the creation code exists once. Casting
// const away is allowed because the lists themselves are created as non-const objects.
ExceptionList& SpecialPagesServices::GetOrCreateExceptions()
{
    return const_cast<ExceptionList&>(static_cast<const SpecialPagesServices*>(this)->GetOrCreateExceptions());
}

InsertList& SpecialPagesServices::GetOrCreateInserts()
{
    return const_cast<InsertList&>(static_cast<const SpecialPagesServices*>(this)->GetOrCreateInserts());
}

Covers& SpecialPagesServices::GetOrCreateCovers()
{
    return const_cast<Covers&>(static_cast<const SpecialPagesServices*>(this)->GetOrCreateCovers());
}

const ExceptionList& SpecialPagesServices::GetOrCreateExceptions() const
{
    if (!m_pExceptions) {
        auto list = std::make_unique<ExceptionList>(Services(), m_rSettings);
        // Filled before it is stored: if reading the settings throws, the member stays null and
        // the next call starts afresh.
        list->ReinitializeFromSettings();
        m_pExceptions = std::move(list);
    }
    return *m_pExceptions;
}

const InsertList& SpecialPagesServices::GetOrCreateInserts() const
{
    if (!m_pInserts) {
        auto list = std::make_unique<InsertList>(Services(), m_rSettings);
        list->ReinitializeFromSettings();
        m_pInserts = std::move(list);
    }
    return *m_pInserts;
}

const Covers& SpecialPagesServices::GetOrCreateCovers() const
{
    // Unlike the two lists, the covers need no separate call to read the settings here.
    if (!m_pCovers)
        m_pCovers = std::make_unique<Covers>(Services(), m_rSettings);
    return *m_pCovers;
}

// Can be called repeatedly, since a registered list is skipped. It creates nothing: a list that
// does not exist yet is passed over.
void SpecialPagesServices::RegisterForChangeNotifications()
{
    if (m_pExceptions && !m_pExceptions->IsRegisteredForChangeNotifications())
        m_pExceptions->RegisterForChangeNotifications();
    if (m_pInserts && !m_pInserts->IsRegisteredForChangeNotifications())
        m_pInserts->RegisterForChangeNotifications();
    if (m_pCovers && !m_pCovers->IsRegisteredForChangeNotifications())
        m_pCovers->RegisterForChangeNotifications();
}

void SpecialPagesServices::UnregisterForChangeNotifications()
{
    if (m_pExceptions && m_pExceptions->IsRegisteredForChangeNotifications())
        m_pExceptions->UnregisterForChangeNotifications();
    if (m_pInserts && m_pInserts->IsRegisteredForChangeNotifications())
        m_pInserts->UnregisterForChangeNotifications();
    if (m_pCovers && m_pCovers->IsRegisteredForChangeNotifications())
        m_pCovers->UnregisterForChangeNotifications();
}

void SpecialPagesServices::NotifySpecialPagesChanges()
{
    Services().NotifyObservers();
}

// Rebuilds only the lists that exist, as a missing one reads the settings when it is first asked
// for. The covers are not rebuilt here, though their observation is withdrawn and restored with
// the rest.
void SpecialPagesServices::ReinitializeFromSettings()
{
    QuietEdit quiet(*this, true);
    if (m_pExceptions)
        m_pExceptions->ReinitializeFromSettings();
    if (m_pInserts)
        m_pInserts->ReinitializeFromSettings();
    quiet.Finish();
}

void SpecialPagesServices::UpgradeExceptionsInSettingsAndDoNotNotify()
{
    // No mass set is opened, so this method announces nothing itself; a caller that wants
    // observers told has NotifySpecialPagesChanges.
    QuietEdit quiet(*this, false);
    {
        ExceptionList fresh(Services(), m_rSettings);
        // The new list registered itself in its constructor. Left registered, it could be rebuilt
        // by the very writes of its upgrade, while it is still tracking which item belongs to
        // which entry.
        fresh.UnregisterForChangeNotifications();
        // The cached list describes entries that the upgrade may delete, so it is dropped and
        // built again at the next request. References obtained from GetOrCreateExceptions do not
        // survive this call.
        if (m_pExceptions) {
            if (m_pExceptions->IsRegisteredForChangeNotifications())
                m_pExceptions->UnregisterForChangeNotifications();
            m_pExceptions.reset();
        }
        fresh.UpgradeListDataInSettings();
    }
    // By now the block has destroyed the temporary list. The exceptions pointer is null, so only
    // inserts and covers get their observation back.
    quiet.Finish();
}

// Follows the same steps as the upgrade of the exceptions, and likewise ends the life of
// references obtained from GetOrCreateInserts.
void SpecialPagesServices::UpgradeInsertsInSettingsAndDoNotNotify()
{
    QuietEdit quiet(*this, false);
    {
        InsertList fresh(Services(), m_rSettings);
        fresh.UnregisterForChangeNotifications();
        if (m_pInserts) {
            if (m_pInserts->IsRegisteredForChangeNotifications())
                m_pInserts->UnregisterForChangeNotifications();
            m_pInserts.reset();
        }
        fresh.UpgradeListDataInSettings();
    }
    quiet.Finish();
}

void SpecialPagesServices::DeleteCover(const CoverItem& cover)
{
    Covers& covers = GetOrCreateCovers();
    QuietEdit quiet(*this, true);
    covers.DeleteItem(cover);
    quiet.Finish();
}

void SpecialPagesServices::DeleteAllItems()
{
    ExceptionList& exceptions = GetOrCreateExceptions();
    InsertList& inserts = GetOrCreateInserts();
    Covers& covers = GetOrCreateCovers();
    QuietEdit quiet(*this, true);
    exceptions.DeleteAllItems();
    inserts.DeleteAllItems();
    covers.DeleteAllItems();
    quiet.Finish();
}

void SpecialPagesServices::AddExceptions(const std::vector<PageRange>& ranges, uint32_t maximumItems)
{
    ExceptionList& exceptions = GetOrCreateExceptions();
    {
        QuietEdit quiet(*this, true);
        exceptions.AddExceptions(ranges);
        // Cleared inside the same edit, so observers learn of it together with the new exceptions.
        // InitializeTempExceptionCollectionForAddOrEdit specifies the collection again for the
        // next round.
        m_rSettings.SetIsSpecified(Path({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL}), false);
        quiet.Finish();
    }
    // Checked once the edit is made and announced; undoing it is the caller's choice.
    if (maximumItems < exceptions.GetTotalPageRanges())
        KOVRA_THROW(ExceptionMaximumSpecialPageItemsExceeded, "");
}

void SpecialPagesServices::EditAndCreateExceptions(const SelectedSpecialPageItems& selection,
                                                   const std::vector<PageRange>& ranges, uint32_t maximumItems)
{
    ExceptionList& exceptions = GetOrCreateExceptions();
    {
        QuietEdit quiet(*this, true);
        exceptions.EditAndCreateExceptions(selection, ranges);
        m_rSettings.SetIsSpecified(Path({FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL}), false);
        quiet.Finish();
    }
    // As in AddExceptions, the limit is tested against the finished list, so a caller that catches
    // this finds the edit in the settings. A total equal to the maximum is accepted.
    if (maximumItems < exceptions.GetTotalPageRanges())
        KOVRA_THROW(ExceptionMaximumSpecialPageItemsExceeded, "");
}

void SpecialPagesServices::AddInserts(const std::vector<uint32_t>& pages, uint32_t maximumItems)
{
    InsertList& inserts = GetOrCreateInserts();
    // Held in 64 bits so that adding the number of pages does not wrap. With 98 inserts, 3 pages
    // and a maximum of 100, the sum of 101 is refused; 2 pages would still fit.
    const uint64_t total = inserts.GetTotalInserts();
    // Unlike exceptions, inserts are counted before anything is written, so a refusal leaves
    // settings and observers untouched.
    if (maximumItems < total + pages.size())
        KOVRA_THROW(ExceptionMaximumSpecialPageItemsExceeded, "");
    QuietEdit quiet(*this, true);
    inserts.AddInserts(pages);
    m_rSettings.SetIsSpecified(Path({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL}), false);
    quiet.Finish();
}

void SpecialPagesServices::EditAndCreateInserts(const SelectedSpecialPageItems& selection,
                                                const std::vector<uint32_t>& pages, uint32_t maximumItems)
{
    InsertList& inserts = GetOrCreateInserts();
    // The selected inserts are replaced, so they do not count: 10 inserts with 2 selected and 3
    // new pages make 11. Signed arithmetic lets the result fall below zero without wrapping to a
    // huge number.
    const int64_t wanted = static_cast<int64_t>(pages.size()) + inserts.GetTotalInserts() -
                           static_cast<int64_t>(selection.GetNumberSelected());
    if (static_cast<int64_t>(maximumItems) < wanted)
        KOVRA_THROW(ExceptionMaximumSpecialPageItemsExceeded, "");
    QuietEdit quiet(*this, true);
    inserts.EditAndCreateInserts(selection, pages);
    m_rSettings.SetIsSpecified(Path({FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL}), false);
    quiet.Finish();
}

bool SpecialPagesServices::IsInsertSelection(const SelectedSpecialPageItems& selection) const
{
    // The first test ensures there is an item to dereference, and the second lets that first item
    // speak for the whole selection.
    return selection.AreAnySelected() && selection.AreItemsOfOneType() &&
           selection.GetFirstSelectedItem()->GetSamePageOrderEnum() == SpecialPageSummaryItem::E_ORDER_INSERT;
}

void SpecialPagesServices::PromoteInserts(const SelectedSpecialPageItems& selection)
{
    // Returns before the QuietEdit is opened, so an empty or mixed selection causes neither a
    // write nor an announcement.
    if (!IsInsertSelection(selection))
        return;
    InsertList& inserts = GetOrCreateInserts();
    QuietEdit quiet(*this, true);
    inserts.PromoteInserts(selection);
    quiet.Finish();
}

void SpecialPagesServices::DemoteInserts(const SelectedSpecialPageItems& selection)
{
    if (!IsInsertSelection(selection))
        return;
    InsertList& inserts = GetOrCreateInserts();
    QuietEdit quiet(*this, true);
    inserts.DemoteInserts(selection);
    quiet.Finish();
}

bool SpecialPagesServices::AreSelectedInsertsPromotable(const SelectedSpecialPageItems& selection)
{
    // For a selection that is not made up of inserts, the insert list is neither asked nor
    // created.
    return IsInsertSelection(selection) && GetOrCreateInserts().AreSelectedInsertsPromotable(selection);
}

bool SpecialPagesServices::AreSelectedInsertsDemotable(const SelectedSpecialPageItems& selection)
{
    return IsInsertSelection(selection) && GetOrCreateInserts().AreSelectedInsertsDemotable(selection);
}

void SpecialPagesServices::DeleteItems(const SelectedSpecialPageItems& selection)
{
    ExceptionList& exceptions = GetOrCreateExceptions();
    InsertList& inserts = GetOrCreateInserts();
    Covers& covers = GetOrCreateCovers();
    std::vector<ExceptionSummaryItem*> exceptionRows;
    SelectedSpecialPageItems insertRows;
    std::vector<CoverSummaryItem*> coverRows;
    // Splits the selection by kind, as each collection deletes only its own rows. The exception
    // and cover rows are raw pointers into the selection, which owns them for the length of this
    // call. A row of no known kind is passed over.
    for (const auto& item : selection.GetItems()) {
        if (auto* exception = dynamic_cast<ExceptionSummaryItem*>(item.get()))
            exceptionRows.push_back(exception);
        else if (item->GetSamePageOrderEnum() == SpecialPageSummaryItem::E_ORDER_INSERT)
            insertRows.AddSelectedItem(*item);
        else if (auto* cover = dynamic_cast<CoverSummaryItem*>(item.get()))
            coverRows.push_back(cover);
    }
    QuietEdit quiet(*this, true);
    bool deleted = exceptions.DeleteItems(exceptionRows);
    // The call stands on the left of the operator on purpose: with deleted first, a successful
    // exception deletion would short-circuit and leave the selected inserts in place.
    deleted = inserts.DeleteItems(insertRows) || deleted;
    // Covers answer true for any call; only cover rows make a cover deletion.
    if (!coverRows.empty())
        deleted = covers.DeleteItems(coverRows) || deleted;
    // Nothing deleted: nothing was written, so the end of the edit delivers nothing.
    (void)deleted;
    quiet.Finish();
}

void SpecialPagesServices::ProcessUndo()
{
    // The settings are rolled back first, because both lists are then read from them again. The
    // covers are not rebuilt here.
    Services().UndoLastTransaction();
    GetOrCreateInserts().ReinitializeFromSettings();
    GetOrCreateExceptions().ReinitializeFromSettings();
}

// Prepares the temporary collection for adding or editing. Without a selection it takes the
// default values; with one it starts as a copy of the first row's entry and is then intersected
// with the entry of each further row of the same kind.
template <class Row>
void SpecialPagesServices::InitializeTempCollection(const SelectedSpecialPageItems& selection, tagFeatureEnum temp,
                                                    bool inserts)
{
    const FeatureIdWithContext tempKey = Path({temp});
    if (selection.AreAnySelected()) {
        // The selection keeps its own read position, so a walk has to start with a reset or it
        // would go on where an earlier one stopped.
        selection.ResetIndex();
        const auto* first = dynamic_cast<const Row*>(selection.GetNextSelectedItem());
        if (first) {
            const FeatureIdWithContext& source = first->GetSpecialPageItem().GetFeatureIdWithContext();
            if (inserts) {
                // The page collection is left out of the copy, because the pages reach AddInserts
                // and EditAndCreateInserts as an argument. The row's quantity is written as the
                // insert count directly under the temporary collection instead.
                const Settings::FeatureIdVector withoutPages = {
                    SharedPtr<FeatureId>(new FeatureId(FEATURE_KDRV_PAGE_INSERTS_PAGES_COL))};
                m_rSettings.CopyCollectionValue(source, tempKey, &withoutPages);
                // The runtime flag alone would not do: GetQuantity has to compile for the row
                // type, and if constexpr drops this statement from the exception version.
                if constexpr (std::is_same_v<Row, InsertSummaryItem>)
                    m_rSettings.SetIntegerValue(FeatureIdWithContext(tempKey, FeatureId(FEATURE_INSERT_COUNT)),
                                                static_cast<int32_t>(first->GetQuantity()));
            } else {
                m_rSettings.CopyValue(source, tempKey);
            }
            while (selection.HasMoreSelectedItems()) {
                const auto* row = dynamic_cast<const Row*>(selection.GetNextSelectedItem());
                if (row)
                    m_rSettings.IntersectValueWith(row->GetSpecialPageItem().GetFeatureIdWithContext(), tempKey);
            }
        }
    } else {
        Services().GetListOfFeatures(tempKey).RestoreToDefaultValue();
    }
    // Done last and for both branches, so the collection counts as specified whether it was copied
    // or set to defaults.
    m_rSettings.SetIsSpecified(tempKey, true);
}

void SpecialPagesServices::InitializeTempExceptionCollectionForAddOrEdit(const SelectedSpecialPageItems& selection)
{
    // The result is not needed. The call makes sure the list exists, so that the QuietEdit below
    // can withdraw it.
    GetOrCreateExceptions();
    QuietEdit quiet(*this, true);
    InitializeTempCollection<ExceptionSummaryItem>(selection, FEATURE_KDRV_UI_PAGE_OVERRIDES_TEMP_COL, false);
    quiet.Finish();
}

void SpecialPagesServices::InitializeTempInsertCollectionForAddOrEdit(const SelectedSpecialPageItems& selection)
{
    GetOrCreateInserts();
    QuietEdit quiet(*this, true);
    InitializeTempCollection<InsertSummaryItem>(selection, FEATURE_KDRV_UI_INSERT_SHEET_TEMP_COL, true);
    quiet.Finish();
}

void SpecialPagesServices::AddExceptionFeaturesToExcludeFromUICopy(const SpecialPageItemList::SettingIdVector& features)
{
    GetOrCreateExceptions().AddFeaturesToExcludeFromUICopy(features);
}

void SpecialPagesServices::AddInsertFeaturesToExcludeFromUICopy(const SpecialPageItemList::SettingIdVector& features)
{
    GetOrCreateInserts().AddFeaturesToExcludeFromUICopy(features);
}

ListOfFeaturesRef SpecialPagesServices::GetSpecialPageFeatureRef(const SpecialPageItem& item) const
{
    return ListOfFeaturesRef(m_oComponents, item.GetFeatureIdWithContext());
}

ListOfFeaturesRef SpecialPagesServices::GetSpecialPageFeatureRef(const SpecialPageSummaryItem& item) const
{
    return GetSpecialPageFeatureRef(item.GetSpecialPageItem());
}

std::unique_ptr<const SpecialPagesServices> SpecialPagesServices::PopulateSummaryList(
    const SpecialPagesServices& source, Settings& settings, int32_t kind, SpecialPagesSummaryItemList& list)
{
    // The rows are populated from these services, which go back to the caller to decide how long
    // they live. A kind other than the two below leaves the list as it was but still returns the
    // services.
    auto services = std::make_unique<SpecialPagesServices>(source.m_oComponents, settings);
    if (kind == E_SUMMARY_EXCEPTIONS)
        list.PopulateFromSpecialPages(*services, false, true, false);
    else if (kind == E_SUMMARY_INSERTS)
        list.PopulateFromSpecialPages(*services, false, false, true);
    return services;
}

// Adapts the special pages to the rest of the job: it may delete the back cover of a booklet, and
// it passes the job's paper size to inserts, exceptions and covers under separate conditions. It
// runs as one edit, so observers see the combined result.
void SpecialPagesServices::MakePrintInstructionAdjustments()
{
    ExceptionList& exceptions = GetOrCreateExceptions();
    InsertList& inserts = GetOrCreateInserts();
    Covers& covers = GetOrCreateCovers();
    QuietEdit quiet(*this, true);

    // 1-2. A booklet keeps only its front cover.
    bool booklet = false;
    bool bookletFlag = false;
    if (m_rSettings.GetBooleanValue(Path({FEATURE_KDRV_BOOKLET}), bookletFlag) == Settings::E_SPECIFIED && bookletFlag)
        booklet = true;
    // Any one of the signs makes the job a booklet: the flag above, one of two values in the first
    // finishings entry, or the fold type in the finishings collection. Only entry 0 of the
    // finishings is looked at.
    const FeatureIdWithContext finishings(FeatureId(FEATURE_FINISHINGS), ListOfValuesItemId(0));
    if (OptionIs(m_rSettings, finishings, u"111") || OptionIs(m_rSettings, finishings, u"110"))
        booklet = true;
    if (m_rSettings.IsSpecified(Path({FEATURE_FINISHINGS_COL})) &&
        OptionIs(m_rSettings, Path({FEATURE_FINISHINGS_COL, FEATURE_BOOKLET_MAKING, FEATURE_BOOKLET_FOLD_TYPE}),
                 u"short-edge-n-sheet-convex"))
        booklet = true;
    // The back cover goes only when a front cover exists as well; a back cover on its own stays.
    if (booklet && covers.IsAFrontCover(false) && covers.IsABackCover(false))
        covers.DeleteItem(covers.GetBackCover());

    // 3-4. Whether the job has one paper size the special pages can take.
    ValueId sizeOption;
    const bool sizeRead = m_rSettings.GetOptionValue(Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL,
                                                           FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                                                     sizeOption) == Settings::E_SPECIFIED;
    Dimension width, length;
    m_rSettings.GetDimensionValue(
        Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}), width);
    m_rSettings.GetDimensionValue(
        Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}), length);
    // An unread size or the mixed-sizes option means there is no single size to hand on, and step
    // 5 is skipped as a whole.
    bool adjust = sizeRead && sizeOption.GetAsCpssString() != CKString(u"Mixed_Sizes");
    const FeatureIdWithContext mediaSize = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE});
    const bool mediaSizeSpecified = m_rSettings.IsSpecified(mediaSize);
    // The capability can only withdraw the adjustment, and is asked only when the job names its
    // media size and the policy lists that feature. If the job names none, the decision above
    // stands.
    if (adjust && mediaSizeSpecified && m_oComponents.GetFeaturePoliciesRef().IsPrintedKpifCapableFeature(mediaSize))
        adjust = m_oComponents.GetCapabilitiesRef().IsSupported(
            Path({FEATURE_CLIENT_DEFAULT_ATTRIBUTES_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), true, true);

    // 5. The paper size where the special pages have none of their own.
    if (adjust) {
        // The conditions differ by kind: inserts take the size whenever this block is entered,
        // exceptions only when the job names a media size and pages are auto-scaled.
        const bool adjustExceptions =
            mediaSizeSpecified && OptionIs(m_rSettings, Path({FEATURE_KDRV_FIT_FORCE_TO_PAGE}), u"auto-scale");
        const bool leaveCovers =
            OptionIs(m_rSettings, Path({FEATURE_KDRV_PRINTER_CONTROLLER_FAMILY}), u"kdrv-wintrell");
        inserts.EnsurePaperSizeIsSpecified(width, length);
        if (adjustExceptions)
            exceptions.EnsurePaperSizeIsSpecified(width, length);
        // Covers are left alone for one controller family, and also where the front cover has no
        // supported width member to hold a size. The support of the front cover decides for both
        // covers.
        if (!leaveCovers && Services().IsFeatureSupported(Path({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL,
                                                                 FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                                           true))
            covers.EnsurePaperSizeIsSpecified(width, length, !adjustExceptions);
    }

    // 6. Announced in every case.
    quiet.Finish();
}
