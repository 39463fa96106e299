#pragma once
// host print: prints a document on a queue as an application does. The
// stand-in spooler makes the job, a device context of the emulated core
// driver is made for it, and the document events go through the queue's UI
// plug-in: the start-document work of its features runs on the job.
//
//   host print -p QUEUE [-o name=value]... [--pdl ps|pcl5|pclxl|xps] [--pages N]
//              [--show-escapes] FILE
//
// It prints each document event and its answer, the steps of the
// start-document work and their answers, the client job data fields of the
// job by number and name (pass codes masked), the per-job items, the
// escapes the plug-in sent to the render side and the end of the job. A job
// the plug-in prints for itself on the queue (the fax cover sheet) gets the
// render side of the queue's language; its document is shown by name and
// size. A pause or release of the job is shown as it happens.
//
// Exit codes: 0 printed; 1 unknown queue, an unreadable document, a
// language the queue does not print, or the plug-in could not be loaded;
// 2 bad arguments; 3 the job was cancelled by a step (named).

#include <vector>

class AttributeBytes;

namespace host {

int RunPrintCommand(int argc, char** argv);
// The same with records added to the job's document settings after the -o
// ones (a record of the same feature replaces an earlier one).
int RunPrintCommand(int argc, char** argv, const std::vector<const AttributeBytes*>& extraSettings);

}  // namespace host
