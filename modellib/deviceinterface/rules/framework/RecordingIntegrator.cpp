/*
 * Records rules as they are handed over and turns their definitions into text that can be compared
 * line by line. AddConstraintDefinition must read the rule's origin and the thread's context stack
 * during the hand-over, because both describe only that moment. The definition itself is kept as a
 * shared pointer and is put into words only when DumpLine asks, so a dump shows its state at that
 * time. DescribeCondition does most of that work: it finds the concrete condition type by casting
 * and builds the sentence from the small text helpers above it. Golden files hold this wording, so
 * changing a helper changes them too.
 */
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"

#include <cstdio>
#include <string>

#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/vocabulary/ValueTable.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"

using namespace DataModelIds;

namespace RuleSets {

namespace {

std::string Utf8(const CKString& text)
{
    return text.ToUtf8();
}

// Looking up a name may throw for a feature that has none. The text then becomes "?" with the
// number still behind it, such as "?(36)", so one unknown feature does not end the whole dump.
std::string FeatureText(const FeatureId& feature)
{
    std::string name;
    try {
        name = Utf8(feature.GetUniqueName());
    } catch (const KovraException&) {
        name = "?";
    }
    return name + "(" + std::to_string(static_cast<int32_t>(feature.GetFeatureEnum())) + ")";
}

std::string ValueText(const ValueId& value)
{
    const int32_t number = static_cast<int32_t>(value.GetValueEnum());
    // Values made at run time have no fixed name: a rule names only the number.
    if (number > VocabularyIds::kLastTableValueEnum)
        return std::to_string(number);
    // The entry is looked up before the name is asked for, so a number in the table's range
    // without an entry is written bare: "5501" rather than "Off(5501)".
    const ValueDictionaryEntry* entry = ValueId::GetValueDictionaryInstance().FindEntry(value.GetValueEnum());
    if (!entry)
        return std::to_string(number);
    return Utf8(value.GetValueName()) + "(" + std::to_string(number) + ")";
}

// Values appear in the order GetValues gives them, with no sorting here; an empty set reads "{}".
std::string ValSetText(const ValSet& values)
{
    std::string text = "{";
    bool first = true;
    for (const ValueId& value : values.GetValues()) {
        if (!first)
            text += ", ";
        first = false;
        text += ValueText(value);
    }
    return text + "}";
}

// The features of a context key, outermost first, " / " between them.
std::string KeyText(const SettingIdWithContext& key)
{
    std::string text;
    for (uint32_t i = 0; i < key.GetNumberOfEntries(); ++i) {
        const auto* feature = dynamic_cast<const FeatureId*>(&key.GetEntry(i));
        if (!feature)
            continue;
        // Tests the text and not the index, because entries that are not features are skipped and
        // the first feature may come later. A key without features gives an empty string, which
        // the callers take to mean the job.
        if (!text.empty())
            text += " / ";
        text += FeatureText(*feature);
    }
    return text;
}

std::string FeatureText(const ConstrainableFeature& feature)
{
    const ContextSet& contexts = *feature.GetContextSet();
    const std::string leaf = FeatureText(feature.GetFeatureId());
    std::string text;
    // A set of one context reads as that context's path (a named set of one
    // context and the path are the same thing to the engine).
    bool named = false;
    // The size test keeps sets of one context out of the name search. For the others the first
    // equal named set wins, so the order of the named sets decides which name is printed.
    for (int key = 0; contexts.GetSize() != 1 && key < ContextSet::kNumberOfNamedSets && !named; ++key) {
        if (contexts == ContextSet::GetNamedSet(key)) {
            text = leaf + " in " + ContextSet::GetNamedSetName(key);
            named = true;
        }
    }
    if (!named) {
        // The size test also guards front(). With the chain "A(1) / B(2)" and the leaf "C(3)" the
        // text is "A(1) / B(2) / C(3)".
        if (contexts.GetSize() == 1) {
            const std::string chain = KeyText(*contexts.GetContexts().front());
            // The context of a path is the chain before its feature; a plain
            // feature's (and a one-feature path's) is the job.
            text = chain.empty() ? leaf : chain + " / " + leaf;
        } else {
            // A set without a name lists its contexts in stored order. A key without features is
            // written as kdrv-job, so it does not leave a blank between the commas.
            text = leaf + " in {";
            for (size_t i = 0; i < contexts.GetContexts().size(); ++i) {
                const std::string chain = KeyText(*contexts.GetContexts()[i]);
                text += (i ? ", " : "") + (chain.empty() ? std::string("kdrv-job") : chain);
            }
            text += "}";
        }
    }
    if (feature.GetIncludeOrExcludeEnum() != SET_INCLUDE)
        text += " (excluding)";
    return text;
}

// The signs are spelled as UTF-8 bytes, so the output does not depend on the encoding of the
// source file. The space before "inverse" also ends the hex escape, which would otherwise take in
// any hex digits that followed. A value outside the cases gives "?".
const char* ComparisonText(tagComparisonEnum comparison)
{
    switch (comparison) {
    case EQUAL_TO: return "=";
    case NOT_EQUAL_TO: return "\xE2\x89\xA0";
    case LESS_THAN: return "<";
    case GREATER_THAN: return ">";
    case LESS_THAN_OR_EQUAL_TO: return "\xE2\x89\xA4";
    case GREATER_THAN_OR_EQUAL_TO: return "\xE2\x89\xA5";
    case EQUAL_TO_INVERSE_OF: return "= inverse of";
    case NOT_EQUAL_TO_INVERSE_OF: return "\xE2\x89\xA0 inverse of";
    case CONTAINS: return "contains";
    case DOES_NOT_CONTAIN: return "does not contain";
    }
    return "?";
}

std::string AttributeValueText(const AttributeValue& value)
{
    if (const auto* option = dynamic_cast<const OptionValue*>(&value)) {
        // An option whose value is not a ValueId falls through the casts below to the general
        // display string at the end.
        if (const auto* id = dynamic_cast<const ValueId*>(&option->GetValue()))
            return ValueText(*id);
    }
    if (const auto* boolean = dynamic_cast<const BooleanValue*>(&value))
        return boolean->GetValue() ? "true" : "false";
    if (const auto* integer = dynamic_cast<const IntegerValue*>(&value))
        return std::to_string(integer->GetValue());
    if (const auto* range = dynamic_cast<const RangeOfIntegerValue*>(&value))
        return std::to_string(range->GetLowerBound()) + ".." + std::to_string(range->GetUpperBound());
    // The quotes keep the string "5" apart from the integer 5 in the dump.
    if (const auto* text = dynamic_cast<const StringValue*>(&value))
        return "\"" + Utf8(text->GetValue()) + "\"";
    return Utf8(value.GetDumpDisplayString(false));
}

// Lists only the options that are set, in a fixed order. The result brings its own leading space,
// and is empty when nothing is set, so callers can append it to a condition without a test.
std::string ConditionOptionsText(const ConditionOptions& options)
{
    std::vector<std::string> parts;
    if (const auto preferred = options.GetPreferredAlternateValue())
        parts.push_back("preferred alternate value " + AttributeValueText(*preferred));
    if (const auto& unsupported = options.GetTreatmentOfUnsupportedFeature())
        parts.push_back(Utf8(CKString(ConditionOptions::GetDebugName(*unsupported))));
    if (const auto& special = options.GetTreatmentOfUnspecifiedInSpecialPages())
        parts.push_back(Utf8(CKString(ConditionOptions::GetDebugName(*special))));
    if (const auto& unspecified = options.GetTreatmentOfUnspecified())
        parts.push_back(Utf8(CKString(ConditionOptions::GetDebugName(*unspecified))));
    if (const auto& onlyUnsupported = options.GetTreatmentIfOnlyInvolvesUnsupportedValues())
        parts.push_back(Utf8(CKString(ConditionOptions::GetDebugName(*onlyUnsupported))));
    if (const auto& mixed = options.GetTreatmentMixedSizeValueEnum())
        parts.push_back("treatment of mixed-size value " + std::to_string(static_cast<int32_t>(*mixed)));
    if (parts.empty())
        return {};
    std::string text = " [";
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? ", " : "") + parts[i];
    return text + "]";
}

// "182 mm" or "1397 tenths of a mm", as the rows write a length.
std::string LengthText(const Dimension& length)
{
    // The value is read in the units it was stored in, so no conversion can alter the number. %g
    // drops trailing zeros, giving "182" for 182.0, but keeps six significant digits: 1234567
    // would read "1.23457e+06".
    const Dimension::UnitsEnum units = length.GetUnits();
    char number[32];
    std::snprintf(number, sizeof number, "%g", length.GetValue(units).GetDoubleValue());
    if (units == Dimension::UNITS_MMS)
        return std::string(number) + " mm";
    if (units == Dimension::UNITS_10THS_OF_MMS)
        return std::string(number) + " tenths of a mm";
    if (units == Dimension::UNITS_100THS_OF_MMS)
        return std::string(number) + " hundredths of a mm";
    return std::string(number) + " (units " + std::to_string(static_cast<int>(units)) + ")";
}

} // namespace

