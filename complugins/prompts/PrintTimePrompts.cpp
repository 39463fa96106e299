/*
 * Asks the user what a print job needs at print time, through one process-wide provider that shows
 * the dialogs, and applies the rules for which answers count. The secure print, accounting and
 * LDAP prompts describe the dialog in a PromptThreadRecord, run it through RunOnOwnThread and
 * block the caller until it ends. Answers are worked on in copies, and the caller's record is
 * updated after they pass the checks. Without a provider these prompts fail as if cancelled. The
 * print warning runs on the calling thread, and the smart card message goes straight to UiPrompts.
 */
#include "complugins/prompts/PrintTimePrompts.h"

#include <sys/stat.h>

#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "modellib/lanfax/LDAPPhonebook.h"
#include "netio/discovery/NetworkInterfaces.h"
#include "platform/threads/Thread.h"
#include "platform/threads/ThreadMessages.h"
#include "platform/process/Process.h"
#include "platform/win/Text.h"
#include "platform/win/WinError.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/HotKeyHandler.h"
#include "toolbox/env/KProcess.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/PromptProviderSlot.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/UiPrompts.h"

PrintTimePromptProvider::~PrintTimePromptProvider() = default;

void InstallPrintTimePromptProvider(PrintTimePromptProvider* provider) noexcept { prompts::SetProvider(provider); }

// Null while no provider is installed, so the callers here test the pointer before using it.
PrintTimePromptProvider* GetPrintTimePromptProvider() noexcept { return prompts::GetProvider(); }

// The spooler context rules prompts out whatever the provider says. Without a provider the answer
// is true, which means just that nothing forbids prompting; the prompts that need a provider still
// return false.
bool MayShowPrintTimePrompts() {
    if (DriverLoadedContext().IsSpoolerContext())
        return false;
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    return !provider || provider->MayPrompt();
}

namespace {

constexpr int32_t kEndOk = 1, kEndCancel = 2;
// The refused-character beep (1000 Hz for 200 ms where the platform can).
constexpr uint32_t kBeepHertz = 1000;
constexpr int kLdapFieldLimit = 257;
constexpr size_t kSmartCardCaptionLimit = 128, kSmartCardTextLimit = 511;
// Accounting systems and their dialogs.
constexpr int32_t kSystemStandard = 7621, kVontaUserOnly = 7623, kVontaAccountOnly = 7624, kVontaBillingOnly = 7625,
                  kVontaUserAndAccount = 7626, kVontaAll = 7627, kBilling = 7631;

// How the caller waits for the dialog thread: InSteps keeps removing messages from the caller's
// queue between short waits, Unbounded simply blocks.
enum class Wait { Unbounded, InSteps };

// A hot key pressed in an open dialog: its own brings it forward.
void HandleHotKey(PrintTimePromptProvider& provider, const PromptThreadRecord& record) {
    const int32_t key = provider.PressedHotKey(record);
    // 0 means that no key was pressed. A key other than the one noted in this dialog's record is
    // ignored.
    if (key != 0 && key == record.hotKeyId)
        HotKeyHandler::HandleSetForegroundHotKey(nullptr, static_cast<uint16_t>(key));
}

// The help button of a dialog that has one, when the user presses it.
void OfferHelp(PrintTimePromptProvider& provider, const PromptThreadRecord& record, const char16_t* topic) {
    // An empty location means a dialog without a help button, so the provider is not even asked.
    if (!record.helpLocation.IsEmpty() && provider.PressesHelp(record))
        ShowPromptHelp(record.helpLocation, topic);
}

// Runs the dialog (answering 1 for OK, 2 for cancel) on a thread of its own
// and waits for it; an exception in the dialog counts as a cancel.
bool RunOnOwnThread(PromptThreadRecord& record, Wait wait, const std::function<int32_t()>& dialog) {
    plat::Thread thread;
    // The lambda holds references to the record, the dialog and the caller's locals. That works
    // because this function does not return before the thread has ended.
    const bool started = thread.Start([&]() -> uint32_t {
        // Starts as a cancel, so an end that was never set to OK cannot pass for one.
        int32_t end = kEndCancel;
        try {
            if (PrintTimePromptProvider* provider = GetPrintTimePromptProvider()) {
                provider->PromptStarted(record);
                HandleHotKey(*provider, record);
            }
            end = dialog();
        } catch (const std::exception&) {
            end = kEndCancel;
        }
        if (end == kEndCancel)
            record.cancelled = true;
        return uint32_t(end);
    });
    if (!started) {
        // A thread that cannot start counts as a cancel, so callers have a single failure path.
        record.cancelled = true;
        return false;
    }
    if (wait == Wait::InSteps) {
        // Wait(0) just asks whether the thread is still running. Each turn then waits one step and
        // removes a bounded number of messages, so a flood of them cannot delay the next look at
        // the thread. The messages are dropped, not dispatched.
        while (thread.Wait(0) == plat::WAIT_TIMEOUT) {
            thread.Wait(kSecurePrintWaitStepMs);
            plat::ThreadMessage message;
            for (size_t i = 0; i < kSecurePrintMessagesPerStep && plat::PeekMessageW(&message, plat::PM_REMOVE); ++i) {
            }
        }
    }
    // Returns at once after the stepped loop and is the whole wait in the unbounded case.
    // cancelled is read afterwards, when the dialog thread no longer writes it.
    thread.Wait(plat::INFINITE);
    return !record.cancelled;
}

// A null handle gives an empty name.
CKString NameOf(PrinterHandle printer) {
    CKString name;
    if (printer)
        Printer::GetPrinterName(printer, name);
    return name;
}

uint32_t WarningStyle() {
    return UiPrompts::kIconWarning | (TextResourceLoader::IsRightToLeftLanguage() ? UiPrompts::kRightToLeftReading : 0);
}

void Warn(uint32_t caption, const CKString& text) {
    UiPrompts::Current().MessageBox(nullptr, text, TextResourceLoader::LoadStringW(caption), WarningStyle());
}

// What an edit field holds after the text was typed into it: at most
// `limit` characters (0: no limit), each refused character dropped with a
// beep.
CKString Typed(const CKString& text, int limit, const std::function<bool(char16_t)>& accepts) {
    CKString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t ch = text[i];
        if (!accepts(ch)) {
            UiPrompts::Current().MessageBeep(kBeepHertz);
            continue;
        }
        // Characters beyond the limit go without a beep, unlike refused ones. With limit 4 and
        // digits accepted, "12a345" beeps once for the a and yields "1234".
        if (limit > 0 && out.GetLength() >= limit)
            continue;
        out += ch;
    }
    return out;
}

