// The order in which the device interface calls the rule sets while it
// integrates: the common sets for every printer, then the family's
// builders, then the universal driver's.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "platform/paths/Paths.h"
#include "toolbox/env/ProductData.h"

using namespace sat;

namespace {

// A transient product data of one model "M" with the given map lines.
void LoadProduct(ProductData& data, const std::string& lines)
{
    // The product data gets the Windows form of the folder, while the stream below needs the
    // mapped path, so both forms are kept. The helper returns void because the ASSERT macros
    // require it.
    const CKString folder(u"C:\\ProgramData\\di-maps");
    std::string linux;
    ASSERT_EQ(plat::MapWindowsPath(folder.ToU16String(), linux), 0u);
    plat::EnsureDirectory(linux, 0755);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the folder is read. Opening it truncates the map left by an earlier call.
    std::ofstream(linux + "/test.map", std::ios::binary) << "Model: M\n" << lines;
    data.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
    ASSERT_TRUE(data.UpdateRegistryMappings(folder, false));
    // The name must match the "Model: M" line written above, or the lookup has no mapping to find.
    ASSERT_TRUE(data.Initialize(nullptr, CKString(u"M"), ProductData::eModelTypeModelNameOnly));
}

class RuleDispatchTest : public ModelFixture {
protected:
    // As a member it is constructed before SetUp and destroyed after TearDown, so it spans every
    // product loaded in a test.
    plat::ScopedKovraRoot root;
    std::vector<std::string> trace;

    void SetUp() override
    {
        ModelFixture::SetUp();
        ProductData::ResetProcessTablesForTests();
        // The callback captures the fixture and appends each builder name in call order; TearDown
        // has to unhook it before the fixture is destroyed.
        DeviceInterface::SetRuleBuilderTraceForTesting([this](const char* name) { trace.emplace_back(name); });
    }
    void TearDown() override
    {
        DeviceInterface::SetRuleBuilderTraceForTesting(nullptr);
        ProductData::ResetProcessTablesForTests();
        ModelFixture::TearDown();
    }

    // Runs one full integration and returns the builder names it reported; product may be null.
    std::vector<std::string> Integrate(ProductData* product)
    {
        trace.clear();
        DeviceInterface di(CKString(u"T"), CKString(), nullptr, 0, 2, product, nullptr, CKString(u"public"),
                           CKString(u"private"), false);
        // With the manager's own sources: the family builders give their
        // conditions the model's condition handlers.
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device, &di};
        model->PopulateFromSourceData(sources, true);
        // The model was given a pointer to the local device interface, so it must go before that
        // object leaves scope.
        model.reset();
        return trace;
    }
};

const std::vector<std::string> kCommon{"AddCommonConstraints1", "AddCommonConstraints2", "AddCommonConstraints3",
                                       "AddCommonKCPTConstraints"};

// The first list is taken by value, so appending leaves kCommon unchanged.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(RuleDispatchTest, NoProductDataRunsOnlyTheCommonSets)
{
    EXPECT_EQ(Integrate(nullptr), kCommon);
}

TEST_F(RuleDispatchTest, FamiliesCallTheirBuildersInOrderAndTheUniversalRulesLast)
{
    struct Case {
        const char* lines;
        std::vector<std::string> family;
    };
    const std::vector<std::string> universal{"AddUniversalConstraints"};
    // The family letter and the path act independently: R with XYZ1 adds two builders, and R with
    // UNIV adds the same two plus the universal one, seven names with the common four.
    const Case cases[] = {
        {"FAMPATH: XYZ1\n", {}},
        {"CONTROLLERFAMILY: R\nFAMPATH: XYZ1\n", {"AddTuvrelConstraints", "AddNewColorUIConstraints"}},
        {"CONTROLLERFAMILY: N\nFAMPATH: XYZ1\n", {"AddWintrellConstraints"}},
        {"CONTROLLERFAMILY: O\nFAMPATH: XYZ1\n",
         {"AddProductionConstraints1", "AddProductionConstraints2", "AddProductionConstraints3"}},
        {"CONTROLLERFAMILY: J\nFAMPATH: XYZ1\n",
         {"AddVontaControllerConstraints1", "AddVontaControllerConstraints2", "AddVontaControllerConstraints3",
          "AddVontaControllerConstraints4"}},
        {"CONTROLLERFAMILY: Y\nFAMPATH: XYZ1\n", {"AddHalvorineConstraints"}},
        {"FAMPATH: UNIV\n", universal},
        {"CONTROLLERFAMILY: R\nFAMPATH: UNIV\n",
         {"AddTuvrelConstraints", "AddNewColorUIConstraints", "AddUniversalConstraints"}},
        {"CONTROLLERFAMILY: N\nFAMPATH: UNIV\n", {"AddWintrellConstraints", "AddUniversalConstraints"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Each case defines model M anew in the same file, so the process tables are emptied
        // before the next map is loaded.
        ProductData::ResetProcessTablesForTests();
        ProductData product;
        LoadProduct(product, c.lines);
        // Whole lists are compared, so a missing, extra, repeated or misplaced call fails the
        // case.
        EXPECT_EQ(Integrate(&product), Join(kCommon, c.family));
    }
}

}  // namespace
