// One setting change through the constraint engine (feature handle,
// transaction, full constraint run) on a model of 1,387 restrictions over 22
// option features, against the same change in libcups's PPD API
// (ppdMarkOption, ppdConflicts, cupsResolveConflicts) on a PPD with the same
// options and constraints. Both come from one generated table. Also the
// time to specialise the rules (Initialize).
//
// Each measurement runs five repetitions; the ratio is taken from the
// medians. Goal: ours at most 0.1 of the PPD API's time.

#include <benchmark/benchmark.h>

#include <cups/cups.h>
#include <cups/ppd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_ppd_rules.h"
#include "bench/bench_support.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/engine/tests/test_engine_support.h"
#include "modellib/constraintengine/xml/XmlConstraintServices.h"

using namespace enginetest;

namespace {

using namespace benchppd;
using benchsupport::Keep;
using benchsupport::KeptMedian;

// Measures the same kind of setting change on two sides and compares the medians. EngineModel
// turns the generated rule table into engine definitions, while PpdModel reads a packaged PPD and
// translates its constraints into an XML document that the engine imports. Each benchmark builds
// its model first, then steps through a list of changes in the timed loop and files its seconds
// under a name with Keep. main reads those names back with KeptMedian after the run, so the
// strings on both sides must stay equal. The packaged PPD is fetched once into a temporary file
// that its benchmarks share until main deletes it.
constexpr double kGoal = 0.1;

// ---- ours -------------------------------------------------------------------------

struct EngineModel {
    // Declared before host because the host is built from a reference to it, and members are
    // initialised in the order of declaration.
    Model model;
    // Kept as a plain pointer beside the engine's SharedPtr, since the option lists are filled in
    // after the engine has received the host.
    TestHost* host;
    std::unique_ptr<ConstraintEngineMkII> engine;
    std::vector<int32_t> features;
    // Indexed as features is: values[i] holds the choices of features[i]. The rule table and the
    // change list refer to both by position, not by feature id.
    std::vector<std::vector<ValueId>> values;

    EngineModel() : host(new TestHost(model)), features(FindOptionFeatures(kFeatures))
    {
        engine = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(host));
        for (int32_t f : features) {
            std::vector<ValueId> v;
            for (int k = 0; k < kValues; ++k) {
                // The suffix is a single character counted up from '0', so k = 3 gives kovra-v3.
                // Only k from 0 to 9 gives a digit.
                const std::u16string name = u"kovra-v" + std::u16string(1, static_cast<char16_t>(u'0' + k));
                v.push_back(V(f, name.c_str()));
            }
            // The host gets the same ids that the rules compare with, so a rule's value is one of
            // the choices the option offers.
            host->options[f] = v;
            values.push_back(v);
        }
        using O = ConstraintMkIIOptions;
        // A rule with fromValue 1 and toValue 2 reads: while the first feature is kovra-v1, the
        // second must not be kovra-v2. The definitions are only added here; specialising them is
        // left to Initialize, so that it can be timed alone.
        for (const Rule& r : MakeRules()) {
            const int32_t from = features[static_cast<size_t>(r.from)], to = features[static_cast<size_t>(r.to)];
            engine->AddConstraintDefinition(SharedPtr<ConstraintMkIIDefinition>(new ConstraintMkIIDefinition(
                Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(from)), EQUAL_TO,
                          values[static_cast<size_t>(r.from)][static_cast<size_t>(r.fromValue)]),
                Condition(ConstrainableFeature(static_cast<tagFeatureEnum>(to)), NOT_EQUAL_TO,
                          values[static_cast<size_t>(r.to)][static_cast<size_t>(r.toValue)]),
                O(O::CT_INTERATTRIBUTE_RESTRICTION))));
        }
    }
    // Specialises the rules first and then gives every feature its first value, so the timed
    // changes begin from a known state with the constraints in force. BM_EngineSpecialise leaves
    // this out and calls Initialize itself, as setting values would not belong to its time.
    void Start()
    {
        engine->Initialize();
        for (size_t i = 0; i < features.size(); ++i)
            model.services.GetOptionFeature(Key(features[i])).SetValue(values[i][0]);
    }
};

