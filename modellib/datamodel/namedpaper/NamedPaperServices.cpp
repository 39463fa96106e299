/*
 * Manages the printer's and the user's paper lists: imports them from stock files, rebuilds the
 * active list from the settings, copies papers between list entries, the edit collection and the
 * job, and exports user papers. The settings hold the data; a raised m_bReloadNeeded makes the
 * next request for the active list rebuild its paper objects. m_pActiveList points into one of the
 * two owned lists, and null means the list has yet to be built. CopyNamedPaperSettings is the
 * common path for moving a paper's attributes. Notifications drive capability updates, list
 * switches, export and refresh.
 */
#include "modellib/datamodel/namedpaper/NamedPaperServices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <exception>

#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureRefAdapters.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"
#include "toolbox/env/WindowHelpers.h"
#include "toolbox/persist/SimpleFile.h"

using namespace DataModelIds;

namespace {

using Features = std::initializer_list<tagFeatureEnum>;

FeatureIdWithContext Path(Features features)
{
    FeatureIdWithContext key;
    for (tagFeatureEnum feature : features)
        key.PushFeature(FeatureId(feature));
    return key;
}

FeatureIdWithContext Below(const FeatureIdWithContext& base, Features features)
{
    FeatureIdWithContext key = base;
    for (tagFeatureEnum feature : features)
        key.PushFeature(FeatureId(feature));
    return key;
}

Settings& SettingsOf(const FeatureRefComponents& components)
{
    // The list code works on the Settings object itself, so a reference of another kind cannot be
    // used and construction fails with an exception.
    auto* adapter = dynamic_cast<SettingsFeatureRefAdapter*>(&components.GetCurrentSettingsRef());
    if (!adapter)
        KOVRA_THROW(ExceptionInvalidArgument, "");
    return adapter->GetSettings();
}

// The last feature of the context (an entry context ends in an item).
int32_t LastFeature(const SettingIdWithContext& context)
{
    // Walks from the end and passes over list items: media-col-database / entry 3 gives
    // media-col-database, which is how CopyNamedPaperSettings recognizes a list entry. 0 means
    // that the context holds no feature.
    for (uint32_t i = context.GetNumberOfEntries(); i > 0; --i) {
        const AttributeId& entry = context.GetEntry(i - 1);
        if (entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            return static_cast<const FeatureId&>(entry).GetFeatureEnum();
    }
    return 0;
}

bool Contains(const SettingIdWithContext& context, tagFeatureEnum feature)
{
    for (uint32_t i = 0; i < context.GetNumberOfEntries(); ++i) {
        const AttributeId& entry = context.GetEntry(i);
        if (entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
            static_cast<const FeatureId&>(entry).GetFeatureEnum() == feature)
            return true;
    }
    return false;
}

// The context without its last entry.
FeatureIdWithContext WithoutLeaf(const SettingIdWithContext& context)
{
    FeatureIdWithContext out;
    // Written as i + 1 < count because the count is unsigned: for an empty context, count - 1
    // would wrap to a huge number instead of ending the loop.
    for (uint32_t i = 0; i + 1 < context.GetNumberOfEntries(); ++i) {
        const AttributeId& entry = context.GetEntry(i);
        // The entries are rebuilt by kind, so list items on the way keep their index. What is
        // neither an item nor a feature is read as a SettingId and reduced to its feature.
        if (entry.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            out.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(entry));
        else if (entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
            out.PushFeature(static_cast<const FeatureId&>(entry));
        else
            out.PushFeature(FeatureId(static_cast<const SettingId&>(entry).GetFeatureEnum()));
    }
    return out;
}

bool Is(const ValueId& value, const char16_t* name)
{
    // An unspecified value matches no name, so callers can test a value without checking first
    // whether it is set.
    return value.GetValueEnum() != VALUE_UNSPECIFIED && value.GetAsCpssString() == CKString(name);
}

bool IsUnspecified(const ValueId& value) noexcept
{
    return value.GetValueEnum() == VALUE_UNSPECIFIED;
}

ValueId Value(tagFeatureEnum feature, const char16_t* name)
{
    return ValueId(FeatureId(feature), CKString(name));
}

std::vector<FeatureId> Ids(Features features)
{
    std::vector<FeatureId> out;
    for (tagFeatureEnum feature : features)
        out.emplace_back(feature);
    return out;
}

std::vector<ValueId> Values(tagFeatureEnum feature, std::initializer_list<const char16_t*> names)
{
    std::vector<ValueId> out;
    for (const char16_t* name : names)
        out.push_back(Value(feature, name));
    return out;
}

// The capabilities hold a range (a list of ranges or one integer range).
bool HoldsRange(const ICapabilitiesIntegrator& capabilities, const FeatureIdWithContext& feature)
{
    std::vector<RangeOfInteger> ranges;
    bool found = false;
    // A list that was found but is empty does not count; the single integer range is then the
    // second chance. Callers ask this before they fetch range capabilities or an order count.
    capabilities.GetListOfRanges(feature, ranges, &found);
    if (found && !ranges.empty())
        return true;
    int32_t lower = 0;
    int32_t upper = 0;
    return capabilities.GetIntegerRange(feature, lower, upper);
}

bool InRanges(const RangeCapability& capability, int32_t value)
{
    for (unsigned i = 0; i < capability.GetNumberOfValues(); ++i) {
        const RangeOfInteger range = capability.GetRangeValueByIndex(i);
        // Both bounds belong to the range: 60 to 90 accepts 60 and 90 and refuses 91. With a
        // second range of 100 to 200, 95 falls in the gap and is refused.
        if (value >= range.GetLowerBound() && value <= range.GetUpperBound())
            return true;
    }
    return false;
}

bool IsJobLevel(const FeatureIdWithContext& context)
{
    // An empty context and the bare job context both stand for the job as a whole; a longer path
    // names a place below it.
    return context.GetNumberOfEntries() == 0 || context.IsEqual(Path({FEATURE_KDRV_JOB}));
}

// Brackets a group of changes: their notifications go out together when the
// outermost group ends, also when a change fails.
class MassSet {
public:
    explicit MassSet(FeatureServices& services) : m_services(services) { m_services.BeginMassSet(); }
    MassSet(const MassSet&) = delete;
    MassSet& operator=(const MassSet&) = delete;
    void End()
    {
        if (m_bOpen) {
            // Cleared before the call, so that an EndMassSet that throws is not called a second
            // time by the destructor.
            m_bOpen = false;
            m_services.EndMassSet();
        }
    }
    ~MassSet()
    {
        // A destructor must not let an exception out, least of all while another one is unwinding
        // the stack. Code that wants to see a failure calls End itself before the scope closes.
        try {
            End();
        } catch (...) {
        }
    }

private:
    FeatureServices& m_services;
    bool m_bOpen = true;
};

const FeatureIdWithContext& ChangeObserverPath()
{
    // Registering and withdrawing share this one path, so both name the same observation.
    static const FeatureIdWithContext path = Path({FEATURE_ANY, FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME});
    return path;
}

} // namespace

// The change observation is withdrawn for the length of a change of the
// lists and restored on every way out.
class NamedPaperServices::QuietChange {
public:
    explicit QuietChange(NamedPaperServices& services) : m_services(services)
    {
        // The list methods write to the settings being observed; without the withdrawal their own
        // writes would be reported back to this object.
        m_services.UnregisterForChangeNotifications();
    }
    QuietChange(const QuietChange&) = delete;
    QuietChange& operator=(const QuietChange&) = delete;
    void End()
    {
        // Registration happens even when the observation was off before the change. Nesting is not
        // counted: when an inner object ends, the observation is back although an outer one is
        // still open.
        if (!m_bDone) {
            m_bDone = true;
            m_services.RegisterForChangeNotifications();
        }
    }
    ~QuietChange()
    {
        // Reached with work left to do when a change threw or returned early; a failure to
        // register is swallowed here because destructors must not throw.
        try {
            End();
        } catch (...) {
        }
    }

private:
    NamedPaperServices& m_services;
    bool m_bDone = false;
};

NamedPaperServices::NamedPaperServices(const FeatureRefComponents& components, ICapabilitiesIntegrator& capabilities,
                                       std::unique_ptr<NamedPaperStockTranslator> printerStocks,
                                       std::unique_ptr<NamedPaperStockTranslator> userStocks)
    : m_oComponents(components), m_rCapabilities(capabilities), m_pSettings(&SettingsOf(components)),
      m_pPrinterStocksTranslator(std::move(printerStocks)), m_pUserStocksTranslator(std::move(userStocks))
{
    FeatureServices& services = Services();
    ValueId active;
    services.GetOptionFeature(Path({FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST})).GetValue(active);
    // An unspecified value compares false, so the printer list is active unless the setting names
    // the user list. No list object is made yet; the first request does that.
    m_bUserListActive = Is(active, u"named-paper-user");
    // The observed settings and events arrive in ProcessNotification, which tells them apart by
    // notification type, settings instance and feature.
    services.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CAPABILITIES), Path({FEATURE_KDRV_JOB}),
                              FeatureChangeId(FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    services.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path({FEATURE_MEDIA}),
                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    services.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), Path({FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST}),
                              FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
    services.RegisterObserver(*this, EventId(EVENT_DRIVER_UI_MAIN_OK), OBSERVER_PRIORITY_EVENT_DEFAULT);
    services.RegisterObserver(*this, EventId(EVENT_DRIVER_UI_MAIN_CANCEL), OBSERVER_PRIORITY_EVENT_DEFAULT);
    services.RegisterObserver(*this, EventId(EVENT_DRIVER_UI_MAIN_APPLY), OBSERVER_PRIORITY_EVENT_DEFAULT);
    services.RegisterObserver(*this, EventId(EVENT_DRIVER_UI_NAMED_PAPER_REFRESH), OBSERVER_PRIORITY_EVENT_PRIVILEGED);
    // The observers report later changes, so the support that exists at construction has to be
    // picked up by a direct call.
    UpdateNamedPaperCapabilities();
}

NamedPaperServices::~NamedPaperServices() = default;

CKString NamedPaperServices::GetObserverClassNameHeirarchy() const
{
    return CKString(u"IObserver::NamedPaperServices");
}

void NamedPaperServices::RegisterForChangeNotifications()
{
    if (m_bChangeObserverRegistered)
        return;
    Services().RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), ChangeObserverPath(),
                                FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
    // Set after the call: if registering throws, the flag stays false and a later attempt is not
    // skipped.
    m_bChangeObserverRegistered = true;
}

