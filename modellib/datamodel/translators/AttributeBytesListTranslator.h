#pragma once
// AttributeBytesListTranslator: maps one Settings instance onto a list of
// attribute-bytes records (devmode private data, saved and default
// settings, printer data) and back.
//
// Export writes every attribute the filter includes as one record: the id
// (feature 2 / run-time feature 3, value 4 / run-time value 5, list item 6,
// capability 7 / run-time capability 8) and the value (option 2, integer 3,
// text 4, boolean 5, range 6, range of dimensions 7, dimension 8,
// resolution 9, bytes 10, list 11 with its kind-of-list byte, date-time 12)
// with its specified flag. Empty lists are never written; unspecified values
// follow the filter's class (1 never, 2 lists with specified content, 3
// always). Members of a collection are written in id order, so equal
// settings give equal bytes.
//
// Import follows the framework: preparation, the records, the parents the
// records left out, one bundle of changes. A record without a place in the
// vocabulary, of a deprecated feature, whose value does not fit the
// setting, or that the filter refuses, is skipped; the rest still imports.
// The readings of old data: a boolean job-sheets (706) is read as
// kdrv-device-excel-formid-fallback (720) when the filter takes 720; an
// input-tray (193) outside media-col is read as
// kdrv-input-tray-no-parent-deprecated (803).
//
// Stored bytes are outside input: a run-time value named by a record is
// created only for a name of at most 255 UTF-16 units, and at most 256 new
// values, features or capabilities by name are taken per import; the
// others are skipped and counted (GetLastImportSkippedByLimits).
//
// Secrets at rest: through a saved-settings filter (the per-user saved
// settings), job-accounting-user-passcode, job-billing-passcode and
// job-originating-user-password are written sealed with DataEncrypter under
// the user's key, as a list record of kind kKindOfListSealed holding one item
// with the sealed bytes (docs/formats.md, "Sealed secrets"). Imports through
// such a filter open that form for the user who sealed it and read the plain
// form of older data as before; a sealed record that cannot be opened
// (another user's, damaged) is skipped as absent. Other filters (devmode,
// printer-wide defaults) write the values as they are and skip the sealed
// form, which does not fit the setting.
//
// THREADING: the thread that owns the settings.

#include <memory>

#include "modellib/datamodel/InlineVector.h"
#include "modellib/datamodel/translators/AttributeTranslator.h"
#include "toolbox/persist/AttributeBytes.h"

class Attribute;
class ListValue;
class Settings;
class SettingIdWithContext;

class AttributeBytesListTranslator final : public AttributeTranslator {
public:
    // The kind-of-list byte of a sealed secret's record.
    static constexpr uint8_t kKindOfListSealed = 2;

    // Records by name taken per import, and the longest name taken.
    static constexpr uint32_t kuMaxNamedRecordsPerImport = 256;
    static constexpr uint32_t kuMaxNameLength = 255;

    AttributeBytesListTranslator(std::unique_ptr<AttributeFilter> filter, Settings& settings);
    ~AttributeBytesListTranslator() override;
    AttributeBytesListTranslator(const AttributeBytesListTranslator&) = delete;
    AttributeBytesListTranslator& operator=(const AttributeBytesListTranslator&) = delete;

    // The included settings as records. ExceptionUnhandledSyntax when the
    // filter includes a value without a record form (a page size).
    AttributeBytesRawList ExportSettings() const;
    // Imports the records (raw or indexed) into the settings.
    void ImportSettings(const AttributeBytesList& list, SourceOfTranslatorDataEnum source,
                        ImportListOfValuesActionEnum action);

    Settings& GetSettings() noexcept { return m_rSettings; }
    // Whether an import may prepare the destination on the way (see
    // ImportSettings; on unless set off): off, it prepares the whole
    // destination first.
    void SetPreparesOnTheWay(bool onTheWay) noexcept { m_bPrepareOnTheWay = onTheWay; }
    // Records by name that the last import skipped for the limits above.
    uint32_t GetLastImportSkippedByLimits() const noexcept { return m_uSkippedByLimits; }

