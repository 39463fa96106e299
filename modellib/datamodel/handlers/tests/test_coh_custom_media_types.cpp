// Custom media types of a source and the recently used list, with the real
// registry stand-in and a custom media types file made by the test.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "modellib/datamodel/handlers/CustomMediaTypesSourceHandler.h"
#include "test_coh_model.h"

using namespace coh_test;

namespace {

// Drives a custom media types handler with small XML files and checks the options it offers and
// the recently used list it keeps. Setting the source feature to a file name brings in that file's
// types, and choosing a media type puts it on the list. The handler keeps the list in the registry
// as MRU0 to MRU4, each holding a name, a bar and a display text, next to a Source value with the
// file name. The tests therefore look from two sides: through the handler's own reading and at the
// raw registry text, which they can also overwrite.
const FeatureIdWithContext kType = Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
const FeatureIdWithContext kSource = Path({FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE});
const FeatureIdWithContext kMru = Path({FEATURE_KDRV_PRIV_CUSTOM_MEDIA_TYPE_MRU});

class CohCustomMediaTypes : public ::testing::Test {
protected:
    CohCustomMediaTypes()
    {
        // Six visible types are one more than the list holds, so the overflow can be tested. The
        // seventh is marked as not visible and should never be offered.
        WriteSource("first.xml", {{"blue", "Blue"}, {"green", "Green"}, {"red", "Red"}, {"grey", "Grey"},
                                  {"pink", "Pink"}, {"gold", "Gold"}, {"hidden", "Hidden", "visible=\"false\""}});
        WriteSource("second.xml", {{"white", "White"}});
        device.more = [this](SourceDataIntegratorInterfaces& integrator) {
            caps = &integrator.GetCapabilitiesIntegrator();
            // These two options are planted so that a test can see them disappear once a source is
            // in use.
            integrator.GetCapabilitiesIntegrator().AddOptionsCapability(
                kType, {Val(FEATURE_MEDIA_TYPE, u"custom1"), Val(FEATURE_MEDIA_TYPE, u"custom3")}, true);
        };
        // The handler gets the directory, and the source feature later supplies a file name within
        // it. The fixture shares ownership so that tests can still ask the handler for its list
        // and registry key.
        handler = std::make_shared<CustomMediaTypesSourceHandler>(CKString(root.Path().c_str()));
        model = std::make_unique<Model>(device, [this](ApplicationFeatureServicesBase*) {
            return std::vector<std::shared_ptr<DataSource>>{handler};
        });
    }
    struct Type {
        const char* name;
        const char* display;
        // Raw attribute text pasted into the element; entries without it get no further attribute.
        const char* extra = "";
    };
    // Replaces a file of the same name and closes it on return, so it is complete before a source
    // is set. Texts are written without XML escaping, so they must not contain quotes, ampersands
    // or angle brackets.
    void WriteSource(const std::string& file, std::initializer_list<Type> types)
    {
        std::ofstream out(root.Path() + "/" + file);
        out << "<CustomMediaTypes version=\"1\">\n";
        for (const Type& t : types)
            out << "  <MediaType name=\"" << t.name << "\" display=\"" << t.display << "\" " << t.extra << "/>\n";
        out << "</CustomMediaTypes>\n";
    }
    void SetSource(const char16_t* file) { model->Fs().GetStringFeature(kSource).SetValue(CKString(file)); }
    void Choose(const char16_t* name)
    {
        // The id is looked up by name through the capabilities, using the name as written in the
        // source file.
        ValueId value = caps->GetValueIdForStringValue(Feat(FEATURE_MEDIA_TYPE),
                                                                                            CKString(name));
        model->Fs().GetOptionFeature(kType).SetValue(value, true, false);
    }
    std::string Stored()
    {
        User user(plat::HKEY_CURRENT_USER, CKString(u"PrinterDriver"));
        std::string out;
        // Reads all five slots, even after an empty one, so gaps and leftovers stay visible in the
        // result.
        for (int n = 0; n < 5; ++n) {
            const CKString text = user.GetUserDataStringFromRegistry(
                handler->GetMruKey(), CKString(u"MRU") + CKString(std::to_string(n).c_str()), CKString(), true);
            // Empty slots still add a comma once there is text before them: three entries and two
            // empty slots end in two commas.
            if (!out.empty())
                out += ",";
            out += text.ToUtf8();
        }
        return out;
    }
    // Writes one slot directly, without the handler, to imitate a damaged list or one from an
    // earlier session.
    void Store(int n, const char16_t* text)
    {
        User user(plat::HKEY_CURRENT_USER, CKString(u"PrinterDriver"));
        user.StoreUserDataStringInRegistry(handler->GetMruKey(), CKString(u"MRU") + CKString(std::to_string(n).c_str()),
                                           false, CKString(text), true);
    }
    std::string MruNames()
    {
        std::string out;
        for (const ValueId& v : handler->ReadMru())
            out += (out.empty() ? "" : ",") + v.GetValueName().ToUtf8();
        return out;
    }

