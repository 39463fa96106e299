#pragma once
// UiPrompts: what the driver's code asks of the user's desktop: message
// boxes, warning beeps and the program's notice dialog. One process-wide
// object answers them; a program with a user interface (faxdir asks on its
// terminal) installs its own with SetCurrent.
//
// Without one the answers are headless: every box and notice is written to
// the debug output and answered from a script of answers (ScriptedUiPrompts:
// the next scripted answer; with none left, IDOK for a box with only OK and
// IDCANCEL for any other, so that nothing is deleted or replaced unasked).
// The notice dialog counts as shown.

#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/env/EnvTypes.h"

class UiPrompts {
public:
    // Message-box styles and answers (the platform's numbers).
    static constexpr uint32_t kOk = 0x0;
    static constexpr uint32_t kOkCancel = 0x1;
    static constexpr uint32_t kYesNo = 0x4;
    static constexpr uint32_t kButtonMask = 0xF;
    static constexpr uint32_t kIconWarning = 0x30;
    static constexpr uint32_t kDefaultButton2 = 0x100;
    static constexpr uint32_t kRightToLeftReading = 0x2000;
    static constexpr int32_t kIdOk = 1;
    static constexpr int32_t kIdCancel = 2;
    static constexpr int32_t kIdYes = 6;
    static constexpr int32_t kIdNo = 7;

    virtual ~UiPrompts();
    // The button the user chose.
    virtual int32_t MessageBox(WindowHandle owner, const CKString& text, const CKString& caption, uint32_t style) = 0;
    virtual void MessageBeep(uint32_t type) = 0;
    // The modal notice of dialog resource `dialog`; false when this program
    // has no such dialog (callers then fall back to a message box).
    virtual bool ShowNotice(WindowHandle owner, uint32_t dialog, const CKString& caption, const CKString& text,
                            const CKString& button) = 0;

    // The process's prompts: the one installed, else the headless one.
    static UiPrompts& Current();
    // Installs prompts (null: back to headless); the caller keeps ownership
    // and uninstalls before destroying them.
    static void SetCurrent(UiPrompts* prompts) noexcept;
};

class ScriptedUiPrompts : public UiPrompts {
public:
    struct Shown {
        CKString caption;
        CKString text;
        uint32_t style = 0;  // message boxes; notices: 0
        uint32_t dialog = 0; // notices: the dialog resource
    };

    int32_t MessageBox(WindowHandle owner, const CKString& text, const CKString& caption, uint32_t style) override;
    void MessageBeep(uint32_t type) override;
    bool ShowNotice(WindowHandle owner, uint32_t dialog, const CKString& caption, const CKString& text,
                    const CKString& button) override;

    // The answers of the next message boxes, in order.
    void Script(std::vector<int32_t> answers);
    std::vector<Shown> TakeShown();
    uint32_t Beeps() const;

private:
    mutable std::mutex m_mutex;
    std::deque<int32_t> m_answers;
    std::vector<Shown> m_shown;
    uint32_t m_beeps = 0;
};