bool AnyCharacter(char16_t) { return true; }

PromptThreadRecord MakeRecord(const char16_t* name, int32_t dialogTemplate, void* textModule = nullptr,
                              void* dialogModule = nullptr, const CKString& helpLocation = CKString(),
                              void* promptData = nullptr) {
    PromptThreadRecord record;
    record.propertyName = name;
    record.dialogTemplate = dialogTemplate;
    record.textModule = textModule;
    record.dialogModule = dialogModule;
    record.helpLocation = helpLocation;
    record.promptData = promptData;
    // Read on the calling thread before the dialog thread exists, so it is the hot key of the
    // window that was in front when the prompt was requested.
    record.hotKeyId = HotKeyHandler::GetForegroundWindowHotKey();
    return record;
}

// Cuts the end off silently, without the character check or the beep of Typed. A limit of 0 means
// no limit here too.
CKString Limited(const CKString& text, int limit) {
    return limit > 0 && text.GetLength() > limit ? text.Left(limit) : text;
}

std::mutex g_helpLock;
PromptHelpOpener g_helpOpener;

bool OpenWithDesktop(const CKString& target) {
    constexpr char16_t kOpener[] = u"/usr/bin/xdg-open";
    struct stat st {};
    // Without the opener on disk nothing is spawned, and the caller learns that the help was not
    // opened.
    if (::stat(plat::Utf16ToUtf8(kOpener).c_str(), &st) != 0)
        return false;
    try {
        KProcessHandle process = KProcess().SpawnProcess(CKString(kOpener), {target}, 0, nullptr);
        // Closing the handle does not end the process. Nobody waits for it, so true means that the
        // opener was started, not that a page is showing.
        if (process)
            plat::CloseHandle(process);
        return process != nullptr;
    } catch (const KovraException&) {
        return false;
    }
}

