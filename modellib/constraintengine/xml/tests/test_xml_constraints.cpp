// The XML constraint reader: documents written here, read into a recording
// integrator.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <libxml/tree.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "modellib/constraintengine/IConstraintsIntegratorMkII.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIDefinition.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"
#include "modellib/constraintengine/xml/XmlConstraintRecord.h"
#include "modellib/constraintengine/xml/XmlConstraintServices.h"
#include "modellib/constraintengine/xml/XmlDocumentCache.h"
#include "modellib/constraintengine/xml/XmlRuleSetCache.h"
#include "modellib/datamodel/CpssSyntax.h"
#include "modellib/datamodel/ValueId.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/persist/RegistryKey.h"

using namespace DataModelIds;
using OPT = ConstraintMkIIOptions;

namespace {

// Stands in for an engine: it keeps the definitions the reader hands over, additions and removals
// in two separate lists, each in order of arrival. Nothing empties the lists between imports, so a
// test that imports twice either clears them or looks at back(). The SharedPtr elements keep a
// definition alive, so a reference to one stays good when the vector grows.
class RecordingIntegrator : public IConstraintsIntegratorMkII {
public:
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& d) override { added.push_back(d); }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& d) override { removed.push_back(d); }
    // Settings are dropped, since the tests judge a read by its definitions, its skipped lines and
    // its fault alone.
    void RegisterSetting(const SharedPtr<SettingIdWithContext>&) override {}
    std::vector<SharedPtr<ConstraintMkIIDefinition>> added;
    std::vector<SharedPtr<ConstraintMkIIDefinition>> removed;
};

// The length comes from size(), so the string's closing zero is not part of the document. An empty
// string gives a buffer of length 0, which the reader treats as its own case and not as a fault.
ByteBuffer Bytes(const std::string& text)
{
    return ByteBuffer(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string Document(const std::string& relationships)
{
    return "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"1.0\">\n" + relationships +
           "</inter-attribute-relationships>\n";
}

// Gives the inside of an "if" or a "then" list: the tested feature and one operation with a
// keyword value per entry. An empty list of values leaves an operation without children, the form
// used with "present". The texts go in unescaped, so a caller must pass text that is already valid
// inside XML.
std::string Keyword(const std::string& feature, const std::string& test, std::initializer_list<const char*> values)
{
    std::string text = "<attribute attribute-name=\"" + feature + "\"/><operation test-value=\"" + test + "\">";
    for (const char* v : values)
        text += std::string("<value syntax=\"keyword\">") + v + "</value>";
    return text + "</operation>";
}

// `extra` is put straight after the type attribute, so it must bring its own leading space, as in
// " remove-constraint=\"\"". The body must hold no line break if the one-line-per-relationship
// numbering of Document() is to stay true.
std::string Relationship(const std::string& type, const std::string& body, const std::string& extra = "")
{
    return "<inter-attribute-relationship relationship-type=\"" + type + "\"" + extra + ">" + body +
           "</inter-attribute-relationship>\n";
}

// The worked rule, from which most documents here are built: if media-type is transparency, then
// sides is one-sided. The parts are also used singly, in other orders and with one part replaced.
// They are built at namespace scope in the order written, and kWorked joins the three above it, so
// it has to come last.
const std::string kWorkedIf = "<if>" + Keyword("media-type", "equal-to", {"transparency"}) + "</if>";
const std::string kWorkedThen = "<then>" + Keyword("sides", "equal-to", {"one-sided"}) + "</then>";
const std::string kWorkedOptions = "<relationship-options capability-removal=\"prevent\"/>";
const std::string kWorked = Relationship("restriction", kWorkedIf + kWorkedThen + kWorkedOptions);

// Values are looked up under a feature: the same keyword text under two features stands for two
// values, so an expectation has to name the feature it means.
tagValueEnum ValueOf(tagFeatureEnum feature, const char16_t* name)
{
    return ValueId::GetValueIdForStringValue(FeatureId(feature), CKString(name)).GetValueEnum();
}

// The first top-level feature of a CPSS syntax.
std::string FeatureOfSyntax(int32_t syntax)
{
    // Walks the generated public features in number order and returns the first that fits, so the
    // answer follows the vocabulary and no feature name is written into the test. A number for
    // which building the id or asking its syntax throws is passed over, which lets the loop cross
    // gaps in the range.
    for (int32_t f = 3; f <= kLastGeneratedPublicFeatureEnum; ++f) {
        try {
            const FeatureId id(static_cast<tagFeatureEnum>(f));
            if (id.GetCpssSyntax().GetSyntax() == syntax && !id.IsParentFeature())
                return id.GetUniqueName().ToUtf8();
        } catch (...) {
        }
    }
    // An empty string means no feature has this syntax. The callers differ: the dimension check
    // asserts that a name was found, while the set-of-keywords check is left out when there is
    // none.
    return "";
}

// Each test gets a new fixture, hence an empty integrator, default limits and no last error. The
// rule sets kept per thread and the documents kept per process are not part of it and live on from
// test to test. A test that counts loads, or needs a real walk, must clear those caches itself.
class XmlConstraintsTest : public ::testing::Test {
protected:
    bool Import(const std::string& text) { return services.ImportXmlConstraints(Bytes(text), CKString(u"test.xml")); }
    // An unchecked downcast. The caller must know from the document it wrote that the condition is
    // a simple one. A wrong guess is undefined behaviour, not a failed expectation, so the derived
    // class is compared first where it is in question.
    const SimpleCondition& Simple(const IConditionMkII& c) { return static_cast<const SimpleCondition&>(c); }

    // The order of the members matters. The root is set up before anything else and goes last, and
    // the integrator and both handlers exist before the services built on references to them.
    // Members are destroyed in reverse, so the services go while what they were given is still
    // there.
    plat::ScopedKovraRoot root;
    RecordingIntegrator integrator;
    MediaSizeRangeConditionHandler rangeHandler{nullptr, nullptr};
    MediaSizeTypeConditionHandler typeHandler{nullptr, nullptr};
    XmlConstraintServices services{integrator, rangeHandler, typeHandler};
};

}  // namespace

TEST_F(XmlConstraintsTest, WorkedExampleAndItsRemoveForm)
{
    ASSERT_TRUE(Import(Document(kWorked)));
    ASSERT_EQ(integrator.added.size(), 1u);
    // Taken by reference and used again after two more imports. That holds because the
    // integrator's list owns the definition through a SharedPtr and is not cleared in this test:
    // growth moves the pointers, not the definition.
    const ConstraintMkIIDefinition& d = *integrator.added[0];
    EXPECT_TRUE(d.GetIsXmlConstraint());
    ASSERT_EQ(d.GetTriggerCondition().GetDerivedClassEnum(), IConditionMkII::SINGLE_VALUE_CONDITION);
    const auto& trigger = static_cast<const SingleValueCondition&>(d.GetTriggerCondition());
    EXPECT_EQ(trigger.GetConstrainableFeature()->GetFeatureId().GetFeatureEnum(), FEATURE_MEDIA_TYPE);
    EXPECT_EQ(trigger.GetComparisonEnum(), EQUAL_TO);
    EXPECT_TRUE(trigger.GetValue()->IsEqual(OptionValue(ValueId(ValueOf(FEATURE_MEDIA_TYPE, u"transparency")))));
    const auto& target = static_cast<const SingleValueCondition&>(d.GetTargetCondition());
    EXPECT_EQ(target.GetConstrainableFeature()->GetFeatureId().GetFeatureEnum(), FEATURE_SIDES);
    EXPECT_TRUE(target.GetValue()->IsEqual(OptionValue(ValueId(ValueOf(FEATURE_SIDES, u"one-sided")))));
    EXPECT_EQ(d.GetConstraintOptions().GetConstraintType(), OPT::CT_INTERATTRIBUTE_RESTRICTION);
    EXPECT_EQ(d.GetConstraintOptions().GetAllowOrPreventCapabilityRemovalEnum(), OPT::CRE_PREVENT_CAPABILITY_REMOVAL);
    EXPECT_EQ(d.GetDebugOriginLocationString().ToUtf8(), "Added in test.xml - Line: 3");
    // rfind with start position 0 can match only at the very beginning, so comparing its answer
    // with 0 asks whether the text starts with the prefix. The same form is used for messages
    // further down.
    EXPECT_EQ(d.GetDebugOriginMacroString().ToUtf8().rfind("ADD_XML_CONSTRAINT( ", 0), 0u);
    EXPECT_FALSE(d.GetXmlDebugOutputString().IsEmpty());

    // The remove form: a removal, not marked, equal to the definition.
    ASSERT_TRUE(Import(Document(Relationship("restriction", kWorkedIf + kWorkedThen + kWorkedOptions,
                                             " remove-constraint=\"\""))));
    ASSERT_EQ(integrator.removed.size(), 1u);
    // The mark for XML constraints is set on additions and not on removals, yet Equals still holds
    // between the two. A removal could not find the rule it is meant to take away if the mark took
    // part in the comparison.
    EXPECT_FALSE(integrator.removed[0]->GetIsXmlConstraint());
    EXPECT_TRUE(integrator.removed[0]->Equals(d));

    // "absent-or-equal-to" makes the trigger a multi-value condition with 5001.
    ASSERT_TRUE(Import(Document(Relationship(
        "restriction", "<if>" + Keyword("media-type", "absent-or-equal-to", {"transparency"}) + "</if>" + kWorkedThen))));
    const auto& multi = static_cast<const MultiValueCondition&>(integrator.added.back()->GetTriggerCondition());
    ASSERT_EQ(multi.GetDerivedClassEnum(), IConditionMkII::MULTI_VALUE_CONDITION);
    // One keyword with "absent-or-equal-to" becomes a set of two: the keyword and the unspecified
    // value. The condition is then true when either is selected, with no separate option for the
    // absent case.
    EXPECT_EQ(*multi.GetValSet(), ValSet(ValueOf(FEATURE_MEDIA_TYPE, u"transparency"), VALUE_UNSPECIFIED));
}

TEST_F(XmlConstraintsTest, FaultsNameTheOperationTheDocumentAndTheLine)
{
    const std::string ok = kWorkedIf + kWorkedThen;
    // Each row is one document that stops at its first fault, with the code and the reader
    // function that has to report it. Naming the function pins down the step that refuses the
    // input, so a fault caught too late, or by another check, fails the row even if the code is
    // right.
    const struct {
        const char* what;
        std::string document;
        const char* code;
        const char* function;
    } rows[] = {
        {"no version", "<r><inter-attribute-relationship relationship-type=\"restriction\"/></r>", "077:000",
         "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"version 2.0", "<r version=\"2.0\"/>", "078:000", "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"version 1.00", "<r version=\"1.00\"/>", "078:000", "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"version blank", "<r version=\" 1.0\"/>", "078:000", "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"root child", Document("<other/>"), "077:000", "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"no type", Document("<inter-attribute-relationship>" + ok + "</inter-attribute-relationship>"), "077:000",
         "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"prefixed relationship",
         Document("<p:inter-attribute-relationship xmlns:p=\"urn:x\" relationship-type=\"restriction\">" + ok +
                  "</p:inter-attribute-relationship>"),
         "077:000", "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"cut relationship name", Document("<inter-attribute-relationshi relationship-type=\"restriction\"/>"),
         "077:000", "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"prefixed type",
         Document("<inter-attribute-relationship xmlns:p=\"urn:x\" p:relationship-type=\"restriction\">" + ok +
                  "</inter-attribute-relationship>"),
         "077:000", "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"longer type name",
         Document("<inter-attribute-relationship relationship-types=\"restriction\">" + ok +
                  "</inter-attribute-relationship>"),
         "077:000", "XmlConstraintParser::WalkDomTreeAndAddConstraints"},
        {"relationship child", Document(Relationship("restriction", ok + "<when/>")), "077:000",
         "XmlConstraintParser::CreateConstraintFromInterAttributeRelationshipNode"},
        {"comment in relationship", Document(Relationship("restriction", ok + "<!-- no -->")), "077:000",
         "XmlConstraintParser::CreateConstraintFromInterAttributeRelationshipNode"},
        {"list child", Document(Relationship("restriction", kWorkedIf + "<then><value/></then>")), "077:000",
         "XmlConstraintParser::PopulateConditionBuilder"},
        {"comment in list", Document(Relationship("restriction", kWorkedIf + "<then><!-- x --></then>")), "077:000",
         "XmlConstraintParser::PopulateConditionBuilder"},
        {"no attribute-name", Document(Relationship("restriction", kWorkedIf + "<then><attribute/></then>")), "077:000",
         "XmlConstraintParser::PopulateConditionBuilder"},
        {"operation child",
         Document(Relationship("restriction", kWorkedIf + "<then><operation test-value=\"equal-to\"><x/></operation></then>")),
         "077:000", "XmlConstraintParser::ReadOperationData"},
        {"test-ui-state", Document(Relationship("restriction", kWorkedIf + "<then><operation test-ui-state=\"maybe\"/></then>")),
         "077:000", "XmlConstraintParser::ReadStateOperationData"},
        {"restricted child",
         Document(Relationship("restriction",
                               kWorkedIf + "<then><operation test-ui-state=\"restricted\"><!-- c --></operation></then>")),
         "077:000", "XmlConstraintParser::ReadStateOperationData"},
        {"no syntax",
         Document(Relationship("restriction",
                               kWorkedIf + "<then><operation test-value=\"equal-to\"><value>x</value></operation></then>")),
         "077:000", "XmlConstraintParser::ReadValueData"},
        {"unknown syntax",
         Document(Relationship("restriction", kWorkedIf +
                                                  "<then><operation test-value=\"equal-to\"><value syntax=\"colour\">x"
                                                  "</value></operation></then>")),
         "077:000", "XmlConstraintParser::ReadValueData"},
        {"boolean text",
         Document(Relationship("restriction", kWorkedIf +
                                                  "<then><operation test-value=\"equal-to\"><value syntax=\"boolean\">yes"
                                                  "</value></operation></then>")),
         "077:000", "XmlConstraintParser::ReadValueData"},
        {"page-size type",
         Document(Relationship("restriction", kWorkedIf +
                                                  "<then><operation test-value=\"equal-to\"><value syntax=\"page-size-type\">"
                                                  "a4</value></operation></then>")),
         "077:000", "XmlConstraintParser::ReadValueData"},
        {"range child",
         Document(Relationship("restriction", kWorkedIf +
                                                  "<then><operation test-value=\"equal-to\"><value syntax=\"rangeOfInteger\">"
                                                  "<middle>1</middle></value></operation></then>")),
         "077:000", "XmlConstraintParser::ReadValueData"},
        {"media-size child",
         Document(Relationship("restriction", kWorkedIf +
                                                  "<then><operation test-value=\"equal-to\"><value syntax=\"media-size-range\">"
                                                  "<x-dimension><width/></x-dimension></value></operation></then>")),
         "077:000", "XmlConstraintParser::ReadValueData"},
        {"compared no name",
         Document(Relationship("restriction",
                               kWorkedIf + "<then><operation test-value=\"equal-to\"><attribute/></operation></then>")),
         "077:000", "XmlConstraintParser::ReadAttributeValueData"},
        {"invalid context",
         Document(Relationship("restriction", kWorkedIf +
                                                  "<then><attribute attribute-name=\"sides\"><context>no-such-feature-x"
                                                  "</context></attribute></then>")),
         "077:000", "XmlConstraintParser::ReadContexts"},
        {"condition option",
         Document(Relationship("restriction",
                               kWorkedIf + "<then><condition-options inter-attribute-test-resolution=\"both\"/></then>")),
         "077:000", "XmlConstraintParser::ReadConditionOptions"},
        {"relationship option", Document(Relationship("restriction", ok + "<relationship-options rollback=\"allow\"/>")),
         "077:000", "XmlConstraintParser::ReadConstraintOptions"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row shares the fixture's services and integrator, so the list is emptied before the
        // import. A definition left from the previous row would otherwise make the check for an
        // empty list below fail for the wrong row.
        integrator.added.clear();
        bool threwMismatch = false;
        try {
            // A version mismatch leaves ImportXmlConstraints as an exception, while the other
            // faults come back as false. When it throws, control leaves the macro for the handler
            // below, so the expectation on the return value counts only for rows that return.
            EXPECT_FALSE(Import(row.document));
        } catch (const ExceptionXMLConstraintVersionMismatch&) {
            threwMismatch = true;
        }
        // Ties the two ways out to the code: 078:000 must throw and 077:000 must not. A root
        // without a version attribute belongs to the second group, while \"1.00\" and \" 1.0\"
        // belong to the first, since the version is compared as exact text and not as a number.
        EXPECT_EQ(threwMismatch, std::string(row.code) == "078:000");
        EXPECT_TRUE(integrator.added.empty());
        // The error is asked for after both ways out, so a mismatch has to be recorded in the
        // services before it is thrown. Otherwise a caller that catches the exception could not
        // read the code and the line.
        const KovraException* error = services.GetLastError();
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error->GetIdentifierCode(), row.code);
        EXPECT_EQ(error->GetFunction().ToUtf8(), row.function);
        EXPECT_EQ(error->GetSourceFile().ToUtf8(), "xmlconstraintparser");
        const std::string message = error->GetMessage().ToUtf8();
        EXPECT_EQ(message.rfind("test.xml, line ", 0), 0u) << message;
    }
}

