// The spooler stand-in's DeviceCapabilitiesW outside a driver's answer (the
// answers themselves: host caps' tests).

#include <gtest/gtest.h>

#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/WinError.h"

TEST(SpoolerDeviceCapabilities, AnUnknownQueueAnswersMinusOneWithTheReason) {
    plat::ScopedKovraRoot root;
    plat::ResetSpoolerForTests();
    EXPECT_EQ(plat::GetCurrentDeviceCapabilitiesCall(), nullptr);
    EXPECT_EQ(plat::DeviceCapabilitiesW(u"No Such Queue", u"", 7, nullptr, 0, nullptr, 0), -1);
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PRINTER_NAME);

    plat::ResetSpoolerForTests();
}
