// Thread tokens, message-only windows, the activity window and cursor, the
// colour-printing groups and print-to-file.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Identity.h"
#include "test_env_support.h"
#include "toolbox/env/CForms.h"
#include "toolbox/env/MiscRoutines.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/Spooler.h"
#include "toolbox/env/ThreadTokenManager.h"
#include "toolbox/env/WindowHelpers.h"

namespace {

TEST(ThreadTokenManager, CarriesTheImpersonatedIdentityToAnotherThread) {
    const uint32_t self = plat::GetThreadUid();
    {
        plat::ScopedThreadIdentity client(4242);
        ThreadTokenManager tokens;
        ASSERT_TRUE(tokens.HasToken());
        uint32_t seen = 0;
        std::thread worker([&] {
            EXPECT_EQ(plat::GetThreadUid(), self);  // a new thread acts as the process
            EXPECT_TRUE(tokens.SetThreadToken());
            seen = plat::GetThreadUid();
            plat::RevertThreadIdentity();
        });
        worker.join();
        EXPECT_EQ(seen, 4242u);
    }
    // Made without impersonation: applying it stops an impersonation.
    ThreadTokenManager none;
    EXPECT_FALSE(none.HasToken());
    plat::ScopedThreadIdentity other(777);
    EXPECT_TRUE(none.SetThreadToken());
    EXPECT_EQ(plat::GetThreadUid(), self);
}

TEST(ThreadTokenManager, MainSessionUserOnlyWhenAsked) {
    const uint32_t self = plat::GetThreadUid();
    {
        ImpersonateMainSessionUserWrapper off(false);
        EXPECT_FALSE(off.IsImpersonating());
        EXPECT_EQ(plat::GetThreadUid(), self);
    }
    plat::ScopedThreadIdentity client(4242);
    {
        ImpersonateMainSessionUserWrapper on(true);  // a console user may or may not be logged on
        if (!on.IsImpersonating()) {
            EXPECT_EQ(plat::GetThreadUid(), 4242u);
        }
    }
    EXPECT_EQ(plat::GetThreadUid(), 4242u);  // restored
}

class RecordingWindow : public MessageOnlyWindow {
public:
    std::vector<uint32_t> seen;

protected:
    intptr_t MessageOnlyWinProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t) override {
        EXPECT_EQ(window, GetWindowHandle());
        seen.push_back(message);
        if (wParam == 1) PostMessage(message + 1000, 0, 0);  // posting from the procedure
        return 0;
    }
};

TEST(MessageOnlyWindow, PostedMessagesReachTheOwningThreadInOrder) {
    RecordingWindow w;
    EXPECT_FALSE(w.IsMessageWindowActive());
    EXPECT_FALSE(w.PostMessage(1, 0, 0));
    EXPECT_FALSE(w.CreateMessageWindow(CKString()));
    ASSERT_TRUE(w.CreateMessageWindow(u"KvrMsgWnd"));
    EXPECT_FALSE(w.CreateMessageWindow(u"Again"));
    EXPECT_TRUE(w.IsMessageWindowActive());
    EXPECT_NE(w.GetWindowHandle(), nullptr);

    std::thread poster([&] {
        EXPECT_TRUE(w.PostMessage(10, 0, 0));
        EXPECT_TRUE(w.PostMessage(11, 1, 0));
        EXPECT_EQ(w.PumpMessages(), 0u);  // not the owner
    });
    poster.join();
    EXPECT_EQ(w.PumpMessages(), 3u);
    EXPECT_EQ(w.seen, (std::vector<uint32_t>{10, 11, 1011}));

    EXPECT_TRUE(w.PostMessage(12, 0, 0));
    w.DestroyMessageWindow();
    EXPECT_FALSE(w.IsMessageWindowActive());
    EXPECT_FALSE(w.PostMessage(13, 0, 0));
    EXPECT_EQ(w.PumpMessages(), 0u);  // what was queued went with the window
}

TEST(ActivityAndCursor, KeepTheirStateWithoutAScreen) {
    CActivityIndicator none(nullptr, 0);
    EXPECT_FALSE(none.StartActivity(u"Title", u"Working"));
    EXPECT_FALSE(none.IsActive());

    int parent = 0;
    CActivityIndicator a(&parent, 1);
    EXPECT_TRUE(a.StartActivity(u"Title", u"Working"));
    a.UpdateActivityMessage(u"Still working");
    EXPECT_EQ(a.GetMessage(), u"Still working");
    a.StopActivity();
    EXPECT_FALSE(a.IsActive());

    EXPECT_EQ(MouseCursor::GetCurrentCursor(), 0u);
    {
        MouseCursor wait;
        EXPECT_EQ(MouseCursor::GetCurrentCursor(), MouseCursor::kWaitCursor);
        {
            MouseCursor other(32512);
            EXPECT_EQ(MouseCursor::GetCurrentCursor(), 32512u);
        }
        EXPECT_EQ(MouseCursor::GetCurrentCursor(), MouseCursor::kWaitCursor);
    }
    EXPECT_EQ(MouseCursor::GetCurrentCursor(), 0u);
}

