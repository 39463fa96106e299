// Device-capability answers: warm queries from held capability blocks
// against libcups's ppdFindOption (choices copied into 64-character slots)
// and against copying records out of a std::map; a cold first DC_PAPERNAMES
// from the registry cache against ppdOpenFile plus the same walk; and the
// cost of making every block from 100 sizes and 8 trays (reported).

#include <cups/ppd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"

using namespace devcaps;

namespace {

// Compares three ways of answering the same capability questions, with every side writing into the
// one buffer g_out. Papers, Bins and Resolutions supply the records for the saved capability
// blocks and the std::map, and PpdPath writes a PPD with the same counts and display names.
// TheQueue must have saved its blocks before a fresh MSDeviceCapabilities can answer from the
// cache, so the benchmarks fetch it ahead of the timed part. Each timing is filed under a text
// label, and main forms its ratios from those labels after the run.
constexpr int kSizes = 100, kTrays = 8;

// Record i has the ids i + 1 and the name "Size i", so the first is id 1 with "Size 0". The names
// match the PageSize texts in PpdPath, which keeps the copied text equally long on every side.
std::vector<PaperRecord> Papers() {
    std::vector<PaperRecord> out;
    for (int i = 0; i < kSizes; ++i) {
        const std::string name = "Size " + std::to_string(i);
        out.push_back({static_cast<uint16_t>(i + 1), static_cast<uint16_t>(i + 1), 1000 + i, 2000 + i, 6400 + i, 7491,
                       25001, CKString::FromUtf8(name)});
    }
    return out;
}

// The names match the InputSlot texts in PpdPath. The ids start at 1, as they do for the papers.
std::vector<BinRecord> Bins() {
    std::vector<BinRecord> out;
    for (int i = 0; i < kTrays; ++i)
        out.push_back({static_cast<uint16_t>(i + 1), 7150 + i, CKString::FromUtf8("Tray " + std::to_string(i))});
    return out;
}

std::vector<ResolutionRecord> Resolutions() {
    return {{0, 600, 600, CKString(u"600 dpi")}, {1, 1200, 1200, CKString(u"1200 dpi")}, {1, 300, 300, CKString(u"300")}};
}

DeviceRecord Device() {
    DeviceRecord d;
    d.validity = 0x1FF;
    d.duplex = 1;
    d.maxCopies = 9999;
    return d;
}

// A print queue of the stand-in with every group saved in its cache.
struct Queue {
    // As the first member it is in place before the constructor's body opens or adds anything in
    // the spooler, and it is destroyed last.
    plat::ScopedKovraRoot root;  // a store of the bench's own
    plat::PrinterHandle handle = nullptr;
    Queue() {
        plat::SetSpoolerAdministratorOverride(true);
        const std::u16string queue = u"Bench Caps";
        plat::PrinterHandle h = nullptr;
        // The driver and queue are made only when the queue cannot be opened. Either way h holds
        // an open handle afterwards, or the program has aborted.
        if (plat::OpenPrinter(queue, &h, nullptr) != plat::ERROR_SUCCESS || !h) {
            const std::string staging = root.Path() + "/staging";
            std::filesystem::create_directories(staging);
            // The driver files need only exist to be copied, so each one holds just its own name.
            // They have to be there before AddPrinterDriverEx is called.
            for (const char* f : {"unidrv.dll", "unidrvui.dll", "KVRBENCH.GPD"}) std::ofstream(staging + "/" + f) << f;
            const std::u16string s = plat::Utf8ToUtf16(staging) + u"/";
            plat::DriverInfo d;
            d.name = u"Kovra Bench Caps";
            d.driverPath = s + u"unidrv.dll";
            d.configFile = s + u"unidrvui.dll";
            d.dataFile = s + u"KVRBENCH.GPD";
            // Without a queue there is nothing to measure, so a failed set-up ends the program at
            // once.
            if (plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES) != plat::ERROR_SUCCESS) std::abort();
            plat::PrinterInfo q;
            q.printerName = queue;
            q.driverName = d.name;
            q.portName = u"LPT1:";
            if (plat::AddPrinter(q, &h) != plat::ERROR_SUCCESS) std::abort();
        }
        handle = h;
        const std::vector<uint8_t> b = plat::RegEncodeString(u"phase2bdone");
        plat::SetPrinterDataEx(handle, plat::kPrinterDriverDataKey, u"kInstallCompleted", plat::REG_SZ, b.data(),
                               uint32_t(b.size()));
        // This object lives only until the end of the constructor. What later objects find is what
        // SaveCapabilityCaches stores, so that call comes after all four groups are set.
        MSDeviceCapabilities caps;
        caps.Initialize(handle, false, 0, 1, false);
        caps.SetGroupBlock(Group::Papers, MakePapersBlock(0, 0, Papers()));
        caps.SetGroupBlock(Group::Bins, MakeBinsBlock(Bins()));
        caps.SetGroupBlock(Group::Resolutions, MakeResolutionsBlock(Resolutions()));
        caps.SetGroupBlock(Group::Device, MakeDeviceBlock(Device()));
        caps.SaveCapabilityCaches();
    }
};

