// The workflow's data model: source order per level, the workflow's own
// features, their option tables and fixed defaults, job-type features.

#include "platform/testing/ScopedEnvironmentVariable.h"
#include "toolbox/env/OperatingSystem.h"
#include "workflow/tests/WorkflowFixture.h"
#include "workflow/traditional/MiscDriverFeatureDataSource.h"
#include "workflow/traditional/RotateImage180Handler.h"

using namespace workflowtest;
using namespace WorkflowTables;

namespace {

// The kinds in source order; the workflow's own sources by name.
std::vector<std::string> Order(const std::vector<std::pair<int32_t, DataSource*>>& sources) {
    // The first match wins, so the kind is tested before the type: a source listed under the
    // device interface kind is "device" whatever its class. The workflow's own sources are
    // recognised by dynamic type, since their kind numbers alone would not tell which handler they
    // are. Stubs match none of the casts and come out as their number, so a stub of kind 7 gives
    // "7".
    std::vector<std::string> out;
    for (const auto& [kind, source] : sources) {
        if (kind == WorkflowBase::kDeviceInterfaceSourceKind)
            out.push_back("device");
        else if (dynamic_cast<MiscDriverFeatureDataSource*>(source))
            out.push_back("misc");
        else if (dynamic_cast<RotateImage180Handler*>(source))
            out.push_back("rotate");
        else if (dynamic_cast<TraditionalWorkflow*>(source))
            out.push_back("workflow");
        else
            out.push_back(std::to_string(kind));
    }
    return out;
}

}  // namespace

TEST_F(WorkflowFixture, BuildsTheModelOnce) {
    TraditionalWorkflow& wf = Make();
    EXPECT_TRUE(wf.InstantiateDatamodel(1, 3));
    ASSERT_NE(wf.GetDataModel(), nullptr);
    // Keeping the pointer lets the test tell a kept model from an equal one built anew; the level
    // must stay 3 although the second call passes 1.
    DataModelManager* first = wf.GetDataModel();
    wf.InstantiateDatamodel(2, 1);  // a model exists: nothing changes, not even the level
    EXPECT_EQ(wf.GetDataModel(), first);
    EXPECT_EQ(wf.GetDataModelLevel(), 3);
}

