/*
 * Reads and writes platform features by keyword through the core driver's helper, and falls back
 * to the public devmode fields for features without a keyword. Each access finds the feature's
 * row, derives the keyword and translates between value and option text with the base class's
 * tables. The helper is called only while a PaperSnapshot is alive, which saves the paper fields
 * in the accessor and puts them back afterwards. The one exception is the static test, which works
 * on a copy of the devmode.
 */
#include "complugins/msdevmode/MsDevmodeUsingIPrintCoreHelper.h"

#include <cstring>

#include "toolbox/core/KovraException.h"

using plat::DevModeLayout;

namespace {
// Only these dmFields bits are restored; changes the helper makes to the other bits are kept.
constexpr uint32_t kPaperBits = DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME;
constexpr int32_t kWorkflowCoreDriver = 3;
}  // namespace

// Saves the paper fields when the outermost call begins and writes them back
// when it ends.
class MsDevmodeUsingIPrintCoreHelper::PaperSnapshot {
public:
    explicit PaperSnapshot(MsDevmodeUsingIPrintCoreHelper& owner) : m_rOwner(owner) {
        // Only the outermost snapshot saves. A nested one that saved again could overwrite the
        // original fields with ones the helper has already changed.
        if (m_rOwner.m_nNesting++ != 0)
            return;
        const plat::DevModeView dm = m_rOwner.m_oDevmode;
        // The 64 bytes are 32 UTF-16 units, each stored low byte first: 0x0041 becomes 41 00. The
        // destructor joins them in the same order.
        for (size_t i = 0; i < sizeof m_rOwner.m_aFormName; i += 2) {
            const uint16_t w = dm.Word(DevModeLayout::kFormName + i);
            m_rOwner.m_aFormName[i] = static_cast<uint8_t>(w);
            m_rOwner.m_aFormName[i + 1] = static_cast<uint8_t>(w >> 8);
        }
        m_rOwner.m_nPaperSize = dm.Short(DevModeLayout::kPaperSize);
        m_rOwner.m_nPaperWidth = dm.Short(DevModeLayout::kPaperWidth);
        m_rOwner.m_nPaperLength = dm.Short(DevModeLayout::kPaperLength);
        m_rOwner.m_uPaperBits = dm.Fields() & kPaperBits;
    }
    // Runs on early returns and exceptions too, so the nesting count stays balanced.
    ~PaperSnapshot() {
        if (--m_rOwner.m_nNesting != 0)
            return;
        plat::DevModeView dm = m_rOwner.m_oDevmode;
        dm.SetName(DevModeLayout::kFormName, u"");
        for (size_t i = 0; i < sizeof m_rOwner.m_aFormName; i += 2)
            dm.SetWord(DevModeLayout::kFormName + i,
                       static_cast<uint16_t>(m_rOwner.m_aFormName[i] | m_rOwner.m_aFormName[i + 1] << 8));
        dm.SetShort(DevModeLayout::kPaperSize, m_rOwner.m_nPaperSize);
        dm.SetShort(DevModeLayout::kPaperWidth, m_rOwner.m_nPaperWidth);
        dm.SetShort(DevModeLayout::kPaperLength, m_rOwner.m_nPaperLength);
        // Written last, so whatever the setters above do to the four paper bits, the saved ones
        // win.
        dm.SetFields((dm.Fields() & ~kPaperBits) | m_rOwner.m_uPaperBits);
    }
    PaperSnapshot(const PaperSnapshot&) = delete;
    PaperSnapshot& operator=(const PaperSnapshot&) = delete;

private:
    MsDevmodeUsingIPrintCoreHelper& m_rOwner;
};

MsDevmodeUsingIPrintCoreHelper::MsDevmodeUsingIPrintCoreHelper(PrinterHandle printer, IPrintCoreHelper* helper,
                                                               uint8_t* helperDevmode, uint8_t* devmode,
                                                               size_t length, int32_t workflowType)
    : MsDevmodeUsingIPrintCoreHelper(printer, helper, helperDevmode, devmode, length, workflowType,
                                     DriverClasses::Query(printer)) {}

