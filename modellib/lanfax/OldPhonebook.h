#pragma once
// OldPhonebook: finds the fax phone books that earlier fax set-ups left on
// the computer and names where the current software keeps them:
// - the old book named by the value "Phonebook" of section "Fax Setup" in
//   the Windows folder's "faxsetup.ini" (or "default.pb" in the temporary
//   folder), when that file exists;
// - the old-format book "default.pb" in the user's documents folder ("KPD
//   book"); when it exists the fax set-up file is not looked at;
// - the current default book "default.kpb" in the documents folder.
// It works out paths and copies one file; opening and converting books is
// PhonebookDB's. Each path is worked out once and then kept.

#include "toolbox/core/CKString.h"

class OldPhonebook {
public:
    OldPhonebook();
    OldPhonebook(const OldPhonebook&) = default;
    OldPhonebook& operator=(const OldPhonebook&) = default;
    ~OldPhonebook() = default;

    CKString GetOldPhonebookFile();
    CKString GetOldPhonebookInNewLocation();
    CKString GetNewPhonebook();
    CKString GetKPDPhonebook();
    bool FoundOldPhonebookFile() const noexcept { return !m_csOldBook.IsEmpty(); }
    bool FoundKPDPhonebookFile() const noexcept { return !m_csKpdBook.IsEmpty(); }
    // Copies the old book into the documents folder, never over a file that
    // exists there (nor through a link); answers the copy's path, or the new
    // default book's when the copy failed. The old file stays.
    CKString MoveOldFileToNewLocation();

private:
    static CKString DocumentsFolder();

    CKString m_csOldBook;
    CKString m_csOldBookInNewPlace;
    CKString m_csNewBook;
    CKString m_csKpdBook;
};
