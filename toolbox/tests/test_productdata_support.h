#pragma once
// Test support for the product data tests: a fresh Kovra root with a driver
// of ours and a print queue in the spooler stand-in.

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "gtest/gtest.h"
#include "platform/paths/Paths.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/ProductData.h"

namespace productdata_test {

inline constexpr char16_t kDriverName[] = u"Kovra Demo Driver";
inline constexpr char16_t kDataFile[] = u"kdm01uvl.gpd";  // product id DM01 in the file names

inline std::string Linux(const std::u16string& windowsPath) {
    std::string out;
    EXPECT_EQ(plat::MapWindowsPath(windowsPath, out), 0u) << "mapping failed";
    return out;
}
inline std::string Linux(const CKString& windowsPath) { return Linux(windowsPath.ToU16String()); }

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The spooler's version folder of the current environment.
inline std::u16string VersionFolder() {
    std::u16string dir;
    EXPECT_EQ(plat::GetPrinterDriverDirectory(u"", u"", 1, dir), 0u);
    return dir + u"\\3";
}

// A fresh root, with the process's tables forgotten and an application role.
class ProductDataRoot {
public:
    ProductDataRoot() {
        plat::ResetSpoolerForTests();
        ProductData::ResetProcessTablesForTests();
        PrintDriver::m_CapabilityCaches.ClearForTests();
        plat::SetPrintExecutionContext(plat::PrintExecutionContext::Application);
        plat::SetSpoolerAdministratorOverride(true);
    }
    ~ProductDataRoot() {
        plat::ResetSpoolerForTests();
        ProductData::ResetProcessTablesForTests();
        PrintDriver::m_CapabilityCaches.ClearForTests();
        plat::ResetPrintExecutionContext();
    }

    // Installs our driver (its files are made empty in the version folder).
    void InstallDriver(const std::u16string& name = kDriverName, const std::u16string& dataFile = kDataFile) {
        const std::string folder = Linux(VersionFolder());
        plat::EnsureDirectory(folder, 0755);
        for (const std::u16string& f : {dataFile, std::u16string(u"kvrdrv.dll"), std::u16string(u"uiplug.dll"),
                                        std::u16string(u"modellib.dll")})
            WriteFile(folder + "/" + CKString(std::u16string_view(f)).ToUtf8(), "");
        plat::DriverInfo info;
        info.name = name;
        info.environment = plat::kEnvironmentX64;
        info.driverPath = u"kvrdrv.dll";
        info.dataFile = dataFile;
        info.configFile = u"uiplug.dll";
        info.dependentFiles = {u"modellib.dll"};
        ASSERT_EQ(plat::AddPrinterDriverEx(u"", 3, info, 0), 0u);
    }

    // Adds a queue of our driver; with a product id its "kProdUID" (and
    // "kModelId") are set.
    plat::PrinterHandle AddQueue(const std::u16string& name, const std::u16string& productId = u"DM01",
                                 const std::u16string& modelId = u"Kovra Demo 4020") {
        plat::PrinterInfo info;
        info.printerName = name;
        info.portName = u"LPT1:";
        info.driverName = kDriverName;
        plat::PrinterHandle h = nullptr;
        EXPECT_EQ(plat::AddPrinter(info, &h), 0u);
        auto setString = [h](const char16_t* valueName, const std::u16string& text) {
            std::vector<uint8_t> bytes;
            for (char16_t c : text) {
                bytes.push_back(uint8_t(c & 0xFF));
                bytes.push_back(uint8_t(c >> 8));
            }
            bytes.push_back(0);
            bytes.push_back(0);
            EXPECT_EQ(plat::SetPrinterData(h, valueName, plat::REG_SZ, bytes.data(), uint32_t(bytes.size())), 0u);
        };
        if (!productId.empty()) setString(u"kProdUID", productId);
        if (!modelId.empty()) setString(u"kModelId", modelId);
        return h;
    }

    const std::string& Path() const { return m_root.Path(); }

private:
    plat::ScopedKovraRoot m_root;
};

}  // namespace productdata_test