void NamedPaperServices::UnregisterForChangeNotifications()
{
    if (!m_bChangeObserverRegistered)
        return;
    // Cleared before the call: if withdrawing throws, the next registration still goes ahead.
    m_bChangeObserverRegistered = false;
    Services().UnregisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), ChangeObserverPath(),
                                  FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_DEFAULT);
}

void NamedPaperServices::NotifyNamedPaperChanges()
{
    Services().NotifyObservers();
}

ListOfFeaturesRef NamedPaperServices::GetNamedPaperFeatureRef(const NamedPaperItem& paper) const
{
    return Services().GetListOfFeatures(paper.GetFeatureIdWithContext());
}

void NamedPaperServices::ReloadActiveList()
{
    // Needs an active list. The reload makes new paper objects without in-job flags or device
    // findings, so the two steps after it have to follow each time, and in this order they see the
    // new objects.
    m_pActiveList->ReinitializeFromSettings();
    UpdateFlagForNamedPapersCurrentlyUsedInJob();
    // Device checks concern the user's papers, and only their list has just been rebuilt in this
    // case.
    if (m_pActiveList == m_pUserList.get())
        ValidateUserPapersAgainstCurrentDevice();
}

NamedPaperItemList& NamedPaperServices::GetOrCreateNamedPaperItemList()
{
    if (!m_pActiveList) {
        // The slot is chosen by the active flag. Assigning to it destroys a list it held before,
        // so references to that list end here, while shared paper references survive.
        std::unique_ptr<NamedPaperItemList>& slot = m_bUserListActive ? m_pUserList : m_pPrinterList;
        slot = std::make_unique<NamedPaperItemList>(Services(), *m_pSettings, m_bUserListActive);
        m_pActiveList = slot.get();
        // A new list is empty until it is reloaded, whatever the flag said before.
        m_bReloadNeeded = true;
    }
    if (m_bReloadNeeded) {
        ReloadActiveList();
        // Lowered after the reload: if that throws, the flag stays up and the next request tries
        // again.
        m_bReloadNeeded = false;
        Dump(false);
    }
    return *m_pActiveList;
}

NamedPaperItemList& NamedPaperServices::GetNamedPaperItemList()
{
    // The import comes first because it raises the reload flag, which the next call then acts on.
    // In the other order the caller would get the list as it was before the import.
    ValidateNamedPapersImported();
    return GetOrCreateNamedPaperItemList();
}

void NamedPaperServices::ReinitializeFromSettings()
{
    ValidateNamedPapersImported();
    QuietChange quiet(*this);
    // Without an active list there is nothing to refresh; the first request builds it from the
    // settings anyway.
    if (m_pActiveList)
        ReloadActiveList();
    // Ended by hand, not left to the destructor, so that the observation is in place again before
    // the notifications go out and a failure to restore it reaches the caller.
    quiet.End();
    NotifyNamedPaperChanges();
    Dump(false);
}

void NamedPaperServices::AddNamedPaper(std::unique_ptr<NamedPaperItem> paper)
{
    // Without a user list object the paper is released and nothing changes; this method does not
    // create the list.
    if (!m_pUserList || !paper)
        return;
    QuietChange quiet(*this);
    // The list stores a copy that names the same settings entry; the object passed in is released
    // on return.
    m_pUserList->AddNamedPaper(*paper);
    quiet.End();
    m_bUserPapersChanged = true;
    // The next request rebuilds the list from the settings, which also recomputes in-job flags and
    // device findings for the added paper.
    m_bReloadNeeded = true;
    NotifyNamedPaperChanges();
}

void NamedPaperServices::EditAndCreateNamedPaper(const SelectedNamedPaperItems& selection, const ValueId& name,
                                                 std::unique_ptr<NamedPaperItem> paper)
{
    if (!m_pUserList)
        return;
    QuietChange quiet(*this);
    // Ownership passes to the list's method, which releases the paper whether or not the
    // replacement takes place.
    m_pUserList->EditAndCreateNamedPaper(selection, name, std::move(paper));
    quiet.End();
    m_bUserPapersChanged = true;
    m_bReloadNeeded = true;
    NotifyNamedPaperChanges();
}

void NamedPaperServices::DeleteItems(const SelectedNamedPaperItems& selection)
{
    if (!m_pUserList)
        return;
    bool deleted = false;
    {
        QuietChange quiet(*this);
        for (const NamedPaperItemList::ItemPtr& paper : selection.GetItems()) {
            // Covers three cases: an empty reference, a paper selected twice, which is gone by its
            // second turn, and a paper kept from before a reload, which the list no longer holds.
            if (!paper || !m_pUserList->ContainsItem(paper.get()))
                continue;
            // One deletion at a time is correct because DeleteItem renumbers the rest before the
            // next context is read. With entries 1 and 2 selected, deleting 1 turns the second
            // paper into entry 1, and the next round deletes that entry.
            m_pUserList->DeleteItem(paper.get());
            deleted = true;
        }
        quiet.End();
    }
    // If nothing was deleted, no reload, export or notification is due.
    if (!deleted)
        return;
    m_bReloadNeeded = true;
    m_bUserPapersChanged = true;
    NotifyNamedPaperChanges();
}

void NamedPaperServices::DeleteItem(const NamedPaperItemList::ItemPtr& paper)
{
    SelectedNamedPaperItems selection;
    selection.AddSelectedItem(paper);
    DeleteItems(selection);
}

void NamedPaperServices::DeleteAllItems()
{
    // Works on the active list, which may be the printer's, whereas DeleteItems works on the user
    // list. The list is created first if need be.
    NamedPaperItemList& list = GetOrCreateNamedPaperItemList();
    QuietChange quiet(*this);
    list.DeleteAllItems();
    quiet.End();
    m_bReloadNeeded = true;
    m_bUserPapersChanged = true;
    NotifyNamedPaperChanges();
}

void NamedPaperServices::InitializeNewEditNamedPaper(const NamedPaperItem* paper)
{
    const FeatureIdWithContext edit = Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL});
    MassSet mass(Services());
    if (paper) {
        // Editing starts from a copy, so the paper's own entry stays as it is until
        // SaveNewEditNamedPaper copies the collection back.
        CopyNamedPaperSettings(paper->GetFeatureIdWithContext(), edit);
    } else {
        Services().GetListOfFeatures(edit).RestoreToDefaultValue();
        m_bReloadNeeded = true;
    }
    // The grouped changes are closed before the collection as a whole is marked specified.
    mass.End();
    Services().GetListOfFeatures(edit).SetIsSpecified(true, false);
}

