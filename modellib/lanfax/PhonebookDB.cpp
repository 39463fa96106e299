#include "modellib/lanfax/PhonebookDB.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "platform/threads/Thread.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/UiPrompts.h"
#include "toolbox/env/WindowHelpers.h"

namespace {

constexpr const char16_t* kEngineName = u"pbkstore.dll";
constexpr const char* kUnicodeNames[11] = {"WPbCreatePhonebook", "WPbOpenPhonebook",   "WPbFreePBE",
                                           "WPbFindFirstOrNext", "WPbFindFirstOrNext2", "WPbAddEntry",
                                           "WPbGetEntry",        "WPbAddToGroup",      "WPbModifyEntry",
                                           "WPbRemoveEntry",     "WPbRemoveFromGroup"};
constexpr const char* kAnsiNames[11] = {"PbCreatePhonebook", "PbOpenPhonebook",   "PbFreePBE",
                                        "PbFindFirstOrNext", "PbFindFirstOrNext2", "PbAddEntry",
                                        "PbGetEntry",        "PbAddToGroup",      "PbModifyEntry",
                                        "PbRemoveEntry",     "PbRemoveFromGroup"};
enum Slot { kCreate = 0, kOpen = 1, kFindNext2 = 4, kAdd = 5, kGet = 6, kAddToGroup = 7, kModify = 8, kRemove = 9,
            kRemoveFromGroup = 10 };

constexpr int kExtraOrganization = 0;
constexpr int kExtraMailbox = 2;
constexpr int kExtraVoice = 3;
constexpr int kExtraEmail = 4;
constexpr int kMaxGeneratedGroupNames = 1000;

CKString Text(uint32_t id) { return TextResourceLoader::LoadStringW(id); }

template <class... A>
CKString TextFormat(uint32_t id, const A&... args) {
    CKString out;
    out.Format(Text(id).c_str(), args...);
    return out;
}

// Texts into record fields: UTF-16 units, or the ANSI code page's bytes.
void PutField(char16_t* field, size_t capacity, const CKString& text) { CopyToFaxRecipientField(field, capacity, text); }

void PutField(char* field, size_t capacity, const CKString& text) {
    const ByteBuffer bytes = text.GetAsMultiByte();
    const char* p = reinterpret_cast<const char*>(bytes.getLpbyte());
    size_t i = 0;
    for (; i + 1 < capacity && i < bytes.getDword() && p[i]; ++i)
        field[i] = p[i];
    for (; i < capacity; ++i)
        field[i] = 0;
}

CKString GetField(const char16_t* field, size_t capacity) { return FaxRecipientFieldText(field, capacity); }

CKString GetField(const char* field, size_t capacity) {
    size_t n = 0;
    while (n < capacity && field[n])
        ++n;
    return CKString(field, static_cast<int>(n));
}

int32_t MailboxNumber(const CKString& text) {
    const std::u16string s = text.ToU16String();
    size_t i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9' && value < 100000000; ++i)
        value = value * 10 + (s[i] - u'0');
    return static_cast<int32_t>(negative ? -value : value);
}

CKString WithoutBrackets(CKString name) {
    name.Remove(u'[');
    name.Remove(u']');
    return name;
}

template <class Record, class Char>
void Alloc(Record& r) {
    std::memset(&r, 0, sizeof r);
    r.type = pbk::kTypeEntry;
    r.extraFields = new Char*[pbk::kExtraFieldCount];
    for (int i = 0; i < pbk::kExtraFieldCount; ++i)
        r.extraFields[i] = new Char[pbk::kExtraLength]();
    r.memberIds = new int16_t[pbk::kMaxRecords]();
}

template <class Record>
void Free(Record& r) {
    if (r.extraFields) {
        for (int i = 0; i < pbk::kExtraFieldCount; ++i)
            delete[] r.extraFields[i];
        delete[] r.extraFields;
    }
    delete[] r.memberIds;
    r.extraFields = nullptr;
    r.memberIds = nullptr;
}

template <class Record, class Char>
void Reset(Record& r) {
    r.id = 0;
    r.memberCount = 0;
    r.unused = 0;
    r.type = pbk::kTypeEntry;
    std::memset(r.name, 0, sizeof r.name);
    std::memset(r.faxNumber, 0, sizeof r.faxNumber);
    if (r.extraFields)
        for (int i = 0; i < pbk::kExtraFieldCount; ++i)
            std::memset(r.extraFields[i], 0, pbk::kExtraLength * sizeof(Char));
    if (r.memberIds)
        std::memset(r.memberIds, 0, pbk::kMaxRecords * sizeof(int16_t));
}

// A record with its buffers for the length of a call.
template <class Record, class Char>
struct TempRecord {
    Record r;
    TempRecord() { Alloc<Record, Char>(r); }
    ~TempRecord() { Free(r); }
    TempRecord(const TempRecord&) = delete;
    TempRecord& operator=(const TempRecord&) = delete;
};
using TempW = TempRecord<WPBE, char16_t>;
using TempA = TempRecord<PBE, char>;

template <class Record, class Char>
void FillFrom(Record& record, const FAX_RECIPIENT* recipient) {
    Reset<Record, Char>(record);
    if (!recipient)
        return;
    record.id = static_cast<int16_t>(recipient->id & 0xFFFF);
    record.type = recipient->IsGroup() ? pbk::kTypeGroup : pbk::kTypeEntry;
    PutField(record.name, pbk::kNameLength, FaxRecipientFieldText(recipient->name, FAX_RECIPIENT::kNameLength));
    PutField(record.faxNumber, pbk::kFaxLength,
             FaxRecipientFieldText(recipient->faxNumber, FAX_RECIPIENT::kFaxNumberLength));
    PutField(record.extraFields[kExtraOrganization], pbk::kExtraLength,
             FaxRecipientFieldText(recipient->organization, FAX_RECIPIENT::kOrganizationLength));
    PutField(record.extraFields[kExtraVoice], FAX_RECIPIENT::kVoicePhoneLength,
             FaxRecipientFieldText(recipient->voicePhone, FAX_RECIPIENT::kVoicePhoneLength));
    PutField(record.extraFields[kExtraEmail], pbk::kExtraLength,
             FaxRecipientFieldText(recipient->email, FAX_RECIPIENT::kEmailLength));
    if (recipient->mailbox != 0) {
        CKString mailbox;
        mailbox.Format(u"%03d", recipient->mailbox);
        PutField(record.extraFields[kExtraMailbox], pbk::kExtraLength, mailbox.Left(3));
    }
}

template <class Record>
SharedPtr<FAX_RECIPIENT> RecipientFrom(const Record& record, bool shared) {
    SharedPtr<FAX_RECIPIENT> out(new FAX_RECIPIENT(MakeEmptyFaxRecipient()));
    FAX_RECIPIENT& r = *out;
    r.id = record.id;  // sign-extended
    const CKString name = GetField(record.name, pbk::kNameLength);
    if (record.type == pbk::kTypeGroup) {
        CKString bracketed;
        bracketed.Format(u"[%s]", name.c_str());
        CopyToFaxRecipientField(r.name, FAX_RECIPIENT::kNameLength, bracketed);
        r.type = shared ? FAX_RECIPIENT::kTypeSharedGroup : FAX_RECIPIENT::kTypePersonalGroup;
        return out;
    }
    CopyToFaxRecipientField(r.name, FAX_RECIPIENT::kNameLength, name);
    CopyToFaxRecipientField(r.faxNumber, FAX_RECIPIENT::kFaxNumberLength, GetField(record.faxNumber, pbk::kFaxLength));
    if (record.extraFields) {
        CopyToFaxRecipientField(r.organization, FAX_RECIPIENT::kOrganizationLength,
                                GetField(record.extraFields[kExtraOrganization], pbk::kExtraLength));
        CopyToFaxRecipientField(r.voicePhone, FAX_RECIPIENT::kVoicePhoneLength,
                                GetField(record.extraFields[kExtraVoice], pbk::kExtraLength));
        CopyToFaxRecipientField(r.email, FAX_RECIPIENT::kEmailLength,
                                GetField(record.extraFields[kExtraEmail], pbk::kExtraLength));
        r.mailbox = MailboxNumber(GetField(record.extraFields[kExtraMailbox], pbk::kExtraLength));
    }
    r.type = shared ? FAX_RECIPIENT::kTypeSharedEntry : FAX_RECIPIENT::kTypePersonalEntry;
    return out;
}

// Function types of the two sets.
using WCreate = decltype(&WPbCreatePhonebook);
using WOpen = decltype(&WPbOpenPhonebook);
using WFind2 = decltype(&WPbFindFirstOrNext2);
using WAdd = decltype(&WPbAddEntry);
using WGet = decltype(&WPbGetEntry);
using WGroupOp = decltype(&WPbAddToGroup);
using WModify = decltype(&WPbModifyEntry);
using WRemove = decltype(&WPbRemoveEntry);
using ACreate = decltype(&PbCreatePhonebook);
using AOpen = decltype(&PbOpenPhonebook);
using AFind2 = decltype(&PbFindFirstOrNext2);
using AAdd = decltype(&PbAddEntry);
using AGet = decltype(&PbGetEntry);
using AGroupOp = decltype(&PbAddToGroup);
using AModify = decltype(&PbModifyEntry);
using ARemove = decltype(&PbRemoveEntry);

std::string AnsiBytes(const CKString& text) {
    const ByteBuffer bytes = text.GetAsMultiByte();
    return std::string(reinterpret_cast<const char*>(bytes.getLpbyte()));
}

}  // namespace

