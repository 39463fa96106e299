#pragma once
// host fax: sends a document as a LAN fax from a queue. The recipients and
// the note are written to the queue's fax job data file as the fax dialog's
// OK writes them, then the document is printed with the job type fax
// through host print, whose start-document work runs the fax step.

namespace host {

int RunFaxCommand(int argc, char** argv);

}  // namespace host
