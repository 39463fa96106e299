/*
 * Plays the part of the custom-size dialog from the command line: it fills the model's name, size
 * and unit features, then fires one event on the job's size option and leaves the change itself to
 * the model. The command line becomes a Request, whose syntax is checked in full before the queue
 * is looked up or a model is built. Two sources populate that model, the queue's facts and a small
 * one with the media features used here. Selection and fields must be set before the event, which
 * carries just an id and a feature path. The state is read back afterwards from the registry and
 * the same model.
 */
#include "host/CustomSize.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/ModelSource.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "host/Root.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/handlers/CustomSizeEventHandler.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/win/Text.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/User.h"

using namespace DataModelIds;

namespace host {

namespace {

const char kUsage[] =
    "usage: host customsize [-p QUEUE] save NAME WIDTH LENGTH [mm|in]\n"
    "       host customsize [-p QUEUE] rename NAME NEWNAME [WIDTH LENGTH [mm|in]]\n"
    "       host customsize [-p QUEUE] delete NAME\n"
    "       host customsize [-p QUEUE] list\n"
    "  NAME          1 to 31 characters, no \"\\\" and no control characters\n"
    "  WIDTH LENGTH  the size, in millimetres unless \"in\" follows\n"
    "  -p QUEUE      the queue (default: the demo queue)\n"
    "Prints the stored sizes (registry) and the page-size dictionary's custom\n"
    "entries afterwards.\n"
    "exit codes: 0 done; 1 unknown queue or size, or a change the model refuses;\n"
    "  2 a usage fault (unknown subcommand, a name that is not allowed, a\n"
    "  dimension that is not a positive number)\n";

// Both keys are read through a User made for "PrinterDriver". Under the first, each size has a
// subkey of its own; under the second, PrintState looks for an item named after the size.
const CKString kSizesKey(u"Kovra Custom Paper Sizes");
const CKString kFormIdsKey(u"Generated Custom Form Ids");
// Event numbers that Fire casts to EventEnum; a rename goes out as kSaveModified, a save as
// kSaveNew even when the name is already taken.
constexpr int kSaveNew = 21030, kSaveModified = 21031, kDelete = 21032;
// Feature numbers, cast to tagFeatureEnum by Path and Feature. The kCustom ones are the dialog's
// input fields; the others address the media collections and their members.
constexpr int kMediaCol = 210, kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kEffectiveCol = 477,
              kCustomWidth = 434, kCustomLength = 435, kCustomUnits = 436, kCustomName = 437;

// Pushes the numbers from the outermost collection inwards, so their order matters:
// Path({kMediaCol, kMediaSize, kX}) pushes 210, 164, 172 and addresses kX within kMediaSize within
// kMediaCol.
FeatureIdWithContext Path(std::initializer_list<int> numbers)
{
    FeatureIdWithContext key;
    for (int n : numbers)
        key.PushFeature(FeatureId(static_cast<tagFeatureEnum>(n)));
    return key;
}

FeatureId Feature(int number) { return FeatureId(static_cast<tagFeatureEnum>(number)); }

// The media features the custom-size dialog works on: the job's and the
// output's media collection with their size option and dimensions (the
// page sizes of the dictionary, custom ones included, as options).
class CustomSizeFeaturesSource : public DataSource {
public:
    // Keeps a reference to the application services of a manager, so that manager has to outlive
    // this source.
    explicit CustomSizeFeaturesSource(ApplicationFeatureServicesBase& application) : m_rApplication(application) {}

