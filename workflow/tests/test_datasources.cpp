// The workflow library's two data sources on small models: the rotation
// handler and the miscellaneous driver features (colour output correction,
// copies and collation selection, separator-sheet rules).

#include <algorithm>
#include <functional>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/env/ProductStringLoader.h"
#include "workflow/tests/WorkflowFixture.h"
#include "workflow/traditional/MiscDriverFeatureDataSource.h"
#include "workflow/traditional/RotateImage180Handler.h"

using namespace workflowtest;
using namespace WorkflowTables;

namespace {

// Declares what a test's device would: features, options and defaults.
class DeviceLike : public DataSource {
public:
    using Declare = std::function<void(SourceDataIntegratorInterfaces&, ICapabilitiesIntegrator&)>;
    // The callback is moved into the device and run later, from IntegrateSourceData. A lambda that
    // captures by reference, as the copies test does with its row, is therefore valid only while
    // the captured object lives; Build calls it before that row ends.
    explicit DeviceLike(Declare declare) : m_declare(std::move(declare)) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override {
        // The capabilities view is taken from the integrator that is being populated, so what the
        // callback declares lands in the model under construction and not in a fixed one.
        m_declare(integrator, integrator.GetCapabilitiesIntegrator());
    }
    // This source adds nothing when the current settings are refreshed; the tests change values
    // through Set instead.
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    Declare m_declare;
};

void Options(ICapabilitiesIntegrator& caps, std::initializer_list<const char16_t*> path, const char16_t* owner,
             std::initializer_list<const char16_t*> values) {
    // Names become values of the owner feature in the order given, and the tests compare option
    // names in sequence, so reordering a list here changes what they expect. The owner is passed
    // apart from the path because a path may be nested: media-col, then kdrv-media-size-option,
    // with the latter as owner.
    std::vector<ValueId> out;
    for (const char16_t* v : values)
        out.push_back(V(owner, v));
    caps.AddOptionsCapability(Path(path), out, true);
}

void SupportAtRoot(ICapabilitiesIntegrator& caps, std::initializer_list<const char16_t*> names) {
    std::vector<FeatureId> features;
    for (const char16_t* n : names)
        features.push_back(F(n));
    // A default-constructed context names no parent feature, so the names are declared at the top
    // level of the model.
    caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), features, true);
}

class SourcesFixture : public WorkflowFixture {
protected:
    // A model of the device's declarations and the source under test.
    void Build(DataSource& source, DeviceLike::Declare declare) {
        // Assigning here destroys the device of an earlier Build. The looping tests reset the
        // model at the end of each pass, so no older model is left by the time its device is
        // replaced.
        device = std::make_unique<DeviceLike>(std::move(declare));
        model = std::make_unique<DataModelManager>(DataModelIds::DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"),
                                                   loader, nullptr, false, false);
        // The device is listed ahead of the source under test, whose options build on the
        // device's. The colour corrections, for example, start with the adjustments that
        // ColourAdjustments declares.
        std::vector<DataSource*> sources{device.get(), &source};
        model->PopulateFromSourceData(sources, true);
    }
    // Names come back in the model's own order. A feature without options gives an empty vector,
    // which the copies test takes to mean that the selection is not offered.
    std::vector<CKString> Names(std::initializer_list<const char16_t*> path) {
        std::vector<ValueId> values;
        model->GetCapabilitiesIntegrator().GetOptions(Path(path), values);
        std::vector<CKString> names;
        for (const ValueId& v : values)
            names.push_back(v.GetValueName());
        return names;
    }
    CKString Current(std::initializer_list<const char16_t*> path) {
        return model->GetFeatureServices().GetOptionFeature(Path(path)).GetValue().GetValueName();
    }
    void Set(std::initializer_list<const char16_t*> path, const char16_t* owner, const char16_t* value) {
        // The value is stored first and the observers are told afterwards, so a handler that
        // reacts to the notification reads the new value.
        model->GetFeatureServices().GetOptionFeature(Path(path)).SetValue(V(owner, value), true, false);
        model->GetFeatureServices().NotifyObservers();
    }
    // The product data is made from the queue the fixture holds at the moment of the call. A test
    // that swaps the queue or sets product facts does that first.
    std::unique_ptr<ProductData> Product() {
        return std::make_unique<ProductData>(queue, CKString(), ProductData::eModelTypeQueueModelId);
    }