std::string DescribeCondition(const IConditionMkII& condition)
{
    // The parts of a complex condition are described by recursion and joined in stored order. One
    // without parts gives an empty text.
    if (const auto* complex = dynamic_cast<const ComplexCondition*>(&condition)) {
        std::string text;
        for (const auto& part : complex->GetConditions()) {
            if (!text.empty())
                text += " and ";
            text += DescribeCondition(*part);
        }
        return text;
    }
    if (const auto* disable = dynamic_cast<const DisableCondition*>(&condition)) {
        std::string text = "disable " + FeatureText(*disable->GetConstrainableFeature());
        // An excluding set is always written, even when empty, since it turns the meaning round.
        // An including set is left out when empty, and the line then reads as disabling the
        // feature as a whole, like "disable kdrv-job-type(36)".
        if (disable->GetIncludeOrExcludeEnum() != SET_INCLUDE)
            text += " values other than " + ValSetText(disable->GetValSet());
        else if (!disable->GetValSet().IsEmpty())
            text += " values " + ValSetText(disable->GetValSet());
        return text;
    }
    const auto* simple = dynamic_cast<const SimpleCondition*>(&condition);
    if (!simple)
        return "?";
    const std::string feature = FeatureText(*simple->GetConstrainableFeature());
    const std::string options = ConditionOptionsText(simple->GetConditionOptions());
    // From here the first cast that succeeds decides the wording. Page-size types are written as
    // numbers joined by "+", for example "1+2", and any comparison other than EQUAL_TO reads "does
    // not have".
    if (const auto* sizes = dynamic_cast<const MediaSizeTypeCondition*>(&condition)) {
        std::string types;
        for (const PageSizeTypeEnum type : sizes->GetPageSizeTypes())
            types += (types.empty() ? "" : "+") + std::to_string(static_cast<int32_t>(type));
        return feature + (simple->GetComparisonEnum() == EQUAL_TO ? " has" : " does not have") + " page-size type " +
               types + options;
    }
    // Each of the four bounds is written in its own units, so a row that mixes units shows that in
    // the dump.
    if (const auto* range = dynamic_cast<const MediaSizeRangeCondition*>(&condition)) {
        return "size of " + feature + " " + ComparisonText(simple->GetComparisonEnum()) + " range (process " +
               LengthText(range->GetMinProcessDimension()) + " to " + LengthText(range->GetMaxProcessDimension()) +
               ", cross-process " + LengthText(range->GetMinCrossProcessDimension()) + " to " +
               LengthText(range->GetMaxCrossProcessDimension()) + ")" + options;
    }
    if (const auto* trays = dynamic_cast<const TrayTypeCondition*>(&condition)) {
        return feature + (simple->GetComparisonEnum() == EQUAL_TO ? " has" : " does not have") + " tray type " +
               std::to_string(static_cast<int32_t>(trays->GetTrayType())) + options;
    }
    const std::string comparison = ComparisonText(simple->GetComparisonEnum());
    if (const auto* single = dynamic_cast<const SingleValueCondition*>(&condition))
        return feature + " " + comparison + " " + AttributeValueText(*single->GetValue()) + options;
    if (const auto* multi = dynamic_cast<const MultiValueCondition*>(&condition))
        return feature + " " + comparison + " " + ValSetText(*multi->GetValSet()) + options;
    if (const auto* relation = dynamic_cast<const FeatureRelationCondition*>(&condition))
        return feature + " " + comparison + " " + FeatureText(*relation->GetRightConstrainableFeature()) + options;
    // A simple condition of a kind not handled above still shows its feature, comparison and
    // options; the "?" marks the side that could not be described.
    return feature + " " + comparison + " ?" + options;
}

