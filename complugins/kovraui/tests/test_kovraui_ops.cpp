// The plug-in object's operations: the common-UI items it hides, device
// capabilities before and after installation, the merge's paper and
// application steps, and which cached devmodes may replace the output.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/kovraui/DevmodeCaches.h"
#include "complugins/kovraui/KovraUI.h"
#include "complugins/kovraui/WorkflowObjectWithReusableDataModelLock.h"
#include "complugins/kovraui/tests/DemoQueue.h"
#include "complugins/kovraui/tests/PluginObjects.h"
#include "complugins/tests/DevmodeFixtures.h"
#include "complugins/tests/QueueFixture.h"
#include "platform/com/PropSheet.h"
#include "toolbox/env/Application.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/persist/PersistentAttributes.h"
#include "toolbox/persist/RegistryKey.h"

using plugintest::NewPlugin;

namespace {

// Writes the state as the registry text that the driver reads back from the queue's driver data. A
// failed ASSERT leaves only this helper: the calling test is marked as failed but still runs on
// with the old state.
void SetInstallState(plat::PrinterHandle printer, const char16_t* text) {
    const std::vector<uint8_t> b = plat::RegEncodeString(text);
    ASSERT_EQ(plat::SetPrinterDataEx(printer, plat::kPrinterDriverDataKey, u"kInstallCompleted", plat::REG_SZ,
                                     b.data(), uint32_t(b.size())),
              plat::ERROR_SUCCESS);
}

}  // namespace

TEST(KovraUIOps, CommonUIPropHidesByModeAndMarker) {
    KovraUI* ui = NewPlugin();
    OEMCUIPPARAM sizing;
    // No pOEMOptItems array is set in this first call, which makes it the one that asks how many
    // items the plug-in adds. The preset 7 proves that the zero is really written.
    sizing.cOEMOptItems = 7;
    EXPECT_EQ(ui->CommonUIProp(OEMCUIP_DOCPROP, &sizing), S_OK);
    EXPECT_EQ(sizing.cOEMOptItems, 0u);

    OPTITEM own[1];
    OPTITEM items[3];
    items[0].DMPubID = DMPUB_FORMNAME;
    // This item starts with a flag of its own, so the check below can tell adding OPTIF_HIDE (0x10
    // stays) from overwriting the flags (0x10 is lost).
    items[1].DMPubID = 3;
    items[1].Flags = 0x10;
    items[2].pName = u"Copies";
    OEMCUIPPARAM param;
    param.pOEMOptItems = own;
    param.pDrvOptItems = items;
    param.cDrvOptItems = 3;
    // Document properties: everything but the form is hidden, flags kept.
    EXPECT_EQ(ui->CommonUIProp(OEMCUIP_DOCPROP, &param), S_OK);
    EXPECT_EQ(items[0].Flags, 0u);
    EXPECT_EQ(items[1].Flags, 0x10u | OPTIF_HIDE);
    EXPECT_EQ(items[2].Flags, OPTIF_HIDE);

    // Printer properties: only the marker item (any case) hides all, exactly.
    for (OPTITEM& i : items)
        i.Flags = 0x10;
    // This name is a resource number in the form of a pointer, not text. The search for the marker
    // has to recognise that before comparing, as reading through it would access address 419.
    items[2].pName = MAKE_RESOURCE_NAME(419);
    EXPECT_EQ(ui->CommonUIProp(OEMCUIP_PRNPROP, &param), S_OK);
    for (OPTITEM& i : items)
        EXPECT_EQ(i.Flags, 0x10u);
    items[1].pName = u"#hide_dev_set_tab#";
    EXPECT_EQ(ui->CommonUIProp(OEMCUIP_PRNPROP, &param), S_OK);
    // Unlike document properties, this mode assigns the flags: the 0x10 set above is gone and
    // OPTIF_HIDE alone remains, on the marker item as well as on its neighbours.
    for (OPTITEM& i : items)
        EXPECT_EQ(i.Flags, OPTIF_HIDE);
    ui->Release();
}