TEST_F(XmlConstraintsTest, NamesMatchWholeAndPrefixedAttributesAreOthers)
{
    // The prefixed attributes come first and are not the relationship's own.
    ASSERT_TRUE(Import(Document(
        "<inter-attribute-relationship xmlns:p=\"urn:x\" p:relationship-type=\"preference\" p:remove-constraint=\"\" "
        "relationship-type=\"restriction\">" + kWorkedIf + kWorkedThen + "</inter-attribute-relationship>")));
    // Had the prefixed p:remove-constraint been taken for the plain attribute, this rule would be
    // in the removed list. Had p:relationship-type been taken, the type two lines on would be a
    // preference. The two checks together cover both attributes.
    ASSERT_EQ(integrator.added.size(), 1u);
    EXPECT_TRUE(integrator.removed.empty());
    EXPECT_EQ(integrator.added[0]->GetConstraintOptions().GetConstraintType(), OPT::CT_INTERATTRIBUTE_RESTRICTION);
    const auto& trigger = static_cast<const SingleValueCondition&>(integrator.added[0]->GetTriggerCondition());
    EXPECT_EQ(trigger.GetConstrainableFeature()->GetFeatureId().GetFeatureEnum(), FEATURE_MEDIA_TYPE);
}

TEST_F(XmlConstraintsTest, AReadStoppedByAFaultKeepsWhatCameBefore)
{
    // The unknown syntax \"colour\" is a fault of the document and not a reason to skip one
    // relationship, so the read ends there.
    const std::string bad = Relationship(
        "restriction",
        kWorkedIf + "<then><operation test-value=\"equal-to\"><value syntax=\"colour\">x</value></operation></then>");
    EXPECT_FALSE(Import(Document(kWorked + bad + kWorked)));
    EXPECT_EQ(integrator.added.size(), 1u);
    ASSERT_NE(services.GetLastError(), nullptr);
    EXPECT_NE(services.GetLastError()->GetMessage().ToUtf8().find("line 4"), std::string::npos);

    // Not XML, and an empty buffer.
    EXPECT_FALSE(Import("this is not xml"));
    EXPECT_STREQ(services.GetLastError()->GetIdentifierCode(), "077:000");
    // The message has no line here, because there is no tree to take a line from. It starts with
    // the document name and a colon, where faults found during the walk start with the name, a
    // comma and the line.
    EXPECT_EQ(services.GetLastError()->GetMessage().ToUtf8().rfind("test.xml: the document does not load", 0), 0u);
    EXPECT_FALSE(services.ImportXmlConstraints(ByteBuffer()));
    // An empty buffer answers false with no error, and the error left by the import before it is
    // gone. A false result therefore does not mean a fault by itself: the caller has to look at
    // GetLastError to tell \"nothing read\" from \"stopped\".
    EXPECT_EQ(services.GetLastError(), nullptr);
    // Only comments: nothing handed over, no fault.
    EXPECT_FALSE(Import(Document("<!-- one --><!-- two -->")));
    EXPECT_EQ(services.GetLastError(), nullptr);
}

TEST_F(XmlConstraintsTest, TheSwitchSoftensInvalidContextsOnly)
{
    // The context names an unknown feature, but the rest of the relationship is sound. The same
    // bytes are thus a fault or a good rule, depending only on the registry switch.
    const std::string withBadContext = Relationship(
        "restriction", kWorkedIf + "<then><attribute attribute-name=\"sides\"><context>no-such-feature-x</context>"
                                   "</attribute><operation test-value=\"equal-to\"><value syntax=\"keyword\">one-sided"
                                   "</value></operation></then>");
    // Absent: the context is a fault.
    EXPECT_FALSE(Import(Document(kWorked + withBadContext)));
    EXPECT_EQ(integrator.added.size(), 1u);
    {
        // Reading never creates the key.
        RegistryKey key;
        // The key is opened for reading only, and the open must fail: the import above has looked
        // for the switch, and a look that created the key would leave a trace in the registry of
        // each machine that reads a document.
        EXPECT_FALSE(RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, CKString(u"Software\\Kovra"),
                                                  plat::KEY_READ));
    }
    // From here the switch is on, and the services built before the key existed must still see it.
    // That works only because the value is read at each import and not once when the services are
    // made.
    RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, CKString(u"Software\\Kovra"), plat::KEY_ALL_ACCESS, false)
        .SetLongValue(CKString(u"XmlConstraintDontThrowParseException"), 1);
    integrator.added.clear();
    EXPECT_TRUE(Import(Document(withBadContext)));
    ASSERT_EQ(integrator.added.size(), 1u);
    const auto& target = Simple(integrator.added[0]->GetTargetCondition());
    // No valid context: the feature alone, at job level.
    EXPECT_EQ(*target.GetConstrainableFeature(), ConstrainableFeature(FEATURE_SIDES));
    // Other faults stay faults.
    EXPECT_FALSE(Import(Document(Relationship("restriction", kWorkedIf + "<then><bad/></then>"))));
}

// A reading kept under one setting of the switch never answers an import
// made under the other: the switch is read again at every import.
TEST_F(XmlConstraintsTest, AKeptReadingFollowsTheSwitch)
{
    // One text is used for all four imports, so bytes, name and limits are equal and the switch is
    // the only part of the kept set's key that changes.
    const std::string document = Document(Relationship(
        "restriction", kWorkedIf + "<then><attribute attribute-name=\"sides\"><context>no-such-feature-x</context>"
                                   "</attribute><operation test-value=\"equal-to\"><value syntax=\"keyword\">one-sided"
                                   "</value></operation></then>"));
    auto setSwitch = [](int32_t value) {
        RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, CKString(u"Software\\Kovra"), plat::KEY_ALL_ACCESS,
                                       false)
            .SetLongValue(CKString(u"XmlConstraintDontThrowParseException"), value);
    };
    // The switch is turned on before the first import because only a read that finishes can be
    // kept. Starting with the strict setting would leave nothing in the cache to be answered
    // wrongly later.
    setSwitch(1);
    // Round 0 reads the document and keeps its rules, and round 1 can be served from the kept set.
    // Both must look the same to the caller: true, one definition, no error.
    for (int round = 0; round < 2; ++round) {
        integrator.added.clear();
        EXPECT_TRUE(Import(document)) << round;
        EXPECT_EQ(integrator.added.size(), 1u) << round;
        EXPECT_EQ(services.GetLastError(), nullptr) << round;
    }
    // Off means an invalid context is an error again. XmlRuleSetCache::Entry::Matches compares
    // that flag along with the bytes, so the set kept with the switch on does not match, and the
    // document is read afresh and stops at its fault.
    setSwitch(0);
    integrator.added.clear();
    EXPECT_FALSE(Import(document));
    ASSERT_NE(services.GetLastError(), nullptr);
    EXPECT_STREQ(services.GetLastError()->GetIdentifierCode(), "077:000");
    EXPECT_TRUE(integrator.added.empty());
    // Back on: the kept reading serves again.
    setSwitch(1);
    integrator.added.clear();
    EXPECT_TRUE(Import(document));
    EXPECT_EQ(integrator.added.size(), 1u);
}

TEST_F(XmlConstraintsTest, UnknownFeaturesAndValuesBeyondTheBudgetSkipTheRelationship)
{
    const std::string unknown = Relationship(
        "restriction", kWorkedIf + "<then>" + Keyword("no-such-feature-x", "equal-to", {"one-sided"}) + "</then>");
    // The result is true although the first relationship is skipped, since the second is handed
    // over. A skip is reported in a list of its own and does not set the last error, unlike a
    // fault.
    EXPECT_TRUE(Import(Document(unknown + kWorked)));
    EXPECT_EQ(integrator.added.size(), 1u);
    ASSERT_EQ(services.GetSkippedRelationships().size(), 1u);
    EXPECT_NE(services.GetSkippedRelationships()[0].ToUtf8().find("test.xml, line 3"), std::string::npos);
    EXPECT_NE(services.GetSkippedRelationships()[0].ToUtf8().find("no-such-feature-x"), std::string::npos);

    // Values made at run time: one allowed, the second relationship skipped,
    // an over-long name skipped too.
    XmlConstraintLimits limits;
    // The budget counts values that the read has to make because the vocabulary does not know
    // them. One value may be made, and a name may have at most 40 characters. The limits stay with
    // the services for the rest of the test.
    limits.runtimeValues.maximumValues = 1;
    limits.runtimeValues.maximumNameLength = 40;
    services.SetLimits(limits);
    integrator.added.clear();
    // The braces make a list that points into `value`. That is sound because Keyword copies the
    // text into its own string before it returns, while the argument is still alive.
    auto runtime = [&](const std::string& value) {
        return Relationship("restriction", kWorkedIf + "<then>" + Keyword("sides", "equal-to", {value.c_str()}) + "</then>");
    };
    EXPECT_TRUE(Import(Document(runtime("sides-made-at-run-time-1") + runtime("sides-made-at-run-time-2") +
                                runtime(std::string(41, 'x')) + runtime("one-sided"))));
    // Four relationships, traced: the first makes the one value allowed, the second finds the
    // budget used up, the third has a name of 41 characters against a limit of 40, and the fourth
    // uses a known keyword that costs nothing. Two rules and two skipped lines remain.
    EXPECT_EQ(integrator.added.size(), 2u);
    EXPECT_EQ(services.GetSkippedRelationships().size(), 2u);
    EXPECT_TRUE(ValueId::DoesValueIdExist(FeatureId(FEATURE_SIDES), CKString(u"sides-made-at-run-time-1")));
    // The value that was refused must not be left in the dictionary. Otherwise a later read would
    // find it as a known value and accept, without counting it, what this read turned down.
    EXPECT_FALSE(ValueId::DoesValueIdExist(FeatureId(FEATURE_SIDES), CKString(u"sides-made-at-run-time-2")));

    // No trigger, or no target: skipped and reported.
    integrator.added.clear();
    EXPECT_FALSE(Import(Document(Relationship("restriction", kWorkedThen) +
                                 Relationship("restriction", kWorkedIf + "<then><operation test-ui-state=\"not-restricted\"/></then>"))));
    // The first relationship has no \"if\". The second has a \"then\" whose only content is a UI
    // state, which gives a plain restriction no target condition. Both are skipped, so nothing is
    // handed over and the result is false, but without a fault.
    EXPECT_TRUE(integrator.added.empty());
    EXPECT_EQ(services.GetSkippedRelationships().size(), 2u);
    EXPECT_EQ(services.GetLastError(), nullptr);
}

