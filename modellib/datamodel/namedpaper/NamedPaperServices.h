#pragma once
// NamedPaperServices: the one object through which the user interface and
// the rest of the data model work with named papers. It owns the printer
// list and the user list (built when first needed), decides which of them
// is active ([kdrv-active-named-paper-list] is "named-paper-user": the user
// list), copies a paper's attributes into the job, a special page, the edit
// collection or another paper, declares the named-paper capabilities once
// the device supports media, checks the user papers against the device,
// marks the papers the job uses by name, and keeps the two stock files:
//
//     <application data>\Kovra\KvrPrinterStocks_<address>.kcp   the printer's stock list
//     <application data>\Kovra\KvrUserStocks.kcp                the user's own papers
//
// The settings are the truth: the lists are views addressed by entry
// index, rebuilt from the settings when a reload is due.
//
// Stock files are read once per object (when stock import becomes enabled
// and a list is first asked for); the user file is written on OK, Cancel or
// Apply of the driver's dialog when the user papers changed; the printer
// file is fetched again through EVENT_LOAD_NAMED_PAPER_FROM_DEVICE (its
// payload is the file path as a CKString*) on a refresh. The stock folder
// is the user's own (mode 0700); a stock file is read with a size bound
// and handed to the stock translator, which checks what it reads. A device
// address that holds anything but digits, letters, ':', '_' and '-' (after
// its dots became underscores) gives no printer file at all.
//
// THREADING: the thread that owns the data model.

#include <cstdint>
#include <memory>

#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/namedpaper/NamedPaperItemList.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Observer.h"

class ICapabilitiesIntegrator;

// Moves one stock list (the printer's [media-col-database] entries or the
// user's [kdrv-user-paper-col, media-col-database] entries) between the
// current settings and a stock document. The capability-document
// translator serves it in the data model.
class NamedPaperStockTranslator {
public:
    virtual ~NamedPaperStockTranslator() = default;
    // Reads the document into the current settings; the imported list
    // replaces the one held. A malformed document throws (the KovraException
    // family) and leaves the settings as they were.
    virtual void ImportStocks(const ByteBuffer& document) = 0;
    // The translator's list of the current settings as a document.
    virtual ByteBuffer ExportStocks() = 0;

protected:
    NamedPaperStockTranslator() = default;
    NamedPaperStockTranslator(const NamedPaperStockTranslator&) = default;
    NamedPaperStockTranslator& operator=(const NamedPaperStockTranslator&) = default;
};

class NamedPaperServices : public IObserver {
public:
    // The largest stock file that is read.
    static constexpr uint32_t kMaximumStockFileBytes = 16u * 1024u * 1024u;

    // Registers for the capability, media and active-list changes and the
    // dialog events, then declares the capabilities. The translators belong
    // to the object at once. `capabilities` is the model's writable
    // capabilities store (the one the components read).
    NamedPaperServices(const FeatureRefComponents& components, ICapabilitiesIntegrator& capabilities,
                       std::unique_ptr<NamedPaperStockTranslator> printerStocks,
                       std::unique_ptr<NamedPaperStockTranslator> userStocks);
    NamedPaperServices(const NamedPaperServices&) = delete;
    NamedPaperServices& operator=(const NamedPaperServices&) = delete;
    ~NamedPaperServices() override;

    void ProcessNotification(const INotification& notification, unsigned priority) override;
    CKString GetObserverClassNameHeirarchy() const override;
    void Dump(bool) const override {}
    void UnitTest() {}
    void UnitTestCreateNamedPapers() {}

    Settings& GetSettings() const noexcept { return *m_pSettings; }
    ListOfFeaturesRef GetNamedPaperFeatureRef(const NamedPaperItem& paper) const;
    bool DeviceNeedsToBeQueried() const noexcept { return m_bDeviceNeedsToBeQueried; }

    // The active list, made and reloaded when due.
    NamedPaperItemList& GetOrCreateNamedPaperItemList();
    // The same, after the stock files were imported (once).
    NamedPaperItemList& GetNamedPaperItemList();
    void ReinitializeFromSettings();