// ====================================================================== set-up

PhonebookDB::PhonebookDB() {
    m_hAnsi.fileHandle = -1;
    m_hUnicode.fileHandle = -1;
    m_bRightToLeft = TextResourceLoader::IsRightToLeftLanguage();
}

PhonebookDB::~PhonebookDB() {
    CloseBlockFile(m_hAnsi);
    CloseBlockFile(m_hUnicode);
    if (m_pAnsiGroup)
        Free(*m_pAnsiGroup);
    if (m_pUnicodeGroup)
        Free(*m_pUnicodeGroup);
    m_pAnsiEntries.reset();
    m_pUnicodeEntries.reset();
    if (m_hEngine)
        m_oSystem.UnloadModule(m_hEngine);
}

void PhonebookDB::Initialize(WindowHandle window, const CKString& printerName, bool shared) {
    m_hWindow = window;
    m_csPrinterName = printerName;
    m_bShared = shared;
    m_bUnicode = true;
    IsPhonebookDllPresent();
}

std::string PhonebookDB::LinuxPath(const CKString& path) const {
    if (path.IsEmpty())
        return std::string();
    if (path.GetAt(0) == u'/')
        return path.ToUtf8();
    std::string out;
    return plat::MapPathForFiles(path.View(), out) == plat::ERROR_SUCCESS ? out : std::string();
}

bool PhonebookDB::IsPhonebookDllPresent() {
    if (m_bEnginePresent)
        return true;
    const CKString executableFolder = KovraUtilities::getModulePath(nullptr);
    if (m_csPrinterName.IsEmpty()) {
        m_csEnginePath = executableFolder + kEngineName;
    } else {
        Printer printer;
        PrinterHandle handle = printer.CreateHandle(m_csPrinterName);
        if (Printer::IsValidHandle(handle)) {
            try {
                PrintDriver driver;
                m_csEnginePath = driver.GetDriverFiles(handle, PrintDriver::PbkStore);
            } catch (const ExceptionPrintDriverFailure&) {
                m_csEnginePath = executableFolder + kEngineName;
            } catch (const KovraException&) {
                m_csEnginePath = executableFolder + kEngineName;
            }
        }
    }
    // The engine keeps its Windows name; on disk it is the Linux library
    // LoadModule finds for that name.
    const std::string file = LinuxPath(m_csEnginePath);
    struct stat st {};
    m_bEnginePresent = !file.empty() && stat(OperatingSystem::LinuxModuleFile(file).c_str(), &st) == 0 &&
                       S_ISREG(st.st_mode);
    return m_bEnginePresent;
}

