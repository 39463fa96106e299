/*
 * Reads an XML constraint document and turns each relationship in it into a rule: a trigger
 * condition, a target condition and options. Parse first drops what the last read left behind,
 * takes the loaded document from a process-wide cache, and then either walks the tree or follows a
 * recipe that an earlier walk left. Both ways fill one reused condition builder per list and end
 * in HandOverRule, which gives the rule to the integrator or to a pattern sink. A malformed
 * document ends the read with an exception, while a relationship that is well formed but cannot be
 * used is reported and skipped. Several lookups are remembered by the address of the record's
 * text, so they hold for one read only.
 */
#include "modellib/constraintengine/xml/XmlConstraintParser.h"

#include <libxml/tree.h>

#include <new>
#include <utility>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/xml/XmlConstraintRecord.h"
#include "modellib/constraintengine/xml/XmlConstraintVocabulary.h"
#include "modellib/constraintengine/xml/XmlDocumentCache.h"
#include "modellib/constraintengine/xml/XmlReadRecipe.h"
#include "modellib/constraintengine/xml/XmlRuleSetCache.h"
#include "modellib/datamodel/AttributeStringConverter.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/DebugMessageManager.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/core/Number.h"
#include "toolbox/core/PooledAllocation.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/RegistryKey.h"

namespace V = XmlConstraintVocabulary;

// Every fault of a document: the reader operation that found it, the source
// "xmlconstraintparser" and a message naming the document and the line.
#define KOVRA_XML_PARSE_FAILED(node, ...)                                                                        \
    ::KovraExceptionThrow::Throw<ExceptionXMLConstraintFileParseFailed>(                                         \
        &GetExceptionXMLConstraintFileParseFailed, "ExceptionXMLConstraintFileParseFailed",                     \
        u"*Throwing* ExceptionXMLConstraintFileParseFailed: %s", "xmlconstraintparser", __LINE__,               \
        __PRETTY_FUNCTION__, DescribeAt(node, KovraUtilities::formatString(__VA_ARGS__)))

namespace {

constexpr double kRounding = 0.499999;
// Texts from the document are cut to this length in messages.
constexpr int kQuotedTextLength = 64;

// A text of exactly 64 characters is shown whole. One of 65 or more is cut to 64 and gets "...",
// so the result is at most 69 characters with its quotes.
CKString Quoted(const CKString& text)
{
    CKString quoted(u"\"");
    quoted += text.GetLength() > kQuotedTextLength ? text.Left(kQuotedTextLength) + CKString(u"...") : text;
    quoted += CKString(u"\"");
    return quoted;
}

bool Is(const CKString& name, const char16_t* expected) { return name.Compare(expected) == 0; }
// The same for the characters of a record's text (never a zero unit: XML
// holds none).
bool Is(std::u16string_view name, const char16_t* expected) noexcept
{
    // The index outlives the loop because the test after it needs it. A longer name stops at the
    // terminator of `expected`: "trues" against "true" compares 's' with zero at index 4 and
    // fails, so nothing behind the terminator is read.
    size_t i = 0;
    for (; i < name.size(); ++i)
        if (expected[i] != name[i])
            return false;
    // All of `name` matched, so `expected` has to end here as well. Without this test "tru" would
    // pass for "true".
    return expected[i] == 0;
}

// The walk reads the document's record: names, attributes and texts as
// they were found in the tree once.
bool NameIs(const XmlRecordNode& node, const char16_t* expected) noexcept { return node.NameIs(expected); }
const CKString& TextValueOf(const XmlRecordNode& node) noexcept { return node.GetText(); }
// Null means the attribute is absent. Callers depend on that to tell a missing attribute from one
// with an empty value.
const CKString* AttributeOf(const XmlRecordNode& node, const char16_t* name) noexcept
{
    return node.FindAttribute(name);
}
bool HasAttribute(const XmlRecordNode& node, const char16_t* name) noexcept { return node.HasAttribute(name); }

int32_t NumberOf(const CKString& text) { return Number(text, false).GetIntValue(kRounding); }

// Equal limits for what a walk finds of a document's shape (the value
// budget only counts in the lists, which every read reads).
bool SameShapeLimits(const XmlConstraintLimits& a, const XmlConstraintLimits& b) noexcept
{
    // FollowRecipe does not count relationships itself. It relies on a walk under the same limits
    // having got through, so a recipe found under other limits must not be taken.
    return a.maximumDocumentBytes == b.maximumDocumentBytes && a.maximumDepth == b.maximumDepth &&
           a.maximumRelationships == b.maximumRelationships;
}

// A short text of a condition for the definition's origin strings.
CKString Describe(const IConditionMkII* condition)
{
    // A null condition gives an empty text, so the members of a complex condition can be described
    // without a test at each call.
    if (!condition)
        return CKString();
    switch (condition->GetDerivedClassEnum()) {
    // Members are described by recursion and joined with " | ". The separator goes in only when
    // some text is already there, so a leading member with an empty text leaves no stray
    // separator.
    case IConditionMkII::COMPLEX_CONDITION: {
        CKString text;
        for (const SharedPtr<IConditionMkII>& member : static_cast<const ComplexCondition*>(condition)->GetConditions()) {
            if (!text.IsEmpty())
                text += CKString(u" | ");
            text += Describe(member.get());
        }
        return text;
    }
    case IConditionMkII::DISABLE_CONDITION: {
        const DisableCondition* disable = static_cast<const DisableCondition*>(condition);
        CKString text(u"DISABLE( ");
        text += disable->GetConstrainableFeature()->GetFeatureId().GetDumpDisplayString(false);
        text += CKString(u" )");
        return text;
    }
    // Every class that is neither complex nor disable is cast to SimpleCondition without a check.
    // A new kind of condition that does not derive from it needs its own case above.
    default: {
        const SimpleCondition* simple = static_cast<const SimpleCondition*>(condition);
        CKString text = simple->GetConstrainableFeature()->GetFeatureId().GetDumpDisplayString(false);
        text += CKString(u" ");
        text += SimpleCondition::GetDebugDisplayStringForComparisonEnum(simple->GetComparisonEnum());
        // The value is appended only when it has a text, so a comparison without one ends after
        // the operator and has no trailing space.
        const CKString value = condition->GetValueToCompareDumpDisplayString(false);
        if (!value.IsEmpty()) {
            text += CKString(u" ");
            text += value;
        }
        return text;
    }
    }
}

// True only when the registry value can be read and is not zero. A key that does not open and an
// exception on the way both give false.
bool ReadSwitch()
{
    try {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(XmlConstraintParser::kSwitchKey),
                                          plat::KEY_READ))
            return false;
        return key.GetLongValue(CKString(XmlConstraintParser::kSwitchValue), 0) != 0;
    } catch (const KovraException&) {
        // An unreadable key reads as the default.
        return false;
    }
}

}  // namespace

// Reads the registry switch once, when the parser is made. Later changes of the switch do not
// reach an existing parser.
XmlConstraintParser::XmlConstraintParser(IConstraintsIntegratorMkII& integrator,
                                         MediaSizeRangeConditionHandler& rangeHandler,
                                         MediaSizeTypeConditionHandler& typeHandler, const CKString& documentName,
                                         const XmlConstraintLimits& limits)
    : XmlConstraintParser(integrator, rangeHandler, typeHandler, documentName, limits, ReadInvalidContextIsError())
{
}

// The builder is given the address of the run-time value budget inside this object's own
// m_oLimits. What it counts there is what ReadConditionList compares before and after a list, so
// both have to use the same budget object.
XmlConstraintParser::XmlConstraintParser(IConstraintsIntegratorMkII& integrator,
                                         MediaSizeRangeConditionHandler& rangeHandler,
                                         MediaSizeTypeConditionHandler& typeHandler, const CKString& documentName,
                                         const XmlConstraintLimits& limits, bool invalidContextIsError)
    : m_rIntegrator(integrator),
      m_sDocumentName(documentName.IsEmpty() ? CKString(kDefaultDocumentName) : documentName), m_oLimits(limits),
      m_bThrowOnInvalidContext(invalidContextIsError),
      m_oBuilder(integrator, rangeHandler, typeHandler, &m_oLimits.runtimeValues)
{
    // The memo finds values by the address of a text in the record. It stays attached for the
    // parser's life, and Parse empties it before each document.
    m_oBuilder.SetValueMemo(&m_valueMemo);
}

