/*
 * Runs one saved-settings command on a print queue by driving the plug-in's own model. The words
 * are checked first, then the queue is opened, the workflow library loaded, the settings manager
 * created and the model built, in that order, because each step uses the one before. RunCommand
 * then posts an event to the model's FeatureServices and learns the outcome by asking the
 * SavedSettingsMgr what is stored now. Model and manager are shared by all of these steps and are
 * reached through the workflow object, so neither may be used after it is gone. Values given with
 * -o are the one kind of bad argument found late, since only the built model knows what the queue
 * takes.
 */
#include "host/settings/Settings.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "complugins/DataSourceProviderWithDataSources.h"
#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "complugins/savedsettings/SavedSettingsMgr.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/FeatureDictionaryEntry.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueDictionaryEntry.h"
#include "modellib/datamodel/ValueId.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/Printer.h"
#include "workflow/WorkflowBase.h"

namespace host {

namespace {

using namespace DataModelIds;

// The command forms are written out here and again in kForms, so a new or changed command has to
// be edited in both.
const char kUsage[] =
    "usage: host settings [QUEUE] [--context 0-3] [-o NAME=VALUE]... [--show NAME]...\n"
    "                     list | save NAME | load NAME | rename OLD NEW | delete NAME |\n"
    "                     share NAME | unshare NAME | defaults app|user|admin\n"
    "Keeps and loads the queue's saved settings as its document property sheets\n"
    "do: the plug-in builds the settings, and each command reaches it as the\n"
    "sheet's event.\n"
    "  QUEUE            the queue (default: the demo queue \"Kovra Settings Demo\",\n"
    "                   whose driver installation is complete)\n"
    "  --context N      whose defaults the sheet edits: 0 the administrator's, 1 the\n"
    "                   user's, 2 an application's, 3 the printer folder's (default:\n"
    "                   as the plug-in decides)\n"
    "  -o NAME=VALUE    set a setting first (an option feature and one of its values)\n"
    "  --show NAME      print a setting's value after the command\n"
    "  list             the stored settings: per user, shared, and the defaults stores\n"
    "  save NAME        the settings as the user's named setting\n"
    "  load NAME        a named setting (the user's, else the shared one)\n"
    "  rename OLD NEW   a new name for the user's setting\n"
    "  delete NAME      removes the user's setting (else the shared one)\n"
    "  share NAME       the user's setting for every user of the queue\n"
    "  unshare NAME     a shared setting back into the user's own list\n"
    "  defaults KIND    the settings as the application's (app), the user's (user)\n"
    "                   or the administrator's (admin) defaults\n"
    "Every command prints the stores afterwards: name, size in bytes and hash.\n"
    "exit codes: 0 done; 1 unknown queue or setting, the queue's saved settings\n"
    "  are closed, or the command was refused; 2 bad arguments\n";

enum { kContext = 1, kSetting, kShow };

// Both numbers are features of the model whose values are the named settings. They also tell
// ReadNamedSetting which of the two stores to read.
constexpr int32_t kUser = SavedSettingsMgr::kUserNamedSettings;
constexpr int32_t kShared = SavedSettingsMgr::kSharedNamedSettings;
constexpr int32_t kSavedSettingsStatus = 2232;  // kdrv-priv-ui-saved-settings-status
// What the stored settings are kept under as an application.
constexpr char16_t kApplicationName[] = u"host";

// Returns the exit code, so that a caller can report and leave in one statement. It is for faults
// that appear once the arguments themselves were accepted.
int Fail(const std::string& message) {
    std::fprintf(stderr, "host settings: %s\n", message.c_str());
    return 1;
}

int BadArguments(const std::string& message) { return UsageFault("settings", message, kUsage); }

std::string U8(const CKString& text) { return text.ToUtf8(); }

// The feature services take paths and not bare feature numbers; this path has a single element.
FeatureIdWithContext PathOf(int32_t feature) {
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
    return path;
}

// A feature of the vocabulary by its name; 0 when there is none.
int32_t FeatureByName(const std::string& name) {
    // The existence test comes first because the entry from GetEntryByName is used without a
    // check. Callers rely on 0 meaning "no such name".
    FeatureDictionary& features = FeatureId::GetFeatureDictionaryInstance();
    const CKString text = CKString::FromUtf8(name);
    return features.DoesFeatureNameExist(text) ? static_cast<int32_t>(features.GetEntryByName(text).GetFeatureEnum())
                                               : 0;
}

std::string ValueText(const ValueId& value) {
    // VALUE_ANY stands for "no value chosen" throughout this code, so it gets a text of its own
    // and is not looked up.
    if (value.GetValueEnum() == VALUE_ANY)
        return "(not specified)";
    // The dictionary gives the name that -o accepts, such as intelligent-rotation-enable. A value
    // without an entry falls back to its own name.
    const ValueDictionaryEntry* e = ValueId::GetValueDictionaryInstance().FindEntry(value.GetValueEnum());
    return e ? U8(e->GetName()) : U8(value.GetValueName());
}

// One -o setting. The feature is resolved while the arguments are read, but the value stays text
// until the model exists and can say whether the queue supports it.
struct Request {
    int32_t feature = 0;
    std::string name;
    std::string value;
};

// The stored bytes of each setting of a list.
void PrintStore(const char* title, const SavedSettingsMgr& manager, std::vector<CKString> names, int32_t feature) {
    // The list was passed by value, so sorting it leaves the caller's alone and gives the same
    // output order on each run.
    std::sort(names.begin(), names.end());
    std::printf("%s:%s\n", title, names.empty() ? " (none)" : "");
    for (const CKString& name : names) {
        const ByteBuffer bytes = manager.ReadNamedSetting(name, feature);
        // A name is padded to 24 columns but not cut; a longer one pushes its size and hash to the
        // right.
        std::printf("  %-24s %6zu bytes  hash 0x%08X%s\n", U8(name).c_str(), bytes.size(), Hash32::GetHash32(bytes),
                    bytes.empty() ? "  (empty until first loaded)" : "");
    }
}

// An empty buffer counts as a store that was not written. The title is padded to 24 columns and
// followed by a space, so the value starts after 25 characters, in line with the application
// defaults line.
void PrintDefaults(const char* title, const ByteBuffer& bytes) {
    if (bytes.empty())
        std::printf("%-24s (none)\n", title);
    else
        std::printf("%-24s %6zu bytes  hash 0x%08X\n", title, bytes.size(), Hash32::GetHash32(bytes));
}

void PrintStores(plat::PrinterHandle handle, const SavedSettingsMgr& manager) {
    PrintStore("per-user settings", manager, manager.ListUserNamedSettings(), kUser);
    PrintStore("shared settings", manager, manager.ListSharedNamedSettings(), kShared);
    // The stores as a new sheet reads them.
    SavedSettingsMgr reader(CKString(kApplicationName), handle, 1, false);
    // These two come from the fresh reader, while the application defaults below are asked of the
    // manager that ran the command.
    PrintDefaults("administrator defaults:", reader.GetAdminDefaults());
    PrintDefaults("user defaults:", reader.GetUserDefaults());
    std::printf("application defaults:    %s\n", manager.DoStoredSettingsExist() ? "stored" : "(none)");
}

// Case is ignored, so "quiet" finds a setting stored as "Quiet".
bool Listed(const std::vector<CKString>& names, const CKString& name) {
    for (const CKString& n : names)
        if (n.CompareNoCase(name) == 0)
            return true;
    return false;
}

// One command, posted to the model as the property sheet posts it. An
// empty answer is success, else the reason of a refusal.
std::string RunCommand(const std::vector<std::string>& words, SavedSettingsMgr& manager, FeatureServices& services) {
    // The words must have passed CheckCommand: the operands are read below without a test of how
    // many there are.
    const std::string& verb = words[0];
    // What param points to depends on the event: a CKString with a name for add, modify, remove,
    // share and unshare, an int32_t value for load, and null for the application defaults.
    auto post = [&services](int32_t event, int32_t feature, void* param) {
        services.ProcessEvent(
            EventWithFeatureNotification(EventId(static_cast<EventEnum>(event)), PathOf(feature), param));
    };
    // This has to return before words[1] is read, since list has no operand. The caller prints the
    // stores anyway.
    if (verb == "list")
        return std::string();
    CKString name = CKString::FromUtf8(words[1]);
    if (verb == "save") {
        post(EVENT_DRIVER_UI_ADD, kUser, &name);
        // The event hands back no result here, so success is read from the manager's list
        // afterwards. The other commands that change a store are judged in the same way.
        return Listed(manager.ListUserNamedSettings(), name) ? std::string() : std::string("the setting was not stored");
    }
    if (verb == "load") {
        // The user's setting wins over a shared one of the same name. A name in neither list also
        // ends up as kShared, and the lookup below then answers VALUE_ANY.
        const int32_t feature = Listed(manager.ListUserNamedSettings(), name) ? kUser : kShared;
        int32_t value = manager.FindNamedSettingValue(name, feature).GetValueEnum();
        if (value == VALUE_ANY)
            return std::string("no setting \"" + words[1] + "\"");
        // Load takes the number of the setting's value within the chosen feature, unlike save and
        // delete, which take the name.
        post(EVENT_DRIVER_UI_LOAD, feature, &value);
        std::printf("loaded:                  %s (%s)\n", words[1].c_str(), feature == kUser ? "per user" : "shared");
        return std::string();
    }
    if (verb == "rename") {
        const ValueId old = manager.FindNamedSettingValue(name, kUser);
        if (old.GetValueEnum() == VALUE_ANY)
            return std::string("no setting \"" + words[1] + "\" of this user");
        CKString newName = CKString::FromUtf8(words[2]);
        // The event carries only the new name, so the setting to be renamed must first be made the
        // current value of the feature.
        services.GetOptionFeature(PathOf(kUser)).SetValue(old, true, false);
        post(EVENT_DRIVER_UI_MODIFY, kUser, &newName);
        // Both halves are needed: the new name must be there and the old one gone.
        return Listed(manager.ListUserNamedSettings(), newName) && !Listed(manager.ListUserNamedSettings(), name)
                   ? std::string()
                   : std::string("the setting keeps its name (another setting has the new one)");
    }
    if (verb == "delete") {
        // The chosen store is remembered for the check after the removal. Deleting the user's copy
        // can leave a shared setting of the same name, and that must not count as a failure.
        const int32_t feature = Listed(manager.ListUserNamedSettings(), name) ? kUser : kShared;
        if (!Listed(feature == kUser ? manager.ListUserNamedSettings() : manager.ListSharedNamedSettings(), name))
            return std::string("no setting \"" + words[1] + "\"");
        post(EVENT_DRIVER_UI_REMOVE, feature, &name);
        return Listed(feature == kUser ? manager.ListUserNamedSettings() : manager.ListSharedNamedSettings(), name)
                   ? std::string("the shared setting stays: changing the queue's shared settings needs the right to "
                             "administer the queue")
                   : std::string();
    }
    if (verb == "share") {
        if (!Listed(manager.ListUserNamedSettings(), name))
            return std::string("no setting \"" + words[1] + "\" of this user");
        // Share and unshare are addressed to the status feature and not to the lists they change.
        // The shared list tells whether the queue accepted it.
        post(EVENT_SHARE_SAVED_SETTING, kSavedSettingsStatus, &name);
        return Listed(manager.ListSharedNamedSettings(), name)
                   ? std::string()
                   : std::string("not shared: changing the queue's shared settings needs the right to administer it");
    }
    if (verb == "unshare") {
        // Only the shared list matters here; a user's setting of the same name does not make up
        // for a missing shared one.
        if (!Listed(manager.ListSharedNamedSettings(), name))
            return std::string("no shared setting \"" + words[1] + "\"");
        post(EVENT_UNSHARE_SAVED_SETTING, kSavedSettingsStatus, &name);
        return Listed(manager.ListSharedNamedSettings(), name)
                   ? std::string("still shared: changing the queue's shared settings needs the right to administer it")
                   : std::string();
    }
    // defaults app|user|admin
    if (words[1] == "app") {
        // No store context is set for this one: the event itself names the application's settings.
        post(EVENT_SAVE_AS_APPLICATION_SETTINGS, kUser, nullptr);
        return manager.DoStoredSettingsExist() ? std::string() : std::string("the application defaults were not stored");
    }
    // CheckCommand let only app, user and admin through, so whatever is not admin here is user.
    const bool admin = words[1] == "admin";
    // The apply event carries neither a name nor a store, so the context has to be set before it.
    // It replaces one given with --context: "--context 2 defaults admin" still works on context 0.
    manager.SetDriverDefaultsContext(admin ? 0 : 1);
    services.ProcessEvent(EventNotification(EventId(EVENT_DRIVER_UI_MAIN_APPLY)));
    const ByteBuffer& stored = admin ? manager.GetAdminDefaults() : manager.GetUserDefaults();
    return stored.empty() ? std::string(admin ? "the administrator defaults were not stored (the queue's printer data "
                                            "needs the right to administer it)"
                                          : "the user defaults were not stored")
                          : std::string();
}

// One command: operands counts the words after the verb, and form is the text quoted when that
// count is wrong.
struct CommandForm {
    const char* verb;
    size_t operands;
    const char* form;
};
// IsVerb and CheckCommand both read this table. A new verb also needs its own branch in RunCommand
// ahead of the end, because a verb that matches no branch there is handled as defaults.
const CommandForm kForms[] = {{"list", 0, "list"},          {"save", 1, "save NAME"},       {"load", 1, "load NAME"},
                  {"rename", 2, "rename OLD NEW"}, {"delete", 1, "delete NAME"}, {"share", 1, "share NAME"},
                  {"unshare", 1, "unshare NAME"}, {"defaults", 1, "defaults app|user|admin"}};

// The match is exact, case included. A first word that equals a verb is taken as the command and
// not as a queue.
bool IsVerb(const std::string& word) {
    for (const CommandForm& f : kForms)
        if (word == f.verb)
            return true;
    return false;
}

// The words of the command: the verb and its operands.
std::string CheckCommand(const std::vector<std::string>& words) {
    // An empty answer means the words are accepted, as in RunCommand.
    if (words.empty())
        return "a command is needed";
    for (const auto& f : kForms) {
        if (words[0] != f.verb)
            continue;
        // The verb counts as a word too: "save" alone has 1 word where 1 + 1 = 2 are needed, and
        // rename needs 3.
        if (words.size() != f.operands + 1)
            return std::string("the command's form is \"") + f.form + "\"";
        if (words[0] == "defaults" && words[1] != "app" && words[1] != "user" && words[1] != "admin")
            return "defaults takes app, user or admin, not \"" + words[1] + "\"";
        // The operand of defaults is a kind and was checked above; operands of other verbs are
        // setting names. For list the loop has nothing to do.
        if (words[0] != "defaults")
            for (size_t i = 1; i < words.size(); ++i)
                if (!SavedSettingsMgr::IsValidSettingName(CKString::FromUtf8(words[i])))
                    return "\"" + words[i] +
                           "\" can't name a setting (empty, too long, or with control characters or \"\\\")";
        return std::string();
    }
    return "unknown command \"" + words[0] + "\"";
}

}  // namespace

int RunSettingsCommand(int argc, char** argv) {
    CommandLine line;
    // A result of 0 or more is an exit code and ends the command, as after --help; a negative one
    // means go on.
    if (const int rc = ParseCommandLine(
            "settings", argc, argv,
            {{kContext, "context", 0, "0, 1, 2 or 3"}, {kSetting, nullptr, 'o', "NAME=VALUE"}, {kShow, "show", 0, "a setting"}},
            kUsage, line, 4);
        rc >= 0)
        return rc;
    // -1 marks "not given", in which case the manager keeps the context it chose itself.
    int32_t context = -1;
    if (const std::string* c = line.Last(kContext)) {
        // Exactly one digit is taken, so "10", "-1" and an empty text are refused. When the option
        // is repeated, the last one counts.
        if (c->size() != 1 || (*c)[0] < '0' || (*c)[0] > '3')
            return BadArguments("--context takes 0, 1, 2 or 3, not \"" + *c + "\"");
        context = (*c)[0] - '0';
    }
    std::vector<Request> requests;
    for (const std::string& text : line.All(kSetting)) {
        // The split is at the first "=", so "a=b=c" gives the name "a" and the value "b=c".
        // Neither side may be empty.
        const size_t eq = text.find('=');
        Request r;
        if (eq == std::string::npos || eq == 0 || eq + 1 == text.size())
            return BadArguments("-o needs NAME=VALUE, not \"" + text + "\"");
        r.name = text.substr(0, eq);
        r.value = text.substr(eq + 1);
        // Names need only the dictionary, so a misspelt one is refused before a queue is opened.
        if (!(r.feature = FeatureByName(r.name)))
            return BadArguments("no setting named \"" + r.name + "\"");
        requests.push_back(r);
    }
    std::vector<int32_t> shown;
    for (const std::string& name : line.All(kShow)) {
        const int32_t feature = FeatureByName(name);
        if (!feature)
            return BadArguments("no setting named \"" + name + "\"");
        shown.push_back(feature);
    }
    // The queue comes first when the first word is no command.
    std::vector<std::string> words = line.operands;
    std::u16string queue(kDemoSettingsQueueName);
    // A lone mistyped verb is therefore read as a queue name: "frob" leaves no words behind, and
    // the answer is that a command is needed.
    if (!words.empty() && !IsVerb(words[0])) {
        queue = plat::Utf8ToUtf16(words[0]);
        words.erase(words.begin());
    }
    if (const std::string fault = CheckCommand(words); !fault.empty())
        return BadArguments(fault);

    // Declared outside the try block, so it outlives the workflow object and the manager that were
    // given its handle.
    const OpenedQueue opened(queue);
    const plat::PrinterHandle handle = opened.get();
    if (!handle)
        return Fail("unknown queue \"" + plat::Utf16ToUtf8(queue) + "\"");
    // Asked before the plug-in is loaded, so a queue with an incomplete installation is turned
    // away without running any of its code.
    if (PrintDriver().GetInstallationStateFromHandle(handle) != SavedSettingsMgr::kInstallationComplete)
        return Fail("the driver installation of \"" + plat::Utf16ToUtf8(queue) +
                    "\" is not complete: its saved settings are closed");

    try {
        auto workflow = std::make_unique<WorkflowObjectWithReusableDataModel>(handle);
        workflow->EnsureWorkflowLoaded(handle);
        // Later code uses GetWorkflowPtr without a test and depends on this one.
        if (!workflow->IsLoaded() || !workflow->GetWorkflowPtr())
            return Fail("the workflow library of \"" + plat::Utf16ToUtf8(queue) + "\" could not be loaded");
        DataSourceProviderWithDataSources& provider = workflow->GetProvider();
        // The document property sheets of the user's settings.
        provider.CreateSavedSettingsMgr(CKString(kApplicationName), handle, workflow->GetWorkFlowType(), 1);
        // The manager is borrowed from the provider and is not deleted here.
        SavedSettingsMgr* manager = provider.GetSavedSettingsMgr();
        if (!manager)
            return Fail("the queue's saved settings can't be opened");
        // The context is set before the model is built below, so that building already happens
        // under the chosen defaults.
        if (context >= 0)
            manager->SetDriverDefaultsContext(context);
        workflow->InitializeForPrinter(1, handle, nullptr, 0, false);
        workflow->InstantiateDatamodel(1, 3);
        FeatureServices* services = workflow->GetWorkflowPtr()->GetFeatureServices();
        if (!services)
            return Fail("the plug-in built no settings for \"" + plat::Utf16ToUtf8(queue) + "\"");

        // Settings are applied in the order given, each checked just before it is set. No command
        // has been posted yet, so a refused value leaves before anything is saved.
        for (const Request& r : requests) {
            const FeatureIdWithContext path = PathOf(r.feature);
            // The value name is looked up within its feature, so a name that belongs only to
            // another feature finds nothing.
            const ValueDictionaryEntry* entry = ValueId::GetValueDictionaryInstance().FindEntryByName(
                static_cast<tagFeatureEnum>(r.feature), CKString::FromUtf8(r.value).View());
            const OptionFeatureRef option = services->GetOptionFeature(path);
            const std::unique_ptr<OptionCapability> capability =
                services->IsFeatureSupported(path, true) ? option.GetOptionCapabilities() : nullptr;
            // A value has to pass three tests: the dictionary knows it, the feature is supported,
            // and the queue's capabilities include it. The order matters, as both pointers may be
            // null.
            if (!entry || !capability || !capability->ValueIsSupported(ValueId(entry->GetValueEnum())))
                return BadArguments("\"" + r.name + "\" doesn't take \"" + r.value + "\" on this queue");
            option.SetValue(ValueId(entry->GetValueEnum()), true, false);
        }
        std::printf("queue:                   %s\n", plat::Utf16ToUtf8(queue).c_str());
        // Read back from the manager, so without --context this shows what was decided for the
        // queue.
        std::printf("context:                 %d\n", manager->GetDriverDefaultsContext());
        // After a refusal the stores are still printed, to show what is really kept, but the
        // --show values are left out.
        if (const std::string refusal = RunCommand(words, *manager, *services); !refusal.empty()) {
            PrintStores(handle, *manager);
            return Fail(refusal);
        }
        // Read after the command, so that after a load these are the loaded values.
        for (int32_t feature : shown) {
            const FeatureIdWithContext path = PathOf(feature);
            const FeatureDictionaryEntry* e =
                FeatureId::GetFeatureDictionaryInstance().FindEntry(static_cast<tagFeatureEnum>(feature));
            // The printed name comes from the dictionary and not from the command line; a feature
            // without an entry shows its number.
            const std::string name = e ? U8(e->GetLeafName()) : std::to_string(feature);
            if (!services->IsFeatureSupported(path, true))
                std::printf("%s: (not supported)\n", name.c_str());
            else
                std::printf("%s=%s\n", name.c_str(), ValueText(services->GetOptionFeature(path).GetValue()).c_str());
        }
        PrintStores(handle, *manager);
        // Comes last because services and the manager were in use up to the line above.
        workflow->ReleaseDataSources();
    } catch (const KovraException& e) {
        // By now the workflow object has been destroyed by unwinding, so only the exception's name
        // is left to report.
        return Fail(std::string("the saved settings failed: ") + e.GetExceptionName());
    }
    return 0;
}

}  // namespace host
