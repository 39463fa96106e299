// The restriction features in a populated model: capabilities, defaults and
// current settings, the web-link text and the calling application.

#include <gtest/gtest.h>

#include "modellib/datamodel/cbrs/CbrDataSource.h"
#include "modellib/datamodel/handlers/tests/test_sat_support.h"

using namespace sat;

namespace {

// Populates a model from a test device source and the restriction source, then checks what the
// latter contributes and how it reacts to changes. The application name is a plain member here, so
// a test can change it between calls. The web-link text travels from the source into the current
// settings: a text set before population is held in the source, a later one is written through.
// The source also watches the current settings and writes its text again when the user-restricted
// flag changes.
class NamedApplication : public CbrDataSource {
public:
    CKString name = CKString(u"winword");

protected:
    CKString GetCallingApplicationName() const override { return name; }
};

class CbrDataSourceModel : public ModelFixture {
protected:
    void PopulateWithWebLink()
    {
        // Must be assigned before Populate, which runs the device's integration. It makes the
        // web-link feature known at the root, where WebLink looks it up.
        device.integrate = [](SourceDataIntegratorInterfaces& integrator) {
            SupportAtRoot(integrator.GetCapabilitiesIntegrator(), {FEATURE_WEB_LINK_USER_RESTRICTIONS});
        };
        Populate({&source});
    }
    // Reads from the model's current settings and not from the source, so it shows what was really
    // written. The flag comes back separately because a cleared link is recognised by it and not
    // by the text.
    CKString WebLink(bool& specified)
    {
        StringFeatureRef ref = Services().GetStringFeature(Path({FEATURE_WEB_LINK_USER_RESTRICTIONS}));
        CKString text;
        ref.GetValue(text);
        specified = ref.IsSpecified();
        return text;
    }
    NamedApplication source;
};

}  // namespace

TEST_F(CbrDataSourceModel, DeclaresTheRestrictionFeatures)
{
    // The name is already winword, yet the result is the same 8835 that an empty name gives: a
    // value for the name needs an integrated source.
    EXPECT_EQ(source.GetCallingApplicationValue().GetValueEnum(), 8835);  // before integration
    PopulateWithWebLink();
    for (int f : {FEATURE_OPERATIONS, FEATURE_KDRV_CBR_USER_RESTRICTED, FEATURE_KDRV_CBR_TIME_RESTRICTED})
        EXPECT_TRUE(Caps().IsSupported(Path({f}), true, true)) << f;
    EXPECT_EQ(OptionsOf(Caps(), Path({FEATURE_OPERATIONS})), (std::vector<int>{8745}));
    for (ListOfFeaturesRef features : {model->GetDefaultSettings(), Services().GetFeatures()}) {
        EXPECT_EQ(features.GetOptionFeature(FeatureId(FEATURE_OPERATIONS)).GetValue().GetValueEnum(), 8745);
        for (int f : {FEATURE_KDRV_CBR_USER_RESTRICTED, FEATURE_KDRV_CBR_TIME_RESTRICTED}) {
            // Starts as false for each feature, so a read that leaves it untouched cannot pass for
            // true.
            bool value = false;
            EXPECT_TRUE(features.GetBooleanFeature(FeatureId(Fe(f))).GetValue(value));
            EXPECT_TRUE(value) << f;
        }
    }
}

TEST_F(CbrDataSourceModel, CallingApplicationIsAValueOfItsName)
{
    PopulateWithWebLink();
    const ValueId word = source.GetCallingApplicationValue();
    EXPECT_EQ(word, ValueId::GetValueIdForStringValue(FeatureId(FEATURE_CREATOR_NAME_PDL), CKString(u"winword")));
    EXPECT_EQ(source.GetCallingApplicationValue(), word);  // found again, not made twice
    // Names are cut to 255 characters before they become a value: 300 letters give the same value
    // as 255 of them.
    source.name = CKString(std::u16string(300, u'a').c_str());
    EXPECT_EQ(source.GetCallingApplicationValue(),
              ValueId::GetValueIdForStringValue(FeatureId(FEATURE_CREATOR_NAME_PDL),
                                                CKString(std::u16string(255, u'a').c_str())));
    source.name = CKString();
    EXPECT_EQ(source.GetCallingApplicationValue().GetValueEnum(), 8835);
}

TEST_F(CbrDataSourceModel, WebLinkTextReachesTheCurrentSettings)
{
    // Kept only before the feature services are known...
    source.SetWebLinkUserRestrictions(CKString(u"https://device.example/why"), true);
    EXPECT_EQ(source.GetWebLinkUserRestrictions(), CKString(u"https://device.example/why"));
    PopulateWithWebLink();
    bool specified = true;
    WebLink(specified);
    // ... and written when it changes afterwards.
    source.SetWebLinkUserRestrictions(CKString(u"https://device.example/rules"), true);
    // No NotifyObservers call is needed here; setting the text on the source writes it directly.
    EXPECT_EQ(WebLink(specified), CKString(u"https://device.example/rules"));
    EXPECT_TRUE(specified);
    source.SetWebLinkUserRestrictions(CKString(), false);
    WebLink(specified);
    EXPECT_FALSE(specified);
}

TEST_F(CbrDataSourceModel, UserRestrictedChangeRewritesTheText)
{
    PopulateWithWebLink();
    source.SetWebLinkUserRestrictions(CKString(u"text"), true);
    // Someone else overwrites the text; a change of another feature leaves it.
    Services().GetStringFeature(Path({FEATURE_WEB_LINK_USER_RESTRICTIONS})).SetValue(CKString(u"other"));
    Services().GetBooleanFeature(Path({FEATURE_KDRV_CBR_TIME_RESTRICTED})).SetValue(false);
    // Observers run here, so a rewrite caused by the time flag would show in the next check.
    Services().NotifyObservers();
    bool specified = false;
    EXPECT_EQ(WebLink(specified), CKString(u"other"));
    // A change of the user flag in the current settings writes it again.
    Services().GetBooleanFeature(Path({FEATURE_KDRV_CBR_USER_RESTRICTED})).SetValue(false);
    Services().NotifyObservers();
    // The source writes the text it kept from its last set call, so "other" is lost. That the flag
    // went to false does not prevent it.
    EXPECT_EQ(WebLink(specified), CKString(u"text"));
}