// The locks nest by a use count in the wrapper: 1 with the outer lock, 2 with the inner, back to 1
// when the inner scope ends. The buffer must outlive that step, since the outer caller still works
// with it, and is emptied only when the count reaches 0.
TEST(KovraUIOps, OnlyTheOutermostCallReleasesTheWrappersDataSources) {
    WorkflowObjectWithReusableDataModel wrapper(nullptr);
    {
        WorkflowObjectWithReusableDataModelLock outer(&wrapper);
        wrapper.GetDevmodeBuffer().resize(4, 0x55);
        {
            WorkflowObjectWithReusableDataModelLock inner(&wrapper);
            EXPECT_EQ(wrapper.GetUseCount(), 2);
        }
        EXPECT_EQ(wrapper.GetUseCount(), 1);
        EXPECT_EQ(wrapper.GetDevmodeBuffer().size(), 4u);
    }
    EXPECT_EQ(wrapper.GetUseCount(), 0);
    EXPECT_TRUE(wrapper.GetDevmodeBuffer().empty());
}

TEST(KovraUIOps, ReconcilePaperCopiesOnlyForStandardIndexes) {
    struct Case {
        int16_t outPaper;
        uint32_t outFields;
        bool copied;
    };
    // The copy needs three things of the output: DM_PAPERSIZE set, neither DM_PAPERWIDTH nor
    // DM_PAPERLENGTH set, and an index from 1 to 118. Thus 118 copies and 119 does not, and index
    // 9 with a width named keeps its own measurements.
    for (Case c : {Case{9, DM_PAPERSIZE, true}, Case{118, DM_PAPERSIZE, true}, Case{1, DM_PAPERSIZE, true},
                   Case{119, DM_PAPERSIZE, false}, Case{0, DM_PAPERSIZE, false},
                   Case{9, DM_PAPERSIZE | DM_PAPERWIDTH, false}, Case{9, DM_PAPERSIZE | DM_PAPERLENGTH, false},
                   Case{9, 0, false}}) {
        devmodetest::Devmode in = devmodetest::MakeDevmode(), out = devmodetest::MakeDevmode();
        in.view().SetShort(plat::DevModeLayout::kPaperWidth, 2100);
        in.view().SetShort(plat::DevModeLayout::kPaperLength, 2970);
        const std::u16string full = u"A name of exactly thirty-two ch.";  // 32 units, no room for a NUL
        // The units are written one by one at byte offsets 0, 2, 4 and so on, filling the field to
        // its last unit. Code that looks for a NUL must therefore stop at the field's end, or it
        // would run into the members that follow.
        for (size_t i = 0; i < full.size(); ++i)
            in.view().SetWord(plat::DevModeLayout::kFormName + 2 * i, full[i]);
        out.view().SetName(plat::DevModeLayout::kFormName, u"Letter and a longer old name");
        out.view().SetFields(c.outFields);
        out.view().SetShort(plat::DevModeLayout::kPaperSize, c.outPaper);
        KovraUI::ReconcilePaper(in.data(), in.size(), out.data(), out.size());
        EXPECT_EQ(out.view().Short(plat::DevModeLayout::kPaperWidth), c.copied ? 2100 : 0) << c.outPaper;
        EXPECT_EQ(out.view().Short(plat::DevModeLayout::kPaperLength), c.copied ? 2970 : 0) << c.outPaper;
        EXPECT_EQ(out.view().Name(plat::DevModeLayout::kFormName),
                  c.copied ? u"A name of exactly thirty-two ch." : u"Letter and a longer old name")
            << c.outPaper;
    }
}

TEST(KovraUIOps, ReconcilePaperNameIsCutAtItsEndOrClearedInPlace) {
    struct Case {
        const char16_t* given;
        bool inPlace;  // the input is the output
        const char16_t* expected;
    };
    // In the last case both arguments are the same buffer, and the name comes out empty instead of
    // staying "Letter". A caller that wants the name kept has to pass two separate devmodes.
    for (Case c : {Case{u"A4", false, u"A4"}, Case{u"", false, u""}, Case{u"Letter", true, u""}}) {
        devmodetest::Devmode in = devmodetest::MakeDevmode(), out = devmodetest::MakeDevmode();
        devmodetest::Devmode& target = c.inPlace ? in : out;
        in.view().SetName(plat::DevModeLayout::kFormName, c.given);
        target.view().SetFields(DM_PAPERSIZE);
        target.view().SetShort(plat::DevModeLayout::kPaperSize, 9);
        if (!c.inPlace)
            out.view().SetName(plat::DevModeLayout::kFormName, u"A much longer name of before");
        // For "A4" the name takes units 0 and 1, and the loop below expects zero from unit 2 to
        // the field's end. Without that padding, the tail of the longer old name would remain in
        // the devmode and make equal devmodes differ byte for byte.
        KovraUI::ReconcilePaper(in.data(), in.size(), target.data(), target.size());
        EXPECT_EQ(target.view().Name(plat::DevModeLayout::kFormName), c.expected) << c.inPlace;
        // Nothing of the old name is left behind the new one's end.
        for (size_t i = std::u16string_view(c.expected).size(); i < plat::DevModeLayout::kNameChars; ++i)
            EXPECT_EQ(target.view().Word(plat::DevModeLayout::kFormName + 2 * i), 0) << i;
    }
}