bool PhonebookDB::LoadPhonebookDll() {
    if (!IsPhonebookDllPresent())
        return m_bEngineLoaded;
    if (m_bEngineLoaded)
        return true;
    m_hEngine = m_oSystem.LoadModule(m_csEnginePath, false);
    if (!m_hEngine)
        return false;
    auto bind = [&](const char* const (&names)[11], std::unique_ptr<EntryTable>& table) {
        table = std::make_unique<EntryTable>(11, nullptr);
        for (int i = 0; i < 11; ++i)
            if (!((*table)[static_cast<size_t>(i)] = dlsym(m_hEngine, names[i]))) {
                table.reset();
                return false;
            }
        return true;
    };
    m_bUnicodeSet = bind(kUnicodeNames, m_pUnicodeEntries);
    m_bAnsiSet = bind(kAnsiNames, m_pAnsiEntries);
    m_bEngineLoaded = m_bUnicodeSet || m_bAnsiSet;
    return m_bEngineLoaded;
}

bool PhonebookDB::IsReady() {
    m_bReady = LoadPhonebookDll();
    return m_bReady;
}

// ====================================================================== books

void PhonebookDB::ClearBlock(PBK_HANDLE_W& block) noexcept {
    block.kind = 0;
    block.mode = 0;
    block.extraFieldCount = 0;
}

void PhonebookDB::ClearBlock(PBK_HANDLE_A& block) noexcept {
    block.kind = 0;
    block.mode = 0;
    block.extraFieldCount = 0;
}

void PhonebookDB::CloseBlockFile(PBK_HANDLE_W& block) noexcept {
    if (block.fileHandle >= 0)
        close(block.fileHandle);
    block.fileHandle = -1;
}

void PhonebookDB::CloseBlockFile(PBK_HANDLE_A& block) noexcept {
    if (block.fileHandle >= 0)
        close(block.fileHandle);
    block.fileHandle = -1;
}

void PhonebookDB::ClosePhonebook() {
    CloseBlockFile(m_hUnicode);
    CloseBlockFile(m_hAnsi);
    ClearBlock(m_hUnicode);
    ClearBlock(m_hAnsi);
    if (m_pAnsiGroup)
        Reset<PBE, char>(*m_pAnsiGroup);
    if (m_pUnicodeGroup)
        Reset<WPBE, char16_t>(*m_pUnicodeGroup);
}

bool PhonebookDB::OpenPhonebook(const CKString& path, bool readOnly) {
    m_bUnicode = true;
    return OpenPhonebook(path, 0, readOnly);
}

bool PhonebookDB::OpenPhonebook(const CKString& path, int32_t attempt, bool readOnly) {
    bool result = !path.IsEmpty() && attempt <= 2 && IsReady();
    if (result) {
        ClosePhonebook();
        m_csPath = path;
        m_bReadOnly = readOnly;
        const std::string file = LinuxPath(path);
        if (m_bUnicodeSet && m_bUnicode) {
            const CKString wide = CKString::FromUtf8(file);
            auto open = W<std::remove_pointer_t<WOpen>>(kOpen);
            int32_t error = 0;
            open(&m_hUnicode, wide.c_str(), readOnly ? 1 : 0, &error);
            if (error != 0) {
                error = 0;
                open(&m_hUnicode, wide.c_str(), 1, &error);
                if (error != 0)
                    result = false;
                else
                    m_bReadOnly = true;
            }
            if (result && m_hUnicode.kind != pbk::kKindUnicode)
                result = false;
            if (result) {
                m_bUnicode = m_hUnicode.isUnicode != 0;
                if (!m_bUnicode) {
                    CloseBlockFile(m_hUnicode);
                    ClearBlock(m_hUnicode);
                    if (m_bAnsiSet)
                        return OpenPhonebook(path, attempt + 1, readOnly);
                    result = false;
                }
            }
        } else if (m_bAnsiSet) {
            const std::string ansi = AnsiBytes(CKString::FromUtf8(file));
            auto open = A<std::remove_pointer_t<AOpen>>(kOpen);
            int32_t error = 0;
            open(&m_hAnsi, ansi.c_str(), readOnly ? 1 : 0, &error);
            if (error != 0) {
                error = 0;
                open(&m_hAnsi, ansi.c_str(), 1, &error);
                if (error != 0)
                    result = false;
                else
                    m_bReadOnly = true;
            }
            if (result && m_hAnsi.kind != pbk::kKindAnsi)
                result = false;
            if (result) {
                m_bUnicode = m_hAnsi.isUnicode != 0;
                if (m_bUnicode) {
                    CloseBlockFile(m_hAnsi);
                    ClearBlock(m_hAnsi);
                    if (m_bUnicodeSet)
                        return OpenPhonebook(path, attempt + 1, readOnly);
                    result = false;
                }
            }
        } else {
            result = false;
        }
    }
    return result || OpenFailed(path);
}

bool PhonebookDB::OpenFailed(const CKString& path) {
    CloseBlockFile(m_hUnicode);
    CloseBlockFile(m_hAnsi);
    ClearBlock(m_hUnicode);
    ClearBlock(m_hAnsi);
    m_csPath.Empty();
    m_bReadOnly = true;
    ShowNotice(Text(2155), TextFormat(2462, path.c_str()));
    return false;
}

bool PhonebookDB::CreatePhonebook(const CKString& path, bool unicode) {
    if (path.IsEmpty() || !IsReady())
        return false;
    ClosePhonebook();
    m_csPath = path;
    m_bUnicode = unicode;
    m_bReadOnly = false;
    if (unicode ? !m_bUnicodeSet : !m_bAnsiSet)
        return false;
    const std::string file = LinuxPath(path);
    int32_t error = 0;
    if (unicode) {
        std::memset(&m_hUnicode, 0, sizeof m_hUnicode);
        m_hUnicode.fileHandle = -1;  // a failed create leaves no handle
        W<std::remove_pointer_t<WCreate>>(kCreate)(&m_hUnicode, CKString::FromUtf8(file).c_str(), &error);
        return error == 0 && m_hUnicode.kind == pbk::kKindUnicode;
    }
    std::memset(&m_hAnsi, 0, sizeof m_hAnsi);
    m_hAnsi.fileHandle = -1;
    A<std::remove_pointer_t<ACreate>>(kCreate)(&m_hAnsi, AnsiBytes(CKString::FromUtf8(file)).c_str(), &error);
    return error == 0 && m_hAnsi.kind == pbk::kKindAnsi;
}