// The model, its start values and the change list are made before the timed loop. One iteration is
// one SetValue with the constraint run that it sets off.
void BM_EngineOneChange(benchmark::State& state)
{
    EngineModel m;
    if (m.features.size() != static_cast<size_t>(kFeatures)) {
        state.SkipWithError("not enough option features in the vocabulary");
        return;
    }
    m.Start();
    const auto changes = MakeChanges();
    size_t i = 0;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        const auto& [f, v] = changes[i];
        m.model.services.GetOptionFeature(Key(m.features[static_cast<size_t>(f)]))
            .SetValue(m.values[static_cast<size_t>(f)][static_cast<size_t>(v)]);
        // The list is walked round and round, so the number of iterations does not depend on its
        // length. State carries over from one change to the next, also across the wrap.
        if (++i == changes.size())
            i = 0;
    });
    Keep(state, "engine_one_change", seconds);
}
BENCHMARK(BM_EngineOneChange)->Repetitions(5)->ReportAggregatesOnly(true);

// Every iteration needs a model that has not been initialised, so one is built and destroyed each
// time with the benchmark's clock paused. The separate stopwatch covers Initialize alone and
// supplies the value for the summary line.
void BM_EngineSpecialise(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<EngineModel>();
        state.ResumeTiming();
        const auto begin = std::chrono::steady_clock::now();
        m->engine->Initialize();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.PauseTiming();
        // Destroyed here, while the clock is paused, and not at the end of the scope, where the
        // destructor would run on the clock.
        m.reset();
        state.ResumeTiming();
    }
    // Without a completed iteration the average would divide by zero, so 0 is kept instead.
    Keep(state, "engine_specialise_1387", state.iterations() ? total / double(state.iterations()) : 0);
}
// Three fixed iterations, because the untimed building of a model for each one would otherwise be
// repeated as often as the library chooses.
BENCHMARK(BM_EngineSpecialise)->Repetitions(5)->ReportAggregatesOnly(true)->Iterations(3);

// ---- the PPD API -------------------------------------------------------------------

void BM_PpdOneChange(benchmark::State& state)
{
    PpdOneChange(state, "/tmp/kovra-bench-XXXXXX");
}
BENCHMARK(BM_PpdOneChange)->Repetitions(5)->ReportAggregatesOnly(true);

// ---- a real PPD: a multifunction printer's PPD from a Debian driver package ----------

// The PPD as the driver package's generator writes it; empty when the package is missing.
std::string g_packagedPpdPath;

// Asks the driver package's generator for the PPD and keeps it in a temporary file. The path is
// remembered only on success, so later calls reuse the file, while a failed fetch is tried again
// at the next call.
std::string FetchPackagedPpd()
{
    // A reference, so the assignment at the end fills the global that main looks at for its
    // clean-up.
    std::string& path = g_packagedPpdPath;
    if (!path.empty())
        return path;
    FILE* pipe = popen("/usr/lib/cups/driver/postscript-hp cat "
                       "postscript-hp:0/ppd/hplip/HP/hp-laserjet_9065mfp-ps.ppd 2>/dev/null",
                       "r");
    if (!pipe)
        return std::string();
    std::string text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, n);
    pclose(pipe);
    // popen succeeds even when the generator does not exist, because it only starts a shell. The
    // PPD's header line in the output is therefore what decides whether there is a file to use.
    if (text.find("*PPD-Adobe") == std::string::npos)
        return std::string();
    path = benchsupport::WriteTempFile(text, "/tmp/kovra-packaged-ppd-XXXXXX");
    return path;
}

