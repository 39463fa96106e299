#pragma once
// A family D printer's data model (or another family's, by its mapping's
// controller-family letter) built the way the manager builds one, with
// the device interface as its source, and every rule it is given recorded
// with its builder and rule number (passed on to the real engine where a
// test asks for one).

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "modellib/constraintengine/conditions/ComplexCondition.h"
#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/host/DataModelConstraintEngineMkII.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "modellib/datamodel/tests/test_dataservices_support.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/rules/framework/RecordingIntegrator.h"
#include "modellib/deviceinterface/rules/framework/RuleFrame.h"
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

// Capabilities that support every feature but the listed ones (the model's
// own capabilities count every top-level feature as supported).
class SupportAnswers : public servicestest::PlainCapabilities {
public:
    std::set<int> unsupported;
    mutable std::vector<int> asked;
    bool IsSupported(const FeatureIdWithContext& feature, bool, bool) const override
    {
        const int f = feature.GetFeatureId().GetFeatureEnum();
        asked.push_back(f);
        return unsupported.count(f) == 0;
    }
};

// The interfaces of a built model for a second integration of the device
// interface: the model's own services, the capabilities above, and a
// recorder of their own for the rules.
class Reintegration : public SourceDataIntegratorInterfaces {
public:
    Reintegration(DataModelManager& model, IConstraintsIntegratorMkII* forwardTo = nullptr)
        : recorder(forwardTo), m_model(model)
    {
    }
    SupportAnswers answers;
    RuleSets::RecordingIntegrator recorder;
    void ImportKsdfDocument(const ByteBuffer&, const std::vector<CKString>&, const ValueId&,
                            AttributeTranslator::SourceOfTranslatorDataEnum,
                            AttributeTranslator::ImportListOfValuesActionEnum) override
    {
    }
    void ImportXmlConstraints(const ByteBuffer&, const CKString&) override {}
    ICapabilitiesIntegrator& GetCapabilitiesIntegrator() override { return answers; }
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return recorder; }
    ListOfFeaturesRef GetDefaultSettings() override { return m_model.GetDefaultSettings(); }
    ListOfFeaturesRef GetSupplementalDefaultSettings() override { return m_model.GetSupplementalDefaultSettings(); }
    IDefaultSettings& GetAdvancedDefaultSettingsInterface() override
    {
        return m_model.GetAdvancedDefaultSettingsInterface();
    }
    MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandler() override
    {
        return m_model.GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandler() override
    {
        return m_model.GetMediaSizeTypeConditionHandler();
    }
    TrayMediaTypeHandler& GetTrayMediaTypeHandler() override { return m_model.GetTrayMediaTypeHandler(); }
    MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandlerRef() override
    {
        return m_model.GetMediaSizeRangeConditionHandler();
    }
    MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandlerRef() override
    {
        return m_model.GetMediaSizeTypeConditionHandler();
    }
    UpgradeServices& GetUpgradeServices() override { return m_model.GetUpgradeServices(); }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForCapabilities(
        FeaturesParticipatingInFormatEnum format) override
    {
        return m_model.GetAttributeBytesListTranslatorForCapabilities(format);
    }
    std::unique_ptr<AttributeBytesListTranslator> GetAttributeBytesListTranslatorForActiveDefaults(
        FeaturesParticipatingInFormatEnum format) override
    {
        return m_model.GetAttributeBytesListTranslatorForActiveDefaults(format);
    }
    std::unique_ptr<KcapTranslator> GetKcapTranslator(KcapContentsOfInterestEnum contents) override
    {
        return m_model.GetKcapTranslator(contents);
    }

private:
    DataModelManager& m_model;
};

// An integrator that fails like an allocation at one rule of one builder.
class FailingAt : public IConstraintsIntegratorMkII {
public:
    FailingAt(IConstraintsIntegratorMkII& next, const char* builder, unsigned rule)
        : m_next(next), m_builder(builder), m_rule(rule)
    {
    }
    void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) override
    {
        const RuleSets::RuleOrigin* origin = RuleSets::CurrentRuleOrigin();
        if (origin && m_builder == origin->method && origin->number == m_rule)
            throw std::bad_alloc();
        m_next.AddConstraintDefinition(definition);
    }
    void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& d) override { m_next.AddConstraintRemoval(d); }
    void RegisterSetting(const SharedPtr<SettingIdWithContext>& s) override { m_next.RegisterSetting(s); }

private:
    IConstraintsIntegratorMkII& m_next;
    std::string m_builder;
    unsigned m_rule;
};

class FailingReintegration : public Reintegration {
public:
    FailingReintegration(DataModelManager& model, const char* builder, unsigned rule)
        : Reintegration(model), failing(recorder, builder, rule)
    {
    }
    FailingAt failing;
    IConstraintsIntegratorMkII& GetConstraintsIntegrator() override { return failing; }
};

