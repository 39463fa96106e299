#pragma once
// `host discover`: finds printing devices the way the driver's installer
// does, through the communications library's device discovery.
//
//   --usb                 USB printers attached to this computer
//   --broadcast           an SNMP broadcast on each of the computer's networks
//   --sweep ADDRESS/MASK  an SNMP request to every host address of the network
//                         (MASK a prefix length or a dotted mask; repeatable)
//   --walkup SECONDS      listen for walk-up install messages of printers
//
// Each device found is printed once on standard output, as one line of
// tab-separated fields: address ("usb:VVVV:PPPP" for a USB printer), model,
// maker device ("yes", "no", "-" when unknown) and how it was found ("usb",
// "broadcast", "sweep", "walkup"). Progress goes to standard error.
//
// A sweep covers at most 4,096 addresses (a mask of /20 or longer) unless the
// machine setting "Software\Kovra\utility\discovery" "MaximumSweepAddresses"
// allows more.
//
// Exit codes: 0 the searches ran (whether or not they found a device),
// 1 a search is not available, 2 bad command line, 130 interrupted.

namespace host {

// `host discover ...`: argv[0] is "discover".
int RunDiscoverCommand(int argc, char** argv);

}  // namespace host
