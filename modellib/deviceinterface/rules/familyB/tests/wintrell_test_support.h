#pragma once
// A family B printer's data model built the way the manager builds one, with
// the device interface as its source, and every rule it is given recorded
// with its builder and rule number (passed on to the real engine where a
// test asks for one). The recording engine and the reintegration interfaces
// are the family D tests' own.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "modellib/deviceinterface/rules/common/tests/common_rules_support.h"
#include "modellib/deviceinterface/rules/familyB/WintrellRuleTables.h"
#include "modellib/deviceinterface/rules/familyD/tests/vonta_test_support.h"

namespace wintrelltest {

using namespace DataModelIds;
using vontatest::Cat;
using vontatest::FailingReintegration;
using vontatest::RecordingEngine;
using vontatest::Reintegration;
using vontatest::Span;

// What makes one printer of the family.
struct WintrellPrinter {
    std::string id;                  // the product's unique id
    std::string model = "Test Model";
    uint64_t driverFlags = 0;        // the driver's language bits
    bool enginesInterface = false;   // product data entry 26 ("USESSAMSUNGAPI") says yes
    bool color = false;              // the default of color-supported
};

// The family D fixture's model, device source and product, with a family B
// printer's product data and device interface.
class WintrellModelTest : public vontatest::VontaModelTest {
protected:
    // A transient product data of the printer, from a mapping file of its own.
    void LoadProduct(const WintrellPrinter& p)
    {
        product = std::make_unique<ProductData>();
        commonrules_test::LoadProduct(*product, p.model,
                                      "CONTROLLERFAMILY: N\nFAMPATH: " + p.id + "\n" +
                                          (p.enginesInterface ? "USESSAMSUNGAPI: yes\n" : ""));
        ASSERT_EQ(product->GetPrinterProductUniqueId(), CKString::FromUtf8(p.id));
        ASSERT_EQ(product->GetControllerFamily(true), ProductData::kValueWintrell);
    }

    std::unique_ptr<DeviceInterface> MakeDeviceInterface(const WintrellPrinter& p)
    {
        auto made = std::make_unique<DeviceInterface>(CKString(u"T"), CKString(), nullptr, 0, 2, product.get(), nullptr,
                                                      CKString(u"public"), CKString(u"private"), false);
        made->SetDriverCapabilityFlagsForTesting(p.driverFlags);
        return made;
    }

    // Builds the printer's model (more: what the device source adds to it);
    // the recorder of its rules.
    RuleSets::RecordingIntegrator& Build(const WintrellPrinter& p,
                                         std::function<void(SourceDataIntegratorInterfaces&)> more = {})
    {
        model.reset();
        di.reset();
        LoadProduct(p);
        di = MakeDeviceInterface(p);
        const bool color = p.color;
        device.integrate = [more, color](SourceDataIntegratorInterfaces& integrator) {
            integrator.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
                FeatureIdWithContext(), {FeatureId(FEATURE_COLOR_SUPPORTED)}, true);
            integrator.GetDefaultSettings()
                .GetBooleanFeature(FeatureIdWithContext(FeatureId(FEATURE_COLOR_SUPPORTED)))
                .SetValue(color);
            if (more)
                more(integrator);
        };
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device, di.get()};
        model->PopulateFromSourceData(sources, true);
        return RecordingEngine::Current()->Recorder();
    }

    static std::vector<unsigned> Rules(const RuleSets::RecordingIntegrator& r, const std::string& builder)
    {
        return r.RuleNumbers("DeviceInterface::" + builder);
    }
    // The family's builders in hand-over order (the common colour sets as
    // one), each run of one builder's rules written once.
    static std::vector<std::string> Runs(const RuleSets::RecordingIntegrator& r);
};

inline std::vector<std::string> WintrellModelTest::Runs(const RuleSets::RecordingIntegrator& r)
{
    std::set<std::string> family;
    for (const RuleSets::RuleTable* table : WintrellRules::kAllTables)
        family.insert(std::string(table->method).substr(17));
    std::vector<std::string> out;
    for (const auto& e : r.Entries()) {
        std::string name = e.builder.rfind("DeviceInterface::", 0) == 0 ? e.builder.substr(17) : e.builder;
        if (name.rfind("AddNewColorUIConstraints", 0) == 0)
            name = "AddNewColorUIConstraints";
        else if (!family.count(name) && name.rfind("AddEnvelopeSizeType", 0) != 0)
            continue;
        if (out.empty() || out.back() != name)
            out.push_back(name);
    }
    return out;
}

} // namespace wintrelltest
