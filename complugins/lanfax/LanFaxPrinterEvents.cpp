// Printer events of LanFaxVerticalFeature: the phone-book program as the
// opener of phone-book documents, the user's folder and default phone book,
// the phone-book help location, and the clean-up when a printer goes.

#include <cstdint>
#include <exception>

#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/lanfax/PhonebookDB.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr int32_t kHelpPathFeature = 696;
constexpr int32_t kPhonebookProgramFileType = 19;
constexpr size_t kMaxHelpPath = 1024;

const CKString kHelpParent(u"Software\\Kovra");
const CKString kHelpKeyName(u"PhoneBookAppHelpPath");
const CKString kHelpKey(u"Software\\Kovra\\PhoneBookAppHelpPath");

bool SetDefaultValue(const CKString& subKey, const CKString& value) {
    RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_CLASSES_ROOT, subKey, plat::KEY_WRITE);
    key.SetStringValue(CKString(), value);
    return true;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

// ================================================================ file types

bool FileTypeRegistration::RegisterExtension() const {
    if (extension.IsEmpty())
        return true;
    try {
        const CKString key = u"." + extension;
        if (!progId.IsEmpty())
            SetDefaultValue(key, progId);
        if (!extensionCommand.IsEmpty())
            SetDefaultValue(key + u"\\shell\\open\\command", extensionCommand);
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

bool FileTypeRegistration::RegisterProgId() const {
    if (progId.IsEmpty())
        return true;
    try {
        SetDefaultValue(progId, CKString());
        if (!icon.IsEmpty())
            SetDefaultValue(progId + u"\\DefaultIcon", icon);
        if (!progIdCommand.IsEmpty())
            SetDefaultValue(progId + u"\\shell\\open\\command", progIdCommand);
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

bool FileTypeRegistration::Register() const {
    const bool extensionDone = RegisterExtension();
    return RegisterProgId() && extensionDone;
}

// ============================================================ printer events

bool LanFaxVerticalFeature::IsAcceptableHelpPath(const CKString& path) {
    const std::u16string_view text = path.View();
    if (text.empty() || text.size() > kMaxHelpPath)
        return false;
    for (char16_t c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    if (StartsWithNoCase(text, u"http://") || StartsWithNoCase(text, u"https://"))
        return text.size() > 8;
    // An absolute path: a drive and a backslash, or a server share.
    const bool drive = text.size() >= 3 && ((text[0] >= u'A' && text[0] <= u'Z') || (text[0] >= u'a' && text[0] <= u'z')) &&
                       text[1] == u':' && text[2] == u'\\';
    const bool share = text.size() >= 3 && text[0] == u'\\' && text[1] == u'\\' && text[2] != u'\\';
    return drive || share;
}

CKString LanFaxVerticalFeature::GetPhonebookProgramPath() {
    try {
        const CKString path = PrintDriver().GetDriverFiles(m_hPrinter, kPhonebookProgramFileType, CKString());
        if (!path.IsEmpty())
            return path;
    } catch (const ExceptionPrintDriverFailure&) {
        // Falls back to the bare program name.
    }
    return CKString(u"faxdir.exe");
}

FileTypeRegistration LanFaxVerticalFeature::PhonebookRegistration(const CKString& program) {
    // The program path is quoted: a path with spaces must not run another
    // program.
    FileTypeRegistration r;
    r.extension = CKString(u"kpb");
    r.extensionCommand = u"\"" + program + u"\" -f \"%1\"";
    r.progIdCommand = r.extensionCommand;
    r.progId = CKString(u"KovraPhoneBook.Document");
    r.icon = program + u",0";
    return r;
}

void LanFaxVerticalFeature::ProcessPrinterEvent(uint32_t event) {
    switch (event) {
    case 2:   // a connection was deleted
    case 4:   // the printer was deleted
    case 10:  // a connection was deleted without a user interface
    {
        m_bPersistRecipients = false;
        m_bPersistNotes = false;
        ClearUnpersistedFaxData();
        try {
            RegistryKey parent;
            if (RegistryKey::OpenRegistryKey(parent, plat::HKEY_LOCAL_MACHINE, kHelpParent, plat::KEY_WRITE))
                parent.DeleteKeyAndSubkeys(kHelpKeyName);
        } catch (const KovraException&) {
            // Only the administrator may remove it.
        }
        return;
    }
    case 3:      // initialise
    case 5:      // cache refresh
    case 10500:  // the plug-in's upgrade
    case 10501:  // the plug-in's forced install
        break;
    default:
        return;
    }
    try {
        const User user(CKString(u"PrinterDriver"));
        OperatingSystem::CreateDirectoryW(user.GetUserApplicationDirectory() + u"\\Kovra");
        m_bPersistRecipients = false;
        m_bPersistNotes = false;
        ClearUnpersistedFaxData();
        const CKString program = GetPhonebookProgramPath();
        {
            RevertToPrinterSelfWrapper self;
            self.RemoveImpersonationTokenOnlyIfInSpooler();
            PhonebookRegistration(program).Register();
        }
        // The default phone book is the user's own file: made as the user,
        // never over an existing one.
        const CKString book = GetDefaultPhonebookPath();
        PhonebookDB store;
        store.Initialize(nullptr, m_sPrinterName, false);
        if (store.IsReady() && !OperatingSystem().FileExists(book))
            store.CreatePhonebook(book, true);
    } catch (const ExceptionUserFailure&) {
        // No folder of the user's: no registration, no phone book.
    }
    if (!m_pFeatureServices)
        return;
    try {
        m_pFeatureServices->ProcessEvent(EventNotification(EventId(DataModelIds::EVENT_OBTAIN_LANFAX_REGISTRY_VALUES)));
        CKString help;
        m_pFeatureServices->GetFeatures().GetStringFeature(vertical::Path({kHelpPathFeature})).GetValue(help);
        if (!IsAcceptableHelpPath(help))
            return;
        std::unique_ptr<RegistryKey> key;
        if (!RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, kHelpKey, plat::KEY_WRITE))
            key = std::make_unique<RegistryKey>(
                RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, kHelpKey, plat::KEY_WRITE));
        key->SetStringValue(CKString(u"HelpPath"), help);
    } catch (const KovraException&) {
        // The machine part of the registry is the administrator's.
    }
}
