/*
 * Reads and writes a small CRC-protected attribute map inside a devmode's private block. Loading
 * only locates the block and marks a parse as pending; the first reader or writer then fills the
 * map, from the per-thread cache when the same bytes were parsed before. Writers change the map
 * and set m_bChanged, and the block itself changes when WriteAttributesToOemBlock runs. The
 * attribute lists are decoded from attribute 1 of that map and kept for one namespace at a time.
 * The static block functions work on raw bytes without an object and serve the core driver's size,
 * default, convert and merge calls.
 */
#include "complugins/KDevmode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/com/PrintOem.h"
#include "platform/os/Locale.h"
#include "platform/win/WinError.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/GlobalCaches.h"
#include "toolbox/core/Hash32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/PersistentAttributes.h"

using plat::DevModeLayout;
using plat::DevModeView;

namespace {

// Built byte by byte, low byte first, so the address needs no alignment: bytes 34 12 (hex) read as
// 0x1234.
uint16_t ReadWord(const uint8_t* p) noexcept { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The bytes are widened to unsigned before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit.
uint32_t ReadDword(const uint8_t* p) noexcept {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteWord(uint8_t* p, uint16_t v) noexcept {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void WriteDword(uint8_t* p, uint32_t v) noexcept {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

ByteBuffer DwordBytes(uint32_t value) {
    ByteBuffer bytes;
    bytes.appendDword(value);
    return bytes;
}

// What the per-thread list cache keeps of a list: its records, in order.

KDevmodeVerifiedBytes VerifiedBytesOf(const uint8_t* block) noexcept {
    // Exactly the range the stored CRC covers: the count word, the entries and the unused tail.
    // The header and the CRC field stay outside.
    return KDevmodeVerifiedBytes{block + KDevmode::kCountOffset, KDevmode::kCrcLength};
}

// Gives an indexed list the records of a cached one, shared and in their
// order: records are never changed in place, and the cached list's records
// are indexed already, so none is copied or compared.
struct SharedRecordsList : AttributeBytesIndexedList {
    static void Share(AttributeBytesIndexedList& to, const AttributeBytesIndexedList& from) {
        // The cast only satisfies RecordsOf's parameter. The cached list is read, not changed, and
        // must stay that way because later hits share its records.
        RecordsOf(to) = RecordsOf(const_cast<AttributeBytesIndexedList&>(from));
    }
};

}  // namespace

KDevmode::KDevmode() = default;

// The load result is dropped on purpose: a devmode without a block still gives a usable object,
// with HasOemBlock false and no attributes.
KDevmode::KDevmode(uint8_t* devmode, size_t length, bool useCaches) : m_bUseCaches(useCaches) {
    if (!devmode)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    LoadFromDevmode(devmode, length, true);
}

KDevmode::~KDevmode() = default;

// ---------------------------------------------------------------------------
// Locating and attaching
// ---------------------------------------------------------------------------

uint8_t* KDevmode::GetOemDevmodeFromDevmode(uint8_t* devmode, size_t length) {
    if (!devmode)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    DevModeView view(devmode, length);
    uint8_t* privateArea = view.PrivateArea();  // null unless full-size and inside the length
    if (!privateArea)
        return nullptr;
    const size_t driverExtra = view.DriverExtra();
    // An offset word is read only when the private part reaches past it, so more than 116 bytes
    // for the first and more than 10 for the second. Otherwise the candidate is 0, which the loop
    // skips.
    const size_t candidates[2] = {
        driverExtra > kPostScriptCandidateOffset + 2 ? ReadWord(privateArea + kPostScriptCandidateOffset) : 0u,
        driverExtra > kUnidrvCandidateOffset + 2 ? ReadWord(privateArea + kUnidrvCandidateOffset) : 0u,
    };
    for (size_t offset : candidates) {
        // The whole block must lie inside the private part: an offset of 200 needs a driver extra
        // of at least 6,156 bytes.
        if (offset == 0 || driverExtra <= offset + 12 || driverExtra < offset + kBlockSize)
            continue;
        uint8_t* block = privateArea + offset;
        // The offset word may be unrelated data of another driver, so the place counts as a block
        // only when both the signature and the stated size match. The first candidate that passes
        // wins.
        if (ReadDword(block + 4) == kSignature && ReadDword(block) == kBlockSize)
            return block;
    }
    return nullptr;
}

bool KDevmode::LoadFromDevmode(uint8_t* devmode, size_t length, bool force) {
    if (!force && m_bAttached)
        return true;
    if (!devmode)
        return false;
    DevModeView view(devmode, length);
    if (view.IsFullSize()) {
        view.TerminateName(DevModeLayout::kDeviceName);
        view.TerminateName(DevModeLayout::kFormName);
    }
    uint8_t* block = GetOemDevmodeFromDevmode(devmode, length);
    // Everything tied to the previous block goes before the new one is attached. Unwritten changes
    // are lost here, so a caller that needs them must write first.
    m_mAttributes.clear();
    DropCachedList();
    m_pVerifiedCopy.reset();
    m_bChanged = false;
    m_oDevmode = view;
    m_pOemBlock = block;
    m_bAttached = block != nullptr;
    // CRC 0 with count 0 is the state ClearOemDevmode leaves. Such a block is attached and can be
    // written, yet the load returns false; a later unforced load returns true because it looks at
    // the attachment alone.
    const bool empty = !block || (GetBlockCrc(block) == 0 && GetBlockCount(block) == 0);
    m_bParsePending = !empty;
    return !empty;
}

bool KDevmode::LoadFromOwnCopy(ByteBuffer devmode, bool force) {
    if (!force && m_bAttached)
        return true;
    if (devmode.empty())
        return false;
    // The buffer moves into the object before loading, because the block pointer and the devmode
    // view point into it from then on.
    m_oOwnDevmode = std::move(devmode);
    bool loaded = LoadFromDevmode(m_oOwnDevmode.getLpbyte(), m_oOwnDevmode.size(), true);
    // This changes the own copy, not the printer's stored default. The result was taken
    // beforehand, so it stays true even if attribute 19 was the only one.
    RestoreIcmMethod();
    return loaded;
}

bool KDevmode::LoadFromUserDefaultDevmode(PrinterHandle printer, bool force) {
    // Tested here as well as in LoadFromOwnCopy, so an attached object does not fetch the
    // printer's devmode for nothing.
    if (!force && m_bAttached)
        return true;
    return LoadFromOwnCopy(Printer(printer).GetRawUserDefaultDevmode(), force);
}

bool KDevmode::LoadFromSystemDefaultDevmode(PrinterHandle printer, bool force) {
    if (!force && m_bAttached)
        return true;
    return LoadFromOwnCopy(Printer(printer).GetRawSystemDefaultDevmode(), force);
}

// Detaches without writing, so pending changes are lost. The own buffer and the cache setting
// stay, and the next unforced load attaches again.
void KDevmode::Reset() {
    m_mAttributes.clear();
    DropCachedList();
    m_pOemBlock = nullptr;
    m_pVerifiedCopy.reset();
    m_oDevmode = DevModeView();
    m_bChanged = m_bAttached = m_bParsePending = false;
}

// Destroys the list object, so a reference handed out by the list getters is invalid afterwards.
// The value -1 marks that no namespace is held.
void KDevmode::DropCachedList() noexcept {
    m_pCachedList.reset();
    m_nCachedNameSpace = -1;
}

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------

bool KDevmode::Parse() {
    // Readers ignore the result of Parse: without a usable block the map is simply empty and each
    // attribute reads as absent.
    if (!m_pOemBlock) {
        m_bParsePending = false;
        return false;
    }
    if (!m_bParsePending)
        return true;
    // Cleared before the checks, so a block that fails them is not checked again on each read. It
    // reads as empty until the next load, and a later write replaces it.
    m_bParsePending = false;
    const uint32_t crc = GetBlockCrc(m_pOemBlock);
    const uint16_t count = GetBlockCount(m_pOemBlock);
    if (crc == 0 && count == 0)
        return true;
    // A cache entry holds bytes that were verified under this CRC: bytes
    // equal to them need no second CRC pass.
    const KDevmodeVerifiedBytes verified = VerifiedBytesOf(m_pOemBlock);
    if (m_bUseCaches)
        if (const KDevmodePropertyBagList* cached = GlobalCaches::FindKDevmodePropertyBagCacheEntry(crc, verified)) {
            // The values are shared with the cache entry, not copied. The end hint saves searching
            // when the identifiers ascend, as they do in blocks written here; in another order the
            // result is the same, only slower.
            for (const auto& [id, value] : *cached)
                m_mAttributes.emplace_hint(m_mAttributes.end(), id, value);
            m_pVerifiedCopy = verified.m_pMatched;
            return true;
        }
    KDevmodePropertyBagList pairs;
    if (ComputeBlockCrc(m_pOemBlock) != crc)
        return false;  // damaged or forged: read as empty

    // The position never passes the block's end, so the subtractions below cannot wrap. With
    // position 5,950 the head still fits into the 6 bytes left; the value then starts at 5,954,
    // and a length of 3 is refused because 2 bytes remain.
    size_t position = kEntriesOffset;
    for (uint16_t i = 0; i < count; ++i) {
        if (kBlockSize - position < kEntryHeadSize) {
            m_mAttributes.clear();  // an entry head past the block: read as empty
            return false;
        }
        const uint16_t id = ReadWord(m_pOemBlock + position);
        const uint16_t length = ReadWord(m_pOemBlock + position + 2);
        position += kEntryHeadSize;
        if (kBlockSize - position < length) {
            m_mAttributes.clear();  // a value past the block: read as empty
            return false;
        }
        SharedPtr<ByteBuffer> value(new ByteBuffer(m_pOemBlock + position, length));
        position += length;
        // Of two entries with the same identifier the first one counts. The second is kept out of
        // the cached pairs too, so a cache hit rebuilds the same map.
        if (m_mAttributes.emplace(id, value).second && m_bUseCaches)
            pairs.emplace_back(id, value);
    }
    if (m_bUseCaches) {
        // Reached only after all entries passed their checks, so a malformed block never becomes a
        // cache entry.
        GlobalCaches::AddKDevmodePropertyBagCacheEntry(crc, verified, pairs);
        m_pVerifiedCopy = verified.m_pMatched;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

const ByteBuffer* KDevmode::GetAttribute(uint16_t id) {
    Parse();
    auto it = m_mAttributes.find(id);
    return it == m_mAttributes.end() ? nullptr : it->second.get();
}

bool KDevmode::GetStringAttribute(uint16_t id, CKString& out) {
    const ByteBuffer* value = GetAttribute(id);
    if (!value)
        return false;
    out = value->getAsStringValue();
    return true;
}

bool KDevmode::GetDwordAttribute(uint16_t id, uint32_t& out) {
    const ByteBuffer* value = GetAttribute(id);
    // A longer value is accepted and its first four bytes are used, whereas GetHashAttribute
    // insists on exactly four.
    if (!value || value->size() < 4)
        return false;
    out = ReadDword(value->data());
    return true;
}

bool KDevmode::HasAttribute(uint16_t id) { return GetAttribute(id) != nullptr; }

bool KDevmode::HasNonEmptyAttribute(uint16_t id) {
    const ByteBuffer* value = GetAttribute(id);
    return value && !value->empty();
}

// Returns 0 for an absent value or one of another size, so a caller cannot tell these from a
// stored 0.
uint32_t KDevmode::GetHashAttribute(uint16_t id) {
    const ByteBuffer* value = GetAttribute(id);
    return value && value->size() == 4 ? ReadDword(value->data()) : 0;
}

std::vector<uint16_t> KDevmode::GetAttributeIds() {
    Parse();
    std::vector<uint16_t> ids;
    for (const auto& entry : m_mAttributes)
        ids.push_back(entry.first);
    return ids;
}

// ---------------------------------------------------------------------------
// Writers
// ---------------------------------------------------------------------------

bool KDevmode::SetAttribute(uint16_t id, const ByteBuffer& value) {
    // The map must hold the block's attributes before it is changed: a parse run later could meet
    // a malformed entry and clear the new value with the rest.
    Parse();
    // With its 4-byte head, attribute 1 takes at most 5,404 of the 5,894 entry bytes, which leaves
    // 490 for the others. Those have no limit of their own here; the total is checked when
    // writing.
    if (id == KDM_ATTR_PERSISTENT_ATTRIBUTES && value.size() > kMaximumPersistentAttributesSize)
        return false;
    // A new buffer replaces the old one instead of being written into it, because the old one may
    // be shared with a cache entry that must keep matching its CRC.
    m_mAttributes[id] = SharedPtr<ByteBuffer>(new ByteBuffer(value));
    m_bChanged = true;
    if (id == KDM_ATTR_PERSISTENT_ATTRIBUTES) {
        // The held list and attribute 23 both derive from attribute 1 and would be stale now. If
        // the new value cannot be decoded, attribute 23 is removed rather than left describing the
        // previous value.
        DropCachedList();
        uint32_t hash = 0;
        if (HashOfDocumentPropertyList(value, hash))
            m_mAttributes[KDM_ATTR_PERSISTENT_ATTRIBUTES_HASH] = SharedPtr<ByteBuffer>(new ByteBuffer(DwordBytes(hash)));
        else
            m_mAttributes.erase(KDM_ATTR_PERSISTENT_ATTRIBUTES_HASH);
    }
    return true;
}

bool KDevmode::SetAttributeFromString(uint16_t id, const CKString& value) { return SetAttribute(id, ByteBuffer(value)); }

void KDevmode::DeleteAttribute(uint16_t id) {
    // A parse still pending after the erase would bring the attribute back from the block.
    Parse();
    if (id == KDM_ATTR_PERSISTENT_ATTRIBUTES)
        DropCachedList();
    m_mAttributes.erase(id);
    m_bChanged = true;
}

// The block keeps its old content until the next write. The parse runs first so that it cannot
// refill the map later.
void KDevmode::ClearAttributes() {
    Parse();
    m_mAttributes.clear();
    DropCachedList();
    m_bChanged = true;
}

// A refused value is not written. If the block is too small, the result is false but the map keeps
// the value and IsChanged stays true.
bool KDevmode::SetAttributeAndWrite(uint16_t id, const ByteBuffer& value) {
    return SetAttribute(id, value) && WriteAttributesToOemBlock(false);
}

bool KDevmode::SetStringAttribute(uint16_t id, const CKString& value) {
    return SetAttributeAndWrite(id, ByteBuffer(value));
}

bool KDevmode::SetDwordAttribute(uint16_t id, uint32_t value) { return SetAttributeAndWrite(id, DwordBytes(value)); }

bool KDevmode::WriteAttributesToOemBlock(bool onlyIfChanged) {
    if (!m_pOemBlock)
        return false;
    // Must run before the block is zeroed below, since the attributes may so far exist only in its
    // bytes.
    Parse();
    if (onlyIfChanged && !m_bChanged)
        return true;
    // Each entry costs its value plus 4 bytes: values of 10, 0 and 100 bytes take 14 + 4 + 104 =
    // 122. The sum is checked before the first byte is touched, so a failure leaves the block
    // intact.
    size_t used = 0;
    for (const auto& [id, value] : m_mAttributes)
        used += kEntryHeadSize + value->size();
    if (used > kEntriesCapacity)
        return false;  // the map does not fit: the block keeps its last written state

    // The CRC covers the tail behind the last entry too. Zeroing it makes equal maps give equal
    // bytes and so the same cache key; the bytes before the CRC field are left alone.
    std::memset(m_pOemBlock + kCrcOffset, 0, kBlockSize - kCrcOffset);
    // The narrowing here and below loses nothing: at 4 bytes or more per entry at most 1,473 fit,
    // and no value that passed the check exceeds 5,890 bytes.
    WriteWord(m_pOemBlock + kCountOffset, static_cast<uint16_t>(m_mAttributes.size()));
    uint8_t* p = m_pOemBlock + kEntriesOffset;
    for (const auto& [id, value] : m_mAttributes) {
        WriteWord(p, id);
        WriteWord(p + 2, static_cast<uint16_t>(value->size()));
        // An empty buffer may have a null data pointer, which memcpy must not receive even for
        // zero bytes.
        if (!value->empty())
            std::memcpy(p + kEntryHeadSize, value->data(), value->size());
        p += kEntryHeadSize + value->size();
    }
    // Comes last because it is computed over the count and the entries just written.
    WriteDword(m_pOemBlock + kCrcOffset, ComputeBlockCrc(m_pOemBlock));
    // The cache's copy was equal to the old bytes and proves nothing about the new ones.
    m_pVerifiedCopy.reset();
    m_bChanged = false;
    return true;
}

uint32_t KDevmode::GetTotalDevmodeSize() {
    if (m_oDevmode.IsNull())
        return 0;
    // Example: 220 public bytes, 6,200 extra and one 10-byte value. The used part is 62 + 14 = 76,
    // so the total is 6,420 - 5,956 + 76 = 540. The cap below keeps a map too large for the block
    // from raising the result above the full size.
    uint32_t total = static_cast<uint32_t>(m_oDevmode.Size()) + m_oDevmode.DriverExtra();
    if (m_pOemBlock) {
        Parse();
        size_t used = kEntriesOffset;
        for (const auto& entry : m_mAttributes)
            used += kEntryHeadSize + entry.second->size();
        used = std::min<size_t>(used, kBlockSize);
        total = total - kBlockSize + static_cast<uint32_t>(used);
    }
    return total;
}

void KDevmode::RestoreIcmMethod() {
    uint32_t method = 0;
    if (!GetDwordAttribute(KDM_ATTR_ICM_METHOD, method))
        return;
    m_oDevmode.SetDword(DevModeLayout::kICMMethod, method);
    // Once deleted, the saved value cannot overwrite a later change of dmICMMethod on a second
    // call.
    DeleteAttribute(KDM_ATTR_ICM_METHOD);
    WriteAttributesToOemBlock(false);
}

// ---------------------------------------------------------------------------
// Attribute lists
// ---------------------------------------------------------------------------

AttributeBytesIndexedList& KDevmode::GetAttributeBytesIndexedListRef() {
    return GetAttributeBytesIndexedListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId());
}

void KDevmode::Dump() const {}

AttributeBytesIndexedList& KDevmode::GetAttributeBytesIndexedListForNameSpace(const AttributeBytesNameSpacesId& id) {
    return GetCachedAttributeBytesIndexedList(id);
}

// False tells the caller not to cache the result. The list is emptied on failure so that no
// partial import is served; exceptions other than KovraException pass through.
bool KDevmode::DecodeNameSpaceList(const ByteBuffer& persistentAttributes, const AttributeBytesNameSpacesId& id,
                                   AttributeBytesIndexedList& list) {
    try {
        PersistentAttributes container(persistentAttributes, false, nullptr);
        AttributeBytesRawList raw;
        container.GetAttributeBytesListForNameSpace(id, raw);
        list.ImportFromRawList(std::move(raw));
        return true;
    } catch (const KovraException&) {
        list.DeleteAllAttributeBytes();  // a damaged attribute 1 serves no attributes
        return false;
    }
}

// Hashes the state of the document-property list rather than the raw bytes of attribute 1. On
// failure the output is left untouched.
bool KDevmode::HashOfDocumentPropertyList(const ByteBuffer& persistentAttributes, uint32_t& hash) {
    try {
        PersistentAttributes container(persistentAttributes, false, nullptr);
        AttributeBytesRawList raw;
        container.GetAttributeBytesListForNameSpace(PersistentAttributes::GetDataModelDocPropNameSpaceId(), raw);
        ByteBuffer state;
        raw.GetAttributeBytesRawListState(state);
        hash = Hash32::GetHash32(state);
        return true;
    } catch (const KovraException&) {
        return false;
    }
}

// There is one list object per KDevmode. Asking for another namespace refills that object, so a
// reference from an earlier call then shows the new namespace's attributes; finish with one list
// before requesting the next.
AttributeBytesIndexedList& KDevmode::GetCachedAttributeBytesIndexedList(const AttributeBytesNameSpacesId& id) {
    Parse();
    const int32_t nameSpace = id.GetNameSpaceId();
    if (m_pCachedList && nameSpace == m_nCachedNameSpace)
        return *m_pCachedList;
    if (m_pCachedList)
        m_pCachedList->DeleteAllAttributeBytes();
    else
        m_pCachedList = std::make_unique<AttributeBytesIndexedList>();
    m_nCachedNameSpace = nameSpace;
    if (!m_pOemBlock) {
        // The empty list is not remembered for this namespace, so the next call looks again and
        // finds an attribute 1 set in the meantime.
        m_nCachedNameSpace = -1;
        return *m_pCachedList;
    }
    auto it = m_mAttributes.find(KDM_ATTR_PERSISTENT_ATTRIBUTES);
    if (it == m_mAttributes.end()) {
        m_nCachedNameSpace = -1;
        return *m_pCachedList;
    }
    if (m_bChanged) {
        // Unwritten changes: the block's CRC no longer describes the map, so
        // the in-memory attribute 1 is decoded and nothing is cached.
        DecodeNameSpaceList(*it->second, id, *m_pCachedList);
        return *m_pCachedList;
    }
    // From here the map equals the block, so its CRC identifies the list. A block that failed
    // verification does not get this far: its map is empty and the return above was taken.
    const uint32_t crc = GetBlockCrc(m_pOemBlock);
    KDevmodeVerifiedBytes verified = VerifiedBytesOf(m_pOemBlock);
    // Passes on the copy already found equal during the parse, so a cache entry keeping that same
    // copy can skip comparing the bytes.
    verified.m_pMatched = m_pVerifiedCopy;
    // The cache keeps the indexed list, whose records are never changed in
    // place: a hit shares them, already in order, instead of copying and
    // indexing each one.
    if (m_bUseCaches)
        if (const AttributeBytesIndexedList* cached =
                GlobalCaches::FindKDevmodeAttributeBytesIndexedListCacheEntry<AttributeBytesIndexedList>(nameSpace, crc,
                                                                                                         verified)) {
            SharedRecordsList::Share(*m_pCachedList, *cached);
            m_pVerifiedCopy = verified.m_pMatched;
            return *m_pCachedList;
        }
    if (DecodeNameSpaceList(*it->second, id, *m_pCachedList) && m_bUseCaches) {
        // Only the device-capabilities namespace gets its own cache name; a request for any other
        // goes under the document-property name.
        const CKString cacheName(nameSpace == PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId().GetValue()
                                     ? u"KDevmodeDeviceCapsABILCache"
                                     : u"KDevmodeDocPropABILCache");
        GlobalCaches::AddKDevmodeAttributeBytesIndexedListCacheEntry(cacheName, nameSpace, crc, verified,
                                                                     *m_pCachedList);
        m_pVerifiedCopy = verified.m_pMatched;
    }
    return *m_pCachedList;
}

// ---------------------------------------------------------------------------
// Block functions
// ---------------------------------------------------------------------------

void KDevmode::ResetOemDevmodeHeader(uint8_t* block) {
    if (!block)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    // Touches just the first 16 bytes. The CRC starts counting at byte 60, so a valid block stays
    // valid.
    WriteDword(block, kBlockSize);
    WriteDword(block + 4, kSignature);
    WriteDword(block + 8, kVersion);
    WriteDword(block + 12, kAttributeAreaSize);
}

// Needs kBlockSize writable bytes. The zeroed CRC and count are what loading and parsing recognise
// as an empty block.
void KDevmode::ClearOemDevmode(uint8_t* block) {
    if (!block)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    ResetOemDevmodeHeader(block);
    std::memset(block + kHeaderSize, 0, kBlockSize - kHeaderSize);
}

bool KDevmode::ConvertOemDevmode(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength) {
    if (!in || !out || outLength < kBlockSize)
        return false;
    // The comparison is with the output's present signature, so the output must already carry a
    // header when this is called.
    const bool sameSignature = inLength >= 8 && ReadDword(in + 4) == ReadDword(out + 4);
    // A foreign or too short input is not an error: the output becomes an empty block and the call
    // succeeds.
    if (!sameSignature) {
        ClearOemDevmode(out);
        return true;
    }
    // The smallest of one block, the size the input states and the bytes present. An input stating
    // 4,000 bytes has 4,000 copied and the remaining 1,956 zeroed.
    const size_t count = std::min<size_t>({kBlockSize, ReadDword(in), inLength});
    // An input overlapping the output is copied aside first.
    std::vector<uint8_t> copy;
    // Compared as integers, since ordering pointers into unrelated buffers is unspecified. The
    // output counts as a full block because its tail is written as well, and memcpy must not see
    // overlapping ranges.
    const auto inAddress = reinterpret_cast<uintptr_t>(in), outAddress = reinterpret_cast<uintptr_t>(out);
    if (inAddress < outAddress + kBlockSize && outAddress < inAddress + count) {
        copy.assign(in, in + count);
        in = copy.data();
    }
    // What the copy does not cover is cleared.
    std::memcpy(out, in, count);
    if (count < kBlockSize)
        std::memset(out + count, 0, kBlockSize - count);
    // An input may state a size below 8 although more bytes are present. The signature was then
    // not copied in full and the clearing wiped it, so it is put back.
    if (count < 8)
        WriteDword(out + 4, kSignature);
    // The header states this layout whatever the input said. The stored CRC is not recomputed;
    // Parse compares it with the copied bytes later.
    WriteDword(out, kBlockSize);
    WriteDword(out + 8, kVersion);
    WriteDword(out + 12, kAttributeAreaSize);
    return true;
}

// Once a part covering the header is written, the output carries the merge's own signature, so
// asking again then could give a different answer.
bool KDevmode::HasSameBlockSignature(const uint8_t* in, size_t inLength, const uint8_t* out) noexcept {
    return inLength >= 8 && ReadDword(in + 4) == ReadDword(out + 4);
}

void KDevmode::WriteMergedOemDevmodePart(const uint8_t* in, size_t inLength, bool sameSignature, uint8_t* out,
                                         size_t from, size_t to) noexcept {
    // Each step below fills its share and moves `from` forward. For [10, 100) and an input of 50
    // bytes, 10 to 15 come from the header, 16 to 49 from the input and 50 to 99 are zeros.
    to = std::min<size_t>(to, kBlockSize);
    if (from >= to)
        return;
    // The header is the merge's own; after it the input's bytes as far as
    // the input reaches (its stated size, the bytes present, one block),
    // then zeros. A block of another signature leaves zeros only.
    uint8_t header[kHeaderSize];
    WriteDword(header, kBlockSize);
    WriteDword(header + 4, kSignature);
    WriteDword(header + 8, kVersion);
    WriteDword(header + 12, kAttributeAreaSize);
    if (from < kHeaderSize) {
        const size_t end = std::min(to, kHeaderSize);
        std::memcpy(out + from, header + from, end - from);
        from = end;
    }
    // The input is read only when the signatures matched. Its stated size is read again for each
    // part, so the input must not change until the last part is written.
    const size_t count = sameSignature ? std::min<size_t>({kBlockSize, ReadDword(in), inLength}) : 0;
    if (from < to && from < count) {
        const size_t end = std::min(to, count);
        std::memcpy(out + from, in + from, end - from);
        from = end;
    }
    if (from < to)
        std::memset(out + from, 0, to - from);
}

uint32_t KDevmode::GetBlockCrc(const uint8_t* block) noexcept { return ReadDword(block + kCrcOffset); }

uint16_t KDevmode::GetBlockCount(const uint8_t* block) noexcept { return ReadWord(block + kCountOffset); }

uint32_t KDevmode::ComputeBlockCrc(const uint8_t* block) noexcept {
    return Crc32::GetCrc(block + kCountOffset, kCrcLength);
}

// ---------------------------------------------------------------------------
// The core driver's devmode calls
// ---------------------------------------------------------------------------

namespace {

// Sets the last error besides returning E_FAIL, so a caller that looks there finds the reason.
HRESULT InvalidDevModeCall() {
    plat::SetLastError(plat::ERROR_INVALID_PARAMETER);
    return E_FAIL;
}

}  // namespace

bool KDevmode::IsLetterPaperCountryCode(int32_t code) noexcept {
    return (code >= 0 && code <= 2) || (code >= 50 && code <= 59) || (code >= 500 && code <= 599);
}

bool KDevmode::IsLetterPaperCountry() {
    std::u16string text;
    // Stays 1 when the locale cannot be read, which selects letter paper.
    int32_t code = 1;
    if (plat::GetUserDefaultLocaleInfo(plat::LOCALE_ICOUNTRY, text) == plat::ERROR_SUCCESS) {
        // Seven digits give at most 9,999,999, so the sum below cannot overflow. A text of "49"
        // gives 49, which lies in none of the letter ranges and means A4.
        text.resize(std::min<size_t>(text.size(), 7));
        // Read as a number: leading digits, nothing else (an empty text is 0).
        code = 0;
        for (char16_t c : text) {
            if (c < u'0' || c > u'9')
                break;
            code = code * 10 + (c - u'0');
        }
    }
    return IsLetterPaperCountryCode(code);
}

void KDevmode::SetDefaultPaper(DevModeView devmode) {
    const bool letter = IsLetterPaperCountry();
    // Lengths are in tenths of a millimetre: 2794 by 2159 is 11 by 8.5 inches, 2970 by 2100 is A4.
    devmode.SetShort(DevModeLayout::kPaperSize, letter ? DMPAPER_LETTER : DMPAPER_A4);
    devmode.SetShort(DevModeLayout::kPaperLength, letter ? 2794 : 2970);
    devmode.SetShort(DevModeLayout::kPaperWidth, letter ? 2159 : 2100);
    devmode.SetName(DevModeLayout::kFormName, letter ? u"Letter" : u"A4");
    // Length, width and form name are filled in but their field bits are cleared, so the paper
    // size alone is marked as the valid selection.
    devmode.SetFields((devmode.Fields() & ~(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME)) | DM_PAPERSIZE);
}

HRESULT KDevmode::HandleDevModeSizeAndDefaults(uint32_t mode, OEMDMPARAM* param) {
    if (!param)
        return InvalidDevModeCall();
    if (mode == OEMDM_SIZE) {
        param->cbBufSize = kBlockSize;
        return S_OK;
    }
    if (mode == OEMDM_DEFAULT) {
        // Checked before anything is written, because clearing always fills a whole block.
        if (!param->pOEMDMOut || param->cbOEMDMOut < kBlockSize)
            return InvalidDevModeCall();
        ClearOemDevmode(param->pOEMDMOut);
        // The public devmode is changed in place although it is the input member. One that is not
        // full-size is left alone, and the call still succeeds with the private block cleared.
        DevModeView devmode(param->pPublicDMIn, param->cbPublicDMIn);
        if (devmode.IsFullSize()) {
            SetDefaultPaper(devmode);
            devmode.SetDword(DevModeLayout::kICMMethod, DMICMMETHOD_DEVICE);
        }
        return S_OK;
    }
    return InvalidDevModeCall();
}

HRESULT KDevmode::HandleDevModeConvertAndMerge(uint32_t mode, OEMDMPARAM* param) {
    if (!param || (mode != OEMDM_CONVERT && mode != OEMDM_MERGE))
        return InvalidDevModeCall();
    // An input of another signature passes as success with an empty output block; null buffers and
    // an output smaller than a block are what fails.
    if (!ConvertOemDevmode(param->pOEMDMIn, param->cbOEMDMIn, param->pOEMDMOut, param->cbOEMDMOut))
        return InvalidDevModeCall();
    if (mode == OEMDM_MERGE)
        ResetOemDevmodeHeader(param->pOEMDMOut);
    return S_OK;
}