// Of `helperDevmode` only its being null or not is kept; the helper is later given the attached
// devmode. Workflow type 3 hands it none, even when a pointer was passed.
MsDevmodeUsingIPrintCoreHelper::MsDevmodeUsingIPrintCoreHelper(PrinterHandle printer, IPrintCoreHelper* helper,
                                                               uint8_t* helperDevmode, uint8_t* devmode,
                                                               size_t length, int32_t workflowType,
                                                               const DriverClasses& classes)
    : MsDevmodeBase(printer, devmode, length, classes),
      m_pHelper(helper),
      m_bHelperGetsDevmode(helperDevmode != nullptr && workflowType != kWorkflowCoreDriver),
      m_nWorkflowType(workflowType) {
    if (m_pHelper)
        m_pHelper->AddRef();
    // Has to follow the setup above: a support check made from here ends in this class's
    // IsMsFeatureSupported, which needs the helper pointer and the flag.
    RemoveUnsupportedMsFeatures();
}

MsDevmodeUsingIPrintCoreHelper::~MsDevmodeUsingIPrintCoreHelper() {
    if (m_pHelper)
        m_pHelper->Release();
}

void MsDevmodeUsingIPrintCoreHelper::AttachDevmode(uint8_t* devmode, size_t length) {
    MsDevmodeBase::AttachDevmode(devmode, length);
    // The helper's devmode is this one whenever the helper is given one.
}

// The XPS driver with a PostScript interface gets its own orientation keyword, whichever
// orientation row applies.
const char* MsDevmodeUsingIPrintCoreHelper::FeatureKeyword(const MsFeatureTableRow& row) const noexcept {
    if (row.feature == FEAT_MS_ORIENTATION && (m_oClasses.base & msdm::kBaseMask) == msdm::kBaseXpsPsUi)
        return "PageOrientation";
    return row.featureKeyword;
}

// The size the devmode claims for itself, cut to the real buffer: 220 + 1000 bytes in a buffer of
// 1100 gives 1100. It is 0 when the helper gets a null devmode, to match that pointer.
size_t MsDevmodeUsingIPrintCoreHelper::HelperSize() const noexcept {
    if (!m_bHelperGetsDevmode)
        return 0;
    const size_t size = size_t(m_oDevmode.Size()) + m_oDevmode.DriverExtra();
    return size <= m_oDevmode.Length() ? size : m_oDevmode.Length();
}

const char* MsDevmodeUsingIPrintCoreHelper::GetOptionBracketed(const char* keyword) {
    if (!m_pHelper)
        return nullptr;
    PaperSnapshot snapshot(*this);
    const char* option = nullptr;
    const HRESULT hr = m_pHelper->GetOption(m_bHelperGetsDevmode ? m_oDevmode.Bytes() : nullptr, HelperSize(),
                                            keyword, &option);
    // Failure, null and empty text all become null, so callers have a single case for "no option".
    // The text isn't copied or freed here.
    return SUCCEEDED(hr) && option && *option ? option : nullptr;
}

int32_t MsDevmodeUsingIPrintCoreHelper::GetMsFeatureValue(int32_t feature, int32_t mode) {
    const MsFeatureTableRow* row = FindRow(feature);
    if (!row)
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    // Without a devmode of its own in this call the helper would answer from its current one, so
    // public features are read directly from the attached devmode.
    if (m_nWorkflowType == kWorkflowCoreDriver && HasPublicField(feature))
        return GetPublicDmFeatureValue_Helper(m_oDevmode, feature, mode);
    const char* keyword = FeatureKeyword(*row);
    if (!keyword)
        return GetPublicDmFeatureValue_Helper(m_oDevmode, feature, mode);
    if (const char* option = GetOptionBracketed(keyword))
        return GetFeatureValueFromIPrintCoreHelperValue_Helper(feature, option, mode);
    // The helper gave no option, so the table's default is reported instead of an error; `found`
    // isn't passed on.
    bool found = false;
    return GetMsOptionFeatureDefaultValue(feature, mode, found);
}

