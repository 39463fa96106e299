#include "host/Model.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Bidi.h"
#include "host/ModelSource.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "host/Root.h"
#include "host/Status.h"
#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/IConditionMkII.h"
#include "modellib/constraintengine/conditions/SimpleCondition.h"
#include "modellib/constraintengine/conditions/ValSet.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/host/ConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/constraintengine/xml/XmlConstraintParser.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/TranslatorUpgradeServices.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/readers/AutoConfig.h"
#include "netio/fax/KQuillmarsh.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/UtcTime.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace host {

namespace {

// The pass-code query of the LAN-fax handler over the device's fax
// address-book client.
class AddressBookPasscodeClient : public PasscodeQueryClient {
public:
    AddressBookPasscodeClient(const CKString& address, bool encrypt) : m_oClient(address, encrypt) {}
    bool IsReady() override { return m_oClient.IsReady(); }
    bool IsPasswordRequired() override { return m_oClient.IsPasswordRequired(); }

private:
    KQuillmarsh m_oClient;
};

std::shared_ptr<PasscodeQueryClient> MakePasscodeClient(const CKString& address, bool encrypt)
{
    return std::make_shared<AddressBookPasscodeClient>(address, encrypt);
}

const char kUsage[] =
    "usage: host model [-p QUEUE] -l\n"
    "       host model [-p QUEUE] -o name=value [-o name=value ...] [--next -o ...]\n"
    "       host model [-p QUEUE] --rules FILE (-l | -o name=value ...)\n"
    "       host model [-p QUEUE] --refresh [device options] [-l | -o name=value ...]\n"
    "  -l            list the features of the queue's model with their values\n"
    "                ([value]: disabled by the rules)\n"
    "  -o name=value set a value (several -o in one transaction); the media type\n"
    "                is media-type or media-col.media-type\n"
    "  --next        the -o that follow go into a further transaction\n"
    "  --rules FILE  import a further XML constraint document\n"
    "  --refresh     ask the queue's device for its installable options first (the\n"
    "                product's installable-option rules, over SNMP); alone, it lists\n"
    "  -p QUEUE      the queue (default: the demo queue)\n"
    "device options (with --refresh):\n"
    "  --wait S          wait at most S seconds for the device's answers (default 10)\n"
    "  --community NAME  SNMP community (default \"public\")\n"
    "  --snmp-port PORT  the agent's UDP port (default 161)\n"
    "  -t SECONDS        one SNMP try's wait (default 1); -r N  retries (default 1)\n"
    "Exit codes: 0 done, 1 unknown queue or unreadable rules (or, with --refresh, no\n"
    "device address, no product data or no installable-option rules for the device),\n"
    "2 usage fault, 3 the device is silent (--refresh).\n";

constexpr int kExitSilentDevice = 3;

std::string Utf8(const CKString& text)
{
    return text.ToUtf8();
}

std::string FeatureName(const FeatureId& feature)
{
    return Utf8(feature.GetUniqueName());
}

// "Media type" for media-type: the vocabulary's display text when it has
// one of its own, else the name in words.
std::string DisplayName(const FeatureId& feature)
{
    const std::string name = FeatureName(feature);
    std::string display = Utf8(feature.GetDisplayString());
    if (!display.empty() && display != name)
        return display;
    display = name;
    for (char& c : display)
        if (c == '-')
            c = ' ';
    if (!display.empty() && display[0] >= 'a' && display[0] <= 'z')
        display[0] = static_cast<char>(display[0] - 'a' + 'A');
    return display;
}

// The features the model's own handlers work on beside the queue's: the
// job type with the delayed-print hour, minute, AM/PM and the hold time;
// the output's media collection (kdrv-effective-col/media-col) and the
// media weight, both offered with the job collection's media types plus
// cardstock, so that a media change composes and decomposes. The model's
// handlers copy the job collection's media types into the output's while
// the sources are integrated; its heavyweight stocks join them after.
class HandlerFeaturesSource : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        m_pCapabilities = &caps;
        const auto feature = [](int number) { return FeatureId(static_cast<tagFeatureEnum>(number)); };
        const auto path = [&feature](std::initializer_list<int> numbers) {
            FeatureIdWithContext key;
            for (int n : numbers)
                key.PushFeature(feature(n));
            return key;
        };
        const auto values = [](int number, std::initializer_list<const char16_t*> names) {
            const FeatureId owner(static_cast<tagFeatureEnum>(number));
            std::vector<ValueId> out;
            for (const char16_t* name : names)
                if (ValueId::DoesValueIdExist(owner, CKString(name)))
                    out.emplace_back(owner, CKString(name));
            return out;
        };
        constexpr int kJobType = 36, kDelayHour = 39, kDelayMinute = 40, kDelayAmPm = 41, kHoldTime = 827,
                      kWeight = 179;
        caps.AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(),
            std::vector<FeatureId>{feature(kJobType), feature(kDelayHour), feature(kDelayMinute), feature(kDelayAmPm),
                                   feature(kHoldTime), feature(kEffectiveCol)},
            true);
        caps.AddOptionsCapability(path({kDelayAmPm}), values(kDelayAmPm, {u"AM", u"PM"}), true);
        caps.AddListOfFeaturesSupportedCapability(path({kMediaCol}), feature(kWeight), true);
        caps.AddListOfFeaturesSupportedCapability(path({kEffectiveCol}), feature(kMediaCol), true);
        caps.AddListOfFeaturesSupportedCapability(path({kEffectiveCol, kMediaCol}), feature(kMediaType), true);
        caps.AddOptionsCapability(path({kMediaCol, kMediaType}), values(kMediaType, {u"cardstock"}), true);
    }
    void UpdateCurrentSettings(FeatureServices&) override
    {
        if (!m_pCapabilities)
            return;
        const FeatureId type(static_cast<tagFeatureEnum>(kMediaType));
        std::vector<ValueId> heavy;
        for (const char16_t* name : {u"stationery-heavyweight", u"cardstock-heavyweight"})
            if (ValueId::DoesValueIdExist(type, CKString(name)))
                heavy.emplace_back(type, CKString(name));
        FeatureIdWithContext output;
        for (int n : {kEffectiveCol, kMediaCol, kMediaType})
            output.PushFeature(FeatureId(static_cast<tagFeatureEnum>(n)));
        m_pCapabilities->AddOptionsCapability(output, heavy, true);
    }

