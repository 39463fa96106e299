#pragma once
// Devmodes for the tests: a full-size public part, a core driver's private
// part whose size word points at our block, and raw block editing.

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "complugins/KDevmode.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/persist/PersistentAttributes.h"

namespace devmodetest {

// Which core driver's size word locates the block.
enum class Core { Unidrv, PostScript };

struct Devmode {
    std::vector<uint8_t> bytes;
    size_t blockOffset = 0;  // from the start of the devmode

    uint8_t* data() { return bytes.data(); }
    size_t size() const { return bytes.size(); }
    uint8_t* block() { return bytes.data() + blockOffset; }
    plat::DevModeView view() { return plat::DevModeView(bytes.data(), bytes.size()); }
};

inline void PutWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutDword(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t GetDword(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A devmode whose private part holds `coreSize` bytes of the core driver's
// own, then a cleared block of ours, then `tail` further bytes.
inline Devmode MakeDevmode(Core core = Core::Unidrv, uint16_t coreSize = 200, size_t tail = 0) {
    Devmode d;
    const size_t extra = coreSize + KDevmode::kBlockSize + tail;
    d.bytes.assign(plat::DevModeLayout::kFullSize + extra, 0);
    plat::DevModeView::InitializeFullSize(d.data(), static_cast<uint16_t>(extra));
    uint8_t* priv = d.data() + plat::DevModeLayout::kFullSize;
    PutWord(priv + (core == Core::Unidrv ? KDevmode::kUnidrvCandidateOffset : KDevmode::kPostScriptCandidateOffset),
            coreSize);
    d.blockOffset = plat::DevModeLayout::kFullSize + coreSize;
    KDevmode::ClearOemDevmode(d.block());
    return d;
}

// Writes raw entries (in the order given) and the count, then the correct CRC.
inline void WriteRawEntries(uint8_t* block, std::initializer_list<std::pair<uint16_t, std::vector<uint8_t>>> entries) {
    std::memset(block + KDevmode::kCrcOffset, 0, KDevmode::kBlockSize - KDevmode::kCrcOffset);
    uint8_t* p = block + KDevmode::kEntriesOffset;
    uint16_t count = 0;
    for (const auto& [id, value] : entries) {
        PutWord(p, id);
        PutWord(p + 2, static_cast<uint16_t>(value.size()));
        std::memcpy(p + 4, value.data(), value.size());
        p += 4 + value.size();
        ++count;
    }
    PutWord(block + KDevmode::kCountOffset, count);
    PutDword(block + KDevmode::kCrcOffset, KDevmode::ComputeBlockCrc(block));
}

// Changes the four bytes at `position` (inside the CRC range) so that the
// block's bytes 60..5955 get the CRC `target`: the CRC is affine in the
// bits, so 32 bit flips span every difference.
inline void ForgeCrc(uint8_t* block, size_t position, uint32_t target) {
    const uint32_t base = KDevmode::ComputeBlockCrc(block);
    uint32_t rows[32];
    uint32_t masks[32];
    for (int bit = 0; bit < 32; ++bit) {
        block[position + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
        rows[bit] = KDevmode::ComputeBlockCrc(block) ^ base;
        masks[bit] = 1u << bit;
        block[position + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    }
    // Gaussian elimination over GF(2): find flips whose deltas add to want.
    uint32_t want = base ^ target;
    uint32_t flips = 0;
    for (int col = 31, row = 0; col >= 0; --col) {
        int pivot = -1;
        for (int r = row; r < 32; ++r)
            if (rows[r] >> col & 1) {
                pivot = r;
                break;
            }
        if (pivot < 0)
            continue;
        std::swap(rows[row], rows[pivot]);
        std::swap(masks[row], masks[pivot]);
        for (int r = 0; r < 32; ++r)
            if (r != row && (rows[r] >> col & 1)) {
                rows[r] ^= rows[row];
                masks[r] ^= masks[row];
            }
        if (want >> col & 1) {
            want ^= rows[row];
            flips ^= masks[row];
        }
        ++row;
    }
    for (int bit = 0; bit < 32; ++bit)
        if (flips >> bit & 1)
            block[position + bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
}

// A stored attribute 1 whose document-property namespace holds `doc` (and
// the device-capabilities namespace `caps`, when given).
inline ByteBuffer PersistentStateOf(const AttributeBytesRawList& doc, const AttributeBytesRawList* caps = nullptr) {
    AttributeBytesNameSpaces ns;
    ns.SetNameSpaceAttributes(PersistentAttributes::GetDataModelDocPropNameSpaceId(), doc);
    if (caps)
        ns.SetNameSpaceAttributes(PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId(), *caps);
    ByteBuffer state;
    PersistentAttributes(ns).GetPersistentAttributesState(state);
    return state;
}

// Writes attribute 1 with the document-property list into the block.
inline void WritePersistentAttributes(Devmode& d, const AttributeBytesRawList& doc) {
    KDevmode w(d.data(), d.size(), false);
    w.SetAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES, PersistentStateOf(doc));
    w.WriteAttributesToOemBlock(false);
}

}  // namespace devmodetest
