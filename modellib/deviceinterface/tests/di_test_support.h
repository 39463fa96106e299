#pragma once
// Test support of the device interface's tests: a transient product data
// of one model "M" made from map-file lines.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/paths/Paths.h"
#include "toolbox/env/ProductData.h"

namespace di_test {

// Loads the product of one model "M" with these map lines, of the printer
// when one is given (a fresh Kovra root and
// ProductData::ResetProcessTablesForTests are the caller's).
inline void LoadProduct(ProductData& data, const std::string& lines, void* printer = nullptr)
{
    const CKString folder(u"C:\\ProgramData\\di-test-maps");
    std::string linux;
    ASSERT_EQ(plat::MapWindowsPath(folder.ToU16String(), linux), 0u);
    plat::EnsureDirectory(linux, 0755);
    std::ofstream(linux + "/test.map", std::ios::binary) << "Model: M\n" << lines;
    data.Initialize(printer, CKString(), ProductData::eModelTypeProductId);
    ASSERT_TRUE(data.UpdateRegistryMappings(folder, false));
    ASSERT_TRUE(data.Initialize(printer, CKString(u"M"), ProductData::eModelTypeModelNameOnly));
}

}  // namespace di_test
