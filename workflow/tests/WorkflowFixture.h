#pragma once
// A queue of our driver in the spooler stand-in, a recording data-source
// provider and a workflow object bound to the queue.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "complugins/DataSourceProvider.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "platform/os/OsVersion.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/tests/test_productdata_support.h"
#include "workflow/traditional/TraditionalWorkflow.h"
#include "workflow/traditional/WorkflowFeatureTables.h"

// Readable failure messages.
inline void PrintTo(const CKString& text, std::ostream* out) { *out << '"' << text.ToUtf8() << '"'; }

namespace workflowtest {

// A data source of the provider's that adds nothing and exports what it is
// told to.
class StubSource : public DataSource {
public:
    explicit StubSource(int32_t kind) : kind(kind) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override { ++integrated; }
    void UpdateCurrentSettings(FeatureServices&) override {}
    bool ExportSettings(AttributeBytesNameSpacesId& nameSpace, AttributeBytesRawList& list) override {
        if (exportNameSpace == 0)
            return false;
        nameSpace = AttributeBytesNameSpacesId(exportNameSpace);
        list = exported;
        return true;
    }
    int32_t kind;
    int integrated = 0;
    int32_t exportNameSpace = 0;
    AttributeBytesRawList exported;
};

// Hands out stub sources of the kinds it was given, in order; nuggets go to
// the plug-in core's own cache.
class Provider : public DataSourceProvider {
public:
    explicit Provider(std::vector<int32_t> kinds = {}) {
        for (int32_t kind : kinds)
            sources.push_back(std::make_unique<StubSource>(kind));
    }
    void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>& out) override {
        for (auto& source : sources)
            out.emplace_back(source->kind, source.get());
        out.insert(out.end(), others.begin(), others.end());
    }
    std::vector<std::unique_ptr<StubSource>> sources;
    // Real data sources of the plug-in core's (not owned), after the stubs.
    std::vector<std::pair<int32_t, DataSource*>> others;
};

class WorkflowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        root.InstallDriver();
        queue = root.AddQueue(u"Demo");
        GetSettingsUiScript() = SettingsUiScript();
    }
    void TearDown() override {
        workflow.reset();
        if (queue)
            plat::ClosePrinter(queue);
    }

    // The product facts of the queue's model ("KEY=value;..."), as the
    // spooler stores them.
    void SetProductFacts(const char16_t* facts) {
        const std::map<CKString, CKString> table{{CKString(u"Kovra Demo 4020"), CKString(facts)}};
        ByteBuffer raw, compressed;
        ASSERT_TRUE(ProductData::SerializeMappings(table, raw));
        CabCompressedBuffer::CompressBuffer(raw.data(), raw.size(), compressed);
        ASSERT_EQ(plat::SetPrinterData(queue, u"KProductData", plat::REG_BINARY, compressed.data(), compressed.getDword()),
                  0u);
        ProductData probe(queue, CKString(), ProductData::eModelTypeQueueProductId);
        ASSERT_TRUE(plat::EnsureDirectory(productdata_test::Linux(probe.GetPublicDCPFolderPath(true)), 0755));
        ProductData::ResetProcessTablesForTests();
    }

    // A workflow bound to the queue with the provider.
    TraditionalWorkflow& Make(Provider* withProvider = nullptr) {
        workflow = std::make_unique<TraditionalWorkflow>(withProvider ? withProvider : &provider);
        workflow->SetPrinter(queue);
        return *workflow;
    }
    FeatureServices& Services() { return workflow->GetDataModel()->GetFeatureServices(); }
    CKString OptionName(std::initializer_list<const char16_t*> path) {
        return Services().GetOptionFeature(WorkflowTables::Path(path)).GetValue().GetValueName();
    }
    std::vector<CKString> OptionsOf(std::initializer_list<const char16_t*> path) {
        std::vector<ValueId> values;
        workflow->GetDataModel()->GetCapabilitiesIntegrator().GetOptions(WorkflowTables::Path(path), values);
        std::vector<CKString> names;
        for (const ValueId& v : values)
            names.push_back(v.GetValueName());
        return names;
    }
    bool Supported(std::initializer_list<const char16_t*> path) {
        return workflow->GetDataModel()->GetCapabilitiesIntegrator().IsSupported(WorkflowTables::Path(path), true, true);
    }

    productdata_test::ProductDataRoot root;
    plat::PrinterHandle queue = nullptr;
    Provider provider;
    std::unique_ptr<TraditionalWorkflow> workflow;
};

}  // namespace workflowtest
