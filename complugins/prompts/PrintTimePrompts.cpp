#include "complugins/prompts/PrintTimePrompts.h"

#include <exception>
#include <thread>

#include "modellib/lanfax/LDAPPhonebook.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/PromptProviderSlot.h"
#include "toolbox/env/UiPrompts.h"

PrintTimePromptProvider::~PrintTimePromptProvider() = default;

void InstallPrintTimePromptProvider(PrintTimePromptProvider* provider) noexcept { prompts::SetProvider(provider); }

PrintTimePromptProvider* GetPrintTimePromptProvider() noexcept { return prompts::GetProvider(); }

bool MayShowPrintTimePrompts() {
    if (DriverLoadedContext().IsSpoolerContext())
        return false;
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    return !provider || provider->MayPrompt();
}

namespace {

// Runs the prompt on a thread of its own and waits for it; an exception in
// the prompt counts as a cancel.
template <class Prompt>
bool RunOnOwnThread(Prompt prompt) {
    bool answer = false;
    std::thread thread([&] {
        try {
            answer = prompt();
        } catch (const std::exception&) {
            answer = false;
        }
    });
    thread.join();
    return answer;
}

CKString NameOf(PrinterHandle printer) {
    CKString name;
    if (printer)
        Printer::GetPrinterName(printer, name);
    return name;
}

}  // namespace

bool RunSecurePrintPromptThread(PrinterHandle printer, void*, void*, const CKString&, SecurePrintPromptRecord& record) {
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    const CKString printerName = NameOf(printer);
    const bool ok = provider && RunOnOwnThread([&] { return provider->SecurePrint(printerName, record); });
    if (!ok)
        record.passcode = CKString();
    return ok;
}

bool RunAccountingPromptThread(PrinterHandle printer, void*, void*, const CKString&, AccountingEntryData& record) {
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    const CKString printerName = NameOf(printer);
    const bool ok = provider && RunOnOwnThread([&] { return provider->Accounting(printerName, record); });
    if (!ok) {
        record.userId = record.accountId = record.billingId = CKString();
        record.userPasscode = record.billingPasscode = CKString();
        record.accountType = -1;
        record.enterAtDevice = false;
    }
    return ok;
}

bool RunPrintWarningPrompt(PrinterHandle printer, bool& fix, bool& doNotShowAgain) {
    fix = doNotShowAgain = false;
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    const CKString printerName = NameOf(printer);
    return provider && RunOnOwnThread([&] { return provider->PrintWarning(printerName, fix, doNotShowAgain); });
}

int32_t RunSmartCardMessageThread(const CKString& text, const CKString& caption, uint32_t style) {
    int32_t answer = UiPrompts::kIdOk;
    std::thread thread([&] { answer = UiPrompts::Current().MessageBox(nullptr, text, caption, style); });
    thread.join();
    return answer;
}

bool RunLdapPromptThread(PrinterHandle printer, void*, void*, const CKString&, LdapIdentityRequest& request) {
    PrintTimePromptProvider* provider = GetPrintTimePromptProvider();
    if (!provider || !request.phonebook)
        return false;
    const CKString printerName = NameOf(printer);
    return RunOnOwnThread([&] {
        CKString address = request.name, password;
        bool ok = provider->LdapIdentity(printerName, address, password);
        if (ok) {
            ok = request.phonebook->LDAPAuthentication(address, password, 1);
            if (!ok)
                UiPrompts::Current().MessageBox(
                    nullptr, CKString(u"The directory did not accept the e-mail address and password."),
                    CKString(u"LDAP Authenticated Printing"), UiPrompts::kOk | UiPrompts::kIconWarning);
        }
        if (ok)
            request.name = address;
        return ok;
    });
}

bool AuthenticateLdapIdentitySilently(PrinterHandle, void*, const CKString&, LdapIdentityRequest&) { return true; }