TEST(KovraUIOps, StampingKeepsApplicationsOwnName) {
    CKString name, version;
    ASSERT_TRUE(Application::GetApplicationNameAndVersionForKpif(name, version));
    for (const char16_t* stamped : {u"", u"explorer.exe", u"printui.exe", u"mmc.exe", u"winword.exe", u"MMC.EXE"}) {
        devmodetest::Devmode d = devmodetest::MakeDevmode();
        KDevmode dm(d.data(), d.size(), false);
        if (*stamped)
            dm.SetStringAttribute(KDM_ATTR_APPLICATION_NAME, CKString(stamped));
        // A missing name and the names of the system's own hosts are replaced; another program's
        // name stays. The expectation is formed with CKString's comparison, so for MMC.EXE it
        // follows the way that operator treats case.
        const bool restamp = !*stamped || CKString(stamped) == u"explorer.exe" || CKString(stamped) == u"printui.exe" ||
                             CKString(stamped) == u"mmc.exe";
        EXPECT_EQ(KovraUI::StampApplication(dm), restamp) << CKString(stamped).ToUtf8();
        // A second KDevmode is opened on the same bytes, so that the check sees what was stored in
        // the buffer and not something the first object merely holds in memory.
        KDevmode reread(d.data(), d.size(), false);
        CKString now;
        ASSERT_TRUE(reread.GetStringAttribute(KDM_ATTR_APPLICATION_NAME, now) || !restamp);
        EXPECT_EQ(now, restamp ? name : CKString(*stamped ? stamped : u"")) << CKString(stamped).ToUtf8();
    }
}

TEST(KovraUIOps, CachedDevmodeReplacesOutputOnlyAtItsSize) {
    devmodetest::Devmode out = devmodetest::MakeDevmode();
    devmodetest::Devmode cached = devmodetest::MakeDevmode();
    AttributeBytesRawList doc;
    doc.AddAttributeBytes(AttributeBytesFeatureId(5), AttributeBytesIntegerValue(2, true));
    devmodetest::WritePersistentAttributes(cached, doc);
    // The copies are changed after the attribute block was written, and the devmode is still
    // accepted below: the check on the block does not extend to this public field.
    cached.view().SetShort(plat::DevModeLayout::kCopies, 7);
    EXPECT_TRUE(KovraUI::CopyCachedDevmode(cached.bytes, out.data(), out.size()));
    EXPECT_EQ(out.bytes, cached.bytes);

    // Of another size (a larger private part): not copied over the output.
    devmodetest::Devmode small = devmodetest::MakeDevmode();
    // The block itself is intact here, so the size alone must cause the refusal. The snapshot
    // taken below shows that a refused copy leaves the output exactly as it was, with no partial
    // write.
    devmodetest::Devmode larger = devmodetest::MakeDevmode(devmodetest::Core::Unidrv, 400);
    devmodetest::WritePersistentAttributes(larger, doc);
    const std::vector<uint8_t> before = small.bytes;
    EXPECT_FALSE(KovraUI::CopyCachedDevmode(larger.bytes, small.data(), small.size()));
    EXPECT_EQ(small.bytes, before);
    // A damaged block (its CRC no longer matches): not copied.
    std::vector<uint8_t> damaged = cached.bytes;
    // One byte inside the block is inverted while the length stays the same, so the size test
    // passes and only the CRC can turn this devmode away.
    damaged[cached.blockOffset + 100] ^= 0xFF;
    EXPECT_FALSE(KovraUI::CopyCachedDevmode(damaged, small.data(), small.size()));
}

using plugintest::MergeParam;

class KovraUIQueue : public queuetest::QueueFixture {
protected:
    // The base fixture has to be set up before a queue can be added. The empty file list matters
    // too: the property sheet test further down relies on this driver naming no workflow library.
    void SetUp() override {
        QueueFixture::SetUp();
        m_printer = AddQueue(u"UiQueue", {});
    }
    plat::PrinterHandle m_printer = nullptr;
};