std::string DescribeRuleOptions(const ConstraintMkIIOptions& options)
{
    std::string text = Utf8(options.GetDumpDisplayString(false));
    // Removes a separator left at the end, so "InfoBtnMsgResId: 3387, " ends in "3387". When
    // nothing remains, "-" is returned and the dump line still has something after the word
    // "options".
    while (!text.empty() && (text.back() == ' ' || text.back() == ','))
        text.pop_back();
    return text.empty() ? std::string("-") : text;
}

void RecordingIntegrator::AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition)
{
    Entry entry;
    entry.definition = definition;
    // The origin that RuleFrame publishes is a local of its hand-over function, so the method name
    // is copied into the entry and the pointer is not kept. Without an origin the rule number
    // stays 0.
    if (const RuleOrigin* origin = CurrentRuleOrigin()) {
        entry.builder = origin->method;
        entry.rule = origin->number;
    } else {
        entry.builder = "?";
    }
    const ConstraintExecutionContextStack& stack = UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack();
    entry.contextDepth = stack.GetSize();
    entry.contextId = stack.GetMostRecentContext();
    // Walks from the innermost context outwards. The test comes before the decrement, so a stack
    // of three visits 2, 1, 0 and an empty one visits nothing, without wrapping the unsigned
    // index. Contexts that name no function are passed over; if none does, contextMethod stays
    // empty.
    for (size_t i = stack.GetSize(); i-- > 0;) {
        const auto* basic = dynamic_cast<const BasicConstraintExecutionContext*>(&stack.GetAt(i));
        if (basic && !basic->GetFunction().IsEmpty()) {
            entry.contextMethod = Utf8(basic->GetFunction());
            break;
        }
    }
    // The entry is stored before forwarding, so it remains even if the other integrator throws.
    // Forwarding happens while the origin is still published, so a second recorder behind this one
    // sees the same builder and number.
    m_entries.push_back(std::move(entry));
    if (m_pForward)
        m_pForward->AddConstraintDefinition(definition);
}