XmlConstraintParser::~XmlConstraintParser() = default;

// The sense is inverted: a switch that is zero, absent or unreadable makes an invalid context a
// fault of the document, and a nonzero one lets such contexts be dropped.
bool XmlConstraintParser::ReadInvalidContextIsError() { return !ReadSwitch(); }

// Gives 0 for a node without a raw libxml2 node. DescribeAtLine takes that as "no line known".
int32_t XmlConstraintParser::GetLineOf(const XmlDomNode& node) noexcept
{
    _xmlNode* raw = node.GetRawNode();
    return raw ? static_cast<int32_t>(xmlGetLineNo(raw)) : 0;
}

namespace {
// A relationship's debug texts, made when first asked for from its
// conditions and its node (and with it the document, which nothing changes
// once it is read).
class RelationshipOrigin : public XmlRuleOrigin {
public:
    // The conditions are held as members, so the texts can still be made after the parser has gone
    // on to other relationships and reused its local conditions.
    RelationshipOrigin(const CKString& file, unsigned line, const Condition& trigger, const Condition& target)
        : XmlRuleOrigin(file, line), m_oTrigger(trigger), m_oTarget(target)
    {
    }

protected:
    // Runs when the texts are asked for, not while the document is read, so a rule whose texts
    // nobody wants costs no formatting.
    std::pair<CKString, CKString> DescribeConditions() const override
    {
        return std::make_pair(Describe(m_oTrigger.GetICondition()), Describe(m_oTarget.GetICondition()));
    }
    static CKString XmlOf(const XmlDomNode& node)
    {
        CKString xml = node.getXml();
        if (xml.GetLength() > XmlConstraintLimits::kMaximumXmlDebugLength)
            xml = xml.Left(XmlConstraintLimits::kMaximumXmlDebugLength);
        return xml;
    }

private:
    Condition m_oTrigger;
    Condition m_oTarget;
};

// The rules of one read name their nodes by their place in the read's
// record, which one shared holder keeps.
class RecordRelationshipOrigin final : public RelationshipOrigin {
public:
    // One per rule read: from the thread's pools.
    KOVRA_POOLED_ALLOCATION

    RecordRelationshipOrigin(const CKString& file, unsigned line, const Condition& trigger, const Condition& target,
                             const SharedPtr<const XmlConstraintParser::ReadRecord>& read, uint32_t index)
        : RelationshipOrigin(file, line, trigger, target), m_pRead(read), m_uIndex(index)
    {
    }

protected:
    // The record node is built again from the record and the index each time. This works because
    // m_pRead keeps the record alive for as long as the origin exists.
    CKString MakeXml() const override { return XmlOf(XmlRecordNode(m_pRead->record.get(), m_uIndex).GetDomNode()); }

private:
    // Holder shared by the origins of one read. The index below means something only together with
    // this record, so the two must be kept as a pair.
    SharedPtr<const XmlConstraintParser::ReadRecord> m_pRead;
    uint32_t m_uIndex;
};

// Made once per rule read: it must fit the thread's pools, not go to the
// general allocator.
static_assert(sizeof(RecordRelationshipOrigin) <= UtilitiesDllPerThreadStorage::kLargestPooledBlockSize);

// A rule of a node outside the read's record.
class NodeRelationshipOrigin final : public RelationshipOrigin {
public:
    // Drawn from the pools like the other origin class, but the size check above covers only that
    // one.
    KOVRA_POOLED_ALLOCATION

    NodeRelationshipOrigin(const CKString& file, unsigned line, const Condition& trigger, const Condition& target,
                           const XmlDomNode& node)
        : RelationshipOrigin(file, line, trigger, target), m_oNode(node)
    {
    }

protected:
    CKString MakeXml() const override { return XmlOf(m_oNode); }

private:
    // The node itself is kept, since there is no place in the read's record by which it could be
    // found again.
    XmlDomNode m_oNode;
};
}  // namespace

CKString XmlConstraintParser::DescribeAt(const XmlDomNode& node, const CKString& detail) const
{
    return DescribeAtLine(GetLineOf(node), detail);
}

// Same text for a record node. With both overloads in place the fault macro accepts either kind of
// node.
CKString XmlConstraintParser::DescribeAt(const XmlRecordNode& node, const CKString& detail) const
{
    return DescribeAtLine(node.GetLine(), detail);
}

CKString XmlConstraintParser::DescribeAtLine(int32_t line, const CKString& detail) const
{
    if (line <= 0)
        return KovraUtilities::formatString(u"%s: %s", m_sDocumentName, detail);
    return KovraUtilities::formatString(u"%s, line %d: %s", m_sDocumentName, line, detail);
}

// Looks a feature name up once per read and remembers the answer, a negative one included. The key
// is the address of the name's characters, so `name` must be a text of the current record. When
// the name is unknown, false is returned and `feature` is left as it was.
bool XmlConstraintParser::FindFeature(const CKString& name, FeatureId& feature)
{
    // A new entry starts as "does not exist". Only a name met for the first time whose id exists
    // is changed to true, so a name met again costs one map lookup whether it is known or not.
    const auto [at, added] = m_featuresByName.try_emplace(name.View().data(), false, DataModelIds::FEATURE_ANY);
    if (added && FeatureId::DoesFeatureIdExist(name))
        at->second = {true, FeatureId(name).GetFeatureEnum()};
    if (!at->second.first)
        return false;
    feature = FeatureId(at->second.second);
    return true;
}

// Skipping is no failure: the line goes to the debug output and into m_aSkipped, and the read goes
// on with the next relationship.
void XmlConstraintParser::ReportSkipped(const XmlRecordNode& relationship, const CKString& reason)
{
    CKString line = DescribeAt(relationship, CKString(u"relationship skipped: ") + reason);
    DebugMessageManager::Output(DebugMessageCategoryHelper::kConstraints, line);
    m_aSkipped.push_back(line);
}

bool XmlConstraintParser::Parse(const ByteBuffer& bytes) { return Parse(bytes.data(), bytes.size()); }