TEST_F(KovraUIQueue, DeviceCapabilitiesBeforeInstallation) {
    KovraUI* ui = NewPlugin();
    SetInstallState(m_printer, u"phase1started");
    struct Case {
        uint16_t capability;
        HRESULT hr;
        uint32_t result;
    };
    // The 5 passed in below plays the core driver's earlier answer. Before installation the
    // plug-in replaces it with a fixed 374 or 64 for the capabilities it knows, and for the others
    // returns E_NOTIMPL and hands the 5 back.
    for (Case c : {Case{2, S_OK, 374}, Case{3, S_OK, 374}, Case{16, S_OK, 374}, Case{6, S_OK, 64},
                   Case{12, S_OK, 64}, Case{29, S_OK, 64}, Case{34, S_OK, 64}, Case{35, S_OK, 64},
                   Case{4, E_NOTIMPL, 5}, Case{8, E_NOTIMPL, 5}}) {
        uint32_t result = 0;
        EXPECT_EQ(ui->DeviceCapabilitiesW(nullptr, m_printer, u"UiQueue", c.capability, nullptr, nullptr, nullptr, 5,
                                          &result),
                  c.hr)
            << c.capability;
        EXPECT_EQ(result, c.result) << c.capability;
    }
    uint8_t buffer[64];
    uint32_t result = 0;
    // Capability 2 gave a count above when no buffer was passed. With a buffer the caller wants
    // the entries themselves, which are not available before installation, so the same capability
    // is now declined.
    EXPECT_EQ(ui->DeviceCapabilitiesWithSizes(nullptr, m_printer, u"UiQueue", 2, buffer, sizeof buffer, nullptr, 0,
                                              nullptr, 5, &result),
              E_NOTIMPL);
    // The imageable area is ready in any state: 16 bytes of margins.
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    d.view().SetShort(plat::DevModeLayout::kPaperSize, 9);
    d.view().SetShort(plat::DevModeLayout::kPaperWidth, 2100);
    d.view().SetShort(plat::DevModeLayout::kPaperLength, 2970);
    // With no buffer the call only reports the bytes needed. Success is a return value of 0, and
    // the size arrives through the result pointer.
    EXPECT_EQ(ui->DeviceCapabilitiesWithSizes(nullptr, m_printer, u"UiQueue", 0xFFEE, nullptr, 0, d.data(), d.size(),
                                              nullptr, 0, &result),
              0);
    EXPECT_EQ(result, 16u);
    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    EXPECT_EQ(ui->DeviceCapabilitiesWithSizes(nullptr, m_printer, u"UiQueue", 0xFFEE, buffer, 16, d.data(), d.size(),
                                              nullptr, 0, &result),
              0);
    EXPECT_EQ(buffer[16], 0xAA);  // nothing past the answer
    // This proves only that the first margin was written over the fill pattern; the margin's value
    // is not checked.
    EXPECT_NE(devmodetest::GetDword(buffer), 0xAAAAAAAAu);
    // Installed: a capability the model does not answer keeps the core
    // driver's answer.
    SetInstallState(m_printer, u"phase2bdone");
    // The same capability returned E_NOTIMPL before installation. The state changes only the
    // return code here, as the 5 passed in comes back both times.
    EXPECT_EQ(ui->DeviceCapabilitiesW(nullptr, m_printer, u"UiQueue", 8, nullptr, nullptr, nullptr, 5, &result), S_OK);
    EXPECT_EQ(result, 5u);
    ui->Release();
}

// DeviceCapabilitiesW as applications reach it: the print system calls the
// core driver's module, which loads this plug-in from the queue's driver.
class KovraUIThroughSpooler : public queuetest::QueueFixture {
protected:
    // KOVRA_TEST_BIN_DIR must name the directory that holds both built libraries. They are copied
    // to the staging directory before AddQueue, because the queue's driver lists them among its
    // files.
    void SetUp() override {
        QueueFixture::SetUp();
        const std::string bin = std::getenv("KOVRA_TEST_BIN_DIR");
        for (const char* library : {"libunidrvui.so", "libuiplug.so"})
            std::filesystem::copy_file(bin + "/" + library, m_staging + "/" + library);
        AddQueue(u"CapsQueue", {u"libunidrvui.so", u"uiplug.dll", u"libuiplug.so"});
    }
};

