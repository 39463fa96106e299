// The reconciliations of a public devmode with the data model: the paper
// fields with the page sizes (and the printer's forms), the resolution with
// the model's current one.

#include <cmath>

#include "complugins/KDevmode.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "platform/os/Locale.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/CForms.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/persist/AttributeBytesId.h"

using plat::DevModeLayout;
using plat::DevModeView;

namespace {

constexpr int32_t kExcelFormIdFallbackFeature = 720;  // kdrv-device-excel-formid-fallback
constexpr int32_t kJobTypeFeature = 36;                // kdrv-job-type
constexpr int32_t kJobTypeFax = 7894;                  // fax
constexpr int32_t kUnitsInches = 7492;                 // drv-units-inches
constexpr int32_t kNaLetter = 6430;                    // na-letter
constexpr int32_t kIsoA4 = 6436;                       // iso-a4
// Ids up to this one are taken as predefined paper sizes, so the spreadsheet fallback below is
// considered only from 119 upwards.
constexpr int16_t kLastBuiltInPaper = 118;

// LOCALE_IMEASURE reads "0" for metric and "1" for U.S. measure. A failed query counts as not
// metric, so the caller then falls back to Letter.
bool IsMetricCountry() {
    std::u16string measure;
    return plat::GetUserDefaultLocaleInfo(plat::LOCALE_IMEASURE, measure) == plat::ERROR_SUCCESS && measure == u"0";
}

// True when the caller should replace the paper id by A4 or Letter. All conditions must hold: an
// id above 118, a printer that has the feature switched on, excel.exe as the stored application,
// and a form the printer really lists under that id. The cheap id test comes first, so ordinary
// paper sizes never cost a printer query.
bool ExcelFormIdFallback(PrinterHandle printer, uint8_t* devmode, size_t length, int16_t paperSize) {
    if (paperSize <= kLastBuiltInPaper || !printer)
        return false;
    try {
        Printer queue(printer);
        if (!DeviceSettingsManager(queue).GetBooleanValueFromAttributeBytes(
                AttributeBytesFeatureId(kExcelFormIdFallbackFeature)))
            return false;
        KDevmode dm(devmode, length, false);
        CKString application;
        if (!dm.GetStringAttribute(KDM_ATTR_APPLICATION_NAME, application) || application != CKString(u"excel.exe"))
            return false;
        CForms forms(printer, true);
        return forms.GetFormW(static_cast<uint32_t>(paperSize)) != nullptr;
    } catch (const KovraException&) {
        // A printer that cannot be queried counts as one that does not ask for the fallback; the
        // devmode's own paper id is then kept.
        return false;
    }
}

int16_t TenthsOfMillimetre(const Dimension& d) {
    return static_cast<int16_t>(std::trunc(d.GetDoubleValue(Dimension::UNITS_10THS_OF_MMS, 0.0) + 0.499999));
}

}  // namespace

