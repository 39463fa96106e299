#pragma once
// host pt: the queue's print-ticket provider as the print system uses it:
// the UI plug-in is loaded from the driver, its class factory makes the
// provider, which is bound to the queue and asked to convert.
//
//   host pt [QUEUE] to-ticket [--devmode FILE] [--out FILE]
//   host pt [QUEUE] to-devmode --ticket FILE [--devmode FILE] [--out FILE]
//   host pt [QUEUE] caps [--ticket FILE] [--out FILE]
//   host pt [QUEUE] validate --ticket FILE
//
// to-ticket, caps and validate print the document; to-devmode prints the
// devmode's fields (--out writes the bytes). The devmode starts from the
// core driver's and the plug-in's defaults unless --devmode names one.
//
// Exit codes: 0 done (validate: no conflict); 3 validate resolved a
// conflict; 1 unknown queue, the plug-in could not be loaded, or the
// provider failed (its HRESULT is named); 2 bad arguments.

namespace host {

int RunPtCommand(int argc, char** argv);

}  // namespace host
