/*
 * Prints one tab-separated line for each print job of one named queue or of the local and
 * connected queues the spooler reports. RunJobsCommand settles the queue names and hands them one
 * by one to ListJobs, which opens the queue, fetches its jobs, closes it and prints. A queue that
 * fails is told on stderr and makes the exit code 1, but the others are still listed.
 */
#include "host/jobs/Jobs.h"

#include <cstdio>
#include <string>
#include <vector>

#include "host/Options.h"
#include "platform/spooler/Spooler.h"
#include "platform/win/Text.h"

namespace host {

namespace {

const char kUsage[] =
    "usage: host jobs [-p QUEUE]\n"
    "Lists the print jobs this user may see, one a line: QUEUE-ID, owner, pages,\n"
    "submission time (UTC), document, and \"paused\" for a held job. Every user sees\n"
    "the administrator's jobs and its own; the administrator sees every user's.\n"
    "  -p, --queue QUEUE  only this queue's jobs (default: every queue's)\n"
    "exit codes: 0 listed; 1 unknown queue, or the spooler failed; 2 bad arguments\n";

enum { kQueue = 1 };

// Lists the queue's jobs; false (with the message told) when it can't.
bool ListJobs(const std::u16string& queue) {
    plat::PrinterHandle printer = nullptr;
    uint32_t rc = plat::OpenPrinter(queue, &printer, nullptr);
    // Just this code gets the unknown-queue message; other open errors skip the block below and
    // share its error message.
    if (rc == plat::ERROR_INVALID_PRINTER_NAME) {
        std::fprintf(stderr, "host jobs: unknown queue \"%s\"\n", plat::Utf16ToUtf8(queue).c_str());
        return false;
    }
    std::vector<plat::JobInfo> jobs;
    // The handle exists only after a successful open. It is closed straight after the fetch,
    // whatever that returned, since jobs holds what the printing needs.
    if (rc == plat::ERROR_SUCCESS) {
        rc = plat::EnumJobs(printer, 0, UINT32_MAX, 1, jobs);
        plat::ClosePrinter(printer);
    }
    if (rc != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "host jobs: the jobs of \"%s\" can't be read (error %u)\n",
                     plat::Utf16ToUtf8(queue).c_str(), rc);
        return false;
    }
    // No jobs means no output and still success. A held job gets one more tab-separated field at
    // the end.
    for (const plat::JobInfo& job : jobs) {
        const plat::SystemTime& t = job.submitted;
        std::printf("%s-%u\t%s\t%u page%s\t%04u-%02u-%02u %02u:%02u:%02u\t%s%s\n",
                    plat::Utf16ToUtf8(queue).c_str(), job.jobId, plat::Utf16ToUtf8(job.userName).c_str(),
                    job.totalPages, job.totalPages == 1 ? "" : "s", t.year, t.month, t.day, t.hour, t.minute,
                    t.second, plat::Utf16ToUtf8(job.document).c_str(),
                    (job.status & plat::JOB_STATUS_PAUSED) ? "\tpaused" : "");
    }
    return true;
}

}  // namespace

int RunJobsCommand(int argc, char** argv) {
    CommandLine line;
    if (const int rc = ParseCommandLine("jobs", argc, argv, {{kQueue, "queue", 'p', "a queue"}}, kUsage, line, 0);
        rc >= 0)
        return rc;
    std::vector<std::u16string> queues;
    // The name is not checked here; ListJobs finds out when it opens the queue.
    if (const std::string* queue = line.Last(kQueue)) {
        queues.push_back(plat::Utf8ToUtf16(*queue));
    } else {
        std::vector<plat::PrinterInfo> all;
        if (const uint32_t rc = plat::EnumPrinters(plat::PRINTER_ENUM_LOCAL | plat::PRINTER_ENUM_CONNECTIONS, u"", 2, all);
            rc != plat::ERROR_SUCCESS) {
            std::fprintf(stderr, "host jobs: the queues can't be read (error %u)\n", rc);
            return 1;
        }
        for (const plat::PrinterInfo& q : all) queues.push_back(q.printerName);
    }
    bool ok = true;
    // ListJobs stands left of && so that it runs for every queue; the other way round, the first
    // failure would keep the remaining queues from being listed.
    for (const std::u16string& q : queues) ok = ListJobs(q) && ok;
    return ok ? 0 : 1;
}

}  // namespace host
