// The job-ticket capabilities handler: the features kdrv-print-kpif supports
// for each kind of the product-data entry "KCPTPARTIALSUPPORT" (its text in
// any case), nothing for a missing or unknown entry or without product data,
// and the capability write reaching an observer of kdrv-print-kpif.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/handlers/KpifCapabilitiesHandler.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"
#include "toolbox/tests/test_productdata_support.h"

using namespace sat;

namespace {

// Product data whose one record carries the entry (none when empty).
ProductData WithEntry(const std::string& entry)
{
    // The product data is given the Windows form of the folder, while the file itself is written
    // to the place that Linux() maps it to.
    const CKString folder(u"C:\\ProgramData\\maps");
    const std::string linux = productdata_test::Linux(folder);
    plat::EnsureDirectory(linux, 0755);
    // The model name has to equal the one passed to the second Initialize below, or the record is
    // not found.
    std::string text = "Model: Kovra Test 1\nPRINTERLANG: pcl6\n";
    // An empty entry leaves the whole line out, which tests an absent key and not a key with empty
    // text.
    if (!entry.empty())
        text += "KCPTPARTIALSUPPORT: " + entry + "\n";
    productdata_test::WriteFile(linux + "/test.map", text);
    ProductData data;
    // The order matters: the first call names no model, then the mappings are read from the
    // folder, and only then can the second call find the model by its name.
    data.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(data.UpdateRegistryMappings(folder, false));
    EXPECT_TRUE(data.Initialize(nullptr, CKString(u"Kovra Test 1"), ProductData::eModelTypeModelNameOnly));
    return data;
}

// The features of the context's supported-features list, among those the
// kinds name.
std::vector<int> Supported(const ICapabilitiesIntegrator& caps, const FeatureIdWithContext& context)
{
    // Filled in the order of the feature list below. The test compares whole vectors, so the
    // expected lists have to keep that order as well.
    std::vector<int> out;
    const SharedFeatureIdIndexedSets sets = caps.GetSupportedFeatures(context, false);
    // A feature not listed here would go unnoticed. The ticket feature and media-order-count are
    // listed although no case expects them in the ticket, so a stray declaration shows up as an
    // extra element.
    for (int f : {FEATURE_KDRV_PRINT_KPIF, FEATURE_COVER_BACK, FEATURE_COVER_FRONT, FEATURE_INSERT_SHEET,
                  FEATURE_PAGE_OVERRIDES, FEATURE_MEDIA_COL, FEATURE_MEDIA_ORDER_COUNT, FEATURE_HOLD_FOR_AUTHENTICATION,
                  FEATURE_JOB_ORIGINATING_USER_DOMAIN, FEATURE_JOB_ORIGINATING_USER_NAME, FEATURE_REQUESTING_USER_NAME})
        if (sets.IsFeatureIdInAnySet(FeatureId(Fe(f))))
            out.push_back(f);
    return out;
}

class KpifCapabilitiesTest : public ModelFixture {
protected:
    productdata_test::ProductDataRoot root;
};

TEST_F(KpifCapabilitiesTest, EachKindDeclaresItsFeatures)
{
    const std::vector<int> specialPages = {FEATURE_COVER_BACK, FEATURE_COVER_FRONT, FEATURE_INSERT_SHEET,
                                           FEATURE_PAGE_OVERRIDES};
    // The entry is the text written to the product data, and inKpif holds the features expected
    // below the ticket. The suffixes add to the base kind: inserts-exceptions gives two features,
    // and with -jobordercount it gives those two and media-col.
    struct Case {
        std::string entry;
        bool kpifSupported;
        std::vector<int> inKpif;
        bool orderCountInMediaColKpif;
    } cases[] = {
        {"full-support", true, {}, false},
        {"FULL-Support", true, {}, false},
        {"inserts-exceptions", true, {FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES}, false},
        {"Covers-Inserts-Exceptions", true, specialPages, false},
        {"covers-inserts-exceptions-jobordercount",
         true,
         {FEATURE_COVER_BACK, FEATURE_COVER_FRONT, FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES, FEATURE_MEDIA_COL},
         true},
        {"INSERTS-EXCEPTIONS-JOBORDERCOUNT",
         true,
         {FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES, FEATURE_MEDIA_COL},
         true},
        {"covers-inserts-exceptions-cac",
         true,
         {FEATURE_COVER_BACK, FEATURE_COVER_FRONT, FEATURE_INSERT_SHEET, FEATURE_PAGE_OVERRIDES,
          FEATURE_HOLD_FOR_AUTHENTICATION, FEATURE_JOB_ORIGINATING_USER_DOMAIN, FEATURE_JOB_ORIGINATING_USER_NAME,
          FEATURE_REQUESTING_USER_NAME},
         false},
        {"partial", false, {}, false},
        {"", false, {}, false},
    };
    // media-col is the parent and the ticket feature its child, the reverse of looking up
    // media-col inside the ticket.
    FeatureIdWithContext mediaColKpif = Path({FEATURE_MEDIA_COL, FEATURE_KDRV_PRINT_KPIF});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Product data, handler and population are made again for each case. The handler gets a
        // pointer to data, so data is declared first and outlives it. The two unsupported cases
        // come last, after supported ones, so that a capability left over from an earlier round
        // would fail them.
        ProductData data = WithEntry(c.entry);
        KpifCapabilitiesHandler handler(&data);
        Populate({&handler});
        // The empty path stands for the top level, where the ticket feature itself is declared.
        EXPECT_EQ(Caps().IsFeatureSupportedInParent(FeatureIdWithContext(), FeatureId(FEATURE_KDRV_PRINT_KPIF), false,
                                                    false),
                  c.kpifSupported);
        // The list is empty for "full-support" as well as for an unknown entry; only the check
        // above tells the two apart.
        EXPECT_EQ(Supported(Caps(), Path({FEATURE_KDRV_PRINT_KPIF})), c.inKpif);
        // media-order-count goes to media-col/kdrv-print-kpif, never to the ticket itself.
        EXPECT_EQ(Caps().GetSupportedFeatures(mediaColKpif, false).IsFeatureIdInAnySet(FeatureId(FEATURE_MEDIA_ORDER_COUNT)),
                  c.orderCountInMediaColKpif);
    }
}

