#pragma once
// PhonebookDB: the local fax phone book. A book file holds fax recipients
// ("entries": a name and a fax number) and named groups of entries; the
// phone-book engine "pbkstore.dll" (modellib/lanfax/pbkstore, loaded at run
// time as "libpbkstore.so") owns the file and offers two sets of entry
// points: the "W" set for books of the current format (".kpb"), the other
// for books of the older format. PhonebookDB picks the set that fits the
// book, converts between the engine's records and FAX_RECIPIENT, tells the
// user about duplicates, a full book and files that can't be opened, asks
// before deleting, and converts an old book into a current one.
//
// Used on one thread (the thread of its window): it shows modal prompts
// through UiPrompts. Nothing here throws to the caller; failures answer
// false, -1 or the engine's error code (0 success, 16 full, 18 duplicate).
//
// Behaviour worth knowing:
// - A book holds at most 1000 records: isPhonebookFull is true from 1000
//   on; LoadPhonebook returns at most 1001 recipients (1001: more exist).
// - A book that can't be opened (missing, damaged, not a book) is never
//   partly loaded; the user sees notice 2462 with its path.
// - AddGroup without a name tries at most 1,000 generated names.
// - ConvertPhonebook writes the new book beside the target under a
//   temporary name, entries first and then groups, and renames it into
//   place only when every record was copied; the old book stays.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "modellib/lanfax/pbkstore/PbkStore.h"
#include "netio/fax/FaxRecipient.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/OperatingSystem.h"

using FaxRecipientList = std::vector<SharedPtr<FAX_RECIPIENT>>;
using DeleteResultList = std::vector<std::pair<int32_t, bool>>;

class PhonebookDB {
public:
    static constexpr int32_t kMaxRecords = 1000;
    static constexpr int32_t kErrorFull = 16;
    static constexpr int32_t kErrorDuplicate = 18;
    static constexpr uint32_t kNoticeDialog = 187;
    static constexpr uint32_t kNoticeDialogRightToLeft = 32803;

    PhonebookDB();
    virtual ~PhonebookDB();
    PhonebookDB(const PhonebookDB&) = delete;
    PhonebookDB& operator=(const PhonebookDB&) = delete;

    // ---- set-up and state
    void Initialize(WindowHandle window, const CKString& printerName, bool shared);
    bool IsReady();
    bool HasPhonebookDllBeenLoaded() { return LoadPhonebookDll(); }
    bool IsPhonebookDllPresent();
    bool LoadPhonebookDll();
    void SetPhonebook(const CKString& path) { m_csPath = path; }
    CKString GetPhonebook() const { return m_csPath; }
    const CKString& GetEnginePath() const noexcept { return m_csEnginePath; }

    bool OpenPhonebook(const CKString& path, bool readOnly);
    bool OpenPhonebook(const CKString& path, int32_t attempt, bool readOnly);
    bool CreatePhonebook(const CKString& path, bool unicode);
    bool CreatePhonebook(bool unicode) { return CreatePhonebook(m_csPath, unicode); }
    void ClosePhonebook();
    bool IsPhonebookUnicode() const noexcept { return m_bUnicode; }
    bool IsFileHandleValid() const noexcept { return CurrentFileHandle() != -1; }
    bool isPhonebookOpen() const noexcept { return !m_csPath.IsEmpty() && IsFileHandleValid(); }
    bool isPhonebookReadOnly() const noexcept { return m_bReadOnly; }
    bool isPhonebookFull(int32_t count, bool showMessage);

    // ---- records
    void AllocFieldsMemory(WPBE& record);
    void AllocFieldsMemory(PBE& record);
    void ResetAllFields(WPBE& record);
    void ResetAllFields(PBE& record);
    void FreeFieldsMemory(WPBE& record);
    void FreeFieldsMemory(PBE& record);
    void fillEntry(WPBE& record, const FAX_RECIPIENT* recipient);
    void fillEntry(PBE& record, const FAX_RECIPIENT* recipient);
    void AddEntryToVector(FaxRecipientList& list, const WPBE& record);
    void AddEntryToVector(FaxRecipientList& list, const PBE& record);
    int32_t GetPhonebookEntry(WPBE& record, const CKString& name, const CKString& faxNumber, int16_t id);
    int32_t GetPhonebookEntry(PBE& record, const CKString& name, const CKString& faxNumber, int16_t id);
    int32_t GetPhonebookEntryId(const CKString& name, const CKString& faxNumber);
    int32_t AddEntry(WPBE& record, bool showMessages);
    int32_t AddEntry(PBE& record, bool showMessages);
    bool AddEntry(const CKString& name, const CKString& faxNumber, const CKString& organization,
                  const CKString& voicePhone, const CKString& email, const CKString& mailbox, bool showMessages);
    void ModifySelectedEntry(int32_t id, WPBE& record, int32_t* error);
    void ModifySelectedEntry(int32_t id, PBE& record, int32_t* error);
    int32_t DeleteEntryFromPhonebook(int32_t id);

