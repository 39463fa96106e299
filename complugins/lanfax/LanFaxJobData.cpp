// The fax job data file of LanFaxVerticalFeature: written from the dialog's
// settings, read back for the job, restored into the dialog, cleaned up.

#include <cstdint>
#include <vector>

#include "complugins/lanfax/FaxDataFile.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "toolbox/core/KovraException.h"

namespace {

using vertical::Path;
FeatureId F(int32_t f) { return vertical::Feature(f); }

constexpr int32_t kFaxOutCol = 332, kPersistRecipients = 353, kPersistNotes = 354, kCoverSheetCol = 363;
constexpr int32_t kCsNotes = 371, kRecipientsCol = 377, kName = 379, kFaxNumber = 380, kOrganization = 381;
constexpr int32_t kVoice = 382, kEmail = 383, kMailbox = 384, kRecipientId = 2316, kRecipientType = 2317;

CKString Text(const ListOfFeaturesRef& item, int32_t feature) {
    CKString text;
    item.GetStringFeature(F(feature)).GetValue(text);
    return text;
}

}  // namespace

bool LanFaxVerticalFeature::WriteFaxDataFile() {
    if (!m_pFeatureServices)
        return false;
    try {
        ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
        if (!settings.GetListOfFeatures(Path({kFaxOutCol})).IsSpecified())
            return false;
        faxdata::FaxJobData data;
        settings.GetStringFeature(Path({kFaxOutCol, kCoverSheetCol, kCsNotes})).GetValue(data.note);
        const ListOfValuesRef list = settings.GetListOfValues(Path({kFaxOutCol, kRecipientsCol}));
        const bool withRecipients = list.IsSpecified();
        const bool mailbox = m_pFeatureServices->IsFeatureSupported(Path({kFaxOutCol, kRecipientsCol, kMailbox}), true);
        for (unsigned i = 0; withRecipients && i < list.GetNumItems(); ++i) {
            const ListOfFeaturesRef item = list.GetListOfFeatures(i);
            FAX_RECIPIENT r = MakeEmptyFaxRecipient();
            item.GetIntegerFeature(F(kRecipientId)).GetValue(r.id);
            CopyToFaxRecipientField(r.name, FAX_RECIPIENT::kNameLength, Text(item, kName));
            CopyToFaxRecipientField(r.faxNumber, FAX_RECIPIENT::kFaxNumberLength, Text(item, kFaxNumber));
            CopyToFaxRecipientField(r.organization, FAX_RECIPIENT::kOrganizationLength, Text(item, kOrganization));
            CopyToFaxRecipientField(r.voicePhone, FAX_RECIPIENT::kVoicePhoneLength, Text(item, kVoice));
            CopyToFaxRecipientField(r.email, FAX_RECIPIENT::kEmailLength, Text(item, kEmail));
            if (mailbox)
                item.GetIntegerFeature(F(kMailbox)).GetValue(r.mailbox);
            r.type = item.GetOptionFeature(F(kRecipientType)).GetValue().GetValueEnum();
            data.recipients.push_back(r);
        }
        const bool ok = faxdata::Write(m_sFaxDataPath, data, withRecipients);
        m_oRecipients.clear();
        m_sNote = CKString();
        return ok;
    } catch (const KovraException&) {
        return false;
    }
}

bool LanFaxVerticalFeature::ReadFaxDataFile(bool loadNote, bool loadRecipients, bool familyFix) {
    faxdata::FaxJobData data;
    m_oRecipients.clear();
    m_sNote = CKString();
    if (!faxdata::Read(m_sFaxDataPath, loadNote, loadRecipients,
                       familyFix && m_oFacts.controllerFamily == kFamilyVonta, data)) {
        ClearUnpersistedFaxData();
        return false;
    }
    m_oRecipients = faxdata::RecipientsBuffer(data.recipients);
    m_sNote = data.note;
    return true;
}

void LanFaxVerticalFeature::RestoreFaxDataFromFile(bool restoreNote) {
    if (!m_pFeatureServices)
        return;
    ListOfFeaturesRef settings = m_pFeatureServices->GetFeatures();
    if (!settings.GetListOfFeatures(Path({kFaxOutCol})).IsSpecified())
        return;
    const uint8_t* bytes = m_oRecipients.data();
    const size_t count = m_oRecipients.size() >= 4 ? (bytes[0] | bytes[1] << 8 | bytes[2] << 16 | size_t(bytes[3]) << 24)
                                                   : 0;
    ScopedMassSet massSet(*m_pFeatureServices);
    const ListOfValuesRef list = settings.GetListOfValues(Path({kFaxOutCol, kRecipientsCol}));
    list.DeleteAllItems();
    for (size_t i = 0; i < count && 4 + (i + 1) * FAX_RECIPIENT::kRecordSize <= m_oRecipients.size(); ++i) {
        FAX_RECIPIENT r = MakeEmptyFaxRecipient();
        ReadFaxRecipient(bytes + 4 + i * FAX_RECIPIENT::kRecordSize, FAX_RECIPIENT::kRecordSize, r);
        const ListOfFeaturesRef item = list.CreateListOfFeatures();
        item.GetIntegerFeature(F(kRecipientId)).SetValue(r.id);
        item.GetStringFeature(F(kName)).SetValue(FaxRecipientFieldText(r.name, FAX_RECIPIENT::kNameLength));
        item.GetStringFeature(F(kFaxNumber))
            .SetValue(FaxRecipientFieldText(r.faxNumber, FAX_RECIPIENT::kFaxNumberLength));
        item.GetStringFeature(F(kOrganization))
            .SetValue(FaxRecipientFieldText(r.organization, FAX_RECIPIENT::kOrganizationLength));
        item.GetStringFeature(F(kVoice)).SetValue(FaxRecipientFieldText(r.voicePhone, FAX_RECIPIENT::kVoicePhoneLength));
        item.GetStringFeature(F(kEmail)).SetValue(FaxRecipientFieldText(r.email, FAX_RECIPIENT::kEmailLength));
        if (r.mailbox != 0)
            item.GetIntegerFeature(F(kMailbox)).SetValue(r.mailbox);
        item.GetOptionFeature(F(kRecipientType)).SetValue(vertical::Value(r.type));
    }
    if (restoreNote)
        settings.GetStringFeature(Path({kFaxOutCol, kCoverSheetCol, kCsNotes})).SetValue(m_sNote);
    m_oRecipients.clear();
    m_sNote = CKString();
}

void LanFaxVerticalFeature::ClearUnpersistedFaxData() {
    if (m_sFaxDataPath.IsEmpty())
        return;
    m_sPreferencesKey = PreferencesKeyFor(m_sPrinterName, m_hPrinter);
    m_bPersistRecipients = ReadFaxBooleanPreference(kPersistRecipients, false, true);
    m_bPersistNotes = ReadFaxBooleanPreference(kPersistNotes, false, true);
    if (!m_bPersistNotes)
        m_sNote = CKString();
    faxdata::ClearUnpersisted(m_sFaxDataPath, m_bPersistRecipients, m_bPersistNotes);
}

bool LanFaxVerticalFeature::CheckForRecipients() const { return faxdata::HasRecipients(m_sFaxDataPath); }