bool PhonebookDB::isPhonebookFull(int32_t count, bool showMessage) {
    // A load answers up to 1001 (more exist): anything from 1000 on is full.
    const bool full = count >= kMaxRecords;
    if (full && showMessage)
        ShowNotice(Text(3605), TextFormat(4324, kMaxRecords));
    return full;
}

// ====================================================================== prompts

uint32_t PhonebookDB::BoxStyle(uint32_t buttons) const noexcept {
    return buttons | UiPrompts::kIconWarning | (m_bRightToLeft ? UiPrompts::kRightToLeftReading : 0);
}

int32_t PhonebookDB::Ask(WindowHandle owner, uint32_t caption, const CKString& text, uint32_t buttons) {
    return UiPrompts::Current().MessageBox(owner, text, Text(caption), BoxStyle(buttons));
}

void PhonebookDB::ShowNotice(const CKString& caption, const CKString& text) {
    m_csNoticeCaption = caption;
    m_csNoticeText = text;
    m_csNoticeButton = Text(2995);
    if (!UiPrompts::Current().ShowNotice(m_hWindow, m_bRightToLeft ? kNoticeDialogRightToLeft : kNoticeDialog,
                                         m_csNoticeCaption, m_csNoticeText, m_csNoticeButton))
        UiPrompts::Current().MessageBox(m_hWindow, text, caption, BoxStyle(UiPrompts::kOk));
}

void PhonebookDB::ShowDuplicate(bool group, bool unicodeCaption, const CKString& name, const CKString& fax, bool box) {
    const CKString caption = Text(group ? 3457 : unicodeCaption ? 3148 : 3614);
    const CKString text = group ? TextFormat(1798, name.c_str()) : TextFormat(1872, name.c_str(), fax.c_str());
    if (box) {
        UiPrompts::Current().MessageBeep(UiPrompts::kIconWarning);
        UiPrompts::Current().MessageBox(m_hWindow, text, caption, BoxStyle(UiPrompts::kOk));
    } else {
        ShowNotice(caption, text);
    }
}

// ====================================================================== records

void PhonebookDB::AllocFieldsMemory(WPBE& record) { Alloc<WPBE, char16_t>(record); }
void PhonebookDB::AllocFieldsMemory(PBE& record) { Alloc<PBE, char>(record); }
void PhonebookDB::ResetAllFields(WPBE& record) { Reset<WPBE, char16_t>(record); }
void PhonebookDB::ResetAllFields(PBE& record) { Reset<PBE, char>(record); }
void PhonebookDB::FreeFieldsMemory(WPBE& record) { Free(record); }
void PhonebookDB::FreeFieldsMemory(PBE& record) { Free(record); }
void PhonebookDB::fillEntry(WPBE& record, const FAX_RECIPIENT* recipient) { FillFrom<WPBE, char16_t>(record, recipient); }
void PhonebookDB::fillEntry(PBE& record, const FAX_RECIPIENT* recipient) { FillFrom<PBE, char>(record, recipient); }

void PhonebookDB::AddEntryToVector(FaxRecipientList& list, const WPBE& record) {
    list.push_back(RecipientFrom(record, m_bShared));
}

void PhonebookDB::AddEntryToVector(FaxRecipientList& list, const PBE& record) {
    list.push_back(RecipientFrom(record, m_bShared));
}

namespace {

template <class Record>
void FillTexts(Record& record, const CKString& name, const CKString& faxNumber, const CKString& organization,
               const CKString& voicePhone, const CKString& email, const CKString& mailbox) {
    PutField(record.name, pbk::kNameLength, name);
    PutField(record.faxNumber, pbk::kFaxLength, faxNumber);
    PutField(record.extraFields[kExtraOrganization], pbk::kExtraLength, organization);
    PutField(record.extraFields[kExtraVoice], pbk::kExtraLength, voicePhone);
    PutField(record.extraFields[kExtraEmail], pbk::kExtraLength, email);
    CKString box;
    if (!mailbox.IsEmpty())
        box.Format(u"%3s", mailbox.c_str());
    PutField(record.extraFields[kExtraMailbox], pbk::kExtraLength, box);
}

// One walk of FindFirstOrNext2 over the book: at most 1001 recipients.
template <class Record, class Char, class Filter, class Find, class Block, class Add>
void Walk(Find find, Block* block, const std::vector<SharedPtr<Filter>>& current, bool includeGroups, Add add,
          const FaxRecipientList& list) {
    std::vector<Filter> filters;
    for (const SharedPtr<Filter>& f : current)
        filters.push_back(*f);
    if (filters.empty() || filters.back().pattern[0])
        filters.push_back(Filter{});
    int32_t position = -1, done = 0;
    TempRecord<Record, Char> t;
    while (true) {
        Reset<Record, Char>(t.r);
        if (find(block, &t.r, filters.data(), &position, &done) != 0 && (t.r.type == pbk::kTypeEntry || includeGroups)) {
            add(t.r);
            if (list.size() > static_cast<size_t>(PhonebookDB::kMaxRecords))
                break;
        }
        if (done)
            break;
    }
}

}  // namespace

void PhonebookDB::FillPhonebookEntry(WPBE& record, const CKString& name, const CKString& faxNumber,
                                     const CKString& organization, const CKString& voicePhone, const CKString& email,
                                     const CKString& mailbox) {
    FillTexts(record, name, faxNumber, organization, voicePhone, email, mailbox);
}

void PhonebookDB::FillPhonebookEntry(PBE& record, const CKString& name, const CKString& faxNumber,
                                     const CKString& organization, const CKString& voicePhone, const CKString& email,
                                     const CKString& mailbox) {
    FillTexts(record, name, faxNumber, organization, voicePhone, email, mailbox);
}

int32_t PhonebookDB::GetPhonebookEntry(WPBE& record, const CKString& name, const CKString& faxNumber, int16_t id) {
    if (!IsReady() || !m_bUnicodeSet)
        return -1;
    int32_t error = 0;
    W<std::remove_pointer_t<WGet>>(kGet)(&m_hUnicode, &record, name.c_str(), faxNumber.c_str(), id, &error);
    return error;
}

