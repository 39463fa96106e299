#pragma once
// SpecialPagesServices: the one entry point through which clients read and
// change the special pages (exception pages, inserts, covers) of one
// settings instance. It owns the three lists, keeps their change
// observation quiet while it edits them (restored on every way out, also
// when an edit fails), announces every edit to the data model's observers
// as one delivery, enforces the caller's maximum number of items, prepares
// the temporary collections of an add-or-edit dialog and adapts the special
// pages to the job's paper and finishing before a job ticket is written.
//
// A maximum exceeded raises ExceptionMaximumSpecialPageItemsExceeded. For
// exception pages it is checked after the edit, which then stays in the
// settings and has been announced (the caller may undo it with ProcessUndo);
// for inserts before, and nothing changes.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/pageitems/Covers.h"
#include "modellib/datamodel/pageitems/ExceptionList.h"
#include "modellib/datamodel/pageitems/InsertList.h"
#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"

class SpecialPagesServices {
public:
    // The kinds PopulateSummaryList fills (the same-page order numbers).
    enum SummaryKindEnum : int32_t {
        E_SUMMARY_EXCEPTIONS = 2,
        E_SUMMARY_INSERTS = 3,
    };

    // Over the components' current settings, with all three lists made at
    // once. ExceptionInvalidArgument when the components' settings are not
    // a settings store.
    explicit SpecialPagesServices(const FeatureRefComponents& components);
    // Over the given settings; the lists appear on first use.
    SpecialPagesServices(const FeatureRefComponents& components, Settings& settings);
    SpecialPagesServices(const SpecialPagesServices&) = delete;
    SpecialPagesServices& operator=(const SpecialPagesServices&) = delete;
    // Deletes the covers, then the inserts, then the exceptions.
    ~SpecialPagesServices();

    ExceptionList& GetOrCreateExceptions();
    InsertList& GetOrCreateInserts();
    Covers& GetOrCreateCovers();
    const ExceptionList& GetOrCreateExceptions() const;
    const InsertList& GetOrCreateInserts() const;
    const Covers& GetOrCreateCovers() const;

    void RegisterForChangeNotifications();
    void UnregisterForChangeNotifications();
    void ReinitializeFromSettings();
    void UpgradeExceptionsInSettingsAndDoNotNotify();
    void UpgradeInsertsInSettingsAndDoNotNotify();
    void DeleteCover(const CoverItem& cover);
    void DeleteAllItems();
    void AddExceptions(const std::vector<PageRange>& ranges, uint32_t maximumItems);
    void EditAndCreateExceptions(const SelectedSpecialPageItems& selection, const std::vector<PageRange>& ranges,
                                 uint32_t maximumItems);
    void AddInserts(const std::vector<uint32_t>& pages, uint32_t maximumItems);
    void EditAndCreateInserts(const SelectedSpecialPageItems& selection, const std::vector<uint32_t>& pages,
                              uint32_t maximumItems);
    void PromoteInserts(const SelectedSpecialPageItems& selection);
    void DemoteInserts(const SelectedSpecialPageItems& selection);
    bool AreSelectedInsertsPromotable(const SelectedSpecialPageItems& selection);
    bool AreSelectedInsertsDemotable(const SelectedSpecialPageItems& selection);
    void DeleteItems(const SelectedSpecialPageItems& selection);
    // Undoes the last transaction and re-reads the inserts and exceptions;
    // observation stays and nothing is announced.
    void ProcessUndo();
    void InitializeTempExceptionCollectionForAddOrEdit(const SelectedSpecialPageItems& selection);
    void InitializeTempInsertCollectionForAddOrEdit(const SelectedSpecialPageItems& selection);
    void AddExceptionFeaturesToExcludeFromUICopy(const SpecialPageItemList::SettingIdVector& features);
    void AddInsertFeaturesToExcludeFromUICopy(const SpecialPageItemList::SettingIdVector& features);
    ListOfFeaturesRef GetSpecialPageFeatureRef(const SpecialPageItem& item) const;
    ListOfFeaturesRef GetSpecialPageFeatureRef(const SpecialPageSummaryItem& item) const;
    // Services over the source's components and the given settings; the
    // list is filled with their exceptions (kind 2) or inserts (kind 3) and
    // left as it is for any other kind. The rows refer to the returned
    // services' lists: keep them while the list is used.
    static std::unique_ptr<const SpecialPagesServices> PopulateSummaryList(const SpecialPagesServices& source,
                                                                           Settings& settings, int32_t kind,
                                                                           SpecialPagesSummaryItemList& list);
    void MakePrintInstructionAdjustments();
    // Delivers the collected notifications.
    void NotifySpecialPagesChanges();

    Settings& GetSettings() const noexcept { return m_rSettings; }
    const FeatureRefComponents& GetFeatureRefComponents() const noexcept { return m_oComponents; }
    // For the services of a model that is being destroyed: the lists then
    // leave their registrations to the model's observer managers, which go
    // after them and never deliver to the refs of a destroyed list.
    void LeaveRegistrationsToTheGoingModel() noexcept { m_bLeaveRegistrations = true; }

private:
    class QuietEdit;

    FeatureServices& Services() const { return m_oComponents.GetFeatureServices(); }
    bool IsInsertSelection(const SelectedSpecialPageItems& selection) const;
    template <class Row>
    void InitializeTempCollection(const SelectedSpecialPageItems& selection, DataModelIds::tagFeatureEnum temp,
                                  bool inserts);

    FeatureRefComponents m_oComponents;
    Settings& m_rSettings;
    mutable std::unique_ptr<ExceptionList> m_pExceptions;
    mutable std::unique_ptr<InsertList> m_pInserts;
    mutable std::unique_ptr<Covers> m_pCovers;
    bool m_bLeaveRegistrations = false;
};
