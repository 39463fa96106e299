#pragma once
// LanFaxVerticalFeature: the LAN-fax job in the data model.
//
// Model: when the job type offers `fax` (7894) the feature declares the fax
// output collection, its cover sheet and phone-book features, the fax
// defaults and the fax rules (shared ones, then the controller family's),
// keeps the user's fax preferences and the fax pass code in step with the
// registry, and keeps the cover-sheet watermark list of the user's
// "KvrFaxWmV5.ini".
//
// The product facts the rules choose by (controller family, product id,
// job-ticket support, PDL flags, address book, colour) are read from the
// printer's ProductData by SetPrinterContext; SetProductFacts sets them for
// a model built without one.
//
// Pass codes: the dialog's plain text (2407) never leaves the model; the job
// form (1019 with 1020 = kovra-simple-1) is the render side's reversible
// encoding and no protection; the stored form is the user's protected
// DataEncrypter bytes in the printer's cache ("KFaxPasscode"). None of them
// is logged or shown.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Gdi.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/core/Number.h"
#include "toolbox/core/Observer.h"
#include "toolbox/env/EnvTypes.h"
#include "toolbox/env/Printer.h"

class CExtEscape;
class Condition;
class ConstraintMkIIOptions;
class FeatureServices;
class IConstraintsIntegratorMkII;
class ICapabilitiesIntegrator;
class ListOfFeaturesRef;
class ProductData;

// The registry entries that make a program the opener of a file type
// (under HKEY_CLASSES_ROOT, the caller's own classes).
struct FileTypeRegistration {
    CKString extension;         // without the dot
    CKString extensionCommand;  // ".ext\shell\open\command"
    CKString progIdCommand;     // "ProgId\shell\open\command"
    CKString progId;
    CKString icon;              // "ProgId\DefaultIcon"
    // False when a registry request failed.
    bool RegisterExtension() const;
    bool RegisterProgId() const;
    bool Register() const;
};

// The parameter of the cover-sheet watermark preview event: where to draw.
struct CoverSheetPreview {
    HDC deviceContext = nullptr;
    plat::RECT rect;
};

class LanFaxVerticalFeature : public IObserver, public DataSource {
public:
    // Values the fax code compares with.
    static constexpr int32_t kUnspecified = 5001, kFax = 7894;
    static constexpr int32_t kFamilyZandrel = 8430, kFamilyWintrell = 8431, kFamilyLumtar = 8432,
                             kFamilyVonta = 8433, kFamilyHalvorine = 8434;
    static constexpr uint64_t kPdlPcl5 = 0x80, kPdlPostScript = 0x200;
    static constexpr int32_t kReservedWatermark = 65537;

    // What the fax rules choose by.
    struct ProductFacts {
        int32_t controllerFamily = kUnspecified;
        CKString productId;               // 4-character product unique id
        bool jobTicketSupport = false;    // "KCPT_SUPPORT" not blank
        double jobTicketLevel = 0;        // "KCPT_SUPPORT" as a number
        uint64_t pdlFlags = 0;            // driver capability 1984
        bool deviceAddressBook = false;
        bool colorDevice = false;         // "COLORCAPABLE" is "Color"
    };

    // Preference kinds of StoreFaxPreference.
    enum PreferenceKind : int32_t { kOptionPreference = 2, kStringPreference = 5, kBooleanPreference = 6 };

    LanFaxVerticalFeature();
    ~LanFaxVerticalFeature() override;
    LanFaxVerticalFeature(const LanFaxVerticalFeature&) = delete;
    LanFaxVerticalFeature& operator=(const LanFaxVerticalFeature&) = delete;

    // ---- set-up -------------------------------------------------------------
    void SetPrinterContext(PrinterHandle printer, ProductData* product, bool initialisation, bool printTime);
    void SetProductFacts(const ProductFacts& facts) { m_oFacts = facts; }
    const ProductFacts& GetProductFacts() const noexcept { return m_oFacts; }
    bool IsFaxEnabled() const noexcept { return m_bFaxEnabled; }
    const CKString& GetFaxPreferencesKey() const noexcept { return m_sPreferencesKey; }
    // Replaces the may-write-user-registry answer read at construction.
    void SetMayWriteUserRegistry(bool may) noexcept { m_bMayWriteHkcu = may; }

