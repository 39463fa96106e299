/*
 * Routes message boxes, beeps and notices to one process-wide object, and supplies the headless
 * one used when none is installed. The headless object logs and records what it was asked to show
 * and takes its answers from a queue; its mutex guards the queue, the record and the beep count.
 */
#include "toolbox/env/UiPrompts.h"

#include <atomic>

#include "toolbox/core/DebugMessageManager.h"

namespace {

std::atomic<UiPrompts*> g_current{nullptr};

// Built on first use, so prompts also work while other static objects are being constructed.
ScriptedUiPrompts& Headless() {
    static ScriptedUiPrompts prompts;
    return prompts;
}

void Log(const char16_t* kind, const CKString& caption, const CKString& text) {
    CKString line;
    line.Format(u"%s: %s: %s", kind, caption.c_str(), text.c_str());
    DebugMessageManager::Output(DebugMessageCategoryHelper::kGeneral, line);
}

}  // namespace

UiPrompts::~UiPrompts() = default;

UiPrompts& UiPrompts::Current() {
    UiPrompts* installed = g_current.load();
    return installed ? *installed : Headless();
}

// Only the pointer is swapped: a thread that already holds a reference from Current goes on using
// the old object.
void UiPrompts::SetCurrent(UiPrompts* prompts) noexcept { g_current.store(prompts); }

int32_t ScriptedUiPrompts::MessageBox(WindowHandle, const CKString& text, const CKString& caption, uint32_t style) {
    Log(u"message box", caption, text);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.push_back({caption, text, style, 0});
    if (!m_answers.empty()) {
        const int32_t answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    // The mask drops icon and default-button bits: 0x134 & 0xF is 0x4, so a yes/no box answers
    // kIdNo.
    return (style & kButtonMask) == kOk ? kIdOk : (style & kButtonMask) == kYesNo ? kIdNo : kIdCancel;
}

void ScriptedUiPrompts::MessageBeep(uint32_t) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_beeps;
}

bool ScriptedUiPrompts::ShowNotice(WindowHandle, uint32_t dialog, const CKString& caption, const CKString& text,
                                   const CKString&) {
    Log(u"notice", caption, text);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shown.push_back({caption, text, 0, dialog});
    return true;
}

void ScriptedUiPrompts::Script(std::vector<int32_t> answers) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces answers still waiting from an earlier script.
    m_answers.assign(answers.begin(), answers.end());
}

std::vector<ScriptedUiPrompts::Shown> ScriptedUiPrompts::TakeShown() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<Shown> out;
    out.swap(m_shown);
    return out;
}

uint32_t ScriptedUiPrompts::Beeps() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_beeps;
}
