// MSDeviceCapabilities and the printer's forms: the page sizes added to the
// forms database once, the cached papers applied to a new model's page
// sizes, and the reconciliation of the forms with the page sizes.

#include <cmath>

#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/CForms.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/DataCache.h"

using namespace devcaps;

namespace {

// The two feature ids form a path, the size option inside the media collection, under which new
// sizes are announced as options.
constexpr int32_t kMediaCol = 210, kSizeOption = 168;
constexpr uint32_t kEnvelopeWord1 = 2189, kEnvelopeWord2 = 1930;
// Forms numbered above this that are not user forms are matched to page sizes by name; those up to
// it are matched by their dimensions.
constexpr uint32_t kLastBuiltInForm = 118;
// Cached papers with a value below this refer to a size the model may already have; from it on
// they are recreated as new forms.
constexpr int32_t kFirstGeneratedSizeValue = 11036;

using Enum = DataModelIds::tagValueEnum;

FeatureIdWithContext SizeOptions() {
    FeatureIdWithContext path{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kMediaCol))};
    path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kSizeOption)));
    return path;
}

ValueId SystemUnits() { return ValueId(static_cast<Enum>(7490)); }

Dimension Thousandths(int32_t value) { return Dimension(static_cast<double>(value), Dimension::UNITS_1000THS_OF_MMS); }

int32_t ToThousandths(const Dimension& d) {
    return static_cast<int32_t>(std::lround(d.GetDoubleValue(Dimension::UNITS_1000THS_OF_MMS, 0, 0.5)));
}

// Looks for the localized envelope words as well as the English ones, since a form name may be in
// either language. A resource that loads as empty text is passed over.
bool IsEnvelopeName(const CKString& name, const CKString& word1, const CKString& word2) {
    for (const CKString& word : {word1, CKString(u"Envelope"), word2, CKString(u"Env.")})
        if (!word.IsEmpty() && name.Find(word.c_str()) >= 0) return true;
    return false;
}

}  // namespace

// Adds a printer form for each named page size the forms do not have yet. Without a valid printer
// or the integrators it returns early and leaves the readiness bit clear, so the work does not
// count as done.
void MSDeviceCapabilities::AddPageSizesToFormsDatabase() {
    if (!Printer::IsValidHandle(m_printer) || !m_integrators) return;
    try {
        CForms forms(m_printer, true);
        MediaHandler& media = m_integrators->GetMediaHandler();
        if (ApplicationFeatureServicesBase* services = media.GetApplicationFeatureServicesBase())
            services->GetPageSizeDictionary(true);
        for (const PageSize& size : media.GetPageSizes(DataModelIds::PAGE_SIZE_TYPE_ANY_KOVRA_NAMED)) {
            const CKString name = size.GetDisplayString();
            // Sizes without a display name cannot become forms, and names already present are left
            // alone, so running this again does not add them twice.
            if (name.IsEmpty() || forms.GetFormW(name)) continue;
            plat::FormInfo form;
            form.flags = plat::FORM_PRINTER;
            form.name = name.ToU16String();
            form.width = ToThousandths(size.GetWidth());
            form.height = ToThousandths(size.GetLength());
            // The imageable area reaches to the full width and height of the sheet.
            form.right = form.width;
            form.bottom = form.height;
            forms.AddFormW(m_printer, form);
        }
    } catch (const ExceptionUserFailure&) {
        // the work counts as done
    }
    m_readiness |= kReadyFormsAdded;
}

// Carries the cached paper names and ids over to the model's page sizes. False means there were no
// papers to use, and IntegrateForms then reconciles the forms instead. True only says that records
// were read, even if none of them matched a size.
bool MSDeviceCapabilities::ApplyCachedPapersToPageSizes(ICapabilitiesIntegrator& capabilities) {
    if (!m_papers) LoadCachedCapability(2, false, false);
    if (!m_papers || !m_integrators) return false;
    const std::vector<PaperRecord> papers = ReadPapers(*m_papers);
    if (papers.empty()) return false;
    MediaHandler& media = m_integrators->GetMediaHandler();
    std::vector<ValueId> added;
    for (const PaperRecord& r : papers) {
        // Records that fit neither branch are ignored, for example a value of 11036 or more with a
        // type other than 25005, or paper id 3 below that value.
        if (r.mediaSizeValue < kFirstGeneratedSizeValue &&
            (r.pageSizeType == 25001 || r.pageSizeType == 25002 || r.pageSizeType == 25004) && r.paperId != 3) {
            PageSize size = media.GetPageSize(ValueId(static_cast<Enum>(r.mediaSizeValue)));
            // The model does not know this size, so there is nothing to name.
            if (!size.GetEntry()) continue;
            size.SetMsFormName(r.name);
            size.SetMsId(r.paperId);
        } else if (r.mediaSizeValue >= kFirstGeneratedSizeValue && r.pageSizeType == 25005) {
            CKString name = r.name;
            // Cached dimensions are tenths of a millimetre, unlike the thousandths of the forms:
            // 2100 here is the same width as 210000 there.
            const PageSize size =
                media.AddNewMsForm(Dimension(static_cast<double>(r.width), Dimension::UNITS_10THS_OF_MMS),
                                   Dimension(static_cast<double>(r.length), Dimension::UNITS_10THS_OF_MMS),
                                   SystemUnits(), true, r.paperId, name);
            if (size.GetEntry()) added.push_back(size.GetValueId());
        }
    }
    if (!added.empty()) capabilities.AddOptionsCapability(SizeOptions(), added, true);
    return true;
}