TEST_F(KovraUIThroughSpooler, AnswersFillNoMoreThanTheCallersRoom) {
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    d.view().SetShort(plat::DevModeLayout::kPaperSize, 9);
    d.view().SetShort(plat::DevModeLayout::kPaperWidth, 2100);
    d.view().SetShort(plat::DevModeLayout::kPaperLength, 2970);
    EXPECT_EQ(plat::DeviceCapabilitiesW(u"CapsQueue", u"", 0xFFEE, nullptr, 0, d.data(), d.size()), 16);
    // Room for half the margins: the plug-in writes none of them.
    uint8_t out[32];
    std::fill(std::begin(out), std::end(out), 0xAA);
    // The return value is still the 16 bytes needed, not the number written, so a caller has to
    // compare it with its own room to know whether the buffer was filled. An answer that does not
    // fit is left out whole, not cut to 8 bytes.
    EXPECT_EQ(plat::DeviceCapabilitiesW(u"CapsQueue", u"", 0xFFEE, out, 8, d.data(), d.size()), 16);
    EXPECT_TRUE(std::all_of(std::begin(out), std::end(out), [](uint8_t b) { return b == 0xAA; }));
    // Room for all: the plug-in's margins (the core driver alone answers
    // nothing here), and not a byte past them.
    EXPECT_EQ(plat::DeviceCapabilitiesW(u"CapsQueue", u"", 0xFFEE, out, 16, d.data(), d.size()), 16);
    EXPECT_NE(devmodetest::GetDword(out), 0xAAAAAAAAu);
    EXPECT_TRUE(std::all_of(out + 16, std::end(out), [](uint8_t b) { return b == 0xAA; }));
}

TEST_F(KovraUIQueue, MergeCopiesPaperIndexAndStopsBeforeInstallation) {
    KovraUI* ui = NewPlugin();
    struct Case {
        const char16_t* state;
        bool afterCore;
    };
    // In the first state the merge still reports S_OK but leaves the output alone: paper 1 and no
    // marker. Once phase 1 is done, paper 9 is taken over from the input although its fields do
    // not name a paper size, and the marker comes along.
    for (Case c : {Case{u"phase1started", false}, Case{u"phase1done", true}}) {
        SetInstallState(m_printer, c.state);
        devmodetest::Devmode in = devmodetest::MakeDevmode(), out = devmodetest::MakeDevmode();
        in.view().SetFields(DM_ORIENTATION);  // no paper size named
        in.view().SetShort(plat::DevModeLayout::kPaperSize, 9);
        SetDevmodeMarker(in.data(), in.size());
        out.view().SetFields(DM_PAPERSIZE);
        out.view().SetShort(plat::DevModeLayout::kPaperSize, 1);
        OEMDMPARAM param = MergeParam(m_printer, in, out);
        EXPECT_EQ(ui->DevMode(OEMDM_MERGE, &param), S_OK);
        EXPECT_EQ(out.view().Short(plat::DevModeLayout::kPaperSize), c.afterCore ? 9 : 1) << CKString(c.state).ToUtf8();
        EXPECT_EQ(HasDevmodeMarker(out.data(), out.size()), c.afterCore) << CKString(c.state).ToUtf8();
    }
    ui->Release();
}

