#pragma once
// A family E printer for the builders under test: its product data (id and
// model name, from a mapping file of its own), a data model built the way
// the manager builds one, and the builders run inside that build with the
// model's interfaces, every rule they hand over recorded with its builder,
// rule number and context depth (and passed on to the model's own engine
// where a test asks for it).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"
#include "modellib/deviceinterface/rules/common/CommonRuleSets.h"
#include "modellib/deviceinterface/rules/common/tests/common_rules_support.h"
#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"
#include "modellib/deviceinterface/rules/familyE/HalvorineBuilders.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/UtilitiesDllPerThreadStorage.h"
#include "toolbox/env/ProductData.h"

namespace halvtest {

using namespace DataModelIds;

using Builder = void (*)(IConstraintsIntegratorMkII&, const RuleSets::CommonRuleInputs&);

struct TestPrinter {
    std::string id;                 // the product's unique id
    std::string model = "Test Model";
    uint64_t driverFlags = 0;       // the driver's language bits
};

class HalvorineBuilderTest : public ::testing::Test {
protected:
    plat::ScopedKovraRoot root;
    ProductStringLoader loader;
    sat::DeviceSource device;
    std::unique_ptr<ProductData> product;
    std::unique_ptr<DataModelManager> model;
    std::unique_ptr<RuleSets::RecordingIntegrator> recorder;
    // The context stack's depth outside the builders.
    size_t baseDepth = 0;

    void SetUp() override { ProductData::ResetProcessTablesForTests(); }
    void TearDown() override
    {
        model.reset();
        recorder.reset();
        product.reset();
        ProductData::ResetProcessTablesForTests();
    }

    static size_t StackDepth()
    {
        return UtilitiesDllPerThreadStorage::GetConstraintExecutionContextStack().GetSize();
    }

    // The printer's product data, of family Y (8434).
    void LoadProduct(const TestPrinter& p)
    {
        product = std::make_unique<ProductData>();
        commonrules_test::LoadProduct(*product, p.model, "CONTROLLERFAMILY: Y\nFAMPATH: " + p.id + "\n");
        ASSERT_EQ(product->GetPrinterProductUniqueId(), CKString::FromUtf8(p.id));
    }

    // Builds a model whose device source first runs `setup` (capabilities,
    // defaults) and then the builders, in order, with the printer's inputs.
    // The rules go to the recorder, and on to the model's engine when
    // `toEngine` is set.
    RuleSets::RecordingIntegrator& Run(const TestPrinter& p, std::vector<Builder> builders,
                                       std::function<void(SourceDataIntegratorInterfaces&)> setup = {},
                                       bool toEngine = false)
    {
        model.reset();
        recorder.reset();
        LoadProduct(p);
        device.integrate = [this, p, builders, setup, toEngine](SourceDataIntegratorInterfaces& integrator) {
            if (setup)
                setup(integrator);
            recorder = std::make_unique<RuleSets::RecordingIntegrator>(
                toEngine ? &integrator.GetConstraintsIntegrator() : nullptr);
            RuleSets::CommonRuleInputs inputs;
            inputs.productData = product.get();
            inputs.driverPdlFlags = p.driverFlags;
            inputs.interfaces = &integrator;
            inputs.capabilities = &integrator.GetCapabilitiesIntegrator();
            baseDepth = StackDepth();
            for (Builder builder : builders)
                builder(*recorder, inputs);
            EXPECT_EQ(StackDepth(), baseDepth);
        };
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device};
        model->PopulateFromSourceData(sources, true);
        return *recorder;
    }

    static std::vector<unsigned> Rules(const RuleSets::RecordingIntegrator& r, const char* builder)
    {
        return r.RuleNumbers(std::string("DeviceInterface::") + builder);
    }
};

using vontatest::Cat;
using vontatest::Span;

using commonrules_test::ExpectGolden;

} // namespace halvtest