// Removals are passed on but not recorded: a rule that is later removed keeps its entry and its
// line in the dump.
void RecordingIntegrator::AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& definition)
{
    if (m_pForward)
        m_pForward->AddConstraintRemoval(definition);
}

void RecordingIntegrator::RegisterSetting(const SharedPtr<SettingIdWithContext>& setting)
{
    if (m_pForward)
        m_pForward->RegisterSetting(setting);
}

// The name must match in full, including a "DeviceInterface::" prefix if the builder carries one.
// A rule handed over twice appears twice, and an unknown builder gives an empty list.
std::vector<unsigned> RecordingIntegrator::RuleNumbers(std::string_view builder) const
{
    std::vector<unsigned> numbers;
    for (const Entry& entry : m_entries) {
        if (entry.builder == builder)
            numbers.push_back(entry.rule);
    }
    return numbers;
}

size_t RecordingIntegrator::Count(std::string_view builder) const
{
    return RuleNumbers(builder).size();
}

// Returns the first match and passes over entries with a null definition. The pointer leads into
// m_entries, so a later AddConstraintDefinition or Clear can leave it dangling; use it before
// either.
const RecordingIntegrator::Entry* RecordingIntegrator::FindByDefinitionId(uint32_t id) const noexcept
{
    for (const Entry& entry : m_entries) {
        if (entry.definition && entry.definition->GetConstraintDefinitionId() == id)
            return &entry;
    }
    return nullptr;
}

std::string RecordingIntegrator::DumpLine(size_t serial, const Entry& entry)
{
    std::string line = std::to_string(serial) + " " + entry.builder + " rule " + std::to_string(entry.rule) + ": ";
    // A null definition can be recorded, so its line stops here, as in "3 ? rule 0: (null)", and
    // the serials of the later lines still match their entries.
    if (!entry.definition)
        return line + "(null)";
    const ConstraintMkIIDefinition& definition = *entry.definition;
    line += "when " + DescribeCondition(definition.GetTriggerCondition());
    line += " then " + DescribeCondition(definition.GetTargetCondition());
    line += " options " + DescribeRuleOptions(definition.GetConstraintOptions());
    return line;
}

std::string RecordingIntegrator::Dump() const
{
    std::string text;
    // Serials come from the position in m_entries, so they start at 1 again after Clear. Every
    // line ends in a newline, the last one too.
    for (size_t i = 0; i < m_entries.size(); ++i)
        text += DumpLine(i + 1, m_entries[i]) + "\n";
    return text;
}

} // namespace RuleSets