TEST_F(XmlConstraintsTest, LimitsOfSizeDepthAndCount)
{
    XmlConstraintLimits limits;
    // The count is checked as the walk goes along: two relationships are handed over, and the
    // third is the fault. This limit therefore leaves a partial result, unlike the depth limit
    // further down.
    limits.maximumRelationships = 2;
    services.SetLimits(limits);
    EXPECT_FALSE(Import(Document(kWorked + kWorked + kWorked)));
    EXPECT_EQ(integrator.added.size(), 2u);
    EXPECT_NE(services.GetLastError()->GetMessage().ToUtf8().find("more than 2 relationships"), std::string::npos);

    // Assigning a fresh object puts the other limits back to their defaults, so that each part of
    // the test tries one limit alone.
    limits = XmlConstraintLimits();
    // The declaration, the root's start tag and its end tag take 101 bytes with their line breaks
    // (22 + 46 + 33), so the document is over this limit whatever relationship it holds.
    limits.maximumDocumentBytes = 100;
    services.SetLimits(limits);
    EXPECT_FALSE(Import(Document(kWorked)));
    EXPECT_STREQ(services.GetLastError()->GetIdentifierCode(), "077:000");

    limits = XmlConstraintLimits();
    services.SetLimits(limits);
    std::string deep;
    // The root is at depth 1 and the relationship at depth 2, so 70 nested elements reach depth
    // 72, which is beyond the default limit.
    for (int i = 0; i < 70; ++i)
        deep += "<metadata>";
    for (int i = 0; i < 70; ++i)
        deep += "</metadata>";
    integrator.added.clear();
    EXPECT_FALSE(Import(Document(Relationship("restriction", kWorkedIf + kWorkedThen + deep))));
    // The relationship has a sound \"if\" and \"then\" ahead of the nested elements, yet nothing
    // is handed over. The depth is judged for the whole document before the first rule goes out.
    EXPECT_TRUE(integrator.added.empty());
    EXPECT_NE(services.GetLastError()->GetMessage().ToUtf8().find("nested deeper"), std::string::npos);
}

TEST_F(XmlConstraintsTest, NoDtdIsFetchedAndNoEntityIsDeclared)
{
    // A listener on loopback that would see the fetch of an external DTD.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    // The port stays 0 from the initialisation, which asks the system for any free port. Tests
    // running side by side then do not fight over a fixed number.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    // getsockname takes the size of the buffer in and gives the size of the address back through
    // this variable. It fills in the port the system chose, which goes into the DTD's address
    // after conversion from network byte order.
    socklen_t length = sizeof(address);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/rules.dtd";

    // A plain DOCTYPE line is accepted; its DTD is neither fetched nor applied.
    const std::string withDoctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE inter-attribute-relationships SYSTEM \"" + url +
                                    "\">\n<inter-attribute-relationships version=\"1.0\">" + kWorked +
                                    "</inter-attribute-relationships>";
    // The document is imported like one without a DOCTYPE: the line alone is no fault, and no part
    // of the rules depends on the DTD.
    EXPECT_TRUE(Import(withDoctype));
    // An entity defined only by the external DTD is refused.
    const std::string usesEntity = "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"" + url +
                                   "\">\n<r version=\"1.0\">&rules;</r>";
    EXPECT_FALSE(Import(usesEntity));
    // The system completes connections to a listening socket on its own and queues them, so a
    // fetch shows up as readable even though nothing here accepts it. One wait after both imports
    // covers them both, as a queued connection stays until it is taken. The answer 0 means that
    // 200 ms passed without one.
    pollfd waiting{listener, POLLIN, 0};
    EXPECT_EQ(poll(&waiting, 1, 200), 0) << "the DTD was fetched";
    close(listener);

    // Entity declarations are refused, expanded or not.
    integrator.added.clear();
    // Here the entity is used, inside an attribute value that would expand to a valid type. The
    // next document only declares one and does not use it. Both are refused, so it is the
    // declaration that counts and not the expansion.
    EXPECT_FALSE(Import("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"restriction\">]>\n<r version=\"1.0\">"
                        "<inter-attribute-relationship relationship-type=\"&e;\">" + kWorkedIf + kWorkedThen +
                        "</inter-attribute-relationship></r>"));
    EXPECT_FALSE(Import("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY e \"x\">]>\n<r version=\"1.0\">" + kWorked + "</r>"));
    EXPECT_TRUE(integrator.added.empty());
    EXPECT_STREQ(services.GetLastError()->GetIdentifierCode(), "077:000");
}

TEST_F(XmlConstraintsTest, ConditionListsAndOptions)
{
    // The child inside \"always\" is no known element and still does no harm, as the reader does
    // not look into this element.
    const std::string always = "<always><anything/></always>";
    ASSERT_TRUE(Import(Document(
        Relationship("preference",
                     kWorkedIf + always + "<if>" + Keyword("sides", "present", {}) + "</if>" +
                         "<then>" + Keyword("sides", "equal-to", {"one-sided"}) +
                         "<operation test-ui-state=\"restricted\"><ui-state>hide-controls</ui-state></operation></then>"
                         "<then>" + Keyword("media-type", "not-equal-to", {"transparency"}) +
                         "<operation test-ui-state=\"restricted\"><ui-state>disable-controls</ui-state></operation></then>"
                         "<source>anything <b/></source><code-origin/>"))));
    const ConstraintMkIIDefinition& d = *integrator.added.back();
    ASSERT_EQ(d.GetTriggerCondition().GetDerivedClassEnum(), IConditionMkII::COMPLEX_CONDITION);
    // Three sources add up to one trigger in document order: the first \"if\", the \"always\" and
    // the second \"if\". With more than one condition the trigger is a complex condition, while a
    // single condition stands there by itself, as in the worked example.
    const auto& members = static_cast<const ComplexCondition&>(d.GetTriggerCondition()).GetConditions();
    ASSERT_EQ(members.size(), 3u);
    // The member made for \"always\". It compares the driver's page description language with
    // NOT_EQUAL_TO and counts as true where that feature is unsupported, so it does not block the
    // rule on a model that lacks the feature.
    const auto& pdl = Simple(*members[1]);
    EXPECT_EQ(pdl.GetConstrainableFeature()->GetFeatureId().GetFeatureEnum(), FEATURE_KDRV_DRIVER_PDL);
    EXPECT_EQ(pdl.GetComparisonEnum(), NOT_EQUAL_TO);
    EXPECT_EQ(pdl.GetConditionOptions().GetInterpretedTreatmentOfUnsupportedFeature(),
              ConditionOptions::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED);
    // \"present\" without a value is written as \"not equal to unspecified\": a feature is present
    // when anything but the unspecified value is selected.
    const auto& present = static_cast<const SingleValueCondition&>(*members[2]);
    EXPECT_EQ(present.GetComparisonEnum(), NOT_EQUAL_TO);
    EXPECT_TRUE(present.GetValue()->IsEqual(OptionValue(ValueId(VALUE_UNSPECIFIED))));
    // The later "then" is the target; the type, combined last, turns the
    // disable behaviour to "nothing".
    EXPECT_EQ(Simple(d.GetTargetCondition()).GetConstrainableFeature()->GetFeatureId().GetFeatureEnum(),
              FEATURE_MEDIA_TYPE);
    // Both \"then\" lists ask for a UI state, yet the disable behaviour ends up as nothing. The
    // type's own options are combined after those of the lists and win, which is how a preference
    // keeps the controls usable.
    EXPECT_EQ(d.GetConstraintOptions().GetConstraintType(), OPT::CT_INTERATTRIBUTE_PREFERENCE);
    EXPECT_EQ(d.GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_NOTHING);

    // UI states of a restriction: the last one wins; in an "if" they do nothing.
    ASSERT_TRUE(Import(Document(Relationship(
        "restriction", "<if>" + Keyword("media-type", "equal-to", {"transparency"}) +
                           "<operation test-ui-state=\"restricted\"><ui-state>clear-and-disable-controls</ui-state>"
                           "</operation></if><then>" + Keyword("sides", "equal-to", {"one-sided"}) +
                           "<operation test-ui-state=\"restricted\"><ui-state>hide-controls</ui-state>"
                           "<ui-state>disable-controls</ui-state><ui-state>sparkle</ui-state></operation></then>"
                           "<relationship-options rollback=\"prevent\" priority=\"low\" debug=\"assert-on-execute\" "
                           "info-msg=\"1234\"/>"))));
    const ConstraintMkIIOptions& o = integrator.added.back()->GetConstraintOptions();
    // Of the three states in the \"then\", the second decides: it replaces hide-controls, and the
    // unknown text \"sparkle\" after it changes nothing. The state in the \"if\" would have given
    // clear-and-disable, had it counted.
    EXPECT_EQ(o.GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS);
    EXPECT_EQ(o.GetAllowOrPreventRollbackEnum(), OPT::RB_PREVENT_ROLLBACK);
    EXPECT_EQ(o.GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    EXPECT_EQ(o.GetConstraintDebugEnum(), OPT::CDBG_CONSTRAINT_DEBUG_TEST);
    EXPECT_EQ(o.GetInfoBtnMsgId(), 1234u);

    // A ui-state restriction's target is a disable condition on the tested feature.
    ASSERT_TRUE(Import(Document(Relationship(
        "ui-state-restriction", kWorkedIf + "<then><attribute attribute-name=\"sides\"><context>cover-front</context>"
                                            "</attribute><operation test-ui-state=\"not-restricted\"/></then>"))));
    const IConditionMkII& disable = integrator.added.back()->GetTargetCondition();
    ASSERT_EQ(disable.GetDerivedClassEnum(), IConditionMkII::DISABLE_CONDITION);
    // The feature of the disable condition comes from the attribute beside the operation, and it
    // keeps its context. The operation alone names neither.
    const auto& feature = *static_cast<const DisableCondition&>(disable).GetConstrainableFeature();
    EXPECT_EQ(feature.GetFeatureId().GetFeatureEnum(), FEATURE_SIDES);
    EXPECT_EQ(feature.GetNumberOfContexts(), 1u);
}

// Rules of one read that differ only in their priority or their tested
// value keep their own, in the read's order; rules handed over with equal
// options may read one object, but a change to one rule's options (as an
// engine's normalisation makes) reaches no other rule, nor a later model's.
TEST_F(XmlConstraintsTest, RulesOfOneReadKeepTheirOwnPrioritiesAndValues)
{
    // One rule of the document with the priority it must end up with. A null priority leaves out
    // the options element altogether, which differs from giving the default by name:
    // IsPrioritySpecified tells the two apart.
    struct Row {
        const char* priority;  // nullptr: none given
        const char* value;
        ObserverPriorityEnum expected;
    };
    const Row rows[] = {
        {nullptr, "one-sided", OBSERVER_PRIORITY_CONSTRAINTS},
        {"low", "two-sided-long-edge", OBSERVER_PRIORITY_CONSTRAINTS_LOW},
        {"feature-sync", "one-sided", OBSERVER_PRIORITY_FEATURE_SYNC},
        {nullptr, "two-sided-long-edge", OBSERVER_PRIORITY_CONSTRAINTS},
        {"low", "one-sided", OBSERVER_PRIORITY_CONSTRAINTS_LOW},
    };
    std::string relationships;
    for (const Row& row : rows)
        relationships += Relationship(
            "restriction", kWorkedIf + "<then>" + Keyword("sides", "equal-to", {row.value}) + "</then>" +
                               (row.priority ? std::string("<relationship-options priority=\"") + row.priority + "\"/>"
                                             : std::string()));
    const std::string document = Document(relationships);
    // Model 0 is the first import, and model 1 can get copies of the patterns kept from it. The
    // changes model 0 makes to its rules at the end of the loop must not be visible when model 1
    // begins.
    for (int model = 0; model < 2; ++model) {
        integrator.added.clear();
        ASSERT_TRUE(Import(document)) << model;
        ASSERT_EQ(integrator.added.size(), std::size(rows)) << model;
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", rule " << i);
            const ConstraintMkIIDefinition& d = *integrator.added[i];
            EXPECT_EQ(d.GetConstraintOptions().IsPrioritySpecified(), rows[i].priority != nullptr);
            EXPECT_EQ(d.GetConstraintOptions().GetPriority(), rows[i].expected);
            const auto& target = static_cast<const SingleValueCondition&>(d.GetTargetCondition());
            const CKString value = CKString::FromUtf8(rows[i].value);
            EXPECT_TRUE(target.GetValue()->IsEqual(OptionValue(ValueId(ValueOf(FEATURE_SIDES, value.c_str())))));
        }
        // A second loop, so that the reading checks above are done before anything is changed.
        // Rules 0 and 3 have no priority, and rules 1 and 4 both have \"low\": such pairs may
        // share one options object, and these are the pairs where a change could leak.
        for (size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(testing::Message() << "model " << model << ", rule " << i);
            // Checked just before the rule's own change. If setting rule 0 had written to a shared
            // object, rule 3 would fail here in the same model. If it had reached the kept
            // pattern, rule 0 of model 1 would fail.
            EXPECT_FALSE(integrator.added[i]->GetConstraintOptions().IsDisableBehaviorSpecified());
            // GetOwnConstraintOptions is the way to options that may be written: the rule then has
            // an object of its own. Writing through shared options would change the other rules
            // that read them.
            integrator.added[i]->GetOwnConstraintOptions().SetDisableBehaviorEnum(
                ConstraintMkIIOptions::DBE_DISABLE_NOTHING);
            EXPECT_EQ(integrator.added[i]->GetConstraintOptions().GetPriority(), rows[i].expected);
        }
    }
}