    // Declares the feature tree from the root downwards, then the options and ranges of its
    // leaves, and last the default size. Populating the model runs this, so the options reflect
    // the dictionary as it stands at that moment.
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(),
                                                  std::vector<FeatureId>{Feature(kMediaCol), Feature(kEffectiveCol)}, true);
        caps.AddListOfFeaturesSupportedCapability(Path({kEffectiveCol}), Feature(kMediaCol), true);
        // Both collections get the same children, so a feature added for one of them in this loop
        // appears in the other as well.
        for (const FeatureIdWithContext& col : {Path({kMediaCol}), Path({kEffectiveCol, kMediaCol})}) {
            caps.AddListOfFeaturesSupportedCapability(
                col, std::vector<FeatureId>{Feature(kSizeOption), Feature(kMediaSize)}, true);
            FeatureIdWithContext size = col;
            size.PushFeature(Feature(kMediaSize));
            caps.AddListOfFeaturesSupportedCapability(size, std::vector<FeatureId>{Feature(kX), Feature(kY)}, true);
        }
        // One list serves as the options of both collections and also supplies the default, so its
        // order counts: the two standard names come before the custom sizes.
        std::vector<ValueId> sizes;
        // The existence test comes before a ValueId is built from the name; a name without a known
        // id is left out.
        for (const char16_t* name : {u"na-letter", u"iso-a4"})
            if (ValueId::DoesValueIdExist(Feature(kSizeOption), CKString(name)))
                sizes.emplace_back(Feature(kSizeOption), CKString(name));
        // Entries flagged for deletion stay in the dictionary, so they are filtered here to keep a
        // deleted size from being offered as an option. Without a dictionary the list holds just
        // the standard sizes.
        if (PageSizeDictionary* dictionary = m_rApplication.GetPageSizeDictionary(true))
            for (const PageSizeDictionaryEntry* entry : dictionary->GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_CUSTOM))
                if (!entry->IsFlaggedForDeletion())
                    sizes.push_back(entry->GetValueId());
        caps.AddOptionsCapability(Path({kMediaCol, kSizeOption}), sizes, true);
        caps.AddOptionsCapability(Path({kEffectiveCol, kMediaCol, kSizeOption}), sizes, true);
        // The ranges are declared for the job's collection and not for the effective one. They are
        // narrower than the limits in ParseDimension: a length of 2000 mm passes the command-line
        // check but lies outside the 127 to 1200 mm given here.
        caps.AddDimensionRangeCapability(Path({kMediaCol, kMediaSize, kX}), Dimension(76.2, Dimension::UNITS_MMS),
                                         Dimension(330.2, Dimension::UNITS_MMS));
        caps.AddDimensionRangeCapability(Path({kMediaCol, kMediaSize, kY}), Dimension(127.0, Dimension::UNITS_MMS),
                                         Dimension(1200.0, Dimension::UNITS_MMS));
        // The default is the first entry of the list, which is na-letter whenever that id exists.
        integrator.GetDefaultSettings().GetOptionFeature(Path({kMediaCol, kSizeOption})).SetValue(sizes.front(), true,
                                                                                                 false);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    ApplicationFeatureServicesBase& m_rApplication;
};

// The parsed command line: operands holds what follows the verb, so operands[0] is the size name
// for save, rename and delete.
struct Request {
    std::u16string queue = kDemoQueueName;
    std::string verb;
    std::vector<std::string> operands;
};

// A positive number of millimetres (or inches) up to 10 m.
bool ParseDimension(const std::string& text, bool inches, Dimension& out)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "210mm" fails on its tail. Writing the test as !(value >
    // 0.0) also rejects NaN, and the upper limit rejects infinity. The limit depends on the unit:
    // 400 inches are 10160 mm, slightly above the 10000 allowed in millimetres. The output is left
    // untouched on failure.
    if (text.empty() || !end || *end != '\0' || !(value > 0.0) || value > (inches ? 400.0 : 10000.0))
        return false;
    out = Dimension(value, inches ? Dimension::UNITS_INCHES : Dimension::UNITS_MMS);
    return true;
}

// Applies the event handler's own name rule to the converted UTF-16 text, so the command and the
// model agree on what a valid name is. It prints the message itself; the caller just returns 2.
bool CheckName(const std::string& name)
{
    if (CustomSizeEventHandler::IsValidCustomSizeName(CKString::FromUtf8(name)))
        return true;
    std::fprintf(stderr,
                 "host customsize: the name \"%s\" is not allowed (1 to 31 characters, no \"\\\" and no control "
                 "characters)\n",
                 name.c_str());
    return false;
}

// The stored sizes and the dictionary's custom entries, sorted by name.
void PrintState(DataModelManager& manager)
{
    User user(u"PrinterDriver");
    std::vector<CKString> names;
    user.EnumUserKeyNames(kSizesKey, names, false);
    std::sort(names.begin(), names.end());
    std::printf("registry: %zu size(s)\n", names.size());
    for (const CKString& name : names) {
        const CKString key = kSizesKey + u"\\" + name;
        // The registry lines count thousandths of a millimetre while the dictionary lines print
        // millimetres, so a width of 100 mm reads 100000 here and 100.0 below.
        const int32_t width = user.GetUserDataLongFromRegistry(key, CKString(u"WidthInThousandthsOfAMillimeter"), 0, false);
        const int32_t length =
            user.GetUserDataLongFromRegistry(key, CKString(u"LengthInThousandthsOfAMillimeter"), 0, false);
        const bool metric = user.GetUserDataBooleanFromRegistry(key, CKString(u"IsMetricUnits"), false, false);
        const bool formId = user.DoesUserDataExistInRegistry(kFormIdsKey, name, false);
        std::printf("  %s: %d x %d (1/1000 mm), %s%s\n", name.ToUtf8().c_str(), width, length,
                    metric ? "metric" : "inches", formId ? ", form id" : "");
    }
    // A missing dictionary is not an error: the list stays empty and the output says 0 entries.
    // Deleted entries are kept in this list and marked, unlike in the options of
    // CustomSizeFeaturesSource.
    PageSizeDictionary* dictionary = manager.GetApplicationFeatureServicesRef().GetPageSizeDictionary(true);
    std::vector<const PageSizeDictionaryEntry*> entries;
    if (dictionary)
        entries = dictionary->GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_CUSTOM);
    std::sort(entries.begin(), entries.end(), [](const PageSizeDictionaryEntry* a, const PageSizeDictionaryEntry* b) {
        return a->GetValueId().GetValueName() < b->GetValueId().GetValueName();
    });
    std::printf("dictionary: %zu custom entr%s\n", entries.size(), entries.size() == 1 ? "y" : "ies");
    for (const PageSizeDictionaryEntry* entry : entries)
        std::printf("  %s: %.1f x %.1f mm%s\n", entry->GetValueId().GetValueName().ToUtf8().c_str(),
                    entry->GetWidth().GetDoubleValue(Dimension::UNITS_MMS, 1, 0.05),
                    entry->GetLength().GetDoubleValue(Dimension::UNITS_MMS, 1, 0.05),
                    entry->IsFlaggedForDeletion() ? " (deleted)" : "");
}

