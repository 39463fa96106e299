// The value mapper over the private-part accessor: paper fields, colour in
// step, the settings list and its hash.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/msdevmode/MsDevmodeUsingIPrintCoreHelper.h"
#include "complugins/msdevmode/MsDevmodeUsingReverseEngineering.h"
#include "complugins/msdevmode/MsDevmodeValueMapper.h"
#include "complugins/msdevmode/tests/MsDevmodeFixtures.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBaseStandIn.h"
#include "netio/discovery/NetworkInterfaces.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/User.h"
#include "toolbox/persist/AttributeBytesValue.h"
#include "toolbox/tests/test_productdata_support.h"

using namespace msdevmodetest;
using plat::DevModeLayout;

namespace {

// One devmode buffer with the accessor and the mapper stacked on it, both working on dm in place.
// The members have to stay in this order, because C++ initialises them as declared: the accessor
// takes dm's address and size, and the mapper takes the accessor's address.
struct Mapped {
    // PostScript tests get a buffer of 724 bytes, the others one of 564. The two nulls leave the
    // mapper without a KDevmode and without feature services, so tests built on Mapped show what
    // it does from the devmode alone.
    explicit Mapped(const Classes& classes, bool postScript = false)
        : dm(MakeDevmode(postScript, postScript ? 724 : 564, postScript ? 724 : 564)),
          accessor(nullptr, dm.data(), dm.size(), 1, classes),
          mapper(&accessor, nullptr, nullptr) {}
    // The view aliases dm and copies nothing, so a view taken before a mapper call shows what that
    // call wrote.
    plat::DevModeView view() { return plat::DevModeView(dm.data(), dm.size()); }
    std::vector<uint8_t> dm;
    MsDevmodeUsingReverseEngineering accessor;
    MsDevmodeValueMapper mapper;
};

}  // namespace

// A width without a length is refused, with or without a paper number, while both at zero pass.
// The form name may have 31 characters but not 32, since the Windows field holds 32 units
// including the terminating zero.
TEST(MsDevmodeValueMapper, PaperDataIsCheckedBeforeTheDevmodeChanges) {
    struct Case {
        int16_t paper, width, length;
        std::u16string form;
        bool invalidSize, invalidName;
    } cases[] = {
        {9, 2100, 0, u"A4", true, false},
        {9, 0, 0, u"A4", false, false},
        {0, 2100, 0, u"", true, false},
        {0, 2100, 2970, u"", false, false},
        {1, 0, 0, std::u16string(32, u'x'), false, true},
        {1, 0, 0, std::u16string(31, u'x'), false, false},
    };
    for (const Case& c : cases) {
        Mapped m(kPclXlColor);
        // Paper 3 appears in none of the cases, so an accepted call must visibly replace it.
        m.view().SetShort(DevModeLayout::kPaperSize, 3);
        const std::vector<uint8_t> before = m.dm;
        if (c.invalidSize) {
            EXPECT_THROW(m.mapper.SetMsPaperSize(25000, c.paper, c.width, c.length, c.form),
                         ExceptionInvalidPaperSizeData);
        } else if (c.invalidName) {
            EXPECT_THROW(m.mapper.SetMsPaperSize(25000, c.paper, c.width, c.length, c.form), ExceptionInvalidFormName);
        } else {
            m.mapper.SetMsPaperSize(25000, c.paper, c.width, c.length, c.form);
            EXPECT_EQ(m.view().Short(DevModeLayout::kPaperSize), c.paper);
            EXPECT_EQ(m.view().Name(DevModeLayout::kFormName), c.form);
            continue;
        }
        // The accepted cases have left through the continue above. Comparing the whole buffer also
        // catches a half-done write, such as a paper number stored before the form name was
        // refused.
        EXPECT_EQ(m.dm, before);
    }
}