TEST_F(XmlConstraintsTest, ValueKindsFollowTheLastValueAndTheFeatureSyntax)
{
    // Imports one relationship with the given \"then\" and returns its target. The reference
    // points into the last definition of the integrator, which this test does not clear, so
    // earlier answers stay good. The import is checked with EXPECT because gtest's ASSERT macros
    // work only in functions that return void.
    auto target = [&](const std::string& feature, const std::string& operation, const std::string& values,
                      const std::string& options = "") -> const IConditionMkII& {
        const std::string then = "<then><attribute attribute-name=\"" + feature + "\"/>" + options +
                                 "<operation test-value=\"" + operation + "\">" + values + "</operation></then>";
        EXPECT_TRUE(Import(Document(Relationship("restriction", kWorkedIf + then))));
        return integrator.added.back()->GetTargetCondition();
    };
    // Two keywords: multi-value. A keyword then an integer: the integer.
    EXPECT_EQ(target("sides", "equal-to",
                     "<value syntax=\"keyword\">one-sided</value><value syntax=\"keyword\">two-sided-long-edge</value>")
                  .GetDerivedClassEnum(),
              IConditionMkII::MULTI_VALUE_CONDITION);
    const auto& integer = static_cast<const SingleValueCondition&>(
        target("sides", "absent-or-equal-to", "<value syntax=\"keyword\">one-sided</value><value syntax=\"integer\">7</value>"));
    // The last value decides the kind, so the keyword before it is dropped. A single integer
    // cannot join the unspecified value in a set as a keyword can, so the \"absent-or\" part moves
    // into the condition's options.
    EXPECT_EQ(integer.GetValue()->GetAttributeValueType(), AttributeValue::AVTE_INTEGER);
    EXPECT_EQ(integer.GetConditionOptions().GetInterpretedTreatmentOfUnspecified(), ConditionOptions::OR_VALUE_IS_UNSPECIFIED);
    // An earlier explicit treatment is kept.
    const auto& kept = Simple(target("sides", "absent-or-equal-to", "<value syntax=\"integer\">7</value>",
                                     "<condition-options absent-page-level-attribute-resolution=\"do-not-resolve-to-job-level\"/>"));
    // The operation would set a treatment of the absent case for special pages too, but the list
    // has already named one. What the document says outright wins over what the operation implies.
    EXPECT_EQ(kept.GetConditionOptions().GetInterpretedTreatmentOfUnspecifiedInSpecialPages(), ConditionOptions::USE_UNSPECIFIED);
    // "present-and-not-equal-to" with one keyword: multi-value with 5001.
    const auto& present = static_cast<const MultiValueCondition&>(
        target("sides", "present-and-not-equal-to", "<value syntax=\"keyword\">one-sided</value>"));
    // The set holds one-sided and the unspecified value, and the comparison is NOT_EQUAL_TO. The
    // condition thus holds only for a feature that is present with some other value, which is what
    // the keyword says.
    EXPECT_EQ(present.GetComparisonEnum(), NOT_EQUAL_TO);
    EXPECT_TRUE(present.GetValSet()->Contains(VALUE_UNSPECIFIED));
    // "absent" with a value is a keyword condition, not the 5001 form.
    const auto& absent = static_cast<const SingleValueCondition&>(
        target("sides", "absent", "<value syntax=\"keyword\">one-sided</value>"));
    EXPECT_FALSE(absent.GetValue()->IsEqual(OptionValue(ValueId(VALUE_UNSPECIFIED))));
    // Ranges: an absent bound is 0.
    const auto& range = static_cast<const SingleValueCondition&>(
        target("sides", "equal-to", "<value syntax=\"rangeOfInteger\"><upper-bound>5</upper-bound></value>"));
    ASSERT_EQ(range.GetValue()->GetAttributeValueType(), AttributeValue::AVTE_RANGEOFINTEGER);
    // Only the upper bound 5 is given, so the range runs from 0 to 5. A document that means \"no
    // lower limit\" therefore gets 0 and not an open end.
    EXPECT_EQ(static_cast<const RangeOfIntegerValue&>(*range.GetValue()).GetLowerBound(), 0);
    EXPECT_EQ(static_cast<const RangeOfIntegerValue&>(*range.GetValue()).GetUpperBound(), 5);
    // Every comparison keyword, and texts near them that are none (EQUAL_TO).
    const std::pair<const char*, tagComparisonEnum> comparisons[] = {
        {"equal-to", EQUAL_TO},
        {"not-equal-to", NOT_EQUAL_TO},
        {"absent-or-equal-to", EQUAL_TO},
        {"present-and-not-equal-to", NOT_EQUAL_TO},
        {"less-than", LESS_THAN},
        {"greater-than", GREATER_THAN},
        {"less-than-or-equal-to", LESS_THAN_OR_EQUAL_TO},
        {"greater-than-or-equal-to", GREATER_THAN_OR_EQUAL_TO},
        {"equal-to-inverse-of", EQUAL_TO_INVERSE_OF},
        {"not-equal-to-inverse-of", NOT_EQUAL_TO_INVERSE_OF},
        {"contains", CONTAINS},
        {"does-not-contain", DOES_NOT_CONTAIN},
        {"absent", EQUAL_TO},
        {"present", NOT_EQUAL_TO},
        {"greater-than-or-equal-tO", EQUAL_TO},
        {"not-equal-to-inverse-of-", EQUAL_TO},
        {"present-and-not-equal-to-", EQUAL_TO},
        {"contain", EQUAL_TO},
    };
    // The last four texts are one letter off, one character longer or one shorter than a real
    // keyword. They guard a lookup that would compare only a length or a prefix. Such a text is no
    // fault and falls back to EQUAL_TO, just as an unknown word does.
    for (const auto& [keyword, comparison] : comparisons) {
        SCOPED_TRACE(keyword);
        EXPECT_EQ(Simple(target("sides", keyword, "<value syntax=\"integer\">3</value>")).GetComparisonEnum(), comparison);
    }
    // Text, boolean and an unknown comparison keyword (EQUAL_TO).
    EXPECT_EQ(Simple(target("sides", "sparkles", "<value syntax=\"text\"> a b </value>")).GetComparisonEnum(), EQUAL_TO);
    EXPECT_EQ(static_cast<const SingleValueCondition&>(target("sides", "equal-to", "<value syntax=\"boolean\">false</value>"))
                  .GetValue()
                  ->GetAttributeValueType(),
              AttributeValue::AVTE_BOOLEAN);
    // A compared feature: a feature relation.
    EXPECT_EQ(target("sides", "not-equal-to", "<!-- c --><attribute attribute-name=\"media-type\"/>").GetDerivedClassEnum(),
              IConditionMkII::FEATURE_RELATION_CONDITION);
    // Media sizes: page-size types, ranges, and a keyword that outranks types.
    EXPECT_EQ(target("media-size", "equal-to", "<value syntax=\"page-size-type\">page-size-type-any-custom</value>")
                  .GetDerivedClassEnum(),
              IConditionMkII::MEDIA_SIZE_TYPE_CONDITION);
    EXPECT_EQ(target("media-size", "equal-to",
                     "<value syntax=\"page-size-type\">page-size-type-private</value><value syntax=\"media-size-range\">"
                     "<x-dimension><upper-bound>21000</upper-bound></x-dimension><y-dimension><lower-bound>100"
                     "</lower-bound><upper-bound>29700</upper-bound></y-dimension></value>")
                  .GetDerivedClassEnum(),
              IConditionMkII::MEDIA_SIZE_RANGE_CONDITION);
    const auto& sizeRange = static_cast<const MediaSizeRangeCondition&>(integrator.added.back()->GetTargetCondition());
    // The sizes are in hundredths of a millimetre: 21000 is 210 mm and 100 is 1 mm. The x
    // dimension is the process direction and y the cross-process one. The page-size type given
    // beside the range is outranked, so the condition is a range condition.
    EXPECT_EQ(sizeRange.GetMaxProcessDimension(), Dimension(210, Dimension::UNITS_MMS));
    EXPECT_EQ(sizeRange.GetMinCrossProcessDimension(), Dimension(1, Dimension::UNITS_MMS));

    // An integer for a dimension feature is hundredths of a millimetre.
    const std::string dimensionFeature = FeatureOfSyntax(CpssSyntax::ECPSS_DIMENSION);
    // Without such a feature the conversion below could not be tried at all, so its absence is a
    // failure here, whereas the set-of-keywords part is simply left out.
    ASSERT_FALSE(dimensionFeature.empty());
    const auto& dimension = static_cast<const SingleValueCondition&>(
        target(dimensionFeature, "less-than", "<value syntax=\"integer\">2540</value>"));
    ASSERT_EQ(dimension.GetValue()->GetAttributeValueType(), AttributeValue::AVTE_DIMENSION);
    // 2540 hundredths of a millimetre are 25.4 mm, exactly one inch. The same integer for the
    // feature sides stayed a plain integer above, so the feature's syntax decides the conversion
    // and not the value's.
    EXPECT_EQ(static_cast<const DimensionValue&>(*dimension.GetValue()).GetValue(), Dimension(1, Dimension::UNITS_INCHES));
    EXPECT_EQ(Simple(integrator.added.back()->GetTargetCondition()).GetComparisonEnum(), LESS_THAN);
    // One keyword for a set-of-keywords feature: a one-element set.
    const std::string setFeature = FeatureOfSyntax(CpssSyntax::ECPSS_1SETOF_KEYWORD);
    if (!setFeature.empty()) {
        const IConditionMkII& set = target(setFeature, "contains", "<value syntax=\"keyword\">unspecified</value>");
        EXPECT_EQ(set.GetDerivedClassEnum(), IConditionMkII::MULTI_VALUE_CONDITION);
    }
    // Contexts of several attributes add up.
    ASSERT_TRUE(Import(Document(Relationship(
        "restriction", kWorkedIf + "<then><attribute attribute-name=\"sides\"><context>cover-front</context></attribute>"
                                   "<attribute attribute-name=\"sides\"><!-- c --><context>cover-back</context>"
                                   "</attribute>" + std::string("<operation test-value=\"absent\"/></then>")))));
    EXPECT_EQ(Simple(integrator.added.back()->GetTargetCondition()).GetConstrainableFeature()->GetNumberOfContexts(), 2u);
}

// A document is loaded once per process: a read on another thread walks the
// same tree into rules of its own, a document that differs in any byte is
// loaded again, one that does not load is never kept, and the texts of the
// rules outlive the cache's entry.
TEST_F(XmlConstraintsTest, OneLoadedDocumentServesEveryThreadAndAChangedOneIsReadAgain)
{
    XmlDocumentCache& documents = XmlDocumentCache::ForProcess();
    // Both caches must be empty. A rule set kept by an earlier test could answer the import
    // without loading the document, and a document already kept would spoil the counts. Clearing
    // the rule cache also empties the process's shelf, from which the second thread below could
    // otherwise take a finished set.
    documents.Clear();
    XmlRuleSetCache::ForThisThread().Clear();
    // Two documents of one length that differ in the target's value.
    auto withTarget = [](const char* value, size_t padding) {
        return Document(Relationship("restriction", kWorkedIf + "<then>" + Keyword("sides", "equal-to", {value}) +
                                                        "</then>") +
                        "<!--" + std::string(padding, 'x') + "-->\n");
    };
    // \"two-sided-long-edge\" is 10 characters longer than \"one-sided\", and the 10 padding
    // characters in the comment make up for it. With equal lengths the cache cannot tell the
    // documents apart by size and has to compare the bytes.
    const std::string first = withTarget("one-sided", 10);
    const std::string second = withTarget("two-sided-long-edge", 0);
    ASSERT_EQ(first.size(), second.size());

    ASSERT_TRUE(Import(first));
    EXPECT_TRUE(documents.Holds(first.data(), first.size()));
    EXPECT_FALSE(documents.Holds(second.data(), second.size()));
    ASSERT_EQ(integrator.added.size(), 1u);
    // Held in a SharedPtr of its own, because the definition is compared with the other thread's
    // and its address must not be reused in the meantime.
    const SharedPtr<ConstraintMkIIDefinition> mine = integrator.added[0];
    const std::string myText = mine->GetXmlDebugOutputString().ToUtf8();
    EXPECT_NE(myText.find("one-sided"), std::string::npos);

    // Another thread: the kept tree, rules and features of its own.
    std::string theirTarget, theirText;
    const ConstraintMkIIDefinition* theirs = nullptr;
    const ConstrainableFeature* theirFeature = nullptr;
    // A new thread starts with an empty rule cache of its own, so it has to read the document,
    // while the tree comes from the process's cache. The inner `services` hides the fixture's on
    // purpose: nothing of the fixture's integrator or services is touched from this thread.
    std::thread([&] {
        RecordingIntegrator other;
        MediaSizeRangeConditionHandler range{nullptr, nullptr};
        MediaSizeTypeConditionHandler type{nullptr, nullptr};
        XmlConstraintServices services{other, range, type};
        ASSERT_TRUE(services.ImportXmlConstraints(Bytes(first), CKString(u"test.xml")));
        ASSERT_EQ(other.added.size(), 1u);
        const auto& target = static_cast<const SingleValueCondition&>(other.added[0]->GetTargetCondition());
        theirTarget = target.GetValueToCompareDumpDisplayString(false).ToUtf8();
        theirText = other.added[0]->GetXmlDebugOutputString().ToUtf8();
        // Only the address is kept, for a comparison after the thread has ended. The object may be
        // gone by then, so the pointer must not be followed.
        theirs = other.added[0].get();
        theirFeature = target.GetConstrainableFeature().get();
    }).join();
    // Still one document after two reads: the second thread used the kept tree and did not add an
    // entry.
    EXPECT_EQ(documents.Size(), 1u);
    const auto& myTarget = static_cast<const SingleValueCondition&>(mine->GetTargetCondition());
    EXPECT_EQ(theirTarget, myTarget.GetValueToCompareDumpDisplayString(false).ToUtf8());
    EXPECT_EQ(theirText, myText);
    // Equal texts but different objects. The first definition has been alive throughout, so a
    // different address proves that the other thread's rule was a separate object and not this one
    // passed across.
    EXPECT_NE(theirs, mine.get());
    EXPECT_NE(theirFeature, myTarget.GetConstrainableFeature().get());

    // One byte of the target changed: read again, the new value.
    ASSERT_TRUE(Import(second));
    EXPECT_TRUE(documents.Holds(second.data(), second.size()));
    ASSERT_EQ(integrator.added.size(), 2u);
    const auto& changed = static_cast<const SingleValueCondition&>(integrator.added[1]->GetTargetCondition());
    EXPECT_TRUE(changed.GetValue()->IsEqual(OptionValue(ValueId(ValueOf(FEATURE_SIDES, u"two-sided-long-edge")))));

    // A document that does not load is not kept and fails every time.
    const std::string broken = first.substr(0, first.size() - 10);
    // Cutting 10 characters breaks the closing tag of the root, so there is no tree. The second
    // round shows that the failure is not kept either: the document is tried again and has an
    // error of its own to report.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(Import(broken)) << round;
        EXPECT_FALSE(documents.Holds(broken.data(), broken.size())) << round;
        ASSERT_NE(services.GetLastError(), nullptr);
    }

    // The rules read from a dropped entry keep their texts (first asked for
    // now).
    const SharedPtr<ConstraintMkIIDefinition> later = integrator.added[1];
    // Drops the integrator's references, so that with both caches cleared as well the rule held in
    // `later` is on its own. Its text is asked for only after that, hence the rule itself has to
    // keep whatever the text is made from.
    integrator.added.clear();
    documents.Clear();
    XmlRuleSetCache::ForThisThread().Clear();
    EXPECT_NE(later->GetXmlDebugOutputString().ToUtf8().find("two-sided-long-edge"), std::string::npos);
}

