#pragma once
// Test support for the common rule sets: product data from map lines, and a
// data model whose device source sets the capabilities a case needs and then
// runs the rule sets (through their inputs) into a recording integrator.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "modellib/deviceinterface/rules/framework/tests/rule_table_test_support.h"
#include "platform/paths/Paths.h"
#include "toolbox/env/ProductData.h"

namespace commonrules_test {

using ruletables_test::DataPath;
using ruletables_test::ExpectGolden;

// A transient product data of one model with the given map lines; the model
// line comes first ("Model: <name>").
inline void LoadProduct(ProductData& data, const std::string& model, const std::string& lines)
{
    const CKString folder(u"C:\\ProgramData\\rule-maps");
    std::string linux;
    ASSERT_EQ(plat::MapWindowsPath(folder.ToU16String(), linux), 0u);
    plat::EnsureDirectory(linux, 0755);
    std::ofstream(linux + "/test.map", std::ios::binary) << "Model: " << model << "\n" << lines;
    ProductData::ResetProcessTablesForTests();
    data.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
    ASSERT_TRUE(data.UpdateRegistryMappings(folder, false));
    ASSERT_TRUE(data.Initialize(nullptr, CKString::FromUtf8(model), ProductData::eModelTypeModelNameOnly));
}

// Runs `build` inside a data model's integration, with the inputs filled from
// that integration (interfaces, capabilities, media-size-type handler).
class RulesFixture : public sat::ModelFixture {
protected:
    plat::ScopedKovraRoot root;

    void TearDown() override
    {
        ProductData::ResetProcessTablesForTests();
        sat::ModelFixture::TearDown();
    }

    void Run(ProductData* product, uint64_t pdlFlags, const std::function<void(ICapabilitiesIntegrator&)>& caps,
             const std::function<void(RuleSets::CommonRuleInputs&)>& build)
    {
        device.integrate = [&](SourceDataIntegratorInterfaces& interfaces) {
            if (caps)
                caps(interfaces.GetCapabilitiesIntegrator());
            RuleSets::CommonRuleInputs inputs;
            inputs.productData = product;
            inputs.driverPdlFlags = pdlFlags;
            inputs.interfaces = &interfaces;
            inputs.capabilities = &interfaces.GetCapabilitiesIntegrator();
            build(inputs);
        };
        // With the model's own data sources: the handlers the rules use come with them.
        model.reset();
        sat::RecordedRules().clear();
        model = std::make_unique<DataModelManager>(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device};
        model->PopulateFromSourceData(sources, true);
        device.integrate = nullptr;
    }
};

}  // namespace commonrules_test
