#pragma once
// Helpers of the driver's user interface that need the system's windows:
// message-only windows, the progress ("activity") window and the wait
// cursor.
//
// The stand-ins have no window system. A message-only window is a queue of
// posted messages owned by the thread that created it: PostMessage (from
// any thread) adds one, and PumpMessages on the owning thread hands them to
// MessageOnlyWinProc in order. Nothing is ever shown, so the activity
// window and the cursor only keep their state.

#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"

class MessageOnlyWindow {
public:
    MessageOnlyWindow();
    virtual ~MessageOnlyWindow();
    MessageOnlyWindow(const MessageOnlyWindow&) = delete;
    MessageOnlyWindow& operator=(const MessageOnlyWindow&) = delete;

    // False when a window exists already or the name is empty.
    bool CreateMessageWindow(const CKString& name);
    void DestroyMessageWindow();
    bool IsMessageWindowActive() const;
    WindowHandle GetWindowHandle() const noexcept { return m_hWnd; }
    const CKString& GetWindowName() const noexcept { return m_csName; }

    // False when the window doesn't exist (any thread may post).
    bool PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
    // On the creating thread: hands the posted messages to
    // MessageOnlyWinProc; the number handed. 0 on any other thread.
    uint32_t PumpMessages();

protected:
    virtual intptr_t MessageOnlyWinProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                                        intptr_t lParam) = 0;

private:
    struct Message {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    mutable std::mutex m_mutex;
    std::deque<Message> m_queue;
    WindowHandle m_hWnd = nullptr;
    std::thread::id m_owner;
    CKString m_csName;
};

// Posts to the message-only window of that handle from any thread; false
// when no such window exists (any more).
bool PostMessageToWindow(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

class CActivityIndicator {
public:
    CActivityIndicator(WindowHandle parent, int32_t style);
    virtual ~CActivityIndicator();
    CActivityIndicator(const CActivityIndicator&) = delete;
    CActivityIndicator& operator=(const CActivityIndicator&) = delete;

    // Without a parent window nothing is shown and false is answered.
    bool StartActivity(const CKString& title, const CKString& message = CKString(), int32_t first = 0,
                       int32_t second = 0);
    void UpdateActivityMessage(const CKString& message);
    void StopActivity();
    bool IsActive() const noexcept { return m_bActive; }
    const CKString& GetMessage() const noexcept { return m_csMessage; }
    int32_t GetStyle() const noexcept { return m_iStyle; }

private:
    WindowHandle m_hParent;
    int32_t m_iStyle;
    bool m_bActive = false;
    CKString m_csMessage;
};

class MouseCursor {
public:
    // The system's wait cursor (IDC_WAIT).
    static constexpr uintptr_t kWaitCursor = 32514;
    explicit MouseCursor(uintptr_t cursor = kWaitCursor, ModuleHandle module = nullptr);
    virtual ~MouseCursor();
    MouseCursor(const MouseCursor&) = delete;
    MouseCursor& operator=(const MouseCursor&) = delete;
    // The cursor shown on the calling thread (0: the arrow, none set).
    static uintptr_t GetCurrentCursor() noexcept;

private:
    uintptr_t m_previous;
};