    // Whether exports seal the secrets (set for a saved-settings filter).
    bool SealsSecrets() const noexcept { return m_bSealSecrets; }
    void SetSealsSecrets(bool seal) noexcept { m_bSealSecrets = seal; }
    // Secrets the last export left out because they could not be sealed,
    // and sealed records the last import could not open.
    uint32_t GetLastExportSecretsLeftOut() const noexcept { return m_uSecretsLeftOut; }
    uint32_t GetLastImportSecretsNotOpened() const noexcept { return m_uSecretsNotOpened; }

    // The record of one attribute (lists: ExceptionAttributeValueTypeMismatch;
    // page sizes and other kinds: ExceptionUnhandledSyntax).
    static AttributeBytes ConvertToAttributeBytes(const Attribute& attribute);
    // ExceptionInappropriateAttributeId for an id of no record kind.
    static std::unique_ptr<AttributeBytesId> ConvertToAttributeBytesId(const AttributeId& id);

protected:
    std::unique_ptr<ImportState> CreateImportState(std::unique_ptr<AttributeFilter> filter) override;
    std::unique_ptr<SettingIdWithContext> GetUpdatedContextForAttribute(const SettingIdWithContext& parent,
                                                                        const AttributeId& id, bool mapCpssContext,
                                                                        bool) override;
    bool GetUpdatedContextForAttributeInto(const SettingIdWithContext& parent, const AttributeId& id,
                                           FeatureIdWithContext& out) override;
    bool PushChildContext(SettingIdWithContext& key, const AttributeId& id) override;

private:
    // `path` is the walk's key: each child's entries are appended to it and
    // cut off again once the child is written.
    void ExportAttributeList(const ListValue& list, const AttributeFilter& filter, SettingIdWithContext& path,
                             AttributeBytesRawList& out, bool& anySpecified) const;
    void ExportAttributeInstance(const Attribute& attribute, const AttributeFilter& filter, SettingIdWithContext& path,
                                 AttributeBytesRawList& out, bool inIdOrder, bool& anySpecified) const;
    // The same walk writing each record straight in its stored form (see
    // ExportSettings): the list's records are appended to `out`, members in
    // id order; `count` tells how many, `nesting` the deepest list inside.
    // `place` tells where the list is (its setting's key, or the ids on the
    // way to it).
    class StoredRecordWriter;
    struct ExportPlace;
    void ExportAttributeListStored(const ListValue& list, const AttributeFilter& filter, const ExportPlace& place,
                                   StoredRecordWriter& out, bool& anySpecified, uint32_t& count,
                                   unsigned& nesting) const;
    // Appends the record of the list value of the attribute of that id
    // (its members at `child`); false when it has none.
    bool ExportListRecordStored(const AttributeId& id, int64_t feature, const ListValue& list,
                                const AttributeFilter& filter, const ExportPlace& child, StoredRecordWriter& out,
                                bool& anySpecified, unsigned& nesting) const;
    // Appends the attribute's record (`feature`: the number of its id when
    // that is a vocabulary feature); false when it has none.
    bool ExportAttributeInstanceStored(const Attribute& attribute, int64_t feature, const AttributeFilter& filter,
                                       const ExportPlace& place, StoredRecordWriter& out, bool& anySpecified,
                                       unsigned& nesting) const;
    // The import walks one key the same way: `path` (`parent`) has each
    // record's entries appended while the record is read. With
    // `prepareOnTheWay` the destination (a collection) is prepared as its
    // records reach it (see ImportSettings).
    void ImportAttributeBytesList(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                  SingleSettingsImportState& state, SettingIdWithContext& path,
                                  const AttributeBytesList& records, bool specified, bool oldCountsUnspecified,
                                  bool newCountsUnspecified, bool isListOfFeatures, ListValue& destination,
                                  bool prepareOnTheWay);
    // `unprepared`: where the destination's members still to be prepared
    // begin in m_vUnprepared; kNoneUnprepared when it is prepared already.
    void ImportAttributeBytesInstance(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                                      SingleSettingsImportState& state, SettingIdWithContext& parent,
                                      const AttributeBytes& record, bool oldCountsUnspecified,
                                      bool newCountsUnspecified, bool isListOfFeatures, bool singleSourceItem,
                                      uint32_t itemCountBefore, ListValue& destination, size_t unprepared);
    // The record when it is one for a member of a collection prepared on
    // the way that holds its value already (a scalar, or a list of values
    // of the items the record holds), without the member's key, or a
    // collection that holds a collection; false (and nothing changed) for
    // any other record.
    bool ImportHeldQuietly(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                           SingleSettingsImportState& state, SettingIdWithContext& parent, const AttributeBytes& record,
                           bool oldCountsUnspecified, bool newCountsUnspecified, ListValue& destination,
                           size_t unprepared);
    bool ImportHeldListQuietly(ImportListOfValuesActionEnum action, SingleSettingsImportState& state,
                               const FeatureId& feature, AttributeValueKinds::AttributeValueEnum kind,
                               AttributeValueKinds::AttributeValueEnum itemKind,
                               const AttributeBytesListValue& bytes, Attribute& member, size_t unprepared);
    // Preparation on the way: whether it gives what preparing the whole
    // destination first gives (nothing of the preparation is reported or
    // recorded), and whether a collection on `key` can be prepared so.
    bool CanPrepareOnTheWay() const;
    static bool IsPreparedOnTheWay(const AttributeFilter& filter, const SettingIdWithContext& key,
                                   const ListValue& list);
    // Takes the member out of those still to be prepared; false when it
    // was not among them.
    bool TakeUnprepared(size_t unprepared, const Attribute* member);
    // Prepares the members still to be prepared on the collection's key.
    void PrepareTheRest(SourceOfTranslatorDataEnum source, ImportListOfValuesActionEnum action,
                        SingleSettingsImportState& state, SettingIdWithContext& path, size_t unprepared);
    static constexpr size_t kNoneUnprepared = static_cast<size_t>(-1);
    // Runs up to this long are walked; longer ones are sorted by address.
    static constexpr size_t kuUnpreparedWalked = 16;
    // The id a record names, held in place for features and list items.
    class RecordAttributeId;
    std::unique_ptr<AttributeId> ConvertToAttributeId(const ListValue& destination, const AttributeBytesId& id,
                                                      const SettingIdWithContext* parent);
    // The same id into `out`; false when the record names none.
    bool ConvertToAttributeIdInPlace(const ListValue& destination, const AttributeBytesId& id,
                                     const SettingIdWithContext* parent, RecordAttributeId& out);
    std::unique_ptr<AttributeId> ConvertToOptionAttributeId(const ListValue& destination, const SettingId& setting,
                                                            const AttributeBytesId& id);
    std::unique_ptr<AttributeValue> ConvertToAttributeValue(const ListValue& destination,
                                                            const SettingIdWithContext& setting,
                                                            const AttributeBytesValue& value);
    // Counts a record by name against the per-import limit; false when it is spent.
    bool TakeNamedRecord(const CKString& name);
    // The filter's answer for a setting of the export's walk. A filter of
    // every feature (that very class) answers by its context rule alone,
    // which is asked directly.
    bool IsIncludedOnExport(const AttributeFilter& filter, const SettingIdWithContext& setting, bool isList) const;
    // On the import's walk, a filter of every feature (that very class)
    // answers by its context rule, which is yes without the key for a list
    // item pushed onto its list's key (that key passed) and for a vocabulary
    // feature outside the contexts; true when the answer is known so.
    bool PassesOnImportWithoutKey(const AttributeFilter& filter, const AttributeId& id, bool pushed) const noexcept;

    Settings& m_rSettings;
    uint32_t m_uNamedRecords = 0;
    uint32_t m_uSkippedByLimits = 0;
    bool m_bSealSecrets = false;
    mutable uint32_t m_uSecretsLeftOut = 0;
    uint32_t m_uSecretsNotOpened = 0;
    // The import lists every setting it reads (old data with upgrade services).
    bool m_bListImported = false;
    // The members of the collections in the walk not prepared yet, one run
    // per collection (the innermost last), a long run in address order; a
    // member taken is null. A small destination's fit inside.
    InlineVector<Attribute*, 24> m_vUnprepared;
    bool m_bPrepareOnTheWay = true;
    // The translator's filter while an export reads it, when it answers by
    // its context rule alone (see IsIncludedOnExport); else null.
    mutable const AttributeFilter* m_pContextRuleFilter = nullptr;
    // The same for the import's walk (see PassesOnImportWithoutKey): every
    // feature passes its context rule, or the vocabulary's features outside
    // the contexts do (VocabularyFeatureKinds).
    const AttributeFilter* m_pImportRuleFilter = nullptr;
    bool m_bImportEveryFeature = false;
    const uint8_t* m_pImportFeatureKinds = nullptr;
};
