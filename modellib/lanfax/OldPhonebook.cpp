#include "modellib/lanfax/OldPhonebook.h"

#include "platform/os/Files.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/UTF8Ini.h"

namespace {

CKString Join(CKString folder, const char16_t* name) {
    OperatingSystem::RemoveTrailingBackslashIfPresent(folder);
    CKString out;
    out.Format(u"%s\\%s", folder.c_str(), name);
    return out;
}

bool Exists(const CKString& path) {
    OperatingSystem os;
    return !path.IsEmpty() && os.FileExists(path);
}

}  // namespace

OldPhonebook::OldPhonebook() {
    GetKPDPhonebook();
    if (!Exists(m_csKpdBook)) {
        m_csKpdBook.Empty();
        GetOldPhonebookFile();
        if (FoundOldPhonebookFile())
            GetOldPhonebookInNewLocation();
    }
    GetNewPhonebook();
}

CKString OldPhonebook::DocumentsFolder() {
    User user(u"PrinterDriver");
    CKString folder = user.GetPersonalFolder();
    return folder.IsEmpty() ? OperatingSystem::GetWindowsDirectoryW() : folder;
}

CKString OldPhonebook::GetOldPhonebookFile() {
    if (m_csOldBook.IsEmpty()) {
        CKString candidate;
        const CKString windows = OperatingSystem::GetWindowsDirectoryW();
        if (!windows.IsEmpty()) {
            CKString ini = windows;
            OperatingSystem::RemoveTrailingBackslashIfPresent(ini);
            candidate = UTF8Ini::GetPrivateProfileStringW(u"Fax Setup", u"Phonebook", CKString(), ini + u"\\faxsetup.ini");
            if (candidate.GetLength() > 260)
                candidate = candidate.Left(260);
        }
        if (!Exists(candidate))
            candidate.Empty();
        if (candidate.IsEmpty()) {
            candidate = Join(OperatingSystem::GetTempPathW(), u"default.pb");
            if (!Exists(candidate))
                candidate.Empty();
        }
        m_csOldBook = candidate;
    }
    return m_csOldBook;
}

CKString OldPhonebook::GetOldPhonebookInNewLocation() {
    if (m_csOldBookInNewPlace.IsEmpty()) {
        const int slash = m_csOldBook.ReverseFind(u'\\');
        CKString folder = DocumentsFolder();
        OperatingSystem::RemoveTrailingBackslashIfPresent(folder);
        m_csOldBookInNewPlace = folder + (slash >= 0 ? m_csOldBook.Mid(slash) : u"\\" + m_csOldBook);
    }
    return m_csOldBookInNewPlace;
}

CKString OldPhonebook::GetNewPhonebook() {
    if (m_csNewBook.IsEmpty())
        m_csNewBook = Join(DocumentsFolder(), u"default.kpb");
    return m_csNewBook;
}

CKString OldPhonebook::GetKPDPhonebook() {
    if (m_csKpdBook.IsEmpty())
        m_csKpdBook = Join(DocumentsFolder(), u"default.pb");
    return m_csKpdBook;
}

CKString OldPhonebook::MoveOldFileToNewLocation() {
    if (!m_csOldBook.IsEmpty() &&
        plat::CopyFileExclusive(m_csOldBook.View(), GetOldPhonebookInNewLocation().View()) == plat::ERROR_SUCCESS)
        return GetOldPhonebookInNewLocation();
    return GetNewPhonebook();
}