void NamedPaperServices::SaveNewEditNamedPaper(const NamedPaperItem* paper)
{
    const FeatureIdWithContext edit = Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL});
    if (paper) {
        // An existing paper is overwritten in its own entry, so its index and those of its
        // neighbors do not change.
        CopyNamedPaperSettings(edit, paper->GetFeatureIdWithContext());
    } else {
        // A new paper needs the user list: make it first when there is none.
        if (!m_pUserList) {
            // The two ways differ in what is active afterwards: BuildUserList ends with the
            // printer list active, so it is used only when the user list is not the active one.
            if (m_bUserListActive)
                GetOrCreateNamedPaperItemList();
            else
                BuildUserList();
        }
        // The new entry goes behind the last one the settings hold, so that
        // no entry is overwritten even when the list is not in step yet.
        FeatureIdWithContext entry = NamedPaperItem::GetListContext(true);
        // With four entries the count is 4, and entry 4 is the first free one. The count is read
        // after the list was made, because making it can import stock files and so change the
        // settings.
        entry.PushListOfValuesItemId(
            ListOfValuesItemId(m_pSettings->GetNumberOfListItems(NamedPaperItem::GetListContext(true))));
        // The attributes must be in the settings before the paper object is made, since its
        // constructor reads the name from the entry.
        CopyNamedPaperSettings(edit, entry);
        QuietChange quiet(*this);
        m_pUserList->AddNamedPaper(NamedPaperItem(*m_pSettings, entry));
    }
    // The edit collection has served its purpose and no longer counts as specified.
    Services().GetListOfFeatures(edit).SetIsSpecified(false, false);
    m_bReloadNeeded = true;
    Services().NotifyObservers();
    m_bUserPapersChanged = true;
}

std::unique_ptr<NamedPaperItem> NamedPaperServices::CreateTemporaryNamedPaperItem(
    const SelectedNamedPaperItems& selection)
{
    QuietChange quiet(*this);
    SharedPtr<NamedPaperItem> paper;
    const ValueId unspecified;
    if (selection.AreAnySelected()) {
        // The new entry is written to the end of the user list in the settings, but no paper is
        // added to the list object here.
        paper = NamedPaperItem::CreateCopyButWithDifferentName(selection.GetFirstSelectedItem(), unspecified);
        paper->SetNameInSettings(unspecified);
    } else {
        paper = NamedPaperItem::CreateNewItem(*m_pSettings, unspecified);
    }
    // CopyNamedPaperSettings takes a specified flag as it stands and otherwise asks IsNameOnly. A
    // new paper holding just a name would then be copied by name alone, so the flag is set to
    // false explicitly.
    m_pSettings->SetBooleanValue(Below(paper->GetFeatureIdWithContext(), {FEATURE_KDRV_USE_MEDIA_BY_NAME}), false);
    quiet.End();
    m_bReloadNeeded = true;
    NotifyNamedPaperChanges();
    // The caller owns a separate object that names the same settings entry; the shared one ends
    // with this method.
    return std::make_unique<NamedPaperItem>(*paper);
}

void NamedPaperServices::BuildUserList()
{
    // Setting the pointer to null and the flag to true makes the next request build and load the
    // user list as if it were the active one, including the import and the device check.
    m_pActiveList = nullptr;
    m_bUserListActive = true;
    // The list is copied before m_pUserList is replaced. The replacement destroys the original,
    // which m_pActiveList still points to for a moment, so the pointer has to be set anew right
    // after.
    std::unique_ptr<NamedPaperItemList> built = std::make_unique<NamedPaperItemList>(GetNamedPaperItemList());
    m_pUserList = std::move(built);
    m_bUserListActive = false;
    // The printer list is active from here on, also when the user list was active before the call.
    // The pointer may be null, in which case the next request builds the printer list.
    m_pActiveList = m_pPrinterList.get();
}

void NamedPaperServices::CopyPrinterPapersToUserList(const SelectedNamedPaperItems& selection)
{
    {
        // The inner block closes the change group and the transaction before the user list is
        // rebuilt, so the rebuild reads the finished entries.
        std::unique_ptr<TransactionRef> transaction = Services().GetOpenTransactionRef();
        MassSet mass(Services());
        // Counted once and then advanced by hand. With two user papers, a selection of a paper, an
        // empty reference and another paper fills entries 2 and 3; the empty one uses up no
        // number.
        uint32_t n = m_pSettings->GetNumberOfListItems(NamedPaperItem::GetListContext(true));
        for (const NamedPaperItemList::ItemPtr& paper : selection.GetItems()) {
            if (!paper)
                continue;
            FeatureIdWithContext entry = NamedPaperItem::GetListContext(true);
            entry.PushListOfValuesItemId(ListOfValuesItemId(n++));
            CopyNamedPaperSettings(paper->GetFeatureIdWithContext(), entry);
        }
        m_bUserPapersChanged = true;
        // The group ends inside the transaction, so its notifications belong to it. If a copy
        // throws, Close(true) is not reached.
        mass.End();
        if (transaction)
            transaction->Close(true);
    }
    BuildUserList();
}

NamedPaperItemList::ItemPtr NamedPaperServices::FindUserDefinedPaper(const ValueId& name)
{
    // Stock files come first, so that papers known only from the user's file can be found as well.
    ValidateNamedPapersImported();
    if (!m_pUserList)
        BuildUserList();
    // Compares value enums, not display strings as the list's ordering does. The first match in
    // display order wins, and an empty reference means there is none.
    for (const NamedPaperItemList::ItemPtr& paper : m_pUserList->GetItems())
        if (paper->GetName().GetValueEnum() == name.GetValueEnum())
            return paper;
    return NamedPaperItemList::ItemPtr();
}

void NamedPaperServices::UseInJob(const NamedPaperItem& paper, const FeatureIdWithContext& target)
{
    // The copy and the changes that follow from the event share one transaction, which is closed
    // with true only after the observers have been notified.
    std::unique_ptr<TransactionRef> transaction = Services().GetOpenTransactionRef();
    CopyNamedPaperSettings(paper.GetFeatureIdWithContext(), target);
    Services().ProcessEvent(EventNotification(EventId(EVENT_USER_CHANGED_DATA_MODEL)));
    Services().NotifyObservers();
    if (transaction)
        transaction->Close(true);
}

