// libFuzzer target for the client job data: the input is a job's parameter
// text as the spooler hands it over. Reading, removing fields and adding
// them must keep the list well formed: every field added reads back.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"
#include "toolbox/core/CKString.h"
#include "toolbox/env/ClientJobDataReaderWriter.h"
#include "toolbox/fuzz/fuzz_support.h"

namespace {

plat::PrinterHandle g_queue = nullptr;
uint32_t g_job = 0;

// A queue with one job in this process's Kovra root.
void SetUpQueue() {
    plat::SetSpoolerAdministratorOverride(true);
    const std::string staging = fuzzsupport::ScratchFolder() + "/staging";
    std::filesystem::create_directories(staging);
    for (const char* f : {"unidrv.dll", "unidrvui.dll", "model.gpd"}) std::ofstream(staging + "/" + f) << f;
    const std::u16string s = plat::Utf8ToUtf16(staging) + u"/";
    plat::DriverInfo d;
    d.name = u"Kovra Fuzz Driver";
    d.driverPath = s + u"unidrv.dll";
    d.configFile = s + u"unidrvui.dll";
    d.dataFile = s + u"model.gpd";
    plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES);
    plat::PrinterInfo q;
    q.printerName = u"FuzzQueue";
    q.driverName = d.name;
    q.portName = u"LPT1:";
    if (plat::AddPrinter(q, &g_queue) != plat::ERROR_SUCCESS) {
        plat::PrinterDefaults all;
        all.desiredAccess = plat::PRINTER_ALL_ACCESS;
        fuzzsupport::Require(plat::OpenPrinter(u"FuzzQueue", &g_queue, &all) == plat::ERROR_SUCCESS);
    }
    fuzzsupport::Require(plat::AddJob(g_queue, &g_job, nullptr) == plat::ERROR_SUCCESS);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetUpQueue();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The parameter text as UTF-16 units.
    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    plat::JobInfo job;
    fuzzsupport::Require(plat::GetJob(g_queue, g_job, 2, job) == plat::ERROR_SUCCESS);
    job.parameters = text;
    job.position = 0;
    if (plat::SetJob(g_queue, g_job, 2, &job, 0) != plat::ERROR_SUCCESS) return 0;

    ClientJobDataReaderWriter reader(g_queue, g_job);
    fuzzsupport::Require(reader.IsJobRead());
    reader.RemoveFromParameterList(7);
    reader.AddToParameterList(7, CKString(u"va;lue with spaces"));
    reader.AddToParameterList(8, int32_t(-5));
    const std::u16string list(reader.GetParameterList().View());
    fuzzsupport::Require(list.find(u"S7=valuewithspaces;") != std::u16string::npos);
    fuzzsupport::Require(list.find(u"L8=-5;") != std::u16string::npos);
    reader.RemoveFromParameterList(7);
    fuzzsupport::Require(std::u16string(reader.GetParameterList().View()).find(u"S7=valuewithspaces;") ==
                         std::u16string::npos);
    fuzzsupport::Require(reader.CommitAdditions());
    return 0;
}