    // The paper goes into the user list (when there is one) and is released.
    void AddNamedPaper(std::unique_ptr<NamedPaperItem> paper);
    void EditAndCreateNamedPaper(const SelectedNamedPaperItems& selection, const ValueId& name,
                                 std::unique_ptr<NamedPaperItem> paper);
    // Only papers of the user list are deleted.
    void DeleteItems(const SelectedNamedPaperItems& selection);
    void DeleteItem(const NamedPaperItemList::ItemPtr& paper);
    void DeleteAllItems();

    // The edit collection takes the paper's attributes, or its defaults.
    void InitializeNewEditNamedPaper(const NamedPaperItem* paper);
    // The edit collection goes to the paper, or to a new user paper (the
    // user list is made first when there is none).
    void SaveNewEditNamedPaper(const NamedPaperItem* paper);
    // A new user entry named "unspecified" (a copy of the first selected
    // paper, or empty), in no list: the caller marks it temporary and adds
    // or deletes it.
    std::unique_ptr<NamedPaperItem> CreateTemporaryNamedPaperItem(const SelectedNamedPaperItems& selection);
    void CopyPrinterPapersToUserList(const SelectedNamedPaperItems& selection);
    // The first user paper of that name (by value number), or null.
    NamedPaperItemList::ItemPtr FindUserDefinedPaper(const ValueId& name);
    // The paper's attributes go to the job-level or special-page media
    // context `target`.
    void UseInJob(const NamedPaperItem& paper, const FeatureIdWithContext& target);

    // Capabilities, device checks, in-job flags.
    void UpdateNamedPaperCapabilities();
    void ValidateUserPapersAgainstCurrentDevice();
    void UpdateFlagForNamedPapersCurrentlyUsedInJob();

    // Stock files.
    void ExportUserPaperChanges();
    void RefreshPrinterPapers();
    const CKString& GetPrinterStocksPath() const noexcept { return m_sPrinterStocksPath; }
    const CKString& GetUserStocksPath() const noexcept { return m_sUserStocksPath; }
    // "<folder>\KvrPrinterStocks_<address>.kcp" with every "." of the
    // address an "_"; empty for an empty address or one that holds anything
    // but [0-9A-Za-z:_-] after the replacement.
    static CKString MakePrinterStocksPath(const CKString& folder, const CKString& address);

    // State, for the user interface and diagnostics.
    bool IsUserListActive() const noexcept { return m_bUserListActive; }
    bool IsStockImportEnabled() const noexcept { return m_bStockImportEnabled; }
    bool HaveUserPapersChanged() const noexcept { return m_bUserPapersChanged; }
    bool AreStocksImported() const noexcept { return m_bStocksImported; }
    NamedPaperItemList* GetPrinterList() const noexcept { return m_pPrinterList.get(); }
    NamedPaperItemList* GetUserList() const noexcept { return m_pUserList.get(); }

private:
    class QuietChange;

    FeatureServices& Services() const { return m_oComponents.GetFeatureServices(); }
    void RegisterForChangeNotifications();
    void UnregisterForChangeNotifications();
    void NotifyNamedPaperChanges();
    void ReloadActiveList();
    // The user list, made and reloaded as the active list would be, the
    // printer list left active.
    void BuildUserList();
    void CopyNamedPaperSettings(const FeatureIdWithContext& source, const FeatureIdWithContext& target);
    void ValidateNamedPapersImported();
    void InitializeNamedPaperKcapPaths();
    void ImportStockFile(const CKString& path, NamedPaperStockTranslator& translator, int executionContext,
                         const char16_t* where, const EventId& event);

    FeatureRefComponents m_oComponents;
    ICapabilitiesIntegrator& m_rCapabilities;
    Settings* m_pSettings;
    std::unique_ptr<NamedPaperStockTranslator> m_pPrinterStocksTranslator;
    std::unique_ptr<NamedPaperStockTranslator> m_pUserStocksTranslator;
    std::unique_ptr<NamedPaperItemList> m_pPrinterList;
    std::unique_ptr<NamedPaperItemList> m_pUserList;
    CKString m_sPrinterStocksPath;
    CKString m_sUserStocksPath;
    bool m_bUserListActive = false;
    NamedPaperItemList* m_pActiveList = nullptr;
    bool m_bStockImportEnabled = false;
    bool m_bUserPapersChanged = false;
    bool m_bStocksImported = false;
    bool m_bReloadNeeded = true;
    bool m_bDeviceNeedsToBeQueried = false;
    bool m_bChangeObserverRegistered = false;
};