void NamedPaperServices::CopyNamedPaperSettings(const FeatureIdWithContext& source, const FeatureIdWithContext& target)
{
    FeatureServices& services = Services();
    // The many single writes form one group, so observers are not notified between, say, the name
    // and the color. The group also ends when a write throws.
    MassSet mass(services);

    // Three kinds of place call for different treatment: list entries keep their name in
    // media-key, the edit collection and job places use media-or-media-key-name, and the tray
    // collection does not receive the size option.
    const bool sourceIsEntry = LastFeature(source) == FEATURE_MEDIA_COL_DATABASE;
    const bool targetIsEntry = LastFeature(target) == FEATURE_MEDIA_COL_DATABASE;
    const bool targetIsTray = LastFeature(target) == FEATURE_KDRV_UI_PCL_TRAY_TEMP_COL;

    const auto option = [&services](const FeatureIdWithContext& key) {
        ValueId value;
        services.GetOptionFeature(key).GetValue(value);
        return value;
    };
    const auto col = [](const FeatureIdWithContext& base, tagFeatureEnum feature) {
        return Below(base, {FEATURE_MEDIA_COL, feature});
    };

    // What the source holds.
    const ValueId name = option(sourceIsEntry ? col(source, FEATURE_MEDIA_KEY)
                                              : Below(source, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}));
    // The whole source is read before the first write. The writes can touch the source, since the
    // private info text of the edit collection is set whatever the target is, and reading later
    // could pick up changed values.
    const ValueId color = option(col(source, FEATURE_MEDIA_COLOR));
    const ValueId holes = option(col(source, FEATURE_MEDIA_HOLE_COUNT));
    const ValueId front = option(col(source, FEATURE_MEDIA_FRONT_COATING));
    const ValueId back = option(col(source, FEATURE_MEDIA_BACK_COATING));
    const ValueId sides = option(col(source, FEATURE_KDRV_MEDIA_SIDES_COATED));
    const ValueId grain = option(col(source, FEATURE_MEDIA_GRAIN));
    const ValueId tooth = option(col(source, FEATURE_MEDIA_TOOTH));
    const ValueId description = option(col(source, FEATURE_MEDIA_DESCRIPTION));
    const ValueId recycled = option(col(source, FEATURE_MEDIA_RECYCLED));
    const ValueId prePrinted = option(col(source, FEATURE_MEDIA_PRE_PRINTED));
    const ValueId type = option(col(source, FEATURE_MEDIA_TYPE));
    ValueId coating;
    // For an uncoated paper, or one that says nothing about coating, the value stays unspecified
    // and is written that way, so an old coating does not remain at the target.
    if (!IsUnspecified(sides) && !Is(sides, u"uncoated"))
        coating = option(col(source, FEATURE_KDRV_MEDIA_COATING));

    int32_t orderCount = 0;
    bool orderSpecified = false;
    const FeatureIdWithContext orderKey = col(source, FEATURE_MEDIA_ORDER_COUNT);
    // Without a supported range the count stays 0 and unspecified, which later leaves the target's
    // count alone and keeps the effective type as read.
    if (services.IsFeatureSupported(orderKey, true) && HoldsRange(m_oComponents.GetCapabilitiesRef(), orderKey)) {
        const IntegerFeatureRef order = services.GetIntegerFeature(orderKey);
        order.GetValue(orderCount);
        orderSpecified = order.IsSpecified();
    }
    const IntegerFeatureRef weightRef = services.GetIntegerFeature(col(source, FEATURE_MEDIA_WEIGHT_METRIC));
    int32_t weight = 0;
    weightRef.GetValue(weight);
    // Value and specified state are read separately because a weight of 0 alone would not tell an
    // unset weight from a set one.
    const bool weightSpecified = weightRef.IsSpecified();

    CKString info;
    // The edit collection keeps the info text under its own private key, other places under
    // media-col.
    if (Contains(source, FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL))
        services.GetStringFeature(Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL, FEATURE_MEDIA_INFO_PRIV})).GetValue(info);
    else
        services.GetStringFeature(col(source, FEATURE_MEDIA_INFO)).GetValue(info);

    const DimensionFeatureRef xRef =
        services.GetDimensionFeature(Below(source, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}));
    const DimensionFeatureRef yRef =
        services.GetDimensionFeature(Below(source, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}));
    Dimension x;
    Dimension y;
    xRef.GetValue(x);
    yRef.GetValue(y);
    const bool xSpecified = xRef.IsSpecified();
    const bool ySpecified = yRef.IsSpecified();

    bool byName = false;
    const BooleanFeatureRef byNameRef = services.GetBooleanFeature(Below(source, {FEATURE_KDRV_USE_MEDIA_BY_NAME}));
    // An explicit flag wins. Otherwise the source is viewed as a paper for a moment, and it goes
    // by name when it holds none of the attributes that IsNameOnly looks for.
    if (byNameRef.IsSpecified())
        byNameRef.GetValue(byName);
    else
        byName = NamedPaperItem(*m_pSettings, source).IsNameOnly();

    // The effective collection is read apart from media-col because the two can differ, as they do
    // for ordered stock further down.
    const ValueId effectiveSize =
        option(Below(source, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}));
    const ValueId effectiveType =
        option(Below(source, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}));

    // Writes, each only where the target supports the setting.
    const auto supported = [&services](const FeatureIdWithContext& key) {
        return services.IsFeatureSupported(key, true);
    };
    // Passing false for test skips the support check, for callers that have already asked about
    // the key or about a setting that stands for a group.
    const auto setOption = [&](const FeatureIdWithContext& key, const ValueId& value, bool test = true) {
        if (!test || supported(key))
            services.GetOptionFeature(key).SetValue(value, true, false);
    };
    const auto setInteger = [&](const FeatureIdWithContext& key, int32_t value, bool specified) {
        if (!supported(key))
            return;
        const IntegerFeatureRef ref = services.GetIntegerFeature(key);
        // An unspecified source value clears the target's value instead of writing the number
        // read, so the target does not end up with a 0 that nobody chose.
        if (specified)
            ref.SetValue(value);
        else
            ref.SetIsSpecified(false, false);
    };
    const auto setDimension = [&](const FeatureIdWithContext& key, const Dimension& value) {
        if (supported(key))
            services.GetDimensionFeature(key).SetValue(value);
    };

    const FeatureIdWithContext byNameKey = Below(target, {FEATURE_KDRV_USE_MEDIA_BY_NAME});
    if (supported(byNameKey))
        services.GetBooleanFeature(byNameKey).SetValue(byName);
    const FeatureIdWithContext infoKey = col(target, FEATURE_MEDIA_INFO);
    if (supported(infoKey))
        services.GetStringFeature(infoKey).SetValue(info);
    const FeatureIdWithContext privateInfoKey = Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL, FEATURE_MEDIA_INFO_PRIV});
    if (supported(privateInfoKey))
        services.GetStringFeature(privateInfoKey).SetValue(info);

    if (byName) {
        // A paper by name carries over no other media attributes. The name goes to media where the
        // target has that setting, and to media-key otherwise.
        const FeatureIdWithContext mediaKey = Below(target, {FEATURE_MEDIA});
        if (supported(mediaKey))
            setOption(mediaKey, name, false);
        else
            setOption(col(target, FEATURE_MEDIA_KEY), name);
    } else {
        // An empty target context means the job itself, which has no collection of its own to mark
        // as specified.
        if (target.GetNumberOfEntries() > 0 && supported(target))
            services.GetListOfFeatures(target).SetIsSpecified(true, false);
        // Both name settings are tried, and the support check decides which of them the target
        // takes: an entry has media-key, while other places can have media-or-media-key-name.
        setOption(col(target, FEATURE_MEDIA_KEY), name);
        setOption(Below(target, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}), name);
        setOption(col(target, FEATURE_MEDIA_COLOR), color);
        // A count of 0 means none was read, so the target keeps what it has.
        if (orderCount != 0)
            setInteger(col(target, FEATURE_MEDIA_ORDER_COUNT), orderCount, orderSpecified);
        setOption(col(target, FEATURE_MEDIA_HOLE_COUNT), holes);
        setInteger(col(target, FEATURE_MEDIA_WEIGHT_METRIC), weight, weightSpecified);
        // Support for the coated sides decides for the whole coating group, so that sides, front,
        // back and coating are written together or not at all.
        if (supported(col(target, FEATURE_KDRV_MEDIA_SIDES_COATED))) {
            setOption(col(target, FEATURE_KDRV_MEDIA_SIDES_COATED), sides, false);
            setOption(col(target, FEATURE_MEDIA_FRONT_COATING), front, false);
            setOption(col(target, FEATURE_MEDIA_BACK_COATING), back, false);
            setOption(col(target, FEATURE_KDRV_MEDIA_COATING), coating, false);
        }
        setOption(col(target, FEATURE_MEDIA_GRAIN), grain);
        setOption(col(target, FEATURE_MEDIA_TOOTH), tooth);
        setOption(col(target, FEATURE_MEDIA_DESCRIPTION), description);
        // The value "none" is not written, so the target keeps its own recycled setting. An
        // unspecified value does not match "none" and is passed on. The pre-printed value "blank"
        // is handled the same way below.
        if (!Is(recycled, u"none"))
            setOption(col(target, FEATURE_MEDIA_RECYCLED), recycled);
        if (!Is(prePrinted, u"blank"))
            setOption(col(target, FEATURE_MEDIA_PRE_PRINTED), prePrinted);
        setOption(col(target, FEATURE_MEDIA_TYPE), type);

        const bool sizeSupported = supported(col(target, FEATURE_MEDIA_SIZE));
        const FeatureIdWithContext sizeOption = col(target, FEATURE_KDRV_MEDIA_SIZE_OPTION);
        // Width and height are handled separately. A specified dimension goes to media-col and to
        // the effective collection alike; with only x specified, x is written and the missing y
        // clears the size option.
        const auto copyDimension = [&](tagFeatureEnum axis, const Dimension& value, bool specified) {
            if (sizeSupported && specified) {
                setDimension(Below(target, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, axis}), value);
                setDimension(Below(target, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, axis}),
                             value);
            } else if (supported(sizeOption)) {
                services.GetOptionFeature(sizeOption).SetIsSpecified(false, false);
            }
        };
        copyDimension(FEATURE_X_DIMENSION, x, xSpecified);
        copyDimension(FEATURE_Y_DIMENSION, y, ySpecified);

        // A list entry with a specified order count is ordered stock at the target: a count of 5
        // gives "kdrv-ordered-stock" whatever effective type the entry holds. A copy from the edit
        // collection keeps the type as read.
        const ValueId newEffectiveType = sourceIsEntry && orderSpecified && orderCount != 0
                                             ? Value(FEATURE_MEDIA_TYPE, u"kdrv-ordered-stock")
                                             : effectiveType;
        setOption(Below(target, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), newEffectiveType);
        // An unspecified size is left out, so it does not erase the target's effective size.
        if (!targetIsTray && !IsUnspecified(effectiveSize))
            setOption(Below(target, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION}),
                      effectiveSize);
    }

    // Recorded when a paper leaves its list, for instance for the job.
    // UpdateFlagForNamedPapersCurrentlyUsedInJob reads this origin to decide in which list to look
    // for the name, as the same name can occur in both.
    if (sourceIsEntry && !targetIsEntry) {
        const bool fromUser = Contains(source, FEATURE_KDRV_USER_PAPER_COL);
        setOption(Below(target, {FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN}),
                  Value(FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN, fromUser ? u"named-paper-user" : u"named-paper-printer"));
    }
    mass.End();
}

