#include "host/Model.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/ModelSource.h"
#include "host/Queues.h"
#include "modellib/constraintengine/IStateInfoManager.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace host {

namespace {

const char kUsage[] =
    "usage: host model [-p QUEUE] -l\n"
    "       host model [-p QUEUE] -o name=value [-o name=value ...]\n"
    "       host model [-p QUEUE] --rules FILE (-l | -o name=value ...)\n"
    "  -l            list the features of the queue's model with their values\n"
    "  -o name=value set a value (several -o in one transaction)\n"
    "  --rules FILE  import a further XML constraint document\n"
    "  -p QUEUE      the queue (default: the demo queue)\n";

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

struct Model {
    ProductStringLoader loader;
    std::unique_ptr<HostModelSource> source;
    std::unique_ptr<DataModelManager> manager;
};

bool IsInteger(const FeatureId& feature)
{
    return feature.GetSyntax() == AttributeValueKinds::AVTE_INTEGER;
}

// The current value as text ("" when unspecified).
std::string CurrentValue(DataModelManager& manager, const FeatureId& feature)
{
    const FeatureIdWithContext context(feature);
    if (IsInteger(feature)) {
        int32_t value = 0;
        if (!manager.GetIntegerFeature(context).GetValue(value))
            return std::string();
        return std::to_string(value);
    }
    ValueId value;
    if (!manager.GetOptionFeature(context).GetValue(value) || value == ValueId(VALUE_UNSPECIFIED))
        return std::string();
    return Utf8(value.GetValueName());
}

std::vector<ValueId> SupportedValues(DataModelManager& manager, const FeatureId& feature)
{
    std::vector<ValueId> values;
    manager.GetCapabilitiesRef().GetOptions(FeatureIdWithContext(feature), values);
    return values;
}

std::string ValueList(const std::vector<ValueId>& values)
{
    std::string text;
    for (const ValueId& value : values)
        text += (text.empty() ? "" : ", ") + Utf8(value.GetValueName());
    return text;
}

std::string FeatureList(const std::vector<FeatureId>& features)
{
    std::string text;
    for (const FeatureId& feature : features)
        text += (text.empty() ? "" : ", ") + FeatureName(feature);
    return text;
}

void PrintListing(DataModelManager& manager, const std::vector<FeatureId>& features)
{
    const IStateInfoManager* states = manager.GetStateInfoManagerPtr();
    for (const FeatureId& feature : features) {
        const FeatureIdWithContext context(feature);
        std::string line = FeatureName(feature) + "/" + DisplayName(feature) + ":";
        const std::string current = CurrentValue(manager, feature);
        if (IsInteger(feature)) {
            int32_t lower = 0;
            int32_t upper = 0;
            line += " *" + (current.empty() ? std::string("-") : current);
            if (manager.GetCapabilitiesRef().GetIntegerRange(context, lower, upper))
                line += " (" + std::to_string(lower) + "-" + std::to_string(upper) + ")";
        } else {
            const std::vector<ValueId> values = SupportedValues(manager, feature);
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
    const DataModelConstraintEngine* engine = manager.GetConstraintEnginePtr();
    std::printf("%zu features, %u rules, %u constraints\n", features.size(),
                engine ? engine->GetNumberOfConstraintDefinitions() : 0u,
                engine ? engine->GetNumberOfConstraints() : 0u);
}

void PrintSettings(DataModelManager& manager, const std::vector<FeatureId>& features)
{
    for (const FeatureId& feature : features)
        std::printf("%s=%s\n", FeatureName(feature).c_str(), CurrentValue(manager, feature).c_str());
}

struct Assignment {
    FeatureId feature;
    std::string text;
    ValueId value;
    int32_t number = 0;
};

// Checks one "name=value" against the model; 0 or the exit code after the message.
int ParseAssignment(DataModelManager& manager, const std::vector<FeatureId>& features, const std::string& option,
                    Assignment& out)
{
    const size_t equals = option.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == option.size()) {
        std::fprintf(stderr, "host model: malformed option \"%s\" (expected name=value)\n", option.c_str());
        return 2;
    }
    const std::string name = option.substr(0, equals);
    out.text = option.substr(equals + 1);
    bool found = false;
    for (const FeatureId& feature : features)
        if (FeatureName(feature) == name) {
            out.feature = feature;
            found = true;
        }
    if (!found) {
        std::fprintf(stderr, "host model: unknown option \"%s\" (options: %s)\n", name.c_str(),
                     FeatureList(features).c_str());
        return 2;
    }
    if (IsInteger(out.feature)) {
        int32_t lower = 0;
        int32_t upper = 0;
        manager.GetCapabilitiesRef().GetIntegerRange(FeatureIdWithContext(out.feature), lower, upper);
        char* end = nullptr;
        const long number = std::strtol(out.text.c_str(), &end, 10);
        if (!end || *end != '\0' || number < lower || number > upper) {
            std::fprintf(stderr, "host model: unknown value \"%s\" for %s (valid: %d-%d)\n", out.text.c_str(),
                         name.c_str(), lower, upper);
            return 2;
        }
        out.number = static_cast<int32_t>(number);
        return 0;
    }
    const std::vector<ValueId> values = SupportedValues(manager, out.feature);
    for (const ValueId& value : values)
        if (Utf8(value.GetValueName()) == out.text) {
            out.value = value;
            return 0;
        }
    std::fprintf(stderr, "host model: unknown value \"%s\" for %s (valid: %s)\n", out.text.c_str(), name.c_str(),
                 ValueList(values).c_str());
    return 2;
}

// The bytes of a file; false when it cannot be read.
bool ReadFile(const std::string& path, ByteBuffer& out)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    out = ByteBuffer(bytes.data(), bytes.size());
    return ok;
}

int BuildModel(const std::u16string& queue, const std::vector<std::string>& rules, Model& model)
{
    QueueFacts facts;
    if (!ReadQueueFacts(queue, facts)) {
        std::fprintf(stderr, "host model: unknown queue \"%s\"\n", plat::Utf16ToUtf8(queue).c_str());
        return 1;
    }
    model.source = std::make_unique<HostModelSource>(std::move(facts));
    for (const std::string& path : rules) {
        ByteBuffer document;
        if (!ReadFile(path, document)) {
            std::fprintf(stderr, "host model: the rules file \"%s\" cannot be read\n", path.c_str());
            return 1;
        }
        model.source->AddConstraintDocument(document);
    }
    model.manager = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"),
                                                       model.loader, nullptr, false, false);
    std::vector<DataSource*> sources{model.source.get()};
    model.manager->PopulateFromSourceData(sources, true);
    return 0;
}