namespace {

std::string ReadFile(const std::string& path)
{
    // Opened as binary so that line ends and bytes beyond ASCII reach the parser unchanged. A file
    // that cannot be opened gives an empty string and no error, which is why the tests check for
    // an empty text before they use it.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record's node against the tree's, and their children in step: the
// name, the line, every attribute the record keeps (as libxml2 finds one
// without a namespace) and the text of the nodes whose text is read.
void ExpectRecordMirrorsTree(const XmlRecordNode& record, const XmlDomNode& dom, const std::string& path)
{
    SCOPED_TRACE(path);
    // In a recursive call a failed ASSERT returns from this level only, and the siblings are still
    // compared. It also catches the case of one side having more children than the other, as the
    // longer side is then compared with an invalid node.
    ASSERT_EQ(record.isValid(), dom.isValid());
    if (!dom.isValid())
        return;
    EXPECT_EQ(record.getNodeName().ToUtf8(), dom.getNodeName().ToUtf8());
    EXPECT_EQ(record.GetLine(), XmlConstraintParser::GetLineOf(dom));
    // The record must lead back to the very node of the tree and not to an equal one, since the
    // XML text of a rule is taken from the tree through it.
    EXPECT_EQ(record.GetDomNode().GetRawNode(), dom.GetRawNode());
    _xmlNode* raw = dom.GetRawNode();
    for (const char16_t* name : XmlConstraintRecord::KeptAttributeNames()) {
        const std::string utf8 = CKString(name).ToUtf8();
        // Only elements have attributes, and other node kinds have another layout in libxml2, so
        // the type is checked before the call. The string returned is a copy owned by the caller
        // and is freed at the end of each round, where a null pointer does no harm.
        xmlChar* expected = raw->type == XML_ELEMENT_NODE
                                ? xmlGetNoNsProp(raw, reinterpret_cast<const xmlChar*>(utf8.c_str()))
                                : nullptr;
        // Starts with a text that no document here uses as an attribute value, so a lookup that
        // claims success without setting the value shows up in the comparison below.
        CKString value(u"(none)");
        EXPECT_EQ(record.GetAttribute(name, value), expected != nullptr) << utf8;
        EXPECT_EQ(record.HasAttribute(name), expected != nullptr) << utf8;
        if (expected) {
            EXPECT_EQ(value.ToUtf8(), reinterpret_cast<const char*>(expected)) << utf8;
        }
        xmlFree(expected);
    }
    // The record keeps text only for these five names, the ones whose text the walk reads. For
    // other nodes it must be empty even where the tree has text. A reader that needs the text of
    // another element has to extend the record first.
    const std::string name = dom.getNodeName().ToUtf8();
    if (name == "value" || name == "lower-bound" || name == "upper-bound" || name == "ui-state" || name == "context")
        EXPECT_EQ(record.GetText().ToUtf8(), dom.GetTextValue().ToUtf8());
    else
        EXPECT_TRUE(record.GetText().IsEmpty());
    XmlRecordNode r = record.getFirstChild();
    XmlDomNode d = dom.getFirstChild();
    // Runs on while either side still has a child. Stopping when the first side ends would let
    // additional children on the other go unnoticed.
    for (int i = 0; r.isValid() || d.isValid(); ++i, r = r.getNextSibling(), d = d.getNextSibling())
        ExpectRecordMirrorsTree(r, d, path + "/" + name + "[" + std::to_string(i) + "]");
}

// Rules as the engine would list them: kind, texts and the XML of each.
std::vector<std::string> Listing(const RecordingIntegrator& rules)
{
    // Turns the result of a read into plain strings, which can be compared between threads without
    // touching counted pointers. Additions come first and removals after them, so the order
    // between the two kinds in the document is not visible here.
    std::vector<std::string> lines;
    for (const auto* list : {&rules.added, &rules.removed})
        for (const SharedPtr<ConstraintMkIIDefinition>& d : *list)
            lines.push_back((list == &rules.added ? "add " : "remove ") + d->GetDebugOriginLocationString().ToUtf8() +
                            " | " + d->GetDebugOriginMacroString().ToUtf8() + " | " +
                            std::to_string(d->GetConstraintOptions().GetConstraintType()) + " | " +
                            d->GetXmlDebugOutputString().ToUtf8());
    return lines;
}

}  // namespace

// The reader walks a record made once of the loaded tree: the record holds
// what the tree answers to every question the walk asks, for the product
// rule documents of the command line's tests, the fuzz corpus and
// documents with prefixed names, character references, CDATA, comments, processing
// instructions and texts beyond ASCII.
TEST_F(XmlConstraintsTest, TheRecordOfADocumentAnswersAsItsTree)
{
    std::vector<std::pair<std::string, std::string>> documents;
    for (const char* file : {"rules_good.xml", "rules_bad.xml", "rules_cardstock.xml", "rules_messages.xml",
                             "rules_skipped.xml"})
        documents.emplace_back(file, ReadFile(std::string(KOVRA_HOST_TEST_DATA) + "/" + file));
    for (const char* file : {"kinds.xml", "worked_example.xml", "version.xml"})
        documents.emplace_back(file, ReadFile(std::string(KOVRA_XML_CONSTRAINTS_CORPUS) + "/" + file));
    // Written to hold what a copy of the tree is likely to get wrong: a prefixed attribute before
    // the plain one of the same name, a processing instruction named like an element, a comment
    // that splits a text in two, CDATA, character references, and texts of 200 and 140 characters.
    documents.emplace_back(
        "awkward",
        "<?xml version=\"1.0\"?>\n"
        "<inter-attribute-relationships xmlns:p=\"urn:x\" version=\"1.0\">\n"
        "<inter-attribute-relationship p:relationship-type=\"preference\" relationship-type=\"re&amp;s&#233;\" "
        "remove-constraint=\"\">\n<?attribute attribute-name=\"pi\"?>\n"
        "<if><p:attribute attribute-name=\"x\"/><attribute attribute-name=\"m\xc3\xa9\x64ia\"><context>a<!-- c -->b"
        "</context></attribute><operation test-value=\"equal-to\"><value syntax=\"text\"><![CDATA[<cdata>]]></value>"
        "<value syntax=\"text\">" + std::string(200, 'a') + "\xc3\xa9</value><value syntax=\"keyword\">&lt;&#233;</value>"
        "</operation></if>\n<then><ui-state>hide-controls</ui-state><value/></then>\n"
        "<relationship-options priority=\"low\" info-msg=\"" + std::string(140, '7') + "\" debug=\"\"/>"
        "</inter-attribute-relationship>\n</inter-attribute-relationships>\n");
    for (const auto& [what, text] : documents) {
        SCOPED_TRACE(what);
        ASSERT_FALSE(text.empty());
        XmlParseError error;
        const XmlDocumentCache::Loaded loaded = XmlDocumentCache::ForProcess().Load(text.data(), text.size(), error);
        // Even rules_bad.xml has to load. What is bad about it shows only in a walk, and the
        // record is made together with the tree, before any walk.
        ASSERT_TRUE(loaded.document) << error.message.ToUtf8();
        ASSERT_TRUE(loaded.record);
        ExpectRecordMirrorsTree(loaded.record->GetRoot(), loaded.document->getDocumentElement(), "");
        EXPECT_FALSE(XmlRecordNode().isValid());
        // A default node stands for \"no node\": it can be asked for its line without a check and
        // answers 0.
        EXPECT_EQ(XmlRecordNode().GetLine(), 0);
    }
}

// Two threads read one document at once from the one record, each into
// rules of its own: the same rules in the same order with the same texts,
// the same lines of skipped relationships, and the same fault and line for
// a document that stops at one.
TEST_F(XmlConstraintsTest, TwoThreadsReadOneRecordAtOnce)
{
    const std::string kinds = ReadFile(std::string(KOVRA_XML_CONSTRAINTS_CORPUS) + "/kinds.xml");
    const std::string messages = ReadFile(std::string(KOVRA_HOST_TEST_DATA) + "/rules_messages.xml");
    const std::string skipped = ReadFile(std::string(KOVRA_HOST_TEST_DATA) + "/rules_skipped.xml");
    const std::string faulty = Document(kWorked + Relationship("restriction", kWorkedIf + "<then><operation "
                                                               "test-value=\"equal-to\"><value syntax=\"colour\">x"
                                                               "</value></operation></then>") + kWorked);
    // Four kinds of outcome are compared: a document of many value kinds, one from the command
    // line's tests, one whose relationships are all skipped, and one that stops at a fault. For
    // each the two threads must agree on the result, the rules, the skipped lines and the fault.
    for (const std::string* document : {&kinds, &messages, &skipped, &faulty}) {
        ASSERT_FALSE(document->empty());
        // With no document kept, both threads ask for it at nearly the same time. This tries the
        // first load under competition as well as the shared reading after it.
        XmlDocumentCache::ForProcess().Clear();
        struct Read {
            std::vector<std::string> rules;
            std::vector<std::string> skipped;
            std::string fault;
            bool result = false;
        } reads[2];
        std::atomic<int> ready{0};
        auto read = [&](Read& out) {
            // Done before the thread reports itself ready, so that neither thread clears the
            // process's shelf while the other is already reading.
            XmlRuleSetCache::ForThisThread().Clear();
            RecordingIntegrator rules;
            MediaSizeRangeConditionHandler range{nullptr, nullptr};
            MediaSizeTypeConditionHandler type{nullptr, nullptr};
            XmlConstraintServices services{rules, range, type};
            // Both start together.
            ready.fetch_add(1);
            // Spins until both threads have counted themselves in, which makes their reads overlap
            // far more often than thread start-up alone would. The later call on the main thread
            // raises the count to 3 and goes straight through.
            while (ready.load() < 2) {
            }
            out.result = services.ImportXmlConstraints(Bytes(*document), CKString(u"test.xml"));
            out.rules = Listing(rules);
            for (const CKString& line : services.GetSkippedRelationships())
                out.skipped.push_back(line.ToUtf8());
            if (services.GetLastError())
                out.fault = services.GetLastError()->GetMessage().ToUtf8();
        };
        // std::ref is needed because std::thread copies its arguments: without it the lambda could
        // not bind its reference to the element of `reads`.
        std::thread first(read, std::ref(reads[0]));
        std::thread second(read, std::ref(reads[1]));
        first.join();
        second.join();
        // And one more read on this thread, of the record the two left.
        Read mine;
        read(mine);
        for (const Read& other : reads) {
            EXPECT_EQ(other.result, mine.result);
            EXPECT_EQ(other.rules, mine.rules);
            EXPECT_EQ(other.skipped, mine.skipped);
            EXPECT_EQ(other.fault, mine.fault);
        }
        // Only the document of skipped relationships may give an empty list. This guards against
        // two reads that agree merely because both gave nothing.
        EXPECT_EQ(mine.rules.empty(), document == &skipped);
        if (document == &faulty) {
            EXPECT_EQ(mine.rules.size(), 1u);
            EXPECT_NE(mine.fault.find("test.xml, line 4: unknown syntax \"colour\""), std::string::npos) << mine.fault;
        }
    }
    // Leaves no rule set behind on this thread, so a later test that imports one of these
    // documents reads it itself.
    XmlRuleSetCache::ForThisThread().Clear();
}

// A name met again in one read is answered as the first time: the same
// keyword text under two features gives each feature's own value, an
// unknown feature name skips every relationship that names it, and a value
// made at run time counts against the budget once, however often it comes.
TEST_F(XmlConstraintsTest, NamesMetAgainInOneReadAnswerAsTheFirstTime)
{
    XmlConstraintLimits limits;
    // Room for exactly the two values the document needs, one per feature. If a repeat were
    // counted again, the second relationship would find the budget used up and be skipped.
    limits.runtimeValues.maximumValues = 2;
    services.SetLimits(limits);
    auto rule = [](const char* ifFeature, const char* ifValue, const char* thenFeature, const char* thenValue) {
        return Relationship("restriction", "<if>" + Keyword(ifFeature, "equal-to", {ifValue}) + "</if><then>" +
                                               Keyword(thenFeature, "equal-to", {thenValue}) + "</then>");
    };
    const std::string document =
        Document(rule("media-type", "repeated-run-time-value", "sides", "repeated-run-time-value") +
                 rule("sides", "repeated-run-time-value", "media-type", "repeated-run-time-value") +
                 rule("no-such-feature-y", "one-sided", "sides", "one-sided") +
                 rule("media-type", "transparency", "no-such-feature-y", "one-sided") +
                 rule("sides", "one-sided", "media-type", "transparency") +
                 rule("media-type", "transparency", "sides", "one-sided"));
    ASSERT_TRUE(Import(document));
    // Six relationships: the first makes both run-time values, the second uses them again with the
    // features swapped, the third and fourth name an unknown feature in the \"if\" and in the
    // \"then\", and the last two use known values. That gives 4 rules and 2 skipped lines.
    ASSERT_EQ(integrator.added.size(), 4u);
    ASSERT_EQ(services.GetSkippedRelationships().size(), 2u);
    for (const SharedPtr<ConstraintMkIIDefinition>& d : integrator.added) {
        for (const IConditionMkII* c : {&d->GetTriggerCondition(), &d->GetTargetCondition()}) {
            const auto& simple = static_cast<const SingleValueCondition&>(*c);
            const FeatureId feature = simple.GetConstrainableFeature()->GetFeatureId();
            const std::string dump = simple.GetValueToCompareDumpDisplayString(false).ToUtf8();
            SCOPED_TRACE(feature.GetUniqueName().ToUtf8() + " " + dump);
            // The dump tells which of the two texts the condition compares with, so the loop needs
            // no table of expected values. The lookup below then uses the condition's own feature,
            // and a value remembered by its text alone would give the wrong feature's value and
            // fail.
            const bool runtime = dump.find("repeated-run-time-value") != std::string::npos;
            const char16_t* name = runtime ? u"repeated-run-time-value"
                                   : feature.GetFeatureEnum() == FEATURE_SIDES ? u"one-sided"
                                                                               : u"transparency";
            EXPECT_TRUE(simple.GetValue()->IsEqual(OptionValue(ValueId(ValueOf(feature.GetFeatureEnum(), name)))));
        }
    }
    // Both features' run-time values were made (two of the budget's two),
    // each once.
    EXPECT_TRUE(ValueId::DoesValueIdExist(FeatureId(FEATURE_SIDES), CKString(u"repeated-run-time-value")));
    EXPECT_TRUE(ValueId::DoesValueIdExist(FeatureId(FEATURE_MEDIA_TYPE), CKString(u"repeated-run-time-value")));
    for (const CKString& line : services.GetSkippedRelationships())
        EXPECT_NE(line.ToUtf8().find("no-such-feature-y"), std::string::npos) << line.ToUtf8();
}

// An operation met again in one read makes the same comparison as the first
// time, however many other operations came between: a read of six
// operations in two orders, each target with an integer value.
TEST_F(XmlConstraintsTest, OperationsMetAgainInOneReadCompareAsTheFirstTime)
{
    const std::pair<const char*, tagComparisonEnum> operations[] = {
        {"equal-to", EQUAL_TO},
        {"not-equal-to", NOT_EQUAL_TO},
        {"less-than", LESS_THAN},
        {"greater-than", GREATER_THAN},
        {"less-than-or-equal-to", LESS_THAN_OR_EQUAL_TO},
        {"greater-than-or-equal-to", GREATER_THAN_OR_EQUAL_TO},
    };
    // 15 uses of the six operations. Operation 5 comes twice in a row, and operation 0 returns at
    // positions 9 and 12 after various others. A memory of the last operation only, or one with
    // few places, is tried in both ways.
    const size_t order[] = {0, 1, 2, 3, 4, 5, 5, 3, 1, 0, 2, 4, 0, 5, 1};
    std::string relationships;
    for (size_t i : order)
        relationships += Relationship("restriction", kWorkedIf + "<then><attribute attribute-name=\"sides\"/>"
                                                                 "<operation test-value=\"" +
                                                         operations[i].first +
                                                         "\"><value syntax=\"integer\">3</value></operation></then>");
    ASSERT_TRUE(Import(Document(relationships)));
    ASSERT_EQ(integrator.added.size(), std::size(order));
    for (size_t k = 0; k < std::size(order); ++k) {
        SCOPED_TRACE(k);
        const SharedPtr<ConstraintMkIIDefinition>& d = integrator.added[k];
        EXPECT_EQ(Simple(d->GetTargetCondition()).GetComparisonEnum(), operations[order[k]].second);
        // The trigger's operation is read between any two target operations, and it must stay
        // EQUAL_TO whatever the target before it used.
        EXPECT_EQ(Simple(d->GetTriggerCondition()).GetComparisonEnum(), EQUAL_TO);
    }
}

// Relationship types met again in one read (in any order) give what they
// give the first time; the first child that gives a reason to skip the
// relationship names it, whatever the later children give.
TEST_F(XmlConstraintsTest, TypesMetAgainInOneReadAndTheFirstReasonToSkip)
{
    // The only content beside the feature is a UI state. For the type ui-state-restriction this is
    // a full target, while a plain restriction would be skipped for having none.
    const std::string uiThen = "<then><attribute attribute-name=\"sides\"/><operation test-ui-state=\"not-restricted\"/></then>";
    // A ui-state-restriction has the same constraint type as a restriction. The two differ only in
    // the target, which is a disable condition, so `disables` is needed to tell them apart.
    const struct {
        const char* type;
        uint32_t constraintType;
        bool disables;
    } types[] = {
        {"restriction", OPT::CT_INTERATTRIBUTE_RESTRICTION, false},
        {"preference", OPT::CT_INTERATTRIBUTE_PREFERENCE, false},
        {"default-restriction", OPT::CT_INTERATTRIBUTE_DEFAULT_RESTRICTION, false},
        {"synchronization", OPT::CT_INTERATTRIBUTE_SYNCHRONIZATION, false},
        {"ui-state-restriction", OPT::CT_INTERATTRIBUTE_RESTRICTION, true},
    };
    // Each type comes at least twice, some directly after themselves and some after others. Types
    // 0 and 4 share a constraint type, so the places where they meet would show an answer carried
    // over from one to the other.
    const size_t order[] = {1, 1, 0, 2, 3, 4, 4, 0, 3, 2, 1, 4, 0};
    std::string relationships;
    for (size_t i : order)
        relationships += Relationship(types[i].type, kWorkedIf + (types[i].disables ? uiThen : kWorkedThen));
    ASSERT_TRUE(Import(Document(relationships)));
    ASSERT_EQ(integrator.added.size(), std::size(order));
    for (size_t k = 0; k < std::size(order); ++k) {
        SCOPED_TRACE(k);
        const ConstraintMkIIDefinition& d = *integrator.added[k];
        EXPECT_EQ(static_cast<uint32_t>(d.GetConstraintOptions().GetConstraintType()), types[order[k]].constraintType);
        EXPECT_EQ(d.GetTargetCondition().GetDerivedClassEnum() == IConditionMkII::DISABLE_CONDITION,
                  types[order[k]].disables);
    }

    // Each child's reason in turn: the first one given is reported.
    const std::string unknownIf = "<if>" + Keyword("no-such-feature-a", "equal-to", {"x"}) + "</if>";
    const std::string unknownThen = "<then>" + Keyword("no-such-feature-b", "equal-to", {"x"}) + "</then>";
    integrator.added.clear();
    XmlRuleSetCache::ForThisThread().Clear();
    EXPECT_FALSE(Import(Document(Relationship("restriction", unknownIf + unknownThen) +
                                 Relationship("restriction", kWorkedIf + unknownThen + unknownIf) +
                                 Relationship("restriction", unknownThen + kWorkedIf))));
    EXPECT_TRUE(integrator.added.empty());
    const std::vector<CKString>& skipped = services.GetSkippedRelationships();
    ASSERT_EQ(skipped.size(), 3u);
    // The order in the document decides, not the kind of list. The second relationship has a sound
    // \"if\", then the unknown \"b\" and after it the unknown \"a\", so \"b\" is named. The third
    // begins with its \"then\" and names \"b\" as well.
    const char* first[] = {"no-such-feature-a", "no-such-feature-b", "no-such-feature-b"};
    for (size_t k = 0; k < 3; ++k) {
        const std::string line = skipped[k].ToUtf8();
        EXPECT_NE(line.find(first[k]), std::string::npos) << line;
        // \"no-such-feature-\" is 16 characters long, so index 16 is the letter that tells the two
        // names apart. The line must not hold the other name: one reason is reported and not a
        // collection.
        EXPECT_EQ(line.find(first[k][16] == 'a' ? "no-such-feature-b" : "no-such-feature-a"), std::string::npos)
            << line;
    }
}

// Each rule's XML text is its own relationship's, also when it is first
// asked for after the document's tree and the thread's rules are gone.
TEST_F(XmlConstraintsTest, EachRuleKeepsTheXmlOfItsOwnRelationship)
{
    const char* values[] = {"one-sided", "two-sided-long-edge", "two-sided-short-edge"};
    std::string relationships;
    for (const char* value : values)
        relationships += Relationship("restriction", kWorkedIf + "<then>" + Keyword("sides", "equal-to", {value}) +
                                                         "</then>");
    XmlRuleSetCache::ForThisThread().Clear();
    XmlDocumentCache::ForProcess().Clear();
    ASSERT_TRUE(Import(Document(relationships)));
    ASSERT_EQ(integrator.added.size(), std::size(values));
    // Now only the definitions in the integrator are left. The texts below are first asked for
    // after this, so they show that a rule keeps what it needs of the tree and does not lean on
    // either cache.
    XmlRuleSetCache::ForThisThread().Clear();
    XmlDocumentCache::ForProcess().Clear();
    for (size_t k = 0; k < std::size(values); ++k) {
        SCOPED_TRACE(k);
        const std::string xml = integrator.added[k]->GetXmlDebugOutputString().ToUtf8();
        EXPECT_EQ(xml.rfind("<inter-attribute-relationship relationship-type=\"restriction\">", 0), 0u) << xml;
        // Each text must hold its own value and neither of the other two. The brackets around the
        // value make the match cover the whole text of an element.
        for (size_t other = 0; other < std::size(values); ++other)
            EXPECT_EQ(xml.find(std::string(">") + values[other] + "<") != std::string::npos, other == k) << xml;
    }
}

// One builder serves every condition list of a read: nothing an earlier
// list set (feature, contexts, kind and values, condition options, UI
// states, a reason to skip) reaches a later one, which reads as it does
// alone.
TEST_F(XmlConstraintsTest, ALaterConditionListReadsAsItDoesAlone)
{
    // The list under test sets as little as it can: one feature and \"absent\", with no value,
    // context or option. Anything left over from an earlier list has nothing here to overwrite it
    // and would show.
    const std::string later =
        Relationship("restriction", "<if><attribute attribute-name=\"media-type\"/>"
                                    "<operation test-value=\"absent\"/></if>" +
                                        kWorkedThen);
    ASSERT_TRUE(Import(Document(later)));
    ASSERT_EQ(integrator.added.size(), 1u);
    // Held apart from the integrator, whose list is cleared in each round below.
    const SharedPtr<ConstraintMkIIDefinition> alone = integrator.added[0];

    // Each entry fills other parts of the builder before the list under test is read. The second
    // one is skipped and gives no rule, which checks that a reason to skip does not pass on to the
    // next relationship either.
    const std::string earlier[] = {
        // Contexts, condition options, an "or absent" integer and a UI state.
        Relationship("restriction",
                     "<if><attribute attribute-name=\"sides\"><context>cover-front</context></attribute>"
                     "<condition-options absent-page-level-attribute-resolution=\"do-not-resolve-to-job-level\"/>"
                     "<operation test-value=\"absent-or-equal-to\"><value syntax=\"integer\">7</value></operation>"
                     "</if><then><attribute attribute-name=\"media-type\"><context>cover-front</context></attribute>"
                     "<operation test-value=\"not-equal-to\"><value syntax=\"keyword\">stationery</value>"
                     "<value syntax=\"keyword\">transparency</value></operation>"
                     "<operation test-ui-state=\"restricted\"><ui-state>hide-controls</ui-state></operation></then>"),
        // A list skipped for an unknown feature.
        Relationship("restriction", kWorkedIf + "<then><attribute attribute-name=\"no-such-feature-x\"/>"
                                                "<operation test-value=\"equal-to\"><value syntax=\"keyword\">a</value>"
                                                "</operation></then>"),
        // A range, and a comparison with another feature.
        Relationship("restriction",
                     "<if><attribute attribute-name=\"sides\"/><operation test-value=\"less-than\">"
                     "<value syntax=\"rangeOfInteger\"><lower-bound>1</lower-bound><upper-bound>3</upper-bound></value>"
                     "</operation></if><then><attribute attribute-name=\"sides\"/><operation test-value=\"equal-to\">"
                     "<attribute attribute-name=\"media-type\"/></operation></then>"),
        // A media-size range and a text value.
        Relationship("restriction",
                     "<if><attribute attribute-name=\"media-size\"/><operation test-value=\"equal-to\">"
                     "<value syntax=\"media-size-range\"><x-dimension><upper-bound>21000</upper-bound></x-dimension>"
                     "<y-dimension><lower-bound>100</lower-bound></y-dimension></value></operation></if>"
                     "<then><attribute attribute-name=\"sides\"/><operation test-value=\"equal-to\">"
                     "<value syntax=\"text\">a</value></operation></then>"),
    };
    for (size_t i = 0; i < std::size(earlier); ++i) {
        SCOPED_TRACE(i);
        integrator.added.clear();
        ASSERT_TRUE(Import(Document(earlier[i] + later)));
        ASSERT_FALSE(integrator.added.empty());
        // back() and not an index: the earlier relationship gives one rule in most rounds and none
        // in the round where it is skipped, while the rule under test comes last each time.
        const ConstraintMkIIDefinition& read = *integrator.added.back();
        EXPECT_TRUE(read.Equals(*alone));
        EXPECT_EQ(read.GetDebugOriginMacroString().ToUtf8(), alone->GetDebugOriginMacroString().ToUtf8());
        // Compared by itself in addition to Equals, since the first entry asks for hide-controls
        // and such a state would turn up here.
        EXPECT_EQ(read.GetConstraintOptions().GetDisableBehaviorEnum(),
                  alone->GetConstraintOptions().GetDisableBehaviorEnum());
        EXPECT_EQ(Simple(read.GetTargetCondition()).GetConstrainableFeature()->GetFeatureId().GetFeatureEnum(),
                  FEATURE_SIDES);
        EXPECT_EQ(read.GetTriggerCondition().GetDerivedClassEnum(), IConditionMkII::SINGLE_VALUE_CONDITION);
        EXPECT_EQ(read.GetTargetCondition().GetDerivedClassEnum(), IConditionMkII::SINGLE_VALUE_CONDITION);
    }
}

// The conditions of one read share their options objects where the options
// are the same in every member: options that differ only in a member the
// options' equality leaves out (no supported values, inter-attribute
// resolution) stay apart, and each rule keeps what its document says.
TEST_F(XmlConstraintsTest, ConditionsKeepTheirOwnOptionsInEveryMember)
{
    using O = ConditionOptions;
    // The condition-options of one rule and the three members to expect. Rows 1 to 4 each move a
    // single member away from the default, and the first and last rows give no options and expect
    // the same defaults.
    struct Row {
        const char* options;  // the target's condition-options attributes ("" none)
        O::TreatmentIfOnlyInvolvesUnsupportedValuesEnum noValues;
        O::FeatureRelationBehaviorEnum relation;
        O::TreatmentOfUnsupportedFeatureEnum unsupported;
    };
    const Row rows[] = {
        {"", O::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED, O::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE,
         O::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED},
        {"condition-evaluation-for-no-supported-values=\"evaluate-as-true\"", O::CONDITION_TRUE_IF_ALL_VALUES_UNSUPPORTED,
         O::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE, O::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED},
        {"condition-evaluation-for-no-supported-values=\"evaluate-as-false\"",
         O::CONDITION_FALSE_IF_ALL_VALUES_UNSUPPORTED, O::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE,
         O::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED},
        {"inter-attribute-test-resolution=\"prefer-resolve-left-attribute\"",
         O::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED, O::FEATURE_RELATION_PREFER_SET_LEFT_FEATURE,
         O::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED},
        {"condition-evaluation-for-unsupported-attribute=\"evaluate-as-true\"",
         O::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED, O::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE,
         O::CONDITION_TRUE_IF_FEATURE_UNSUPPORTED},
        {"", O::CONDITION_INVALID_IF_ALL_VALUES_UNSUPPORTED, O::FEATURE_RELATION_SET_LOWEST_PRIORITY_FEATURE,
         O::CONDITION_INVALID_IF_FEATURE_UNSUPPORTED},
    };
    std::string relationships;
    for (const Row& row : rows) {
        // An empty text gives no element at all, so the first and last rules have truly no
        // options, not an empty list of them.
        const std::string options = *row.options ? std::string("<condition-options ") + row.options + "/>" : "";
        relationships += Relationship("restriction", kWorkedIf + "<then><attribute attribute-name=\"sides\"/>" +
                                                         options +
                                                         "<operation test-value=\"equal-to\"><value "
                                                         "syntax=\"keyword\">one-sided</value></operation></then>");
    }
    // Makes sure the document is read here and not answered from a kept set, since the sharing of
    // options happens while reading.
    XmlRuleSetCache::ForThisThread().Clear();
    ASSERT_TRUE(Import(Document(relationships)));
    ASSERT_EQ(integrator.added.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].options);
        const ConditionOptions& options = Simple(integrator.added[i]->GetTargetCondition()).GetConditionOptions();
        // The defaults of the last row matter most: it follows four rules with changed members,
        // and an options object shared by mistake would bring one of their members along.
        EXPECT_EQ(options.GetInterpretedTreatmentIfOnlyInvolvesUnsupportedValues(), rows[i].noValues);
        EXPECT_EQ(options.GetInterpretedFeatureRelationBehavior(), rows[i].relation);
        EXPECT_EQ(options.GetInterpretedTreatmentOfUnsupportedFeature(), rows[i].unsupported);
    }
}