TEST_F(KpifCapabilitiesTest, WithoutProductDataNothingIsDeclared)
{
    // Goes through the factory with a null pointer, so both the creation and the integration have
    // to cope without product data.
    std::unique_ptr<KpifCapabilitiesHandler> handler = CreateKpifCapabilitiesHandler(nullptr);
    Populate({handler.get()});
    EXPECT_FALSE(
        Caps().IsFeatureSupportedInParent(FeatureIdWithContext(), FeatureId(FEATURE_KDRV_PRINT_KPIF), false, false));
}

// Counts the supported-features changes of kdrv-print-kpif.
class SupportObserver : public IObserver {
public:
    // Grows by one per matching change, not per bundle, so a single delivery can add more than
    // one.
    int changes = 0;
    void ProcessNotification(const INotification& notification, unsigned) override
    {
        // Changes arrive packed in a bundle. The cast gives null for another kind of notification,
        // which is then ignored.
        const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
        if (bundle == nullptr)
            return;
        // An entry counts when it is a feature change, reports changed supported features and
        // concerns the ticket feature. The other entries of a mixed bundle are passed over.
        for (const auto& entry : bundle->GetNotificationSet())
            if (const auto* change = dynamic_cast<const FeatureChangeNotification*>(entry.get()))
                if (change->GetFeatureChangeId().GetFeatureChangeEnum() == FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED &&
                    change->GetSettingIdWithContext().GetSetting().GetFeatureEnum() == FEATURE_KDRV_PRINT_KPIF)
                    ++changes;
    }
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"SupportObserver"); }
};

// Registers the observer while the model is populated, before the handler integrates.
class RegisteringSource : public DeviceSource {
public:
    // Keeps a reference only, so the observer has to outlive this source.
    explicit RegisteringSource(IObserver& observer) : m_observer(observer) {}
    void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& interfaces) override
    {
        // Bound to the capabilities instance, the ticket's path and the one kind of change, so
        // writes for other features are not what this registration asks for.
        interfaces.RegisterObserver(m_observer, SETTINGS_CAPABILITIES, Path({FEATURE_KDRV_PRINT_KPIF}),
                                    FeatureChangeId(FEAT_CHANGE_SUPPORTED_FEATURES_CHANGED),
                                    OBSERVER_PRIORITY_FEATURES_SUPPORTED_SYNC);
    }

private:
    IObserver& m_observer;
};

TEST_F(KpifCapabilitiesTest, TheCapabilityWriteReachesAnObserverOfTheTicketFeature)
{
    // One entry that declares features and one that declares none. The second shows that the count
    // comes from the handler's write and not from populating the model. For the first, one change
    // or more is accepted, so the number of separate notifications is left open.
    for (const char* entry : {"inserts-exceptions", "unknown"}) {
        SCOPED_TRACE(entry);
        ProductData data = WithEntry(entry);
        KpifCapabilitiesHandler handler(&data);
        SupportObserver observer;
        RegisteringSource registering(observer);
        // The registering source stands ahead of the handler in the list, and both are plain
        // pointers to locals of this round.
        Populate({&registering, &handler});
        // Nothing else declares the ticket's features here.
        if (std::string(entry) == "unknown")
            EXPECT_EQ(observer.changes, 0);
        else
            EXPECT_GE(observer.changes, 1);
    }
}

}  // namespace