private:
    static constexpr int kMediaCol = 210, kMediaType = 175, kEffectiveCol = 477;
    ICapabilitiesIntegrator* m_pCapabilities = nullptr;
};

const std::string kUnspecified = "unspecified";

bool IsInteger(const FeatureId& feature)
{
    return feature.GetSyntax() == AttributeValueKinds::AVTE_INTEGER;
}

// The current value as text ("unspecified" when it has none).
std::string CurrentValue(DataModelManager& manager, const HostFeature& entry)
{
    const FeatureIdWithContext& context = entry.key;
    if (IsInteger(entry.feature)) {
        int32_t value = 0;
        if (!manager.GetIntegerFeature(context).GetValue(value))
            return kUnspecified;
        return std::to_string(value);
    }
    switch (entry.feature.GetSyntax()) {
    case AttributeValueKinds::AVTE_STRING: {
        CKString text;
        if (!manager.GetStringFeature(context).GetValue(text))
            return kUnspecified;
        return Utf8(text);
    }
    case AttributeValueKinds::AVTE_BOOLEAN: {
        bool on = false;
        if (!manager.GetBooleanFeature(context).GetValue(on))
            return kUnspecified;
        return on ? "true" : "false";
    }
    case AttributeValueKinds::AVTE_DATETIME: {
        // Local time of day, and whether it is today or tomorrow.
        UtcTime time;
        if (!manager.GetDateTimeFeature(context).GetValue(time))
            return kUnspecified;
        const struct tm local = time.GetTimeInCurrentTimeZone();
        UtcTime now;
        now.SetToCurrentTime();
        const struct tm today = now.GetTimeInCurrentTimeZone();
        const bool sameDay = local.tm_yday == today.tm_yday && local.tm_year == today.tm_year;
        const char* day = sameDay ? "today" : (local.tm_hour == 0 && local.tm_min == 0 ? "tonight" : "tomorrow");
        char text[32];
        std::snprintf(text, sizeof text, "%d:%02d %s", local.tm_hour, local.tm_min, day);
        return text;
    }
    default:
        break;
    }
    ValueId value;
    if (!manager.GetOptionFeature(context).GetValue(value) || value == ValueId(VALUE_UNSPECIFIED))
        return kUnspecified;
    return Utf8(value.GetValueName());
}

std::vector<ValueId> SupportedValues(DataModelManager& manager, const HostFeature& entry)
{
    std::vector<ValueId> values;
    manager.GetCapabilitiesRef().GetOptions(entry.key, values);
    return values;
}

std::string ValueList(const std::vector<ValueId>& values)
{
    std::string text;
    for (const ValueId& value : values)
        text += (text.empty() ? "" : ", ") + Utf8(value.GetValueName());
    return text;
}

std::string FeatureList(const std::vector<HostFeature>& features)
{
    std::string text;
    for (const HostFeature& entry : features)
        text += (text.empty() ? "" : ", ") + entry.name;
    return text;
}

// The values the rules disable now ("" for a feature they leave alone).
std::vector<std::string> DisabledValues(DataModelManager& manager, const HostFeature& entry, CKString& message)
{
    std::vector<std::string> disabled;
    const IStateInfoManager* states = manager.GetStateInfoManagerPtr();
    if (!states || IsInteger(entry.feature))
        return disabled;
    const std::vector<ValueId> values = SupportedValues(manager, entry);
    std::vector<InterpretedState> valueStates;
    CKString cbr;
    states->GetValueInterpretedStates(entry.key, values, valueStates, true, message, cbr);
    for (size_t i = 0; i < values.size() && i < valueStates.size(); ++i)
        if (valueStates[i].IsDisabled()) {
            disabled.push_back(Utf8(values[i].GetValueName()));
            if (message.IsEmpty() && valueStates[i].HasInfoBtnMsg())
                message = valueStates[i].GetInfoBtnMsg();
        }
    return disabled;
}

// A message on one line: the paragraphs joined by " / ".
std::string OneLine(const CKString& message)
{
    std::string text = Utf8(message);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            while (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += " / ";
        } else {
            out += text[i];
        }
    }
    return out;
}

// What the rules make of the features now: the disabled values, and the
// features whose controls they hide or clear, each with its message.
void PrintStates(DataModelManager& manager, const std::vector<HostFeature>& features)
{
    const IStateInfoManager* states = manager.GetStateInfoManagerPtr();
    if (!states)
        return;
    for (const HostFeature& entry : features) {
        CKString message;
        const std::vector<std::string> disabled = DisabledValues(manager, entry, message);
        if (!disabled.empty()) {
            std::string line = "disabled: " + entry.name + "=";
            for (size_t i = 0; i < disabled.size(); ++i)
                line += (i ? "," : "") + disabled[i];
            if (!message.IsEmpty())
                line += " (" + OneLine(message) + ")";
            std::puts(line.c_str());
        }
        const SharedPtr<InterpretedState> state = states->GetFeatureInterpretedState(entry.key);
        if (!state)
            continue;
        const std::string note = state->HasInfoBtnMsg() ? " (" + OneLine(state->GetInfoBtnMsg()) + ")" : "";
        if (state->IsHidden())
            std::printf("hidden: %s%s\n", entry.name.c_str(), note.c_str());
        if (state->IsCleared())
            std::printf("cleared: %s%s\n", entry.name.c_str(), note.c_str());
        if (state->IsDisabled() && !state->IsHidden() && !state->IsCleared())
            std::printf("disabled: %s%s\n", entry.name.c_str(), note.c_str());
    }
}