// What makes one printer of the family.
struct VontaPrinter {
    std::string id;                 // the product's unique id
    std::string model = "Test Model";
    bool kcpt = false;              // KCPT_SUPPORT given
    uint64_t driverFlags = 0;       // the driver's language bits
    std::string family = "J";       // the mapping's controller-family letter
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
    void LoadProduct(const VontaPrinter& p)
    {
        ProductData::ResetProcessTablesForTests();
        const CKString folder(u"C:\\ProgramData\\vonta-maps");
        std::string linux;
        ASSERT_EQ(plat::MapWindowsPath(folder.ToU16String(), linux), 0u);
        plat::EnsureDirectory(linux, 0755);
        std::ofstream(linux + "/test.map", std::ios::binary)
            << "Model: " << p.model << "\nCONTROLLERFAMILY: " << p.family << "\nFAMPATH: " << p.id << "\n"
            << (p.kcpt ? "KCPT_SUPPORT: 3.0\n" : "");
        product = std::make_unique<ProductData>();
        product->Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
        ASSERT_TRUE(product->UpdateRegistryMappings(folder, false));
        ASSERT_TRUE(product->Initialize(nullptr, CKString::FromUtf8(p.model), ProductData::eModelTypeModelNameOnly));
        ASSERT_EQ(product->GetPrinterProductUniqueId(), CKString::FromUtf8(p.id));
    }

    // A device interface of the loaded product, without a device, with the
    // printer's driver bits.
    std::unique_ptr<DeviceInterface> MakeDeviceInterface(const VontaPrinter& p)
    {
        auto made = std::make_unique<DeviceInterface>(CKString(u"T"), CKString(), nullptr, 0, 2, product.get(), nullptr,
                                                      CKString(u"public"), CKString(u"private"), false);
        made->SetDriverCapabilityFlagsForTesting(p.driverFlags);
        return made;
    }

    // Builds the printer's model; the recorder of its rules.
    RuleSets::RecordingIntegrator& Build(const VontaPrinter& p, std::function<void(SourceDataIntegratorInterfaces&)> more = {})
    {
        model.reset();
        di.reset();
        LoadProduct(p);
        di = MakeDeviceInterface(p);
        device.integrate = [more](SourceDataIntegratorInterfaces& integrator) {
            if (more)
                more(integrator);
        };
        model = std::make_unique<DataModelManager>(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\drivers"), loader, nullptr,
                                                   false, false);
        std::vector<DataSource*> sources{&device, di.get()};
        model->PopulateFromSourceData(sources, true);
        return RecordingEngine::Current()->Recorder();
    }

    // The printer's rules again, from a second device interface integrating
    // into the built model, with the features listed unsupported.
    std::unique_ptr<Reintegration> Rerun(const VontaPrinter& p, std::set<int> unsupported)
    {
        if (!model)
            Build(p);
        auto again = std::make_unique<Reintegration>(*model);
        again->answers.unsupported = std::move(unsupported);
        MakeDeviceInterface(p)->IntegrateSourceData(*again);
        return again;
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

// The supported sizes within the range of one table row's size-range condition.
inline std::set<std::string> SizesInRange(const RuleSets::RuleTable& table, unsigned number, PageSizeDictionary& dictionary)
{
    MediaSizeRangeConditionHandler range(&dictionary, nullptr);
    MediaSizeTypeConditionHandler type(&dictionary, nullptr);
    RuleSets::NotationEnvironment environment;
    environment.mediaSizeRangeHandler = &range;
    environment.mediaSizeTypeHandler = &type;
    Condition trigger, target;
    ConstraintMkIIOptions options;
    RuleSets::RuleFrame::ComposeRow(*table.Find(number), environment, trigger, target, options);
    // The condition alone, or a part of the row's trigger.
    const MediaSizeRangeCondition* condition = dynamic_cast<const MediaSizeRangeCondition*>(trigger.GetICondition());
    if (const auto* complex = dynamic_cast<const ComplexCondition*>(trigger.GetICondition())) {
        for (const auto& part : complex->GetConditions())
            if (const auto* r = dynamic_cast<const MediaSizeRangeCondition*>(part.get()))
                condition = r;
    }
    EXPECT_NE(condition, nullptr);
    std::set<std::string> out;
    if (!condition)
        return out;
    ValSet values;
    range.GetSupportedMediaSizesInRange(*condition->GetMediaSizeOptionFeature(), values,
                                        condition->GetMinProcessDimension(), condition->GetMaxProcessDimension(),
                                        condition->GetMinCrossProcessDimension(),
                                        condition->GetMaxCrossProcessDimension());
    for (const ValueId& v : values.GetValues())
        out.insert(v.GetValueName().ToUtf8());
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

// A top-level option feature of a small test model: its values and default.
struct OptionFeature {
    int feature;
    std::vector<int> values;
    int initial;
};

// Declares the features supported at the root, each with its values, and
// their defaults in the standard defaults.
inline void IntegrateOptionFeatures(SourceDataIntegratorInterfaces& integrator, const std::vector<OptionFeature>& options)
{
    ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
    std::vector<FeatureId> features;
    for (const OptionFeature& o : options)
        features.emplace_back(static_cast<tagFeatureEnum>(o.feature));
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), features, true);
    Settings& standard = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
    for (const OptionFeature& o : options) {
        const FeatureIdWithContext at{FeatureId(static_cast<tagFeatureEnum>(o.feature))};
        std::vector<ValueId> values;
        for (int v : o.values)
            values.emplace_back(static_cast<tagValueEnum>(v));
        caps.AddOptionsCapability(at, values, false);
        standard.SetOptionValue(at, ValueId(static_cast<tagValueEnum>(o.initial)), true);
    }
}

} // namespace vontatest
