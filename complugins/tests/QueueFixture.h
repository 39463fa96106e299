#pragma once
// A print queue of the spooler stand-in for the plug-in core's tests: a
// fresh Kovra root, a driver with the dependent files a test names, a queue
// on a network port.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"

namespace queuetest {

class QueueFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetSpoolerForTests();
        plat::SetSpoolerAdministratorOverride(true);
        m_staging = m_root.Path() + "/staging";
        std::filesystem::create_directories(m_staging);
    }

    void TearDown() override {
        for (plat::PrinterHandle h : m_queues)
            plat::ClosePrinter(h);
        plat::SetSpoolerAdministratorOverride(false);
        plat::ResetSpoolerForTests();
    }

    // Installs a driver (core files plus `dependents`) and a queue on it.
    plat::PrinterHandle AddQueue(const char16_t* queue, std::vector<std::u16string> dependents,
                                 const char16_t* port = u"LPT1:") {
        const std::u16string driver = std::u16string(u"Kovra Test ") + queue;
        const std::u16string s = plat::Utf8ToUtf16(m_staging) + u"/";
        plat::DriverInfo d;
        d.name = driver;
        d.driverPath = s + u"unidrv.dll";
        d.configFile = s + u"unidrvui.dll";
        d.dataFile = s + u"KVRTEST.GPD";
        for (const char16_t* f : {u"unidrv.dll", u"unidrvui.dll", u"KVRTEST.GPD"})
            Touch(plat::Utf16ToUtf8(f));
        for (std::u16string& dep : dependents) {
            Touch(plat::Utf16ToUtf8(dep));
            d.dependentFiles.push_back(s + dep);
        }
        EXPECT_EQ(plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES), plat::ERROR_SUCCESS);
        plat::PrinterInfo q;
        q.printerName = queue;
        q.driverName = driver;
        q.portName = port;
        plat::PrinterHandle h = nullptr;
        EXPECT_EQ(plat::AddPrinter(q, &h), plat::ERROR_SUCCESS);
        m_queues.push_back(h);
        return h;
    }

    // A placeholder file, unless the test put a real one there.
    void Touch(const std::string& file) {
        if (!std::filesystem::exists(m_staging + "/" + file))
            std::ofstream(m_staging + "/" + file, std::ios::binary) << file;
    }

    plat::ScopedKovraRoot m_root;
    std::string m_staging;
    std::vector<plat::PrinterHandle> m_queues;
};

}  // namespace queuetest
