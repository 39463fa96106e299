#pragma once
// KDevmode: the plug-in's private block inside a devmode, and the devmode
// calls of the core driver.
//
// Every devmode the core driver hands to the plug-in carries, behind the
// core driver's own private data, a 5,956-byte block of ours: a small map
// from 16-bit attribute identifiers to byte strings under a CRC-32
// (docs/formats.md, "Private devmode block"). KDevmode finds the block,
// parses it lazily into the map, lets callers read and change attributes,
// writes the map back, and serves the attribute lists stored in attribute 1
// as an AttributeBytesReader.
//
// A devmode is always given as bytes plus length, and the bytes are checked
// before they are read: the public part must be full-size (dmSize >= 220)
// and dmSize + dmDriverExtra must lie inside the length; the candidate
// offset words, the block and every entry must lie inside the private part.
// A block that fails any check, or whose CRC does not match, reads as
// empty. Only null pointers raise ExceptionInvalidArgumentNullPointer.
//
// A KDevmode is used by one thread. With the per-thread caches on, a block
// seen before on the same thread (same CRC and same bytes) is not parsed
// again and its attribute lists are not decoded again.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "platform/com/Com.h"
#include "platform/win/DevMode.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/SharedPtr.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesNameSpaces.h"
#include "toolbox/persist/AttributeBytesReader.h"

struct OEMDMPARAM;
class ApplicationFeatureServicesBase;

// Attribute identifiers of the private block.
enum KDevmodeAttributeId : uint16_t {
    KDM_ATTR_PERSISTENT_ATTRIBUTES = 1,   // PersistentAttributes stored form
    KDM_ATTR_APPLICATION_NAME = 2,        // text
    KDM_ATTR_USER_PREFERENCES = 4,        // text
    KDM_ATTR_PRESENCE_FLAG = 6,
    KDM_ATTR_DEFAULT_SOURCE = 11,         // saved dmDefaultSource
    KDM_ATTR_STORED_SETTINGS_HASH = 12,   // Hash32
    KDM_ATTR_START_DOC_TEXT = 14,
    KDM_ATTR_START_DOC_VALUE = 15,
    KDM_ATTR_ICM_METHOD = 19,             // saved dmICMMethod
    KDM_ATTR_APPLICATION_VERSION = 20,    // text
    KDM_ATTR_NETWORK_INTERFACE = 22,      // text
    KDM_ATTR_PERSISTENT_ATTRIBUTES_HASH = 23,  // Hash32 of the document-property list in attribute 1
    KDM_ATTR_COMMON_CONFIGURATION_HASH = 24,   // Hash32
};

class KDevmode : public AttributeBytesReader {
public:
    // Block layout.
    static constexpr uint32_t kBlockSize = 5956;
    static constexpr uint32_t kSignature = 0x4B524E31;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kAttributeAreaSize = 5900;
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kCrcOffset = 56;
    static constexpr size_t kCountOffset = 60;
    static constexpr size_t kEntriesOffset = 62;
    static constexpr size_t kCrcLength = kBlockSize - kCountOffset;        // 5,896 bytes
    static constexpr size_t kEntriesCapacity = kBlockSize - kEntriesOffset; // 5,894 bytes
    static constexpr size_t kEntryHeadSize = 4;
    // Attribute 1 is written only up to this size.
    static constexpr size_t kMaximumPersistentAttributesSize = 5400;
    // Candidate words of the core drivers' own private parts.
    static constexpr size_t kPostScriptCandidateOffset = 114;
    static constexpr size_t kUnidrvCandidateOffset = 8;

    KDevmode();
    // Attaches to the devmode's block (a forced load). Null bytes raise
    // ExceptionInvalidArgumentNullPointer.
    KDevmode(uint8_t* devmode, size_t length, bool useCaches);
    ~KDevmode() override;
    KDevmode(const KDevmode&) = delete;
    KDevmode& operator=(const KDevmode&) = delete;

    // ---- the AttributeBytesReader slots
    using AttributeBytesReader::GetAttributeBytesIndexedListRef;
    // The list of the data model's document-property namespace.
    AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() override;
    void Dump() const override;
    // The list of a namespace (through the cached list below).
    virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListForNameSpace(const AttributeBytesNameSpacesId& id);
    // The cached list of a namespace, built on first request.
    virtual AttributeBytesIndexedList& GetCachedAttributeBytesIndexedList(const AttributeBytesNameSpacesId& id);

    // ---- attaching
    // The block inside the devmode, or null when there is none. Null bytes
    // raise ExceptionInvalidArgumentNullPointer.
    static uint8_t* GetOemDevmodeFromDevmode(uint8_t* devmode, size_t length);
    // Not forced and already attached: true. Null devmode: false. Otherwise
    // attaches to the block when there is one; true only when the block is
    // not empty.
    bool LoadFromDevmode(uint8_t* devmode, size_t length, bool force);
    // Copies the printer's per-user (system) default devmode into an own
    // buffer, restores dmICMMethod from attribute 19 and loads from it.
    bool LoadFromUserDefaultDevmode(PrinterHandle printer, bool force);
    bool LoadFromSystemDefaultDevmode(PrinterHandle printer, bool force);
    bool HasOemBlock() const noexcept { return m_pOemBlock != nullptr; }
    plat::DevModeView GetPublicDevmode() const noexcept { return m_oDevmode; }
    uint8_t* GetOemBlock() const noexcept { return m_pOemBlock; }
    // Whether the map holds changes not yet written.
    bool IsChanged() const noexcept { return m_bChanged; }

