#pragma once
// Devmodes with a core driver's private part of a given size word, the
// driver classes of the tests, and the emulated core-driver modules.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "complugins/msdevmode/MsDevmodeBase.h"
#include "host/coredriver/CoreDriverUi.h"
#include "platform/win/DevMode.h"

namespace msdevmodetest {

using Classes = MsDevmodeBase::DriverClasses;
inline const Classes kPsColor{msdm::kPdlPostScript, msdm::kColor, msdm::kBasePScript};
inline const Classes kPsMono{msdm::kPdlPostScript, msdm::kMonochrome, msdm::kBasePScript};
inline const Classes kPclXlColor{msdm::kPdlPclXl, msdm::kColor, msdm::kBaseUnidrv};
inline const Classes kPclXlMono{msdm::kPdlPclXl, msdm::kMonochrome, msdm::kBaseUnidrv};
inline const Classes kHpglColor{msdm::kPdlHpgl2, msdm::kColor, msdm::kBaseUnidrv};
inline const Classes kHpglMono{msdm::kPdlHpgl2, msdm::kMonochrome, msdm::kBaseUnidrv};
inline const Classes kXpsPsUi{msdm::kPdlXps, msdm::kColor, msdm::kBaseXpsPsUi};
inline const Classes kXpsUnidrvUi{msdm::kPdlXps, msdm::kColor, msdm::kBaseXpsUnidrvUi};

// A 220-byte public part and `extra` private bytes whose size word (at 114
// for the PostScript form, 8 for Unidrv) holds `sizeWord`.
inline std::vector<uint8_t> MakeDevmode(bool postScript, uint16_t sizeWord, uint16_t extra) {
    std::vector<uint8_t> dm(plat::DevModeLayout::kFullSize + extra, 0);
    plat::DevModeView::InitializeFullSize(dm.data(), extra);
    plat::DevModeView(dm.data() + plat::DevModeLayout::kFullSize, extra).SetWord(postScript ? 114 : 8, sizeWord);
    return dm;
}

inline uint16_t PrivateWord(const std::vector<uint8_t>& dm, size_t offset) {
    const size_t at = plat::DevModeLayout::kFullSize + offset;
    return static_cast<uint16_t>(dm[at] | dm[at + 1] << 8);
}
inline void SetPrivateWord(std::vector<uint8_t>& dm, size_t offset, uint16_t value) {
    plat::DevModeView(dm.data() + plat::DevModeLayout::kFullSize, dm.size() - plat::DevModeLayout::kFullSize)
        .SetWord(offset, value);
}

// One of the emulated core-driver modules, loaded for the test's life.
class CoreModule {
public:
    explicit CoreModule(const char* form) {
        const std::string path = std::string(std::getenv("KOVRA_TEST_BIN_DIR")) + "/lib" + form + ".so";
        m_handle = dlopen(path.c_str(), RTLD_NOW);
        if (!m_handle)
            return;
        auto create = reinterpret_cast<KovraCreateCoreDriverUiFunction>(dlsym(m_handle, "KovraCreateCoreDriverUi"));
        if (create)
            m_ui.reset(create());
    }
    ~CoreModule() {
        m_ui.reset();
        if (m_handle)
            dlclose(m_handle);
    }
    CoreDriverUi* ui() const { return m_ui.get(); }
    // A devmode the way the core driver lays it out (no plug-in block).
    std::vector<uint8_t> Devmode() const {
        return MakeDevmode(m_ui->GetSizeWordOffset() == 114, m_ui->GetPrivatePartSize(), m_ui->GetPrivatePartSize());
    }

private:
    void* m_handle = nullptr;
    std::unique_ptr<CoreDriverUi> m_ui;
};

}  // namespace msdevmodetest
