#pragma once
// XmlConstraintParser: reads one XML constraint document and hands each of
// its relationships, as a ConstraintMkIIDefinition, to the constraint
// engine's integrator interface at once (a removal for a relationship marked
// "remove-constraint").
//
// Documents come from product files and may have been copied from a server:
// they are loaded by the DOM wrapper (no DTD is loaded, no entity is
// declared or expanded, nothing is fetched) and held to limits of size,
// nesting depth, relationship count and values made at run time. Every fault
// is an ExceptionXMLConstraintFileParseFailed (077:000) whose message names
// the document and the line; a wrong "version" is an
// ExceptionXMLConstraintVersionMismatch (078:000). Relationships read before
// a fault stay with the engine.
//
// A relationship that cannot be kept as written (a feature name the
// vocabulary lacks, a value beyond the run-time value budget) is skipped and
// reported; the read goes on.
//
// The registry switch HKLM "Software\Kovra" "XmlConstraintDontThrowParseException"
// (DWORD, read only; missing or unreadable reads as 0) turns an invalid
// "context" text from a fault into a context that is skipped.

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/xml/XmlConditionBuilder.h"
#include "modellib/constraintengine/xml/XmlConstraintRecord.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/XmlDom.h"

class ConstraintMetaData;
class IConstraintsIntegratorMkII;
struct XmlReadRecipe;
struct XmlRuleSet;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;

// The limits a document is held to.
struct XmlConstraintLimits {
    static constexpr size_t kDefaultMaximumDocumentBytes = 4u * 1024u * 1024u;
    static constexpr uint32_t kDefaultMaximumDepth = 64;
    static constexpr uint32_t kDefaultMaximumRelationships = 100000;
    // The XML kept with each definition for diagnostics is cut at this length.
    static constexpr int kMaximumXmlDebugLength = 4096;

    size_t maximumDocumentBytes = kDefaultMaximumDocumentBytes;
    uint32_t maximumDepth = kDefaultMaximumDepth;
    uint32_t maximumRelationships = kDefaultMaximumRelationships;
    XmlRuntimeValueBudget runtimeValues;
};

class XmlConstraintParser {
public:
    static constexpr const char16_t* kSwitchKey = u"Software\\Kovra";
    static constexpr const char16_t* kSwitchValue = u"XmlConstraintDontThrowParseException";
    static constexpr const char16_t* kDefaultDocumentName = u"XML constraints";

    // Reads the registry switch.
    XmlConstraintParser(IConstraintsIntegratorMkII& integrator, MediaSizeRangeConditionHandler& rangeHandler,
                        MediaSizeTypeConditionHandler& typeHandler,
                        const CKString& documentName = CKString(kDefaultDocumentName),
                        const XmlConstraintLimits& limits = XmlConstraintLimits());
    // With the switch as the caller read it (ReadInvalidContextIsError).
    XmlConstraintParser(IConstraintsIntegratorMkII& integrator, MediaSizeRangeConditionHandler& rangeHandler,
                        MediaSizeTypeConditionHandler& typeHandler, const CKString& documentName,
                        const XmlConstraintLimits& limits, bool invalidContextIsError);
    ~XmlConstraintParser();
    // Reads the registry switch: whether an invalid "context" text is a
    // fault (what IsInvalidContextAnError answers of a parser made now).
    static bool ReadInvalidContextIsError();
    XmlConstraintParser(const XmlConstraintParser&) = delete;
    XmlConstraintParser& operator=(const XmlConstraintParser&) = delete;

    // True when some relationship was handed over. The version mismatch
    // leaves; every other fault ends the read with false and is kept
    // (GetLastError).
    bool Parse(const ByteBuffer& bytes);
    bool Parse(const void* bytes, size_t length);

    // The fault that ended the last read (null when it ended well).
    const KovraException* GetLastError() const noexcept { return m_pLastError.get(); }
    // One line per relationship skipped: "<document>, line <n>: <why>".
    const std::vector<CKString>& GetSkippedRelationships() const noexcept { return m_aSkipped; }
    uint32_t GetNumberOfRelationshipsHandedOver() const noexcept { return m_uHandedOver; }
    bool IsInvalidContextAnError() const noexcept { return m_bThrowOnInvalidContext; }
    // Some condition read so far is bound to the model's media-size or tray
    // registries (the document's rules then serve that model only).
    bool UsesModelRegistries() const noexcept { return m_bUsesModelRegistries; }
    // The definitions the reads hand over are patterns, never handed to an
    // engine themselves (only their copies are): they share one options
    // object per distinct options and one metadata object.
    void SetHandsOverPatterns() noexcept { m_bPatterns = true; }
    // The same, the patterns added to `rules` in their order in place of
    // being handed to the integrator (which still gets the settings).
    void SetPatternSink(XmlRuleSet& rules) noexcept
    {
        m_bPatterns = true;
        m_pPatternSink = &rules;
    }
    // The bytes of the last read as the process's document cache keeps
    // them (null when it does not keep them).
    const std::shared_ptr<const std::vector<uint8_t>>& GetKeptDocumentBytes() const noexcept
    {
        return m_pKeptBytes;
    }
    // Whether the last read followed what an earlier clean read of the same
    // document found (XmlReadRecipe) instead of walking it; reads of
    // patterns only.
    bool FollowedRecipe() const noexcept { return m_bFollowedRecipe; }

