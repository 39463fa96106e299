#pragma once
// `host bidi QUEUE READER`: runs one device reader on the queue's model, as
// the driver's user interface would, and prints what it integrated and what
// it keeps in its cache.
//
// Readers: status (the SNMP or HTTP status reader, by the product), jobs,
// autoconfig, kbds-caps, kbds-devcaps, printwith. The queue's port names the
// device (a standard TCP/IP port and its host address). --wait S bounds the
// wait for the first answer (default 10 s); --watch N prints N further
// refreshes (every 3 s). Progress goes to standard error.
//
// Exit codes: 0 the device answered, 1 unknown queue or no device address,
// 2 bad command line, 3 the device is silent.

#include <functional>

class DeviceStatus;
class FeatureServices;
class ThreadedBidi;

namespace host {

int RunBidiCommand(int argc, char** argv);
// What a status reader brought into the model: connection, location,
// alerts, toner levels, trays and the saved-jobs disk, one line each.
void PrintDeviceStatus(DeviceStatus& reader, FeatureServices& services);
// Pumps the reader's window on this thread until done() holds (true) or the
// time is up (false).
bool PumpUntil(ThreadedBidi& reader, const std::function<bool()>& done, int milliseconds);

}  // namespace host