// Works on the caller's bytes in place. True means a page size was found and written; false can
// still leave changes behind, because the paper id and the length/width swap are stored before the
// search begins. Without services or a full-size devmode nothing is touched.
bool KDevmode::ReconcilePaperSizeWithForms(PrinterHandle printer, uint8_t* devmode, size_t length,
                                           ApplicationFeatureServicesBase* services) {
    DevModeView view(devmode, length);
    if (!services || !view.IsFullSize())
        return false;
    int16_t paperSize = view.Short(DevModeLayout::kPaperSize);
    // 1. Documents of a spreadsheet program that name a printer form beyond
    // the built-in sizes, on a printer that asks for it.
    if (ExcelFormIdFallback(printer, devmode, length, paperSize))
        paperSize = IsMetricCountry() ? DMPAPER_A4 : DMPAPER_LETTER;
    // 2. Tabloid is the 11x17 size.
    if (paperSize == DMPAPER_TABLOID)
        paperSize = DMPAPER_11X17;
    // Written back even when neither step changed it, and before the search, so the normalised id
    // stays if no candidate turns up.
    view.SetShort(DevModeLayout::kPaperSize, paperSize);
    // 3. Length before width.
    int16_t paperLength = view.Short(DevModeLayout::kPaperLength), paperWidth = view.Short(DevModeLayout::kPaperWidth);
    // Keeps the sheet upright, since the search by dimensions further down passes width and length
    // in that order. A width of 2970 and length of 2100 become 2100 by 2970.
    if (paperLength < paperWidth) {
        std::swap(paperLength, paperWidth);
        view.SetShort(DevModeLayout::kPaperLength, paperLength);
        view.SetShort(DevModeLayout::kPaperWidth, paperWidth);
    }
    // 4. The candidates, each way only while none was found.
    uint32_t fields = view.Fields();
    const CKString formName(std::u16string_view(view.Name(DevModeLayout::kFormName)));
    // The order sets the priority: paper id, then form name, then dimensions. DMPAPER_USER is left
    // out of the id search because it stands for any custom size and identifies none.
    std::vector<PageSize> candidates;
    if ((fields & DM_PAPERSIZE) && paperSize != DMPAPER_USER)
        candidates = services->GetPageSizesByPaperId(paperSize, false);
    // A name that is filled in is tried even if DM_FORMNAME is not set in the fields.
    if (candidates.empty() && !formName.IsEmpty())
        candidates = services->GetPageSizesByName(formName);
    if (candidates.empty() && (fields & DM_FORMNAME))
        candidates = services->GetPageSizesByName(formName);
    if (candidates.empty())
        candidates = services->GetPageSizesByDimensions(Dimension(paperWidth, Dimension::UNITS_10THS_OF_MMS),
                                                        Dimension(paperLength, Dimension::UNITS_10THS_OF_MMS), false,
                                                        false);
    // 5. The first candidate.
    if (!candidates.empty() && candidates.front().HasEntry()) {
        const PageSize& size = candidates.front();
        const int32_t msId = size.GetMsId();
        const bool userDefined = msId == DMPAPER_USER;
        // A size with id 0 leaves the stored paper id and its DM_PAPERSIZE flag as they were.
        if (msId != 0) {
            view.SetShort(DevModeLayout::kPaperSize, static_cast<int16_t>(msId));
            // For a user-defined size the flag is dropped although the id is stored, so readers do
            // not take DMPAPER_USER for a real paper choice.
            fields = userDefined ? fields & ~DM_PAPERSIZE : fields | DM_PAPERSIZE;
        }
        view.SetShort(DevModeLayout::kPaperWidth, TenthsOfMillimetre(size.GetWidth()));
        view.SetShort(DevModeLayout::kPaperLength, TenthsOfMillimetre(size.GetLength()));
        const DataModelIds::PageSizeTypeEnum type = size.GetType();
        const bool customType =
            type == DataModelIds::PAGE_SIZE_TYPE_KOVRA_CUSTOM || type == DataModelIds::PAGE_SIZE_TYPE_TRANSIENT;
        if (customType)
            fields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        // Custom sizes must not keep the old form name, as it could lead the next reader to
        // another size; the text and its flag go together.
        if (userDefined || customType) {
            fields &= ~DM_FORMNAME;
            view.SetName(DevModeLayout::kFormName, u"");
        } else {
            // The Windows form name is preferred and the display name fills in when it is empty.
            // DM_FORMNAME is not added here, it stays as the caller had it.
            const CKString& name = size.GetMsFormName().IsEmpty() ? size.GetDisplayString() : size.GetMsFormName();
            view.SetName(DevModeLayout::kFormName, name.View());
        }
        view.SetFields(fields);
        return true;
    }
    // 6. No candidate: the default size of the model's units.
    const bool inches = services->GetDisplayUnits() == ValueId(static_cast<DataModelIds::tagValueEnum>(kUnitsInches));
    const PageSize size =
        services->GetPageSizeForValue(ValueId(static_cast<DataModelIds::tagValueEnum>(inches ? kNaLetter : kIsoA4)));
    if (!size.HasEntry())
        return false;
    view.SetShort(DevModeLayout::kPaperSize, static_cast<int16_t>(size.GetMsId()));
    view.SetShort(DevModeLayout::kPaperWidth, TenthsOfMillimetre(size.GetWidth()));
    view.SetShort(DevModeLayout::kPaperLength, TenthsOfMillimetre(size.GetLength()));
    view.SetName(DevModeLayout::kFormName, size.GetMsFormName().View());
    // Of the four paper flags only DM_PAPERSIZE remains, so the id alone decides, although
    // dimensions and name were filled in as well.
    view.SetFields((fields | DM_PAPERSIZE) & ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME));
    return true;
}

// Replaces a 200 dpi setting with the model's current resolution for jobs that are known not to be
// faxes. Returns true only when both values were written.
bool KDevmode::UpdateResolutionFromDataModel(ApplicationFeatureServicesBase* services) {
    if (!services || !m_oDevmode.IsFullSize())
        return false;
    // With a Y resolution given, dmPrintQuality holds the horizontal dpi, hence the pairing with
    // cross-feed below.
    const int16_t x = m_oDevmode.Short(DevModeLayout::kPrintQuality), y = m_oDevmode.Short(DevModeLayout::kYResolution);
    // One axis at 200 is enough: 200 x 100 goes on, 600 x 600 is left alone.
    if (x != 200 && y != 200)
        return false;
    bool found = false;
    const int32_t jobType = GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(kJobTypeFeature), &found);
    // A devmode without a job type is treated like a fax and keeps its 200 dpi, since nothing
    // shows that it is a print job.
    if (!found || jobType == kJobTypeFax)
        return false;
    const Resolution current = services->GetCurrentResolution();
    m_oDevmode.SetShort(DevModeLayout::kPrintQuality, static_cast<int16_t>(current.GetCrossFeedValue()));
    m_oDevmode.SetShort(DevModeLayout::kYResolution, static_cast<int16_t>(current.GetFeedValue()));
    return true;
}