    ProductStringLoader loader;
    std::unique_ptr<DeviceLike> device;
    // Declared last, so it is destroyed first, ahead of the device and the string loader it was
    // built with.
    std::unique_ptr<DataModelManager> model;
};

std::vector<CKString> Strings(std::initializer_list<const char16_t*> names) {
    std::vector<CKString> out;
    for (const char16_t* n : names)
        out.emplace_back(n);
    return out;
}

// The order of the three adjustments carries through to the correction list. The entry none is the
// one some products drop, and automatic is the value expected to be current afterwards.
void ColourAdjustments(SourceDataIntegratorInterfaces&, ICapabilitiesIntegrator& caps) {
    SupportAtRoot(caps, {u"color-adjustment-set", u"undefined-spot-color-text"});
    Options(caps, {u"color-adjustment-set"}, u"color-adjustment-set", {u"none", u"srgb-display", u"automatic"});
}

}  // namespace

TEST_F(SourcesFixture, ColourOutputCorrectionByProduct) {
    // The rows vary the controller family, the product and a single PDL flag. With family J at
    // 0x200 the entry none stays; with family R it goes at 0x40 and 0x80 but stays at 0x200.
    // Product PW30 is the one row that adds kdrv-press-match at the end.
    const struct {
        const char16_t* facts;
        const char16_t* productId;
        uint64_t pdl;
        std::vector<CKString> tail;  // after the adjustments copied
        bool none;
    } cases[] = {
        {u"FAMPATH=DM01;CONTROLLERFAMILY=J;", u"DM01", 0x200, Strings({u"kdrv-use-printer-control-panel-setting"}), true},
        {u"FAMPATH=DM01;CONTROLLERFAMILY=J;", u"PW30", 0x200,
         Strings({u"kdrv-use-printer-control-panel-setting", u"kdrv-press-match"}), true},
        {u"FAMPATH=DM01;CONTROLLERFAMILY=R;", u"DM01", 0x40, Strings({u"kdrv-use-printer-control-panel-setting"}),
         false},
        {u"FAMPATH=DM01;CONTROLLERFAMILY=R;", u"DM01", 0x80, Strings({u"kdrv-use-printer-control-panel-setting"}),
         false},
        {u"FAMPATH=DM01;CONTROLLERFAMILY=R;", u"DM01", 0x200, Strings({u"kdrv-use-printer-control-panel-setting"}),
         true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(CKString(c.productId).ToUtf8() + " " + std::to_string(c.pdl));
        // The open handle is closed before the member is overwritten, since nothing else in this
        // loop keeps the old one. The running index gives the new queues distinct names, Queue 1
        // to Queue 5.
        plat::ClosePrinter(queue);
        queue = root.AddQueue(CKString::FromUtf8("Queue " + std::to_string(++index)).ToU16String(), c.productId);
        SetProductFacts(c.facts);
        auto product = Product();
        MiscDriverFeatureDataSource misc(product.get());
        // The flags have to be in place before Build, because the options are worked out while the
        // model is being populated.
        misc.SetDriverPdlFlagsForTesting(c.pdl);
        Build(misc, ColourAdjustments);
        // The expected list is put together in the order the model must give. The first row yields
        // none, srgb-display, automatic, kdrv-custom-color-correction and
        // kdrv-use-printer-control-panel-setting; the row with 0x40 yields the same without none,
        // so four entries.
        std::vector<CKString> expected;
        if (c.none)
            expected.emplace_back(u"none");
        for (const char16_t* n : {u"srgb-display", u"automatic", u"kdrv-custom-color-correction"})
            expected.emplace_back(n);
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(Names({u"kdrv-color-output-correction"}), expected);
        // The current value is automatic in all five rows, whether or not none is offered.
        EXPECT_EQ(Current({u"kdrv-color-output-correction"}), u"automatic");
        // The model is a fixture member and would outlive misc and product, which end with this
        // pass.
        model.reset();
    }
}

TEST_F(SourcesFixture, ProductThreeThreeTwoFourHasTwentyCustomCorrections) {
    plat::ClosePrinter(queue);
    queue = root.AddQueue(u"Vcd", u"3324");
    auto product = Product();
    MiscDriverFeatureDataSource misc(product.get());
    Build(misc, ColourAdjustments);
    const std::vector<CKString> names = Names({u"kdrv-color-output-correction"});
    // At least 21 names are needed: the control panel setting and the twenty custom corrections
    // after it.
    ASSERT_GE(names.size(), 21u);
    const auto control = std::find(names.begin(), names.end(), CKString(u"kdrv-use-printer-control-panel-setting"));
    ASSERT_NE(control, names.end());
    // The distance to the end counts the control panel entry itself, so 21 means exactly twenty
    // names follow it and nothing comes after them. It also keeps control[20], the last index read
    // below, inside the vector.
    ASSERT_EQ(names.end() - control, 21);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(control[i], CKString::FromUtf8("kdrv-custom-vcd-" + std::to_string(i)));
}

TEST_F(SourcesFixture, CopiesAndCollationSelection) {
    // Only the maximum of copies changes. 9999 is past the 999 of kdrv-ms-copies, so the selection
    // is offered; 99 is below it, so there is nothing to select. Equal maxima are not covered.
    const struct {
        int32_t copiesMax, msMax;
        bool selection;
    } cases[] = {{9999, 999, true}, {99, 999, false}};  // copies required: offered only past the platform's maximum
    for (const auto& c : cases) {
        SCOPED_TRACE(c.copiesMax);
        // No product data is given: the outcome here follows from the ranges and the required
        // features declared below.
        MiscDriverFeatureDataSource misc(nullptr);
        Build(misc, [&c](SourceDataIntegratorInterfaces&, ICapabilitiesIntegrator& caps) {
            SupportAtRoot(caps, {u"copies", u"kdrv-ms-copies", u"sheet-collate"});
            // Marking copies as required ties its selection to the comparison of the two maxima.
            // sheet-collate is left unmarked, so its selection is expected in both rows.
            caps.AddListOfFeaturesRequiredCapability(FeatureIdWithContext(), F(u"copies"), true);
            caps.AddIntegerRangeCapability(Key(u"copies"), 1, c.copiesMax);
            caps.AddIntegerRangeCapability(Key(u"kdrv-ms-copies"), 1, c.msMax);
            Options(caps, {u"sheet-collate"}, u"sheet-collate", {u"collated", u"uncollated"});
        });
        // The selection has three options or none at all, and its current value is read only in
        // the row where it exists.
        EXPECT_EQ(Names({u"kdrv-copies-selection"}).size(), c.selection ? 3u : 0u);
        if (c.selection)
            EXPECT_EQ(Current({u"kdrv-copies-selection"}), u"Use-Application-Copies");
        // sheet-collate is not required: the collation selection comes.
        EXPECT_EQ(Names({u"kdrv-collation-selection"}),
                  Strings({u"selected-application-collation", u"selected-printer-default", u"selected-collated",
                           u"selected-uncollated"}));
        model.reset();
    }
}

TEST_F(SourcesFixture, RotationFollowsMediaSizesAndPageRotation) {
    RotateImage180Handler rotate(nullptr);
    Build(rotate, [](SourceDataIntegratorInterfaces&, ICapabilitiesIntegrator& caps) {
        SupportAtRoot(caps, {u"media-col", u"page-rotation"});
        // The size option is a child of media-col, so it is declared supported under that key and
        // its values are added through a path of two steps.
        caps.AddListOfFeaturesSupportedCapability(Key(u"media-col"), F(u"kdrv-media-size-option"), true);
        Options(caps, {u"media-col", u"kdrv-media-size-option"}, u"kdrv-media-size-option", {u"iso-a4", u"na-letter"});
        Options(caps, {u"page-rotation"}, u"page-rotation", {u"rotate-0", u"rotate-180"});
    });
    // The device's sizes (the model's own handlers may add more), then the
    // two of the handler's.
    const std::vector<CKString> sizes = Names({u"kdrv-sizes-to-rotate"});
    // Four is the lower bound: iso-a4 and na-letter from the device, plus sef-paper-only and
    // all-paper-sizes from the handler.
    ASSERT_GE(sizes.size(), 4u);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), CKString(u"iso-a4")), sizes.end());
    const auto a4 = std::find(sizes.begin(), sizes.end(), CKString(u"iso-a4"));
    const auto sef = std::find(sizes.begin(), sizes.end(), CKString(u"sef-paper-only"));
    ASSERT_NE(sef, sizes.end());
    // Both iterators point into the same vector, so comparing them compares positions: the
    // device's sizes come before the handler's two.
    EXPECT_LT(a4, sef);
    // Makes sure an entry follows sef-paper-only before sef[1] is read.
    ASSERT_NE(sef + 1, sizes.end());
    EXPECT_EQ(sef[1], u"all-paper-sizes");
    // The starting value, read before page-rotation has been set: intelligent rotation is enabled.
    EXPECT_EQ(Current({u"kdrv-intelligent-rotation"}), u"intelligent-rotation-enable");

    // A change of page-rotation reaches the handler as an upgraded current
    // setting.
    const auto rotationChanged = [&rotate]() {
        // The change is wrapped in a bundle and handed straight to the handler, so each step below
        // controls when the handler reacts. The notification names the current settings, the
        // page-rotation key and a changed value, but not the new value itself, which is why Set
        // must come first.
        NotificationBundle bundle;
        bundle.AddNotification(FeatureChangeNotification(
            SettingsInstanceId(DataModelIds::SETTINGS_CURRENT),
            SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(Key(u"page-rotation"))),
            FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED)));
        rotate.ProcessNotification(bundle, 0);
    };
    // Orientation gets a known value first, so that the check after rotate-0 can tell untouched
    // from rewritten.
    Set({u"kdrv-orientation"}, u"kdrv-orientation", u"orientation-portrait");
    Set({u"page-rotation"}, u"page-rotation", u"rotate-0");
    rotationChanged();
    // With rotate-0 the handler turns off both intelligent and subsequent rotation, although
    // intelligent rotation was enabled a moment ago.
    EXPECT_EQ(Current({u"kdrv-intelligent-rotation"}), u"intelligent-rotation-disable");
    EXPECT_EQ(Current({u"kdrv-subsequent-rotation"}), u"subsequent-rotation-disable");
    EXPECT_EQ(Current({u"kdrv-orientation"}), u"orientation-portrait");  // untouched

    // Going to rotate-180 has wider effects than going to rotate-0: subsequent rotation comes on,
    // the sizes move to all-paper-sizes, and the orientation that was left alone before is now
    // changed too.
    Set({u"page-rotation"}, u"page-rotation", u"rotate-180");
    rotationChanged();
    EXPECT_EQ(Current({u"kdrv-subsequent-rotation"}), u"subsequent-rotation-enable");
    EXPECT_EQ(Current({u"kdrv-sizes-to-rotate"}), u"all-paper-sizes");
    EXPECT_EQ(Current({u"kdrv-orientation"}), u"orientation-portrait-and-landscape");
}

TEST_F(SourcesFixture, RotationIgnoresWhatIsNotABundle) {
    RotateImage180Handler rotate(nullptr);
    // The device declares nothing, so the sizes feature checked at the end comes without any help
    // from it.
    Build(rotate, [](SourceDataIntegratorInterfaces&, ICapabilitiesIntegrator&) {});
    // This is the same change notification as in the test above, but passed bare. The handler must
    // let it pass without effect.
    rotate.ProcessNotification(FeatureChangeNotification(SettingsInstanceId(DataModelIds::SETTINGS_CURRENT),
                                                         SharedPtr<SettingIdWithContext>(
                                                             new FeatureIdWithContext(Key(u"page-rotation"))),
                                                         FeatureChangeId(DataModelIds::FEAT_CHANGE_VALUE_CHANGED)),
                               0);
    // Read from the default settings, where the size choice must still be sef-paper-only.
    EXPECT_EQ(model->GetDefaultSettings().GetOptionFeature(F(u"kdrv-sizes-to-rotate")).GetValue().GetValueName(),
              u"sef-paper-only");
}