void NamedPaperServices::ProcessNotification(const INotification& notification, unsigned)
{
    // Window events arrive singly and setting changes arrive in bundles, so the type of the
    // notification picks the branch.
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        switch (event->GetEventId().GetEventEnum()) {
        case EVENT_DRIVER_UI_MAIN_OK:
        case EVENT_DRIVER_UI_MAIN_CANCEL:
        case EVENT_DRIVER_UI_MAIN_APPLY:
            // Cancel exports as well as OK and Apply, because changes to the paper list take
            // effect when they are made.
            ExportUserPaperChanges();
            break;
        case EVENT_DRIVER_UI_NAMED_PAPER_REFRESH:
            RefreshPrinterPapers();
            break;
        default:
            break;
        }
        return;
    }
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle)
        return;
    for (NotificationBundleIterator it = bundle->GetIterator(); it.MoreNotifications();) {
        // A bundle can carry other kinds of notification; those are passed over and the loop goes
        // on.
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(&it.GetNext());
        if (!change)
            continue;
        const SettingsEnum instance = change->GetSettingsInstanceId().GetSettingsEnum();
        if (instance == SETTINGS_CAPABILITIES) {
            UpdateNamedPaperCapabilities();
        } else if (instance == SETTINGS_CURRENT &&
                   change->GetSettingIdWithContext().GetSetting().GetFeatureEnum() ==
                       FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST) {
            ValueId value;
            // Read from the settings, not from the notification, so several changes in one bundle
            // end in the same current value. A value that is not specified selects the printer
            // list.
            const int found = m_pSettings->GetOptionValue(Path({FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST}), value);
            m_bUserListActive = found == Settings::E_SPECIFIED && Is(value, u"named-paper-user");
            // The null pointer forces a new list object for the chosen side.
            // GetOrCreateNamedPaperItemList is used because it does not import: stock files send
            // notifications while they are read, and the import flag is not yet set at that time.
            m_pActiveList = nullptr;
            GetOrCreateNamedPaperItemList();
        }
    }
}

// ---------------------------------------------------------------------------
// Capabilities, device checks and in-job flags
// ---------------------------------------------------------------------------