int32_t PhonebookDB::GetPhonebookEntry(PBE& record, const CKString& name, const CKString& faxNumber, int16_t id) {
    if (!IsReady() || !m_bAnsiSet)
        return -1;
    int32_t error = 0;
    A<std::remove_pointer_t<AGet>>(kGet)(&m_hAnsi, &record, AnsiBytes(name).c_str(), AnsiBytes(faxNumber).c_str(), id,
                                         &error);
    return error;
}

int32_t PhonebookDB::GetPhonebookEntryId(const CKString& name, const CKString& faxNumber) {
    if (m_bUnicode) {
        TempW t;
        return GetPhonebookEntry(t.r, name, faxNumber, -1) == 0 ? t.r.id : -1;
    }
    TempA t;
    return GetPhonebookEntry(t.r, name, faxNumber, -1) == 0 ? t.r.id : -1;
}

int32_t PhonebookDB::AddRecord(bool unicode, void* record, bool groupRecord, const CKString& name, const CKString& fax,
                               bool showMessages) {
    if (!IsReady() || (unicode ? !m_bUnicodeSet : !m_bAnsiSet))
        return -1;
    int32_t error = 0;
    if (unicode)
        W<std::remove_pointer_t<WAdd>>(kAdd)(&m_hUnicode, static_cast<WPBE*>(record), &error);
    else
        A<std::remove_pointer_t<AAdd>>(kAdd)(&m_hAnsi, static_cast<PBE*>(record), &error);
    if (showMessages && error == kErrorDuplicate)
        ShowDuplicate(groupRecord, unicode, name, fax, false);
    else if (showMessages && error == kErrorFull)
        ShowNotice(Text(3605), TextFormat(4324, kMaxRecords));
    return error;
}

int32_t PhonebookDB::AddEntry(WPBE& record, bool showMessages) {
    return AddRecord(true, &record, record.type == pbk::kTypeGroup, GetField(record.name, pbk::kNameLength),
                     GetField(record.faxNumber, pbk::kFaxLength), showMessages);
}

int32_t PhonebookDB::AddEntry(PBE& record, bool showMessages) {
    return AddRecord(false, &record, record.type == pbk::kTypeGroup, GetField(record.name, pbk::kNameLength),
                     GetField(record.faxNumber, pbk::kFaxLength), showMessages);
}

bool PhonebookDB::AddEntry(const CKString& name, const CKString& faxNumber, const CKString& organization,
                           const CKString& voicePhone, const CKString& email, const CKString& mailbox,
                           bool showMessages) {
    const uint8_t type = faxNumber.IsEmpty() ? pbk::kTypeGroup : pbk::kTypeEntry;
    if (m_bUnicode) {
        TempW t;
        t.r.type = type;
        FillPhonebookEntry(t.r, name, faxNumber, organization, voicePhone, email, mailbox);
        return AddEntry(t.r, showMessages) == 0;
    }
    TempA t;
    t.r.type = type;
    FillPhonebookEntry(t.r, name, faxNumber, organization, voicePhone, email, mailbox);
    return AddEntry(t.r, showMessages) == 0;
}

void PhonebookDB::ModifySelectedEntry(int32_t id, WPBE& record, int32_t* error) {
    int32_t e = -1;
    if (IsReady() && m_bUnicodeSet)
        W<std::remove_pointer_t<WModify>>(kModify)(&m_hUnicode, static_cast<int16_t>(id), &record, &e);
    if (error)
        *error = e;
    if (e == kErrorDuplicate)
        ShowDuplicate(record.type == pbk::kTypeGroup, true, GetField(record.name, pbk::kNameLength),
                      GetField(record.faxNumber, pbk::kFaxLength), true);
}

void PhonebookDB::ModifySelectedEntry(int32_t id, PBE& record, int32_t* error) {
    int32_t e = -1;
    if (IsReady() && m_bAnsiSet)
        A<std::remove_pointer_t<AModify>>(kModify)(&m_hAnsi, static_cast<int16_t>(id), &record, &e);
    if (error)
        *error = e;
    // Every modify shows the same duplicate caption (3148).
    if (e == kErrorDuplicate)
        ShowDuplicate(record.type == pbk::kTypeGroup, true, GetField(record.name, pbk::kNameLength),
                      GetField(record.faxNumber, pbk::kFaxLength), true);
}

int32_t PhonebookDB::DeleteEntryFromPhonebook(int32_t id) {
    if (!IsReady())
        return -1;
    int32_t error = -1;
    if (m_bUnicode && m_bUnicodeSet)
        W<std::remove_pointer_t<WRemove>>(kRemove)(&m_hUnicode, static_cast<int16_t>(id), &error);
    else if (!m_bUnicode && m_bAnsiSet)
        A<std::remove_pointer_t<ARemove>>(kRemove)(&m_hAnsi, static_cast<int16_t>(id), &error);
    return error;
}

// ====================================================================== groups

void PhonebookDB::AllocGroupEntry() {
    if (m_bUnicode) {
        if (!m_pUnicodeGroup) {
            m_pUnicodeGroup = std::make_unique<WPBE>();
            Alloc<WPBE, char16_t>(*m_pUnicodeGroup);
        }
        Reset<WPBE, char16_t>(*m_pUnicodeGroup);
    } else {
        if (!m_pAnsiGroup) {
            m_pAnsiGroup = std::make_unique<PBE>();
            Alloc<PBE, char>(*m_pAnsiGroup);
        }
        Reset<PBE, char>(*m_pAnsiGroup);
    }
}

void PhonebookDB::RemoveGroupEntry() {
    if (m_bUnicode && m_pUnicodeGroup) {
        Free(*m_pUnicodeGroup);
        m_pUnicodeGroup.reset();
    } else if (!m_bUnicode && m_pAnsiGroup) {
        Free(*m_pAnsiGroup);
        m_pAnsiGroup.reset();
    }
}

const void* PhonebookDB::GetCurrentGroupEntry() const noexcept {
    return m_bUnicode ? static_cast<const void*>(m_pUnicodeGroup.get()) : static_cast<const void*>(m_pAnsiGroup.get());
}

bool PhonebookDB::SetCurrentGroupId(int16_t id) {
    AllocGroupEntry();
    return (m_bUnicode ? GetPhonebookEntry(*m_pUnicodeGroup, CKString(), CKString(), id)
                       : GetPhonebookEntry(*m_pAnsiGroup, CKString(), CKString(), id)) == 0;
}

