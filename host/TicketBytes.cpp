// The "bytes" ticket: the devmode form of the settings, the stored state of
// the attribute-bytes list that the devmode filter takes of the current
// settings (docs/formats.md, "Attribute bytes").
//
// The export prints one line per record, nested records indented, with the
// feature and value names of the vocabulary; secrets show as a mask. The
// import reads the whole list before it touches the model, so a damaged file
// changes nothing; a refusal names the byte offset where reading stopped and
// the record it was in. The list then goes into the model as one change, so
// that the model's rules answer what it brought.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/ModelSource.h"
#include "host/TicketFormats.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/TransactionRef.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/SecretSettings.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/AttributeBytes.h"

using namespace DataModelIds;

namespace host {

namespace {

std::string FeatureName(int32_t number)
{
    const auto feature = static_cast<tagFeatureEnum>(number);
    if (FeatureId::DoesFeatureIdExist(feature))
        return FeatureId(feature).GetUniqueName().ToUtf8();
    return "feature " + std::to_string(number);
}

std::string IdText(const AttributeBytesId& id)
{
    switch (id.GetAttributeBytesIdType()) {
    case E_ABID_FEATURE:
        return FeatureName(static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber());
    case E_ABID_CAPABILITY: {
        const auto& capability = static_cast<const AttributeBytesCapabilityId&>(id);
        return FeatureName(capability.GetFeatureNumber()) + "/capability " +
               std::to_string(capability.GetCapabilityType());
    }
    case E_ABID_LIST_OF_VALUES_ITEM:
        return "item " + std::to_string(static_cast<const AttributeBytesListOfValuesItemId&>(id).GetIndex());
    case E_ABID_VALUE: {
        const auto value = static_cast<tagValueEnum>(static_cast<const AttributeBytesValueId&>(id).GetValueNumber());
        if (ValueId::DoesValueIdExist(value))
            return ValueId(value).GetValueName().ToUtf8();
        return id.GetDumpDisplayString().ToUtf8();
    }
    default:
        return id.GetDumpDisplayString().ToUtf8();
    }
}

// The feature a record's id names, FEATURE_ANY for the others.
tagFeatureEnum FeatureOf(const AttributeBytesId& id)
{
    if (id.GetAttributeBytesIdType() == E_ABID_FEATURE)
        return static_cast<tagFeatureEnum>(static_cast<const AttributeBytesFeatureId&>(id).GetFeatureNumber());
    return FEATURE_ANY;
}

void Describe(const AttributeBytesList& list, int depth, bool secret, std::string& out)
{
    AttributeBytesListIterator it = list.GetIterator();
    while (list.IsValid(it)) {
        const AttributeBytes& record = list.GetNextAttributeBytes(it);
        const AttributeBytesValue& value = record.GetAttributeBytesValue();
        const bool hidden = secret || SecretSettings::IsMaskedFeature(FeatureOf(record.GetAttributeBytesId()));
        std::string line(static_cast<size_t>(depth) * 2, ' ');
        line += IdText(record.GetAttributeBytesId()) + " = ";
        if (value.IsList()) {
            const auto& nested = static_cast<const AttributeBytesListValue&>(value);
            line += "list of " + std::to_string(nested.GetList().GetNumberOfAttributeBytes()) +
                    (nested.GetKindOfList() == 1 ? " attributes" : " values");
        } else if (hidden) {
            line += CKString(SecretSettings::kMask).ToUtf8();
        } else if (value.GetAttributeBytesValueType() == E_ABVT_OPTION) {
            line += IdText(static_cast<const AttributeBytesOptionValue&>(value).GetValue());
        } else if (value.GetAttributeBytesValueType() == E_ABVT_INTEGER) {
            line += std::to_string(static_cast<const AttributeBytesIntegerValue&>(value).GetValue());
        } else {
            line += value.GetDumpDisplayString().ToUtf8();
        }
        if (!value.IsSpecified())
            line += " (unspecified)";
        out += line + "\n";
        if (value.IsList())
            Describe(static_cast<const AttributeBytesListValue&>(value).GetList(), depth + 1, hidden, out);
    }
}

std::unique_ptr<AttributeBytesListTranslator> DevModeTranslator(DataModelManager& manager)
{
    return manager.CreateAttributeBytesListTranslator(manager.GetCurrentSettingsRef(), FPE_DEVMODE_FEATURES,
                                                      IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
}

int ExportBytes(TicketModel& model, const TicketOptions&, TicketExportResult& out, std::string& error)
{
    try {
        const AttributeBytesRawList list = DevModeTranslator(model.manager)->ExportSettings();
        ByteBuffer state;
        list.GetAttributeBytesRawListState(state);
        out.bytes.assign(state.data(), state.data() + state.size());
        out.summary = std::to_string(list.GetNumberOfAttributeBytes()) + " records, " +
                      std::to_string(out.bytes.size()) + " bytes\n";
        Describe(list, 0, false, out.summary);
        return kTicketOk;
    } catch (const KovraException& e) {
        error = "the settings have no devmode form: " + e.GetMessage().ToUtf8();
        return kTicketFailed;
    }
}

// Where reading the stored state fails, read again record by record: the
// offset where the reader gave up, the record it was in and its reason
// (`reason` when the walk finds nothing of its own).
std::string LocateFault(const std::vector<uint8_t>& bytes, std::string reason)
{
    ByteBufferReader in(bytes.data(), bytes.size());
    size_t recordAt = 0;
    uint32_t record = 0;
    const char* what = "damaged";
    try {
        in.skip(4);
        const uint32_t count = in.readDword();
        for (record = 1; record <= count; ++record) {
            recordAt = in.position();
            AttributeBytes::CreateFromByteStream(in, 0);
        }
        record = 0;
        if (!in.atEnd())
            reason = std::to_string(in.remaining()) + " bytes after the last record";
    } catch (const ExceptionIndexOutOfBounds& e) {
        // A field reaching past the end: the file stops early.
        what = "cut short";
        reason = e.GetMessage().ToUtf8();
    } catch (const KovraException& e) {
        reason = e.GetMessage().ToUtf8();
    }
    std::string text = std::string(what) + " at byte offset " + std::to_string(in.position());
    if (record != 0)
        text += " (record " + std::to_string(record) + ", which starts at byte offset " + std::to_string(recordAt) + ")";
    return text + ": " + reason;
}

int ImportBytes(TicketModel& model, const TicketOptions&, const TicketInput& input, std::string& error)
{
    const std::vector<uint8_t>& bytes = input.bytes;
    // Another kind of file altogether: its first bytes say so.
    if (bytes.size() < 2 || bytes[0] != AttributeBytesFormat::kRawListMagic0 ||
        bytes[1] != AttributeBytesFormat::kRawListMagic1) {
        error = "not a bytes ticket (byte offset 0: no \"AB\" header)";
        return kTicketBadInput;
    }
    AttributeBytesRawList list;
    try {
        list.SetAttributeBytesRawListState(bytes.data(), bytes.size());
    } catch (const KovraException& e) {
        const std::string reason = e.GetMessage().ToUtf8();
        // The header's own fields, then the list body.
        if (bytes.size() >= 4 && (bytes[2] != AttributeBytesFormat::kRawListVersion || bytes[3] != 0))
            error = "damaged at byte offset 2: " + reason;
        else
            error = LocateFault(bytes, reason);
        return kTicketBadInput;
    }
    try {
        // One transaction and one bundle of changes, as a user's change: the
        // model's handlers and rules see what the ticket brought and answer
        // it.
        std::unique_ptr<TransactionRef> transaction = model.manager.GetOpenTransactionRef();
        ScopedMassSet massSet(model.manager);
        std::unique_ptr<AttributeBytesListTranslator> translator = DevModeTranslator(model.manager);
        translator->ImportSettings(list, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                   AttributeTranslator::E_ACTION_REPLACE);
        massSet.End();
        transaction->Close(true);
        if (const uint32_t skipped = translator->GetLastImportSkippedByLimits())
            std::fprintf(stderr, "host ticket: \"%s\": %u records naming new values skipped (limits)\n",
                         input.name.c_str(), skipped);
    } catch (const KovraException& e) {
        error = "the settings cannot be imported: " + e.GetMessage().ToUtf8();
        return kTicketBadInput;
    }
    return kTicketOk;
}

const TicketFormatRow kBytes{"bytes", "the devmode form (attribute bytes of the devmode's settings)", ExportBytes,
                             ImportBytes};

}  // namespace

}  // namespace host
