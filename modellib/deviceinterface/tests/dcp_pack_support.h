#pragma once
// Test support: compatibility packs of product PX01 made with gcab at test
// time.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "netio/http/tests/HttpTestServer.h"

namespace dcp_test {

inline void Run(const std::string& command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// A pack of product PX01: its map file (the model lines given, by default
// "Kovra PX 100" of 1.3.6.1.4.1.99.1) and version record below V5.0\PX01.
// A member name given as hostile is stored as "..\<name>".
inline std::string MakePack(const std::string& dir, const std::string& version, const std::string& hostile = {},
                            const std::string& modelLines = "Model: Kovra PX 100, 1.3.6.1.4.1.99.1\n")
{
    namespace fs = std::filesystem;
    const std::string work = kovra_test::MakeTempDir("kovra-pack");
    fs::create_directories(work + "/V5.0/PX01");
    kovra_test::WriteFile(work + "/V5.0/PX01/px01.map",
                          modelLines + "FAMPATH: PX01\nDCPVERSION: " + version + "\n");
    kovra_test::WriteFile(work + "/V5.0/PX01/DCPVersion.txt", version);
    std::string members = "V5.0/PX01/px01.map V5.0/PX01/DCPVersion.txt";
    if (!hostile.empty()) {
        fs::create_directories(work + "/zz");
        kovra_test::WriteFile(work + "/zz/" + hostile, "evil");
        members += " zz/" + hostile;
    }
    const std::string cab = dir + "/PX01_3.2_" + version + ".cab";
    Run("cd " + work + " && gcab -c " + cab + " " + members);
    std::string bytes = kovra_test::ReadFile(cab);
    if (!hostile.empty()) {
        const size_t at = bytes.find("zz\\" + hostile);
        EXPECT_NE(at, std::string::npos);
        bytes.replace(at, 2, "..");
        kovra_test::WriteFile(cab, bytes);
    }
    fs::remove_all(work);
    return cab;
}

// A manifest naming one pack of PX01 for devices below the object id.
inline std::string Manifest(const std::string& packUrl, const std::string& version,
                            const std::string& oid = "1.3.6.1.4.1.99")
{
    return "<?xml version=\"1.0\"?><Manifest><Product productId=\"PX01\"><SystemObjectId>" + oid +
           "</SystemObjectId><Content version=\"" + version + "\"><FileURL>" + packUrl +
           "</FileURL></Content></Product></Manifest>";
}

}  // namespace dcp_test