namespace {

// The groups of the "if" and "then" lists of a document's relationships,
// in document order.
std::vector<uint32_t> ListGroups(const std::string& document)
{
    // Works on the loaded record alone and makes no rules, so the relationships need not be
    // complete. `loaded` owns the record and must stay in scope as long as its nodes are walked. A
    // document that does not load gives an empty list, which the caller's check of the size
    // catches.
    XmlParseError error;
    const XmlDocumentCache::Loaded loaded =
        XmlDocumentCache::ForProcess().Load(document.data(), document.size(), error);
    std::vector<uint32_t> groups;
    if (!loaded.record)
        return groups;
    for (XmlRecordNode r = loaded.record->GetRoot().getFirstChild(); r.isValid(); r = r.getNextSibling()) {
        // Only the lists have a group. A relationship itself answers kNone, which is also what a
        // list without an equal one gives.
        EXPECT_EQ(r.GetListGroup(), XmlConstraintRecord::kNone);
        for (XmlRecordNode list = r.getFirstChild(); list.isValid(); list = list.getNextSibling()) {
            const uint32_t group = list.GetListGroup();
            EXPECT_TRUE(group == XmlConstraintRecord::kNone || group < loaded.record->GetListGroupCount());
            groups.push_back(group);
        }
    }
    return groups;
}

}  // namespace