void NamedPaperServices::UpdateNamedPaperCapabilities()
{
    ICapabilitiesIntegrator& caps = m_rCapabilities;
    const bool supported = caps.IsSupported(Path({FEATURE_MEDIA}), true, true);
    // The stored flag doubles as memory of the last state, so repeated capability notifications do
    // not add the same capabilities again. They are added when support turns from off to on.
    if (supported == m_bStockImportEnabled)
        return;
    m_bStockImportEnabled = supported;
    // Loss of support just turns the stock import off; the capabilities added earlier are not
    // withdrawn here.
    if (!supported)
        return;

    const FeatureIdWithContext printerEntries = Path({FEATURE_MEDIA_COL_DATABASE});
    const FeatureIdWithContext userEntries = Path({FEATURE_KDRV_USER_PAPER_COL, FEATURE_MEDIA_COL_DATABASE});
    const FeatureIdWithContext edit = Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL});
    const FeatureIdWithContext printerEffective = Path({FEATURE_MEDIA_COL_DATABASE, FEATURE_KDRV_EFFECTIVE_COL});
    const FeatureIdWithContext userEffective =
        Path({FEATURE_KDRV_USER_PAPER_COL, FEATURE_MEDIA_COL_DATABASE, FEATURE_KDRV_EFFECTIVE_COL});
    const FeatureIdWithContext editEffective = Path({FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL, FEATURE_KDRV_EFFECTIVE_COL});
    // The printer entries, the user entries and the edit collection have the same inner structure,
    // so the loops below announce it once for each. The second array holds their effective
    // collections.
    const FeatureIdWithContext entries[] = {printerEntries, userEntries, edit};
    const FeatureIdWithContext effectives[] = {printerEffective, userEffective, editEffective};

    // 1-5
    caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_KDRV_JOB}),
                                              Ids({FEATURE_MEDIA_COL_DATABASE, FEATURE_KDRV_USER_PAPER_COL,
                                                   FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST,
                                                   FEATURE_KDRV_NEW_EDIT_NAMED_PAPER_COL}),
                                              true);
    // These belong to the edit collection alone, where a custom size is put together from length,
    // width and units.
    caps.AddListOfFeaturesSupportedCapability(edit,
                                              Ids({FEATURE_KDRV_MEDIA_SIZE_CUSTOM_LENGTH,
                                                   FEATURE_KDRV_MEDIA_SIZE_CUSTOM_WIDTH,
                                                   FEATURE_KDRV_MEDIA_SIZE_CUSTOM_UNITS}),
                                              true);
    caps.AddListOfFeaturesSupportedCapability(Path({FEATURE_KDRV_USER_PAPER_COL}), Ids({FEATURE_MEDIA_COL_DATABASE}),
                                              true);
    // Support is announced level by level: the job lists the collections, a collection lists
    // media-col, and media-col lists its attributes. IsFeatureSupported, which guards the writes
    // in CopyNamedPaperSettings, is asked about these paths.
    for (const FeatureIdWithContext& context : entries)
        caps.AddListOfFeaturesSupportedCapability(context, Ids({FEATURE_MEDIA_COL, FEATURE_KDRV_EFFECTIVE_COL}), true);
    caps.AddListOfFeaturesSupportedCapability(edit, FeatureId(FEATURE_MEDIA_INFO_PRIV), true);
    // 6-7
    for (const FeatureIdWithContext& context : entries)
        caps.AddListOfFeaturesSupportedCapability(
            Below(context, {FEATURE_MEDIA_COL}),
            Ids({FEATURE_MEDIA_KEY, FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_SIZE, FEATURE_KDRV_MEDIA_SIZE_UNITS,
                 FEATURE_MEDIA_COLOR, FEATURE_MEDIA_TYPE, FEATURE_MEDIA_PRE_PRINTED, FEATURE_MEDIA_RECYCLED,
                 FEATURE_MEDIA_ORDER_COUNT, FEATURE_MEDIA_HOLE_COUNT, FEATURE_MEDIA_WEIGHT_METRIC,
                 FEATURE_KDRV_MEDIA_WEIGHT_OPTION, FEATURE_KDRV_MEDIA_SIDES_COATED, FEATURE_KDRV_MEDIA_COATING,
                 FEATURE_MEDIA_FRONT_COATING, FEATURE_MEDIA_BACK_COATING, FEATURE_MEDIA_TOOTH, FEATURE_MEDIA_GRAIN,
                 FEATURE_MEDIA_INFO, FEATURE_MEDIA_DESCRIPTION}),
            true);
    // The size is itself a collection, so its two dimensions need an announcement of their own
    // below media-size.
    for (const FeatureIdWithContext& context : entries)
        caps.AddListOfFeaturesSupportedCapability(Below(context, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}),
                                                  Ids({FEATURE_X_DIMENSION, FEATURE_Y_DIMENSION}), true);
    // 8-11
    caps.AddListOfFeaturesSupportedCapability(edit, Ids({FEATURE_MEDIA, FEATURE_KDRV_USE_MEDIA_BY_NAME}), true);
    for (const FeatureIdWithContext& context : effectives)
        caps.AddListOfFeaturesSupportedCapability(context, FeatureId(FEATURE_MEDIA_COL), true);
    // The effective collection supports a smaller set than media-col; name, color and weight are
    // not among it, so they have to be read from media-col.
    for (const FeatureIdWithContext& context : effectives)
        caps.AddListOfFeaturesSupportedCapability(Below(context, {FEATURE_MEDIA_COL}),
                                                  Ids({FEATURE_MEDIA_PRE_PRINTED, FEATURE_MEDIA_SIZE, FEATURE_MEDIA_TYPE,
                                                       FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_KDRV_MEDIA_SIZE_UNITS,
                                                       FEATURE_MEDIA_RECYCLED}),
                                                  true);
    for (const FeatureIdWithContext& context : effectives)
        caps.AddListOfFeaturesSupportedCapability(Below(context, {FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}),
                                                  Ids({FEATURE_X_DIMENSION, FEATURE_Y_DIMENSION}), true);
    // 12-17: media-type stays out of the edit collection's user-definable
    // features unless media types are user-definable at all.
    const bool typeUserDefinable =
        caps.IsFeatureUserDefinableInParent(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), true);
    // Stored papers accept a user-defined type in any case, so a printer or user entry can hold a
    // type that the edit collection would not let the user define.
    for (const FeatureIdWithContext& context : {printerEffective, userEffective})
        caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(
            Below(context, {FEATURE_MEDIA_COL}), Ids({FEATURE_MEDIA_TYPE, FEATURE_KDRV_MEDIA_SIZE_OPTION}), true);
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(
        Below(editEffective, {FEATURE_MEDIA_COL}),
        typeUserDefinable ? Ids({FEATURE_MEDIA_TYPE, FEATURE_KDRV_MEDIA_SIZE_OPTION})
                          : Ids({FEATURE_KDRV_MEDIA_SIZE_OPTION}),
        true);
    // Names are free text, so media-key has to accept user-defined values; the check against the
    // device treats such values separately.
    for (const FeatureIdWithContext& context : {printerEntries, userEntries})
        caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(
            Below(context, {FEATURE_MEDIA_COL}),
            Ids({FEATURE_MEDIA_TYPE, FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_DESCRIPTION, FEATURE_MEDIA_KEY,
                 FEATURE_MEDIA_COLOR}),
            true);
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(
        Below(edit, {FEATURE_MEDIA_COL}),
        typeUserDefinable ? Ids({FEATURE_MEDIA_TYPE, FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_DESCRIPTION,
                                 FEATURE_MEDIA_KEY, FEATURE_MEDIA_COLOR})
                          : Ids({FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_DESCRIPTION, FEATURE_MEDIA_KEY,
                                 FEATURE_MEDIA_COLOR}),
        true);
    // Entries and the edit collection differ here: the edit collection also takes a free name
    // through media-or-media-key-name, the setting from which CopyNamedPaperSettings reads the
    // name when the source is no list entry.
    for (const FeatureIdWithContext& context : {printerEntries, userEntries})
        caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(context, Ids({FEATURE_MEDIA}), true);
    caps.AddListOfFeaturesSupportingUserDefinedValuesCapability(
        edit, Ids({FEATURE_MEDIA, FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}), true);
    // 18-21
    caps.AddOptionsCapability(Path({FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST}),
                              Values(FEATURE_KDRV_ACTIVE_NAMED_PAPER_LIST, {u"named-paper-printer", u"named-paper-user"}),
                              true);
    caps.AddOptionsCapability(Below(printerEntries, {FEATURE_MEDIA_COL, FEATURE_MEDIA_RECYCLED}),
                              Values(FEATURE_MEDIA_RECYCLED, {u"standard", u"none"}), true);
    const FeatureIdWithContext orderCount = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_ORDER_COUNT});
    // The range is copied from the device's own order count, so without that support there is
    // nothing to announce and the later range checks find none.
    if (Services().IsFeatureSupported(orderCount, true)) {
        const RangeOfInteger span =
            Services().GetIntegerFeature(orderCount).GetRangeCapabilities()->GetLargestAndSmallestRangeValues();
        // One overall span is offered for user entries and editing. The check of user papers uses
        // the device's separate ranges, so it can refuse a value that lies inside this span.
        for (const FeatureIdWithContext& context : {userEntries, edit})
            caps.AddListOfRangesCapability(Below(context, {FEATURE_MEDIA_COL, FEATURE_MEDIA_ORDER_COUNT}), {span},
                                           true);
    }
    // The list includes "kdrv-ordered-stock", the effective type that CopyNamedPaperSettings gives
    // to papers with an order count.
    caps.AddOptionsCapability(Below(userEffective, {FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
                              Values(FEATURE_MEDIA_TYPE,
                                     {u"stationery", u"transparency", u"pre-cut-tabs", u"full-cut-tabs", u"labels",
                                      u"envelope", u"stationery-pre-printed", u"stationery-recycled",
                                      u"kdrv-ordered-stock", u"stationery-letterhead", u"pre-cut-tabs-textured",
                                      u"full-cut-tabs-textured", u"ordered-textured", u"synthetic", u"textured"}),
                              true);
}

void NamedPaperServices::ValidateUserPapersAgainstCurrentDevice()
{
    // Findings are added, not replaced, so the papers must come without old ones. ReloadActiveList
    // sees to that by calling this right after the papers were made anew.
    if (!m_pUserList || m_pUserList->IsEmpty())
        return;
    FeatureServices& services = Services();
    const ICapabilitiesIntegrator& caps = m_oComponents.GetCapabilitiesRef();

    // The device's capabilities, collected once.
    std::unique_ptr<RangeCapability> weightCapability;
    const FeatureIdWithContext weightKey = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_WEIGHT_METRIC});
    // Support alone is not enough: the range capability is fetched only when a range is held. A
    // null pointer then means that the device does not offer the attribute.
    if (services.IsFeatureSupported(weightKey, true) && HoldsRange(caps, weightKey))
        weightCapability = services.GetIntegerFeature(weightKey).GetRangeCapabilities();
    std::unique_ptr<RangeCapability> orderCapability;
    const FeatureIdWithContext orderKey = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_ORDER_COUNT});
    if (services.IsFeatureSupported(orderKey, true) && HoldsRange(caps, orderKey))
        orderCapability = services.GetIntegerFeature(orderKey).GetRangeCapabilities();
    const auto optionCapability = [&services](tagFeatureEnum feature) -> std::unique_ptr<OptionCapability> {
        const FeatureIdWithContext key = Path({FEATURE_MEDIA_COL, feature});
        // Null tells the check below that the device lacks the feature, which is a different
        // finding from a value the device refuses.
        if (!services.IsFeatureSupported(key, true))
            return nullptr;
        return services.GetOptionFeature(key).GetOptionCapabilities();
    };
    const std::unique_ptr<OptionCapability> typeCapability = optionCapability(FEATURE_MEDIA_TYPE);
    const std::unique_ptr<OptionCapability> colorCapability = optionCapability(FEATURE_MEDIA_COLOR);
    const std::unique_ptr<OptionCapability> holesCapability = optionCapability(FEATURE_MEDIA_HOLE_COUNT);
    const std::unique_ptr<OptionCapability> sidesCapability = optionCapability(FEATURE_KDRV_MEDIA_SIDES_COATED);
    const std::unique_ptr<OptionCapability> frontCapability = optionCapability(FEATURE_MEDIA_FRONT_COATING);
    const std::unique_ptr<OptionCapability> toothCapability = optionCapability(FEATURE_MEDIA_TOOTH);
    const std::unique_ptr<OptionCapability> grainCapability = optionCapability(FEATURE_MEDIA_GRAIN);

    const auto read = [this](const FeatureIdWithContext& key) {
        ValueId value;
        // Only a value specified in the paper itself is judged; in the other cases the caller gets
        // an unspecified value and records nothing.
        if (m_pSettings->GetOptionValue(key, value) != Settings::E_SPECIFIED)
            return ValueId();
        return value;
    };
    const auto check = [&read](NamedPaperItem& paper, const FeatureIdWithContext& key, tagFeatureEnum feature,
                               const OptionCapability* capability) {
        const ValueId value = read(key);
        if (IsUnspecified(value))
            return;
        // A missing feature is recorded as unsupported and the value is not looked at, so one
        // attribute does not end up in both records.
        if (!capability) {
            paper.IdentifyFeatureAsUnsupported(FeatureId(feature));
            return;
        }
        // A user-defined value cannot be on the device's list of options, so the question is
        // whether the device accepts such values at all. Known values have to be on the list.
        const bool passes = value.IsDynamicallyGeneratedAttributeId() ? capability->SupportsUserDefinedValues()
                                                                      : capability->ValueIsSupported(value);
        if (!passes)
            paper.IdentifyFeatureAsHavingAnUnsupportedValue(FeatureId(feature));
    };

    for (const NamedPaperItemList::ItemPtr& item : m_pUserList->GetItems()) {
        NamedPaperItem& paper = *item;
        const FeatureIdWithContext& entry = paper.GetFeatureIdWithContext();
        const auto col = [&entry](tagFeatureEnum feature) { return Below(entry, {FEATURE_MEDIA_COL, feature}); };
        // The type is taken from the effective collection, so a paper copied with an order count
        // is judged as ordered stock. The finding is recorded under plain media-type.
        check(paper, Below(entry, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
              FEATURE_MEDIA_TYPE, typeCapability.get());
        check(paper, col(FEATURE_MEDIA_COLOR), FEATURE_MEDIA_COLOR, colorCapability.get());
        check(paper, col(FEATURE_MEDIA_HOLE_COUNT), FEATURE_MEDIA_HOLE_COUNT, holesCapability.get());
        check(paper, col(FEATURE_KDRV_MEDIA_SIDES_COATED), FEATURE_KDRV_MEDIA_SIDES_COATED, sidesCapability.get());
        if (!IsUnspecified(read(col(FEATURE_MEDIA_FRONT_COATING)))) {
            // Both sides are held against the front-coating capability.
            check(paper, col(FEATURE_MEDIA_FRONT_COATING), FEATURE_MEDIA_FRONT_COATING, frontCapability.get());
            check(paper, col(FEATURE_MEDIA_BACK_COATING), FEATURE_MEDIA_BACK_COATING, frontCapability.get());
        }
        check(paper, col(FEATURE_MEDIA_TOOTH), FEATURE_MEDIA_TOOTH, toothCapability.get());
        check(paper, col(FEATURE_MEDIA_GRAIN), FEATURE_MEDIA_GRAIN, grainCapability.get());

        int32_t weight = 0;
        if (m_pSettings->GetIntegerValue(col(FEATURE_MEDIA_WEIGHT_METRIC), weight) == Settings::E_SPECIFIED) {
            // Same distinction as for options: no range at all means the feature is unsupported, a
            // weight outside the ranges means the value is.
            if (!weightCapability)
                paper.IdentifyFeatureAsUnsupported(FeatureId(FEATURE_MEDIA_WEIGHT_METRIC));
            else if (!InRanges(*weightCapability, weight))
                paper.IdentifyFeatureAsHavingAnUnsupportedValue(FeatureId(FEATURE_MEDIA_WEIGHT_METRIC));
        }
        int32_t order = 0;
        // Unlike the weight, an order count on a device without such a range records nothing; only
        // a count outside existing ranges does.
        if (orderCapability && services.IsFeatureSupported(col(FEATURE_MEDIA_ORDER_COUNT), true) &&
            m_pSettings->GetIntegerValue(col(FEATURE_MEDIA_ORDER_COUNT), order) == Settings::E_SPECIFIED &&
            !InRanges(*orderCapability, order))
            paper.IdentifyFeatureAsHavingAnUnsupportedValue(FeatureId(FEATURE_MEDIA_ORDER_COUNT));
    }
}