int Run(int argc, char** argv)
{
    std::u16string queue = kDemoQueueName;
    bool list = false;
    bool help = false;
    std::vector<std::string> options;
    std::vector<std::string> rules;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasNext = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "-l") {
            list = true;
        } else if (arg == "-p" && hasNext) {
            queue = plat::Utf8ToUtf16(argv[++i]);
        } else if (arg == "-o" && hasNext) {
            options.emplace_back(argv[++i]);
        } else if (arg == "--rules" && hasNext) {
            rules.emplace_back(argv[++i]);
        } else {
            std::fprintf(stderr, "host model: unknown argument \"%s\"\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (list == !options.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!rules.empty() && !GetDataModelConstraintEngineFactory()) {
        std::fprintf(stderr, "host model: rules are not available yet (this build has no constraint engine)\n");
        return 1;
    }
    Model model;
    if (const int rc = BuildModel(queue, rules, model))
        return rc;
    DataModelManager& manager = *model.manager;
    const std::vector<FeatureId>& features = model.source->GetFeatures();
    if (list) {
        PrintListing(manager, features);
        return 0;
    }
    std::vector<Assignment> assignments(options.size());
    for (size_t i = 0; i < options.size(); ++i)
        if (const int rc = ParseAssignment(manager, features, options[i], assignments[i]))
            return rc;
    std::vector<std::string> before;
    for (const FeatureId& feature : features)
        before.push_back(CurrentValue(manager, feature));
    {
        std::unique_ptr<TransactionRef> transaction = manager.GetOpenTransactionRef();
        for (const Assignment& a : assignments) {
            const FeatureIdWithContext context(a.feature);
            if (IsInteger(a.feature))
                manager.GetIntegerFeature(context).SetValue(a.number);
            else
                manager.GetOptionFeature(context).SetValue(a.value);
        }
        transaction->Close(true);
    }
    bool changed = false;
    for (size_t i = 0; i < features.size(); ++i) {
        const std::string now = CurrentValue(manager, features[i]);
        if (now != before[i]) {
            std::printf("%s: %s -> %s\n", FeatureName(features[i]).c_str(), before[i].c_str(), now.c_str());
            changed = true;
        }
    }
    if (!changed)
        std::puts("no setting changed");
    PrintSettings(manager, features);
    return 0;
}

}  // namespace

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