// The four calls share one devmode and build on each other, so their order matters: standard to
// custom, custom again, back to standard by hand, then a named form.
TEST(MsDevmodeValueMapper, PaperTypesCustomAndStandard) {
    Mapped m(kPclXlColor);
    plat::DevModeView v = m.view();
    v.SetShort(DevModeLayout::kPaperSize, 9);
    v.SetName(DevModeLayout::kFormName, u"A4");
    v.SetFields(DM_PAPERSIZE | DM_FORMNAME);
    // A custom type makes a custom size without form name.
    m.mapper.SetMsPaperSize(MsDevmodeValueMapper::kPageSizeTypeCustom, 9, 1000, 2000, u"A4");
    // 256 is Windows' DMPAPER_USER. It wins over the paper number 9 that was passed in, because
    // the type asks for a custom size.
    EXPECT_EQ(v.Short(DevModeLayout::kPaperSize), 256);
    EXPECT_EQ(v.Short(DevModeLayout::kPaperWidth), 1000);
    EXPECT_EQ(v.Name(DevModeLayout::kFormName), u"");
    // The dimensions alone now describe the paper: the bits for paper number and form name are
    // gone, although the paper field itself holds 256.
    EXPECT_EQ(v.Fields(), DM_PAPERLENGTH | DM_PAPERWIDTH);
    // A custom devmode stays custom for any type.
    m.mapper.SetMsPaperSize(25000, 1, 2159, 2794, u"Letter");
    // The 256 already in the devmode decides here, not the type 25000 or the paper 1. The new
    // dimensions do get through, so the length moves from 2000 to 2794.
    EXPECT_EQ(v.Short(DevModeLayout::kPaperSize), 256);
    EXPECT_EQ(v.Short(DevModeLayout::kPaperLength), 2794);
    // A standard size with dimensions keeps its width and length bits.
    v.SetFields(DM_PAPERSIZE);
    // The 256 has to be replaced by hand, or the next call would again treat the devmode as
    // custom.
    v.SetShort(DevModeLayout::kPaperSize, 9);
    m.mapper.SetMsPaperSize(MsDevmodeValueMapper::kPageSizeTypeStandardWithDimensions, 1, 2159, 2794, u"Letter");
    EXPECT_EQ(v.Fields(), DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
    EXPECT_EQ(v.Name(DevModeLayout::kFormName), u"");
    // Other types name the form of a changed size and drop the dimension bits.
    m.mapper.SetMsPaperSize(25000, 9, 0, 0, u"A4");
    // The call before passed paper 1, so 9 is a changed size. The fields go from paper, length and
    // width to paper and form name.
    EXPECT_EQ(v.Fields(), DM_PAPERSIZE | DM_FORMNAME);
    EXPECT_EQ(v.Name(DevModeLayout::kFormName), u"A4");
}

// Features 9 and 34 are checked in both directions: a value written to one must be read from the
// other, so neither can be stored alone.
TEST(MsDevmodeValueMapper, ColourModesMirrorEachOther) {
    Mapped m(kHpglColor);
    m.mapper.SetMsFeatureValue(9, 5971);
    EXPECT_EQ(m.mapper.GetMsFeatureValue(34), 5971);
    m.mapper.SetMsFeatureValue(34, 5970);
    EXPECT_EQ(m.mapper.GetMsFeatureValue(9), 5970);
    // The public colour field follows a write to feature 34 as well: 5970 arrives as 2, which is
    // DMCOLOR_COLOR.
    EXPECT_EQ(m.view().Short(DevModeLayout::kColor), 2);
}

TEST(MsDevmodeValueMapper, MonochromeIsTheCustomModeWithOwnHalftoningAndTheStandardTonerSaver) {
    // Product data from a driver map (PCL 5 with its own halftoning, or PCL
    // XL where the halftoning does not count), the toner saver in the
    // plug-in's block, the colour modes through the core driver's helper.
    productdata_test::ProductDataRoot root;
    CoreModule core("unidrvui");
    // The loop below dereferences core.ui(), so a missing module has to end the test here.
    ASSERT_TRUE(core.ui());
    // The first row meets all the conditions for CustomMono. The others change one of them at a
    // time: saver 7061, no saver, the language pcl6, and colour value 5970.
    const struct {
        const char* language;
        int32_t tonerSaver;  // 0: none stored
        int32_t colourMode;
        const char* expected;
    } cases[] = {
        {"pcl5", 7060, 5971, "CustomMono"}, {"pcl5", 7061, 5971, "Mono"}, {"pcl5", 0, 5971, "Mono"},
        {"pcl6", 7060, 5971, "Mono"},       {"pcl5", 7060, 5970, "24bpp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.tonerSaver) + " " + std::to_string(c.colourMode));
        const CKString folder(u"C:\\ProgramData\\maps");
        const std::string linux = productdata_test::Linux(folder);
        plat::EnsureDirectory(linux, 0755);
        productdata_test::WriteFile(linux + "/test.map", std::string("Model: M\nPRINTERLANG: ") + c.language +
                                                             "\nCUSTOMHALFTONING: yes\n");
        // The rows rewrite the same test.map for the same model name M. Without the reset, tables
        // loaded for an earlier row could answer for this one.
        ProductData::ResetProcessTablesForTests();
        ProductData product;
        product.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
        ASSERT_TRUE(product.UpdateRegistryMappings(folder, false));
        // The model is looked up by name after the folder's maps have been taken in, which is why
        // the product is initialised a second time.
        ASSERT_TRUE(product.Initialize(nullptr, CKString(u"M"), ProductData::eModelTypeModelNameOnly));
        ProductStringLoader loader;
        ApplicationFeatureServicesStandIn services(&loader, &product);

        devmodetest::Devmode block = devmodetest::MakeDevmode();
        AttributeBytesRawList doc;
        // With 0 the list stays empty but is still written, so the block then has attributes
        // without feature 150.
        if (c.tonerSaver)
            doc.AddAttributeBytes(AttributeBytesFeatureId(150),
                                  AttributeBytesOptionValue(AttributeBytesValueId(c.tonerSaver), true));
        devmodetest::WritePersistentAttributes(block, doc);
        KDevmode settings(block.data(), block.size(), false);

        // Two separate buffers are in play: the mapper finds the toner saver in block, through
        // settings, and writes the colour mode to dm, through the core helper.
        std::vector<uint8_t> dm = core.Devmode();
        MsDevmodeUsingIPrintCoreHelper accessor(nullptr, core.ui()->GetCoreHelper(), dm.data(), dm.data(), dm.size(),
                                                1, kPclXlColor);
        MsDevmodeValueMapper mapper(&accessor, &settings, &services);
        mapper.SetMsFeatureValue(9, c.colourMode);
        EXPECT_EQ(core.ui()->GetCoreOption(dm, "ColorMode"), c.expected);
        // The substitution does not show to callers: the row that stores CustomMono still reads
        // back as 5971.
        EXPECT_EQ(mapper.GetMsFeatureValue(9), c.colourMode);
        // The custom mode set directly reads as monochrome in the public field.
        mapper.SetMsFeatureValue(34, 5972);
        EXPECT_EQ(mapper.GetMsFeatureValue(9), 5971);
    }
}

// ValidateDefaultSource both reports and repairs. Source 15 (DMBIN_FORMSOURCE) gives true; 7 gives
// false and is overwritten with 15, so after a false the field already holds the replacement.
TEST(MsDevmodeValueMapper, DefaultSourceWithoutAKnownBinBecomesTheFormSource) {
    Mapped m(kPclXlColor);
    m.view().SetShort(DevModeLayout::kDefaultSource, 15);
    EXPECT_TRUE(m.mapper.ValidateDefaultSource());
    m.view().SetShort(DevModeLayout::kDefaultSource, 7);
    EXPECT_FALSE(m.mapper.ValidateDefaultSource());
    EXPECT_EQ(m.view().Short(DevModeLayout::kDefaultSource), 15);
}

TEST(MsDevmodeValueMapper, SettingsListLeavesOutPaperlessPublicFieldsAndSingleCopyCollation) {
    Mapped m(kPsMono, true);
    // One copy keeps collation out of the list and of the first hash.
    m.view().SetShort(DevModeLayout::kCopies, 1);
    std::vector<int32_t> features;
    for (const auto& s : m.mapper.GetMsFeatureSettingsList(nullptr))
        features.push_back(s.first);
    // The order is compared along with the contents, so moving a feature within the list fails
    // here too.
    EXPECT_EQ(features, (std::vector<int32_t>{23, 10, 19, 20, 21, 24, 27, 28, 25, 26, 29, 8, 9, 12, 13, 14, 7, 17}));
    // Collation counts only with more than one copy (or on family 8432).
    const uint32_t one = m.mapper.ComputeDevmodeSettingsHash(nullptr);
    m.view().SetShort(DevModeLayout::kCollate, 1);
    EXPECT_EQ(m.mapper.ComputeDevmodeSettingsHash(nullptr), one);
    m.view().SetShort(DevModeLayout::kCopies, 2);
    const uint32_t two = m.mapper.ComputeDevmodeSettingsHash(nullptr);
    EXPECT_NE(two, one);
    // The step from one to two copies could have changed the hash by itself. Changing collation
    // alone, with two copies in place, shows that collation now counts.
    m.view().SetShort(DevModeLayout::kCollate, 0);
    EXPECT_NE(m.mapper.ComputeDevmodeSettingsHash(nullptr), two);
    // Orientation never counts; a private setting does.
    m.view().SetShort(DevModeLayout::kOrientation, 2);
    const uint32_t turned = m.mapper.ComputeDevmodeSettingsHash(nullptr);
    m.view().SetShort(DevModeLayout::kOrientation, 1);
    EXPECT_EQ(m.mapper.ComputeDevmodeSettingsHash(nullptr), turned);
    m.mapper.SetMsFeatureValue(24, 5163);
    // The orientation is back at 1 with an unchanged hash, so the difference from turned can come
    // from feature 24 alone.
    EXPECT_NE(m.mapper.ComputeDevmodeSettingsHash(nullptr), turned);
}

TEST(MsDevmodeValueMapper, CopyTakesEverySettingButPaper) {
    Mapped from(kPsMono, true), to(kPsMono, true);
    from.mapper.SetMsFeatureValue(24, 5162);
    from.mapper.SetMsFeatureValue(28, 5201);
    from.mapper.SetMsFeatureValue(10, 5421);
    from.view().SetShort(DevModeLayout::kPaperSize, 9);
    to.mapper.CopyMsFeatureValuesFrom(from.mapper, nullptr);
    EXPECT_EQ(to.mapper.GetMsFeatureValue(24), 5162);
    EXPECT_EQ(to.mapper.GetMsFeatureValue(28), 5201);
    EXPECT_EQ(to.mapper.GetMsFeatureValue(10), 5421);
    // 0 is what the target started with; the source's 9 must not arrive.
    EXPECT_EQ(to.view().Short(DevModeLayout::kPaperSize), 0);
}

TEST(MsDevmodeValueMapper, PersistentAttributesAreRebuiltWithLoginNameAndNetworkAddress) {
    plat::ScopedKovraRoot root;
    // Replaces the process-wide address source for one loop turn. The destructor puts the real one
    // back even when an ASSERT leaves the test early. Refresh follows both changes so that
    // addresses read under the other source do not linger.
    struct Addresses {
        explicit Addresses(std::vector<NetworkInterfaces::RawAddress> raw) {
            NetworkInterfaces::SetAddressSourceForTesting([raw](std::vector<NetworkInterfaces::RawAddress>& out) {
                out = raw;
                return true;
            });
            NetworkInterfaces::Refresh();
        }
        ~Addresses() {
            NetworkInterfaces::SetAddressSourceForTesting(nullptr);
            NetworkInterfaces::Refresh();
        }
    };
    const NetworkInterfaces::RawAddress loopback{"lo", true, true, true, "127.0.0.1", "255.0.0.0"};
    const NetworkInterfaces::RawAddress lan{"eth0", true, false, true, "10.1.2.3", "255.255.255.0"};
    auto block = [](bool withAttributes) {
        devmodetest::Devmode d = devmodetest::MakeDevmode(devmodetest::Core::Unidrv, 564);
        if (withAttributes) {
            AttributeBytesRawList doc;
            doc.AddAttributeBytes(AttributeBytesFeatureId(46),
                                  AttributeBytesOptionValue(AttributeBytesValueId(5421), true));
            devmodetest::WritePersistentAttributes(d, doc);
        }
        return d;
    };
    // The rows cover three outcomes: a real address, an empty string when loopback is the sole
    // interface, and nothing written when the block held no attributes, even though a usable
    // address exists.
    const struct {
        bool stored;
        std::vector<NetworkInterfaces::RawAddress> addresses;
        const char16_t* address;  // null: nothing written
    } cases[] = {
        {true, {loopback, lan}, u"10.1.2.3"},
        {true, {loopback}, u""},
        {false, {lan}, nullptr},
    };
    for (const auto& c : cases) {
        Addresses addresses(c.addresses);
        // settings and accessor both work on d, so d has to outlive them and keep its size.
        devmodetest::Devmode d = block(c.stored);
        KDevmode settings(d.data(), d.size(), false);
        MsDevmodeUsingReverseEngineering accessor(nullptr, d.data(), d.size(), 1, kPclXlColor);
        MsDevmodeValueMapper mapper(&accessor, &settings, nullptr);
        EXPECT_EQ(mapper.UpdatePersistentAttributesInDevmode(nullptr, nullptr), c.address != nullptr);
        // What the block holds now, read afresh.
        KDevmode written(d.data(), d.size(), false);
        CKString text;
        if (!c.address) {
            EXPECT_FALSE(written.HasAttribute(KDM_ATTR_NETWORK_INTERFACE));
            EXPECT_FALSE(written.HasAttribute(KDM_ATTR_USER_PREFERENCES));
            continue;
        }
        ASSERT_TRUE(written.GetStringAttribute(KDM_ATTR_NETWORK_INTERFACE, text));
        EXPECT_EQ(text, CKString(c.address));
        ASSERT_TRUE(written.GetStringAttribute(KDM_ATTR_USER_PREFERENCES, text));
        EXPECT_EQ(text, User::GetUserNameW());
        bool found = false;
        // The rebuild must not lose stored settings: block() put 5421 under feature 46 beforehand.
        EXPECT_EQ(written.GetOptionValueFromAttributeBytes(AttributeBytesFeatureId(46), &found), 5421);
        EXPECT_TRUE(found);
    }
}