// Lists whose children read alike (names, attributes, texts and shape) form
// a group, an "if" with a "then"; a list that differs in one value, one
// attribute, one more child or the place of a child is none of them.
TEST_F(XmlConstraintsTest, EqualConditionListsAreGroupedByWhatTheWalkReads)
{
    const std::string a = Keyword("media-type", "equal-to", {"transparency"});
    // Entries 0, 1 and 7 have the same content, one of them as a \"then\". The others each differ
    // in one respect: the value, the operation, a second value, a value placed beside the
    // operation instead of inside it, and a context.
    const std::string lists[] = {
        "<if>" + a + "</if>",
        "<then>" + a + "</then>",
        "<if>" + Keyword("media-type", "equal-to", {"stationery"}) + "</if>",
        "<if>" + Keyword("media-type", "not-equal-to", {"transparency"}) + "</if>",
        "<if>" + Keyword("media-type", "equal-to", {"transparency", "stationery"}) + "</if>",
        "<if><attribute attribute-name=\"media-type\"/><operation test-value=\"equal-to\"/>"
        "<value syntax=\"keyword\">transparency</value></if>",
        "<if><attribute attribute-name=\"media-type\"><context>cover-front</context></attribute>"
        "<operation test-value=\"equal-to\"><value syntax=\"keyword\">transparency</value></operation></if>",
        "<if>" + a + "</if>",
    };
    std::string relationships;
    for (const std::string& list : lists)
        relationships += Relationship("restriction", list);
    const std::vector<uint32_t> groups = ListGroups(Document(relationships));
    ASSERT_EQ(groups.size(), std::size(lists));
    // The group's number is not fixed here, only that there is one and that the three share it.
    // The name of the list itself takes no part, so an \"if\" and a \"then\" can stand together.
    EXPECT_NE(groups[0], XmlConstraintRecord::kNone);
    EXPECT_EQ(groups[1], groups[0]);
    EXPECT_EQ(groups[7], groups[0]);
    for (size_t i = 2; i < 7; ++i)
        EXPECT_EQ(groups[i], XmlConstraintRecord::kNone) << i;
}

// Equal lists of one read give each rule what its relationship gives read
// alone: its UI states, its own skip (with its own line), a value made at
// run time counted once against the budget; and every rule handed over,
// from a first or a later read, has conditions of its own.
TEST_F(XmlConstraintsTest, EqualConditionListsReadAsEachDoesAlone)
{
    XmlConstraintLimits limits;
    // Room for one new value. The two relationships with the same new name must share it, and the
    // next new name must then be refused.
    limits.runtimeValues.maximumValues = 1;
    services.SetLimits(limits);
    const std::string hidden = "<then>" + Keyword("sides", "equal-to", {"one-sided"}) +
                               "<operation test-ui-state=\"restricted\"><ui-state>hide-controls</ui-state>"
                               "</operation></then>";
    const std::string unknown = "<if>" + Keyword("no-such-feature-z", "equal-to", {"a"}) + "</if>";
    // Names no earlier run of the test made.
    static int run = 0;
    // The dictionary keeps a value once made, so a second run in one process would find it known
    // and would not count it. A fresh suffix for each run makes the budget matter again.
    const std::string suffix = std::to_string(++run);
    const std::string twin = "twin-run-time-value-" + suffix;
    const std::string tooMany = "one-run-time-value-too-many-" + suffix;
    const std::string runtime = "<if>" + Keyword("media-type", "equal-to", {twin.c_str()}) + "</if>";
    const std::string beyond = "<if>" + Keyword("media-type", "equal-to", {tooMany.c_str()}) + "</if>";
    const std::string relationships[] = {
        Relationship("restriction", kWorkedIf + kWorkedThen),
        Relationship("restriction", kWorkedIf + kWorkedThen),
        Relationship("restriction", kWorkedIf + hidden),
        Relationship("restriction", kWorkedIf + hidden),
        Relationship("restriction", runtime + kWorkedThen),
        Relationship("restriction", runtime + kWorkedThen),
        Relationship("restriction", beyond + kWorkedThen),
        Relationship("restriction", unknown + kWorkedThen),
        Relationship("restriction", unknown + kWorkedThen),
        Relationship("restriction", "<if>" + Keyword("sides", "equal-to", {"one-sided"}) + "</if>" + kWorkedThen),
    };
    std::string all;
    for (const std::string& r : relationships)
        all += r;
    const std::string document = Document(all);
    XmlRuleSetCache::ForThisThread().Clear();
    std::vector<SharedPtr<ConstraintMkIIDefinition>> first;
    // The first round reads the document, and the second can get copies from the kept set. Both
    // must give the same 7 rules and the same 3 skipped lines, since the skipped lines are kept
    // along with the rules.
    for (int read = 0; read < 2; ++read) {
        SCOPED_TRACE(read);
        integrator.added.clear();
        ASSERT_TRUE(Import(document));
        // A copy of the list, so that the rules of round 0 stay alive when the integrator is
        // cleared. Otherwise a new condition might get the address of an old one, and the
        // comparison of addresses below would prove nothing.
        const std::vector<SharedPtr<ConstraintMkIIDefinition>> rules = integrator.added;
        const std::vector<CKString>& skipped = services.GetSkippedRelationships();
        std::string lines;
        for (const CKString& line : skipped)
            lines += line.ToUtf8() + "\n";
        ASSERT_EQ(rules.size(), 7u) << lines;
        ASSERT_EQ(skipped.size(), 3u) << lines;
        EXPECT_NE(skipped[0].ToUtf8().find("line 9: relationship skipped: more than 1"), std::string::npos);
        EXPECT_NE(skipped[1].ToUtf8().find("line 10: relationship skipped: unknown"), std::string::npos);
        EXPECT_NE(skipped[2].ToUtf8().find("line 11: relationship skipped: unknown"), std::string::npos);
        // Compares the addresses for each pair of rules. An engine changes the conditions of its
        // rules as it works, so even rules from equal lists must be handed over with separate
        // conditions.
        for (size_t i = 0; i < rules.size(); ++i) {
            for (size_t j = 0; j < i; ++j) {
                EXPECT_NE(&rules[i]->GetTriggerCondition(), &rules[j]->GetTriggerCondition()) << i << " " << j;
                EXPECT_NE(&rules[i]->GetTargetCondition(), &rules[j]->GetTargetCondition()) << i << " " << j;
            }
        }
        // Both rules share a group of lists, and both need the UI state. It belongs to the rule's
        // options and not to the condition, so reusing a condition must bring the state along.
        EXPECT_EQ(rules[2]->GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS_AND_HIDE);
        EXPECT_EQ(rules[3]->GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS_AND_HIDE);
        if (read == 0) {
            first = rules;
            continue;
        }
        // The later read (of the kept patterns) gives the same rules.
        for (size_t i = 0; i < rules.size(); ++i) {
            EXPECT_TRUE(rules[i]->Equals(*first[i])) << i;
            EXPECT_NE(&rules[i]->GetTriggerCondition(), &first[i]->GetTriggerCondition()) << i;
        }
    }
    // Each rule of the first read as its relationship gives it alone.
    const size_t kept[] = {0, 1, 2, 3, 4, 5, 9};
    // `first` has only the rules that were made, so its position k is translated to the index of
    // the relationship. After position 5 comes index 9, as 6, 7 and 8 were skipped.
    for (size_t k = 0; k < std::size(kept); ++k) {
        SCOPED_TRACE(kept[k]);
        RecordingIntegrator alone;
        XmlConstraintServices reader{alone, rangeHandler, typeHandler};
        ASSERT_TRUE(reader.ImportXmlConstraints(Bytes(Document(relationships[kept[k]])), CKString(u"test.xml")));
        ASSERT_EQ(alone.added.size(), 1u);
        const ConstraintMkIIDefinition& mine = *first[k];
        EXPECT_TRUE(mine.Equals(*alone.added[0]));
        EXPECT_EQ(mine.GetDebugOriginMacroString().ToUtf8(), alone.added[0]->GetDebugOriginMacroString().ToUtf8());
        EXPECT_EQ(mine.GetConstraintOptions().GetDisableBehaviorEnum(),
                  alone.added[0]->GetConstraintOptions().GetDisableBehaviorEnum());
        EXPECT_EQ(mine.GetDebugOriginLocationString().ToUtf8(),
                  "Added in test.xml - Line: " + std::to_string(kept[k] + 3));
    }

    // A reader that hands its rules over itself gives each its own conditions too.
    RecordingIntegrator direct;
    // Uses the parser directly and without SetHandsOverPatterns. In this mode its rules go
    // straight to an engine, so each needs its own conditions even when the lists are equal.
    // Patterns, by contrast, may share them.
    XmlConstraintParser parser(direct, rangeHandler, typeHandler, CKString(u"test.xml"));
    ASSERT_TRUE(parser.Parse(Bytes(Document(relationships[0] + relationships[1]))));
    ASSERT_EQ(direct.added.size(), 2u);
    EXPECT_NE(&direct.added[0]->GetTriggerCondition(), &direct.added[1]->GetTriggerCondition());
    EXPECT_NE(&direct.added[0]->GetTargetCondition(), &direct.added[1]->GetTargetCondition());
    XmlRuleSetCache::ForThisThread().Clear();
}

namespace {

// One read of patterns straight into `rules`.
struct PatternRead {
    std::vector<std::string> rules;
    // Keeps the definitions alive after the local integrator is gone, so reads can be compared
    // with Equals and by the addresses of their conditions.
    std::vector<SharedPtr<ConstraintMkIIDefinition>> added;
    std::vector<std::string> skipped;
    std::string fault;
    bool result = false;
    // Whether the read went by a recipe kept with the document instead of walking it. The results
    // look the same either way, so without this flag the tests could not tell which path they
    // tried.
    bool followed = false;
};

// Goes to the parser itself and not through XmlConstraintServices, so that the read is made from
// the document each time and what carries over is what is kept with it. `strict` has the meaning
// of the registry switch: true makes an invalid context a fault.
PatternRead ReadPatterns(const std::string& document, const XmlConstraintLimits& limits = XmlConstraintLimits(),
                         bool strict = true)
{
    PatternRead out;
    RecordingIntegrator rules;
    MediaSizeRangeConditionHandler range{nullptr, nullptr};
    MediaSizeTypeConditionHandler type{nullptr, nullptr};
    XmlConstraintParser parser(rules, range, type, CKString(u"test.xml"), limits, strict);
    // Has to be set before Parse. It allows rules from equal lists to share their conditions,
    // which is fit for patterns that are later copied and not for rules given to an engine.
    parser.SetHandsOverPatterns();
    out.result = parser.Parse(Bytes(document));
    out.followed = parser.FollowedRecipe();
    out.rules = Listing(rules);
    out.added = rules.added;
    for (const CKString& line : parser.GetSkippedRelationships())
        out.skipped.push_back(line.ToUtf8());
    if (parser.GetLastError())
        out.fault = parser.GetLastError()->GetMessage().ToUtf8();
    return out;
}

// `walk` is the reference, made by a real walk, and `read` is the result under test. The texts are
// compared first, then the definitions themselves, with disable behaviour and priority checked on
// their own.
void ExpectSameRead(const PatternRead& read, const PatternRead& walk)
{
    EXPECT_EQ(read.result, walk.result);
    EXPECT_EQ(read.rules, walk.rules);
    EXPECT_EQ(read.skipped, walk.skipped);
    EXPECT_EQ(read.fault, walk.fault);
    // An ASSERT, because the loop below uses one index for both lists and would run past the end
    // of the shorter.
    ASSERT_EQ(read.added.size(), walk.added.size());
    for (size_t i = 0; i < read.added.size(); ++i) {
        EXPECT_TRUE(read.added[i]->Equals(*walk.added[i])) << i;
        EXPECT_EQ(read.added[i]->GetConstraintOptions().GetDisableBehaviorEnum(),
                  walk.added[i]->GetConstraintOptions().GetDisableBehaviorEnum())
            << i;
        EXPECT_EQ(read.added[i]->GetConstraintOptions().GetPriority(), walk.added[i]->GetConstraintOptions().GetPriority())
            << i;
    }
}

}  // namespace