TEST_F(KovraUIQueue, AnApplicationsFirstMergeEntersTheUsersDefaultDevmodeInTheMergeCache) {
    KovraUI* ui = NewPlugin();
    SetInstallState(m_printer, u"phase1done");
    devmodetest::Devmode user = devmodetest::MakeDevmode();
    AttributeBytesRawList doc;
    doc.AddAttributeBytes(AttributeBytesFeatureId(5), AttributeBytesIntegerValue(4, true));
    devmodetest::WritePersistentAttributes(user, doc);
    plat::PrinterInfo info;
    info.devMode = user.bytes;
    // Level 9 is the user's own default devmode, as opposed to the queue-wide one at level 8. The
    // value 4 written into it serves as a tracer that is looked for in the cache entry later.
    ASSERT_EQ(plat::SetPrinter(m_printer, 9, &info, 0), plat::ERROR_SUCCESS);
    // Lists the names of the queue's cache entries. If the key cannot be opened the list is empty,
    // so "no cache yet" and "no entries" look the same to the callers, and the size check after
    // the first merge catches both.
    const auto entries = [&] {
        std::vector<CKString> names;
        RegistryKey key;
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, DevmodeMergeCache(m_printer).GetEntriesKeyName(),
                                         plat::KEY_READ))
            key.EnumKeyNames(names);
        return names;
    };

    // The merge cache knew the queue before its driver was installed anew.
    const auto installTime = [&](uint32_t value) {
        uint8_t b[4];
        devmodetest::PutDword(b, value);
        ASSERT_EQ(plat::SetPrinterDataEx(m_printer, plat::kPrinterDriverDataKey, u"tkInstallTimeLo", plat::REG_DWORD, b, 4),
                  plat::ERROR_SUCCESS);
    };
    installTime(1);
    // Only the constructor's effect is wanted: it notes install time 1, which the next line makes
    // out of date. The braces are needed, because with parentheses this statement would declare a
    // new local variable called m_printer and leave the queue's cache untouched.
    DevmodeMergeCache{m_printer};
    installTime(2);

    devmodetest::Devmode in = devmodetest::MakeDevmode(), out = devmodetest::MakeDevmode();
    // The application's devmode names a paper size and a media type but gets no attribute block,
    // so the value 4 found in the entry below can only come from the user's defaults.
    in.view().SetFields(DM_PAPERSIZE | DM_MEDIATYPE);
    in.view().SetDword(plat::DevModeLayout::kMediaType, 1);
    OEMDMPARAM param = MergeParam(m_printer, in, out);
    EXPECT_EQ(ui->DevMode(OEMDM_MERGE, &param), S_OK);
    const std::vector<CKString> names = entries();
    ASSERT_EQ(names.size(), 1u);
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(DevmodeMergeCache::ParseEntryName(names[0], first, second));
    std::vector<uint8_t> entered;
    // The first hash in the entry's name and the devmode's size together find the entry. The name
    // thus ties the devmode as it was looked up to the devmode that was stored, whose hash comes
    // second.
    ASSERT_TRUE(DevmodeMergeCache(m_printer).TryToGetAppIndependentMergedDevmodeFromCache(first, user.size(), entered));
    KDevmode read(entered.data(), entered.size(), false);
    AttributeBytesRawList kept;
    const ByteBuffer* stored = read.GetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES);
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(PersistentAttributes(*stored, false, nullptr)
                    .GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), kept));
    // The tracer value has survived the refresh: refreshing adds to the user's settings and does
    // not reset them.
    EXPECT_EQ(AttributeBytesIndexedList(kept).GetIntegerValue(AttributeBytesFeatureId(5)), 4);
    // Entered refreshed (the backup pass code is always put in): the second
    // hash is the refreshed devmode's.
    bool refreshed = false;
    AttributeBytesIndexedList(kept).GetStringValue(AttributeBytesFeatureId(965), &refreshed);
    EXPECT_TRUE(refreshed);
    EXPECT_NE(first, second);

    // The cache is valid from now on: a later merge adds no entry of the
    // user's defaults.
    EXPECT_EQ(ui->DevMode(OEMDM_MERGE, &param), S_OK);
    EXPECT_EQ(entries().size(), 1u);
    ui->Release();
}

TEST_F(KovraUIQueue, QueryJobAttributesLetsTheDriverCollate) {
    KovraUI* ui = NewPlugin();
    SetInstallState(m_printer, u"phase2bdone");
    devmodetest::Devmode d = devmodetest::MakeDevmode();
    std::vector<uint8_t> block(64, 0);
    // The block is read and written by byte offset: the job's copies are at 20, and the copies the
    // driver is to make are returned at 24.
    devmodetest::PutDword(block.data() + 20, 3);  // the job's copies
    // Level 0 and a missing devmode are both refused; the calls below use level 1.
    EXPECT_EQ(ui->QueryJobAttributes(m_printer, d.data(), 0, block.data()), E_FAIL);
    EXPECT_EQ(ui->QueryJobAttributes(m_printer, nullptr, 1, block.data()), E_FAIL);
    // Without the driver's own copies: collated jobs send one copy to the driver.
    for (bool collate : {false, true}) {
        // The field bit and the value are set together, as a devmode member counts only when its
        // bit is set. The uncollated pass comes first and leaves 3 at offset 24, so the collated
        // pass has to write its 1; a stale value could not pass.
        d.view().SetFields(collate ? DM_COLLATE : 0);
        d.view().SetShort(plat::DevModeLayout::kCollate, collate ? 1 : 0);
        ASSERT_EQ(ui->QueryJobAttributes(m_printer, d.data(), 1, block.data()), S_OK);
        EXPECT_EQ(devmodetest::GetDword(block.data()), 1u);       // one page per side
        EXPECT_EQ(devmodetest::GetDword(block.data() + 24), collate ? 1u : 3u);
    }
    ui->Release();
}

