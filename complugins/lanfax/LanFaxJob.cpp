// The print-time side of LanFaxVerticalFeature: the document markers, the
// fax settings of a job's devmode, the fax step at the start of a document
// (recipients and settings to the render side, the job held while the cover
// sheet is made, the data file cleaned up) and the private escapes.

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/lanfax/CoverSheetPage.h"
#include "complugins/lanfax/FaxDataFile.h"
#include "complugins/lanfax/LanFaxVerticalFeature.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "platform/com/Com.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"

namespace {

constexpr int32_t kJobType = 36, kFaxOutCol = 332, kCoverSheet = 334, kRecipientInfo = 335, kSenderInfo = 336;
constexpr int32_t kConfirmation = 337, kPrefix = 345, kChargeNumber = 346, kSpeed = 347, kQuality = 348;
constexpr int32_t kHoldUntil = 827, kSenderCol = 823;
constexpr int32_t kCoverSheetCol = 363, kCsText = 364, kCsWatermark = 365, kCsName = 366, kCsOrganisation = 367,
                  kCsVoiceNumber = 368, kCsFaxNumber = 369, kCsEmail = 370, kCsDrawMode = 372, kCsWidth = 375,
                  kCsLength = 376;
constexpr int32_t kCoverSheetOn = 8211;
constexpr uint64_t kPdlPclXl = 0x40;

void ShowException(const std::exception* e, const char16_t* function) {
    KovraException::DisplayExceptionMessage(false, false, e, CKString(u"complugins/lanfaxverticalfeature"), 0,
                                            CKString(function), nullptr, nullptr, CKString(), CKString());
}

uint32_t Dword(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

// ================================================================== markers

int32_t LanFaxVerticalFeature::DocumentEvent(PrinterHandle printer, HDC deviceContext) {
    VirtualizedPDevJobDataMgr(deviceContext, printer, 0u).SetDwordValue(vertical::item::kLanFaxMarker,
                                                                        vertical::kDocumentStartMarker);
    return 0;
}

int32_t LanFaxVerticalFeature::ClearJobMarker(PrinterHandle printer, HDC deviceContext) {
    VirtualizedPDevJobDataMgr(deviceContext, printer, 0u).SetDwordValue(vertical::item::kLanFaxMarker,
                                                                        vertical::kDocumentEndMarker);
    return 0;
}

// ============================================================ job settings

bool LanFaxVerticalFeature::LoadFaxJobSettings(uint8_t* devmode, size_t length) {
    m_bJobSettingsLoaded = false;
    m_bFaxJob = false;
    m_oSettingsBlock.clear();
    if (!devmode || length == 0)
        return false;
    KDevmode reader(devmode, length, true);
    if (reader.IsAttributeBytesListEmpty())
        return false;
    AttributeBytesIndexedList& list = reader.GetAttributeBytesIndexedListRef();
    bool found = false;
    m_iJobType = list.GetOptionValue(AttributeBytesFeatureId(kJobType), &found);
    if (!found)
        m_iJobType = kUnspecified;
    m_bJobSettingsLoaded = true;
    if (m_iJobType != kFax)
        return false;
    m_bFaxJob = true;
    AttributeBytesIndexedList fax;
    list.GetCollection(AttributeBytesFeatureId(kFaxOutCol), fax);
    auto option = [&](int32_t feature) {
        bool present = false;
        const int32_t v = fax.GetOptionValue(AttributeBytesFeatureId(feature), &present);
        return present ? v : kUnspecified;
    };
    faxdata::FaxSettings s;
    s.coverSheet = option(kCoverSheet);
    s.recipientInfo = option(kRecipientInfo);
    s.senderInfo = option(kSenderInfo);
    s.confirmation = option(kConfirmation);
    s.quality = option(kQuality);
    s.speed = option(kSpeed);
    s.prefix = fax.GetStringValue(AttributeBytesFeatureId(kPrefix), &found);
    // The charge number is the sender's: the ANSI text of the sender
    // collection's data blob, else the fax collection's own string.
    const ByteBuffer sender = fax.GetDataBlobValue(AttributeBytesFeatureId(kSenderCol), &found);
    s.chargeNumber = found ? sender.getAsStringValueFromAnsiBuffer()
                           : fax.GetStringValue(AttributeBytesFeatureId(kChargeNumber), &found);
    s.delayed = list.GetAttributeBytesPtr(AttributeBytesFeatureId(kHoldUntil)) != nullptr;
    m_oSettingsBlock = faxdata::SettingsBlock(s, m_oFacts.controllerFamily == kFamilyVonta);
    m_oCoverSheetBlock.clear();
    m_bCoverSheetWatermark = false;
    m_iCoverSheetWatermarkType = 7200;
    if (s.coverSheet == kCoverSheetOn) {
        AttributeBytesIndexedList sheet;
        fax.GetCollection(AttributeBytesFeatureId(kCoverSheetCol), sheet);
        auto text = [&sheet](int32_t feature) {
            bool present = false;
            return sheet.GetStringValue(AttributeBytesFeatureId(feature), &present);
        };
        coversheet::CoverSheetData cs;
        cs.name = text(kCsName);
        cs.faxNumber = text(kCsFaxNumber);
        cs.organisation = text(kCsOrganisation);
        cs.voiceNumber = text(kCsVoiceNumber);
        cs.email = text(kCsEmail);
        cs.text = text(kCsText);
        bool present = false;
        cs.watermarkName = sheet.GetOptionNewValueName(AttributeBytesFeatureId(kCsWatermark), &present);
        cs.watermarkNumber = 0;
        if (!cs.watermarkName.IsEmpty()) {
            try {
                cs.watermarkNumber = std::max(0, Number(cs.watermarkName).GetIntValue(0));
            } catch (const KovraException&) {
                cs.watermarkNumber = 0;
            }
        }
        m_bCoverSheetWatermark = cs.watermarkNumber > 0;
        cs.drawMode = sheet.GetOptionValue(AttributeBytesFeatureId(kCsDrawMode), &present);
        if (!present)
            cs.drawMode = kUnspecified;
        cs.paperWidth = sheet.GetIntegerValue(AttributeBytesFeatureId(kCsWidth), &present);
        cs.paperLength = sheet.GetIntegerValue(AttributeBytesFeatureId(kCsLength), &present);
        m_oCoverSheetBlock = coversheet::MakeBlock(cs);
    }
    return true;
}

// ================================================================ escapes

ByteBuffer LanFaxVerticalFeature::FaxRecipientBlock(const ByteBuffer& recipients) {
    // The buffer holds the count, the records and one record's worth of
    // zero tail: only records inside it are read, whatever the count says.
    const size_t available =
        recipients.size() >= 508 ? (recipients.size() - 508) / FAX_RECIPIENT::kRecordSize : 0;
    const size_t count = recipients.size() >= 4 ? std::min<size_t>(Dword(recipients.data()), available) : 0;
    std::vector<uint8_t> block(102 * count + 108, 0);
    const uint32_t n = static_cast<uint32_t>(count);
    for (size_t i = 0; i < 4; ++i)
        block[i] = static_cast<uint8_t>(n >> (8 * i));
    auto putText = [&](size_t offset, size_t units, std::u16string_view text) {
        const size_t len = std::min(text.size(), units - 1);
        for (size_t k = 0; k < len; ++k) {
            block[offset + 2 * k] = static_cast<uint8_t>(text[k] & 0xFF);
            block[offset + 2 * k + 1] = static_cast<uint8_t>(text[k] >> 8);
        }
    };
    for (size_t i = 0; i < count; ++i) {
        FAX_RECIPIENT r = MakeEmptyFaxRecipient();
        ReadFaxRecipient(recipients.data() + 4 + i * FAX_RECIPIENT::kRecordSize, FAX_RECIPIENT::kRecordSize, r);
        putText(4 + 102 * i, 47, FaxRecipientFieldText(r.faxNumber, FAX_RECIPIENT::kFaxNumberLength).View());
        const std::string digits = std::to_string(r.mailbox);
        putText(98 + 102 * i, 4, std::u16string(digits.begin(), digits.end()));
    }
    return ByteBuffer(block.data(), block.size());
}

ByteBuffer LanFaxVerticalFeature::FaxSettingsTail(const ByteBuffer& settingsBlock) {
    if (settingsBlock.size() != faxdata::kSettingsBlockSize)
        return ByteBuffer();
    return ByteBuffer(settingsBlock.data() + 16, faxdata::kSettingsBlockSize - 16);
}

namespace {

int32_t SendEscape(HDC deviceContext, uint32_t code, const ByteBuffer& input) {
    uint8_t answer = 0;
    return plat::ExtEscape(deviceContext, code, static_cast<int32_t>(input.size()), input.data(), 1, &answer);
}

}  // namespace

bool LanFaxVerticalFeature::SendFaxRecipients(HDC deviceContext) {
    if (m_oRecipients.size() < 4)
        return false;
    // The render side's refusal is a failed send: the recipients did not
    // reach the fax.
    return SendEscape(deviceContext, kEscapeRecipients, FaxRecipientBlock(m_oRecipients)) > 0;
}

bool LanFaxVerticalFeature::SendFaxSettings(HDC deviceContext) {
    if (m_oSettingsBlock.size() != faxdata::kSettingsBlockSize)
        return false;
    return SendEscape(deviceContext, kEscapeSettings, FaxSettingsTail(m_oSettingsBlock)) > 0;
}

// ================================================================ fax step

int32_t LanFaxVerticalFeature::OnStartDoc(PrinterHandle printer, HDC deviceContext, uint32_t jobId) {
    if (DriverLoadedContext().IsSpoolerContext())
        return 0;
    std::vector<uint8_t> devmode;
    VirtualizedPDevJobDataMgr(deviceContext, printer, 0u).GetBinaryValue(vertical::item::kDocumentDevmode, devmode);
    return FaxJob(deviceContext, devmode.empty() ? nullptr : devmode.data(), devmode.size(), jobId, true);
}

int32_t LanFaxVerticalFeature::FaxJob(HDC deviceContext, uint8_t* devmode, size_t length, uint32_t jobId, bool) {
    if (!deviceContext || !devmode || length == 0)
        return 0;
    bool paused = false;
    uint32_t pausedJob = 0;
    try {
        VirtualizedPDevJobDataMgr jobData(deviceContext, m_hPrinter, 0u);
        uint32_t marker = 0, internal = 0;
        jobData.GetDwordValue(vertical::item::kLanFaxMarker, marker);
        if (marker != vertical::kDocumentStartMarker)
            return 0;
        if (jobData.GetDwordValue(vertical::item::kInternalJob, internal) && internal != 0)
            return 0;
        if (!LoadFaxJobSettings(devmode, length))
            return 0;
        if (!(m_oFacts.pdlFlags & (kPdlPostScript | kPdlPcl5 | kPdlPclXl)))
            return 0;
        // The note goes with every fax: no job-time exception is made.
        if (!ReadFaxDataFile(true, true, true))
            return 0;
        m_vSteps.clear();
        const bool recipientsSent = SendFaxRecipients(deviceContext);
        m_vSteps.push_back(recipientsSent ? "recipients sent" : "recipients refused");
        const bool settingsSent = recipientsSent && SendFaxSettings(deviceContext);
        if (recipientsSent)
            m_vSteps.push_back(settingsSent ? "settings sent" : "settings refused");
        if (recipientsSent && settingsSent) {
            uint32_t id = jobId;
            if (id == 0)
                jobData.GetDwordValue(vertical::item::kJobId, id);
            plat::JobInfo info;
            if (id != 0 && plat::GetJob(m_hPrinter, id, 1, info) == plat::ERROR_SUCCESS &&
                !(info.status & plat::JOB_STATUS_PAUSED) &&
                plat::SetJob(m_hPrinter, id, 0, nullptr, plat::JOB_CONTROL_PAUSE) == plat::ERROR_SUCCESS) {
                paused = true;
                pausedJob = id;
                m_vSteps.push_back("job paused");
            }
            const int32_t cover = CreateCoverSheet(m_hPrinter, devmode, length);
            if (cover >= 0 && !m_oCoverSheetPage.empty()) {
                SendEscape(deviceContext, kEscapeCoverSheet, m_oCoverSheetPage);
                m_vSteps.push_back("cover sheet sent");
            }
        }
        ClearUnpersistedFaxData();
    } catch (const std::exception& e) {
        ShowException(&e, u"LanFaxVerticalFeature::FaxJob");
    } catch (...) {
        ShowException(nullptr, u"LanFaxVerticalFeature::FaxJob");
    }
    if (paused && plat::SetJob(m_hPrinter, pausedJob, 0, nullptr, plat::JOB_CONTROL_RESUME) == plat::ERROR_SUCCESS)
        m_vSteps.push_back("job resumed");
    return 0;
}

void LanFaxVerticalFeature::AbortJob(uint8_t* devmode, size_t length) {
    try {
        if (!m_bJobSettingsLoaded)
            LoadFaxJobSettings(devmode, length);
        if (m_bFaxJob)
            ClearUnpersistedFaxData();
    } catch (const std::exception& e) {
        ShowException(&e, u"LanFaxVerticalFeature::AbortJob");
    } catch (...) {
        ShowException(nullptr, u"LanFaxVerticalFeature::AbortJob");
    }
}
