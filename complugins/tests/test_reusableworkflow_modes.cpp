// The reusable workflow object outside mode 1: the platform feature manager
// made from the devmode (at the private part's offsets, or for the property
// sheets through the core driver's helper or option items), bound to the
// workflow, listed as the model's second data source and answering the
// advanced-features question.

#include <gtest/gtest.h>

#include <vector>

#include "complugins/KDevmode.h"
#include "complugins/WorkflowObjectWithReusableDataModel.h"
#include "complugins/msdevmode/MsFeatureManager.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/com/CommonUi.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/KovraException.h"
#include "workflow/WorkflowBase.h"

namespace {

class ReusableWorkflowModes : public queuetest::QueueFixture {
protected:
    // A PCL XL colour queue with the workflow library.
    plat::PrinterHandle Queue(const char16_t* name) {
        const plat::PrinterHandle q = AddQueue(name, {u"flowlib.dll"});
        for (const auto& [value, text] : {std::pair{u"kPDL", u"pclxl"}, std::pair{u"kColor", u"color"}}) {
            const std::vector<uint8_t> bytes = plat::RegEncodeString(text);
            plat::SetPrinterData(q, value, plat::REG_SZ, bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        return q;
    }
};

}  // namespace

TEST_F(ReusableWorkflowModes, FullModesMakeTheManagerFromTheDevmode) {
    const plat::PrinterHandle q = Queue(u"Full");
    for (int32_t mode : {0, 2, 3}) {
        devmodetest::Devmode dm = devmodetest::MakeDevmode(devmodetest::Core::Unidrv, 564);
        // Metafile spooling off (its inverted bit set) and reverse page order.
        devmodetest::PutWord(dm.data() + plat::DevModeLayout::kFullSize + 16, 0x10);
        devmodetest::PutWord(dm.data() + plat::DevModeLayout::kFullSize + 20, 1);
        WorkflowObjectWithReusableDataModel object(q);
        ASSERT_TRUE(object.LoadWorkflowForPrinter(q));
        ASSERT_TRUE(object.InitializeForPrinter(mode, q, dm.data(), dm.size(), false)) << mode;
        DataSourceProviderWithDataSources& provider = object.GetProvider();
        MsFeatureManager* manager = provider.GetMsFeatureManager();
        ASSERT_NE(manager, nullptr) << mode;
        EXPECT_EQ(object.GetWorkflowPtr()->m_pMsFeatureManager, manager);
        EXPECT_EQ(manager->GetMsFeatureValue(FEAT_MS_PAGE_ORDER), 5121);
        EXPECT_EQ(manager->GetMsFeatureValue(FEAT_MS_ADV_PRINTING_FEATURES), 5150);
        // The answer on the advanced features reached the vertical features.
        EXPECT_TRUE(provider.GetLanFaxVerticalFeature()->GetPlatformAnswer()) << mode;
        std::vector<std::pair<int32_t, DataSource*>> list;
        provider.GetDataSources(list);
        ASSERT_GE(list.size(), 2u);
        EXPECT_EQ(list[1].first, 1);
        EXPECT_EQ(list[1].second, static_cast<DataSource*>(manager));
        // A new devmode reloads the KDevmode.
        devmodetest::Devmode other = devmodetest::MakeDevmode(devmodetest::Core::Unidrv, 564);
        KDevmode(other.data(), other.size(), false).SetStringAttribute(KDM_ATTR_APPLICATION_NAME, CKString(u"app.exe"));
        EXPECT_TRUE(object.LoadKDevmodeFromDevmode(other.data(), other.size()));
        CKString application;
        EXPECT_TRUE(provider.GetKDevmode()->GetStringAttribute(KDM_ATTR_APPLICATION_NAME, application));
    }
}

TEST_F(ReusableWorkflowModes, TheSheetsFormWithoutHelperUsesTheOptionItems) {
    const plat::PrinterHandle q = Queue(u"Sheets");
    devmodetest::Devmode dm = devmodetest::MakeDevmode(devmodetest::Core::Unidrv, 564);
    WorkflowObjectWithReusableDataModel object(q);
    ASSERT_TRUE(object.LoadWorkflowForPrinter(q));
    // A devmode without the private block is refused.
    std::vector<uint8_t> bare(plat::DevModeLayout::kFullSize, 0);
    plat::DevModeView::InitializeFullSize(bare.data(), 0);
    EXPECT_THROW(object.CreateMsFeatureManagerFromDevmodeForGui(q, bare.data(), bare.size(), nullptr, nullptr, nullptr,
                                                                nullptr),
                 ExceptionWorkflowObjectCreateMsFeatureMgrFailed);
    // An empty sheet: rows without a public number or name read the public
    // fields, the others find no item.
    OEMCUIPPARAM sheet;
    sheet.hPrinter = q;
    ASSERT_TRUE(object.CreateMsFeatureManagerFromDevmodeForGui(q, dm.data(), dm.size(), nullptr, &sheet, nullptr,
                                                               nullptr));
    MsFeatureManager* manager = object.GetProvider().GetMsFeatureManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(object.GetWorkflowPtr()->m_pMsFeatureManager, manager);
    plat::DevModeView(dm.data(), dm.size()).SetShort(plat::DevModeLayout::kPaperSize, 9);
    EXPECT_EQ(manager->GetMsFeatureValue(FEAT_MS_INTERNAL_PAPER_SIZE), 9);
    EXPECT_THROW(manager->GetMsFeatureValue(FEAT_MS_COPIES), ExceptionCpsuiOptitemNotFound);
}