// Goes through the text once, character by character, so the ampersand of an inserted entity is
// not escaped again.
std::string Escape(const char* text)
{
    std::string out;
    for (const char* p = text; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += *p;
        }
    }
    return out;
}

// The PPD's options mapped onto option features of the vocabulary, its
// constraints as an XML constraint document.
struct PpdModel {
    EngineModel engine;  // its generated rules are not used
    std::unique_ptr<Model> model;
    TestHost* host = nullptr;
    std::unique_ptr<ConstraintEngineMkII> rules;
    // Filled in the order in which libcups lists the options. Which feature an option lands on has
    // no meaning, only that each keyword has its own.
    std::map<std::string, int32_t> featureOf;             // PPD keyword -> feature
    // Every choice of every mapped option in PPD order, the same sequence that
    // BM_PpdOneChangePackagedPpd builds for its side.
    std::vector<std::pair<std::string, std::string>> changes;  // (keyword, choice)
    std::string xml;
    size_t relationships = 0, skipped = 0, uiConstraints = 0, nonUiConstraints = 0;
    double importSeconds = 0;
    // Stays false when the constructor returns early or the import fails, so the benchmark reports
    // an error and does not time a partial model.
    bool ok = false;

    // Works in four steps that depend on each other: map options to features, write the
    // constraints as XML, import them, then initialise the engine and set the PPD's defaults. The
    // PPD is only read here; the caller keeps it open and closes it.
    explicit PpdModel(ppd_file_t* ppd)
    {
        model = std::make_unique<Model>();
        host = new TestHost(*model);
        rules = std::make_unique<ConstraintEngineMkII>(SharedPtr<IConstraintEngineMkIIHost>(host));
        const std::vector<int32_t> features = FindOptionFeatures(64);
        size_t next = 0;
        for (ppd_option_t* o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd)) {
            // One feature serves one option. When the features run out the model is given up with
            // ok still false, as a part of the options would not compare with the whole PPD.
            if (next >= features.size())
                return;
            const int32_t f = features[next++];
            featureOf[o->keyword] = f;
            std::vector<ValueId> values;
            for (int c = 0; c < o->num_choices; ++c) {
                // The choice keyword itself names the value. The defaults and the timed changes
                // convert the text in the same way.
                values.push_back(V(f, CKString::FromUtf8(o->choices[c].choice).c_str()));
                changes.emplace_back(o->keyword, o->choices[c].choice);
            }
            host->options[f] = values;
        }
        const auto name = [](int32_t f) {
            return FeatureId(static_cast<tagFeatureEnum>(f)).GetUniqueName().ToUtf8();
        };
        // An empty choice stands for every choice but the "off" ones.
        const auto offChoices = [&](const char* keyword) {
            std::vector<std::string> off;
            if (ppd_option_t* o = ppdFindOption(ppd, keyword))
                for (int c = 0; c < o->num_choices; ++c)
                    for (const char* word : {"None", "False", "Off"})
                        if (!strcmp(o->choices[c].choice, word))
                            off.push_back(word);
            return off;
        };
        const auto operation = [&](const char* test, const std::vector<std::string>& values) {
            std::string text = std::string("<operation test-value=\"") + test + "\">";
            for (const std::string& v : values)
                text += "<value syntax=\"keyword\">" + Escape(v.c_str()) + "</value>";
            return text + "</operation>";
        };
        xml = "<?xml version=\"1.0\"?>\n<inter-attribute-relationships version=\"1.0\">\n";
        // A constraint forbids a pair, so the first half becomes the condition and the second half
        // is negated. "Duplex" without a choice against "MediaType Transparency" becomes: if
        // Duplex is not None, MediaType must not be Transparency. With the halves swapped it
        // becomes: if MediaType is Transparency, Duplex must be None.
        for (int i = 0; i < ppd->num_consts; ++i) {
            const ppd_const_t& k = ppd->consts[i];
            (k.option1[0] && k.option2[0] ? uiConstraints : skipped)++;
            auto a = featureOf.find(k.option1), b = featureOf.find(k.option2);
            if (a == featureOf.end() || b == featureOf.end()) {
                ++skipped;
                continue;
            }
            std::string trigger, target;
            if (k.choice1[0]) {
                trigger = operation("equal-to", {k.choice1});
            } else {
                const std::vector<std::string> off = offChoices(k.option1);
                // With no off choice there is nothing to exclude, and "switched on" cannot be
                // written as a not-equal-to operation.
                if (off.empty()) {
                    ++skipped;
                    continue;
                }
                trigger = operation("not-equal-to", off);
            }
            if (k.choice2[0]) {
                target = operation("not-equal-to", {k.choice2});
            } else {
                const std::vector<std::string> off = offChoices(k.option2);
                if (off.empty()) {
                    ++skipped;
                    continue;
                }
                // The target is what must hold, so a missing second choice turns round: forbidding
                // every choice but the off ones leaves the off ones.
                target = operation("equal-to", off);
            }
            xml += "<inter-attribute-relationship relationship-type=\"restriction\"><if><attribute attribute-name=\"" +
                   name(a->second) + "\"/>" + trigger + "</if><then><attribute attribute-name=\"" + name(b->second) +
                   "\"/>" + target + "</then></inter-attribute-relationship>\n";
            ++relationships;
        }
        xml += "</inter-attribute-relationships>\n";
        // The document written above holds only equal-to and not-equal-to operations on keywords,
        // so the media-size handlers are made without anything behind them.
        MediaSizeRangeConditionHandler rangeHandler{nullptr, nullptr};
        MediaSizeTypeConditionHandler typeHandler{nullptr, nullptr};
        XmlConstraintServices services{*rules, rangeHandler, typeHandler};
        // The stopwatch covers the import alone; neither writing the XML text nor Initialize
        // counts towards the relationships per second.
        const auto begin = std::chrono::steady_clock::now();
        ok = services.ImportXmlConstraints(ByteBuffer(reinterpret_cast<const uint8_t*>(xml.data()), xml.size()),
                                           CKString(u"packaged-ppd.xml"));
        importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Comes after the import so that the imported definitions are there to specialise, and
        // before the defaults so that these are set with the rules in force.
        rules->Initialize();
        for (ppd_option_t* o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd))
            if (featureOf.count(o->keyword) && o->num_choices)
                model->services.GetOptionFeature(Key(featureOf[o->keyword]))
                    .SetValue(V(featureOf[o->keyword], CKString::FromUtf8(o->defchoice).c_str()));
    }
};