    // ---- readers (each runs the pending parse first)
    // The value, or null when absent; valid until the attribute changes.
    const ByteBuffer* GetAttribute(uint16_t id);
    bool GetStringAttribute(uint16_t id, CKString& out);
    bool GetDwordAttribute(uint16_t id, uint32_t& out);
    bool HasAttribute(uint16_t id);
    bool HasNonEmptyAttribute(uint16_t id);
    uint32_t GetStoredSettingsHash() { return GetHashAttribute(KDM_ATTR_STORED_SETTINGS_HASH); }
    uint32_t GetCommonConfigurationHash() { return GetHashAttribute(KDM_ATTR_COMMON_CONFIGURATION_HASH); }
    uint32_t GetPersistentAttributesHash() { return GetHashAttribute(KDM_ATTR_PERSISTENT_ATTRIBUTES_HASH); }
    // The identifiers present, ascending.
    std::vector<uint16_t> GetAttributeIds();

    // ---- writers
    // Inserts or replaces the attribute. Attribute 1 over 5,400 bytes is
    // refused (false, the previous one stays); setting attribute 1 drops the
    // cached list and sets attribute 23.
    bool SetAttribute(uint16_t id, const ByteBuffer& value);
    bool SetAttributeFromString(uint16_t id, const CKString& value);
    void DeleteAttribute(uint16_t id);
    void ClearAttributes();
    // Set, then write the block.
    bool SetAttributeAndWrite(uint16_t id, const ByteBuffer& value);
    bool SetStringAttribute(uint16_t id, const CKString& value);
    bool SetDwordAttribute(uint16_t id, uint32_t value);

    // Writes the map into the block. With onlyIfChanged and nothing
    // changed: true without writing. No block, or a map whose entries do not
    // fit into the block: false, the block unchanged.
    bool WriteAttributesToOemBlock(bool onlyIfChanged);
    // dmSize + dmDriverExtra, less the unused tail of the block when attached.
    uint32_t GetTotalDevmodeSize();
    // Attribute 19 (when present) back into dmICMMethod; the attribute is
    // deleted and the block written.
    void RestoreIcmMethod();
    void Reset();

    // ---- block functions (a block is kBlockSize bytes)
    static void ClearOemDevmode(uint8_t* block);
    // Copies the input block (inLength bytes present) into the output block
    // (outLength bytes): false when either is null or the output is smaller
    // than a block; a block of another signature clears the output.
    static bool ConvertOemDevmode(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength);
    static void ResetOemDevmodeHeader(uint8_t* block);
    // A merge's output block in parts: whether the input block (inLength
    // bytes present) has the output block's signature, taken before any part
    // is written, then the bytes [from, to) of the block that
    // ConvertOemDevmode and ResetOemDevmodeHeader make of it together. The
    // parts written one after another make the same block as the two calls.
    static bool HasSameBlockSignature(const uint8_t* in, size_t inLength, const uint8_t* out) noexcept;
    static void WriteMergedOemDevmodePart(const uint8_t* in, size_t inLength, bool sameSignature, uint8_t* out,
                                          size_t from, size_t to) noexcept;
    // The stored CRC and entry count of a block.
    static uint32_t GetBlockCrc(const uint8_t* block) noexcept;
    static uint16_t GetBlockCount(const uint8_t* block) noexcept;
    // The CRC the block's bytes 60 to 5955 have.
    static uint32_t ComputeBlockCrc(const uint8_t* block) noexcept;

    // ---- the core driver's devmode calls (OEMDM_SIZE .. OEMDM_MERGE)
    static HRESULT HandleDevModeSizeAndDefaults(uint32_t mode, OEMDMPARAM* param);
    static HRESULT HandleDevModeConvertAndMerge(uint32_t mode, OEMDMPARAM* param);
    // The default paper of the user's country into a public devmode.
    static void SetDefaultPaper(plat::DevModeView devmode);
    // The user's country code counts as a letter-paper country: 0 to 2,
    // 50 to 59, 500 to 599; an unreadable code counts as 1.
    static bool IsLetterPaperCountry();
    static bool IsLetterPaperCountryCode(int32_t code) noexcept;

    // ---- reconciliations of the public devmode with the data model
    // The paper fields made consistent with the page sizes the services
    // know; false without services or a full-size devmode.
    static bool ReconcilePaperSizeWithForms(PrinterHandle printer, uint8_t* devmode, size_t length,
                                            ApplicationFeatureServicesBase* services);
    // A 200-dpi resolution of a job that is not a fax becomes the data
    // model's current resolution; false (devmode unchanged) without services.
    bool UpdateResolutionFromDataModel(ApplicationFeatureServicesBase* services);

private:
    bool Parse();
    uint32_t GetHashAttribute(uint16_t id);
    bool LoadFromOwnCopy(ByteBuffer devmode, bool force);
    void DropCachedList() noexcept;
    // The document-property list's Hash32 out of a stored attribute 1.
    static bool HashOfDocumentPropertyList(const ByteBuffer& persistentAttributes, uint32_t& hash);
    // Decodes the namespace's list out of attribute 1 into `list`.
    static bool DecodeNameSpaceList(const ByteBuffer& persistentAttributes, const AttributeBytesNameSpacesId& id,
                                    AttributeBytesIndexedList& list);

    std::map<uint16_t, SharedPtr<ByteBuffer>> m_mAttributes;
    uint8_t* m_pOemBlock = nullptr;
    plat::DevModeView m_oDevmode;
    ByteBuffer m_oOwnDevmode;
    std::unique_ptr<AttributeBytesIndexedList> m_pCachedList;
    int32_t m_nCachedNameSpace = -1;
    // A cache's copy of the block's bytes, found equal to them since the
    // block was attached or last written: other entries keeping that copy
    // need no second comparison.
    std::shared_ptr<const ByteBuffer> m_pVerifiedCopy;
    bool m_bChanged = false;
    bool m_bAttached = false;
    bool m_bParsePending = false;
    bool m_bUseCaches = false;
};
