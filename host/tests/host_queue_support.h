#pragma once
// For the host command tests: a further queue of the demo driver with one
// of its printer data set (another colour, a model the product data do not
// know). Header-only; the test's KOVRA_ROOT holds the demo set-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/tests/host_run_support.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"

namespace hosttest {

// Adds the queue through `host queue add` (as an administrator) and sets the
// printer data `value` to the text `data`.
inline void AddQueueWithPrinterData(const std::string& queue, const char16_t* value, const char16_t* data)
{
    const std::u16string name(queue.begin(), queue.end());
    ASSERT_EQ(RunHost({"queue", "add", "--name", queue, "--driver", "Kovra Universal Driver", "--port", "FILE:"},
                      {"KOVRA_SPOOLER_ADMIN=1"})
                  .exitCode,
              0);
    plat::SetSpoolerAdministratorOverride(true);
    plat::PrinterDefaults all;
    all.desiredAccess = plat::PRINTER_ALL_ACCESS;
    plat::PrinterHandle h = nullptr;
    ASSERT_EQ(plat::OpenPrinter(name, &h, &all), plat::ERROR_SUCCESS);
    const std::vector<uint8_t> bytes = plat::RegEncodeString(data);
    ASSERT_EQ(plat::SetPrinterData(h, value, plat::REG_SZ, bytes.data(), static_cast<uint32_t>(bytes.size())),
              plat::ERROR_SUCCESS);
    plat::ClosePrinter(h);
    plat::SetSpoolerAdministratorOverride(false);
}

}  // namespace hosttest