const char* ComparisonText(DataModelIds::tagComparisonEnum comparison)
{
    switch (comparison) {
    case DataModelIds::EQUAL_TO: return "=";
    case DataModelIds::NOT_EQUAL_TO: return "\u2260";
    case DataModelIds::LESS_THAN: return "<";
    case DataModelIds::GREATER_THAN: return ">";
    case DataModelIds::LESS_THAN_OR_EQUAL_TO: return "\u2264";
    case DataModelIds::GREATER_THAN_OR_EQUAL_TO: return "\u2265";
    case DataModelIds::EQUAL_TO_INVERSE_OF: return "= the inverse of";
    case DataModelIds::NOT_EQUAL_TO_INVERSE_OF: return "\u2260 the inverse of";
    case DataModelIds::CONTAINS: return "contains";
    case DataModelIds::DOES_NOT_CONTAIN: return "does not contain";
    }
    return "?";
}

std::string ValueText(const AttributeValue& value)
{
    // A value the dictionary does not name (the placeholder of a support
    // test) reads as the condition's own text.
    if (const auto* option = dynamic_cast<const ::OptionValue*>(&value)) {
        const ValueId id = option->GetValueIdValueIncludeUnspecified();
        if (ValueId::DoesValueIdExist(id.GetValueEnum()))
            return Utf8(id.GetValueName());
    }
    if (const auto* integer = dynamic_cast<const ::IntegerValue*>(&value))
        return std::to_string(integer->GetValue());
    return Utf8(value.GetDumpDisplayString(false));
}

std::string ValuesText(const ValSet& values)
{
    std::string text;
    for (const ValueId& value : values.GetValues())
        text += (text.empty() ? "" : ", ") + Utf8(value.GetValueName());
    return "{" + text + "}";
}

// A condition in the names of its features and values: "media-type =
// transparency", "media-size-name = {iso-a4, na-letter}"; the parts of a
// complex condition all hold.
std::string ConditionText(const IConditionMkII& condition)
{
    if (const auto* complex = dynamic_cast<const ComplexCondition*>(&condition)) {
        std::string text;
        for (const SharedPtr<IConditionMkII>& member : complex->GetConditions())
            text += (text.empty() ? "" : " and ") + ConditionText(*member);
        return text;
    }
    if (const auto* disable = dynamic_cast<const DisableCondition*>(&condition))
        return "disable " + FeatureName(disable->GetConstrainableFeature()->GetFeatureId()) + " " +
               ValuesText(disable->GetValSet());
    const auto* simple = dynamic_cast<const SimpleCondition*>(&condition);
    if (!simple)
        return Utf8(condition.GetValueToCompareDumpDisplayString(false));
    std::string text = FeatureName(simple->GetConstrainableFeature()->GetFeatureId()) + " " +
                       ComparisonText(simple->GetComparisonEnum());
    if (const auto* many = dynamic_cast<const MultiValueCondition*>(simple)) {
        if (many->GetValSet())
            text += " " + ValuesText(*many->GetValSet());
    } else if (const auto* one = dynamic_cast<const SingleValueCondition*>(simple)) {
        if (one->GetValue())
            text += " " + ValueText(*one->GetValue());
    } else {
        const std::string other = Utf8(simple->GetValueToCompareDumpDisplayString(false));
        if (!other.empty())
            text += " " + other;
    }
    return text;
}

// A rule as "<trigger> => <target>" in names.
std::string RuleText(const ConstraintMkII& constraint)
{
    return ConditionText(constraint.GetTriggerCondition()) + " \u21d2 " + ConditionText(constraint.GetTargetCondition());
}

// The origin of a constraint as "<document>, line <n>: <rule>" (or, for the
// rule sets, "<builder>, rule <n>: <rule>") from its
// debug texts ("Added in <document> - Line: <n>", "ADD_XML_CONSTRAINT( ... );").
std::string RuleOrigin(const ConstraintMkII& constraint)
{
    std::string location = Utf8(constraint.GetDebugOriginLocationString());
    const std::string added = "Added in ";
    const std::string lineTag = " - Line: ";
    if (location.rfind(added, 0) == 0)
        location = location.substr(added.size());
    const size_t tag = location.rfind(lineTag);
    if (tag != std::string::npos)
        location = location.substr(0, tag) + ", line " + location.substr(tag + lineTag.size());
    std::string rule = RuleText(constraint);
    if (location.empty())
        return rule;
    return location + (rule.empty() ? "" : ": " + rule);
}

// The rules that can have changed the feature: those that hold it on one
// side (the target, or the trigger that a rule moves off its condition) and
// one of the other features that changed on the other, each as its
// document, line and rule text. A rule that only disables controls never
// writes a value.
std::vector<std::string> RulesBehind(DataModelManager& manager, const HostFeature& entry,
                                     const std::vector<const HostFeature*>& changed)
{
    std::vector<std::string> rules;
    auto* engine = dynamic_cast<DataModelConstraintEngineMkII*>(manager.GetConstraintEnginePtr());
    if (!engine)
        return rules;
    std::set<std::string> seen;
    // The rules that wrote the feature in this transaction, as the engine
    // names them when it writes.
    const CKString name = entry.feature.GetUniqueName();
    for (const ConstraintEngineMkIIHost::ConstraintWrite& write : engine->GetHost().GetConstraintWrites()) {
        if (write.feature.Compare(name) != 0)
            continue;
        for (const SharedPtr<ConstraintMkII>& constraint : engine->GetEngine().GetConstraints())
            if (constraint->GetConstraintId() == write.constraint) {
                const std::string origin = RuleOrigin(*constraint);
                if (seen.insert(origin).second)
                    rules.push_back(origin);
            }
    }
    if (!rules.empty())
        return rules;
    // Otherwise those that join the feature with another that changed.
    for (const SharedPtr<ConstraintMkII>& constraint : engine->GetEngine().GetConstraints()) {
        const int32_t side = constraint->DoesFeatureParticipate(entry.key);
        if (side == 2 || constraint->GetTargetCondition().GetDerivedClassEnum() == IConditionMkII::DISABLE_CONDITION)
            continue;
        bool moved = false;
        for (const HostFeature* other : changed)
            if (other != &entry && constraint->DoesFeatureParticipate(other->key) == 1 - side)
                moved = true;
        if (!moved)
            continue;
        const std::string origin = RuleOrigin(*constraint);
        if (seen.insert(origin).second)
            rules.push_back(origin);
    }
    return rules;
}

}  // namespace