// Returns true when at least one rule was handed over. False therefore has two meanings: the
// document failed, and then m_pLastError is set, or it was read to its end without giving a rule,
// and then m_pLastError stays empty. A version mismatch and lack of memory leave as exceptions.
bool XmlConstraintParser::Parse(const void* bytes, size_t length)
{
    m_pLastError.reset();
    m_aSkipped.clear();
    m_uHandedOver = 0;
    m_pKeptBytes.reset();
    // The lookups cleared from here on are tied to one record, by text address or by list group.
    // Another record may have a different text at the same address, and a leftover entry would
    // then answer for the wrong name. The shared pattern parts and options are not cleared, as
    // they are found by value.
    m_featuresByName.clear();
    m_valueMemo.Clear();
    // List groups are numbers within one record. Group 3 of the next document is another list, so
    // its kept condition must not survive.
    m_listConditions.clear();
    for (KnownOperation& known : m_knownOperations)
        known = KnownOperation();
    m_nextKnownOperation = 0;
    // Clears the one-entry memory of KindOf for the same reason: its key is the address of a text
    // in the old record.
    m_pLastTypeText = nullptr;
    m_eLastTypeKind = RelationshipKind::Other;
    m_pReadRecord = SharedPtr<const ReadRecord>();
    m_pRecipeDraft.reset();
    m_bFollowedRecipe = false;
    try {
        // A node that refers to nothing, for faults found before there is a tree. Their messages
        // carry the document's name but no line.
        const XmlDomNode none;
        // Tested before loading, so a document over the limit is neither parsed nor put in the
        // cache by this call.
        if (length > m_oLimits.maximumDocumentBytes)
            KOVRA_XML_PARSE_FAILED(none, u"the document has %u bytes, more than %u", static_cast<uint32_t>(length),
                                   static_cast<uint32_t>(m_oLimits.maximumDocumentBytes));
        // The loaded tree is shared with every other read of these bytes
        // in the process and only walked here.
        XmlParseError loadError;
        const XmlDocumentCache::Loaded loaded = XmlDocumentCache::ForProcess().Load(bytes, length, loadError);
        if (!loaded.document)
            KOVRA_XML_PARSE_FAILED(none, u"the document does not load: %s", loadError.message);
        // Held in a member so that the bytes stay with the parser after the local `loaded` is
        // gone.
        m_pKeptBytes = loaded.bytes;
        // The walk reads the record made of the tree when it was loaded.
        const std::shared_ptr<const XmlConstraintRecord> record = loaded.record;
        if (record) {
            // One holder for the whole read. Each rule's origin shares it, so the record lives on
            // as long as some rule of it does.
            m_pReadRecord = SharedPtr<const ReadRecord>(new ReadRecord{record});
            // One place per group of equal lists, made at once (a read of
            // patterns keeps a condition per group).
            if (m_bPatterns)
                m_listConditions.resize(record->GetListGroupCount());
        }
        const XmlRecordNode root = record ? record->GetRoot() : XmlRecordNode();
        // The depth was found when the document was loaded, but the limit belongs to this parser.
        // A cached document therefore has to be tested on every read, and before a recipe can be
        // followed.
        if (loaded.depth > m_oLimits.maximumDepth)
            KOVRA_XML_PARSE_FAILED(root, u"elements are nested deeper than %u", m_oLimits.maximumDepth);
        // A read of patterns follows what an earlier walk of the same
        // document under the same limits found of its shape, or leaves that
        // for later reads.
        if (m_bPatterns && record && loaded.recipes) {
            // The limits are compared because a recipe replaces the checks that the walk makes.
            // One found under a larger relationship limit would let through what this read has to
            // refuse.
            const std::shared_ptr<const XmlReadRecipe> recipe =
                loaded.recipes->Find([this](const XmlReadRecipe& kept) { return SameShapeLimits(kept.limits, m_oLimits); });
            if (recipe) {
                m_bFollowedRecipe = true;
                return FollowRecipe(*recipe, *record);
            }
            // The walk fills this draft rule by rule and drops it as soon as a relationship does
            // not fit a recipe. Whether the draft still exists after the walk tells whether it may
            // be kept.
            m_pRecipeDraft = std::make_unique<XmlReadRecipe>();
            m_pRecipeDraft->limits = m_oLimits;
        }
        const bool handedOver = WalkDomTreeAndAddConstraints(root);
        // Reached only when the walk threw nothing, so a recipe stands for a document that passed
        // the walk's checks from the first relationship to the last. A draft left by a throwing
        // walk is dropped when the next Parse starts.
        if (m_pRecipeDraft)
            loaded.recipes->Keep(std::shared_ptr<const XmlReadRecipe>(std::move(m_pRecipeDraft)));
        m_pRecipeDraft.reset();
        return handedOver;
    } catch (const ExceptionXMLConstraintVersionMismatch& e) {
        // A copy is kept as the last error and the exception still goes on to the caller, who can
        // so tell a document of another version from a faulty one.
        m_pLastError.reset(e.Clone());
        throw;
    } catch (const KovraException& e) {
        m_pLastError.reset(e.Clone());
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception, so this handler has to stand before the next one, which
        // would turn lack of memory into a parse failure.
        throw;
    } catch (const std::exception& e) {
        // Other standard exceptions are given the form of a parse failure, so m_pLastError has one
        // kind of content for the message below. No node is known here, hence no line.
        m_pLastError.reset(GetExceptionXMLConstraintFileParseFailed(
            DescribeAt(XmlDomNode(), CKString(e.what())), CKString(u"xmlconstraintparser"), __LINE__,
            CKString(u"XmlConstraintParser::Parse"), KovraException::GetThreadContextStack()));
    }
    // Only the handlers that set m_pLastError and do not rethrow lead here, so the pointer is not
    // null.
    DebugMessageManager::Output(DebugMessageCategoryHelper::kConstraints,
                                CKString(u"Error parsing XML Constraint file!! ") + m_pLastError->GetMessage());
    return false;
}

// Checks the root's version and reads its children in document order. Each rule is handed over as
// soon as its relationship is read, so a fault further down ends the read after earlier rules have
// already gone out.
bool XmlConstraintParser::WalkDomTreeAndAddConstraints(const XmlRecordNode& root)
{
    const CKString* found = AttributeOf(root, V::kVersion);
    if (!found)
        KOVRA_XML_PARSE_FAILED(root, u"the root has no \"version\"");
    const CKString& version = *found;
    // The comparison is one of text, not of numbers: "1.0" is accepted, while "1" and "1.00" are
    // mismatches.
    if (version.Compare(KovraUtilities::formatString(u"%d.%d", 1, 0)) != 0)
        ::KovraExceptionThrow::Throw<ExceptionXMLConstraintVersionMismatch>(
            &GetExceptionXMLConstraintVersionMismatch, "ExceptionXMLConstraintVersionMismatch",
            u"*Throwing* ExceptionXMLConstraintVersionMismatch: %s", "xmlconstraintparser", __LINE__,
            __PRETTY_FUNCTION__, DescribeAt(root, CKString(u"version ") + Quoted(version) + CKString(u" is not \"1.0\"")));
    bool handedOver = false;
    // Counts relationships, not children: a comment does not advance it, and a skipped
    // relationship does.
    int index = 0;
    for (XmlRecordNode child = root.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (NameIs(child, V::kComment))
            continue;
        if (!NameIs(child, V::kRelationship))
            KOVRA_XML_PARSE_FAILED(child, u"%s is no relationship", Quoted(child.getNodeName()));
        // Tested before the relationship is read. With a limit of 3, indexes 0 to 2 pass and the
        // fourth relationship, index 3, is the fault.
        if (static_cast<uint32_t>(index) >= m_oLimits.maximumRelationships)
            KOVRA_XML_PARSE_FAILED(child, u"more than %u relationships", m_oLimits.maximumRelationships);
        // Only the presence of the attribute counts. Its value is not read, so an attribute that
        // is there with an empty value also makes a removal.
        const bool isRemoval = HasAttribute(child, V::kRemoveConstraint);
        const CKString* type = AttributeOf(child, V::kRelationshipType);
        if (!type)
            KOVRA_XML_PARSE_FAILED(child, u"the relationship has no \"relationship-type\"");
        if (CreateConstraintFromInterAttributeRelationshipNode(child, *type, index, isRemoval))
            handedOver = true;
        ++index;
    }
    return handedOver;
}

// A type that matches none of the four names gives Other, which is no fault. FollowRecipe and
// ApplyKind treat it as a restriction that adds no options.
XmlConstraintParser::RelationshipKind XmlConstraintParser::KindOf(const CKString& typeText)
{
    // Equal texts of the record are one string, kept while the read holds
    // the record.
    const std::u16string_view type = typeText.View();
    // The test for null keeps a text without characters from matching the cleared memory, whose
    // address is null as well.
    if (type.data() && type.data() == m_pLastTypeText)
        return m_eLastTypeKind;
    RelationshipKind kind = RelationshipKind::Other;
    if (Is(type, V::kUiStateRestriction))
        kind = RelationshipKind::UiStateRestriction;
    else if (Is(type, V::kPreference))
        kind = RelationshipKind::Preference;
    else if (Is(type, V::kDefaultRestriction))
        kind = RelationshipKind::DefaultRestriction;
    else if (Is(type, V::kSynchronization))
        kind = RelationshipKind::Synchronization;
    // Remembers one type. A run of relationships of the same type costs one pointer comparison
    // each, and a change of type goes through the names again.
    m_pLastTypeText = type.data();
    m_eLastTypeKind = kind;
    return kind;
}