// The option's value name is derived from the user's name by CreateCustomSizeValueString, so
// lookups and selections must go through it and not use the bare name.
ValueId SizeValue(const std::string& name)
{
    return ValueId(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION),
                   PageSizeDictionary::CreateCustomSizeValueString(CKString::FromUtf8(name)));
}

// The size of that name when the dictionary holds it (not deleted).
const PageSizeDictionaryEntry* FindSize(DataModelManager& manager, const std::string& name)
{
    PageSizeDictionary* dictionary = manager.GetApplicationFeatureServicesRef().GetPageSizeDictionary(true);
    const CKString valueName = PageSizeDictionary::CreateCustomSizeValueString(CKString::FromUtf8(name));
    // The order of the tests matters: the value id must be known before SizeValue builds one, and
    // the dictionary must hold it before its entry is fetched by reference.
    if (!dictionary || !ValueId::DoesValueIdExist(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), valueName))
        return nullptr;
    const ValueId value = SizeValue(name);
    if (!dictionary->Exists(value))
        return nullptr;
    const PageSizeDictionaryEntry& entry = dictionary->GetPageSizeEntryRef(value);
    // The result points at the entry itself and is no copy; Execute takes the dimensions it needs
    // from it before it fires an event.
    return entry.IsFlaggedForDeletion() ? nullptr : &entry;
}

// Fills the dialog's name, dimensions and units.
void FillDialog(DataModelManager& manager, const std::string& name, const Dimension& width, const Dimension& length,
                bool inches)
{
    // These fields hold the new name and size. For a rename the old name is not among them; it is
    // conveyed by the selected size option.
    manager.GetStringFeature(Path({kCustomName})).SetValue(CKString::FromUtf8(name));
    manager.GetDimensionFeature(Path({kCustomWidth})).SetValue(width);
    manager.GetDimensionFeature(Path({kCustomLength})).SetValue(length);
    manager.GetOptionFeature(Path({kCustomUnits}))
        .SetValue(ValueId(Feature(kCustomUnits), CKString(inches ? u"drv-units-inches" : u"drv-units-millimeters")),
                  true, false);
}

// Names the job's size option as the feature concerned. The event carries no size data, so the
// selection and the fields must be in place before this call.
void Fire(DataModelManager& manager, int event)
{
    manager.ProcessEvent(
        EventWithFeatureNotification(EventId(static_cast<EventEnum>(event)), Path({kMediaCol, kSizeOption})));
}

// WIDTH LENGTH [mm|in] from operands[first...]; 0 or the exit code.
int ParseSize(const std::vector<std::string>& operands, size_t first, Dimension& width, Dimension& length, bool& inches)
{
    // The caller guarantees at least first + 2 operands; one more is the unit. For "save Card 4 6
    // in", first is 1 and four operands exceed 3, so operands[3] is "in". Without a unit, inches
    // keeps the caller's value, which is false.
    if (operands.size() > first + 2) {
        const std::string& units = operands[first + 2];
        if (units != "mm" && units != "in") {
            std::fprintf(stderr, "host customsize: unknown units \"%s\" (mm or in)\n", units.c_str());
            return 2;
        }
        inches = units == "in";
    }
    if (!ParseDimension(operands[first], inches, width) || !ParseDimension(operands[first + 1], inches, length)) {
        std::fprintf(stderr, "host customsize: the size \"%s x %s\" is not a pair of positive numbers\n",
                     operands[first].c_str(), operands[first + 1].c_str());
        return 2;
    }
    return 0;
}