    // The root is declared first and so destroyed last, after the model and the handler that use
    // its directory and registry.
    plat::ScopedKovraRoot root;
    DeviceSource device;
    std::shared_ptr<CustomMediaTypesSourceHandler> handler;
    ICapabilitiesIntegrator* caps = nullptr;
    std::unique_ptr<Model> model;
};

TEST_F(CohCustomMediaTypes, SourceOffersItsVisibleTypesInEveryMediaCollection)
{
    SetSource(u"first.xml");
    std::vector<ValueId> options;
    for (const FeatureIdWithContext& path :
         {kType, Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
          Path({FEATURE_COVER_FRONT, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), Path({FEATURE_KDRV_PRIV_CUSTOM_MEDIA_TYPE})}) {
        const std::unique_ptr<OptionCapability> offered = model->Fs().GetOptionFeature(path).GetOptionCapabilities();
        // Stops the test on a null pointer, which the next line would dereference.
        ASSERT_TRUE(offered);
        EXPECT_TRUE(offered->ValueIsSupported(caps->GetValueIdForStringValue(
            Feat(FEATURE_MEDIA_TYPE), CKString(u"gold"))));
    }
    const std::unique_ptr<OptionCapability> job = model->Fs().GetOptionFeature(kType).GetOptionCapabilities();
    // Stationery is not in the file, so the source's types join the ordinary ones. Only the two
    // planted custom options give way.
    EXPECT_TRUE(job->ValueIsSupported(Val(FEATURE_MEDIA_TYPE, u"stationery")));
    EXPECT_FALSE(job->ValueIsSupported(Val(FEATURE_MEDIA_TYPE, u"custom1")));
    EXPECT_FALSE(job->ValueIsSupported(Val(FEATURE_MEDIA_TYPE, u"custom3")));
    EXPECT_FALSE(job->ValueIsSupported(
        caps->GetValueIdForStringValue(Feat(FEATURE_MEDIA_TYPE), CKString(u"hidden"))));
}

TEST_F(CohCustomMediaTypes, RecentlyUsedListHoldsFiveNewestFirst)
{
    SetSource(u"first.xml");
    for (const char16_t* name : {u"blue", u"green", u"red", u"grey", u"pink"})
        Choose(name);
    EXPECT_EQ("pink,grey,red,green,blue", MruNames());
    // A sixth pushes the oldest out; one already listed is not moved.
    Choose(u"gold");
    // Gold has already pushed out blue, and red now stands fourth. Choosing it again makes it the
    // current value but leaves the order alone.
    Choose(u"red");
    EXPECT_EQ("gold,pink,grey,red,green", MruNames());
    EXPECT_EQ("gold|Gold,pink|Pink,grey|Grey,red|Red,green|Green", Stored());
    EXPECT_EQ("red", model->Option(kMru));

    // "system-default" leaves the list but is still the current value.
    model->Fs().GetOptionFeature(kType).SetValue(Val(FEATURE_MEDIA_TYPE, u"system-default"), true, false);
    EXPECT_EQ("gold,pink,grey,red,green", MruNames());
    EXPECT_EQ("system-default", model->Option(kMru));
    const std::unique_ptr<OptionCapability> mru = model->Fs().GetOptionFeature(kMru).GetOptionCapabilities();
    ASSERT_TRUE(mru);
    EXPECT_TRUE(mru->ValueIsSupported(handler->ReadMru().front()));

    // A blank entry hides the later ones; a malformed one is skipped.
    Store(2, u"");
    // Slot 2 held grey. With it blank, reading stops after gold and pink, though red and green are
    // still stored in slots 3 and 4.
    EXPECT_EQ("gold,pink", MruNames());
    Store(2, u"no-bar");
    // Text without a bar can't be split into name and display, so only that slot is passed over
    // and the two after it return.
    EXPECT_EQ("gold,pink,red,green", MruNames());
}

TEST_F(CohCustomMediaTypes, NewSourceStartsTheListAfreshAndReconcilingFollowsTheTypes)
{
    SetSource(u"first.xml");
    Choose(u"blue");
    Choose(u"green");
    ASSERT_EQ("green,blue", MruNames());
    SetSource(u"second.xml");
    EXPECT_EQ("", MruNames());
    User user(plat::HKEY_CURRENT_USER, CKString(u"PrinterDriver"));
    // The file name is stored beside the list, which ties the entries to the source they came
    // from.
    EXPECT_EQ("second.xml",
              user.GetUserDataStringFromRegistry(handler->GetMruKey(), CKString(u"Source"), CKString(), true).ToUtf8());
}

TEST_F(CohCustomMediaTypes, ReconcilingRewritesChangedTextsAndDropsTypesNotRetained)
{
    // The list as an earlier session left it for this source.
    User user(plat::HKEY_CURRENT_USER, CKString(u"PrinterDriver"));
    // Naming the same file that is set below makes the handler take the stored list as its own; a
    // different name would empty it, as in the test before.
    user.StoreUserDataStringInRegistry(handler->GetMruKey(), CKString(u"Source"), false, CKString(u"third.xml"), true);
    Store(0, u"blue|Old blue");
    Store(1, u"gone|Gone");
    Store(2, u"green|Green");
    Store(3, u"red|Old red");
    // The type gone is still in the file, so it is the retain attribute that drops it and not its
    // absence.
    WriteSource("third.xml",
                {{"blue", "Blue"}, {"gone", "Gone", "retain=\"false\""}, {"green", "Green"}, {"red", "Red"}});
    SetSource(u"third.xml");
    // Slot 1 is dropped and the later entries move up, while blue and red take their new display
    // texts. Slots 3 and 4 end up empty, which gives the two commas.
    EXPECT_EQ("blue|Blue,green|Green,red|Red,,", Stored());
}

// The common configuration names the source as a default before the
// handler integrates.
class DefaultSource : public DataSource {
public:
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        // Declares the feature as supported before its default is written below.
        integrator.GetCapabilitiesIntegrator().AddListOfFeaturesSupportedCapability(
            FeatureIdWithContext(), Feat(FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE), true);
        integrator.GetDefaultSettings().GetStringFeature(kSource).SetValue(CKString(u"first.xml"));
    }
    void UpdateCurrentSettings(FeatureServices&) override {}
};

TEST_F(CohCustomMediaTypes, DefaultSourceIsAppliedWhileTheModelIsBuilt)
{
    model.reset();
    auto defaults = std::make_shared<DefaultSource>();
    auto second = std::make_shared<CustomMediaTypesSourceHandler>(CKString(root.Path().c_str()));
    model = std::make_unique<Model>(device, [&](ApplicationFeatureServicesBase*) {
        // The order matters: the default has to be in place when the handler after it integrates.
        return std::vector<std::shared_ptr<DataSource>>{defaults, second};
    });
    const std::unique_ptr<OptionCapability> job = model->Fs().GetOptionFeature(kType).GetOptionCapabilities();
    ASSERT_TRUE(job);
    // No source was set by hand, so pink can only be offered through the default.
    EXPECT_TRUE(job->ValueIsSupported(caps->GetValueIdForStringValue(Feat(FEATURE_MEDIA_TYPE), CKString(u"pink"))));
    EXPECT_FALSE(job->ValueIsSupported(Val(FEATURE_MEDIA_TYPE, u"custom1")));
}

}  // namespace