TEST_F(WorkflowFixture, SourceOrderPerLevel) {
    // The kinds are given out of numeric order, with 7 ahead of 4, so the expected lists show what
    // the workflow itself arranges. At level 1 only 1 and 4 of the stubs survive; at levels 2 and
    // 3 all six do, and 7 moves behind the workflow's own sources.
    const std::vector<int32_t> kinds{0, 1, 7, 4, 5, 9};
    const struct {
        int32_t level;
        std::vector<std::string> order;
    } cases[] = {
        {1, {"device", "1", "4", "misc", "rotate", "workflow"}},
        {2, {"device", "0", "1", "4", "5", "9", "misc", "rotate", "workflow", "7"}},
        {3, {"device", "0", "1", "4", "5", "9", "misc", "rotate", "workflow", "7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // The workflow keeps raw pointers to this provider and its stubs, which live for one pass
        // of the loop. That is why the workflow is reset at the end of the pass, before they go.
        Provider kindsProvider(kinds);
        TraditionalWorkflow& wf = Make(&kindsProvider);
        ASSERT_TRUE(wf.InstantiateDatamodel(1, c.level));
        std::vector<std::pair<int32_t, DataSource*>> sources;
        wf.GetDataSources(sources, c.level);
        // This second listing is compared after the build and must not integrate anything itself,
        // as the counts below stay at 0 or 1. The condition there covers the whole expression
        // before the question mark: at level 1, kind 7 expects 0 and kind 4 expects 1, while at
        // level 2 each stub expects 1.
        EXPECT_EQ(Order(sources), c.order);
        // Every listed source took part in the population.
        for (const auto& source : kindsProvider.sources)
            EXPECT_EQ(source->integrated, c.level == 1 && source->kind != 1 && source->kind != 4 ? 0 : 1)
                << source->kind;
        workflow.reset();
    }
}

TEST_F(WorkflowFixture, NoPrinterHandleBuildsWithoutDeviceInterface) {
    for (int32_t level : {0, 1, 3}) {
        // Built directly instead of through Make(), which would call SetPrinter with the fixture's
        // queue. The fixture's own provider was given no kinds, so it contributes no sources.
        TraditionalWorkflow wf(&provider);
        ASSERT_TRUE(wf.InstantiateDatamodel(1, level));  // no queue to keep nuggets for: none saved
        EXPECT_EQ(wf.GetDeviceInterface(), nullptr);
        EXPECT_NE(wf.GetDataModel(), nullptr);
    }
}

TEST_F(WorkflowFixture, PdlTableAndDriverFacts) {
    // Each row combines one bit from 0x40 to 0x400, which goes with the expected PDL, with low
    // bits that go with the renderer and base kit. The raster row adds 0x4000, making 0x4101, and
    // is the one row that expects the inbox value.
    const struct {
        uint64_t flags;
        const char16_t* pdl;
        const char16_t* renderer;
        const char16_t* creator;
        const char16_t* basekit;
        const char16_t* inbox;
    } cases[] = {
        {0x40 | 1, u"pdl-pclxl", u"renderer-unidrv", u"windows-pcl6-driver", u"drv-base-unidrv5", u"drv-isnot-inbox"},
        {0x80 | 1, u"pdl-pcl5", u"renderer-unidrv", u"windows-pcl5e-driver", u"drv-base-unidrv5", u"drv-isnot-inbox"},
        {0x100 | 1 | 0x4000, u"pdl-raster", u"renderer-unidrv", u"windows-raster-driver", u"drv-base-unidrv5",
         u"drv-is-inbox"},
        {0x200 | 2, u"pdl-ps", u"renderer-pscript", u"windows-ps-driver", u"drv-base-pscript5", u"drv-isnot-inbox"},
        {0x400 | 0xC, u"pdl-xps", u"renderer-xpsdrv", u"windows-xps-driver", u"drv-base-vista", u"drv-isnot-inbox"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        TraditionalWorkflow& wf = Make();
        // The flags go in before the build, because a workflow builds its model once. For the same
        // reason each row needs a new workflow.
        wf.SetDriverCapabilitiesForTesting(c.flags);
        ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
        EXPECT_EQ(OptionName({u"kdrv-driver-pdl"}), CKString(c.pdl));
        // OptionName gives the current value, whereas OptionsOf lists what the model offers.
        // Comparing with a one-element vector demands that no other renderer is on offer.
        EXPECT_EQ(OptionsOf({u"kdrv-driver-renderer"}), std::vector<CKString>{CKString(c.renderer)});
        EXPECT_EQ(OptionName({u"creator-name-attributes"}), CKString(c.creator));
        EXPECT_EQ(OptionName({u"kdrv-basekit"}), CKString(c.basekit));
        EXPECT_EQ(OptionName({u"kdrv-inbox"}), CKString(c.inbox));
        workflow.reset();
    }
}

TEST_F(WorkflowFixture, ColourProductTakesTheColourNames) {
    // The facts are stored on the queue, and the process-wide product tables reset, before the
    // workflow is made, so that the build reads the new facts.
    SetProductFacts(u"FAMPATH=DM01;COLORCAPABLE=Color;CONTROLLERFAMILY=R;");
    TraditionalWorkflow& wf = Make();
    // These are the flags that give windows-pcl5e-driver in the PDL table test. Only the product
    // facts differ here, so they account for the pcl5c name.
    wf.SetDriverCapabilitiesForTesting(0x80 | 1);
    ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
    EXPECT_EQ(OptionName({u"creator-name-attributes"}), u"windows-pcl5c-driver");
    EXPECT_EQ(OptionName({u"kdrv-colorcapability"}), u"drv-colorcap-color");
    EXPECT_TRUE(Supported({u"kdrv-privileged-color-print"}));
    EXPECT_EQ(OptionName({u"kdrv-privileged-color-print"}), u"Yes");
}

TEST_F(WorkflowFixture, MonochromeProductHasNoColourFeatures) {
    SetProductFacts(u"FAMPATH=DM01;COLORCAPABLE=Monochrome;CONTROLLERFAMILY=R;");
    TraditionalWorkflow& wf = Make();
    ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
    EXPECT_EQ(OptionName({u"kdrv-colorcapability"}), u"drv-colorcap-mono");
    EXPECT_EQ(OptionsOf({u"kdrv-colorcapability"}), std::vector<CKString>{CKString(u"drv-colorcap-mono")});
    // An empty option list is how a feature left out of the model shows itself here.
    EXPECT_TRUE(OptionsOf({u"kdrv-privileged-color-print"}).empty());
    EXPECT_TRUE(OptionsOf({u"kdrv-dev-sync-app-and-driver-black-and-white"}).empty());
}

TEST_F(WorkflowFixture, OperatingSystemCodes) {
    const struct {
        const char* version;
        const char16_t* value;
    } cases[] = {
        {"5.0", u"os-win2000"},
        {"6.1;workstation;x64", u"os-win7-64"},
        {"6.1;workstation;x86", u"os-win7-32"},
        {"6.2;server;x64", u"os-winserver2012-64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        plat::ScopedEnvironmentVariable os("KOVRA_OS_VERSION", c.version);
        // Answers about the system are cached for the process. Without a reset after the variable
        // changes, a row could still get the previous row's system.
        OperatingSystem::ResetCachedAnswersForTests();
        TraditionalWorkflow& wf = Make();
        ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
        EXPECT_EQ(OptionName({u"kdrv-operating-system"}).ToUtf8(), CKString(c.value).ToUtf8());
        workflow.reset();
    }
    // The last row's variable is restored by now, but the cache may still hold its answer;
    // clearing it keeps that from reaching later tests.
    OperatingSystem::ResetCachedAnswersForTests();
    EXPECT_EQ(CKString(OperatingSystemValue(2)), u"unspecified");
    EXPECT_EQ(CKString(OperatingSystemValue(19)), u"os-other");
    EXPECT_EQ(CKString(OperatingSystemValue(20)), u"unspecified");
}

TEST_F(WorkflowFixture, FixedDefaultsReadBackByName) {
    TraditionalWorkflow& wf = Make();
    ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
    // These are the model's defaults, a separate list from the current settings that OptionName
    // reads.
    ListOfFeaturesRef defaults = wf.GetDataModel()->GetDefaultSettings();
    const struct {
        const char16_t* feature;
        const char16_t* value;
    } options[] = {
        {u"kdrv-ui-ok-or-apply-result", u"kdrv-ui-ok-or-apply-accepted"},
        {u"kdrv-device-bidi-communication", u"bidi-communication-auto"},
        {u"kdrv-green-features", u"green-features-enabled"},
        {u"kdrv-adv-smart-proof", u"adv-smart-proof-disabled"},
        {u"creator-name-pdl", u"unknown-application"},
        {u"kdrv-language", u"kdrv-language-use-system"},
        {u"kdrv-fit-force-to-page", u"no-scale"},
        {u"kdrv-orientation", u"orientation-portrait-and-landscape"},
        {u"kdrv-subsequent-rotation", u"subsequent-rotation-disable"},
        {u"kdrv-sizes-to-rotate", u"sef-paper-only"},
    };
    for (const auto& o : options)
        EXPECT_EQ(defaults.GetOptionFeature(F(o.feature)).GetValue().GetValueName(), CKString(o.value)) << CKString(o.feature).ToUtf8();
    CKString version;
    ASSERT_TRUE(defaults.GetStringFeature(F(u"creator-version-attributes")).GetValue(version));
    // A result of 0 means the text starts with this prefix; what follows the opening bracket is
    // left unchecked.
    EXPECT_EQ(version.Find(u"5.303.24.0N 2013.03.29; DCP: DM01("), 0) << version.ToUtf8();
    // Starts as true so that a read which leaves it untouched fails the check below.
    bool patch = true;
    ASSERT_TRUE(defaults.GetBooleanFeature(F(u"kdrv-device-advanced-office-patch")).GetValue(patch));
    EXPECT_FALSE(patch);
    // The features the workflow declares are in the model.
    for (const char16_t* name : {u"kdrv-help-path", u"kdrv-printer-name", u"kdrv-device-bidi-ip-address"})
        EXPECT_TRUE(Supported({name})) << CKString(name).ToUtf8();
    EXPECT_EQ(OptionName({u"kdrv-printer-name"}), u"Demo");
}

TEST_F(WorkflowFixture, LumtarFamilyStartsWithoutIntelligentRotation) {
    for (const char16_t* family : {u"O", u"R"}) {
        // The joined string is a temporary that lives until the call returns, long enough for its
        // c_str() pointer. The second pass overwrites the facts of the same queue, so R acts as
        // the counterpart to O.
        SetProductFacts((std::u16string(u"FAMPATH=DM01;CONTROLLERFAMILY=") + family + u";").c_str());
        TraditionalWorkflow& wf = Make();
        ASSERT_TRUE(wf.InstantiateDatamodel(1, 0));
        EXPECT_EQ(OptionName({u"kdrv-intelligent-rotation"}),
                  CKString(family == std::u16string(u"O") ? u"intelligent-rotation-disable"
                                                          : u"intelligent-rotation-enable"));
        workflow.reset();
    }
}

TEST_F(WorkflowFixture, BidiDecision) {
    // The queue's port names no address: no bidirectional communication.
    TraditionalWorkflow& wf = Make();
    ASSERT_TRUE(wf.InstantiateDatamodel(1, 3));
    // Level 3 by itself maps to flag 1, as checked below, so the 0 here comes from the queue and
    // not from the level.
    EXPECT_EQ(wf.GetLastBidiFlag(), 0);
    EXPECT_TRUE(wf.GetReadCommunityName().IsEmpty());
    EXPECT_EQ(BidiFlagForLevel(2), 2);
    for (int32_t level : {0, 1, 3})
        EXPECT_EQ(BidiFlagForLevel(level), 1);
    EXPECT_EQ(CKString(LevelName(3)), u"WF_DM_FULLBLOWN_WITH_UI");
    EXPECT_EQ(CKString(LevelName(7)), u"UNKNOWN!");
}

TEST_F(WorkflowFixture, CommonConfigurationKeys) {
    const struct {
        // The first row sets two PDL bits, 0x240, and expects "M PS": the PostScript bit takes
        // precedence over 0x40. The last row shows that 0x80 adds no suffix.
        uint64_t flags;
        const char16_t* key;
    } cases[] = {{0x200 | 0x40, u"M PS"}, {0x40, u"M PCL6"}, {0x400, u"M XPS"}, {0x80, u"M"}};
    for (const auto& c : cases)
        EXPECT_EQ(TraditionalWorkflow::CommonConfigKey(CKString(u"M"), c.flags), CKString(c.key));
    // This name already denotes a family and is returned unchanged, although 0x200 would append "
    // PS" to a plain model name.
    EXPECT_EQ(TraditionalWorkflow::CommonConfigKey(CKString(u"kdrv-upd-family_m"), 0x200), u"kdrv-upd-family_m");
}

TEST_F(WorkflowFixture, ConfiguredBidiOffAndCustomMediaSource) {
    TraditionalWorkflow& wf = Make();
    std::vector<CKString> keys;
    // The loader has to be installed before the build, which is when it is called.
    wf.SetCommonFeatureConfigLoader([&keys](const CKString& model, const CKString&, int32_t type) {
        keys.push_back(model);
        EXPECT_EQ(type, 1);
        CommonFeatureSetting bidi;
        bidi.feature = F(u"kdrv-device-bidi-communication");
        bidi.value = CKString(u"bidi-communication-off");
        CommonFeatureSetting media;
        media.feature = F(u"kdrv-custom_media-types-source");
        media.valueType = CommonFeatureSetting::kString;
        media.value = CKString(u"  ");
        return std::vector<CommonFeatureSetting>{bidi, media};
    });
    ASSERT_TRUE(wf.InstantiateDatamodel(2, 3));
    EXPECT_EQ(wf.GetLastBidiFlag(), 0);
    // Shows that the loader ran at all; the check on the type inside it would otherwise pass
    // unnoticed by never being reached.
    ASSERT_FALSE(keys.empty());
    EXPECT_TRUE(Supported({u"kdrv-custom_media-types-source"}));
    // The configuration applied to the current settings as well.
    EXPECT_EQ(OptionName({u"kdrv-device-bidi-communication"}), u"bidi-communication-off");
}