// Built on the first call and kept for the whole run. The benchmarks call it before their timed
// part, so the installation of the queue is not measured.
Queue& TheQueue() {
    static Queue q;
    return q;
}

// Room for 100 paper names of 64 two-byte characters, 100 * 128 = 12800 bytes, and 64 bytes more.
// Every query starts again at the front, because only the cost of the copying matters.
std::vector<uint8_t> g_out(kSizes * 128 + 64);

// The five queries one application typically asks.
void Ask(MSDeviceCapabilities& caps, plat::PrinterHandle printer) {
    uint32_t result = 0;
    // Five queries, as many as WalkPpd has option lookups. Index 16 is the paper names, which
    // BM_ColdOurs asks for alone.
    for (uint32_t index : {2u, 16u, 6u, 13u, 7u}) {
        caps.GetCachedDeviceCapabilities(nullptr, printer, nullptr, index, g_out.data(), g_out.size(),
                                         static_cast<uint8_t*>(nullptr), 0, nullptr, 0xFFFFFFFF, result);
        benchmark::DoNotOptimize(result);
    }
    // Makes the compiler treat the bytes in g_out as read, so that writes nobody looks at are not
    // removed.
    benchmark::ClobberMemory();
}

// ---- the map baseline: the same records copied out of a std::map
struct MapRecords {
    std::map<std::string, std::vector<std::u16string>> names;
    std::map<std::string, std::vector<uint16_t>> ids;
};

// The records are put into the maps once; every later call hands out the same object, and AskMap
// only looks up and copies.
const MapRecords& Map() {
    static const MapRecords m = [] {
        MapRecords r;
        for (const PaperRecord& p : Papers()) {
            r.names["PageSize"].push_back(p.name.c_str());
            r.ids["PageSize"].push_back(p.paperId);
        }
        for (const BinRecord& b : Bins()) r.ids["InputSlot"].push_back(b.bin);
        for (const ResolutionRecord& x : Resolutions()) r.ids["Resolution"].push_back(static_cast<uint16_t>(x.horizontal));
        r.ids["Duplex"].push_back(1);
        return r;
    }();
    return m;
}

void AskMap() {
    const MapRecords& m = Map();
    uint8_t* out = g_out.data();
    const std::vector<uint16_t>& ids = m.ids.at("PageSize");
    // 100 ids of two bytes, 200 bytes in all. The names then overwrite them, as one answer follows
    // another in the same buffer.
    std::memcpy(out, ids.data(), ids.size() * 2);
    size_t at = 0;
    for (const std::u16string& n : m.names.at("PageSize")) {
        // Clears the whole 64-character slot before the copy. With at most 63 characters copied,
        // the last one stays zero, so even a cut name is terminated.
        std::memset(out + at, 0, 128);
        std::memcpy(out + at, n.data(), std::min<size_t>(n.size(), 63) * 2);
        at += 128;
    }
    for (const char* key : {"InputSlot", "Resolution", "Duplex"}) {
        // Two bytes an entry: the eight trays copy 16 bytes, the three resolutions 6 and the
        // duplex value 2.
        const std::vector<uint16_t>& v = m.ids.at(key);
        std::memcpy(out, v.data(), v.size() * 2);
    }
    benchmark::ClobberMemory();
}