bool StartsWithNoCase(const std::u16string& text, std::u16string_view prefix) {
    return text.size() >= prefix.size() && plat::EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Setting an empty opener brings back the desktop's own one.
void SetPromptHelpOpener(PromptHelpOpener opener) {
    std::lock_guard<std::mutex> hold(g_helpLock);
    g_helpOpener = std::move(opener);
}

PromptHelp ShowPromptHelp(const CKString& location, const char16_t* topic) {
    std::u16string target = location.ToU16String();
    // The first %s is replaced as plain text, so other percent signs in the location do no harm.
    // "/help/%s.html" with topic db_accounting becomes "/help/db_accounting.html"; a location
    // without %s is used as it is.
    if (const size_t at = target.find(u"%s"); at != std::u16string::npos)
        target.replace(at, 2, topic);
    std::u16string open;
    // https is the one web scheme let through. An address starting with "http:" falls into the
    // file branch and is refused there, since it does not begin with a slash.
    if (StartsWithNoCase(target, u"https:")) {
        if (!NetworkInterfaces::CanUserAccessInternet()) {
            Warn(1312, TextResourceLoader::LoadStringW(1768));
            return PromptHelp::kNoInternet;
        }
        open = target;
    } else {
        std::u16string path = target;
        if (StartsWithNoCase(path, u"file://"))
            path = path.substr(7);
        struct stat st {};
        // A local target must be an absolute path to an existing regular file; directories and
        // relative paths are refused.
        if (path.empty() || path[0] != u'/' || ::stat(plat::Utf16ToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            return PromptHelp::kRefused;
        open = path;
    }
    // The opener is copied under the lock and called outside it, so a slow opener, or one that
    // calls SetPromptHelpOpener itself, does not block on the lock.
    PromptHelpOpener opener;
    {
        std::lock_guard<std::mutex> hold(g_helpLock);
        opener = g_helpOpener;
    }
    const bool opened = opener ? opener(CKString(open)) : OpenWithDesktop(CKString(open));
    return opened ? PromptHelp::kOpened : PromptHelp::kNotOpened;
}

// The result serves as the dialog template as well as the kind. Systems 7627 to 7631 share kind 6,
// and 7623 to 7626 have their own cases. Other systems, 7621 among them, get 7 with an accounting
// device installed and 1 without.
int32_t ChooseAccountingPromptKind(int32_t accountingSystem, bool deviceInstalled) noexcept {
    switch (accountingSystem) {
    case kVontaUserOnly: return 3;
    case kVontaAccountOnly: return 5;
    case kVontaBillingOnly: return 4;
    case kVontaUserAndAccount: return 2;
    default:
        if (accountingSystem >= kVontaAll && accountingSystem <= kBilling)
            return 6;
        return deviceInstalled ? 7 : 1;
    }
}

bool RunSecurePrintPromptThread(PrinterHandle printer, void* module, void* textModule, const CKString& helpLocation,
                                SecurePrintPromptRecord& record) {
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    PromptThreadRecord thread =
        MakeRecord(kSecurePrintRecordName, kSecurePrintTemplate, textModule, module, helpLocation, &record);
    const CKString printerName = NameOf(printer);
    const int32_t minimum = record.minimumLength, maximum = record.maximumLength;
    // Without alphanumeric input just the digits 0 to 9 pass. With it, an empty list of allowed
    // characters admits any character.
    const auto accepts = [&](char16_t ch) {
        if (!record.alphanumeric)
            return ch >= u'0' && ch <= u'9';
        return record.allowedCharacters.IsEmpty() || record.allowedCharacters.Find(ch) >= 0;
    };
    const bool ok = provider && RunOnOwnThread(thread, Wait::InSteps, [&]() -> int32_t {
        // The number of tries is bounded, so a provider that keeps giving unacceptable answers
        // ends in a cancel instead of an endless loop.
        for (int answer = 0; answer < kMaximumPromptAnswers; ++answer) {
            OfferHelp(*provider, thread, u"db_secure_print");
            // A fresh copy for each try, so a refused answer leaves no trace in the caller's
            // record.
            SecurePrintPromptRecord typed = record;
            if (!provider->SecurePrint(printerName, typed))
                break;
            const CKString passcode = Typed(typed.passcode, maximum, accepts);
            // Also reached when none of the typed characters was accepted. It uses up a try
            // without a warning.
            if (passcode.IsEmpty())
                continue;  // OK stays disabled
            const int length = passcode.GetLength();
            // Typed has already cut the text to a positive maximum, so in practice this catches
            // codes that are too short. With 4 to 10 characters allowed, "123" is warned about,
            // while 11 digits are cut to 10 and accepted.
            if (length < minimum || (maximum > 0 && length > maximum)) {
                Warn(2412, minimum == maximum
                               ? KovraUtilities::formatString(TextResourceLoader::LoadStringW(2983).c_str(), minimum)
                               : KovraUtilities::formatString(TextResourceLoader::LoadStringW(2899).c_str(), minimum,
                                                              maximum));
                continue;
            }
            record.passcode = passcode;
            return kEndOk;
        }
        // Reached by a cancel as well as by running out of tries; stored jobs get their own text.
        if (record.stored)
            Warn(1802, TextResourceLoader::LoadStringW(1758));
        else
            Warn(1169, TextResourceLoader::LoadStringW(1349));
        return kEndCancel;
    });
    // Clears a passcode the caller may have put in beforehand, so a cancelled prompt does not
    // leave it behind.
    if (!ok)
        record.passcode = CKString();
    return ok;
}

bool RunAccountingPromptThread(PrinterHandle printer, void* module, void* textModule, const CKString& helpLocation,
                               AccountingEntryData& record) {
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    const int32_t kind = ChooseAccountingPromptKind(record.accountingSystem, record.accountingDeviceInstalled);
    PromptThreadRecord thread = MakeRecord(kAccountingRecordName, kind, textModule, module, helpLocation, &record);
    thread.accountingKind = kind;
    const CKString printerName = NameOf(printer);
    // Kinds 1 and 7 take the ID limit from the record and leave the other fields uncut; the
    // remaining kinds use the fixed limits below.
    const bool ownLengths = kind == 1 || kind == 7;
    // A field length of 33 allows 32 characters. Lengths of 0 and 1 give 0, which Limited reads as
    // no limit.
    const int idLimit = record.idFieldLength > 1 ? int(record.idFieldLength) - 1 : 0;
    const bool ok = provider && RunOnOwnThread(thread, Wait::Unbounded, [&]() -> int32_t {
        for (int answer = 0; answer < kMaximumPromptAnswers; ++answer) {
            OfferHelp(*provider, thread, u"db_accounting");
            AccountingEntryData typed = record;
            if (!provider->Accounting(printerName, typed))
                break;
            AccountingEntryData entered = typed;
            entered.userId = Limited(typed.userId, ownLengths ? idLimit : 32);
            entered.accountId = Limited(typed.accountId, ownLengths ? idLimit : 32);
            entered.billingId = Limited(typed.billingId, ownLengths ? 0 : 24);
            entered.userPasscode = Limited(typed.userPasscode, ownLengths ? 0 : 12);
            entered.billingPasscode = Limited(typed.billingPasscode, ownLengths ? 0 : 12);
            // OK is enabled while the fields the dialog needs are filled.
            bool filled = true;
            switch (kind) {
            case 1: case 7:
                // Entering the data at the device replaces both IDs, but just in kind 7. Otherwise
                // the user ID is required, and the account ID too unless the system is 7621.
                filled = (kind == 7 && entered.enterAtDevice) ||
                         (!entered.userId.IsEmpty() &&
                          (record.accountingSystem == kSystemStandard || !entered.accountId.IsEmpty()));
                break;
            case 2: filled = !entered.userId.IsEmpty() && !entered.accountId.IsEmpty(); break;
            case 3: filled = !entered.userId.IsEmpty(); break;
            case 4: filled = !entered.billingId.IsEmpty(); break;
            case 5: filled = !entered.accountId.IsEmpty(); break;
            default:
                filled = !entered.userId.IsEmpty() && !entered.accountId.IsEmpty() && !entered.billingId.IsEmpty();
                break;
            }
            if (!filled)
                continue;
            if (!ownLengths) {
                // An empty passcode is allowed and means none was given; one to three characters
                // are refused, four or more pass.
                const auto tooShort = [](const CKString& code) { return code.GetLength() >= 1 && code.GetLength() <= 3; };
                if (tooShort(entered.userPasscode) || tooShort(entered.billingPasscode)) {
                    Warn(2412, TextResourceLoader::LoadStringW(1232));
                    continue;
                }
            }
            // Kind 7 alone may change this choice. For the other kinds the caller's value is
            // restored, whatever the provider put there.
            if (kind != 7)
                entered.enterAtDevice = record.enterAtDevice;
            // The record is replaced in one go after the checks, so the caller never sees a
            // half-checked answer.
            record = entered;
            return kEndOk;
        }
        return kEndCancel;
    });
    // After a cancel, a failure or a missing provider no IDs or passcodes remain, not even those
    // the caller supplied. The account type becomes -1.
    if (!ok) {
        record.userId = record.accountId = record.billingId = CKString();
        record.userPasscode = record.billingPasscode = CKString();
        record.accountType = -1;
        record.enterAtDevice = false;
    }
    return ok;
}

bool RunPrintWarningPrompt(PrinterHandle printer, bool& fix, bool& doNotShowAgain) {
    // The fix choice starts ticked; the answer bytes start cleared.
    fix = doNotShowAgain = false;
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    if (!provider)
        return false;
    const PromptThreadRecord record = MakeRecord(kPrintWarningRecordName, kPrintWarningTemplate);
    try {
        provider->PromptStarted(record);
        HandleHotKey(*provider, record);
        // These are the ticks the dialog opens with. They reach the caller's variables after the
        // provider has returned true, so a cancel or an exception leaves both answers false.
        bool tickedFix = true, tickedNotAgain = false;
        if (!provider->PrintWarning(NameOf(printer), tickedFix, tickedNotAgain))
            return false;
        fix = tickedFix;
        doNotShowAgain = tickedNotAgain;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int32_t RunSmartCardMessageThread(const CKString& text, const CKString& caption, uint32_t style) {
    int32_t answer = UiPrompts::kIdOk;
    plat::Thread thread;
    const CKString shownCaption = Limited(caption, int(kSmartCardCaptionLimit));
    const CKString shownText = Limited(text, int(kSmartCardTextLimit));
    // The thread writes answer through a reference, so it is read after the wait below. If the
    // thread cannot start, the caller gets a cancel, not the OK that answer starts with.
    if (!thread.Start([&]() -> uint32_t {
            answer = UiPrompts::Current().MessageBox(nullptr, shownText, shownCaption, style);
            return 0;
        }))
        return UiPrompts::kIdCancel;
    thread.Wait(plat::INFINITE);
    return answer;
}

// Unlike the secure print and accounting prompts there is no second try: an empty field or a
// refused login warns and ends as a cancel.
bool RunLdapPromptThread(PrinterHandle printer, void* module, void* textModule, LdapIdentityRequest& request,
                         const std::function<bool(const CKString&, const CKString&)>& check) {
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    if (!provider)
        return false;
    PromptThreadRecord thread = MakeRecord(kLdapRecordName, kLdapTemplate, textModule, module, CKString(), &request);
    const CKString printerName = NameOf(printer);
    return RunOnOwnThread(thread, Wait::Unbounded, [&]() -> int32_t {
        // The dialog opens with the address from the request, while the password starts empty.
        CKString typedAddress = request.name, typedPassword;
        if (!provider->LdapIdentity(printerName, typedAddress, typedPassword)) {
            Warn(4539, TextResourceLoader::LoadStringW(4542));
            return kEndCancel;
        }
        const CKString address = Typed(typedAddress, kLdapFieldLimit, AnyCharacter);
        CKString password = Typed(typedPassword, kLdapFieldLimit, AnyCharacter);
        // The typed copy is emptied as soon as the limited one exists.
        typedPassword = CKString();
        if (address.IsEmpty() || password.IsEmpty()) {
            // OK never enabled: the user could only cancel.
            Warn(4539, TextResourceLoader::LoadStringW(4542));
            return kEndCancel;
        }
        // An empty function means that the caller wants no check, and then two filled fields are
        // enough.
        const bool accepted = !check || check(address, password);
        // The dialog's own copy of the password goes on both ends.
        password = CKString();
        if (!accepted) {
            UiPrompts::Current().MessageBox(nullptr,
                                            CKString(u"The directory did not accept the e-mail address and password."),
                                            TextResourceLoader::LoadStringW(4539), WarningStyle());
            return kEndCancel;
        }
        // The address is what goes back to the caller; the password is not stored in the request.
        request.name = address;
        return kEndOk;
    });
}

bool RunLdapPromptThread(PrinterHandle printer, void* module, void* textModule, const CKString&,
                         LdapIdentityRequest& request) {
    if (!request.phonebook)
        return false;
    LDAPPhonebook* phonebook = request.phonebook;
    // The check runs on the dialog thread while this call blocks, so the phonebook has to stay
    // alive just until the call returns. The help location is not passed on, so this dialog has no
    // help button.
    return RunLdapPromptThread(printer, module, textModule, request,
                               [phonebook](const CKString& address, const CKString& password) {
                                   // The password parameter is const, so a local copy is handed to
                                   // the phonebook and emptied right after the login attempt.
                                   CKString secret = password;
                                   const bool accepted = phonebook->LDAPAuthentication(address, secret, 1);
                                   secret = CKString();
                                   return accepted;
                               });
}

bool AuthenticateLdapIdentitySilently(PrinterHandle, void*, const CKString&, LdapIdentityRequest&) { return true; }
