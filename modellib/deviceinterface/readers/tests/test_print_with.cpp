// Print-with stored jobs: the stored-jobs document, the job-type value that
// follows the device connection and the hard drive on the real model, and
// the download whose credentials travel over verified HTTPS only.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/readers/PrintWith.h"
#include "modellib/deviceinterface/readers/tests/http_test_support.h"
#include "modellib/deviceinterface/readers/tests/reader_test_support.h"

using namespace readertest;

namespace {

ByteBuffer Bytes(const std::string& text)
{
    ByteBuffer b;
    b.appendLpbyte(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return b;
}

const std::string kJobs =
    "<?xml version=\"1.0\"?><storedJobs><version>0.1</version>"
    "<personalJobs><job><name>Mine</name><id>11</id></job><job><id>12</id></job></personalJobs>"
    "<sharedJobs><job><name>Form</name><id>S1</id></job></sharedJobs></storedJobs>";

TEST(PrintWithDocument, VersionsListsAndRefusals)
{
    PrintWith reader;
    ASSERT_TRUE(reader.ReadStoredJobs(Bytes(kJobs)));
    ASSERT_EQ(reader.GetPersonalJobs().size(), 2u);
    EXPECT_EQ(reader.GetPersonalJobs()[1].name, CKString());
    EXPECT_EQ(reader.GetPersonalJobs()[1].id, CKString(u"12"));
    ASSERT_EQ(reader.GetSharedJobs().size(), 1u);
    // Another version: accepted, nothing changes.
    std::string other = kJobs;
    other.replace(other.find("0.1"), 3, "0.2");
    other.replace(other.find("Form"), 4, "Gone");
    EXPECT_TRUE(reader.ReadStoredJobs(Bytes(other)));
    EXPECT_EQ(reader.GetSharedJobs()[0].name, CKString(u"Form"));
    EXPECT_FALSE(reader.ReadStoredJobs(Bytes("<jobs/>")));
    EXPECT_FALSE(reader.ReadStoredJobs(Bytes("<storedJobs><version>0.1")));
    EXPECT_EQ(reader.GetPersonalJobs().size(), 2u);
}

FeatureIdWithContext Path(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}
ValueId V(int v) { return ValueId(static_cast<DataModelIds::tagValueEnum>(v)); }

// A device with job types normal and print-with, the connection states and,
// when asked, the hard drive feature.
class DeviceSource : public DataSource {
public:
    explicit DeviceSource(bool hardDrive) : m_hardDrive(hardDrive) {}
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        ICapabilitiesIntegrator& caps = integrator.GetCapabilitiesIntegrator();
        std::vector<FeatureId> root;
        for (int f : {36, 421, 636, 926, 257, 441, 2156})
            root.push_back(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
        caps.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
        caps.AddOptionsCapability(Path({36}), {V(7895), V(7901)}, false);
        caps.AddOptionsCapability(Path({421}), {V(8201), V(8202), V(8203)}, false);
        if (m_hardDrive) {
            caps.AddListOfFeaturesSupportedCapability(Path({926}), FeatureId(static_cast<DataModelIds::tagFeatureEnum>(270)), true);
            caps.AddOptionsCapability(Path({926, 270}), {V(7858), V(7859)}, false);
        }
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

private:
    bool m_hardDrive;
};

bool Offered(DataModelManager& model)
{
    std::vector<ValueId> values;
    model.GetCapabilitiesRef().GetOptions(Path({36}), values);
    return std::find(values.begin(), values.end(), V(7901)) != values.end();
}

TEST(PrintWithModel, TheJobTypeFollowsConnectionAndHardDrive)
{
    plat::ScopedKovraRoot root;
    for (const bool hardDrive : {true, false}) {
        DeviceSource device(hardDrive);
        Model model({&device}, true);  // the manager's own print-with source
        FeatureServices& services = model.manager;
        services.GetOptionFeature(Path({421})).SetValue(V(8203), true, false);
        EXPECT_FALSE(Offered(model.manager)) << hardDrive;  // disconnected
        services.GetOptionFeature(Path({421})).SetValue(V(8202), true, false);
        EXPECT_EQ(Offered(model.manager), !hardDrive) << hardDrive;  // connected, the drive not installed
        if (hardDrive) {
            services.GetOptionFeature(Path({926, 270})).SetValue(V(7859), true, false);
            EXPECT_TRUE(Offered(model.manager));
            services.GetOptionFeature(Path({926, 270})).SetValue(V(7858), true, false);
            EXPECT_FALSE(Offered(model.manager));
        }
    }
}

class PrintWithHttpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kovra_test::TrustTestCa();
        server.Start("127.0.0.2", kovra_test::HttpTestServer::Tls::Trusted);
        plain.Start("127.0.0.2", kovra_test::HttpTestServer::Tls::None);
    }
    void TearDown() override { KHttp::SetPortsForTesting(0, 0); }
    plat::ScopedKovraRoot root;
    kovra_test::HttpTestServer server, plain;
};

TEST_F(PrintWithHttpTest, CredentialsGoOverVerifiedHttpsOnly)
{
    server.SetRoute("/storedJobs.xml", 200, kJobs);
    plain.SetRoute("/storedJobs.xml", 200, kJobs);
    KHttp::SetPortsForTesting(plain.Port(), server.Port());
    PrintWith reader;
    ASSERT_TRUE(reader.Download(CKString(u"127.0.0.2"), CKString(u"ann"), CKString(u"EMPTY_CODE_STUB1")));
    const std::string request = server.LastRequest();
    EXPECT_NE(request.find("Authorization: Basic YW5uOkVNUFRZX0NPREVfU1RVQjE="), std::string::npos) << request;
    EXPECT_EQ(reader.GetSharedJobs().size(), 1u);

    // No HTTPS (only a plain server answers), even where plain HTTP is
    // remembered for the host: nothing is sent.
    plain.ForgetLastRequest();
    KHttp::SetPortsForTesting(plain.Port(), plain.Port());
    PrintWith other;
    EXPECT_FALSE(other.Download(CKString(u"127.0.0.2"), CKString(u"ann"), CKString(u"1234")));
    EXPECT_EQ(plain.LastRequest().find("Authorization"), std::string::npos);
    EXPECT_TRUE(other.GetSharedJobs().empty());
}

}  // namespace