int32_t PhonebookDB::GetGroupId() const noexcept {
    if (m_bUnicode)
        return m_pUnicodeGroup ? m_pUnicodeGroup->id : -1;
    return m_pAnsiGroup ? m_pAnsiGroup->id : -1;
}

int32_t PhonebookDB::GetGroupMemberCount() const noexcept {
    if (m_bUnicode)
        return m_pUnicodeGroup ? m_pUnicodeGroup->memberCount : 0;
    return m_pAnsiGroup ? m_pAnsiGroup->memberCount : 0;
}

void PhonebookDB::GetCurrentGroupMemberIds(int16_t* out) const {
    const int16_t* ids = m_bUnicode ? (m_pUnicodeGroup ? m_pUnicodeGroup->memberIds : nullptr)
                                    : (m_pAnsiGroup ? m_pAnsiGroup->memberIds : nullptr);
    const int32_t n = std::min(GetGroupMemberCount(), kMaxRecords);
    if (out && ids)
        std::memcpy(out, ids, static_cast<size_t>(n) * sizeof(int16_t));
}

int32_t PhonebookDB::GetCurrentGroupEntryMember(int32_t index) const noexcept {
    const int16_t* ids = m_bUnicode ? (m_pUnicodeGroup ? m_pUnicodeGroup->memberIds : nullptr)
                                    : (m_pAnsiGroup ? m_pAnsiGroup->memberIds : nullptr);
    if (!ids || index < 0 || index >= std::min(GetGroupMemberCount(), kMaxRecords))
        return -1;
    return ids[index];
}

bool PhonebookDB::AddGroup(CKString& name, int16_t* newId, bool showMessages) {
    if (newId)
        *newId = 0;
    AllocGroupEntry();
    auto tryName = [&](const CKString& candidate, bool messages) {
        int32_t error;
        if (m_bUnicode) {
            Reset<WPBE, char16_t>(*m_pUnicodeGroup);
            m_pUnicodeGroup->type = pbk::kTypeGroup;
            PutField(m_pUnicodeGroup->name, pbk::kNameLength, candidate);
            error = AddEntry(*m_pUnicodeGroup, messages);
        } else {
            Reset<PBE, char>(*m_pAnsiGroup);
            m_pAnsiGroup->type = pbk::kTypeGroup;
            PutField(m_pAnsiGroup->name, pbk::kNameLength, candidate);
            error = AddEntry(*m_pAnsiGroup, messages);
        }
        if (error == 0 && newId)
            *newId = static_cast<int16_t>(GetGroupId());
        return error;
    };
    if (!name.IsEmpty()) {
        name = WithoutBrackets(name);
        return tryName(name, showMessages) == 0;
    }
    name = Text(582);
    std::minstd_rand random(static_cast<uint32_t>(plat::GetTickCount64()));
    std::uniform_int_distribution<uint32_t> number(0, 32767);
    // Bounded: a book that answers "exists" to every name, or any error but
    // "exists", ends the search.
    for (int attempt = 0; attempt < kMaxGeneratedGroupNames; ++attempt) {
        CKString candidate;
        candidate.Format(u"%s%u", name.c_str(), number(random));
        const int32_t error = tryName(candidate, false);
        if (error == 0)
            return true;
        if (error != kErrorDuplicate)
            return false;
    }
    return false;
}

bool PhonebookDB::ModifyGroupName(const CKString& name) {
    if (name.IsEmpty() || !IsReady() || !GetCurrentGroupEntry())
        return true;
    const CKString plain = WithoutBrackets(name);
    int32_t error = 0;
    if (m_bUnicode) {
        PutField(m_pUnicodeGroup->name, pbk::kNameLength, plain);
        W<std::remove_pointer_t<WModify>>(kModify)(&m_hUnicode, m_pUnicodeGroup->id, m_pUnicodeGroup.get(), &error);
    } else {
        PutField(m_pAnsiGroup->name, pbk::kNameLength, plain);
        A<std::remove_pointer_t<AModify>>(kModify)(&m_hAnsi, m_pAnsiGroup->id, m_pAnsiGroup.get(), &error);
    }
    if (error == kErrorDuplicate) {
        ShowDuplicate(true, true, plain, CKString(), true);
        return false;
    }
    return true;
}

bool PhonebookDB::AddEntryToGroup(int16_t groupId, int16_t entryId) {
    if (!IsReady())
        return false;
    int32_t error = -1;
    if (m_bUnicode)
        W<std::remove_pointer_t<WGroupOp>>(kAddToGroup)(&m_hUnicode, groupId, entryId, &error);
    else
        A<std::remove_pointer_t<AGroupOp>>(kAddToGroup)(&m_hAnsi, groupId, entryId, &error);
    return error == 0;
}

bool PhonebookDB::RemoveEntryFromGroup(int16_t groupId, int16_t entryId) {
    if (!IsReady())
        return false;
    int32_t error = -1;
    if (m_bUnicode)
        W<std::remove_pointer_t<WGroupOp>>(kRemoveFromGroup)(&m_hUnicode, groupId, entryId, &error);
    else
        A<std::remove_pointer_t<AGroupOp>>(kRemoveFromGroup)(&m_hAnsi, groupId, entryId, &error);
    return error == 0;
}

bool PhonebookDB::AddEntryToGroup(int16_t groupId, const CKString& name, const CKString& faxNumber) {
    if (name.IsEmpty() || faxNumber.IsEmpty() || !IsReady())
        return false;
    bool result = false;
    int16_t entryId = 0;
    bool found;
    if (m_bUnicode) {
        TempW t;
        found = GetPhonebookEntry(t.r, name, faxNumber, -1) == 0 && t.r.type == pbk::kTypeEntry;
        entryId = t.r.id;
    } else {
        TempA t;
        found = GetPhonebookEntry(t.r, name, faxNumber, -1) == 0 && t.r.type == pbk::kTypeEntry;
        entryId = t.r.id;
    }
    if (found)
        result = AddEntryToGroup(groupId, entryId);
    SetCurrentGroupId(groupId);
    return result;
}

bool PhonebookDB::AddEntryToGroup(const CKString& name, const CKString& faxNumber) {
    return AddEntryToGroup(static_cast<int16_t>(GetGroupId()), name, faxNumber);
}