    // ---- groups (on the current group record of the current set)
    void AllocGroupEntry();
    void RemoveGroupEntry();
    // The current group record of the current set, or null.
    const void* GetCurrentGroupEntry() const noexcept;
    bool SetCurrentGroupId(int16_t id);
    int32_t GetGroupId() const noexcept;
    int32_t GetGroupMemberCount() const noexcept;
    int32_t GetCurrentGroupSize() const noexcept { return GetGroupMemberCount(); }
    void GetCurrentGroupMemberIds(int16_t* out) const;
    int32_t GetCurrentGroupEntryMember(int32_t index) const noexcept;
    bool AddGroup(CKString& name, int16_t* newId, bool showMessages);
    bool ModifyGroupName(const CKString& name);
    bool AddEntryToGroup(int16_t groupId, int16_t entryId);
    bool RemoveEntryFromGroup(int16_t groupId, int16_t entryId);
    bool AddEntryToGroup(int16_t groupId, const CKString& name, const CKString& faxNumber);
    bool AddEntryToGroup(const CKString& name, const CKString& faxNumber);
    bool AddEntryToGroup(const CKString& name, const CKString& faxNumber, const CKString& organization,
                         const CKString& voicePhone, const CKString& email, const CKString& mailbox, bool showMessages);
    bool AddEntriesToGroup(int16_t groupId, const FaxRecipientList& list);
    bool AddEntriesToGroup(const FaxRecipientList& list);
    void RemoveEntriesFromGroup(FaxRecipientList& list, int16_t groupId);
    void RemoveEntriesFromGroup(FaxRecipientList& list);
    int32_t ResetCurrentGroup();

    // ---- lists
    void SetPhonebookFilter(const CKString& text);
    // The current set's patterns (for tests and the program's display).
    std::vector<CKString> GetFilterPatterns() const;
    void LoadPhonebook(FaxRecipientList& list, bool includeGroups);
    void LoadGroupMembers(FaxRecipientList& list);
    void DeletePhonebookEntries(FaxRecipientList& list, DeleteResultList& results);
    bool ConvertPhonebook(bool flag = false);

private:
    using EntryTable = std::vector<void*>;

    int32_t CurrentFileHandle() const noexcept { return m_bUnicode ? m_hUnicode.fileHandle : m_hAnsi.fileHandle; }
    void ClearBlock(PBK_HANDLE_W& block) noexcept;
    void ClearBlock(PBK_HANDLE_A& block) noexcept;
    void CloseBlockFile(PBK_HANDLE_W& block) noexcept;
    void CloseBlockFile(PBK_HANDLE_A& block) noexcept;
    bool OpenFailed(const CKString& path);
    void FillPhonebookEntry(WPBE& record, const CKString& name, const CKString& faxNumber,
                            const CKString& organization, const CKString& voicePhone, const CKString& email,
                            const CKString& mailbox);
    void FillPhonebookEntry(PBE& record, const CKString& name, const CKString& faxNumber,
                            const CKString& organization, const CKString& voicePhone, const CKString& email,
                            const CKString& mailbox);
    void GetFilter(const CKString& pattern);
    bool isPhonebookFull(const FaxRecipientList& list, bool showMessage) {
        return isPhonebookFull(static_cast<int32_t>(list.size()), showMessage);
    }
    void ShowNotice(const CKString& caption, const CKString& text);
    int32_t Ask(WindowHandle owner, uint32_t caption, const CKString& text, uint32_t buttons);
    uint32_t BoxStyle(uint32_t buttons) const noexcept;
    int32_t AddRecord(bool unicode, void* record, bool groupRecord, const CKString& name, const CKString& fax,
                      bool showMessages);
    void ShowDuplicate(bool group, bool unicodeCaption, const CKString& name, const CKString& fax, bool box);
    template <class Fn>
    Fn* W(int slot) const noexcept { return m_pUnicodeEntries ? reinterpret_cast<Fn*>((*m_pUnicodeEntries)[slot]) : nullptr; }
    template <class Fn>
    Fn* A(int slot) const noexcept { return m_pAnsiEntries ? reinterpret_cast<Fn*>((*m_pAnsiEntries)[slot]) : nullptr; }
    std::string LinuxPath(const CKString& path) const;
    bool ConvertInto(PhonebookDB& source, const FaxRecipientList& records);

    std::unique_ptr<PBE> m_pAnsiGroup;
    std::unique_ptr<WPBE> m_pUnicodeGroup;
    CKString m_csNoticeText, m_csNoticeCaption, m_csNoticeButton;
    bool m_bReadOnly = true;
    PBK_HANDLE_A m_hAnsi{};
    PBK_HANDLE_W m_hUnicode{};
    CKString m_csPath;
    bool m_bReady = false;
    bool m_bEngineLoaded = false;
    bool m_bEnginePresent = false;
    bool m_bShared = false;
    WindowHandle m_hWindow = nullptr;
    std::unique_ptr<EntryTable> m_pAnsiEntries, m_pUnicodeEntries;
    std::vector<SharedPtr<FILTER>> m_vAnsiFilter;
    std::vector<SharedPtr<WFILTER>> m_vUnicodeFilter;
    CKString m_csEnginePath;
    OperatingSystem m_oSystem;
    ModuleHandle m_hEngine = nullptr;
    CKString m_csPrinterName;
    bool m_bUnicode = true;
    bool m_bUnicodeSet = false;
    bool m_bAnsiSet = false;
    bool m_bRightToLeft = false;
};