// Collects trigger, target and options from the relationship's children, and on the way notes
// where they lie for a recipe. An unexpected child is a fault, whereas a missing or unusable list
// only makes FinishRelationship skip the relationship.
bool XmlConstraintParser::CreateConstraintFromInterAttributeRelationshipNode(const XmlRecordNode& relationship,
                                                                             const CKString& typeText, int, bool isRemoval)
{
    const RelationshipKind kind = KindOf(typeText);
    Condition trigger;
    Condition target;
    // A UI-state "then" gives a bare disable condition instead of a Condition. It is kept apart
    // until all children are read and then takes the target's place.
    SharedPtr<IConditionMkII> disableTarget;
    ConstraintMkIIOptions options;
    // The first reason a child gives to skip the relationship; the children
    // after it write theirs to `ignored`.
    CKString skipReason;
    CKString ignored;
    // Whether anything of the relationship sets its options.
    bool optionsSet = false;
    // The list readers set this flag when they put UI states into the options. It has to be
    // cleared for each relationship, or the one before would make this one count as having
    // options.
    m_bAppliedUiStates = false;
    // The relationship's place in a recipe being written: its lists, and
    // whether its shape is the plain one.
    XmlReadRecipe::Rule step;
    uint32_t lists[2] = {0, 0};  // "if" and "then" lists met
    // A UI-state restriction is never plain, because FollowRecipe reads each "then" with
    // ReadConditionList and has no step for ReadUiStateConditionList.
    bool plain = m_pRecipeDraft != nullptr && kind != RelationshipKind::UiStateRestriction;
    for (XmlRecordNode child = relationship.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        // Reading a list assigns its reason even when that is empty. If a later child were given
        // the same string, a clean "then" would wipe out the reason that the "if" had left.
        CKString& reason = skipReason.IsEmpty() ? skipReason : ignored;
        if (NameIs(child, V::kIf)) {
            step.trigger = child.GetIndex();
            ++lists[0];
            Condition condition = ReadConditionList(child, options, false, reason);
            if (!condition.IsEmpty()) {
                // The first trigger is taken as it is, and each further one is joined with what is
                // there, so several "if" lists end as one condition. A list that describes no
                // condition leaves the trigger unchanged.
                if (trigger.IsEmpty())
                    trigger = std::move(condition);
                else
                    trigger = Condition(trigger, condition, ComplexConditionOptions());
            }
        } else if (NameIs(child, V::kAlways)) {
            // A recipe's rule has places for one "if", one "then" and one set of options, and none
            // for this element.
            plain = false;
            // "always" has no list to read, so an ordinary condition is made for it. The option
            // makes the condition count as true also where the tested feature is unsupported.
            const Condition condition(ConstrainableFeature(DataModelIds::FEATURE_KDRV_DRIVER_PDL),
                                      DataModelIds::NOT_EQUAL_TO, DataModelIds::VALUE_UNSPECIFIED,
                                      ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED));
            trigger = trigger.IsEmpty() ? condition : Condition(trigger, condition, ComplexConditionOptions());
        } else if (NameIs(child, V::kThen)) {
            step.target = child.GetIndex();
            // A second "then" replaces the target of the first, unlike a second "if", which is
            // joined. The count makes sure that such a relationship does not get into a recipe,
            // which could name only one of them.
            ++lists[1];
            if (kind == RelationshipKind::UiStateRestriction)
                disableTarget = ReadUiStateConditionList(child, options, true, reason);
            else
                target = ReadConditionList(child, options, true, reason);
        } else if (NameIs(child, V::kRelationshipOptions)) {
            // A second options element adds to the options here but ends the plain shape, since
            // step.options can name only one element.
            plain = plain && step.options == XmlConstraintRecord::kNone;
            step.options = child.GetIndex();
            ReadConstraintOptions(child, options);
            optionsSet = true;
        } else if (!NameIs(child, V::kSource) && !NameIs(child, V::kSourceMacro) && !NameIs(child, V::kMetadata) &&
                   !NameIs(child, V::kCodeOrigin)) {
            KOVRA_XML_PARSE_FAILED(child, u"%s is not allowed in a relationship", Quoted(child.getNodeName()));
        }
    }
    // One relationship that does not fit drops the draft for the whole document. A recipe that
    // left it out would make later reads lose the rule without notice. With the draft gone,
    // `plain` starts as false for the relationships that follow.
    if (m_pRecipeDraft) {
        if (plain && lists[0] == 1 && lists[1] == 1) {
            step.relationship = relationship.GetIndex();
            step.kind = static_cast<uint8_t>(kind);
            step.removal = isRemoval;
            // The rule is noted before it is known whether the relationship will be skipped. A
            // read that follows the recipe evaluates the lists again and comes to its own skip
            // reason.
            m_pRecipeDraft->rules.push_back(step);
        } else {
            m_pRecipeDraft.reset();
        }
    }
    if (disableTarget)
        target = Condition(disableTarget);
    return FinishRelationship(relationship, kind, trigger, target, options, optionsSet, skipReason, isRemoval);
}

// Decides whether the relationship becomes a rule. A reason given by a list comes first, then a
// missing trigger, then a missing target: with an unknown feature in the "if" and no "then" at
// all, the unknown feature is what gets reported. Returns true when a rule was handed over.
bool XmlConstraintParser::FinishRelationship(const XmlRecordNode& relationship, RelationshipKind kind,
                                             const Condition& trigger, const Condition& target,
                                             ConstraintMkIIOptions& options, bool optionsSet, CKString& skipReason,
                                             bool isRemoval)
{
    if (ApplyKind(kind, options))
        optionsSet = true;
    // UI states change the options without an options element, so they count as set too. If they
    // did not, a pattern rule would get the default options and lose them.
    optionsSet = optionsSet || m_bAppliedUiStates;
    if (skipReason.IsEmpty() && trigger.IsEmpty())
        skipReason = CKString(u"no \"if\" or \"always\" gives a trigger");
    if (skipReason.IsEmpty() && target.IsEmpty())
        skipReason = CKString(u"no \"then\" gives a target");
    if (!skipReason.IsEmpty()) {
        ReportSkipped(relationship, skipReason);
        return false;
    }
    HandOverRule(relationship, trigger, target, options, optionsSet, isRemoval);
    return true;
}

// Adds the option that a kind stands for and returns whether it added one. UI-state restrictions
// and Other get nothing here, and their `options` stay untouched.
bool XmlConstraintParser::ApplyKind(RelationshipKind kind, ConstraintMkIIOptions& options)
{
    switch (kind) {
    case RelationshipKind::Preference:
        options = options | ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_PREFERENCE);
        return true;
    case RelationshipKind::DefaultRestriction:
        options = options | ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION);
        return true;
    case RelationshipKind::Synchronization:
        options = options | ConstraintMkIIOptions(ConstraintMkIIOptions::CT_INTERATTRIBUTE_SYNCHRONIZATION);
        return true;
    default: return false;
    }
}