void NamedPaperServices::UpdateFlagForNamedPapersCurrentlyUsedInJob()
{
    // Both lists are cleared, not just the active one, since a job place may have switched its
    // origin from one list to the other. The loop below only sets flags.
    for (NamedPaperItemList* list : {m_pUserList.get(), m_pPrinterList.get()})
        if (list)
            for (const NamedPaperItemList::ItemPtr& paper : list->GetItems())
                paper->SetIsUsedInJob(false);

    FeatureServices& services = Services();
    std::vector<FeatureIdWithContext> contexts;
    // Collects the places that hold a paper name. More than one can exist, and a paper counts as
    // used when a single place matches it.
    services.GetAllContextsForFeature(FeatureId(FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME), contexts);

    // Specified values only: an unspecified setting chooses nothing.
    const auto option = [&services](const FeatureIdWithContext& key) { return services.GetOptionFeature(key).GetValue(); };
    const auto integer = [this](const FeatureIdWithContext& key, int32_t& value) {
        return m_pSettings->GetIntegerValue(key, value) == Settings::E_SPECIFIED;
    };

    for (const FeatureIdWithContext& found : contexts) {
        // A context can end in the name setting itself or already be the place that holds it; both
        // are brought to the form of the holding place.
        const FeatureIdWithContext context =
            LastFeature(found) == FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME ? WithoutLeaf(found) : found;
        const ValueId chosen = option(Below(context, {FEATURE_KDRV_MEDIA_OR_MEDIA_KEY_NAME}));
        if (IsUnspecified(chosen))
            continue;
        const bool printer = Is(option(Below(context, {FEATURE_KDRV_NAMED_PAPER_LIST_ORIGIN})), u"named-paper-printer");
        // Anything other than "named-paper-printer", an unspecified origin included, is looked up
        // in the user list.
        NamedPaperItemList* list = printer ? m_pPrinterList.get() : m_pUserList.get();
        if (!list)
            continue;
        const bool jobLevel = IsJobLevel(context);
        const auto col = [](const FeatureIdWithContext& base, tagFeatureEnum feature) {
            return Below(base, {FEATURE_MEDIA_COL, feature});
        };
        const auto effective = [](const FeatureIdWithContext& base, tagFeatureEnum feature) {
            return Below(base, {FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, feature});
        };
        const auto same = [&](const FeatureIdWithContext& a, const FeatureIdWithContext& b) {
            return option(a).GetValueEnum() == option(b).GetValueEnum();
        };
        const auto sameInteger = [&](const FeatureIdWithContext& a, const FeatureIdWithContext& b) {
            int32_t x = 0;
            int32_t y = 0;
            const bool hasX = integer(a, x);
            const bool hasY = integer(b, y);
            // Two unset numbers agree, a set and an unset one do not, and two set ones must be
            // equal: unset and unset match, 90 and unset differ, 90 and 90 match.
            return hasX == hasY && (!hasX || x == y);
        };

        for (const NamedPaperItemList::ItemPtr& paper : list->GetItems()) {
            // The name is only the first hurdle. Settings changed after the paper was chosen make
            // it a different paper, so the attributes are compared as well.
            if (paper->GetName().GetValueEnum() != chosen.GetValueEnum())
                continue;
            const FeatureIdWithContext& entry = paper->GetFeatureIdWithContext();
            const ValueId paperSize = option(effective(entry, FEATURE_KDRV_MEDIA_SIZE_OPTION));
            const ValueId contextSize = option(effective(context, FEATURE_KDRV_MEDIA_SIZE_OPTION));
            if (paperSize.GetValueEnum() != contextSize.GetValueEnum() && IsUnspecified(paperSize) && !jobLevel)
                continue;
            const ValueId effectiveType = option(effective(entry, FEATURE_MEDIA_TYPE));
            if (effectiveType.GetValueEnum() != option(effective(context, FEATURE_MEDIA_TYPE)).GetValueEnum())
                continue;
            if (!same(col(entry, FEATURE_MEDIA_TYPE), col(context, FEATURE_MEDIA_TYPE)))
                continue;
            // The order count matters for these types alone; for others a difference in it does
            // not rule the paper out.
            if ((Is(effectiveType, u"pre-cut-tabs") || Is(effectiveType, u"kdrv-ordered-stock") ||
                 Is(effectiveType, u"pre-cut-tabs-textured") || Is(effectiveType, u"ordered-textured")) &&
                !sameInteger(col(entry, FEATURE_MEDIA_ORDER_COUNT), col(context, FEATURE_MEDIA_ORDER_COUNT)))
                continue;
            if (!same(col(entry, FEATURE_MEDIA_COLOR), col(context, FEATURE_MEDIA_COLOR)))
                continue;
            if (!sameInteger(col(entry, FEATURE_MEDIA_WEIGHT_METRIC), col(context, FEATURE_MEDIA_WEIGHT_METRIC)))
                continue;
            if (!same(col(entry, FEATURE_MEDIA_HOLE_COUNT), col(context, FEATURE_MEDIA_HOLE_COUNT)))
                continue;
            const ValueId sides = option(col(entry, FEATURE_KDRV_MEDIA_SIDES_COATED));
            if (sides.GetValueEnum() != option(col(context, FEATURE_KDRV_MEDIA_SIDES_COATED)).GetValueEnum())
                continue;
            // The coating is compared only for coated papers, in keeping with
            // CopyNamedPaperSettings, which leaves it unspecified for uncoated ones.
            if ((Is(sides, u"one-sided") || Is(sides, u"two-sided")) &&
                !same(col(entry, FEATURE_KDRV_MEDIA_COATING), col(context, FEATURE_KDRV_MEDIA_COATING)))
                continue;
            // Where the place does not support tooth, the copy wrote none, and a comparison would
            // rule out the very paper that was chosen. The same holds for grain below.
            if (services.IsFeatureSupported(col(context, FEATURE_MEDIA_TOOTH), true) &&
                !same(col(entry, FEATURE_MEDIA_TOOTH), col(context, FEATURE_MEDIA_TOOTH)))
                continue;
            if (services.IsFeatureSupported(col(context, FEATURE_MEDIA_GRAIN), true) &&
                !same(col(entry, FEATURE_MEDIA_GRAIN), col(context, FEATURE_MEDIA_GRAIN)))
                continue;
            paper->SetIsUsedInJob(true);
        }
    }
}

// ---------------------------------------------------------------------------
// Stock files
// ---------------------------------------------------------------------------