int Execute(const Request& request)
{
    const std::vector<std::string>& ops = request.operands;
    const auto arity = [&](size_t low, size_t high) { return ops.size() >= low && ops.size() <= high; };
    // A rename takes two, four or five operands; three would give a width without a length and is
    // refused as a usage fault.
    if (!((request.verb == "save" && arity(3, 4)) || (request.verb == "rename" && (arity(2, 2) || arity(4, 5))) ||
          (request.verb == "delete" && arity(1, 1)) || (request.verb == "list" && arity(0, 0)))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Checks just the operands that are names: two for rename, one for save and delete, none for
    // list.
    for (size_t i = 0; i < ops.size() && i < (request.verb == "rename" ? 2u : 1u) && request.verb != "list"; ++i)
        if (!CheckName(ops[i]))
            return 2;
    Dimension width;
    Dimension length;
    bool inches = false;
    if (request.verb == "save")
        if (const int rc = ParseSize(ops, 1, width, length, inches))
            return rc;
    if (request.verb == "rename" && ops.size() >= 4)
        if (const int rc = ParseSize(ops, 2, width, length, inches))
            return rc;

    // Usage faults have all been answered by now, so a malformed request returns 2 even when the
    // queue is unknown too.
    QueueFacts facts;
    if (!ReadQueueFacts(request.queue, facts)) {
        std::fprintf(stderr, "host customsize: %s\n", NoSuchQueue(request.queue).c_str());
        return 1;
    }
    // Cleared before the facts are moved into the source, so the model is built without the
    // queue's rules file.
    facts.rulesFile.clear();
    ProductStringLoader loader;
    HostModelSource source(std::move(facts));
    DataModelManager manager(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"), loader, nullptr, false, false);
    CustomSizeFeaturesSource media(manager.GetApplicationFeatureServicesRef());
    // The list holds plain pointers to locals, and media also refers to the manager, so all of
    // them must stay alive while the model is populated.
    std::vector<DataSource*> sources{&source, &media};
    manager.PopulateFromSourceData(sources, true);

    if (request.verb == "save") {
        FillDialog(manager, ops[0], width, length, inches);
        Fire(manager, kSaveNew);
    } else if (request.verb == "rename" || request.verb == "delete") {
        const PageSizeDictionaryEntry* entry = FindSize(manager, ops[0]);
        if (!entry) {
            std::fprintf(stderr, "host customsize: no custom size \"%s\"\n", ops[0].c_str());
            return 1;
        }
        // A rename without a size keeps the stored dimensions, copied here before the event can
        // change the entry.
        if (request.verb == "rename" && ops.size() == 2) {
            width = entry->GetWidth();
            length = entry->GetLength();
        }
        // Selects the existing size first. This is the one place where the old name enters the
        // model, so without it neither a rename nor a deletion would say which size is meant.
        manager.GetOptionFeature(Path({kMediaCol, kSizeOption})).SetValue(SizeValue(ops[0]), true, false);
        if (request.verb == "rename") {
            FillDialog(manager, ops[1], width, length, inches);
            Fire(manager, kSaveModified);
        } else {
            Fire(manager, kDelete);
        }
    }
    // The verb "list" passes both branches above and arrives here with nothing changed. An
    // exception from the model skips this, so a refused change prints its message and no state.
    PrintState(manager);
    return 0;
}

}  // namespace

int RunCustomSizeCommand(int argc, char** argv)
{
    enum { kQueue };
    CommandLine line;
    // A result of zero or more is a final exit code; a negative one means that the command should
    // go on.
    if (const int rc = ParseCommandLine("customsize", argc, argv, {{kQueue, "queue", 'p', "a queue"}}, kUsage, line);
        rc >= 0)
        return rc;
    Request request;
    if (const std::string* q = line.Last(kQueue))
        request.queue = plat::Utf8ToUtf16(*q);
    if (line.operands.empty())
        return UsageFault("customsize", "save, rename, delete or list?", kUsage);
    request.verb = line.operands.front();
    // Tested here so that an unknown verb gets a message naming it; Execute answers a wrong number
    // of operands with the usage text alone.
    if (request.verb != "save" && request.verb != "rename" && request.verb != "delete" && request.verb != "list")
        return UsageFault("customsize", "unknown argument \"" + request.verb + "\"", kUsage);
    request.operands.assign(line.operands.begin() + 1, line.operands.end());
    // Model errors arrive as KovraException and become exit code 1 with their message.
    try {
        return Execute(request);
    } catch (const KovraException& e) {
        std::fprintf(stderr, "host customsize: %s\n", e.GetMessage().ToUtf8().c_str());
        return 1;
    }
}

}  // namespace host
