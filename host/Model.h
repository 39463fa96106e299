#pragma once
// `host model`: builds the data model of a queue and lists or changes its
// settings.
//
//   host model [-p QUEUE] -l
//       one line per feature, in the style of `lpoptions -l`:
//       "name/Display name: value *current value ...", values the rules
//       disable in brackets, integers as "*current (lower-upper)"; then the
//       counts of features, rules and constraints.
//   host model [-p QUEUE] -o name=value [-o name=value ...] [--next -o ...]
//       sets the values through the model's feature handles in one
//       transaction (--next starts another) and prints the engine's
//       resolution: the user's changes ("name: old -> new"), each setting
//       the rules changed with the rule behind it ("  by <document>, line
//       <n>: <rule>"), the values now disabled and the controls hidden or
//       cleared with their messages, then the settings ("name=value").
//       The media type, kept in media-col, is "media-type" or
//       "media-col.media-type".
//   host model --rules FILE ...   a further XML constraint document, read
//       after the product's constraint file.
//   host model --refresh [--community NAME] [--snmp-port PORT] [-t S] [-r N]
//       [--wait S] [-l | -o ...]
//       builds the model with bidirectional communication on, waits for the
//       auto-configuration reader's answers to the product's
//       installable-option rules (cached by the reader as "KAutoConfig"),
//       brings them into the model, then lists (alone or with -l) or sets.
//       Without --refresh the installable options show the device's last
//       answers, else the rules' defaults.
//   host model --help
// The queue is the demo queue unless -p names another.
//
// Exit codes: 0 done; 1 unknown queue, a rules file that cannot be read, a
// document the reader refuses (its code 077:000 or 078:000, document and
// line are printed), or rules asked for while no constraint engine is
// available; with --refresh also a port without a device address, a device
// or queue model the product data do not know, a product without
// installable-option rules; 2 a usage fault: unknown option or value (the
// valid ones are listed), a malformed -o, a device option without
// --refresh; 3 (--refresh) the device does not answer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/ModelSource.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/ProductStringLoader.h"

class DataModelManager;
class DeviceInterface;
class Printer;
class ProductData;

namespace host {
// argv[0] is "model".
int RunModelCommand(int argc, char** argv);

// A queue's data model as the host commands build it.
struct QueueModel {
    QueueModel();
    ~QueueModel();
    ProductStringLoader loader;
    std::unique_ptr<HostModelSource> source;
    // A queue with product data: its printer, its product facts and the
    // device interface, which integrates the product family's features and
    // rule sets (bidi off: nothing is asked of the device).
    std::unique_ptr<Printer> printer;
    std::unique_ptr<ProductData> product;
    std::unique_ptr<DeviceInterface> device;
    // How the device interface is made: bidi mode (0: nothing is asked of
    // the device), the caller's capability flags and the SNMP community.
    int bidi = 0;
    uint64_t capabilityFlags = 0;
    CKString community = CKString(u"public");
    // The features the model's own handlers work on beside the queue's.
    std::unique_ptr<DataSource> handlerFeatures;
    std::unique_ptr<DataModelManager> manager;
};

// Builds the model of the queue: the host's features, for a queue with
// validated product data the device interface's integration (the family's
// rule sets), the product's constraint file, then the further rule
// documents. 0, or the exit code above (1) after a message
// that starts with `tool` ("host model").
int BuildQueueModel(const std::u16string& queue, const std::vector<std::string>& rules, QueueModel& model,
                    const char* tool);
// Sets "name=value" options in one transaction, as -o does, printing
// nothing on success. 0, or 2 after a message naming the option (every
// option is checked before the first is set).
int SetModelOptions(QueueModel& model, const std::vector<std::string>& options, const char* tool);
// The listing of the queue's features: one line per feature, then the
// counts; with everyFeature (host model -l) then every further feature -o
// can set, named by its path.
void PrintModelListing(DataModelManager& manager, const std::vector<HostFeature>& features,
                       bool everyFeature = false);
}  // namespace host