CKString NamedPaperServices::MakePrinterStocksPath(const CKString& folder, const CKString& address)
{
    // An empty result stands for "no printer file": import and refresh both test for it and do
    // nothing.
    if (address.IsEmpty() || folder.IsEmpty())
        return CKString();
    std::u16string name(address.View());
    for (char16_t& c : name) {
        // Dots become underscores, so "a.b-1" gives KvrPrinterStocks_a_b-1.kcp. The check that
        // follows lets through digits, ASCII letters, colon, underscore and hyphen.
        if (c == u'.')
            c = u'_';
        const bool allowed = (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                             c == u':' || c == u'_' || c == u'-';
        // Another character, such as a slash or backslash, would turn the file name into a path to
        // a different folder, so it gives no path instead of a shortened one.
        if (!allowed)
            return CKString();
    }
    return KovraUtilities::formatString(u"%s\\KvrPrinterStocks_%s.kcp", folder, CKString(name));
}

void NamedPaperServices::InitializeNamedPaperKcapPaths()
{
    // Cleared first, so that the early returns below leave both paths empty, which turns import
    // and export off.
    m_sPrinterStocksPath = CKString();
    m_sUserStocksPath = CKString();
    CKString folder;
    try {
        User user(CKString(u"PrinterDriver"));
        folder = KovraUtilities::formatString(u"%s\\Kovra", user.GetUserApplicationDirectory());
    } catch (const ExceptionUserFailure&) {
        // Without a user directory the papers still work from the settings; they are just not kept
        // in files. A folder that cannot be created, in contrast, is an exception.
        return;
    }
    OperatingSystem os;
    if (!os.FileExists(folder) && !OperatingSystem::CreateDirectoryW(folder))
        KOVRA_THROW(ExceptionOperatingSystemFailure, "the stock folder %s cannot be created", folder);

    // The folder holds the user's own papers: it must be the user's own
    // folder (not a link to somewhere else), readable by the user alone.
    std::string linuxPath;
    if (SimpleFile::ConvertToLinuxPath(folder, linuxPath) != 0 || linuxPath.empty())
        return;
    struct stat info {};
    // lstat looks at the name itself and does not follow a link, so a link fails the directory
    // test. The owner must be the effective user of this process.
    if (::lstat(linuxPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
        return;
    // The mask takes in the special bits besides the permissions, so 0755 and 01700 both lead to a
    // chmod to 0700. If that fails, the paths stay empty.
    if ((info.st_mode & 07777) != 0700 && ::chmod(linuxPath.c_str(), 0700) != 0)
        return;

    CKString address;
    m_pSettings->GetStringValue(Path({FEATURE_KDRV_DEVICE_BIDI_IP_ADDRESS}), address);
    // An address that is missing or has a character that is not allowed empties the printer path
    // only; the user path does not depend on the device.
    m_sPrinterStocksPath = MakePrinterStocksPath(folder, address);
    m_sUserStocksPath = KovraUtilities::formatString(u"%s\\%s.kcp", folder, CKString(u"KvrUserStocks"));
}

void NamedPaperServices::ImportStockFile(const CKString& path, NamedPaperStockTranslator& translator,
                                         int executionContext, const char16_t* where, const EventId& event)
{
    FeatureServices& services = Services();
    std::unique_ptr<DisableSettingsNotifications> hold;
    // Notifications for the current settings are held while the object lives, so observers are not
    // called for entries that are half imported. A different implementation of the services offers
    // no such hold, and the import then runs without it.
    if (auto* model = dynamic_cast<DataModelFeatureServices*>(&services))
        hold = model->GetDisableSettingsNotificationsAutoPtr(SettingsInstanceId(SETTINGS_CURRENT));
    ExecutionContextLifetime context(new BasicExecutionContext(static_cast<ExecutionContextIdEnum>(executionContext),
                                                               __FILE__, where, __LINE__, false, CKString()));
    ByteBuffer document;
    // The size limit is handed to the reader, so a file beyond it is not taken in whole.
    SimpleFile(path).ReadTheFile(document, kMaximumStockFileBytes);
    translator.ImportStocks(document);
    // Sent after the import, so that whoever handles the event finds the imported papers in the
    // settings.
    services.ProcessEvent(EventNotification(event));
    services.NotifyObservers();
}

void NamedPaperServices::ValidateNamedPapersImported()
{
    // The work is done once, and only while media is supported. Both flags are tested first
    // because this method stands in front of list requests and has to be cheap.
    if (!m_bStockImportEnabled || m_bStocksImported)
        return;
    std::unique_ptr<TransactionRef> transaction = Services().GetOpenTransactionRef();
    // The paths have to be set before they are tested. Until this call has been made, the export
    // finds no path either.
    InitializeNamedPaperKcapPaths();
    OperatingSystem os;
    if (!m_sUserStocksPath.IsEmpty() && os.FileExists(m_sUserStocksPath) && m_pUserStocksTranslator)
        ImportStockFile(m_sUserStocksPath, *m_pUserStocksTranslator, ECIE_IMPORT_USER_STOCKS_FROM_FILE,
                        u"NamedPaperServices::ValidateNamedPapersImported", EventId(EVENT_USER_PAPER_IMPORT));
    if (!m_sPrinterStocksPath.IsEmpty()) {
        if (os.FileExists(m_sPrinterStocksPath)) {
            if (m_pPrinterStocksTranslator)
                ImportStockFile(m_sPrinterStocksPath, *m_pPrinterStocksTranslator,
                                ECIE_IMPORT_PRINTER_STOCKS_FROM_FILE, u"NamedPaperServices::ValidateNamedPapersImported",
                                EventId(EVENT_PRINTER_PAPER_IMPORT));
        } else {
            // No file for this printer yet, so its papers can come only from the device.
            // RefreshPrinterPapers lowers the flag again.
            m_bDeviceNeedsToBeQueried = true;
        }
    }
    // Set after both imports: if one throws, the flag stays false and the next request for a list
    // tries again.
    m_bStocksImported = true;
    if (transaction)
        transaction->Close(true);
    // The settings may hold new entries now, so a list object made earlier is out of date.
    m_bReloadNeeded = true;
}

void NamedPaperServices::ExportUserPaperChanges()
{
    // An unchanged list is not written. The empty path also covers the time before the first
    // import, when the file's papers have not been read and writing would replace them.
    if (!m_bUserPapersChanged || m_sUserStocksPath.IsEmpty() || !m_pUserStocksTranslator)
        return;
    try {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_EXPORT_USER_STOCKS_TO_FILE, __FILE__,
                                                                   u"NamedPaperServices::ExportUserPaperChanges",
                                                                   __LINE__, false, CKString()));
        const ByteBuffer document = m_pUserStocksTranslator->ExportStocks();
        SimpleFile(m_sUserStocksPath).WriteTheFile(document);
        // Lowered only after the file has been written, so a failure in the export or the write
        // leaves the changes marked.
        m_bUserPapersChanged = false;
    } catch (...) {
        // Kept as changed: the next OK, Cancel or Apply tries again.
    }
}

void NamedPaperServices::RefreshPrinterPapers()
{
    MouseCursor wait;
    // Lowers the flag on every way out, including the early return for an empty path and an
    // exception, so that a failed query is not left pending.
    struct QueriedAtEnd {
        bool& flag;
        ~QueriedAtEnd() { flag = false; }
    } queried{m_bDeviceNeedsToBeQueried};
    if (m_sPrinterStocksPath.IsEmpty())
        return;
    FeatureServices& services = Services();
    std::unique_ptr<TransactionRef> transaction = services.GetOpenTransactionRef();
    // The event carries a pointer to this local copy of the path, so the copy has to outlive
    // ProcessEvent.
    CKString payload = m_sPrinterStocksPath;
    services.ProcessEvent(EventNotification(EventId(EVENT_LOAD_NAMED_PAPER_FROM_DEVICE), &payload));
    OperatingSystem os;
    // Tested after the event, since handling it may have written the file. If the file is missing,
    // the printer list stays as the settings have it.
    if (os.FileExists(m_sPrinterStocksPath) && m_pPrinterStocksTranslator)
        ImportStockFile(m_sPrinterStocksPath, *m_pPrinterStocksTranslator, ECIE_IMPORT_PRINTER_STOCKS_FROM_FILE,
                        u"NamedPaperServices::RefreshPrinterPapers", EventId(EVENT_PRINTER_PAPER_IMPORT));
    services.NotifyObservers();
    if (transaction)
        transaction->Close(true);
    // The list is not rebuilt here; the next request does it with the imported entries.
    m_bReloadNeeded = true;
}

// ---------------------------------------------------------------------------

void NamedPaperSummaryItemList::PopulateFromNamedPaperServices(NamedPaperServices& services)
{
    // Goes through the request that imports stock files and reloads when needed, so the summary
    // shows current papers. It can therefore take longer than filling from a list at hand.
    PopulateFromNamedPaperItemList(services.GetNamedPaperItemList());
}