    // The record of the last read, as the rules it read keep it for their
    // debug texts.
    struct ReadRecord {
        std::shared_ptr<const XmlConstraintRecord> record;
    };

    // The steps of the read, in the order they call each other.
    bool WalkDomTreeAndAddConstraints(const XmlRecordNode& root);
    bool CreateConstraintFromInterAttributeRelationshipNode(const XmlRecordNode& relationship, const CKString& type,
                                                            int index, bool isRemoval);
    Condition ReadConditionList(const XmlRecordNode& list, ConstraintMkIIOptions& options, bool isThen,
                                CKString& skipReason);
    SharedPtr<IConditionMkII> ReadUiStateConditionList(const XmlRecordNode& list, ConstraintMkIIOptions& options,
                                                       bool isThen, CKString& skipReason);
    void PopulateConditionBuilder(const XmlRecordNode& list, XmlConditionBuilder& builder);
    void ReadOperationData(const XmlRecordNode& operation, XmlConditionBuilder& builder);
    void ReadValueData(const XmlRecordNode& value, XmlConditionBuilder& builder);
    void ReadAttributeValueData(const XmlRecordNode& attribute, XmlConditionBuilder& builder);
    void ReadStateOperationData(const XmlRecordNode& operation, const CKString& state, XmlConditionBuilder& builder);
    void ReadContexts(const XmlRecordNode& attribute, XmlConditionBuilder& builder, bool forComparedFeature);
    void ReadConditionOptions(const XmlRecordNode& options, XmlConditionBuilder& builder);
    void ReadConstraintOptions(const XmlRecordNode& options, ConstraintMkIIOptions& constraintOptions);

    // The line of a node in its document (0 when unknown).
    static int32_t GetLineOf(const XmlDomNode& node) noexcept;
    // "<document>, line <n>: <detail>" ("<document>: <detail>" without a line).
    CKString DescribeAt(const XmlDomNode& node, const CKString& detail) const;
    CKString DescribeAt(const XmlRecordNode& node, const CKString& detail) const;

private:
    CKString DescribeAtLine(int32_t line, const CKString& detail) const;
    // Whether the vocabulary knows the feature named `name` (a text of the
    // record being read), and which it is; asked of the vocabulary once per
    // distinct name and read.
    bool FindFeature(const CKString& name, FeatureId& feature);
    void ReportSkipped(const XmlRecordNode& relationship, const CKString& reason);

    IConstraintsIntegratorMkII& m_rIntegrator;
    CKString m_sDocumentName;
    XmlConstraintLimits m_oLimits;
    bool m_bThrowOnInvalidContext = true;
    bool m_bUsesModelRegistries = false;
    std::shared_ptr<const std::vector<uint8_t>> m_pKeptBytes;
    bool m_bPatterns = false;
    XmlRuleSet* m_pPatternSink = nullptr;
    // The options and the metadata the patterns share (the first few
    // distinct options met, without a message request). The answer holds
    // until the next call.
    const SharedPtr<ConstraintMkIIOptions>& PatternOptions(const ConstraintMkIIOptions& options);
    // The same for ConstraintMkIIOptions() (what a restriction without
    // options, UI states or another type has).
    const SharedPtr<ConstraintMkIIOptions>& DefaultPatternOptions()
    {
        return m_pDefaultPatternOptions ? m_pDefaultPatternOptions : FirstDefaultPatternOptions();
    }
    const SharedPtr<ConstraintMkIIOptions>& FirstDefaultPatternOptions();
    // What PatternOptions answered last for options it does not keep.
    SharedPtr<ConstraintMkIIOptions> m_pUnkeptPatternOptions;
    SharedPtr<ConstraintMkIIOptions> m_pDefaultPatternOptions;
    // Whether the relationship being read had UI states applied to its options.
    bool m_bAppliedUiStates = false;
    static constexpr size_t kMaximumPatternOptions = 16;
    std::vector<SharedPtr<ConstraintMkIIOptions>> m_patternOptions;
    size_t m_lastPatternOptions = 0;
    SharedPtr<ConstraintMetaData> m_pPatternMetaData;
    // One object per distinct tested feature of the document's conditions,
    // and per distinct options (the first few kinds met, without a
    // preferred value, compared member by member).
    class PatternParts final : public XmlPatternParts {
    public:
        SharedPtr<ConstrainableFeature> Feature(const ConstrainableFeature& feature) override;
        SharedPtr<ConstrainableFeature> FeatureAtJobLevel(const FeatureId& feature) override;
        SharedPtr<ConditionOptions> Options(const ConditionOptions& options) override;
        SharedPtr<ConditionOptions> DefaultOptions() override;
        const SharedPtr<AttributeValue>& OptionValueOf(DataModelIds::tagValueEnum value) override;
        // The shared object equal to the feature (the feature's own when it is the first).
        const SharedPtr<ConstrainableFeature>& Intern(const SharedPtr<ConstrainableFeature>& feature)
        {
            return *m_features.insert(feature).first;
        }