// Gives the rules a walk would give, but goes straight to the noted nodes instead of checking
// version, names and counts again. The recipe must therefore come from a walk of this same record,
// because its indexes are places in it.
bool XmlConstraintParser::FollowRecipe(const XmlReadRecipe& recipe, const XmlConstraintRecord& record)
{
    // Each relationship's "if", "then" and options are read in document
    // order, as the walk reads them, with the walk's first skip reason.
    // The options and the reasons serve one relationship after the other:
    // they are made afresh only after a relationship changed them.
    bool handedOver = false;
    // Room for the upper bound: skipped relationships leave some of it unused.
    if (m_pPatternSink)
        m_pPatternSink->rules.reserve(m_pPatternSink->rules.size() + recipe.rules.size());
    ConstraintMkIIOptions options;
    CKString skipReason;
    CKString ignored;
    Condition trigger;
    Condition target;
    for (const XmlReadRecipe::Rule& rule : recipe.rules) {
        m_bAppliedUiStates = false;
        bool optionsSet = false;
        // Whether some list or options of the rule were read (else the
        // skip reason is still empty).
        bool readList = true;
        const XmlRecordNode triggerNode(&record, rule.trigger);
        const XmlRecordNode targetNode(&record, rule.target);
        // The rule's conditions: the lists' own or one kept for an equal list.
        const Condition* triggerCondition = &trigger;
        const Condition* targetCondition = &target;
        // The short way needs the "if" ahead of the "then" and no options element, because then
        // reading in this fixed order is also document order. Other arrangements go through the
        // sorting loop below.
        if (rule.options == XmlConstraintRecord::kNone && rule.trigger < rule.target) {
            // A list equal to one read before gives that list's condition,
            // as ReadConditionList answers first (taken once both lists are
            // read: a read may add to the kept ones).
            const uint32_t triggerGroup = triggerNode.GetListGroup();
            const bool triggerKept =
                triggerGroup < m_listConditions.size() && !m_listConditions[triggerGroup].IsEmpty();
            if (!triggerKept)
                trigger = ReadConditionList(triggerNode, options, false, skipReason);
            // Asked only after the trigger was read. If both lists are in the same group, reading
            // the trigger may just have filled the place, and the target then needs no reading of
            // its own.
            const uint32_t targetGroup = targetNode.GetListGroup();
            const bool targetKept = targetGroup < m_listConditions.size() && !m_listConditions[targetGroup].IsEmpty();
            if (!targetKept)
                target = ReadConditionList(targetNode, options, true, skipReason.IsEmpty() ? skipReason : ignored);
            // Lists that were not read leave the reasons as the rule before
            // left them: empty.
            readList = !triggerKept || !targetKept;
            // A pointer into m_listConditions, good until the vector grows. No list is read
            // between here and the hand-over.
            if (triggerKept)
                triggerCondition = &m_listConditions[triggerGroup];
            if (targetKept)
                targetCondition = &m_listConditions[targetGroup];
        } else {
            // Visits the parts in document order by taking the smallest index not yet passed. With
            // trigger 7, target 4 and options 12 it takes 4 and sets `next` to 5, then takes 7,
            // then 12.
            const uint32_t parts[3] = {rule.trigger, rule.target, rule.options};
            uint32_t next = 0;
            for (int step = 0; step < 3; ++step) {
                // The part after `next` in document order.
                uint32_t at = UINT32_MAX;
                for (uint32_t part : parts)
                    if (part >= next && part < at)
                        at = part;
                // No part is left at or after `next`, so a rule with fewer than three parts ends
                // the loop early.
                if (at == UINT32_MAX)
                    break;
                next = at + 1;
                CKString& reason = skipReason.IsEmpty() ? skipReason : ignored;
                if (at == rule.trigger) {
                    trigger = ReadConditionList(triggerNode, options, false, reason);
                } else if (at == rule.target) {
                    target = ReadConditionList(targetNode, options, true, reason);
                } else {
                    ReadConstraintOptions(XmlRecordNode(&record, at), options);
                    optionsSet = true;
                }
            }
        }
        const XmlRecordNode relationship(&record, rule.relationship);
        const auto kind = static_cast<RelationshipKind>(rule.kind);
        // Nothing has touched the options or the reasons on this way, so they are still fresh for
        // the next rule and need no renewal. Old contents of `trigger` and `target` do no harm, as
        // the next rule assigns them or points at kept conditions instead.
        if (!optionsSet && !m_bAppliedUiStates && kind == RelationshipKind::Other &&
            (!readList || skipReason.IsEmpty()) && !triggerCondition->IsEmpty() && !targetCondition->IsEmpty()) {
            // A restriction without options: what FinishRelationship does
            // for it.
            HandOverRule(relationship, *triggerCondition, *targetCondition, options, false, rule.removal);
            handedOver = true;
            continue;
        }
        if (FinishRelationship(relationship, kind, *triggerCondition, *targetCondition, options, optionsSet, skipReason,
                               rule.removal))
            handedOver = true;
        // FinishRelationship may have added the kind's option or filled the skip reason, and a
        // list may have applied UI states. Without these resets they would pass to the next rule.
        options = ConstraintMkIIOptions();
        skipReason = CKString();
        ignored = CKString();
    }
    return handedOver;
}

// Makes the definition with its debug origin and gives it to exactly one receiver: the pattern
// sink if there is one, otherwise the integrator's removal or definition call. It makes no checks
// of its own, so both conditions must be non-empty when it is called.
void XmlConstraintParser::HandOverRule(const XmlRecordNode& relationship, const Condition& trigger,
                                       const Condition& target, const ConstraintMkIIOptions& options,
                                       bool optionsSet, bool isRemoval)
{
    // The debug texts are made when first asked for: the recipe keeps the
    // conditions and the relationship's node (and with it the document,
    // which nothing changes once it is read).
    const unsigned line = static_cast<unsigned>(relationship.GetLine());
    std::unique_ptr<XmlRuleOrigin> origin;
    // An index is of use only within the record that m_pReadRecord holds. A node from elsewhere
    // gets the origin that keeps the node itself.
    if (m_pReadRecord && relationship.GetRecord() == m_pReadRecord->record.get())
        origin = std::make_unique<RecordRelationshipOrigin>(m_sDocumentName, line, trigger, target, m_pReadRecord,
                                                            relationship.GetIndex());
    else
        origin = std::make_unique<NodeRelationshipOrigin>(m_sDocumentName, line, trigger, target,
                                                          relationship.GetDomNode());
    SharedPtr<ConstraintMkIIDefinition> definition;
    if (m_bPatterns) {
        // Made at the first pattern rule and then shared by the later ones of this parser.
        if (!m_pPatternMetaData)
            m_pPatternMetaData = SharedPtr<ConstraintMetaData>(new ConstraintMetaData());
        // The set of options is searched only when something set them. Rules without options take
        // the shared default object directly.
        definition = ConstraintMkIIDefinition::MakePattern(
            trigger, target, optionsSet ? PatternOptions(options) : DefaultPatternOptions(), m_pPatternMetaData,
            std::move(origin), !isRemoval);
    } else {
        // Outside pattern reads each rule gets a definition of its own, and origin and XML mark
        // are set afterwards. A removal is not marked, which matches the last argument of the
        // pattern call above.
        definition = SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(trigger, target, options));
        definition->SetXmlDebugOrigin(std::move(origin));
        if (!isRemoval)
            definition->SetIsXmlConstraint();
    }
    // The sink takes rules and removals in one list, in document order, with the flag telling them
    // apart.
    if (m_pPatternSink)
        m_pPatternSink->rules.push_back(XmlRuleSet::Rule{std::move(definition), isRemoval});
    else if (isRemoval)
        m_rIntegrator.AddConstraintRemoval(definition);
    else
        m_rIntegrator.AddConstraintDefinition(definition);
    // Removals are counted as well, skipped relationships are not.
    ++m_uHandedOver;
}

namespace {

// Equal options, their priority's presence included (which == leaves out).
bool SameConstraintOptions(const ConstraintMkIIOptions& a, const ConstraintMkIIOptions& b)
{
    return a == b && a.IsPrioritySpecified() == b.IsPrioritySpecified() && a.GetPriority() == b.GetPriority();
}

}  // namespace

// If the list of kept options was already full, the object made here is not found in it and is not
// remembered as the default. The reference returned is valid for this rule all the same.
const SharedPtr<ConstraintMkIIOptions>& XmlConstraintParser::FirstDefaultPatternOptions()
{
    const SharedPtr<ConstraintMkIIOptions>& made = PatternOptions(ConstraintMkIIOptions());
    // Kept with the read's options: every later rule with these options
    // gets it from PatternOptions too.
    for (const SharedPtr<ConstraintMkIIOptions>& kept : m_patternOptions)
        if (kept.get() == made.get())
            m_pDefaultPatternOptions = made;
    return made;
}

// Gives one shared object for equal options. What is returned is a reference to a slot, either in
// the vector, which may grow, or in m_pUnkeptPatternOptions, which is overwritten, so it should be
// used or copied before the next call.
const SharedPtr<ConstraintMkIIOptions>& XmlConstraintParser::PatternOptions(const ConstraintMkIIOptions& options)
{
    // Options that carry a message request are not compared or shared: each rule gets an object of
    // its own.
    if (options.GetConstraintMsgRequest())
        return m_pUnkeptPatternOptions = SharedPtr<ConstraintMkIIOptions>(new ConstraintMkIIOptions(options));
    // The last hit is tried first and the loop below passes over it, so a run of rules with equal
    // options costs one comparison each.
    if (m_lastPatternOptions < m_patternOptions.size() &&
        SameConstraintOptions(*m_patternOptions[m_lastPatternOptions], options))
        return m_patternOptions[m_lastPatternOptions];
    for (size_t i = 0; i < m_patternOptions.size(); ++i) {
        if (i != m_lastPatternOptions && SameConstraintOptions(*m_patternOptions[i], options)) {
            m_lastPatternOptions = i;
            return m_patternOptions[i];
        }
    }
    SharedPtr<ConstraintMkIIOptions> made(new ConstraintMkIIOptions(options));
    // The cap bounds the search for every later rule. Once it is reached, new options still work
    // but are made anew each time instead of being shared.
    if (m_patternOptions.size() < kMaximumPatternOptions) {
        m_lastPatternOptions = m_patternOptions.size();
        return m_patternOptions.emplace_back(std::move(made));
    }
    return m_pUnkeptPatternOptions = std::move(made);
}