    // ---- DataSource ---------------------------------------------------------
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    void UpdateCurrentSettings(FeatureServices& featureServices) override;
    void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observerInterfaces) override;
    bool ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) override;
    // ---- IObserver ----------------------------------------------------------
    void ProcessNotification(const INotification& notification, unsigned priority) override;

    // ---- fax rules ------------------------------------------------------------
    // One table record: the target feature, its value (a value number or an
    // integer), whether the rule clears, its info message (0: none).
    struct FaxRuleRecord {
        int32_t feature;
        int32_t value;
        uint8_t clear;
        uint32_t infoMessage;
    };
    struct FaxBoolRuleRecord {
        int32_t feature;
        uint8_t value;
        uint8_t clear;
        uint32_t infoMessage;
    };
    static constexpr int32_t kEndOfTable = 4999;

    void AddFaxConstraints();
    void AddCommonFaxConstraints();
    // Any argument may be null. The media list ends with 5001, the tables
    // with a record of feature 4999.
    void AddSharedFaxConstraints(const int32_t* mediaSizes, const FaxRuleRecord* table1,
                                 const FaxRuleRecord* table2, const FaxBoolRuleRecord* table3);
    void AddZandrelFaxConstraints();
    void AddWintrellFaxConstraints();
    void AddHalvorineFaxConstraints();
    void AddVontaFaxConstraints();
    void SetFaxDefaultSettings();

    // ---- cover-sheet watermark list --------------------------------------------
    // List mode (single false) replaces the values of 332/363/365 with the
    // none and 65537 entries and, when readFile, every watermark of the fax
    // watermark file; single mode merges the one entry of `number`. Answers
    // the value standing for `number` (the none value when none matches).
    ValueId BuildCoverSheetWatermarkList(bool single, bool readFile, int32_t number);
    ValueId GetWatermarkValueId(int32_t number, const CKString& displayName);
    static int32_t ValueIdToInteger(const ValueId& value);
    bool IsFaxWatermarkValid(int32_t number);
    int32_t GetWatermarkNoneValue() const noexcept { return m_iWatermarkNone; }
    int32_t GetWatermarkReservedValue() const noexcept { return m_iWatermarkReserved; }
    // "%s\Kovra\KvrFaxWmV5.ini" in the user's application folder, resolved
    // once; empty when the user has none.
    CKString GetFaxWatermarkIniPath();
    // The user's personal folder and "default.kpb".
    static CKString GetDefaultPhonebookPath();
    void SetCoverSheetWatermarkType(ListOfFeaturesRef& settings, const ValueId& watermark);
    void UpdateCoverSheetMediaSize(ListOfFeaturesRef& settings, bool current);

    // ---- the dialog's buttons -------------------------------------------------------
    // 0 OK (the recipients and the note into the data file), 2 cancel
    // (nothing written), 5 delete the selected cover-sheet watermark after
    // the user confirmed it. Always 0.
    int32_t OnUiButton(int32_t action);
    // Draws the current cover-sheet watermark as the page of the cover
    // sheet's paper would show it; false when nothing was drawn.
    bool DrawCoverSheetWatermarkPreview(const CoverSheetPreview* request);

    // ---- preferences and pass code -------------------------------------------------
    void StoreFaxPreference(int32_t feature, PreferenceKind kind, bool perPrinter, const FeatureIdWithContext& parent);
    bool ReadFaxBooleanPreference(int32_t feature, bool defaultValue, bool perPrinter) const;
    CKString ReadFaxStringPreference(int32_t feature, bool perPrinter) const;
    ValueId ReadFaxOptionPreference(int32_t feature, bool perPrinter) const;
    void SavePersonalPhonebookPath(int32_t feature);
    void LoadFaxPasscode();
    void StoreFaxPasscode();
    void UpdateLDAPSettings(int32_t status);
    // "KFaxPersonalPhonebook" of a printer's cache; empty when absent.
    static CKString ReadPersonalPhonebook(const CKString& printerName);
    // A printer's registry name followed by "\FaxPreferences".
    static CKString PreferencesKeyFor(const CKString& printerName, PrinterHandle printer = nullptr);

    // ---- fax job data file ------------------------------------------------------
    const CKString& GetFaxDataFilePath() const noexcept { return m_sFaxDataPath; }
    // The dialog's OK: the recipients and the note of the current settings
    // into the file (only while the fax collection is specified).
    bool WriteFaxDataFile();
    // Fills the recipients buffer and the note; an unusable file (missing,
    // version 4 or lower) is cleaned up and answers false.
    bool ReadFaxDataFile(bool loadNote, bool loadRecipients, bool familyFix);
    // The file's recipients (and note) back into the current settings.
    void RestoreFaxDataFromFile(bool restoreNote);
    // Deletes or empties the file as the user's keep preferences say.
    void ClearUnpersistedFaxData();
    bool CheckForRecipients() const;

    // ---- print time -------------------------------------------------------------------
    static constexpr uint32_t kEscapeRecipients = 0xF43575CC, kEscapeCoverSheet = 0xF43575CD,
                              kEscapeSettings = 0xF43575CF;
    int32_t DocumentEvent(PrinterHandle printer, HDC deviceContext);
    int32_t ClearJobMarker(PrinterHandle printer, HDC deviceContext);
    // True for a job whose devmode's job type is fax; builds the 104-byte
    // fax settings block.
    bool LoadFaxJobSettings(uint8_t* devmode, size_t length);
    const ByteBuffer& GetFaxSettingsBlock() const noexcept { return m_oSettingsBlock; }
    // The start of a document outside the spooler: the fax step on the
    // devmode of per-job item 1.
    int32_t OnStartDoc(PrinterHandle printer, HDC deviceContext, uint32_t jobId);
    // The fax step: recipients and settings to the render side; when both
    // were taken, the job is held (unless it already was) while the cover
    // sheet is made and sent, then released, also after a failure. The data
    // file is cleaned up as the preferences say. Always 0.
    int32_t FaxJob(HDC deviceContext, uint8_t* devmode, size_t length, uint32_t jobId, bool reload);
    void AbortJob(uint8_t* devmode, size_t length);
    // False without recipients or settings, or when the render side refused.
    bool SendFaxRecipients(HDC deviceContext);
    bool SendFaxSettings(HDC deviceContext);
    // E_NOTIMPL without printer, devmode or a cover sheet turned on.
    int32_t CreateCoverSheet(PrinterHandle printer, uint8_t* devmode, size_t length);
    // The block of escape 0xF43575CC: the count, then per recipient the fax
    // number (47 units) and the mailbox number as text (4 units), 102 x n +
    // 108 bytes; and the 88-byte tail of the settings block (0xF43575CF).
    static ByteBuffer FaxRecipientBlock(const ByteBuffer& recipients);
    static ByteBuffer FaxSettingsTail(const ByteBuffer& settingsBlock);
    // ---- cover sheet -----------------------------------------------------------------
    static constexpr uint32_t kEscapeCoverSheetWatermark = 0xF4357504;
    // A job of the application whose job type is fax (never the plug-in's
    // own cover-sheet job); `faxDataReady` tells whether its settings loaded.
    bool IsLanFaxJob(HDC deviceContext, uint8_t* devmode, size_t length, bool& faxDataReady);
    // The cover-sheet watermark as a PDLMACRO list (free it with
    // Gen5kGenerateWmPDLCleanup); null without one.
    uint8_t* CreateWatermark(HDC deviceContext, uint8_t* devmode, size_t length);
    // The page as a PostScript program through the pass-through escape.
    bool WritePostScriptCoverSheet(HDC deviceContext, uint8_t* devmode, size_t length, const uint8_t* list);
    // The page as text drawn on the device context.
    bool DrawCoverSheetText(HDC deviceContext, uint8_t* devmode, size_t length);
    // One text run as PostScript path operators (measures only with
    // DT_CALCRECT); answers the run's height.
    int32_t DrawTextAsPostScriptPath(HDC deviceContext, const char16_t* text, int32_t length, plat::RECT& rect,
                                     uint32_t format);
    // 0 with the page of the printed file in the cover-sheet page buffer;
    // E_FAIL (the buffer as it was) otherwise.
    int32_t ExtractCoverSheetPage(const uint8_t* list, const CKString& path, int32_t drawMode);
    // The 584-byte cover-sheet block of the job (empty without a cover sheet).
    const ByteBuffer& GetCoverSheetBlock() const noexcept { return m_oCoverSheetBlock; }
    const ByteBuffer& GetCoverSheetPage() const noexcept { return m_oCoverSheetPage; }
    bool HasCoverSheetWatermark() const noexcept { return m_bCoverSheetWatermark; }
    int32_t GetCoverSheetWatermarkType() const noexcept { return m_iCoverSheetWatermarkType; }
    // What the last fax step did, in order.
    const std::vector<std::string>& GetFaxSteps() const noexcept { return m_vSteps; }

    // ---- printer events -------------------------------------------------------------
    // 2, 4, 10: the printer or connection goes; 3, 5, 10500, 10501: set-up.
    void ProcessPrinterEvent(uint32_t event);
    // The phone-book program of the driver's files, else "faxdir.exe".
    CKString GetPhonebookProgramPath();
    static FileTypeRegistration PhonebookRegistration(const CKString& program);
    // A help location the phone-book program may be sent to: an absolute
    // path or an http(s) address, no control characters, at most 1024.
    static bool IsAcceptableHelpPath(const CKString& path);
    const ByteBuffer& GetRecipientsBuffer() const noexcept { return m_oRecipients; }
    const CKString& GetCoverSheetNote() const noexcept { return m_sNote; }