// Walks the printer's forms by number and ties each to a page size: user forms become new sizes,
// higher-numbered printer forms match by name, and the rest match by dimensions. The form number
// becomes the size's id.
void MSDeviceCapabilities::ReconcileFormsWithPageSizes(ICapabilitiesIntegrator& capabilities) {
    if (!m_integrators) return;
    CKString manufacturer;
    try {
        PrintDriver driver;
        if (const plat::DriverInfo* info = driver.GetDriverInfo(m_printer, 6))
            manufacturer = CKString(std::u16string_view(info->manufacturer));
        // The printer's driver data is the second source, and its value may come in quotes. If
        // both fail the name stays empty and the reconciliation still goes on.
        if (manufacturer.IsEmpty()) {
            manufacturer = PrintDriver::GetDeviceFeatureValueStringEx(
                m_printer, CKString(plat::kPrinterDriverDataKey), CKString(u"kManufacturer"));
            manufacturer.Remove(u'"');
        }
    } catch (const KovraException&) {
    }
    const bool vista = OperatingSystem::IsOsVersionVistaOrLater();
    if (!m_forms) return;
    const uint32_t n = m_forms->GetNumForms();
    if (n == 0) return;
    const CKString word1 = TextResourceLoader::LoadStringW(kEnvelopeWord1);
    const CKString word2 = TextResourceLoader::LoadStringW(kEnvelopeWord2);
    MediaHandler& media = m_integrators->GetMediaHandler();
    std::vector<ValueId> added;
    // Form numbers start at 1, so the last one is n itself.
    for (uint32_t r = 1; r <= n; ++r) {
        if (r == 3 || r == 48 || r == 49 || r == 52) continue;
        const KVR_FORM_INFO* form = m_forms->GetFormW(r);
        // Forms wider than they are high are left out; square ones are kept.
        if (!form || form->height < form->width) continue;
        const Dimension width = Thousandths(form->width), length = Thousandths(form->height);
        if (form->flags == plat::FORM_USER) {
            CKString name = form->name;
            const PageSize size = media.AddNewMsForm(width, length, SystemUnits(), true, static_cast<int32_t>(r), name);
            if (size.GetEntry()) added.push_back(size.GetValueId());
        } else if (r > kLastBuiltInForm) {
            for (PageSize& size : media.GetPageSizes(form->name)) {
                // An id that is already set is kept here, though the search below may still
                // replace it.
                if (size.GetMsId() == 0) size.SetMsId(static_cast<int32_t>(r));
                if (!vista) continue;
                // With option name "A4" and manufacturer "M", a form named "A4:M" is searched for
                // from number 118 up, and its number replaces r as the id. If several match, the
                // last one wins.
                const CKString name2 = size.GetMsPageMediaSizeOptionName() + u":" + manufacturer;
                for (uint32_t t = kLastBuiltInForm; t <= n; ++t) {
                    const KVR_FORM_INFO* other = m_forms->GetFormW(t);
                    if (t != r && other && other->name == name2) size.SetMsId(static_cast<int32_t>(t));
                }
            }
        } else if (media.AnyExist(width, length)) {
            std::vector<PageSize> sizes = media.GetPageSizes(width, length, false, false);
            // Counts all sizes of these dimensions, before the type test below drops any.
            const size_t m = sizes.size();
            const bool envelope = IsEnvelopeName(form->name, word1, word2);
            for (PageSize& size : sizes) {
                const int32_t type = static_cast<int32_t>(size.GetType());
                if (type != 25001 && type != 25002) continue;
                // Several sizes can share the same dimensions. An envelope form then goes only to
                // type 25002 and any other form only to 25001; a single size takes the form
                // whichever of the two it is.
                if (m > 1 && type != (envelope ? 25002 : 25001)) continue;
                // The first form to reach a size gives it the id. A later form of the same
                // dimensions can only fill in a missing form name.
                if (size.GetMsId() == 0) {
                    size.SetMsFormName(form->name);
                    size.SetMsId(static_cast<int32_t>(r));
                } else if (size.GetMsFormName().IsEmpty()) {
                    size.SetMsFormName(form->name);
                }
            }
        } else {
            // No size has these dimensions, so one is added, but it is not collected in `added`
            // and so is not announced as an option below.
            CKString name = form->name;
            media.AddNewMsForm(width, length, SystemUnits(), false, static_cast<int32_t>(r), name);
        }
    }
    if (!added.empty()) capabilities.AddOptionsCapability(SizeOptions(), added, true);
}

// Decides whether the page sizes still have to be added as forms, then brings forms and sizes
// together. Only the spooler adds forms; elsewhere the step is simply marked as done.
void MSDeviceCapabilities::IntegrateForms(SourceDataIntegratorInterfaces& integrators) {
    bool added = false;
    if (m_inSpooler) {
        ByteBuffer stored;
        if (m_dataCache) m_dataCache->GetCachedBytesValue(CKString(u"KFormsDatabase"), stored);
        // The length test must come first, because ReadDword does not check its range.
        if (stored.size() >= 4 && (ReadDword(stored, 0) & kReadyFormsAdded)) {
            m_readiness |= kReadyFormsAdded;
        } else {
            AddPageSizesToFormsDatabase();
            added = true;
        }
    } else {
        m_readiness |= kReadyFormsAdded;
    }
    if (LoadCapabilityCaches(true, false) == E_NOTIMPL) return;
    ICapabilitiesIntegrator& capabilities = integrators.GetCapabilitiesIntegrator();
    // The order matters: the cached papers are applied only if no forms were just added, the
    // papers are not stale and the workflow type is 1. In every other case, or when no papers
    // could be read, the forms are reconciled.
    if (added || m_papersStale || m_workflowType != 1 || !ApplyCachedPapersToPageSizes(capabilities))
        ReconcileFormsWithPageSizes(capabilities);
}