// Every feature -o can name beyond the queue's own list: the model's
// supported features walked from the job level down through collections
// (at most three deep), each leaf that holds an option, a number, a truth
// value or a text, named by its path ("kdrv-effective-col.media-col.media-type").
void CollectFurtherFeatures(DataModelManager& manager, const FeatureIdWithContext& collection,
                            const std::string& prefix, int depth, const std::vector<HostFeature>& listed,
                            std::vector<HostFeature>& out)
{
    const ICapabilitiesIntegrator& caps = manager.GetCapabilitiesRef();
    const SharedFeatureIdIndexedSets supported = caps.GetSupportedFeatures(collection, false);
    std::vector<FeatureId> members;
    for (uint32_t i = 0; i < supported.GetNumSharedFeatureIdSets(); ++i)
        for (const SharedFeatureIdPtr& feature : supported.GetSharedFeatureIdSetRef(i).GetSet())
            if (feature && std::find(members.begin(), members.end(), *feature) == members.end())
                members.push_back(*feature);
    for (const FeatureId& feature : members) {
        FeatureIdWithContext key = collection;
        key.PushFeature(feature);
        const std::string path = prefix + FeatureName(feature);
        const auto syntax = feature.GetSyntax();
        if (syntax == AttributeValueKinds::AVTE_LISTOFATTRIBUTES) {
            if (depth < 3)
                CollectFurtherFeatures(manager, key, path + ".", depth + 1, listed, out);
            continue;
        }
        if (syntax != AttributeValueKinds::AVTE_OPTION && syntax != AttributeValueKinds::AVTE_INTEGER &&
            syntax != AttributeValueKinds::AVTE_BOOLEAN && syntax != AttributeValueKinds::AVTE_STRING)
            continue;
        const auto same = [&key](const HostFeature& entry) { return entry.key.IsEqual(key); };
        if (std::any_of(listed.begin(), listed.end(), same) || std::any_of(out.begin(), out.end(), same))
            continue;
        if (!caps.IsSupported(key, true, true))
            continue;
        HostFeature entry;
        entry.feature = feature;
        entry.key = key;
        entry.name = path;
        entry.path = path;
        if (syntax == AttributeValueKinds::AVTE_OPTION && SupportedValues(manager, entry).empty())
            continue;
        out.push_back(entry);
    }
}

void PrintFeatureLines(DataModelManager& manager, const std::vector<HostFeature>& features)
{
    const IStateInfoManager* states = manager.GetStateInfoManagerPtr();
    for (const HostFeature& entry : features) {
        const FeatureIdWithContext& context = entry.key;
        std::string line = entry.name + "/" + DisplayName(entry.feature) + ":";
        const std::string current = CurrentValue(manager, entry);
        if (IsInteger(entry.feature)) {
            int32_t lower = 0;
            int32_t upper = 0;
            line += " *" + (current == kUnspecified ? std::string("-") : current);
            if (manager.GetCapabilitiesRef().GetIntegerRange(context, lower, upper))
                line += " (" + std::to_string(lower) + "-" + std::to_string(upper) + ")";
        } else if (entry.feature.GetSyntax() == AttributeValueKinds::AVTE_STRING) {
            line += " *" + (current == kUnspecified ? std::string("-") : "\"" + current + "\"") + " (text)";
        } else if (entry.feature.GetSyntax() == AttributeValueKinds::AVTE_BOOLEAN) {
            for (const char* value : {"true", "false"})
                line += std::string(" ") + (current == value ? "*" : "") + value;
        } else {
            const std::vector<ValueId> values = SupportedValues(manager, entry);
            std::vector<InterpretedState> valueStates;
            if (states) {
                CKString info;
                CKString cbr;
                states->GetValueInterpretedStates(context, values, valueStates, true, info, cbr);
            }
            for (size_t i = 0; i < values.size(); ++i) {
                const std::string name = Utf8(values[i].GetValueName());
                const bool disabled = i < valueStates.size() && valueStates[i].IsDisabled();
                line += std::string(" ") + (name == current ? "*" : "") + (disabled ? "[" + name + "]" : name);
            }
        }
        std::puts(line.c_str());
    }
}

void PrintModelListing(DataModelManager& manager, const std::vector<HostFeature>& features, bool everyFeature)
{
    PrintFeatureLines(manager, features);
    const DataModelConstraintEngine* engine = manager.GetConstraintEnginePtr();
    std::printf("%zu features, %u rules, %u constraints\n", features.size(),
                engine ? engine->GetNumberOfConstraintDefinitions() : 0u,
                engine ? engine->GetNumberOfConstraints() : 0u);
    if (!everyFeature)
        return;
    std::vector<HostFeature> further;
    CollectFurtherFeatures(manager, FeatureIdWithContext(), "", 0, features, further);
    if (further.empty())
        return;
    std::printf("%zu more features, set by path (-o path=value):\n", further.size());
    PrintFeatureLines(manager, further);
}

