#pragma once
// host printer-event: runs one printer event of the plug-in for a queue (the
// LAN-fax feature's set-up or clean-up and the user's folder) and shows the
// registry keys and files it made or removed.

namespace host {

int RunPrinterEventCommand(int argc, char** argv);

}  // namespace host
