#pragma once
// KcapTranslator: moves capabilities and settings between a data model and
// the capability document (KCAP). One document holds up to five sections,
// each a category element below the root "kcap":
//
//   2 "capabilities-attributes"      the capabilities
//   3 "default-settings-attributes"  the default settings
//   4 "supplemental-defaults"        the supplemental defaults
//   5 "printer-defaults"             the printer defaults
//   6 "current-settings"             the current settings
//
// The contents of interest fix which sections are written and read:
//   1 driver: 2, 3, 4;  2 printer: 2, 5;  3 printer stocks and 4 user
//   stocks: 6 (with the stock-list filters);  5 and any other value: 2, 6.
//
// The empty document is the 103-byte template
//   <?xml version="1.0" encoding="utf-8"?><kcap cpss-version="2.07"
//   version="3.0" xml:lang="en-US"> </kcap>
// (one line; the blank between the root's tags stays). With the layout flag
// nesting is indented by two blanks a level. Empty lists and empty strings
// are written.
//
// Import
//   Each section is looked up by its element name (the order of sections
//   in the document does not matter; a missing section leaves its settings
//   as prepared). A prescan tailors the import to the device operation the
//   document answers (the translator's operation, else the document's
//   operation-id):
//     get-jobs ("10"): only the current settings, through a get-jobs filter
//       whose root set holds printer-uri and whose job sets hold the
//       requested features;
//     get-printer-attributes ("11"): the requested features go to the
//       current settings and the requested capabilities to the capabilities,
//       each through a custom filter of those ids (outermost id, CPSS
//       settings only); a section without requested ids is left out, and
//       the three default sections always are.
//   With full population on import, the capabilities are completed right
//   after their section (CapabilitiesTransformer): a context that lacks a
//   capability takes the nearest ancestor's, and the contexts of the
//   supported collections are populated. The capabilities list is emptied
//   before such an import.
//   Changes go out as one report per imported section.
//
// Documents from devices are outside input: the size cap is 4 MB (larger
// gives KpifParseException code 2); every other failure reaches callers as
// KpifParseException, what an import took in before a failure stays.
//
// THREADING: the thread that owns the data model.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"
#include "modellib/datamodel/translators/KcapTranslatorEnums.h"
#include "toolbox/core/CKString.h"

class CapabilitiesManager;
class FeaturePolicies;
class IAttributeFilterCreator;
class ListOfAttributes;
class Settings;
class SpecialPagesServices;
class TranslatorUpgradeServices;

// The bookkeeping of one capability-document import: one sub-state per
// section, each with its own filter and destination, and whether the
// section takes part. A sub-state is made when the import begins (after the
// prescan chose its filter), so that only the sections that take part mark
// their settings as being imported.
class KcapImportState : public ImportState {
public:
    static constexpr int32_t kFirstSection = 2;
    static constexpr int32_t kLastSection = 6;
    static constexpr size_t kSections = 5;

    // One section's filter (owned clone), settings and root list.
    struct SectionParts {
        std::unique_ptr<AttributeFilter> filter;
        Settings* settings;
        ListOfAttributes* list;
    };

    KcapImportState(AttributeTranslator* translator, const ValueId& operation,
                    const std::vector<CKString>& requestedAttributes, std::array<SectionParts, kSections> sections);
    ~KcapImportState() override;
    KcapImportState(const KcapImportState&) = delete;
    KcapImportState& operator=(const KcapImportState&) = delete;

    const ValueId& GetOperation() const noexcept { return m_oOperation; }
    void SetOperation(const ValueId& operation) { m_oOperation = operation; }
    const std::vector<CKString>& GetRequestedAttributes() const noexcept { return m_vRequestedAttributes; }
    std::vector<CKString>& GetRequestedAttributes() noexcept { return m_vRequestedAttributes; }

    // Sections 2 to 6 (anything else: ExceptionIndexOutOfBounds).
    bool IsSectionIncluded(int32_t section) const;
    void SetSectionIncluded(int32_t section, bool included);
    const AttributeFilter& GetSectionFilter(int32_t section) const;
    // Replaces the section's filter; only before the sub-state is made.
    void SetSectionFilter(int32_t section, std::unique_ptr<AttributeFilter> filter);
    Settings& GetSectionSettings(int32_t section) const;
    // The sub-state of the section, made on the first call.
    SingleSettingsImportState& GetSubState(int32_t section);
    // The sub-state when it was made, else null.
    SingleSettingsImportState* FindSubState(int32_t section) const;

private:
    struct Section {
        SectionParts parts;
        std::unique_ptr<SingleSettingsImportState> state;
        bool included = true;
    };
    Section& At(int32_t section);
    const Section& At(int32_t section) const;

    AttributeTranslator* m_pTranslator;
    ValueId m_oOperation;
    std::vector<CKString> m_vRequestedAttributes;
    std::array<Section, kSections> m_aSections;
};

class KcapTranslator : public AttributeTranslatorForXml {
public:
    using enum KcapContentsOfInterestEnum;
    using enum KcapFullyPopulateOnImportEnum;

    // The value of the operation "unspecified", and the get-jobs ("10") and
    // get-printer-attributes ("11") operations of the printing protocol.
    static constexpr int32_t kOperationUnspecified = 5001;
    static constexpr int32_t kOperationGetJobs = 8751;
    static constexpr int32_t kOperationGetPrinterAttributes = 8752;