ppd_file_t* OpenPackagedPpd()
{
    // A missing package and an unreadable file both come back as null. Otherwise the caller owns
    // the result and has to call ppdClose.
    const std::string path = FetchPackagedPpd();
    return path.empty() ? nullptr : ppdOpenFile(path.c_str());
}

void BM_EngineOneChangePackagedPpd(benchmark::State& state)
{
    ppd_file_t* ppd = OpenPackagedPpd();
    if (!ppd) {
        state.SkipWithError("printer-driver-postscript-hp is not installed");
        return;
    }
    PpdModel m(ppd);
    if (!m.ok) {
        state.SkipWithError("the converted XML constraint document did not import");
        ppdClose(ppd);
        return;
    }
    size_t i = 0;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        // The change is kept as text, as the PPD API takes it, so the feature lookup and the
        // conversion to a value id are part of the engine's measured time.
        const auto& [keyword, choice] = m.changes[i];
        const int32_t f = m.featureOf[keyword];
        m.model->services.GetOptionFeature(Key(f)).SetValue(V(f, CKString::FromUtf8(choice).c_str()));
        if (++i == m.changes.size())
            i = 0;
    });
    Keep(state, "engine_one_change_packaged_ppd", seconds);
    if (m.importSeconds > 0)
        Keep(state, "xml_import_relationships_per_second", double(m.relationships) / m.importSeconds);
    // The function runs several times for its repetitions; the static flag prints the model's
    // counts just once.
    static bool told = false;
    if (!told) {
        told = true;
        std::printf("the packaged PPD: %zu options mapped, %zu constraints in the PPD, %zu relationships "
                    "converted, %zu skipped, %zu constraints specialised\n",
                    m.featureOf.size(), static_cast<size_t>(ppd->num_consts), m.relationships, m.skipped,
                    m.rules->GetConstraints().size());
    }
    ppdClose(ppd);
}
BENCHMARK(BM_EngineOneChangePackagedPpd)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PpdOneChangePackagedPpd(benchmark::State& state)
{
    ppd_file_t* ppd = OpenPackagedPpd();
    if (!ppd) {
        state.SkipWithError("printer-driver-postscript-hp is not installed");
        return;
    }
    // Marks a choice for every option first, so that conflicts are looked for in a complete set of
    // choices, as on the engine's side.
    ppdMarkDefaults(ppd);
    std::vector<std::pair<std::string, std::string>> changes;
    for (ppd_option_t* o = ppdFirstOption(ppd); o; o = ppdNextOption(ppd))
        for (int c = 0; c < o->num_choices; ++c)
            changes.emplace_back(o->keyword, o->choices[c].choice);
    size_t i = 0;
    int conflicts = 0;
    const double seconds = benchsupport::SecondsPerIteration(state, [&] {
        const auto& [option, choice] = changes[i];
        conflicts += MarkAndResolve(ppd, option, choice);
        if (++i == changes.size())
            i = 0;
    });
    // Using the sum keeps the compiler from dropping the conflict results as unused.
    benchmark::DoNotOptimize(conflicts);
    ppdClose(ppd);
    Keep(state, "ppd_one_change_packaged_ppd", seconds);
}
BENCHMARK(BM_PpdOneChangePackagedPpd)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    if (!benchsupport::RunBenchmarks(argc, argv))
        return 1;
    const double ours = KeptMedian("engine_one_change");
    const double anchor = KeptMedian("ppd_one_change");
    // A side that was filtered out or ended in an error leaves no pair to compare, so the line is
    // printed only when both medians are positive. For example, 50 us against 1000 us gives 0.050,
    // which meets the goal of 0.1.
    if (ours > 0 && anchor > 0) {
        const double ratio = ours / anchor;
        std::printf("one setting change, %d restrictions over %d options: engine %.1f us, PPD API %.1f us; "
                    "ratio %.3f, goal at most %.1f: %s\n",
                    kRules, kFeatures, ours * 1e6, anchor * 1e6, ratio, kGoal, ratio <= kGoal ? "met" : "missed");
    }
    const double packagedOurs = KeptMedian("engine_one_change_packaged_ppd");
    const double packagedAnchor = KeptMedian("ppd_one_change_packaged_ppd");
    if (packagedOurs > 0 && packagedAnchor > 0) {
        const double ratio = packagedOurs / packagedAnchor;
        std::printf("one setting change, the packaged PPD: engine %.1f us, PPD API %.1f us; ratio %.3f, goal "
                    "at most %.1f: %s\n",
                    packagedOurs * 1e6, packagedAnchor * 1e6, ratio, kGoal, ratio <= kGoal ? "met" : "missed");
    }
    const double rate = KeptMedian("xml_import_relationships_per_second");
    if (rate > 0)
        std::printf("XML constraint import: %.0f relationships per second\n", rate);
    // Deleted only now, because the packaged-PPD benchmarks and their repetitions open the same
    // file. An empty path means that no file was written.
    if (!g_packagedPpdPath.empty())
        unlink(g_packagedPpdPath.c_str());
    const double specialise = KeptMedian("engine_specialise_1387");
    if (specialise > 0)
        std::printf("specialisation of %d definitions: %.2f ms\n", kRules, specialise * 1e3);
    return 0;
}
