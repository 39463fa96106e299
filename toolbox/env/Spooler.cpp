#include "toolbox/env/Spooler.h"

#include "toolbox/env/Printer.h"

bool Spooler::IsPrintToFile(plat::PrinterHandle handle, const CKString& outputName) {
    if (!outputName.IsEmpty()) return true;
    CKString port;
    if (!Printer::GetPrinterPort(handle, port)) return false;
    return port.CompareNoCase(u"FILE:") == 0;
}