private:
    bool Supported(const FeatureIdWithContext& feature) const;
    bool IsLdapLessProduct() const;
    void AddRule(const char* builder, unsigned number, const Condition& trigger, const Condition& target,
                 const ConstraintMkIIOptions& options);
    // The rules of AddCommonFaxConstraints and of the controller family, as
    // kept for an earlier model of the thread when its facts and answers
    // were the same, else built (and kept).
    void AddFamilyFaxConstraints();
    void AddFaxConstraintsOfFamily();
    // False when no kept rules fit this model.
    bool HandOverKeptFaxRules(bool metric);
    void AddFaxQualityPairs(const char* builder, unsigned first, int32_t standard, int32_t fine, int32_t superFine,
                            bool infoFirst);
    void AddVontaGroup(unsigned first);
    void AddTableRules(const char* builder, unsigned number, const FaxRuleRecord* table, bool integers);
    void DeleteCoverSheetWatermark();
    uint32_t CoverSheetWatermarkFlags(int32_t drawMode) const;
    void LayoutCoverSheet(HDC deviceContext, int32_t resolution, int32_t width, int32_t height, bool postScript);
    void WritePostScript(const char* text);
    void SetJobPasscodeForms(ListOfFeaturesRef& settings, const CKString& passcode);
    ListOfFeaturesRef CurrentSettings();
    void OnJobTypeChanged();
    void OnCoverSheetWatermarkChanged();
    void OnWatermarkListEvent(bool created, intptr_t number);
    CKString PreferenceSubKey(bool perPrinter) const;
    static const CKString* PreferenceValueName(int32_t feature);

    bool m_bFaxEnabled = false;
    bool m_bJobSettingsLoaded = false;
    bool m_bFaxJob = false;
    ByteBuffer m_oSettingsBlock;
    ByteBuffer m_oCoverSheetPage;
    ByteBuffer m_oCoverSheetBlock;
    bool m_bCoverSheetWatermark = false;
    int32_t m_iCoverSheetWatermarkType = 7200;
    std::unique_ptr<CExtEscape> m_pEscape;
    std::vector<std::string> m_vSteps;
    CKString m_sFaxDataPath;
    ByteBuffer m_oRecipients;
    CKString m_sNote;
    bool m_bPersistRecipients = false;
    bool m_bPersistNotes = false;
    CKString m_sPrinterName;
    CKString m_sPreferencesKey;
    CKString m_sDriverName;
    CKString m_sPort;
    CKString m_sFaxWatermarkPath;
    CKString m_sHelpPath;
    int32_t m_iJobType = kUnspecified;
    WindowHandle m_hDialog = nullptr;
    PrinterHandle m_hPrinter = nullptr;
    SourceDataIntegratorInterfaces* m_pIntegrator = nullptr;
    FeatureServices* m_pFeatureServices = nullptr;
    ProductData* m_pProduct = nullptr;
    ProductFacts m_oFacts;
    int32_t m_iWatermarkNone = kUnspecified;
    int32_t m_iWatermarkReserved = kUnspecified;
    bool m_bInitialisation = true;
    bool m_bPrintTime = false;
    bool m_bWasFax = false;
    bool m_bMayWriteHkcu = false;
};