namespace {
// Features beyond the listed ones that -o may name by their vocabulary path
// ("kdrv-job-type", "kdrv-effective-col.media-col.media-type"), found when
// the model supports them; kept here so that assignments can point at them.
std::deque<HostFeature>& FurtherFeatures()
{
    static std::deque<HostFeature> features;
    return features;
}

constexpr size_t kMaxStringValue = 255;

const HostFeature* FindFurtherFeature(DataModelManager& manager, const std::string& path)
{
    for (const HostFeature& entry : FurtherFeatures())
        if (entry.path == path)
            return &entry;
    HostFeature entry;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t dot = std::min(path.find('.', start), path.size());
        const CKString name = CKString::FromUtf8(path.substr(start, dot - start));
        if (name.IsEmpty() || !FeatureId::DoesFeatureIdExist(name))
            return nullptr;
        entry.feature = FeatureId(name);
        entry.key.PushFeature(entry.feature);
        start = dot + 1;
    }
    if (!manager.GetCapabilitiesRef().IsSupported(entry.key, true, true))
        return nullptr;
    entry.name = path;
    entry.path = path;
    FurtherFeatures().push_back(entry);
    return &FurtherFeatures().back();
}

// The job's media collection and the output's, member by member (only the
// members that hold a value).
void PrintMediaCollections(DataModelManager& manager)
{
    static const char* const kMembers[] = {"media-type",     "media-weight-metric", "media-color",
                                           "media-pre-printed", "media-recycled",   "media-front-coating",
                                           "media-back-coating", "media-hole-count", "media-tooth"};
    for (const char* collection : {"media-col", "kdrv-effective-col.media-col"}) {
        std::string line = std::string(collection) + ":";
        for (const char* member : kMembers) {
            const HostFeature* entry = FindFurtherFeature(manager, std::string(collection) + "." + member);
            if (!entry)
                continue;
            const std::string value = CurrentValue(manager, *entry);
            if (value != kUnspecified)
                line += std::string(" ") + member + "=" + value;
        }
        std::puts(line.c_str());
    }
}

void PrintSettings(DataModelManager& manager, const std::vector<HostFeature>& features)
{
    for (const HostFeature& entry : features)
        std::printf("%s=%s\n", entry.name.c_str(), CurrentValue(manager, entry).c_str());
}

struct Assignment {
    const HostFeature* entry = nullptr;
    AttributeValueKinds::AttributeValueEnum syntax = AttributeValueKinds::AVTE_OPTION;
    std::string text;
    ValueId value;
    int32_t number = 0;
};

// One transaction, and one bundle of changes to the observers: what they
// write in reply (the rules' consequences) joins the same transaction, so
// one undo takes back the lot.
void SetAssignments(DataModelManager& manager, const std::vector<Assignment>& assignments)
{
    std::unique_ptr<TransactionRef> transaction = manager.GetOpenTransactionRef();
    manager.BeginMassSet();
    for (const Assignment& a : assignments) {
        if (a.syntax == AttributeValueKinds::AVTE_STRING)
            manager.GetStringFeature(a.entry->key).SetValue(CKString::FromUtf8(a.text));
        else if (a.syntax == AttributeValueKinds::AVTE_BOOLEAN)
            manager.GetBooleanFeature(a.entry->key).SetValue(a.text == "true");
        else if (IsInteger(a.entry->feature))
            manager.GetIntegerFeature(a.entry->key).SetValue(a.number);
        else
            manager.GetOptionFeature(a.entry->key).SetValue(a.value);
    }
    manager.EndMassSet();
    // The delay of a delayed print reaches the job-type handler as the
    // dialog hands it over: as settings imported into the job.
    std::vector<SharedPtr<SettingIdWithContext>> imported;
    for (const Assignment& a : assignments)
        if (a.entry->path.rfind("kdrv-delay-print-", 0) == 0)
            imported.emplace_back(new FeatureIdWithContext(a.entry->key));
    if (!imported.empty()) {
        auto& upgrades = dynamic_cast<TranslatorUpgradeServices&>(manager.GetUpgradeServicesRef());
        upgrades.AddUpgradeNotification(SETTINGS_CURRENT, imported);
        upgrades.NotifyUpgradeObservers();
    }
    transaction->Close(true);
}

// Checks one "name=value" against the model; 0 or the exit code after the message.
int ParseAssignment(DataModelManager& manager, const std::vector<HostFeature>& features, const std::string& option,
                    Assignment& out, const char* tool)
{
    const size_t equals = option.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == option.size()) {
        std::fprintf(stderr, "%s: malformed option \"%s\" (expected name=value)\n", tool, option.c_str());
        return 2;
    }
    const std::string name = option.substr(0, equals);
    out.text = option.substr(equals + 1);
    for (const HostFeature& entry : features)
        if (entry.name == name || entry.path == name)
            out.entry = &entry;
    if (!out.entry)
        out.entry = FindFurtherFeature(manager, name);
    if (!out.entry) {
        std::fprintf(stderr, "%s: unknown option \"%s\" (options: %s)\n", tool, name.c_str(),
                     FeatureList(features).c_str());
        return 2;
    }
    const HostFeature& entry = *out.entry;
    out.syntax = entry.feature.GetSyntax();
    if (out.syntax == AttributeValueKinds::AVTE_STRING) {
        if (out.text.size() > kMaxStringValue) {
            std::fprintf(stderr, "host model: the value for %s is longer than %zu characters\n", entry.name.c_str(),
                         kMaxStringValue);
            return 2;
        }
        return 0;
    }
    if (out.syntax == AttributeValueKinds::AVTE_BOOLEAN) {
        if (out.text != "true" && out.text != "false") {
            std::fprintf(stderr, "host model: unknown value \"%s\" for %s (valid: true, false)\n", out.text.c_str(),
                         entry.name.c_str());
            return 2;
        }
        return 0;
    }
    if (out.syntax != AttributeValueKinds::AVTE_OPTION && out.syntax != AttributeValueKinds::AVTE_INTEGER) {
        std::fprintf(stderr, "host model: %s cannot be set here\n", entry.name.c_str());
        return 2;
    }
    if (IsInteger(entry.feature)) {
        int32_t lower = 0;
        int32_t upper = 0;
        manager.GetCapabilitiesRef().GetIntegerRange(entry.key, lower, upper);
        char* end = nullptr;
        errno = 0;
        const long number = std::strtol(out.text.c_str(), &end, 10);
        if (!end || *end != '\0' || out.text.empty() || errno == ERANGE) {
            std::fprintf(stderr, "%s: \"%s\" for %s is not a number (valid: %d-%d)\n", tool, out.text.c_str(),
                         entry.name.c_str(), lower, upper);
            return 2;
        }
        if (number < lower || number > upper) {
            std::fprintf(stderr, "%s: %s=%s is out of range %d-%d\n", tool, entry.name.c_str(), out.text.c_str(),
                         lower, upper);
            return 2;
        }
        out.number = static_cast<int32_t>(number);
        return 0;
    }
    const std::vector<ValueId> values = SupportedValues(manager, entry);
    for (const ValueId& value : values)
        if (Utf8(value.GetValueName()) == out.text) {
            out.value = value;
            return 0;
        }
    std::fprintf(stderr, "%s: unknown value \"%s\" for %s (valid: %s)\n", tool, out.text.c_str(),
                 entry.name.c_str(), ValueList(values).c_str());
    return 2;
}