bool PhonebookDB::AddEntryToGroup(const CKString& name, const CKString& faxNumber, const CKString& organization,
                                  const CKString& voicePhone, const CKString& email, const CKString& mailbox,
                                  bool showMessages) {
    if (name.IsEmpty() || faxNumber.IsEmpty() || !IsReady())
        return false;
    const int16_t groupId = static_cast<int16_t>(GetGroupId());
    int32_t entryId = GetPhonebookEntryId(name, faxNumber);
    if (entryId == -1 && AddEntry(name, faxNumber, organization, voicePhone, email, mailbox, showMessages))
        entryId = GetPhonebookEntryId(name, faxNumber);
    const bool result = entryId != -1 && AddEntryToGroup(groupId, static_cast<int16_t>(entryId));
    SetCurrentGroupId(groupId);
    return result;
}

bool PhonebookDB::AddEntriesToGroup(int16_t groupId, const FaxRecipientList& list) {
    if (!GetCurrentGroupEntry() || list.empty())
        return false;
    bool result = false;
    for (const SharedPtr<FAX_RECIPIENT>& recipient : list) {
        if (!recipient)
            return false;
        const CKString name = FaxRecipientFieldText(recipient->name, FAX_RECIPIENT::kNameLength);
        const CKString fax = FaxRecipientFieldText(recipient->faxNumber, FAX_RECIPIENT::kFaxNumberLength);
        // The record's fields, cut as the book keeps them.
        if (m_bUnicode) {
            TempW t;
            fillEntry(t.r, recipient.get());
            result = AddEntryToGroup(groupId, GetField(t.r.name, pbk::kNameLength),
                                     GetField(t.r.faxNumber, pbk::kFaxLength));
        } else {
            TempA t;
            fillEntry(t.r, recipient.get());
            result = AddEntryToGroup(groupId, GetField(t.r.name, pbk::kNameLength),
                                     GetField(t.r.faxNumber, pbk::kFaxLength));
        }
        (void)name;
        (void)fax;
        if (!result)
            break;
    }
    return result;
}

bool PhonebookDB::AddEntriesToGroup(const FaxRecipientList& list) {
    return AddEntriesToGroup(static_cast<int16_t>(GetGroupId()), list);
}

void PhonebookDB::RemoveEntriesFromGroup(FaxRecipientList& list, int16_t groupId) {
    if (!IsReady() || list.empty())
        return;
    for (const SharedPtr<FAX_RECIPIENT>& recipient : list)
        if (recipient)
            RemoveEntryFromGroup(groupId, static_cast<int16_t>(recipient->id & 0xFFFF));
    SetCurrentGroupId(static_cast<int16_t>(GetGroupId()));
    LoadGroupMembers(list);
}

void PhonebookDB::RemoveEntriesFromGroup(FaxRecipientList& list) {
    RemoveEntriesFromGroup(list, static_cast<int16_t>(GetGroupId()));
}

int32_t PhonebookDB::ResetCurrentGroup() {
    if (!GetCurrentGroupEntry())
        return 0;
    const int32_t n = std::min(GetGroupMemberCount(), kMaxRecords);
    std::vector<int16_t> ids(static_cast<size_t>(n));
    GetCurrentGroupMemberIds(ids.data());
    int32_t removed = 0;
    for (int16_t id : ids)
        removed += RemoveEntryFromGroup(static_cast<int16_t>(GetGroupId()), id) ? 1 : 0;
    return removed;
}

// ====================================================================== lists

void PhonebookDB::GetFilter(const CKString& pattern) {
    if (m_bUnicode) {
        SharedPtr<WFILTER> f(new WFILTER{});
        CopyToFaxRecipientField(f->pattern, pbk::kFilterLength, pattern);
        m_vUnicodeFilter.push_back(f);
    } else {
        SharedPtr<FILTER> f(new FILTER{});
        PutField(f->pattern, pbk::kFilterLength, pattern);
        m_vAnsiFilter.push_back(f);
    }
}

void PhonebookDB::SetPhonebookFilter(const CKString& text) {
    CKString pattern = text;
    if (!pattern.IsEmpty()) {
        pattern.Trim();
        while (pattern.Replace(u"  ", u" ") > 0) {
        }
        pattern.Replace(u' ', u'*');
    }
    if (pattern.IsEmpty() || pattern.GetAt(pattern.GetLength() - 1) != u'*')
        pattern += u'*';
    pattern.MakeLower();
    if (m_bUnicode)
        m_vUnicodeFilter.clear();
    else
        m_vAnsiFilter.clear();
    int start = 0;
    for (int star = pattern.Find(u'*'); star >= 0; star = pattern.Find(u'*', star + 1)) {
        if (star > start)
            GetFilter(pattern.Mid(start, star - start + 1));
        start = star + 1;
    }
    GetFilter(CKString());  // the end element
}

std::vector<CKString> PhonebookDB::GetFilterPatterns() const {
    std::vector<CKString> out;
    if (m_bUnicode) {
        for (const SharedPtr<WFILTER>& f : m_vUnicodeFilter)
            if (f && f->pattern[0])
                out.push_back(GetField(f->pattern, pbk::kFilterLength));
    } else {
        for (const SharedPtr<FILTER>& f : m_vAnsiFilter)
            if (f && f->pattern[0])
                out.push_back(GetField(f->pattern, pbk::kFilterLength));
    }
    return out;
}

void PhonebookDB::LoadPhonebook(FaxRecipientList& list, bool includeGroups) {
    list.reserve(200);
    list.clear();
    if (!IsReady() || CurrentFileHandle() == -1)
        return;
    if (m_bUnicode)
        Walk<WPBE, char16_t>(W<std::remove_pointer_t<WFind2>>(kFindNext2), &m_hUnicode, m_vUnicodeFilter, includeGroups,
                             [&](const WPBE& r) { AddEntryToVector(list, r); }, list);
    else
        Walk<PBE, char>(A<std::remove_pointer_t<AFind2>>(kFindNext2), &m_hAnsi, m_vAnsiFilter, includeGroups,
                        [&](const PBE& r) { AddEntryToVector(list, r); }, list);
}

