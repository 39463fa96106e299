#pragma once
// The printer-data values of the queue that hold one persistent-attribute
// container each ("AdminDocDefaults": document defaults in namespace 1,
// "AdminDevDefaults": device defaults in namespace 2). They are read only
// through PersistentAttributes: a damaged or foreign value reads as absent.

#include <cstdint>

#include "toolbox/env/Printer.h"

class AttributeBytesRawList;
class PersistentAttributes;

inline constexpr char16_t kAdminDocDefaults[] = u"AdminDocDefaults";
inline constexpr char16_t kAdminDevDefaults[] = u"AdminDevDefaults";

// False when the value is missing, empty or not a container.
bool ReadPrinterDataContainer(PrinterHandle printer, const char16_t* name, PersistentAttributes& out);
// The namespace's list; false when the value or the namespace is missing.
bool ReadPrinterDataNameSpace(PrinterHandle printer, const char16_t* name, int32_t nameSpace,
                              AttributeBytesRawList& out);
// Writes the container as REG_BINARY; false when the write fails. `size`
// (when given) receives the number of bytes written.
bool WritePrinterDataContainer(PrinterHandle printer, const char16_t* name, const PersistentAttributes& container,
                               size_t* size = nullptr);