TEST_F(KovraUIQueue, PublishDevmodeStoresByEvent) {
    KovraUI* ui = NewPlugin();
    struct Case {
        int32_t event;
        bool user;
        bool global;
    };
    // Each case publishes a number of its own, from 2 for the first to 6 for the last. What one
    // case stores stays in the queue for the next, so a repeated number would look stored even
    // when the event had stored nothing.
    int16_t copies = 1;
    // Events 1 and 9 store to the user's default, 10500 and 3 to the queue's global one, and 2
    // stores nowhere.
    for (Case c : {Case{1, true, false}, Case{9, true, false}, Case{10500, false, true}, Case{3, false, true},
                   Case{2, false, false}}) {
        ++copies;
        devmodetest::Devmode d = devmodetest::MakeDevmode();
        d.view().SetShort(plat::DevModeLayout::kCopies, copies);
        ui->PublishDevmode(m_printer, d.data(), d.size(), c.event);
        plat::PrinterInfo after8, after9;
        ASSERT_NE(Printer::GetPrinterInfo(m_printer, 8, after8), nullptr);
        ASSERT_NE(Printer::GetPrinterInfo(m_printer, 9, after9), nullptr);
        const auto copiesOf = [](const plat::PrinterInfo& i) {
            // The view takes a pointer to writable bytes, hence the cast; the devmode is only read
            // here.
            return plat::DevModeView(const_cast<uint8_t*>(i.devMode.data()), i.devMode.size())
                .Short(plat::DevModeLayout::kCopies);
        };
        EXPECT_EQ(copiesOf(after9) == copies, c.user) << c.event;  // the user's default stays the user's
        EXPECT_EQ(copiesOf(after8) == copies, c.global) << c.event;
        // Event 3 also marks the devmode it stores with the presence flag, so the stored bytes
        // differ from those that were passed in.
        if (c.event == 3) {
            KDevmode stored(after8.devMode.data(), after8.devMode.size(), false);
            uint32_t flag = 0;
            EXPECT_TRUE(stored.GetDwordAttribute(KDM_ATTR_PRESENCE_FLAG, flag));
            EXPECT_EQ(flag, 1u);
        }
    }
    ui->PublishDevmode(m_printer, nullptr, 0, 1);  // nothing to store: no failure
    ui->Release();
}

namespace {

struct SheetCall {
    uintptr_t handle;
    uint32_t function;
    intptr_t lParam1;
};
// The callback is a plain function pointer without a context argument, so the calls are collected
// in a global. It keeps its content between calls and tests and must be cleared before each part
// that inspects it.
std::vector<SheetCall> g_sheetCalls;

// Answers 1 to every request so that the code under test takes each sheet call as successful. The
// last argument is not recorded.
intptr_t RecordSheetCall(ComPropSheetHandle sheet, uint32_t function, intptr_t lParam1, intptr_t) {
    g_sheetCalls.push_back({reinterpret_cast<uintptr_t>(sheet), function, lParam1});
    return 1;
}

}  // namespace