void PhonebookDB::LoadGroupMembers(FaxRecipientList& list) {
    list.reserve(200);
    list.clear();
    if (!IsReady() || GetGroupMemberCount() == 0)
        return;
    const int32_t n = std::min(GetGroupMemberCount(), kMaxRecords);
    std::vector<int16_t> ids(static_cast<size_t>(n));
    GetCurrentGroupMemberIds(ids.data());
    for (int16_t id : ids) {
        if (m_bUnicode) {
            TempW t;
            if (GetPhonebookEntry(t.r, CKString(), CKString(), id) == 0 && t.r.type == pbk::kTypeEntry)
                AddEntryToVector(list, t.r);
        } else {
            TempA t;
            if (GetPhonebookEntry(t.r, CKString(), CKString(), id) == 0 && t.r.type == pbk::kTypeEntry)
                AddEntryToVector(list, t.r);
        }
    }
}

void PhonebookDB::DeletePhonebookEntries(FaxRecipientList& list, DeleteResultList& results) {
    if (IsReady() && !list.empty()) {
        const WindowHandle owner = m_bUnicode ? m_hWindow : nullptr;
        const uint32_t buttons = UiPrompts::kOkCancel | UiPrompts::kDefaultButton2;
        bool go = true;
        if (list.size() > 1) {
            UiPrompts::Current().MessageBeep(UiPrompts::kIconWarning);
            go = Ask(owner, 2034, TextFormat(4023, static_cast<int32_t>(list.size())), buttons) == UiPrompts::kIdOk;
        }
        if (go) {
            MouseCursor wait;
            for (size_t i = 0; i < list.size() && i < results.size(); ++i) {
                const SharedPtr<FAX_RECIPIENT>& recipient = list[i];
                if (!recipient)
                    continue;
                const int16_t id = static_cast<int16_t>(recipient->id & 0xFFFF);
                const CKString name = FaxRecipientFieldText(recipient->name, FAX_RECIPIENT::kNameLength);
                const CKString fax = FaxRecipientFieldText(recipient->faxNumber, FAX_RECIPIENT::kFaxNumberLength);
                bool found;
                if (m_bUnicode) {
                    TempW t;
                    found = GetPhonebookEntry(t.r, name, fax, id) == 0;
                } else {
                    TempA t;
                    found = GetPhonebookEntry(t.r, name, fax, id) == 0;
                }
                if (!found)
                    continue;
                if (list.size() == 1) {
                    UiPrompts::Current().MessageBeep(UiPrompts::kIconWarning);
                    const CKString text = recipient->IsGroup()
                                              ? TextFormat(538, WithoutBrackets(name).Left(31).c_str())
                                              : TextFormat(314, name.c_str(), fax.c_str());
                    if (Ask(owner, 3035, text, buttons) != UiPrompts::kIdOk)
                        break;
                }
                results[i].second = DeleteEntryFromPhonebook(id) == 0;
            }
        }
    }
    list.clear();
}

// ====================================================================== conversion

bool PhonebookDB::ConvertInto(PhonebookDB& source, const FaxRecipientList& records) {
    // Entries first, so that every group finds its members by name and fax
    // number whatever order the old book kept.
    for (const SharedPtr<FAX_RECIPIENT>& recipient : records) {
        if (!recipient || recipient->IsGroup())
            continue;
        TempW t;
        fillEntry(t.r, recipient.get());
        if (AddEntry(t.r, false) != 0)
            return false;
    }
    for (const SharedPtr<FAX_RECIPIENT>& recipient : records) {
        if (!recipient || !recipient->IsGroup())
            continue;
        FaxRecipientList members;
        source.SetCurrentGroupId(static_cast<int16_t>(recipient->id & 0xFFFF));
        source.LoadGroupMembers(members);
        CKString name = FaxRecipientFieldText(recipient->name, FAX_RECIPIENT::kNameLength);
        if (!AddGroup(name, nullptr, false))
            return false;
        if (!members.empty() && !AddEntriesToGroup(members))
            return false;
    }
    return true;
}

bool PhonebookDB::ConvertPhonebook(bool) {
    if (m_csPath.IsEmpty())
        return false;
    const CKString oldPath = m_csPath;
    const bool opened = OpenPhonebook(oldPath, false);
    const bool qualifies = opened && !m_bReadOnly && !m_bUnicode;
    ClosePhonebook();
    m_csPath = oldPath;
    if (!qualifies)
        return false;
    const int dot = oldPath.ReverseFind(u'.');
    const int slash = std::max(oldPath.ReverseFind(u'\\'), oldPath.ReverseFind(u'/'));
    const CKString newPath = dot > slash ? oldPath.Left(dot + 1) + u"kpb" : oldPath + u".kpb";
    const std::string newFile = LinuxPath(newPath);
    struct stat st {};
    if (newFile.empty())
        return false;
    if (lstat(newFile.c_str(), &st) == 0) {
        if (!(st.st_mode & S_IWUSR)) {
            UiPrompts::Current().MessageBox(nullptr, Text(1004), Text(3808),
                                            UiPrompts::kOk | (m_bRightToLeft ? UiPrompts::kRightToLeftReading : 0));
            return false;
        }
        if (UiPrompts::Current().MessageBox(nullptr, Text(938), Text(3808),
                                            UiPrompts::kOkCancel |
                                                (m_bRightToLeft ? UiPrompts::kRightToLeftReading : 0)) !=
            UiPrompts::kIdOk)
            return false;
    }
    PhonebookDB source;
    source.Initialize(m_hWindow, m_csPrinterName, false);
    if (!source.OpenPhonebook(oldPath, true))
        return false;
    FaxRecipientList records;
    source.SetPhonebookFilter(CKString());
    source.LoadPhonebook(records, true);

    // The new book is built under a temporary name beside the target and
    // takes the target's place only when every record made it.
    const size_t slashAt = newFile.find_last_of('/');
    std::string temp = newFile.substr(0, slashAt + 1) + ".pbkconvert-XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0)
        return false;
    close(fd);
    unlink(temp.c_str());
    bool ok = CreatePhonebook(CKString::FromUtf8(temp), true) && ConvertInto(source, records);
    source.ClosePhonebook();
    ClosePhonebook();
    ok = ok && rename(temp.c_str(), newFile.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        m_csPath = oldPath;
        return false;
    }
    m_csPath = newPath;
    return true;
}
