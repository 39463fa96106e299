#pragma once
// MsDevmodeBase: access to the options that live only in the platform's
// devmode, by platform feature number (MsDevmodeTables.h). Three kinds reach
// them: through the core driver's helper (MsDevmodeUsingIPrintCoreHelper),
// through the property sheet's option items (MsDevmodeUsingOptitems) and at
// the known offsets of the core driver's private part
// (MsDevmodeUsingReverseEngineering).
//
// Values are asked and given in one of two modes: 0 the platform value (what
// the devmode or the core driver holds), 1 the data model's value number.
// Every failure throws with an empty message; the exception class and the
// operation's name carry the meaning. The devmode is bytes plus length and
// is read and written only through the checked view: a field outside the
// bytes present reads as 0 and is not written.
//
// An accessor is used on one thread and holds no lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "complugins/msdevmode/MsDevmodeTables.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/DevMode.h"

using PrinterHandle = plat::PrinterHandle;

class MsDevmodeBase {
public:
    enum ValueMode : int32_t { kPlatformValue = 0, kModelValue = 1 };

    // The three driver classes the accessor keeps.
    struct DriverClasses {
        uint64_t pdl = 0;
        uint64_t color = 0;
        uint64_t base = 0;
        // Asked of the printer's driver (PrintDriver::GetDriverCapability).
        static DriverClasses Query(PrinterHandle printer);
    };

    // The marker of the bin-query devmode.
    static constexpr uint32_t kBinQueryMediaType = 0xBAADF00D;
    static constexpr int16_t kFormSourceBin = 15;  // DMBIN_FORMSOURCE

    virtual ~MsDevmodeBase();
    MsDevmodeBase(const MsDevmodeBase&) = delete;
    MsDevmodeBase& operator=(const MsDevmodeBase&) = delete;

    // ---- virtual operations
    // Keeps the devmode; a full-size public part gets a NUL in the last
    // character of dmDeviceName and dmFormName.
    virtual void AttachDevmode(uint8_t* devmode, size_t length);
    virtual int32_t GetMsFeatureValue(int32_t feature, int32_t mode) = 0;
    // The first row of the feature's table (found = true); a feature that
    // does not apply gives found = false and 0.
    virtual int32_t GetMsOptionFeatureDefaultValue(int32_t feature, int32_t mode, bool& found);
    virtual int32_t GetMsOptionFeatureDefaultDmValue(int32_t feature, bool& found);
    virtual int32_t GetMsOptionFeatureDefaultValueEnum(int32_t feature, bool& found);
    virtual void SetMsFeatureValue(int32_t feature, int32_t value, int32_t mode) = 0;
    virtual bool IsMsFeatureSupported(int32_t feature) = 0;
    virtual void Dump() const {}

    // ---- the applicable table
    // The first applicable row of the feature, or null.
    const MsFeatureTableRow* FindRow(int32_t feature) const noexcept;
    bool HasMsFeature(int32_t feature) const noexcept { return FindRow(feature) != nullptr; }
    const std::vector<MsFeatureTableRow>& GetApplicableRows() const noexcept { return m_vRows; }
    const DriverClasses& GetDriverClasses() const noexcept { return m_oClasses; }
    bool IsPostScriptUi() const noexcept { return m_bPostScriptUi; }
    PrinterHandle GetPrinter() const noexcept { return m_hPrinter; }
    plat::DevModeView GetDevmode() const noexcept { return m_oDevmode; }

    // ---- table helpers (ExceptionMicrosoftFeatureNotFound for a feature
    // that does not apply, unless said otherwise)
    const MsValueTableRow* GetDmValueTable_Helper(int32_t feature) const;
    int32_t GetFeatureValueFromIPrintCoreHelperValue_Helper(int32_t feature, const char* keyword, int32_t mode) const;
    const char* GetIPrintCoreHelperValueFromFeatureValue_Helper(int32_t feature, int32_t value, int32_t mode) const;
    int32_t GetFeatureValueFromOptitemSelValue_Helper(int32_t feature, int32_t sel, int32_t mode) const;
    int32_t GetOptitemSelValueFromFeatureValue_Helper(int32_t feature, int32_t value, int32_t mode) const;
    // Never throws: no table gives the value itself, no row the default's.
    int32_t GetValueEnumFromMsDmValue_Helper(int32_t feature, int32_t platformValue) const noexcept;
    int32_t GetMsDmValueFromValueEnum_Helper(int32_t feature, int32_t modelValue) const;
    // The public field of the feature. With `found` given, a feature
    // without a public field gives false and 0 instead of throwing.
    int32_t GetPublicDmFeatureValue_Helper(plat::DevModeView devmode, int32_t feature, int32_t mode,
                                           bool* found = nullptr) const;
    void SetPublicDmFeatureValue_Helper(plat::DevModeView devmode, int32_t feature, int32_t value, int32_t mode) const;
    static bool HasPublicField(int32_t feature) noexcept { return feature >= 3 && feature <= 18; }

    // ---- bins and the bin-query devmode
    // The printer's bin numbers: the plug-in's own capability answer, else
    // the platform's device capabilities over the bin-query devmode.
    static std::vector<int16_t> GetSupportedBins(PrinterHandle printer);
    // The platform's DC_BINS answer for the printer (count, then values),
    // empty when it has none or fails.
    static std::vector<int16_t> GetPlatformBins(PrinterHandle printer);
    // 220 bytes, all zero but the spec version, the size, DM_MEDIATYPE and
    // the marker media type.
    static std::vector<uint8_t> CreateBinQueryDevmode();
    static bool IsDevmodeMediaTypeUnset(const uint8_t* devmode, size_t length) noexcept;

protected:
    MsDevmodeBase(PrinterHandle printer, uint8_t* devmode, size_t length, const DriverClasses& classes);
    // A run-time value table of n rows and its end row, kept by the accessor.
    MsValueTableRow* AddValueTable(size_t n);
    // Drops the rows of the features the driver does not offer (n-up and
    // booklet, page order and the advanced features, negative image); each
    // kind runs it at the end of its constructor.
    void RemoveUnsupportedMsFeatures();
    MsFeatureTableRow* FindRowForUpdate(int32_t feature) noexcept;
    static int32_t ValueOf(const MsValueTableRow& row, int32_t mode) noexcept {
        return mode == kModelValue ? row.modelValue : row.platformValue;
    }

    PrinterHandle m_hPrinter;
    plat::DevModeView m_oDevmode;
    DriverClasses m_oClasses;
    bool m_bPostScriptUi;
    std::vector<MsFeatureTableRow> m_vRows;
    std::vector<std::unique_ptr<std::vector<MsValueTableRow>>> m_vBuiltTables;
};