// ---- the libcups baseline
const std::string& PpdPath() {
    // The file is written once and its path kept. The stream closes when the lambda returns, so
    // the text is complete on disk before a caller can open it.
    static const std::string path = [] {
        char name[] = "/tmp/kovra-bench-devcaps-XXXXXX";
        const int fd = mkstemp(name);
        // mkstemp is needed only for creating a file with a unique name; the stream opens it again
        // by that name.
        if (fd >= 0) close(fd);
        std::ofstream out(name);
        out << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
               "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BENCH.PPD\"\n*Manufacturer: \"Bench\"\n"
               "*Product: \"(Bench)\"\n*ModelName: \"Bench\"\n*ShortNickName: \"Bench\"\n*NickName: \"Bench\"\n"
               "*PSVersion: \"(3010.000) 0\"\n";
        out << "*OpenUI *PageSize: PickOne\n*DefaultPageSize: S0\n";
        // Choice 7 has the keyword S7 and the text "Size 7". WalkPpd copies the text, the
        // counterpart of the paper name.
        for (int i = 0; i < kSizes; ++i) out << "*PageSize S" << i << "/Size " << i << ": \"\"\n";
        out << "*CloseUI: *PageSize\n*OpenUI *InputSlot: PickOne\n*DefaultInputSlot: T0\n";
        for (int i = 0; i < kTrays; ++i) out << "*InputSlot T" << i << "/Tray " << i << ": \"\"\n";
        out << "*CloseUI: *InputSlot\n*OpenUI *Resolution: PickOne\n*DefaultResolution: 600dpi\n"
               "*Resolution 600dpi/600 dpi: \"\"\n*Resolution 1200dpi/1200 dpi: \"\"\n*Resolution 300dpi/300 dpi: \"\"\n"
               "*CloseUI: *Resolution\n*OpenUI *Duplex: PickOne\n*DefaultDuplex: None\n*Duplex None/Off: \"\"\n"
               "*Duplex DuplexNoTumble/Long Edge: \"\"\n*CloseUI: *Duplex\n";
        return std::string(name);
    }();
    return path;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void WalkPpd(ppd_file_t* ppd) {
    uint8_t* out = g_out.data();
    // PageSize comes twice because the map side also answers twice from it, once with ids and once
    // with names.
    for (const char* key : {"PageSize", "PageSize", "InputSlot", "Resolution", "Duplex"}) {
        ppd_option_t* option = ppdFindOption(ppd, key);
        if (!option) std::abort();
        for (int i = 0; i < option->num_choices; ++i) {
            char16_t* slot = reinterpret_cast<char16_t*>(out + size_t(i) * 128);
            const char* text = option->choices[i].text;
            size_t n = 0;
            // Going through unsigned char keeps bytes from 0x80 up from being sign-extended: 0xE9
            // becomes 0x00E9 and not 0xFFE9. The limit of 63 leaves room for the terminator.
            for (; n < 63 && text[n]; ++n) slot[n] = static_cast<char16_t>(static_cast<unsigned char>(text[n]));
            // Clears the rest of the slot. For "Size 7", n is 6 and 58 characters, or 116 bytes,
            // are zeroed.
            std::memset(slot + n, 0, (64 - n) * 2);
        }
    }
    benchmark::ClobberMemory();
}

// The caller closes the result. BM_WarmCups opens it before timing, BM_ColdCups in every
// iteration.
ppd_file_t* OpenPpd() {
    ppd_file_t* ppd = ppdOpenFile(PpdPath().c_str());
    if (!ppd) std::abort();
    return ppd;
}
#pragma GCC diagnostic pop

// One capabilities object answers all iterations. The untimed first round makes it load its blocks
// from the queue's cache, so the loop measures answers from memory.
void BM_WarmOurs(benchmark::State& state) {
    Queue& q = TheQueue();
    MSDeviceCapabilities caps;
    Ask(caps, q.handle);  // blocks held from here on
    benchsupport::Time(state, "warm queries, held blocks", [&] { Ask(caps, q.handle); });
}

void BM_WarmMap(benchmark::State& state) { benchsupport::Time(state, "warm queries, std::map copy", [] { AskMap(); }); }

void BM_WarmCups(benchmark::State& state) {
    ppd_file_t* ppd = OpenPpd();
    benchsupport::Time(state, "warm queries, ppdFindOption", [&] { WalkPpd(ppd); });
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ppdClose(ppd);
#pragma GCC diagnostic pop
}

void BM_ColdOurs(benchmark::State& state) {
    Queue& q = TheQueue();
    benchsupport::Time(state, "cold DC_PAPERNAMES from the cache", [&] {
        // A new object in every iteration holds no blocks yet, so each query has to go to the
        // cache. Making and destroying the object is part of the time.
        MSDeviceCapabilities caps;
        uint32_t result = 0;
        caps.GetCachedDeviceCapabilities(nullptr, q.handle, nullptr, 16, g_out.data(), g_out.size(),
                                         static_cast<uint8_t*>(nullptr), 0, nullptr, 0xFFFFFFFF, result);
        benchmark::DoNotOptimize(result);
    });
}

// Opening, walking and closing all lie inside the timed part, as the making and destroying of the
// object do in BM_ColdOurs.
void BM_ColdCups(benchmark::State& state) {
    benchsupport::Time(state, "cold ppdOpenFile + walk", [] {
        ppd_file_t* ppd = OpenPpd();
        WalkPpd(ppd);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        ppdClose(ppd);
#pragma GCC diagnostic pop
    });
}

void BM_Rebuild(benchmark::State& state) {
    // The records are made beforehand, so the loop times the making of blocks and not the building
    // of the paper, tray and resolution names.
    const std::vector<PaperRecord> papers = Papers();
    const std::vector<BinRecord> bins = Bins();
    const std::vector<ResolutionRecord> resolutions = Resolutions();
    benchsupport::Time(state, "making every block (100 sizes, 8 trays)", [&] {
        benchmark::DoNotOptimize(MakePapersBlock(0, 0, papers));
        benchmark::DoNotOptimize(MakeBinsBlock(bins));
        benchmark::DoNotOptimize(MakeResolutionsBlock(resolutions));
        benchmark::DoNotOptimize(MakeDeviceBlock(Device()));
        benchmark::DoNotOptimize(MakeStapleBlock(true));
    });
}

}  // namespace

