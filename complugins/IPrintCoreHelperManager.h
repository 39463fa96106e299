#pragma once
// IPrintCoreHelperManager: the core driver's helper (IPrintCoreHelper)
// outside the spooler. An application that uses the driver settings
// interface gets no PublishDriverInterface call, so the helper is obtained
// the way the core driver makes it: load the core driver's user-interface
// module (through the checked loader), create its print-ticket provider and
// bind it to the printer, which makes the core driver load our print-ticket
// provider in this process; that one leaves the helper pointer as per-job
// item 40 and its process id as item 41 (in-process path, name value 1).
// The pointer is taken only when item 41 is this process and item 40 is
// exactly one pointer long.

#include <cstdint>

#include "toolbox/env/Printer.h"

class IPrintTicketProvider;

class IPrintCoreHelperManager {
public:
    static constexpr uint32_t kHelperItem = 40;
    static constexpr uint32_t kHelperProcessItem = 41;
    static constexpr uint32_t kNameValue = 1;

    IPrintCoreHelperManager();
    virtual ~IPrintCoreHelperManager();
    IPrintCoreHelperManager(const IPrintCoreHelperManager&) = delete;
    IPrintCoreHelperManager& operator=(const IPrintCoreHelperManager&) = delete;

    // The helper (an IPrintCoreHelper*), or 0 when there is none.
    uintptr_t LoadCoreDriverHelper(PrinterHandle printer);

protected:
    // Only an application process or the 32-bit print host loads it.
    virtual bool IsHelperContext() const;

private:
    void* m_hModule = nullptr;
    IPrintTicketProvider* m_pProvider = nullptr;
    uintptr_t m_uHelper = 0;
};
