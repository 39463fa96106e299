/*
 * Turns a queue name and a reader name into one device query and a printed report. The queue's
 * port gives the device address; then one reader is built, initialized with that address and
 * attached to a data model. From there the calling thread pumps the reader's messages until its
 * count of ended downloads rises and the answer has reached the model, since nothing is handed
 * over without pumping here. The printwith reader takes a shorter path, a single Download call
 * with no model and no pumping. Results go to standard output, progress and failures to standard
 * error, and the return value is the exit code.
 */
#include "host/Bidi.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/Options.h"
#include "host/Status.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/deviceinterface/readers/AutoConfig.h"
#include "modellib/deviceinterface/readers/AutoConfigKBDS.h"
#include "modellib/deviceinterface/readers/DeviceStatusKBDS.h"
#include "modellib/deviceinterface/readers/DeviceStatusSNMP.h"
#include "modellib/deviceinterface/readers/JobStatus.h"
#include "modellib/deviceinterface/readers/PrintWith.h"
#include "platform/win/Text.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/User.h"

namespace host {

namespace {

// These ids share one option table with those of DeviceOptionTable(). TakeDeviceOption() sees an
// option first, so an id it claims would not reach the code that handles these two.
enum { kWait = 1, kWatch };

void PrintBidiUsage(FILE* to)
{
    std::fputs(
        "usage: host bidi [--wait S] [--watch N] [--community NAME] [--snmp-port PORT] QUEUE READER\n"
        "\n"
        "Runs one device reader on the model of the print queue QUEUE, as the driver's\n"
        "user interface does, and prints what the reader brought into the model and\n"
        "what it keeps in its cache. READER is one of:\n"
        "  status        the device status (alerts, toners, trays, location)\n"
        "  jobs          the device's active and completed jobs\n"
        "  autoconfig    the installable options by the product's rules (SNMP)\n"
        "  kbds-caps     the installable options of a device that answers HTTP queries\n"
        "  kbds-devcaps  the colour-adjustment capabilities of such a device\n"
        "  printwith     the jobs stored on the device\n"
        "\n"
        "  --wait S          wait at most S seconds for the first answer (default 10)\n"
        "  --watch N         then print N further refreshes (every 3 seconds)\n"
        "  --community NAME  SNMP community (default: the port's, else \"public\")\n"
        "  --snmp-port PORT  the agent's UDP port (default 161)\n"
        "\n"
        "Exit codes: 0 the device answered, 1 unknown queue or no device address,\n"
        "2 bad command line, 3 the device is silent.\n",
        to);
}

std::string U8(const CKString& s) { return s.ToUtf8(); }

std::string ValueName(int32_t value)
{
    // 5001 is tested before the vocabulary is asked, so an unset value gets this fixed word
    // instead of a vocabulary name.
    if (value == 5001)
        return "unspecified";
    // The number can come from a device, and the vocabulary may not know it. The number itself is
    // then printed, so one unknown value does not end the whole report.
    try {
        return ValueId(static_cast<DataModelIds::tagValueEnum>(value)).GetValueName().ToUtf8();
    } catch (...) {
        return std::to_string(value);
    }
}

std::string Level(int32_t level)
{
    // The special numbers must be tested before the percent text is made: 40 becomes "40 %", while
    // -3 becomes "some left".
    if (level == -1)
        return "no reading";
    if (level == -3)
        return "some left";
    if (level == 5001)
        return "unknown";
    return std::to_string(level) + " %";
}

// Pumps the reader's window until done() holds or the time is up.
void PrintCache(ThreadedBidi& reader, bool kept)
{
    // The line is left open here, and the code below ends it in one of three ways. Key and name
    // are shown even for a reader whose cache is not kept.
    std::printf("cache:        %s \"%s\"", U8(reader.GetCacheKey()).c_str(), U8(reader.GetCacheName()).c_str());
    if (!kept) {
        std::printf(" (not kept by this reader)\n");
        return;
    }
    // The size is that of the bytes read back from the store, not of the answer held by the
    // reader.
    const ByteBuffer bytes = reader.ReadStoredCacheBytes();
    if (bytes.empty())
        std::printf(" (empty)\n");
    else
        std::printf(" (%zu bytes)\n", bytes.size());
}

void PrintJobs(JobStatus& reader)
{
    // Active jobs are numbered from 0 in the order of the reader's list; completed jobs show their
    // client job id instead.
    int position = 0;
    for (const _ActiveJob& j : reader.GetActiveJobs())
        std::printf("active:       %d %s (%s) %s\n", position++, U8(j.name).c_str(), U8(j.owner).c_str(),
                    ValueName(JobStatus::GetKBDSJobStatus(j.stateReason)).c_str());
    for (const _CompletedJob& j : reader.GetCompletedJobs())
        std::printf("completed:    %s %s (%s) %s\n", U8(j.clientJobId).c_str(), U8(j.name).c_str(), U8(j.owner).c_str(),
                    ValueName(JobStatus::GetKBDSJobStatus(j.stateReason)).c_str());
}

}  // namespace

bool PumpUntil(ThreadedBidi& reader, const std::function<bool()>& done, int milliseconds)
{
    // The steady clock does not jump when the system time is set, so the wait keeps its length.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        // Pumping and the test of done() come before the deadline test. With 0 milliseconds there
        // is still one round, and an answer that arrives in the last round counts.
        reader.PumpMessages();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        // The pause keeps the loop from using a whole processor core. It also means that the wait
        // can run past its limit by about 20 ms plus one pumping round.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void PrintDeviceStatus(DeviceStatus& reader, FeatureServices& services)
{
    FeatureIdWithContext connection;
    connection.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(421)));
    // The connection state is read from the model, not from the reader, so it shows what was
    // really integrated.
    std::printf("connection:   %s\n", ValueName(services.GetOptionFeature(connection).GetValue().GetValueEnum()).c_str());
    // A reader that hands the device's whole document to the model keeps no
    // location of its own: the model has it then.
    CKString location = reader.GetPrinterLocation();
    FeatureIdWithContext locationPath;
    locationPath.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(907)));
    // The model is asked when the reader has no location. If the model does not support the
    // feature either, the text stays blank and the line is still printed.
    if (location.IsBlank() && services.IsFeatureSupported(locationPath, true))
        services.GetStringFeature(locationPath).GetValue(location, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    std::printf("location:     %s\n", U8(location).c_str());
    for (const _AlertInfo& a : reader.GetAlerts())
        std::printf("alert:        %-8s %s\n", ValueName(a.severity).c_str(), U8(a.text).c_str());
    int32_t k, c, m, y;
    reader.GetTonerLevels(k, c, m, y);
    std::printf("toner:        black %s, cyan %s, magenta %s, yellow %s\n", Level(k).c_str(), Level(c).c_str(),
                Level(m).c_str(), Level(y).c_str());
    for (const _TrayState& t : reader.GetTrays())
        std::printf("tray:         %s, %s, %s\n", ValueName(t.tray).c_str(), ValueName(t.status).c_str(),
                    Level(t.level).c_str());
    std::printf("saved jobs:   %s\n", ValueName(reader.GetSavedJobDiskState()).c_str());
}

