/*
 * Backs a device context's private escapes with a store, so that what a plug-in writes can be read
 * back through the same context. AttachTo creates the store and registers it as the escape
 * handler; later calls arrive in HandleEscape, which records an escape, returns the render
 * setting, or sets and reads items by id. One mutex guards items, records and setting.
 */
#include "host/coredriver/JobDataStore.h"

#include <cstring>

namespace coredriver {

namespace {

constexpr uint32_t kEscapeSetItem = 0xF43574AA;
constexpr uint32_t kEscapeGetItemSize = 0xF43574AB;
constexpr uint32_t kEscapeGetItem = 0xF43574AC;
constexpr uint32_t kInternalJobItem = 11;
constexpr uint32_t kEscapeWatermark = 0xF4357504;
// The LAN fax's recipients, cover-sheet page and settings.
constexpr uint32_t kEscapeFaxRecipients = 0xF43575CC, kEscapeFaxCoverSheet = 0xF43575CD,
                   kEscapeFaxSettings = 0xF43575CF;
constexpr uint32_t kEscapeRenderSetting = 0xF4357633;

// Low byte first, whatever the host's byte order or the pointer's alignment.
uint32_t GetDword(const uint8_t* p) noexcept {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

std::shared_ptr<JobDataStore> JobDataStore::AttachTo(HDC deviceContext) {
    // Whether item 11 may become non-zero is settled here, from the kind of context; HandleEscape
    // only reads the flag.
    auto store = std::make_shared<JobDataStore>(plat::IsPluginDeviceContext(deviceContext));
    const bool attached = plat::SetEscapeHandler(
        deviceContext, [store](uint32_t escape, const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
            return store->HandleEscape(escape, in, inSize, out, outSize);
        });
    return attached ? store : nullptr;
}

int32_t JobDataStore::HandleEscape(uint32_t escape, const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
    // Handled before any item id is read, so payloads under four bytes are recorded too. Repeats
    // are kept in order of arrival.
    if (escape == kEscapeWatermark || escape == kEscapeFaxRecipients || escape == kEscapeFaxCoverSheet ||
        escape == kEscapeFaxSettings) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_vEscapes.push_back(Escape{escape, std::vector<uint8_t>(in, in + inSize)});
        if (outSize >= 1)
            out[0] = 1;
        return 1;
    }
    if (escape == kEscapeRenderSetting) {
        std::lock_guard<std::mutex> guard(m_lock);
        // The setting itself is the escape's result, so a setting of 0 looks like a refusal to the
        // caller.
        return m_iRenderSetting;
    }
    if (inSize < 4)
        return 0;
    const uint32_t id = GetDword(in);
    std::lock_guard<std::mutex> guard(m_lock);
    switch (escape) {
    case kEscapeSetItem: {
        if (inSize < 8)
            return 0;
        const size_t length = GetDword(in + 4);
        // Subtracting from inSize, known to be at least 8, cannot wrap, while adding 8 to a huge
        // length could on a 32-bit size_t. With 10 input bytes a length of 2 passes; with 9 it is
        // refused.
        if (length > inSize - 8)
            return 0;
        if (id == kInternalJobItem && !m_bTrustedContext) {
            bool zero = true;
            for (size_t i = 0; i < length; ++i)
                zero = zero && in[8 + i] == 0;
            if (!zero)
                return 0;
        }
        m_mItems[id].assign(in + 8, in + 8 + length);
        return 1;
    }
    case kEscapeGetItemSize: {
        auto it = m_mItems.find(id);
        if ((it == m_mItems.end() && id != kInternalJobItem) || outSize < 4)
            return 0;
        // Item 11 reports four bytes until it is set, matching the four zero bytes that the read
        // below returns.
        const uint32_t length = it == m_mItems.end() ? 4u : static_cast<uint32_t>(it->second.size());
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<uint8_t>(length >> (8 * i));
        return 1;
    }
    case kEscapeGetItem: {
        auto it = m_mItems.find(id);
        if (it == m_mItems.end() && id == kInternalJobItem && outSize == 4) {
            std::memset(out, 0, 4);
            return 1;
        }
        if (it == m_mItems.end() || outSize != it->second.size())
            return 0;
        // An empty vector's data() may be null, which memcpy must not be given.
        if (outSize)
            std::memcpy(out, it->second.data(), outSize);
        return 1;
    }
    default:
        return 0;
    }
}

std::vector<JobDataStore::Escape> JobDataStore::GetRecordedEscapes() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_vEscapes;
}

void JobDataStore::SetRenderSetting(int32_t value) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_iRenderSetting = value;
}

size_t JobDataStore::GetItemCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_mItems.size();
}

}  // namespace coredriver