    private:
        static constexpr size_t kMaximumOptions = 16;
        std::set<SharedPtr<ConstrainableFeature>, ConstrainableFeatureSharedLess> m_features;
        std::vector<SharedPtr<ConditionOptions>> m_options;
        size_t m_lastOptions = 0;  // the index of m_options found last
        SharedPtr<ConditionOptions> m_defaultOptions;  // what Options answered for ConditionOptions()
        // The shared objects of FeatureAtJobLevel, by feature number.
        std::unordered_map<int32_t, SharedPtr<ConstrainableFeature>> m_atJobLevel;
        // The entries of m_atJobLevel met last, by feature number modulo
        // their count (the map's entries stay put).
        struct JobLevelSlot {
            int32_t feature = 0;
            const SharedPtr<ConstrainableFeature>* known = nullptr;
        };
        static constexpr uint32_t kJobLevelSlots = 64;
        JobLevelSlot m_jobLevelSlots[kJobLevelSlots];
        // The values of OptionValueOf, by value number (the map's entries
        // stay put), and the one met last.
        std::unordered_map<int32_t, SharedPtr<AttributeValue>> m_optionValues;
        int32_t m_lastValue = 0;
        const SharedPtr<AttributeValue>* m_pLastValue = nullptr;
    };
    PatternParts m_patternParts;
    // The features of the names met in this read, by the address of the
    // record's text (false for a name the vocabulary lacks).
    std::unordered_map<const char16_t*, std::pair<bool, DataModelIds::tagFeatureEnum>> m_featuresByName;
    XmlKeywordValueMemo m_valueMemo;
    // What a relationship-type text asks of its relationship; the type met
    // last in this read is known again by the address of the record's text.
    enum class RelationshipKind { Other, UiStateRestriction, Preference, DefaultRestriction, Synchronization };
    RelationshipKind KindOf(const CKString& type);
    // The options a relationship's type adds (true when it adds some).
    static bool ApplyKind(RelationshipKind kind, ConstraintMkIIOptions& options);
    // The end of a relationship's read: its type's options, the skip for a
    // missing trigger or target, else the rule handed over (true).
    bool FinishRelationship(const XmlRecordNode& relationship, RelationshipKind kind, const Condition& trigger,
                            const Condition& target, ConstraintMkIIOptions& options, bool optionsSet,
                            CKString& skipReason, bool isRemoval);
    // Makes the rule of a relationship that read cleanly and hands it over.
    void HandOverRule(const XmlRecordNode& relationship, const Condition& trigger, const Condition& target,
                      const ConstraintMkIIOptions& options, bool optionsSet, bool isRemoval);
    // Reads the relationships a recipe names; true when some was handed over.
    bool FollowRecipe(const XmlReadRecipe& recipe, const XmlConstraintRecord& record);
    // The recipe a walk of patterns writes while every relationship so far
    // read cleanly in the plain shape (null otherwise).
    std::unique_ptr<XmlReadRecipe> m_pRecipeDraft;
    bool m_bFollowedRecipe = false;
    SharedPtr<const ReadRecord> m_pReadRecord;
    const char16_t* m_pLastTypeText = nullptr;
    RelationshipKind m_eLastTypeKind = RelationshipKind::Other;
    // The builder's operations of the comparison keywords met last in this
    // read, by the address of the record's text (null: none).
    void SetOperation(const CKString& keyword, XmlConditionBuilder& builder);
    struct KnownOperation {
        const char16_t* text = nullptr;
        int32_t row = 0;
    };
    static constexpr size_t kKnownOperations = 4;
    KnownOperation m_knownOperations[kKnownOperations];
    size_t m_nextKnownOperation = 0;
    // The builder of every condition list of the read (reset for each).
    XmlConditionBuilder m_oBuilder;
    // Patterns only: the conditions of the lists read so far that the
    // record groups with equal lists, by group (a later list of the group
    // shares the condition: patterns are only read). Kept for a list that
    // read cleanly, with no UI state and no value made at run time.
    std::vector<Condition> m_listConditions;
    uint32_t m_uHandedOver = 0;
    std::unique_ptr<KovraException> m_pLastError;
    std::vector<CKString> m_aSkipped;
};
