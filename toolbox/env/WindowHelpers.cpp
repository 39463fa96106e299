/*
 * Keeps three pieces of user-interface state without a window system: message windows that are
 * queues in memory, an activity indicator and a cursor value per thread. Creating a message window
 * enters it in a registry by handle. Posting appends to its queue under its own lock, and pumping
 * on the creating thread takes messages out one by one and gives them to the derived class's
 * procedure with no lock held.
 */
#include "toolbox/env/WindowHelpers.h"

#include <unordered_map>

#include <utility>

// ====================================================================== MessageOnlyWindow

namespace {

// The live windows by handle, for posting by handle. Lock order: this
// registry, then a window's own lock.
std::mutex g_windowsMutex;
// The pointers are not owned. An entry stays from CreateMessageWindow until DestroyMessageWindow,
// which the destructor also calls.
std::unordered_map<WindowHandle, MessageOnlyWindow*> g_windows;

}  // namespace

MessageOnlyWindow::MessageOnlyWindow() = default;

MessageOnlyWindow::~MessageOnlyWindow() { DestroyMessageWindow(); }

bool MessageOnlyWindow::CreateMessageWindow(const CKString& name) {
    std::lock_guard<std::mutex> registry(g_windowsMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second create on a live window is refused, so its handle, owning thread and queued
    // messages stay as they are.
    if (m_hWnd || name.IsEmpty()) return false;
    // The window is named by its object: a handle nobody else gives out.
    m_hWnd = static_cast<WindowHandle>(this);
    m_owner = std::this_thread::get_id();
    m_csName = name;
    g_windows[m_hWnd] = this;
    return true;
}

void MessageOnlyWindow::DestroyMessageWindow() {
    std::lock_guard<std::mutex> registry(g_windowsMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Nothing is registered when no window was created, so a repeated call finds nothing to erase.
    // Messages still queued are dropped without reaching the procedure.
    if (m_hWnd) g_windows.erase(m_hWnd);
    m_hWnd = nullptr;
    m_queue.clear();
    m_csName.Empty();
}

bool MessageOnlyWindow::IsMessageWindowActive() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hWnd != nullptr;
}

bool MessageOnlyWindow::PostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_hWnd) return false;
    m_queue.push_back({message, wParam, lParam});
    return true;
}

bool PostMessageToWindow(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Held until the post is done: destroying a window needs this lock too, so the pointer found
    // stays registered while it is used.
    std::lock_guard<std::mutex> registry(g_windowsMutex);
    const auto found = window ? g_windows.find(window) : g_windows.end();
    return found != g_windows.end() && found->second->PostMessage(message, wParam, lParam);
}

uint32_t MessageOnlyWindow::PumpMessages() {
    uint32_t handed = 0;
    for (;;) {
        Message m{};
        WindowHandle window = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Tested again for each message, because the procedure may have destroyed the window.
            // Messages it posts are handed out in this same call.
            if (!m_hWnd || m_owner != std::this_thread::get_id() || m_queue.empty()) return handed;
            m = m_queue.front();
            m_queue.pop_front();
            window = m_hWnd;
        }
        // Outside the lock: the procedure may post or destroy the window.
        MessageOnlyWinProc(window, m.message, m.wParam, m.lParam);
        ++handed;
    }
}

// ====================================================================== CActivityIndicator

CActivityIndicator::CActivityIndicator(WindowHandle parent, int32_t style) : m_hParent(parent), m_iStyle(style) {}

CActivityIndicator::~CActivityIndicator() { StopActivity(); }

bool CActivityIndicator::StartActivity(const CKString&, const CKString& message, int32_t, int32_t) {
    m_csMessage = message;
    // The message is kept even when there is no parent and the start is refused.
    m_bActive = m_hParent != nullptr;
    return m_bActive;
}

void CActivityIndicator::UpdateActivityMessage(const CKString& message) {
    if (m_bActive) m_csMessage = message;
}

void CActivityIndicator::StopActivity() { m_bActive = false; }

// ====================================================================== MouseCursor

namespace {
thread_local uintptr_t t_cursor = 0;
}

// Cursors nest by each object keeping the value it replaced. With none set, the default one keeps
// 0 and sets 32514, and its destructor puts 0 back.
MouseCursor::MouseCursor(uintptr_t cursor, ModuleHandle) : m_previous(std::exchange(t_cursor, cursor)) {}

MouseCursor::~MouseCursor() { t_cursor = m_previous; }

uintptr_t MouseCursor::GetCurrentCursor() noexcept { return t_cursor; }
