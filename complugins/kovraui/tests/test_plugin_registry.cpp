// The live plug-in object registry: what its clean-up releases, and the
// closing flag that makes the objects' own unregistering a no-op.

#include <gtest/gtest.h>

#include <optional>

#include "complugins/kovraui/PluginObjectRegistry.h"

namespace {

// An object that unregisters itself from its registry in Release, as the
// plug-in object does when its count reaches 0.
class Tracked : public IUnknown {
public:
    explicit Tracked(PluginObjectRegistry& registry) : m_registry(registry) {}
    HRESULT QueryInterface(const GUID&, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_nRefs; }
    uint32_t Release() override {
        ++m_nReleases;
        if (--m_nRefs == 0)
            m_nUnregisterAnswer = int(m_registry.Erase(this));
        return uint32_t(m_nRefs);
    }
    int m_nRefs = 1;
    int m_nReleases = 0;
    int m_nUnregisterAnswer = -1;

private:
    PluginObjectRegistry& m_registry;
};

}  // namespace

TEST(PluginObjectRegistry, CleanUpReleasesEachLeftoverOnce) {
    std::optional<PluginObjectRegistry> registry(std::in_place);
    EXPECT_EQ(std::u16string(registry->GetName()), u"KovraUI Plug-in");
    Tracked x(*registry), y(*registry), z(*registry);
    EXPECT_EQ(registry->Insert(&x), 1u);
    EXPECT_EQ(registry->Insert(&y), 2u);
    EXPECT_EQ(registry->Insert(&z), 3u);
    EXPECT_EQ(registry->Insert(&z), 3u);  // by pointer: once
    // One released by its owner before the module goes.
    x.Release();
    EXPECT_EQ(x.m_nUnregisterAnswer, 2);
    y.AddRef();  // held twice: the registry's one Release leaves it alive
    registry.reset();  // the module's clean-up
    EXPECT_EQ(x.m_nReleases, 1);  // not again
    EXPECT_EQ(y.m_nReleases, 1);
    EXPECT_EQ(y.m_nRefs, 1);
    EXPECT_EQ(z.m_nReleases, 1);
    // z's own unregistering ran while the map was walked: a no-op.
    EXPECT_EQ(z.m_nUnregisterAnswer, 0);
}