TEST_F(KovraUIQueue, DocumentSheetsRemoveStandardPagesWithoutHelper) {
    plat::PrinterHandle withWorkflow = AddQueue(u"SheetQueue", {u"flowlib.dll"});
    SetInstallState(withWorkflow, u"phase2bdone");
    OEMUIPSPARAM param;
    param.hPrinter = withWorkflow;
    PROPSHEETUI_INFO info;
    info.lParamInit = reinterpret_cast<intptr_t>(&param);
    info.pfnComPropSheet = &RecordSheetCall;
    info.hComPropSheet = reinterpret_cast<ComPropSheetHandle>(uintptr_t(0x12340001));

    KovraUI* ui = NewPlugin();
    // The versions on either side of 0x100 are tried. The last error is reset before each call,
    // otherwise the code left by the first refusal would satisfy the check for the second.
    for (uint16_t version : {uint16_t(0x0FF), uint16_t(0x101)}) {
        info.Version = version;
        plat::SetLastError(0);
        EXPECT_EQ(ui->DocumentPropertySheets(&info, 0), E_FAIL);
        EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(ui->DocumentPropertySheets(nullptr, 0), E_FAIL);
    info.Version = PROPSHEETUI_INFO_VERSION;

    g_sheetCalls.clear();
    ASSERT_EQ(ui->DocumentPropertySheets(&info, 0), S_OK);
    ASSERT_FALSE(g_sheetCalls.empty());
    const SheetCall& last = g_sheetCalls.back();
    EXPECT_EQ(last.function, CPSFUNC_DELETE_HCOMPROPSHEET);
    // Only the low word is reduced: 0x0001 less 2 wraps to 0xFFFF and 0x1234 stays. Subtracting
    // from the whole handle would borrow from the high word and give 0x1233FFFF, which is another
    // handle. The argument checked next is the handle less 1.
    EXPECT_EQ(last.handle, 0x1234FFFFu);  // low 16 bits less 2, the high ones kept
    EXPECT_EQ(last.lParam1, intptr_t(0x12340000));

    SETRESULT_INFO set;
    set.Result = 42;
    // The same entry point is called again for each later stage of the sheets, told apart by the
    // reason. This one carries the result over into the info, and DESTROY sets it back to 0.
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    EXPECT_EQ(ui->DocumentPropertySheets(&info, reinterpret_cast<intptr_t>(&set)), S_OK);
    EXPECT_EQ(info.Result, 42);
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(ui->DocumentPropertySheets(&info, 0), S_OK);
    EXPECT_EQ(info.Result, 0);
    ui->Release();

    // With the core driver's helper the standard pages stay (it hides them).
    class Driver : public IUnknown {
    public:
        // Answers for the helper and the driver interface with the same object. Finding the helper
        // is what makes the plug-in leave the standard pages in place.
        HRESULT QueryInterface(const GUID& riid, void** ppv) override {
            *ppv = riid == IID_IPrintCoreHelper || riid == IID_IPrintOemDriverUI ? this : nullptr;
            return *ppv ? S_OK : E_NOINTERFACE;
        }
        // The object lives on the stack, so the counts are fixed numbers and Release deletes
        // nothing.
        uint32_t AddRef() override { return 2; }
        uint32_t Release() override { return 1; }
    } driver;
    ui = NewPlugin();
    ASSERT_EQ(ui->PublishDriverInterface(&driver), S_OK);
    // The info still holds the DESTROY reason from the part above and has to be set back, or the
    // call would not build any sheets.
    info.Reason = PROPSHEETUI_REASON_INIT;
    // Installation in its first phase: the sheets wait for it (31 looks).
    SetInstallState(withWorkflow, u"phase1started");
    // The interval between looks is static and thus shared by all plug-in objects, so it is
    // shortened here and put back to 1000 below. The state never leaves the first phase in this
    // test, yet the call returns S_OK: the wait is bounded and the sheets go on after it.
    KovraUI::SetInstallationPollForTests(1);
    g_sheetCalls.clear();
    ASSERT_EQ(ui->DocumentPropertySheets(&info, 0), S_OK);
    for (const SheetCall& c : g_sheetCalls)
        EXPECT_NE(c.function, CPSFUNC_DELETE_HCOMPROPSHEET);
    KovraUI::SetInstallationPollForTests(1000);
    ui->Release();
}

TEST_F(KovraUIQueue, SheetsWithoutWorkflowOrPdlFail) {
    KovraUI* ui = NewPlugin();
    SetInstallState(m_printer, u"phase2bdone");
    OEMUIPSPARAM param;
    param.hPrinter = m_printer;  // its driver names no workflow library
    PROPSHEETUI_INFO info;
    info.lParamInit = reinterpret_cast<intptr_t>(&param);
    info.pfnComPropSheet = &RecordSheetCall;
    EXPECT_EQ(ui->DocumentPropertySheets(&info, 0), E_FAIL);
    EXPECT_EQ(ui->DevicePropertySheets(&info, 0), E_FAIL);  // no page-description language known
    // An administrator's sheets on a queue never installed run its first phase.
    SetInstallState(m_printer, u"no");
    // The call fails as before because no workflow library is named, but it has already run the
    // first installation phase by then. A failed return therefore does not mean that the queue is
    // unchanged, as the state read next shows.
    EXPECT_EQ(ui->DocumentPropertySheets(&info, 0), E_FAIL);
    EXPECT_EQ(PrintDriver().GetInstallationStateFromHandle(m_printer), PrintDriver::kInstallPhase1Done);
    SETRESULT_INFO set;
    set.Result = 7;
    // Passing on a result needs neither a workflow library nor a page-description language, so it
    // succeeds on the very queue whose sheets could not be built.
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    EXPECT_EQ(ui->DevicePropertySheets(&info, reinterpret_cast<intptr_t>(&set)), S_OK);
    EXPECT_EQ(info.Result, 7);
    ui->Release();
}