TEST(ColourPrintingGroups, MembershipOfTheListedGroups) {
    plat::ScopedThreadIdentity user(4242);  // not the administrator
    const struct {
        const char16_t* groups;
        KCA_RESULT expected;
    } cases[] = {
        {u"", KCA_NOT_AUTHORIZED},
        {u" ; , ", KCA_NOT_AUTHORIZED},
        {u"BUILTIN\\Administrators", KCA_NOT_AUTHORIZED},
        {u"Everyone", KCA_AUTHORIZED},
        {u"BUILTIN\\Administrators; BUILTIN\\Users", KCA_AUTHORIZED},
        {u"No Such Group Anywhere", KCA_CHECK_FAILED},
        {u"No Such Group Anywhere, Everyone", KCA_AUTHORIZED},
        {u"No Such Group Anywhere;BUILTIN\\Administrators", KCA_CHECK_FAILED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLoggedInUserAuthorizedToPrintColor(c.groups), c.expected) << CKString(c.groups).ToUtf8();
}

TEST(Spooler, PrintToFile) {
    envtest::SpoolerQueue q;
    EXPECT_FALSE(Spooler::IsPrintToFile(q.Handle(), CKString()));  // LPT1:
    EXPECT_TRUE(Spooler::IsPrintToFile(q.Handle(), u"C:\\out\\job.prn"));
    EXPECT_FALSE(Spooler::IsPrintToFile(plat::InvalidPrinterHandle(), CKString()));

    plat::PrinterInfo info;
    ASSERT_EQ(plat::GetPrinter(q.Handle(), 2, info), plat::ERROR_SUCCESS);
    info.portName = u"FILE:";
    ASSERT_EQ(plat::SetPrinter(q.Handle(), 2, &info, 0), plat::ERROR_SUCCESS);
    Printer::UpdatePortCacheAsPortChanged(q.Handle());
    EXPECT_TRUE(Spooler::IsPrintToFile(q.Handle(), CKString()));
    Printer::UpdatePortCacheAsPortChanged(q.Handle());  // the next "Q" has another port
}

TEST(CForms, TableOfTheSpoolersFormsAndItsRecords) {
    envtest::SpoolerQueue q;
    CForms forms(q.Handle(), false);
    const uint32_t builtIn = forms.GetNumForms();
    EXPECT_EQ(builtIn, static_cast<uint32_t>(plat::GetBuiltInFormCount()));
    ASSERT_NE(forms.GetFormW(1), nullptr);
    EXPECT_EQ(forms.GetFormW(1)->number, 1u);
    EXPECT_EQ(forms.GetFormW(0u), nullptr);
    EXPECT_EQ(forms.GetFormW(builtIn + 1), nullptr);
    EXPECT_EQ(forms.GetFormW(u"No Such Form"), nullptr);
    EXPECT_EQ(forms.GetFormW(CKString()), nullptr);

    plat::FormInfo f;
    f.flags = plat::FORM_PRINTER;
    f.name = u"Ab";
    f.width = 0x01020304;
    f.height = 200000;
    f.right = 0x01020304;
    f.bottom = 200000;
    ASSERT_TRUE(forms.AddFormW(q.Handle(), f));
    EXPECT_FALSE(forms.AddFormW(q.Handle(), f));  // the name is in use
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_EXISTS);
    ASSERT_EQ(forms.GetNumForms(), builtIn + 1);
    const KVR_FORM_INFO* added = forms.GetFormW(u"AB");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->number, builtIn + 1);
    EXPECT_EQ(CForms(q.Handle(), true).GetNumForms(), builtIn + 1);  // the spooler keeps it

    const ByteBuffer all = forms.GetFormRecordBytes();
    ASSERT_EQ(all.size(), size_t(builtIn + 1) * 292);
    const std::vector<uint8_t> record(all.bytes().end() - 292, all.bytes().end());
    std::vector<uint8_t> expected(292, 0);
    expected[0] = 2;                      // FORM_PRINTER
    expected[4] = 'A', expected[6] = 'b';  // UTF-16LE name, zero-filled
    const uint8_t size[4] = {0x04, 0x03, 0x02, 0x01};
    for (size_t at : {260u, 276u})
        for (int i = 0; i < 4; ++i) expected[at + i] = size[i];
    for (size_t at : {264u, 280u}) expected[at] = 0x40, expected[at + 1] = 0x0D, expected[at + 2] = 0x03;  // 200000
    expected[284] = uint8_t(builtIn + 1);
    EXPECT_EQ(record, expected);

    CForms none(plat::InvalidPrinterHandle(), true);
    EXPECT_EQ(none.GetNumForms(), 0u);
    EXPECT_EQ(none.GetFormRecordBytes().size(), 0u);
}

// A name keeps at most 127 units and its terminator; the fields after it
// stay at their offsets.
TEST(CForms, RecordNameIsCutBeforeTheLastUnit) {
    for (const size_t length : {size_t(126), size_t(127), size_t(128), size_t(200)}) {
        KVR_FORM_INFO form;
        form.name = CKString(std::u16string(length, u'\u0142'));
        form.number = 7;
        ByteBuffer out;
        out.appendByte(0xEE);  // appended after what is there
        form.AppendTo(out);
        ASSERT_EQ(out.size(), 1u + 292u) << length;
        const std::vector<uint8_t>& b = out.bytes();
        const size_t kept = std::min<size_t>(length, 127);
        for (size_t i = 0; i < 128; ++i) {
            const bool unit = i < kept;
            EXPECT_EQ(b[1 + 4 + 2 * i], unit ? 0x42 : 0) << length << " " << i;
            EXPECT_EQ(b[1 + 4 + 2 * i + 1], unit ? 0x01 : 0) << length << " " << i;
        }
        EXPECT_EQ(b[1 + 284], 7) << length;
    }
}

}  // namespace
