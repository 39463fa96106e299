#pragma once
// The prompts the start-document steps show the user: each runs on a thread
// of its own while the calling thread waits for it (the print warning on
// the calling thread), and answers true when the user confirmed, false when
// the prompt was cancelled or could not be shown. There are no dialogs on
// this platform: the process's PrintTimePromptProvider stands for the user
// at the dialog (a program installs one with InstallPrintTimePromptProvider:
// the host answers from a script). Without one nothing can be shown and
// every prompt counts as cancelled.
//
// The runners keep the dialogs' rules: the field limits and the characters
// a field takes are applied to what the provider typed (a refused character
// beeps), OK is taken only when the dialog would enable it, and an answer
// the dialog refuses on OK shows its warning and asks again. A provider
// that answers so kMaximumPromptAnswers times in a row has cancelled. The
// LDAP prompt takes one answer (see RunLdapPromptThread).
//
// Waiting: the secure-print caller waits in steps of 100 ms and takes up to
// 100 pending messages of its own thread off its queue after each step, so
// that its queue keeps moving; the other callers wait without limit.

#include <cstdint>
#include <functional>

#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"

using PrinterHandle = void*;

class LDAPPhonebook;

// What the secure-print prompt is given and hands back.
struct SecurePrintPromptRecord {
    CKString loginName;
    CKString passcode;           // in: pre-filled (may be empty); out: entered
    bool alphanumeric = false;   // the allowed characters are not digits only
    CKString allowedCharacters;
    CKString unused;
    int32_t minimumLength = 0;
    int32_t maximumLength = 0;
    bool stored = false;         // a stored pass code is being confirmed (its own cancel text)
};

// The thread record of one prompt: what the dialog keeps as its window
// property (the record's name) from its start until it closes.
struct PromptThreadRecord {
    const char16_t* propertyName = nullptr;
    void* textModule = nullptr;    // whose string resources hold the texts
    void* dialogModule = nullptr;  // whose templates hold the dialog
    void* callerData = nullptr;
    CKString helpLocation;         // secure print and accounting; else empty
    void* promptData = nullptr;    // the caller's record that takes the answer
    bool cancelled = false;        // the dialog ended with 2
    int32_t hotKeyId = 0;          // the process's foreground hot key when the dialog opened
    int32_t dialogTemplate = 0;    // 8, 104, 1027, or 1 to 7 for accounting
    int32_t accountingKind = 0;    // accounting: the field set shown (1 to 7)
};

inline constexpr char16_t kPrintWarningRecordName[] = u"KVR_ACROBAT_READER_UI_THREAD_DATA";
inline constexpr char16_t kSecurePrintRecordName[] = u"KVR_ADVSECPRT_UI_THREAD_DATA";
inline constexpr char16_t kLdapRecordName[] = u"KVR_LDAPPRT_UI_THREAD_DATA";
inline constexpr char16_t kAccountingRecordName[] = u"KVR_ACCT_UI_THREAD_DATA";
inline constexpr int32_t kPrintWarningTemplate = 8, kSecurePrintTemplate = 104, kLdapTemplate = 1027;
inline constexpr int kMaximumPromptAnswers = 3;
inline constexpr uint32_t kSecurePrintWaitStepMs = 100;
inline constexpr size_t kSecurePrintMessagesPerStep = 100;

// What the accounting prompt is given and hands back (changed in place).
struct AccountingEntryData {
    CKString userId;
    CKString accountId;
    int32_t accountType = -1;  // -1 none, 0 default group, 1 general, 2 group account
    int32_t accountingSystem = 0;
    int32_t promptOption = 0;
    int32_t saveIds = 0;
    int32_t maskUserId = 0;
    int32_t maskAccountId = 0;
    int32_t maskBillingId = 0;
    uint32_t unused10 = 0;
    CKString unused11;
    CKString unused12;
    int32_t enterAtDeviceOption = 0;
    CKString billingId;
    CKString userPasscode;
    CKString billingPasscode;
    bool suspendPromptEnabled = false;
    bool enterAtDevice = false;
    uint32_t idFieldLength = 0;
    bool longIds = false;
    uint32_t promptStyle = 0;
    bool accountingDeviceInstalled = false;  // the device's accounting option is installed
};

// The accounting dialog (1 to 7) for the accounting system value and the
// device's accounting option.
int32_t ChooseAccountingPromptKind(int32_t accountingSystem, bool deviceInstalled) noexcept;

