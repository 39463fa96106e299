/*
 * Moves persistent-attribute containers between a printer's driver-data values and memory. Reading
 * fetches the raw bytes and lets PersistentAttributes parse them; the namespace reader builds on
 * that and picks out one list. Writing serialises the container and stores the bytes.
 */
#include "workflow/workflowbase/PrinterDataContainers.h"

#include <vector>

#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/PersistentAttributes.h"

bool ReadPrinterDataContainer(PrinterHandle printer, const char16_t* name, PersistentAttributes& out) {
    if (!printer)
        return false;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // An empty value is refused here, before the parser sees it.
    if (plat::GetPrinterDataEx(printer, plat::kPrinterDriverDataKey, name, &type, &data) != plat::ERROR_SUCCESS ||
        data.empty())
        return false;
    try {
        // Parsing happens in a temporary, so a parse that throws leaves the caller's container as
        // it was.
        out = PersistentAttributes(ByteBuffer(std::move(data)), false, nullptr);
    } catch (const KovraException&) {
        return false;  // damage reads as no value
    }
    return true;
}

bool ReadPrinterDataNameSpace(PrinterHandle printer, const char16_t* name, int32_t nameSpace,
                              AttributeBytesRawList& out) {
    PersistentAttributes container;
    return ReadPrinterDataContainer(printer, name, container) &&
           container.GetAttributeBytesListForNameSpace(AttributeBytesNameSpacesId(nameSpace), out);
}

bool WritePrinterDataContainer(PrinterHandle printer, const char16_t* name, const PersistentAttributes& container,
                               size_t* size) {
    ByteBuffer state;
    container.GetPersistentAttributesState(state);
    // The size is set before the write is tried, so a caller gets it even with a null printer.
    if (size)
        *size = state.size();
    return printer && plat::SetPrinterDataEx(printer, plat::kPrinterDriverDataKey, name, plat::REG_BINARY,
                                             state.data(), static_cast<uint32_t>(state.size())) == plat::ERROR_SUCCESS;
}