// The bytes of a file of at most kMaxRulesBytes; false when it cannot be
// read or is larger (the reader refuses such documents anyway).
constexpr size_t kMaxRulesBytes = XmlConstraintLimits::kDefaultMaximumDocumentBytes;

bool ReadFile(const std::string& path, ByteBuffer& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n = 0;
    bool ok = true;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (bytes.size() > kMaxRulesBytes) {
            ok = false;
            break;
        }
    }
    ok = ok && !std::ferror(file);
    std::fclose(file);
    out = ByteBuffer(bytes.data(), bytes.size());
    return ok;
}

// The file's name without its folders, for the product's own file.
std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// For a queue whose product data name its model: the queue's printer, its
// product facts and a device interface without bidirectional
// communication unless the model asks for it. Nothing when the product
// data do not validate.
void AddDeviceInterface(const std::u16string& queue, QueueModel& model)
{
    auto printer = std::make_unique<Printer>();
    if (!printer->CreateHandle(CKString(std::u16string_view(queue))))
        return;
    const PrinterHandle handle = printer->GetPrinterHandle();
    auto product = std::make_unique<ProductData>(handle, CKString(), ProductData::eModelTypeQueueModelId);
    if (!product->IsValidated())
        return;
    CKString port;
    if (const plat::PrinterInfo* info = printer->GetPrinterInfo(2))
        port = CKString(std::u16string_view(info->portName));
    model.device = std::make_unique<DeviceInterface>(CKString(std::u16string_view(queue)), port, handle, model.bidi,
                                                     model.capabilityFlags, product.get(), nullptr, model.community,
                                                     model.community, false);
    model.printer = std::move(printer);
    model.product = std::move(product);
}

}  // namespace

int BuildQueueModel(const std::u16string& queue, const std::vector<std::string>& rules, QueueModel& model,
                    const char* tool)
{
    QueueFacts facts;
    if (!ReadQueueFacts(queue, facts)) {
        std::fprintf(stderr, "%s: %s\n", tool, NoSuchQueue(queue).c_str());
        return 1;
    }
    const std::string productRules = facts.rulesFile;
    model.source = std::make_unique<HostModelSource>(std::move(facts));
    // The product's own constraint file, where the engine is available,
    // then the further documents under the names they were given by.
    if (!productRules.empty() && GetDataModelConstraintEngineFactory()) {
        ByteBuffer document;
        if (!ReadFile(productRules, document)) {
            std::fprintf(stderr, "%s: the product's rules file \"%s\" cannot be read\n", tool, productRules.c_str());
            return 1;
        }
        model.source->AddConstraintDocument(document, BaseName(productRules));
    }
    for (const std::string& path : rules) {
        ByteBuffer document;
        if (!ReadFile(path, document)) {
            std::fprintf(stderr, "%s: the rules file \"%s\" cannot be read\n", tool, path.c_str());
            return 1;
        }
        model.source->AddConstraintDocument(document, path);
    }
    model.manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"),
                                                       model.loader, nullptr, false, false, &MakePasscodeClient);
    model.handlerFeatures = std::make_unique<HandlerFeaturesSource>();
    AddDeviceInterface(queue, model);
    // A product's capability document replaces the capabilities it names
    // when the device interface imports it: the device interface of such a
    // product goes first, so that the host's own source and the handlers
    // keep their lists whole on top of the document's. Without a document
    // the device interface follows them (its rule sets read what they made
    // supported).
    CKString documentPath;
    const bool document = model.product && model.product->GetPath(ProductData::eInfoKcap, documentPath);
    std::vector<DataSource*> sources;
    if (model.device && document)
        sources.push_back(model.device.get());
    sources.push_back(model.source.get());
    sources.push_back(model.handlerFeatures.get());
    if (model.device && !document)
        sources.push_back(model.device.get());
    model.manager->PopulateFromSourceData(sources, true);
    // A document that failed to import: its code, name and line.
    if (auto* engine = dynamic_cast<DataModelConstraintEngineMkII*>(model.manager->GetConstraintEnginePtr())) {
        if (!engine->GetImportFailures().empty()) {
            for (const CKString& failure : engine->GetImportFailures())
                std::fprintf(stderr, "%s: the rules cannot be read: %s\n", tool, Utf8(failure).c_str());
            return 1;
        }
        // Relationships skipped (a feature or value this model lacks): the
        // document, the line and why; a user's file that gave no rule at all
        // is a fault.
        for (const CKString& skipped : engine->GetSkippedRelationships())
            std::fprintf(stderr, "%s: %s\n", tool, Utf8(skipped).c_str());
        for (const std::string& path : rules) {
            bool gave = false;
            for (const SharedPtr<ConstraintMkII>& constraint : engine->GetEngine().GetConstraints())
                gave = gave || RuleOrigin(*constraint).rfind(path + ", line ", 0) == 0;
            if (!gave) {
                std::fprintf(stderr, "%s: the rules file \"%s\" gave no rule\n", tool, path.c_str());
                return 1;
            }
        }
    }
    return 0;
}