    // specialPages may be null (no expansion of exception pages and inserts).
    KcapTranslator(KcapContentsOfInterestEnum contents, const std::vector<CKString>& requestedAttributes,
                   const ValueId& operation, KcapFullyPopulateOnImportEnum fullyPopulate,
                   TranslatorUpgradeServices& upgradeServices, SpecialPagesServices* specialPages,
                   IAttributeFilterCreator& filterCreator, const FeaturePolicies& featurePolicies,
                   Settings& capabilities, Settings& defaultSettings, Settings& supplementalDefaults,
                   Settings& printerDefaults, Settings& currentSettings);
    ~KcapTranslator() override;

    using AttributeTranslatorForXml::GetDebugDisplayString;
    // "EKCAP_DRIVER" ... "EKCAP_KSDF"; "UNKNOWN!" for any other value.
    static CKString GetDebugDisplayString(KcapContentsOfInterestEnum contents);
    static CKString GetDebugDisplayStringForFullyPopulatePolicy(KcapFullyPopulateOnImportEnum policy);
    // The element name of a section (2 to 6), empty for any other.
    static CKString GetSectionElementName(int32_t section);

    // Completes the capabilities (see above). Nothing happens when the
    // capabilities settings belong to no capabilities manager.
    void FullyPopulateCapabilities();

    KcapContentsOfInterestEnum GetContentsOfInterest() const noexcept { return m_eContents; }
    KcapFullyPopulateOnImportEnum GetFullyPopulatePolicy() const noexcept { return m_eFullyPopulate; }
    // Whether the contents of interest write and read that section.
    static bool IsSectionOfContents(KcapContentsOfInterestEnum contents, int32_t section);

protected:
    // ---- AttributeTranslator ----------------------------------------------
    void ReportImportChanges(ImportState& state) override;
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                        const AttributeId& id, bool mapCpssContext,
                                                                        bool) override;
    void PrepareDestinationForImport(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                     ImportState& state) override;

    // ---- AttributeTranslatorForXml ----------------------------------------
    void ExportToDomDocument(KovraDomDocument& document, XmlDomElement& root) const override;
    void GetXmlValidationDetails(bool& validate, CKString& location) const override;
    void GetXmlTemplate(ByteBuffer& out) const override;
    DataModelIds::KindOfDriverDataEnum GetKindOfDriverData() const override;
    bool IsDocumentCategory(const XmlDomNode& node) const override;
    bool AllowEmptyListsToBeExported() const override { return true; }
    bool AllowEmptyStringValuesToBeExported() const override { return true; }
    std::unique_ptr<KovraDomDocument> CreateKovraDomDocument(std::unique_ptr<XmlDomDocument> document,
                                                             bool layout) const override;
    XmlDomElement GetParentNode(KovraDomDocument& document, XmlDomElement& parent, bool topLevel,
                                const AttributeId& id) const override;
    void PrescanDomTreeToTailorImport(XmlDomDocument& document, XmlDomNode& root,
                                      const DriverVersionAttributes& version, ImportState& state) override;
    void ImportDomTreeIntoDestinations(XmlDomDocument& document, XmlDomNode& root,
                                       const DriverVersionAttributes& version, SourceOfTranslatorDataEnum source,
                                       ImportListOfValuesActionEnum action, ImportState& state) override;
    size_t GetMaximumDocumentSize() const override { return kMaximumCapabilityDocumentSize; }

private:
    struct SectionExport {
        CpssContextConversionBehaviorEnum conversion;
        ExpandInsertsAndExceptionsEnum expansion;
        bool topLevel;
        bool closeCategories;
    };
    static SectionExport GetSectionExportArguments(int32_t section);
    static size_t Index(int32_t section) { return static_cast<size_t>(section - KcapImportState::kFirstSection); }

    // Imports the section's element (when the document has it) through the
    // section's sub-state.
    void TryToImportDomTreeIntoAnAttributeList(XmlDomDocument& document, XmlDomNode& root,
                                               const DriverVersionAttributes& version,
                                               SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                               KcapImportState& state, int32_t section);
    void ClearCapabilitiesForImport(SingleSettingsImportState& sub);
    std::unique_ptr<AttributeFilter> MakeSectionFilter(DataModelIds::FeaturesParticipatingInFormatEnum format,
                                                       DataModelIds::IncludeOrExcludeContextsEnum contexts) const;
    CapabilitiesManager* FindCapabilitiesManager() const;

    KcapContentsOfInterestEnum m_eContents;
    std::vector<CKString> m_vRequestedAttributes;
    ValueId m_oOperation;
    KcapFullyPopulateOnImportEnum m_eFullyPopulate;
    IAttributeFilterCreator& m_rFilterCreator;
    const FeaturePolicies& m_rFeaturePolicies;
    std::array<std::unique_ptr<AttributeFilter>, KcapImportState::kSections> m_aSectionFilters;
    std::array<Settings*, KcapImportState::kSections> m_aSectionSettings;
    // The section being written or read: the settings whose child paths
    // GetUpdatedContextForAttribute answers.
    mutable int32_t m_iActiveSection = KcapImportState::kFirstSection;
};