void MsDevmodeUsingIPrintCoreHelper::SetMsFeatureValue(int32_t feature, int32_t value, int32_t mode) {
    const MsFeatureTableRow* row = FindRow(feature);
    if (!row)
        KOVRA_THROW(ExceptionMicrosoftFeatureNotFound, "");
    const char* keyword = FeatureKeyword(*row);
    if (!keyword) {
        SetPublicDmFeatureValue_Helper(m_oDevmode, feature, value, mode);
        return;
    }
    // Both features write the same keyword. With "Booklet" set, N-up already reads as 0; writing
    // that 0 anyway would replace "Booklet" with "1" and turn the booklet off.
    if ((feature == FEAT_MS_INTERNAL_NUP || feature == FEAT_MS_INTERNAL_BOOKLET) &&
        GetMsFeatureValue(feature, mode) == value)
        return;
    const char* option = GetIPrintCoreHelperValueFromFeatureValue_Helper(feature, value, mode);
    // Stays a failure when there is no helper, so the write isn't taken for done.
    HRESULT hr = E_FAIL;
    uint32_t written = 0;
    {
        // The inner block ends the snapshot, so the paper fields are back in place before the
        // result is judged.
        PaperSnapshot snapshot(*this);
        if (m_pHelper) {
            const char* pair[2] = {keyword, option};
            hr = m_pHelper->SetOptions(m_bHelperGetsDevmode ? m_oDevmode.Bytes() : nullptr, HelperSize(), true,
                                       pair, 1, &written);
        }
    }
    // One pair was sent, so one must be reported written; E_UNEXPECTED is accepted if that count
    // is right. The two TrueType download options count as done whatever the helper reports.
    const bool done = (SUCCEEDED(hr) && written == 1) || (hr == E_UNEXPECTED && written == 1) ||
                      feature == FEAT_MS_PS_TRUE_TYPE_DOWNLOAD_OPTION ||
                      feature == FEAT_MS_UNI_TRUE_TYPE_DOWNLOAD_OPTION;
    if (!done)
        KOVRA_THROW(ExceptionIPrintCoreHelperWriteFailure, "");
}

bool MsDevmodeUsingIPrintCoreHelper::IsMsFeatureSupported(int32_t feature) {
    const MsFeatureTableRow* row = FindRow(feature);
    if (!row)
        return false;
    const char* keyword = FeatureKeyword(*row);
    // A feature without a keyword needs no helper and is supported by its public field. For the
    // rest, an empty option counts as unsupported.
    return !keyword || GetOptionBracketed(keyword) != nullptr;
}

HRESULT MsDevmodeUsingIPrintCoreHelper::TestCoreHelperWithDevmode(IPrintCoreHelper* helper, const uint8_t* devmode,
                                                                  size_t length) {
    if (!helper)
        return E_POINTER;
    plat::DevModeView view(const_cast<uint8_t*>(devmode), length);
    const size_t size = size_t(view.Size()) + view.DriverExtra();
    if (!devmode || size < DevModeLayout::kFullSize || size > length)
        return E_FAIL;
    // The helper gets a copy, so the probe can't change the caller's devmode.
    std::vector<uint8_t> copy(devmode, devmode + size);
    const char* option = nullptr;
    // The result is turned round: a helper that reads the devmode properly must reject the made-up
    // keyword with E_FAIL. Success or another error code means it didn't pass.
    return helper->GetOption(copy.data(), copy.size(), "BogusKeywordXYZ", &option) == E_FAIL ? S_OK : E_FAIL;
}