// A read of a document an earlier walk went through follows what that walk
// found of its shape: the same rules in the same order with the same
// options and texts, the same skipped lines and the same fault, for plain
// relationships of every kind and order of their parts, UI states in a
// "then", removals, skips and faults in a list; a document with another
// shape is walked each time.
TEST_F(XmlConstraintsTest, AReadFollowingAnEarlierWalkReadsAsTheWalk)
{
    const std::string hidden = "<then>" + Keyword("sides", "equal-to", {"one-sided"}) +
                               "<operation test-ui-state=\"restricted\"><ui-state>hide-controls</ui-state>"
                               "</operation></then>";
    const std::string options = "<relationship-options priority=\"low\" rollback=\"prevent\"/>";
    const std::string plain =
        Document(kWorked + Relationship("preference", kWorkedThen + "<source/>" + kWorkedIf) +
                 Relationship("restriction", options + kWorkedIf + hidden) +
                 Relationship("synchronization", kWorkedIf + options + kWorkedThen, " remove-constraint=\"\"") +
                 "<!-- between -->\n" +
                 Relationship("restriction", "<if>" + Keyword("no-such-feature-r", "equal-to", {"a"}) + "</if>" +
                                                 kWorkedThen) +
                 Relationship("default-restriction", kWorkedIf + "<then></then>") +
                 Relationship("restriction", "<then>" + Keyword("no-such-feature-then", "equal-to", {"a"}) +
                                                 "</then><if>" + Keyword("no-such-feature-if", "equal-to", {"a"}) +
                                                 "</if>") +
                 kWorked);
    // A walk that ends in a fault has not seen the whole shape, so it leaves no recipe. Each later
    // read walks again and must meet the same fault.
    const std::string faulty = Document(kWorked + Relationship("restriction", kWorkedIf + "<then><operation "
                                                               "test-value=\"equal-to\"><value syntax=\"colour\">x"
                                                               "</value></operation></then>"));
    const std::string withAlways = Document(kWorked + Relationship("restriction", "<always/>" + kWorkedThen));
    const std::string kinds = ReadFile(std::string(KOVRA_XML_CONSTRAINTS_CORPUS) + "/kinds.xml");
    const std::string messages = ReadFile(std::string(KOVRA_HOST_TEST_DATA) + "/rules_messages.xml");
    const std::string worked = ReadFile(std::string(KOVRA_XML_CONSTRAINTS_CORPUS) + "/worked_example.xml");
    // `followed` tells what the reads after the first should do. Documents with an \"always\" or a
    // UI-state restriction are sound but are not of the plain shape a recipe can describe. The
    // references are good because the strings above live until the test ends.
    const struct {
        const char* what;
        const std::string& document;
        bool followed;
    } cases[] = {
        {"plain", plain, true},
        {"fault in a list", faulty, false},
        {"always", withAlways, false},
        {"kinds.xml (always, UI-state restriction)", kinds, false},
        {"rules_messages.xml (UI-state restriction)", messages, false},
        {"worked_example.xml", worked, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.document.empty());
        // Recipes are kept with the loaded document, so dropping the document drops them too, and
        // the first read that follows is certain to walk.
        XmlDocumentCache::ForProcess().Clear();
        const PatternRead walk = ReadPatterns(c.document);
        EXPECT_FALSE(walk.followed);
        // Twice, since following a recipe must leave the document and the recipe as they were for
        // the next reader.
        for (int again = 0; again < 2; ++again) {
            const PatternRead read = ReadPatterns(c.document);
            EXPECT_EQ(read.followed, c.followed);
            ExpectSameRead(read, walk);
        }
    }
    // The plain document's parts as the walk found them.
    XmlDocumentCache::ForProcess().Clear();
    const PatternRead walk = ReadPatterns(plain);
    // 4 definitions against 5 listed lines: the removal is in the listing but not in `added`.
    ASSERT_EQ(walk.added.size(), 4u);
    ASSERT_EQ(walk.rules.size(), 5u);
    ASSERT_EQ(walk.skipped.size(), 3u);
    EXPECT_NE(walk.skipped[2].find("line 10: relationship skipped: unknown attribute-name \"no-such-feature-then\""),
              std::string::npos)
        << walk.skipped[2];
    EXPECT_EQ(walk.added[1]->GetConstraintOptions().GetConstraintType(), OPT::CT_INTERATTRIBUTE_PREFERENCE);
    EXPECT_EQ(walk.added[2]->GetConstraintOptions().GetDisableBehaviorEnum(), OPT::DBE_DISABLE_CONTROLS_AND_HIDE);
    EXPECT_EQ(walk.added[2]->GetConstraintOptions().GetPriority(), OBSERVER_PRIORITY_CONSTRAINTS_LOW);
    // The removal stands before the last worked rule in the document, but the listing puts
    // removals after the additions, so it is the fifth line.
    EXPECT_NE(walk.rules[4].find("remove "), std::string::npos);
}

// Restrictions without options whose lists equal earlier ones: a read
// following the recipe takes the kept conditions, yet still skips a
// relationship whose other list names an unknown feature, as the walk does,
// and hands over the next one whose lists are all kept.
TEST_F(XmlConstraintsTest, AReadFollowingAWalkSkipsAsItWithKeptLists)
{
    const std::string unknownThen = "<then>" + Keyword("no-such-feature-then", "equal-to", {"a"}) + "</then>";
    const std::string unknownIf = "<if>" + Keyword("no-such-feature-if", "equal-to", {"a"}) + "</if>";
    // No options, and lists that come up again and again: such a relationship can be made wholly
    // from kept conditions. It stands before, between and after the two skipped ones, to check
    // that a skip does not disturb the next.
    const std::string plain = Relationship("restriction", kWorkedIf + kWorkedThen);
    const std::string document = Document(plain + Relationship("restriction", kWorkedIf + unknownThen) + plain +
                                          Relationship("restriction", unknownIf + kWorkedThen) + plain);
    XmlDocumentCache::ForProcess().Clear();
    const PatternRead walk = ReadPatterns(document);
    ASSERT_FALSE(walk.followed);
    ASSERT_EQ(walk.added.size(), 3u);
    ASSERT_EQ(walk.skipped.size(), 2u);
    EXPECT_NE(walk.skipped[0].find("unknown attribute-name \"no-such-feature-then\""), std::string::npos)
        << walk.skipped[0];
    EXPECT_NE(walk.skipped[1].find("unknown attribute-name \"no-such-feature-if\""), std::string::npos)
        << walk.skipped[1];
    for (int again = 0; again < 2; ++again) {
        const PatternRead read = ReadPatterns(document);
        EXPECT_TRUE(read.followed);
        ExpectSameRead(read, walk);
        // The kept lists' conditions serve every rule of the group.
        ASSERT_EQ(read.added.size(), 3u);
        // The opposite of what holds for rules handed to an engine: patterns of equal lists point
        // to one condition object. Equal addresses prove that the kept condition was taken and not
        // built again.
        EXPECT_EQ(&read.added[0]->GetTriggerCondition(), &read.added[2]->GetTriggerCondition());
        EXPECT_EQ(&read.added[1]->GetTargetCondition(), &read.added[2]->GetTargetCondition());
    }
    XmlDocumentCache::ForProcess().Clear();
}

// What the walk found is the shape alone: a later read under another
// registry switch or value budget, or on a document changed in one value
// or one name, reads as a walk of it does; one under other limits is
// walked again.
TEST_F(XmlConstraintsTest, AReadFollowingAWalkKeepsNoVerdictOfIt)
{
    const std::string badContext = Document(
        kWorked + Relationship("restriction", kWorkedIf + "<then><attribute attribute-name=\"sides\"><context>"
                                                          "no-such-feature-x</context></attribute><operation "
                                                          "test-value=\"equal-to\"><value syntax=\"keyword\">"
                                                          "one-sided</value></operation></then>"));
    // The first read must be the walk that leaves the recipe, so no document may be kept from
    // before.
    XmlDocumentCache::ForProcess().Clear();
    // Softened: the walk reads both; then strict: a fault on line 4.
    const PatternRead soft = ReadPatterns(badContext, XmlConstraintLimits(), false);
    EXPECT_EQ(soft.added.size(), 2u);
    EXPECT_TRUE(soft.fault.empty());
    const PatternRead strict = ReadPatterns(badContext, XmlConstraintLimits(), true);
    EXPECT_TRUE(strict.followed);
    EXPECT_EQ(strict.added.size(), 1u);
    EXPECT_NE(strict.fault.find("test.xml, line 4: invalid context \"no-such-feature-x\""), std::string::npos)
        << strict.fault;

    // A value the run time makes: beyond a budget of none the walk skips
    // it; with room for one the later read makes it.
    static int run = 0;
    const std::string fresh = "recipe-run-time-value-" + std::to_string(++run);
    const std::string made = Document(Relationship(
        "restriction", "<if>" + Keyword("media-type", "equal-to", {fresh.c_str()}) + "</if>" + kWorkedThen));
    XmlConstraintLimits none;
    // With a budget of 0 any unknown value is refused. The walk still goes through the whole
    // document and leaves a recipe, because a skip is not a fault.
    none.runtimeValues.maximumValues = 0;
    const PatternRead skipped = ReadPatterns(made, none);
    EXPECT_EQ(skipped.added.size(), 0u);
    ASSERT_EQ(skipped.skipped.size(), 1u);
    const PatternRead room = ReadPatterns(made);
    // Followed although the value budget differs from that of the walk. The recipe says where the
    // lists are and not what became of them, so the relationship skipped before now gives a rule.
    EXPECT_TRUE(room.followed);
    EXPECT_EQ(room.added.size(), 1u);
    EXPECT_TRUE(room.skipped.empty());

    // Changed bytes of the same length: a document of its own.
    const std::string before = Document(kWorked + Relationship("restriction", kWorkedIf + kWorkedThen));
    std::string after = before;
    // The last \"one-sided\" belongs to the second relationship's \"then\". The replacement also
    // has 9 characters, so length and layout stay the same and only a comparison of the bytes can
    // tell the documents apart.
    const size_t at = after.rfind("one-sided");
    ASSERT_NE(at, std::string::npos);
    after.replace(at, 9, "two-sided");
    const std::string renamed = Document(kWorked + Relationship("restriction", kWorkedIf + "<than/>"));
    // The first read of these bytes has to walk. The read after it follows, and the changed
    // document below must not be taken for it.
    ASSERT_FALSE(ReadPatterns(before).followed);
    const PatternRead kept = ReadPatterns(before);
    EXPECT_TRUE(kept.followed);
    ASSERT_EQ(kept.added.size(), 2u);
    const PatternRead changed = ReadPatterns(after);
    EXPECT_FALSE(changed.followed);
    ASSERT_EQ(changed.added.size(), 2u);
    // The first relationship is the same in both documents and gives an equal rule. Only the
    // second, where the bytes were changed, may differ.
    EXPECT_TRUE(changed.added[0]->Equals(*kept.added[0]));
    EXPECT_FALSE(changed.added[1]->Equals(*kept.added[1]));
    EXPECT_NE(changed.rules[1].find("two-sided"), std::string::npos);
    const PatternRead fault = ReadPatterns(renamed);
    EXPECT_FALSE(fault.followed);
    EXPECT_NE(fault.fault.find("\"than\" is not allowed in a relationship"), std::string::npos) << fault.fault;

    // Fewer relationships allowed: walked, and the count is a fault.
    XmlConstraintLimits one;
    // The document has two relationships and the limit is 1. The recipe was found under the
    // default limit and does not match, so the document is walked. Following it would have handed
    // over both rules and missed the fault.
    one.maximumRelationships = 1;
    const PatternRead limited = ReadPatterns(before, one);
    EXPECT_FALSE(limited.followed);
    EXPECT_EQ(limited.added.size(), 1u);
    EXPECT_NE(limited.fault.find("more than 1 relationships"), std::string::npos) << limited.fault;
}

// Two threads follow one walk's findings at once, each into rules of its
// own, and read as the walk did.
TEST_F(XmlConstraintsTest, TwoThreadsFollowOneWalkAtOnce)
{
    // Four relationships: a worked rule, one skipped for an unknown feature, a preference with its
    // \"then\" first and another worked rule. That gives 3 rules and 1 skipped line.
    const std::string messages = Document(
        kWorked + Relationship("restriction", "<if>" + Keyword("no-such-feature-t", "equal-to", {"a"}) + "</if>" +
                                                  kWorkedThen) +
        Relationship("preference", kWorkedThen + kWorkedIf) + kWorked);
    XmlDocumentCache::ForProcess().Clear();
    // Done on this thread before the others start, so the recipe is there when both look for it.
    // Otherwise the two would race to make it, and `followed` could be false for either.
    const PatternRead walk = ReadPatterns(messages);
    ASSERT_EQ(walk.rules.size(), 3u);
    ASSERT_EQ(walk.skipped.size(), 1u);
    PatternRead reads[2];
    std::atomic<int> ready{0};
    auto read = [&](PatternRead& out) {
        ready.fetch_add(1);
        // Holds each thread until the other has arrived, so both search the document's recipes and
        // read its record at about the same time.
        while (ready.load() < 2) {
        }
        out = ReadPatterns(messages);
    };
    std::thread first(read, std::ref(reads[0]));
    std::thread second(read, std::ref(reads[1]));
    first.join();
    second.join();
    for (const PatternRead& other : reads) {
        // Both must have followed. Two walks would give the same texts as well, so without this
        // check the test could pass without trying the shared recipe.
        EXPECT_TRUE(other.followed);
        EXPECT_EQ(other.result, walk.result);
        EXPECT_EQ(other.rules, walk.rules);
        EXPECT_EQ(other.skipped, walk.skipped);
        EXPECT_EQ(other.fault, walk.fault);
    }
}