int RunBidiCommand(int argc, char** argv)
{
    std::vector<Option> table = DeviceOptionTable();
    table.push_back({kWait, "wait", 0, "a number of seconds"});
    table.push_back({kWatch, "watch", 0, "a number of refreshes"});
    CommandLine line;
    // A result of 0 or more means that parsing has already settled the command, and it is the exit
    // code. A negative one means go on.
    if (const int rc = ParseCommandLine("bidi", argc, argv, table, PrintBidiUsage, line, 2); rc >= 0)
        return rc;
    DeviceOptions options;
    long waitSeconds = 10, watch = 0;
    for (const OptionValue& o : line.options) {
        // Negative is a faulty value, positive means that the option was a device option and is
        // now stored, and 0 leaves it to the code below.
        const int taken = TakeDeviceOption(o, options, "bidi");
        if (taken < 0)
            return kExitUsage;
        if (taken)
            continue;
        char* end = nullptr;
        const long v = std::strtol(o.value.c_str(), &end, 10);
        // "12x" fails because end stops at the x. An empty text needs its own test, as end then
        // points at the terminator just as after a good number. A number too large for long comes
        // back as the largest long and fails the upper bound. When an option is repeated, the last
        // value stays.
        if (o.value.empty() || *end || v < 0 || v > 3600)
            return UsageFault("bidi", o.spelling + " needs " + (o.id == kWait ? "a number of seconds" : "a number of refreshes"),
                              PrintBidiUsage);
        (o.id == kWait ? waitSeconds : watch) = v;
    }
    if (line.operands.size() < 2)
        return UsageFault("bidi", line.operands.empty() ? "which queue?" : "which reader?", PrintBidiUsage);
    const std::string queue = line.operands[0], kind = line.operands[1];
    // The name is checked before the queue is opened, so a misspelled reader gives exit code 2
    // even if the queue is unknown too.
    static const char* const kReaders[] = {"status", "jobs", "autoconfig", "kbds-caps", "kbds-devcaps", "printwith"};
    bool known = false;
    for (const char* r : kReaders)
        known = known || kind == r;
    if (!known)
        return UsageFault("bidi", "\"" + kind + "\" is no reader", PrintBidiUsage);
    ApplyDeviceOptions(options);

    Printer printer;
    // Level 2 is the printer information that carries the port name. A queue that cannot be opened
    // and one that gives no information both end as null.
    const plat::PrinterInfo* info = printer.CreateHandle(CKString::FromUtf8(queue)) ? printer.GetPrinterInfo(2) : nullptr;
    if (!info) {
        std::fprintf(stderr, "host bidi: there is no print queue \"%s\"\n", queue.c_str());
        return kExitNoDevice;
    }
    CKString portName(info->portName);
    // A queue can list several ports separated by commas. The first one is used: "PORT1, PORT2"
    // gives "PORT1".
    const int comma = portName.Find(u',');
    if (comma >= 0)
        portName = portName.Left(comma);
    portName.Trim();
    const PortFacts port = ReadPort(portName);
    // A port that is not TCP, or has no address, leaves nothing to ask, so the command stops
    // before a reader is made.
    if (!port.tcp || port.address.IsEmpty()) {
        std::fprintf(stderr, "host bidi: the port \"%s\" of queue \"%s\" names no device address\n",
                     U8(portName).c_str(), queue.c_str());
        return kExitNoDevice;
    }
    // The command line wins over the port's own community, and "public" is the last resort.
    const CKString community = !options.community.empty() ? CKString::FromUtf8(options.community)
                                                           : (port.community.IsBlank() ? CKString(u"public") : port.community);
    ProductData product(printer.GetPrinterHandle(), CKString(), ProductData::eModelTypeQueueModelId);
    std::printf("queue:        %s\n", plat::Utf16ToUtf8(info->printerName).c_str());
    std::printf("address:      %s\n", U8(port.address).c_str());
    std::printf("reader:       %s\n", kind.c_str());
    std::fprintf(stderr, "host bidi: asking %s\n", U8(port.address).c_str());
    // The option check caps the seconds at 3600, so the product is at most 3,600,000 and fits an
    // int, also with the 3500 added when watching.
    const int waitMs = static_cast<int>(waitSeconds * 1000);

    // This reader is not a ThreadedBidi, so --wait and --watch have no effect on it, and it
    // returns before the model is built.
    if (kind == "printwith") {
        PrintWith reader;
        CKString user;
        User::GetCurrentUserName(user);
        if (!reader.Download(port.address, user, CKString(u"EMPTY_CODE_STUB1"))) {
            std::fprintf(stderr, "host bidi: the device sent no stored-jobs list\n");
            return kExitSilent;
        }
        for (const auto& j : reader.GetPersonalJobs())
            std::printf("personal:     %s %s\n", U8(j.id).c_str(), U8(j.name).c_str());
        for (const auto& j : reader.GetSharedJobs())
            std::printf("shared:       %s %s\n", U8(j.id).c_str(), U8(j.name).c_str());
        return kExitAnswered;
    }

    // The reader, its model and what shows that it answered.
    std::unique_ptr<ThreadedBidi> reader;
    // A second, non-owning pointer to the object that reader owns. It is taken while the concrete
    // type is known, because ThreadedBidi* is all that is left after the move. It stays null for
    // autoconfig.
    DataSource* source = nullptr;
    // Tells PrintCache() whether to read the store, and handedOver whether stored bytes can serve
    // as the sign of an answer.
    bool cached = true;
    // A product entry that is not blank selects the KBDS status reader instead of the SNMP one.
    const bool kbds = !product.GetInfo(CKString(u"KBDS_SUPPORT")).IsBlank();
    if (kind == "status") {
        std::unique_ptr<DeviceStatus> status;
        if (kbds)
            status = std::make_unique<DeviceStatusKBDS>(nullptr, DeviceStatusSNMP::kQueryStatusFlag, false);
        else
            status = std::make_unique<DeviceStatusSNMP>(nullptr, CKString(), community, DeviceStatusSNMP::kQueryStatusFlag);
        // The pointer has to be taken before the move, which leaves status empty.
        source = status.get();
        reader = std::move(status);
        cached = false;
    } else if (kind == "jobs") {
        auto jobs = std::make_unique<JobStatus>(community, community);
        source = jobs.get();
        reader = std::move(jobs);
        cached = false;
    } else if (kind == "autoconfig") {
        reader = std::make_unique<AutoConfig>(community);
    } else if (kind == "kbds-caps") {
        auto r = std::make_unique<AutoConfigKBDS>(nullptr);
        source = r.get();
        reader = std::move(r);
    } else {
        // This is kbds-devcaps: the name was checked above, printwith has returned, and the other
        // names have their own branches.
        auto r = std::make_unique<DeviceCapabilitiesKBDS>(nullptr);
        source = r.get();
        reader = std::move(r);
    }
    ProductStringLoader loader;
    DataModelManager model(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(), loader, nullptr, false, false);
    // In milliseconds; this is the 3 second interval that the usage text promises for --watch.
    reader->SetRefreshRate(3000);
    // Periodic when watching; otherwise one query whose answer is handed over.
    reader->Initialize(watch > 0 ? ThreadedBidi::TERMINATION_MODE_5 : ThreadedBidi::TERMINATION_MODE_3, port.address,
                       &product, false);
    std::vector<DataSource*> sources;
    if (source)
        sources.push_back(source);
    // The model is populated, with the reader as a source where it is one, before
    // UpdateDataModel() connects the reader to it.
    model.PopulateFromSourceData(sources, false);
    reader->UpdateDataModel(&model, &model, nullptr);
    // A reader that may not run would let the wait below run out and look like a silent device, so
    // this is tested first and gives exit code 1.
    if (!reader->IsBidiAllowed()) {
        std::fprintf(stderr, "host bidi: the reader \"%s\" does not run for this product\n", kind.c_str());
        return kExitNoDevice;
    }

    auto print = [&] {
        if (auto* status = dynamic_cast<DeviceStatus*>(reader.get()))
            PrintDeviceStatus(*status, model);
        else if (auto* jobs = dynamic_cast<JobStatus*>(reader.get()))
            PrintJobs(*jobs);
        else if (auto* autoConfig = dynamic_cast<AutoConfig*>(reader.get())) {
            // The two lists run in parallel: features[i] belongs to values[i].
            std::vector<CKString> features, values;
            autoConfig->GetFeatureValuePairs(features, values);
            for (size_t i = 0; i < features.size(); ++i)
                std::printf("option:       %s = %s\n", U8(features[i]).c_str(), U8(values[i]).c_str());
        } else if (auto* caps = dynamic_cast<AutoConfigKBDS*>(reader.get())) {
            std::printf("document:     %zu bytes\n", caps->GetDownloadedAnswer().size());
        } else if (auto* devcaps = dynamic_cast<DeviceCapabilitiesKBDS*>(reader.get())) {
            std::printf("documents:    %zu\n", devcaps->GetDownloadedCount());
        }
        PrintCache(*reader, cached);
    };
    // Answered once a download ended and its answer went through the window
    // into the model (and, for the readers that keep one, into the cache).
    auto handedOver = [&] {
        // A status reader has no cache to look at here, so the sign is the connection feature in
        // the model leaving 5001.
        if (dynamic_cast<DeviceStatus*>(reader.get())) {
            FeatureIdWithContext connection;
            connection.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(421)));
            return static_cast<FeatureServices&>(model).GetOptionFeature(connection).GetValue().GetValueEnum() != 5001;
        }
        // For jobs this holds at once. The cached readers wait for stored bytes, unless the
        // download failed, since then waiting for them would be pointless.
        return !cached || !reader->GetBidiSuccessStatus() || !reader->ReadStoredCacheBytes().empty();
    };
    // The lambdas below hold this by reference. Starting at 0 makes a download count even if it
    // ended before the first pumping round.
    uint64_t seen = 0;
    if (!PumpUntil(*reader, [&] { return reader->GetDownloadsEnded() > seen; }, waitMs)) {
        std::fprintf(stderr, "host bidi: %s did not answer within %ld s\n", U8(port.address).c_str(), waitSeconds);
        return kExitSilent;
    }
    // The result is ignored on purpose: after 5 seconds the report is printed with whatever has
    // arrived.
    PumpUntil(*reader, handedOver, 5000);
    // A status reader is exempt, so its report, connection line included, is printed even after a
    // failed download.
    if (!reader->GetBidiSuccessStatus() && !dynamic_cast<DeviceStatus*>(reader.get())) {
        std::fprintf(stderr, "host bidi: %s gave no usable answer\n", U8(port.address).c_str());
        return kExitSilent;
    }
    print();
    for (long i = 0; i < watch; ++i) {
        // Taking the current count first means that the wait ends with a further download, not
        // with one already printed.
        seen = reader->GetDownloadsEnded();
        // The extra 3500 ms covers the 3000 ms refresh interval: --wait 10 allows 13.5 seconds.
        // Silence ends the watch, but the exit code stays 0 because the first answer was printed.
        if (!PumpUntil(*reader, [&] { return reader->GetDownloadsEnded() > seen; }, waitMs + 3500))
            break;
        // The refreshed answer is handed over by the next posts.
        PumpUntil(*reader, [] { return false; }, 600);
        std::printf("--\n");
        print();
    }
    return kExitAnswered;
}

}  // namespace host
