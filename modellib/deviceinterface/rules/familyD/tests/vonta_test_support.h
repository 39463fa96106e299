#pragma once
// A family D printer's data model built the way the manager builds one, with
// the device interface as its source, and every rule it is given recorded
// with its builder and rule number (passed on to the real engine where a
// test asks for one).

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "platform/paths/Paths.h"
#include "toolbox/env/ProductData.h"

namespace vontatest {

using namespace DataModelIds;

// The engine of the model under test: records every rule, and passes it on
// to a real engine when one was asked for.
class RecordingEngine : public DataModelConstraintEngine {
public:
    explicit RecordingEngine(std::unique_ptr<DataModelConstraintEngine> real)
        : m_pReal(std::move(real)), m_recorder(m_pReal ? &m_pReal->GetConstraintsIntegrator() : nullptr)
    {
        Current() = this;
    }
    ~RecordingEngine() override
    {
        if (Current() == this)
            Current() = nullptr;
    }
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return m_recorder; }
    void InitializeConstraintEngine() override
    {
        if (m_pReal)
            m_pReal->InitializeConstraintEngine();
    }
    void ClearPrevious() override
    {
        if (m_pReal)
            m_pReal->ClearPrevious();
    }
    IStateInfoManager* GetStateInfoManagerPtr() override { return m_pReal ? m_pReal->GetStateInfoManagerPtr() : nullptr; }
    void ImportXmlConstraints(const ByteBuffer& document) override
    {
        if (m_pReal)
            m_pReal->ImportXmlConstraints(document);
    }
    uint32_t GetNumberOfConstraintDefinitions() const override
    {
        return m_pReal ? m_pReal->GetNumberOfConstraintDefinitions() : uint32_t(m_recorder.Entries().size());
    }
    uint32_t GetNumberOfConstraints() const override { return m_pReal ? m_pReal->GetNumberOfConstraints() : 0; }

    RuleSets::RecordingIntegrator& Recorder() noexcept { return m_recorder; }
    static RecordingEngine*& Current()
    {
        static RecordingEngine* current = nullptr;
        return current;
    }
    static bool& WithRealEngine()
    {
        static bool real = false;
        return real;
    }
    static std::unique_ptr<DataModelConstraintEngine> Make(FeatureServices& services, FeatureChangeObserverManager& changes)
    {
        return std::make_unique<RecordingEngine>(
            WithRealEngine() ? DataModelConstraintEngineMkII::Create(services, changes) : nullptr);
    }

private:
    std::unique_ptr<DataModelConstraintEngine> m_pReal;
    RuleSets::RecordingIntegrator m_recorder;
};

// What makes one printer of the family.
struct Printer {
    std::string id;                 // the product's unique id
    std::string model = "Test Model";
    bool kcpt = false;              // KCPT_SUPPORT given
    uint64_t driverFlags = 0;       // the driver's language bits
    std::vector<int> supported;     // features the device reports at the root
};

class VontaModelTest : public ::testing::Test {
protected:
    plat::ScopedKovraRoot root;
    std::unique_ptr<DataModelManager> model;
    ProductStringLoader loader;
    sat::DeviceSource device;
    std::unique_ptr<ProductData> product;
    std::unique_ptr<DeviceInterface> di;
    DataModelConstraintEngineFactory previous = nullptr;

    void SetUp() override
    {
        ProductData::ResetProcessTablesForTests();
        previous = SetDataModelConstraintEngineFactory(&RecordingEngine::Make);
    }
    void TearDown() override
    {
        model.reset();
        di.reset();
        product.reset();
        SetDataModelConstraintEngineFactory(previous);
        RecordingEngine::WithRealEngine() = false;
        ProductData::ResetProcessTablesForTests();
    }

    // A transient product data of the printer, from a mapping file of its own.
    void LoadProduct(const Printer& p)
    {
        ProductData::ResetProcessTablesForTests();
        const CKString folder(u"C:\\ProgramData\\vonta-maps");
        std::string linux;
        ASSERT_EQ(plat::MapWindowsPath(folder.ToU16String(), linux), 0u);
        plat::EnsureDirectory(linux, 0755);
        std::ofstream(linux + "/test.map", std::ios::binary)
            << "Model: " << p.model << "\nCONTROLLERFAMILY: J\nFAMPATH: " << p.id << "\n"
            << (p.kcpt ? "KCPT_SUPPORT: 3.0\n" : "");
        product = std::make_unique<ProductData>();
        product->Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
        ASSERT_TRUE(product->UpdateRegistryMappings(folder, false));
        ASSERT_TRUE(product->Initialize(nullptr, CKString::FromUtf8(p.model), ProductData::eModelTypeModelNameOnly));
        ASSERT_EQ(product->GetPrinterProductUniqueId(), CKString::FromUtf8(p.id));
    }

    // Builds the printer's model; the recorder of its rules.
    RuleSets::RecordingIntegrator& Build(const Printer& p, std::function<void(SourceDataIntegratorInterfaces&)> more = {})
    {
        model.reset();
        di.reset();
        LoadProduct(p);
        di = std::make_unique<DeviceInterface>(CKString(u"T"), CKString(), nullptr, 0, 2, product.get(), nullptr,
                                               CKString(u"public"), CKString(u"private"), false);
        di->SetDriverCapabilityFlagsForTesting(p.driverFlags);
        const std::vector<int> supported = p.supported;
        device.integrate = [supported, more](SourceDataIntegratorInterfaces& integrator) {
            std::vector<FeatureId> list;
            for (int f : supported)
                list.emplace_back(static_cast<tagFeatureEnum>(f));
            if (!list.empty())
                integrator.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), list,
                                                                                          true);
            if (more)
                more(integrator);
        };
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device, di.get()};
        model->PopulateFromSourceData(sources, true);
        return RecordingEngine::Current()->Recorder();
    }

    static std::vector<unsigned> Rules(const RuleSets::RecordingIntegrator& r, const char* builder)
    {
        return r.RuleNumbers(std::string("DeviceInterface::") + builder);
    }
    // The builders of the family's rules in hand-over order, each run of
    // one builder's rules written once ("AddVontaKPIFConstraints:1").
    static std::vector<std::string> Runs(const RuleSets::RecordingIntegrator& r);
};

inline std::vector<std::string> VontaModelTest::Runs(const RuleSets::RecordingIntegrator& r)
{
    std::vector<std::string> out;
    std::string last;
    for (const auto& e : r.Entries()) {
        const std::string name = e.builder.rfind("DeviceInterface::", 0) == 0 ? e.builder.substr(17) : e.builder;
        if (name != last)
            out.push_back(name);
        last = name;
    }
    return out;
}

// a..b as a list.
inline std::vector<unsigned> Span(unsigned a, unsigned b)
{
    std::vector<unsigned> out;
    for (unsigned n = a; n <= b; ++n)
        out.push_back(n);
    return out;
}
inline std::vector<unsigned> Cat(std::initializer_list<std::vector<unsigned>> parts)
{
    std::vector<unsigned> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace vontatest