int SetModelOptions(QueueModel& model, const std::vector<std::string>& options, const char* tool)
{
    DataModelManager& manager = *model.manager;
    const std::vector<HostFeature>& features = model.source->GetFeatures();
    std::vector<Assignment> assignments(options.size());
    for (size_t i = 0; i < options.size(); ++i)
        if (const int rc = ParseAssignment(manager, features, options[i], assignments[i], tool))
            return rc;
    SetAssignments(manager, assignments);
    return 0;
}

namespace {

// Applies one transaction's assignments and prints what became of them:
// the user's changes, then each setting the rules changed with the rule.
void ApplyTransaction(DataModelManager& manager, const std::vector<HostFeature>& listed,
                      const std::vector<Assignment>& assignments)
{
    // The listed features, then the further ones this transaction names.
    std::vector<const HostFeature*> all;
    for (const HostFeature& entry : listed)
        all.push_back(&entry);
    for (const Assignment& a : assignments)
        if (std::find(all.begin(), all.end(), a.entry) == all.end())
            all.push_back(a.entry);
    std::vector<std::string> before;
    for (const HostFeature* entry : all)
        before.push_back(CurrentValue(manager, *entry));
    auto* engine = dynamic_cast<DataModelConstraintEngineMkII*>(manager.GetConstraintEnginePtr());
    if (engine)
        engine->GetHost().ClearConstraintWrites();
    SetAssignments(manager, assignments);
    // What the user asked for, feature by feature (the last -o wins).
    std::map<const HostFeature*, std::string> asked;
    for (const Assignment& a : assignments)
        asked[a.entry] = a.text;
    std::vector<const HostFeature*> changed;
    std::vector<std::string> after;
    for (size_t i = 0; i < all.size(); ++i) {
        after.push_back(CurrentValue(manager, (*all[i])));
        const auto wanted = asked.find(all[i]);
        if (after[i] != before[i] || (wanted != asked.end() && wanted->second != before[i]))
            changed.push_back(all[i]);
    }
    bool any = false;
    // The user's own changes first, as asked.
    for (size_t i = 0; i < all.size(); ++i) {
        const auto wanted = asked.find(all[i]);
        if (wanted == asked.end() || wanted->second == before[i])
            continue;
        std::printf("%s: %s -> %s\n", (*all[i]).name.c_str(), before[i].c_str(), wanted->second.c_str());
        any = true;
    }
    // Then what the rules made of the settings: a value the user asked for
    // that did not stay, or a setting the user did not touch that moved.
    for (size_t i = 0; i < all.size(); ++i) {
        const auto wanted = asked.find(all[i]);
        const std::string from = wanted != asked.end() ? wanted->second : before[i];
        if (from == after[i])
            continue;
        std::printf("%s: %s -> %s\n", (*all[i]).name.c_str(), from.c_str(), after[i].c_str());
        for (const std::string& rule : RulesBehind(manager, (*all[i]), changed))
            std::printf("  by %s\n", rule.c_str());
        any = true;
    }
    if (!any)
        std::puts("no setting changed");
}

// --refresh, after the model's build with bidirectional communication on:
// waits for the auto-configuration reader's answers to the product's
// installable-option rules (the reader caches them), then brings them into
// the model. 0, or the exit code after a message.
int RefreshInstallableOptions(QueueModel& model, const CKString& address, long waitSeconds)
{
    const std::string where = Utf8(address);
    if (!model.device || !model.product) {
        std::fprintf(stderr, "host model: the queue's model is not in its product data; nothing to ask the device\n");
        return 1;
    }
    if (!model.source->HasInstallableOptions()) {
        std::fprintf(stderr, "host model: the product of \"%s\" has no installable-option rules\n",
                     Utf8(model.product->GetModelName()).c_str());
        return 1;
    }
    DeviceInterface& device = *model.device;
    if (device.GetValidityState() == DeviceInterface::kValidityUndecided) {
        std::fprintf(stderr, "host model: the device at %s does not answer\n", where.c_str());
        return kExitSilentDevice;
    }
    if (device.GetValidityState() == DeviceInterface::kValidityNoProductData) {
        std::fprintf(stderr, "host model: the device at %s (\"%s\") is no model of the queue's product data\n",
                     where.c_str(), Utf8(device.GetModelName()).c_str());
        return 1;
    }
    AutoConfig& reader = *device.GetAutoConfigReader();
    // The reader's control thread ends once the answer is in and cached.
    const bool ended = PumpUntil(
        reader, [&reader] { return reader.GetDownloadsEnded() > 0 && !reader.IsControlThreadRunning(); },
        static_cast<int>(waitSeconds * 1000));
    if (!ended || !reader.GetBidiSuccessStatus()) {
        std::fprintf(stderr, "host model: the device at %s gave no answer to the installable-option rules\n",
                     where.c_str());
        return kExitSilentDevice;
    }
    device.UpdateDataModelWithAutoConfigInfo();
    std::fprintf(stderr, "host model: installable options read from %s\n", where.c_str());
    return 0;
}

int Run(int argc, char** argv)
{
    enum { kQueue, kList, kSet, kNext, kRules, kRefresh, kWait };
    std::vector<Option> table = DeviceOptionTable();
    for (const Option& option : std::initializer_list<Option>{{kQueue, "queue", 'p', "a queue"},
                                                              {kList, "list", 'l', nullptr},
                                                              {kSet, "option", 'o', "a name=value setting"},
                                                              {kNext, "next", 0, nullptr},
                                                              {kRules, "rules", 0, "a file"},
                                                              {kRefresh, "refresh", 0, nullptr},
                                                              {kWait, "wait", 0, "a number of seconds"}})
        table.push_back(option);
    CommandLine line;
    if (const int rc = ParseCommandLine("model", argc, argv, table, kUsage, line, 0); rc >= 0)
        return rc;
    std::u16string queue = kDemoQueueName;
    bool list = false;
    bool refresh = false;
    bool deviceOption = false;
    long waitSeconds = 10;
    DeviceOptions device;
    // The -o of each transaction.
    std::vector<std::vector<std::string>> transactions(1);
    std::vector<std::string> rules;
    for (const OptionValue& o : line.options) {
        const int taken = TakeDeviceOption(o, device, "model");
        if (taken < 0)
            return 2;
        if (taken) {
            deviceOption = true;
            continue;
        }
        switch (o.id) {
        case kRefresh: refresh = true; break;
        case kWait: {
            char* end = nullptr;
            waitSeconds = std::strtol(o.value.c_str(), &end, 10);
            if (o.value.empty() || *end || waitSeconds < 1 || waitSeconds > 3600)
                return UsageFault("model", "--wait needs a number of seconds from 1 to 3600", kUsage);
            deviceOption = true;
            break;
        }
        case kQueue: queue = plat::Utf8ToUtf16(o.value); break;
        case kList: list = true; break;
        case kSet: transactions.back().push_back(o.value); break;
        case kNext:
            if (transactions.back().empty())
                return UsageFault("model", "--next follows the -o of a transaction", kUsage);
            transactions.emplace_back();
            break;
        case kRules: rules.push_back(o.value); break;
        }
    }
    const bool setting = !transactions.front().empty();
    if (refresh && !setting)
        list = true;
    if (list == setting || (setting && transactions.back().empty())) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (deviceOption && !refresh)
        return UsageFault("model", "the device options go with --refresh", kUsage);
    if (!rules.empty() && !GetDataModelConstraintEngineFactory()) {
        std::fprintf(stderr, "host model: rules are not available yet (this build has no constraint engine)\n");
        return 1;
    }
    QueueModel model;
    CKString address;
    if (refresh) {
        // The device is asked at the address its port names, with
        // bidirectional communication on.
        Printer printer;
        const plat::PrinterInfo* info =
            printer.CreateHandle(CKString(std::u16string_view(queue))) ? printer.GetPrinterInfo(2) : nullptr;
        if (!info) {
            std::fprintf(stderr, "host model: %s\n", NoSuchQueue(queue).c_str());
            return 1;
        }
        address = DeviceInterface::ReaderAddressOfPort(CKString(std::u16string_view(info->portName)));
        if (!DeviceInterface::IsPlainDeviceAddress(address)) {
            std::fprintf(stderr, "host model: the port \"%s\" of queue \"%s\" names no device address\n",
                         plat::Utf16ToUtf8(info->portName).c_str(), plat::Utf16ToUtf8(queue).c_str());
            return 1;
        }
        ApplyDeviceOptions(device);
        ForgetEarlierFailure(address);
        model.bidi = 1;
        if (!device.community.empty())
            model.community = CKString::FromUtf8(device.community);
        std::fprintf(stderr, "host model: asking %s\n", Utf8(address).c_str());
    }
    if (const int rc = BuildQueueModel(queue, rules, model, "host model"))
        return rc;
    if (refresh)
        if (const int rc = RefreshInstallableOptions(model, address, waitSeconds))
            return rc;
    DataModelManager& manager = *model.manager;
    const std::vector<HostFeature>& features = model.source->GetFeatures();
    if (list) {
        PrintModelListing(manager, features, true);
        return 0;
    }
    // Every -o is checked before the first transaction.
    std::vector<std::vector<Assignment>> assignments;
    for (const std::vector<std::string>& options : transactions) {
        assignments.emplace_back(options.size());
        for (size_t i = 0; i < options.size(); ++i)
            if (const int rc = ParseAssignment(manager, features, options[i], assignments.back()[i], "host model"))
                return rc;
    }
    for (size_t t = 0; t < assignments.size(); ++t) {
        if (assignments.size() > 1)
            std::printf("transaction %zu:\n", t + 1);
        ApplyTransaction(manager, features, assignments[t]);
    }
    PrintStates(manager, features);
    PrintSettings(manager, features);
    // The further features the -o named, then what the handlers made of
    // them: both media collections after a media change, the hold time
    // after a change of the job type or the delay.
    bool media = false;
    bool delay = false;
    std::set<const HostFeature*> named;
    for (const std::vector<Assignment>& transaction : assignments)
        for (const Assignment& a : transaction) {
            const std::string& path = a.entry->path;
            media = media || path.find("media-col") != std::string::npos || a.entry->name == "media-type";
            delay = delay || path.rfind("kdrv-job-type", 0) == 0 || path.rfind("kdrv-delay-print", 0) == 0;
            named.insert(a.entry);
        }
    for (const HostFeature& entry : FurtherFeatures())
        if (named.count(&entry))
            std::printf("%s=%s\n", entry.name.c_str(), CurrentValue(manager, entry).c_str());
    if (delay)
        if (const HostFeature* hold = FindFurtherFeature(manager, "job-hold-until-time"))
            std::printf("hold time: %s\n", CurrentValue(manager, *hold).c_str());
    if (media)
        PrintMediaCollections(manager);
    return 0;
}

}  // namespace

QueueModel::QueueModel() = default;
QueueModel::~QueueModel() = default;

int RunModelCommand(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const KovraException& e) {
        std::fprintf(stderr, "host model: %s\n", e.GetMessage().ToUtf8().c_str());
        return 1;
    }
}

}  // namespace host