int main(int argc, char** argv) {
    benchsupport::g_program = "bench_devcaps";
    // The benchmarks are registered by hand here, which has to happen before RunBenchmarks starts
    // them.
    benchmark::RegisterBenchmark("BM_WarmOurs", BM_WarmOurs);
    benchmark::RegisterBenchmark("BM_WarmMap", BM_WarmMap);
    benchmark::RegisterBenchmark("BM_WarmCups", BM_WarmCups);
    benchmark::RegisterBenchmark("BM_ColdOurs", BM_ColdOurs);
    benchmark::RegisterBenchmark("BM_ColdCups", BM_ColdCups);
    benchmark::RegisterBenchmark("BM_Rebuild", BM_Rebuild);
    if (!benchsupport::RunBenchmarks(argc, argv)) return 1;
    // The labels must match those given to Time letter for letter, as the results are found by
    // name.
    benchsupport::PrintRatio("warm queries, held blocks", "warm queries, std::map copy", 1, 2.0);
    benchsupport::PrintRatio("warm queries, held blocks", "warm queries, ppdFindOption", 1, 1.0);
    benchsupport::PrintRatio("cold DC_PAPERNAMES from the cache", "cold ppdOpenFile + walk", 1, 1.0);
    benchsupport::PrintRatio("making every block (100 sizes, 8 trays)", "warm queries, std::map copy", 1, 0);
    // Removed only at the end, since both libcups benchmarks read this file.
    std::remove(PpdPath().c_str());
    return 0;
}