// Turns one "if" or "then" list into a condition, or into an empty one if the list describes none.
// In pattern reads the condition is kept for equal lists, but only when making it left no trace
// elsewhere: no skip reason, no UI states and no value made at run time.
Condition XmlConstraintParser::ReadConditionList(const XmlRecordNode& list, ConstraintMkIIOptions& options, bool isThen,
                                                 CKString& skipReason)
{
    // A list equal to one read before gives that list's condition.
    const uint32_t group = m_bPatterns ? list.GetListGroup() : XmlConstraintRecord::kNone;
    // Returns without touching `options` or `skipReason`. That is right because a list that would
    // have changed either of them is never kept.
    if (group < m_listConditions.size() && !m_listConditions[group].IsEmpty())
        return m_listConditions[group];
    // Compared again after the list is read. If the count went from 4 to 5, the list made a value,
    // and an equal list must go through the lookup again so that the budget stays correct.
    const uint32_t madeBefore = m_oLimits.runtimeValues.made;
    XmlConditionBuilder& builder = m_oBuilder;
    // One builder serves all lists, so whatever the last one set would otherwise show up in this
    // condition.
    builder.Reset();
    PopulateConditionBuilder(list, builder);
    bool shared = false;
    Condition condition = builder.CreateCondition(m_patternParts, shared);
    bool keep = group != XmlConstraintRecord::kNone;
    if (!condition.IsEmpty()) {
        // The builder did not take the feature from the shared parts, so it is replaced by the
        // shared one here. For a condition that is no SimpleCondition the cast gives null and
        // nothing is replaced.
        if (!shared) {
            if (auto* simple = dynamic_cast<SimpleCondition*>(condition.GetICondition()))
                simple->ShareConstrainableFeature(m_patternParts.Intern(simple->GetConstrainableFeature()));
        }
        // These three kinds mark the read as using the model's registries and are built again for
        // every list, even for one equal to a list already read.
        switch (condition.GetICondition()->GetDerivedClassEnum()) {
        case IConditionMkII::MEDIA_SIZE_RANGE_CONDITION:
        case IConditionMkII::MEDIA_SIZE_TYPE_CONDITION:
        case IConditionMkII::TRAY_TYPE_CONDITION:
            m_bUsesModelRegistries = true;
            keep = false;
            break;
        default: break;
        }
    }
    // Only a "then" list passes its UI states on. In an "if" list they change no options, but they
    // still keep the condition from being stored below.
    if (isThen && builder.HasUiStates()) {
        builder.ApplyUiStatesToOptions(options);
        m_bAppliedUiStates = true;
    }
    skipReason = builder.GetSkipReason();
    if (keep && !condition.IsEmpty() && skipReason.IsEmpty() && !builder.HasUiStates() &&
        m_oLimits.runtimeValues.made == madeBefore) {
        // Growing the vector can move the conditions in it, so pointers and references to kept
        // ones do not outlast a call of this method.
        if (group >= m_listConditions.size())
            m_listConditions.resize(group + 1);
        m_listConditions[group] = condition;
    }
    return condition;
}

SharedPtr<ConstrainableFeature> XmlConstraintParser::PatternParts::Feature(const ConstrainableFeature& feature)
{
    return Intern(SharedPtr<ConstrainableFeature>(new ConstrainableFeature(feature)));
}

// Looks in a small table of slots first and in the map only when the slot holds another feature.
// Features whose numbers differ by a multiple of kJobLevelSlots share a slot and push each other
// out. That costs a map lookup but never a second object, because the map keeps them all.
SharedPtr<ConstrainableFeature> XmlConstraintParser::PatternParts::FeatureAtJobLevel(const FeatureId& feature)
{
    const int32_t number = static_cast<int32_t>(feature.GetFeatureEnum());
    // The cast to unsigned comes before the remainder, so a negative number also gives a valid
    // slot.
    JobLevelSlot& slot = m_jobLevelSlots[static_cast<uint32_t>(number) % kJobLevelSlots];
    if (slot.known && slot.feature == number)
        return *slot.known;
    SharedPtr<ConstrainableFeature>& known = m_atJobLevel[number];
    if (!known)
        known = Feature(ConstrainableFeature(feature));
    // The slot stores the address of the map's element. m_atJobLevel must therefore be a container
    // whose elements stay in place when others are added.
    slot = {number, &known};
    return known;
}

// Remembers the value asked for last and otherwise goes to the map. Both m_pLastValue and the
// returned reference point at the map's element, so that element must not move when the map grows.
const SharedPtr<AttributeValue>& XmlConstraintParser::PatternParts::OptionValueOf(DataModelIds::tagValueEnum value)
{
    const int32_t number = static_cast<int32_t>(value);
    if (m_pLastValue && m_lastValue == number)
        return *m_pLastValue;
    SharedPtr<AttributeValue>& known = m_optionValues[number];
    if (!known)
        known = SharedPtr<AttributeValue>(new OptionValue(ValueId(value)));
    m_lastValue = number;
    m_pLastValue = &known;
    return known;
}

namespace {

// Two optional parts are the same when both are absent or when both are there with equal contents.
// If only one is there, they differ.
template <class T>
bool SameMember(const SharedPtr<T>& a, const SharedPtr<T>& b)
{
    return a ? b && *a == *b : !b;
}

}  // namespace

namespace {

// Compares six parts and leaves out the preferred alternate value. Options that have one must not
// get here, or two with different values would pass as equal.
bool SameOptions(const ConditionOptions& a, const ConditionOptions& b)
{
    return SameMember(a.GetTreatmentOfUnspecified(), b.GetTreatmentOfUnspecified()) &&
           SameMember(a.GetTreatmentOfUnspecifiedInSpecialPages(), b.GetTreatmentOfUnspecifiedInSpecialPages()) &&
           SameMember(a.GetTreatmentOfUnsupportedFeature(), b.GetTreatmentOfUnsupportedFeature()) &&
           SameMember(a.GetTreatmentIfOnlyInvolvesUnsupportedValues(), b.GetTreatmentIfOnlyInvolvesUnsupportedValues()) &&
           SameMember(a.GetFeatureRelationBehavior(), b.GetFeatureRelationBehavior()) &&
           SameMember(a.GetTreatmentMixedSizeValueEnum(), b.GetTreatmentMixedSizeValueEnum());
}

}  // namespace

// Held in its own member, so the default stays shared even when the list of kept options is full.
SharedPtr<ConditionOptions> XmlConstraintParser::PatternParts::DefaultOptions()
{
    if (!m_defaultOptions)
        m_defaultOptions = Options(ConditionOptions());
    return m_defaultOptions;
}

SharedPtr<ConditionOptions> XmlConstraintParser::PatternParts::Options(const ConditionOptions& options)
{
    // SameOptions does not look at the alternate value, so such options always get a copy of their
    // own and are never kept.
    if (options.GetPreferredAlternateValue())
        return SharedPtr<ConditionOptions>(options.Clone());
    // The kept options differ from each other, so at most one is equal:
    // the one found last is tried first.
    if (m_lastOptions < m_options.size() && SameOptions(*m_options[m_lastOptions], options))
        return m_options[m_lastOptions];
    for (size_t i = 0; i < m_options.size(); ++i) {
        if (i != m_lastOptions && SameOptions(*m_options[i], options)) {
            m_lastOptions = i;
            return m_options[i];
        }
    }
    // A copy is needed because the argument may be the builder's own options, which Reset changes
    // before the next list.
    SharedPtr<ConditionOptions> made(options.Clone());
    if (m_options.size() < kMaximumOptions) {
        m_lastOptions = m_options.size();
        m_options.push_back(made);
    }
    return made;
}

// Always gives a condition, even for a list that tests nothing, so a missing target is not what
// gets such a relationship skipped. For a "then" the options count as set whether or not the list
// named a UI state, unlike in ReadConditionList.
SharedPtr<IConditionMkII> XmlConstraintParser::ReadUiStateConditionList(const XmlRecordNode& list,
                                                                        ConstraintMkIIOptions& options, bool isThen,
                                                                        CKString& skipReason)
{
    XmlConditionBuilder& builder = m_oBuilder;
    builder.Reset();
    PopulateConditionBuilder(list, builder);
    SharedPtr<IConditionMkII> condition = builder.CreateDisableCondition();
    if (isThen) {
        builder.ApplyUiStatesToOptions(options);
        m_bAppliedUiStates = true;
    }
    skipReason = builder.GetSkipReason();
    return condition;
}