// What the LDAP print step hands the identity prompts and gets back.
struct LdapIdentityRequest {
    CKString name;    // mode 1: the e-mail address that authenticated
    CKString second;  // other modes: the login name the directory gave (may stay empty)
    int32_t flag = 1;
    int32_t mode = 0;  // 1 directory server, 2 domain, 0 none
    LDAPPhonebook* phonebook = nullptr;  // the job's directory settings
};

class PrintTimePromptProvider {
public:
    virtual ~PrintTimePromptProvider();
    // Whether this process may show prompts at all.
    virtual bool MayPrompt() { return true; }
    virtual bool SecurePrint(const CKString& printerName, SecurePrintPromptRecord& record) = 0;
    virtual bool Accounting(const CKString& printerName, AccountingEntryData& record) {
        (void)printerName;
        (void)record;
        return false;
    }
    // The LDAP print dialog's two fields; false when cancelled.
    virtual bool LdapIdentity(const CKString& printerName, CKString& emailAddress, CKString& password) {
        (void)printerName;
        (void)emailAddress;
        (void)password;
        return false;
    }
    // The print warning: true when confirmed, with the two choices.
    virtual bool PrintWarning(const CKString& printerName, bool& fix, bool& doNotShowAgain) {
        (void)printerName;
        fix = doNotShowAgain = false;
        return false;
    }
    // The dialog of the record opens (on the thread that runs it).
    virtual void PromptStarted(const PromptThreadRecord& record) { (void)record; }
    // The dialogs with a help button (secure print, accounting; shown only
    // with a help location): whether the user presses it before answering.
    virtual bool PressesHelp(const PromptThreadRecord& record) {
        (void)record;
        return false;
    }
    // The hot key the user presses while the dialog is open (0: none); the
    // dialog's own foreground hot key brings it to the front.
    virtual int32_t PressedHotKey(const PromptThreadRecord& record) {
        (void)record;
        return 0;
    }
};

// What the help button did.
enum class PromptHelp { kOpened, kNoInternet, kRefused, kNotOpened };
// The help button: the help location with "%s" replaced by the topic
// ("db_secure_print", "db_accounting"; no other directive is read), opened
// only when it is an https: address and the internet can be reached (else
// warning 1312/1768) or a local file that exists (an absolute path or a
// file: address); any other location is refused and nothing is opened.
PromptHelp ShowPromptHelp(const CKString& location, const char16_t* topic);
// What opens the help (an https: address or a local path); the default runs
// "xdg-open" with it as the one argument, never through a shell.
using PromptHelpOpener = std::function<bool(const CKString& target)>;
void SetPromptHelpOpener(PromptHelpOpener opener);

void InstallPrintTimePromptProvider(PrintTimePromptProvider* provider) noexcept;
PrintTimePromptProvider* GetPrintTimePromptProvider() noexcept;
// Whether the process may prompt: not in the spooler, and not when the
// installed provider says no.
bool MayShowPrintTimePrompts();

// A cancelled or unshown prompt empties the record's ids and pass codes, sets
// the account type to -1 and enter-at-device to false.
bool RunAccountingPromptThread(PrinterHandle printer, void* module, void* textModule, const CKString& helpLocation,
                               AccountingEntryData& record);
// The print warning's two choices come back in `fix` and `doNotShowAgain`.
bool RunPrintWarningPrompt(PrinterHandle printer, bool& fix, bool& doNotShowAgain);
// A message box on a thread of its own, waited for (UiPrompts answers it);
// caption up to 128 characters, text up to 511.
int32_t RunSmartCardMessageThread(const CKString& text, const CKString& caption, uint32_t style);
// A cancelled or unshown prompt empties the record's pass code.
bool RunSecurePrintPromptThread(PrinterHandle printer, void* module, void* textModule, const CKString& helpLocation,
                                SecurePrintPromptRecord& record);
// Mode 1 of LDAP print: asks for the e-mail address and password, checks
// them against the request's directory and tells the user when that fails;
// true when they were accepted (the address in the request's name).
bool RunLdapPromptThread(PrinterHandle printer, void* module, void* textModule, const CKString& helpLocation,
                         LdapIdentityRequest& request);
// The same with the check given (address, password): both fields take 257
// characters, OK needs the address and the password (without them, or on
// cancel, the dialog's warning is shown); a refused identity is told and
// ends the prompt (a provider cannot type another).
bool RunLdapPromptThread(PrinterHandle printer, void* module, void* textModule, LdapIdentityRequest& request,
                         const std::function<bool(const CKString&, const CKString&)>& check);
// The other modes: the user is identified (the request's name as it is),
// no password is checked; answers true.
bool AuthenticateLdapIdentitySilently(PrinterHandle printer, void* textModule, const CKString& helpLocation,
                                      LdapIdentityRequest& request);