// Passes the children of a list to the builder in document order. The builder must have been reset
// before. Names and operations that the vocabulary does not know end in a fault or a skip reason,
// depending on the element.
void XmlConstraintParser::PopulateConditionBuilder(const XmlRecordNode& list, XmlConditionBuilder& builder)
{
    for (XmlRecordNode child = list.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (NameIs(child, V::kAttribute)) {
            const CKString* found = AttributeOf(child, V::kAttributeName);
            if (!found)
                KOVRA_XML_PARSE_FAILED(child, u"the attribute has no \"attribute-name\"");
            const CKString& featureName = *found;
            FeatureId feature;
            if (FindFeature(featureName, feature)) {
                builder.SetFeature(feature);
                ReadContexts(child, builder, false);
            } else {
                // An unknown feature does not fail the document. The builder still gets a feature
                // to work with, the contexts are left unread, and the skip reason makes sure that
                // no rule comes of it.
                builder.SetFeature(FeatureId(DataModelIds::FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT));
                builder.SetSkipReason(CKString(u"unknown attribute-name ") + Quoted(featureName));
            }
        } else if (NameIs(child, V::kOperation)) {
            // "test-value" is asked for first, so an operation that has both attributes is read as
            // a comparison. One with neither is passed over without a fault.
            if (const CKString* keyword = AttributeOf(child, V::kTestValue)) {
                SetOperation(*keyword, builder);
                ReadOperationData(child, builder);
            } else if (const CKString* state = AttributeOf(child, V::kTestUiState)) {
                ReadStateOperationData(child, *state, builder);
            }
        } else if (NameIs(child, V::kConditionOptions)) {
            ReadConditionOptions(child, builder);
        } else {
            KOVRA_XML_PARSE_FAILED(child, u"%s is not allowed in a condition list", Quoted(child.getNodeName()));
        }
    }
}

// Remembers the rows of the last few keywords in a small ring, so that a keyword met again is set
// by row and the builder need not compare it with its table.
void XmlConstraintParser::SetOperation(const CKString& keyword, XmlConditionBuilder& builder)
{
    // Equal texts of the record are one string, kept while the read holds
    // the record: a keyword met before is known by its characters' address.
    const char16_t* text = keyword.View().data();
    for (const KnownOperation& known : m_knownOperations) {
        // The address is tested for null first, so a keyword without characters never matches an
        // entry and goes to the builder.
        if (text && known.text == text) {
            builder.SetOperationRow(known.row);
            return;
        }
    }
    builder.SetOperation(keyword);
    // Writes over the oldest entry. After the last place the index returns to 0, so the ring never
    // holds more than kKnownOperations keywords.
    m_knownOperations[m_nextKnownOperation] = {text, builder.GetOperationRow()};
    m_nextKnownOperation = (m_nextKnownOperation + 1) % kKnownOperations;
}

// Each child adds to the same builder, so several keyword values in one operation are collected
// together. Comments are allowed here and passed over.
void XmlConstraintParser::ReadOperationData(const XmlRecordNode& operation, XmlConditionBuilder& builder)
{
    for (XmlRecordNode child = operation.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (NameIs(child, V::kValue))
            ReadValueData(child, builder);
        else if (NameIs(child, V::kAttribute))
            ReadAttributeValueData(child, builder);
        else if (!NameIs(child, V::kComment))
            KOVRA_XML_PARSE_FAILED(child, u"%s is not allowed in an operation", Quoted(child.getNodeName()));
    }
}

// The "syntax" attribute decides how the text or the children are read and which setter of the
// builder gets the result. A syntax that is not known is a fault, not a skip.
void XmlConstraintParser::ReadValueData(const XmlRecordNode& value, XmlConditionBuilder& builder)
{
    const CKString* syntaxText = AttributeOf(value, V::kSyntax);
    if (!syntaxText)
        KOVRA_XML_PARSE_FAILED(value, u"the value has no \"syntax\"");
    const std::u16string_view syntax = value.AttributeView(V::kSyntax);
    const CKString& text = TextValueOf(value);
    if (Is(syntax, V::kKeyword)) {
        // The builder knows neither document nor line. Its other exceptions are caught and thrown
        // again as a parse failure that names the keyword and the place.
        try {
            builder.AddKeywordValue(text);
        } catch (const ExceptionXMLConstraintFileParseFailed&) {
            // A parse failure passes on unchanged, so its message is not wrapped in a second one.
            throw;
        } catch (const KovraException& e) {
            KOVRA_XML_PARSE_FAILED(value, u"keyword %s: %s", Quoted(text), e.GetMessage());
        }
    } else if (Is(syntax, V::kInteger)) {
        builder.SetIntegerValue(NumberOf(text));
    } else if (Is(syntax, V::kText)) {
        builder.SetTextValue(text);
    } else if (Is(syntax, V::kBoolean)) {
        // Only the two words are accepted. A text such as "1" or an empty one is a fault and is
        // not taken as false.
        if (Is(text, V::kTrue))
            builder.SetBooleanValue(true);
        else if (Is(text, V::kFalse))
            builder.SetBooleanValue(false);
        else
            KOVRA_XML_PARSE_FAILED(value, u"boolean %s is neither \"true\" nor \"false\"", Quoted(text));
    } else if (Is(syntax, V::kDimension)) {
        // The number is read as hundredths of a millimetre and kept as a double without rounding:
        // 21000 is 210 mm.
        builder.SetDimensionValue(Dimension(Number(text, false).GetDoubleValue(), Dimension::UNITS_100THS_OF_MMS));
    } else if (Is(syntax, V::kRangeOfInteger)) {
        // A bound that is missing stays 0, so a range with only an upper bound of 5 becomes 0 to
        // 5. The order of the two bounds is not checked here.
        int32_t lower = 0;
        int32_t upper = 0;
        for (XmlRecordNode child = value.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
            if (NameIs(child, V::kLowerBound))
                lower = NumberOf(TextValueOf(child));
            else if (NameIs(child, V::kUpperBound))
                upper = NumberOf(TextValueOf(child));
            else
                KOVRA_XML_PARSE_FAILED(child, u"%s is not allowed in a range", Quoted(child.getNodeName()));
        }
        builder.SetRangeValue(RangeOfInteger(lower, upper));
    } else if (Is(syntax, V::kPageSizeType)) {
        DataModelIds::PageSizeTypeEnum type;
        // `type` has no value until the call succeeds. The throw on failure keeps it from being
        // used unset.
        if (!DataModelIds::GetPageSizeTypeFromKeyword(text.View(), type))
            KOVRA_XML_PARSE_FAILED(value, u"unknown page-size type %s", Quoted(text));
        builder.AddPageSizeType(type);
    } else if (Is(syntax, V::kMediaSizeRange)) {
        // First index: 0 for x and 1 for y. Second index: 0 for the lower and 1 for the upper
        // bound. An x axis of 100 to 200 with no y axis gives {100, 200} and {0, 0}.
        int32_t bounds[2][2] = {{0, 0}, {0, 0}};
        for (XmlRecordNode axis = value.getFirstChild(); axis.isValid(); axis = axis.getNextSibling()) {
            // Set by the two branches that accept a name. The third one throws, so the inner loop
            // never sees it without a value.
            int which;
            if (NameIs(axis, V::kXDimension))
                which = 0;
            else if (NameIs(axis, V::kYDimension))
                which = 1;
            else
                KOVRA_XML_PARSE_FAILED(axis, u"%s is not allowed in a media-size range", Quoted(axis.getNodeName()));
            for (XmlRecordNode bound = axis.getFirstChild(); bound.isValid(); bound = bound.getNextSibling()) {
                if (NameIs(bound, V::kLowerBound))
                    bounds[which][0] = NumberOf(TextValueOf(bound));
                else if (NameIs(bound, V::kUpperBound))
                    bounds[which][1] = NumberOf(TextValueOf(bound));
                else
                    KOVRA_XML_PARSE_FAILED(bound, u"%s is not allowed in a dimension range", Quoted(bound.getNodeName()));
            }
        }
        builder.SetMediaSizeRanges(RangeOfInteger(bounds[0][0], bounds[0][1]), RangeOfInteger(bounds[1][0], bounds[1][1]));
    } else {
        KOVRA_XML_PARSE_FAILED(value, u"unknown syntax %s", Quoted(*syntaxText));
    }
}

// Reads the feature on the right side of a comparison between two features. It works like the
// tested feature in PopulateConditionBuilder, but its contexts go to the builder's separate list
// of compared contexts.
void XmlConstraintParser::ReadAttributeValueData(const XmlRecordNode& attribute, XmlConditionBuilder& builder)
{
    const CKString* found = AttributeOf(attribute, V::kAttributeName);
    if (!found)
        KOVRA_XML_PARSE_FAILED(attribute, u"the compared attribute has no \"attribute-name\"");
    const CKString& name = *found;
    FeatureId feature;
    if (FindFeature(name, feature)) {
        builder.SetComparedFeature(feature);
        ReadContexts(attribute, builder, true);
    } else {
        // Same treatment as for an unknown tested feature: the builder gets some feature, and the
        // skip reason keeps the relationship from becoming a rule.
        builder.SetComparedFeature(FeatureId(DataModelIds::FEATURE_KDRV_PERSONAL_SAVED_AND_PRINT));
        builder.SetSkipReason(CKString(u"unknown compared attribute-name ") + Quoted(name));
    }
}

void XmlConstraintParser::ReadStateOperationData(const XmlRecordNode& operation, const CKString& state,
                                                 XmlConditionBuilder& builder)
{
    // This state stands for itself: its own keyword is recorded and the element's children are not
    // looked at.
    if (Is(state, V::kNotRestricted)) {
        builder.AddUiState(state);
        return;
    }
    if (!Is(state, V::kRestricted))
        KOVRA_XML_PARSE_FAILED(operation, u"unknown test-ui-state %s", Quoted(state));
    // "restricted" is not recorded itself, only the states listed below it. With no children the
    // builder holds no UI state, and HasUiStates stays false.
    for (XmlRecordNode child = operation.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (!NameIs(child, V::kUiState))
            KOVRA_XML_PARSE_FAILED(child, u"%s is not allowed in a restricted operation", Quoted(child.getNodeName()));
        builder.AddUiState(TextValueOf(child));
    }
}

// Reads only the context children and passes over others, because the same element may be read for
// either side of a comparison. `forComparedFeature` chooses the list that gets them.
void XmlConstraintParser::ReadContexts(const XmlRecordNode& attribute, XmlConditionBuilder& builder,
                                       bool forComparedFeature)
{
    for (XmlRecordNode child = attribute.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
        if (!NameIs(child, V::kContext))
            continue;
        const CKString& text = TextValueOf(child);
        FeatureIdWithContext context;
        if (!AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(text, context)) {
            // The registry switch decides here. When invalid contexts are no error, this one is
            // dropped and the condition is made with the contexts that remain.
            if (m_bThrowOnInvalidContext)
                KOVRA_XML_PARSE_FAILED(child, u"invalid context %s", Quoted(text));
            continue;
        }
        if (forComparedFeature)
            builder.AddComparedContext(context);
        else
            builder.AddContext(context);
    }
}

// Takes up to four independent attributes. An absent one changes nothing, and a value outside the
// vocabulary is a fault. If a list has several such elements, the setting made first stays, as the
// builder lets the options it already holds win.
void XmlConstraintParser::ReadConditionOptions(const XmlRecordNode& options, XmlConditionBuilder& builder)
{
    if (const CKString* found = AttributeOf(options, V::kAbsentPageLevelAttributeResolution)) {
        const CKString& value = *found;
        // This attribute has a single accepted value, so its absence is the only way to ask for
        // the other behaviour.
        if (!Is(value, V::kDoNotResolveToJobLevel))
            KOVRA_XML_PARSE_FAILED(options, u"absent-page-level-attribute-resolution %s", Quoted(value));
        builder.AddConditionOptions(ConditionOptions(ConditionOptions::USE_UNSPECIFIED));
    }
    if (const CKString* found = AttributeOf(options, V::kUnsupportedAttributeEvaluation)) {
        const CKString& value = *found;
        if (Is(value, V::kEvaluateAsTrue))
            builder.AddConditionOptions(ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED));
        else if (Is(value, V::kEvaluateAsFalse))
            builder.AddConditionOptions(ConditionOptions(ConditionOptions::CONDITION_FALSE_IF_FEATURE_UNSUPPORTED));
        else
            KOVRA_XML_PARSE_FAILED(options, u"condition-evaluation-for-unsupported-attribute %s", Quoted(value));
    }
    if (const CKString* found = AttributeOf(options, V::kNoSupportedValuesEvaluation)) {
        const CKString& value = *found;
        if (Is(value, V::kEvaluateAsTrue))
            builder.AddConditionOptions(ConditionOptions(ConditionOptions::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED));
        else if (Is(value, V::kEvaluateAsFalse))
            builder.AddConditionOptions(ConditionOptions(ConditionOptions::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED));
        else
            KOVRA_XML_PARSE_FAILED(options, u"condition-evaluation-for-no-supported-values %s", Quoted(value));
    }
    if (const CKString* found = AttributeOf(options, V::kInterAttributeTestResolution)) {
        const CKString& value = *found;
        if (Is(value, V::kPreferResolveLeftAttribute))
            builder.AddConditionOptions(ConditionOptions(ConditionOptions::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE));
        else if (Is(value, V::kOnlyResolveLeftAttribute))
            builder.AddConditionOptions(ConditionOptions(ConditionOptions::FEATURE_RELATION_ONLY_SET_LEFT_FEATURE));
        else
            KOVRA_XML_PARSE_FAILED(options, u"inter-attribute-test-resolution %s", Quoted(value));
    }
}

// Adds each attribute that is present to the options passed in, so what earlier children of the
// relationship set is combined with it and not thrown away. The caller has to note that options
// were set, even when the element has no attributes.
void XmlConstraintParser::ReadConstraintOptions(const XmlRecordNode& options, ConstraintMkIIOptions& constraintOptions)
{
    if (const CKString* found = AttributeOf(options, V::kCapabilityRemoval)) {
        const CKString& value = *found;
        if (!Is(value, V::kPrevent))
            KOVRA_XML_PARSE_FAILED(options, u"capability-removal %s", Quoted(value));
        constraintOptions = constraintOptions | ConstraintMkIIOptions(ConstraintMkIIOptions::CRE_PREVENT_CAPABILITY_REMOVAL);
    }
    if (const CKString* found = AttributeOf(options, V::kRollback)) {
        const CKString& value = *found;
        if (!Is(value, V::kPrevent))
            KOVRA_XML_PARSE_FAILED(options, u"rollback %s", Quoted(value));
        constraintOptions = constraintOptions | ConstraintMkIIOptions(ConstraintMkIIOptions::RB_PREVENT_ROLLBACK);
    }
    if (const CKString* found = AttributeOf(options, V::kPriority)) {
        const CKString& value = *found;
        // Left unset on purpose of the chain below: each accepted word assigns it and any other
        // word throws before it is used.
        DataModelIds::ObserverPriorityEnum priority;
        if (Is(value, V::kFeatureSyncHigh))
            priority = DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC_HIGH;
        else if (Is(value, V::kFeatureSync))
            priority = DataModelIds::OBSERVER_PRIORITY_FEATURE_SYNC;
        else if (Is(value, V::kPrivileged))
            priority = DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED;
        else if (Is(value, V::kLow))
            priority = DataModelIds::OBSERVER_PRIORITY_CONSTRAINTS_LOW;
        else
            KOVRA_XML_PARSE_FAILED(options, u"priority %s", Quoted(value));
        constraintOptions = constraintOptions | ConstraintMkIIOptions(priority);
    }
    if (const CKString* found = AttributeOf(options, V::kDebug)) {
        const CKString& value = *found;
        if (!Is(value, V::kAssertOnExecute))
            KOVRA_XML_PARSE_FAILED(options, u"debug %s", Quoted(value));
        constraintOptions = constraintOptions | ConstraintMkIIOptions(ConstraintMkIIOptions::CDBG_CONSTRAINT_DEBUG_TEST);
    }
    // The cast selects the constructor for an unsigned message number, while the other
    // constructors used here take enums. A negative number wraps round, so -1 becomes 4294967295.
    if (const CKString* value = AttributeOf(options, V::kInfoMsg))
        constraintOptions = constraintOptions | ConstraintMkIIOptions(static_cast<unsigned int>(NumberOf(*value)));
}
