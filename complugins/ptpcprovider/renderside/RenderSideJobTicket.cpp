/*
 * Turns a job's client job data into numbered store values and writes the job ticket from the data
 * model. One list parser serves both the search for a single entry and the copy of all entries, so
 * both accept the same syntax. The fax text is decoded separately, with its size checked before
 * and after decompression. The ticket writer takes only the job name and job id from the store; it
 * sets them in the model first, because the translator exports what the model holds.
 */
#include "complugins/ptpcprovider/renderside/RenderSideJobTicket.h"

#include <cstdlib>
#include <limits>
#include <string>

#include "complugins/ptpcprovider/PtPcFeature.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/translators/KpifTranslator.h"
#include "toolbox/core/KBase64.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/CabCompressedBuffer.h"

namespace {

constexpr uint64_t kPdlFlagXmlJobTicket = 0x400;
constexpr int32_t kFeatureJobName = 78;
constexpr int32_t kFeatureJobId = 867;

FeatureIdWithContext Key(int32_t feature) {
    return FeatureIdWithContext{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(feature))};
}

// The decimal number of a whole text, above 0 and at most `largest`; 0
// when it is none.
uint64_t PositiveNumber(std::u16string_view text, uint64_t largest) {
    // The limit of ten digits comes before the arithmetic, so the sum cannot overflow 64 bits.
    // "4294967296" passes it but exceeds 0xFFFFFFFF and gives 0. Leading zeros count as digits.
    if (text.empty() || text.size() > 10)
        return 0;
    uint64_t n = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + uint64_t(c - u'0');
    }
    return n <= largest ? n : 0;
}

// A decimal 32-bit number, with an optional leading '-'.
bool Int32Of(std::u16string_view text, int32_t& value) {
    const bool negative = !text.empty() && text.front() == u'-';
    if (negative)
        text.remove_prefix(1);
    // Zero needs its own branch because PositiveNumber answers 0 for text that is no number. The
    // negative limit is one higher than the positive one, so "-2147483648" is accepted while
    // "2147483648" is not.
    if (text == u"0") {
        value = 0;
        return true;
    }
    const uint64_t n = PositiveNumber(text, negative ? uint64_t(std::numeric_limits<int32_t>::max()) + 1
                                                     : uint64_t(std::numeric_limits<int32_t>::max()));
    if (n == 0)
        return false;
    value = negative ? int32_t(-int64_t(n)) : int32_t(n);
    return true;
}

// Calls body for each entry (kind, number, value) of the list.
template <class F>
void ForEachEntry(const CKString& list, F&& body) {
    // In "S7=Report;L16=42" the first entry ends at index 9 and its '=' is at 2, which leaves "7"
    // as the number. Only the first '=' splits an entry, so Base64 padding stays in the value, but
    // a value cannot contain ';'. Entries without a valid number are skipped, and body stops the
    // walk by returning false.
    const std::u16string_view text = list.View();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u';', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view entry = text.substr(start, end - start);
        const size_t equals = entry.find(u'=');
        if (equals != std::u16string_view::npos && equals >= 2 && (entry[0] == u'S' || entry[0] == u'L'))
            if (const uint64_t number = PositiveNumber(entry.substr(1, equals - 1), 0xFFFFFFFFu))
                if (!body(entry[0], uint32_t(number), entry.substr(equals + 1)))
                    return;
        start = end + 1;
    }
}

}  // namespace

// When the key is missing, value keeps what the caller put there; GetStringValue works the same
// way.
bool KOemPdevXps::GetLongValue(uint32_t key, int32_t& value) const {
    const auto it = m_mLongs.find(key);
    if (it == m_mLongs.end())
        return false;
    value = it->second;
    return true;
}

bool KOemPdevXps::GetStringValue(uint32_t key, CKString& text) const {
    const auto it = m_mStrings.find(key);
    if (it == m_mStrings.end())
        return false;
    text = it->second;
    return true;
}

namespace renderside {

bool FindClientJobDataEntry(const CKString& list, char16_t kind, uint32_t field, CKString& value) {
    bool found = false;
    // The first match wins here, whereas CopyClientJobData overwrites: for "S44=a;S44=b" this
    // finds "a" and the store ends up with "b".
    ForEachEntry(list, [&](char16_t k, uint32_t number, std::u16string_view text) {
        if (k != kind || number != field)
            return true;
        value = CKString(text);
        found = true;
        return false;
    });
    return found;
}

bool DecodeLanFaxJobData(const CKString& text, ByteBuffer& original) {
    original.clear();
    // The Base64 text of the largest buffer, with room for its footer and
    // line breaks, is checked before anything is decoded.
    constexpr size_t kLargestText = (size_t(kLargestFaxData) + 1024) / 3 * 4 * 79 / 76 + 16;
    if (text.IsEmpty() || size_t(text.GetLength()) > kLargestText)
        return false;
    std::vector<uint8_t> state;
    if (!KBase64::Decode(text.c_str(), size_t(text.GetLength()), state) || state.empty())
        return false;
    try {
        std::unique_ptr<CabCompressedBuffer> buffer =
            CabCompressedBuffer::CreateWithBufferState(ByteBuffer(state.data(), state.size()));
        // The recorded size is checked before decompression, so a small text that announces a huge
        // buffer is refused without being expanded. The actual size must then equal it. A mismatch
        // or a KovraException falls through to the clear below, which drops a partial result.
        const uint32_t recorded = buffer ? buffer->GetOriginalDataSize() : 0;
        if (recorded == 0 || recorded > kLargestFaxData)
            return false;
        buffer->GetOriginalData(original);
        if (original.size() == recorded)
            return true;
    } catch (const KovraException&) {
    }
    original.clear();
    return false;
}

int32_t CopyClientJobData(const CKString& list, KOemPdevXps& store) {
    int32_t stored = 0;
    // The count is of entries stored, not of distinct keys, so a repeated S44 counts twice. An
    // entry such as "L5=abc" is neither stored nor counted.
    ForEachEntry(list, [&](char16_t kind, uint32_t number, std::u16string_view text) {
        if (kind == u'S') {
            store.SetStringValue(number, CKString(text));
            ++stored;
        } else if (int32_t value = 0; Int32Of(text, value)) {
            store.SetLongValue(number, value);
            ++stored;
        }
        return true;
    });
    return stored;
}

}  // namespace renderside

CKString RenBase::GetJobNameWithJobIndex(const CKString& documentName, plat::DevModeView, plat::PrinterHandle) {
    return documentName;
}

bool RenBase::GenerateKpif(KOemPdevXps& store, plat::PrinterHandle, plat::DevModeView, ByteBuffer& out,
                           uint64_t pdlFlags, uint64_t, ProductData*, FeatureServices* services) {
    out.clear();
    if (!services)
        return false;
    CKString name;
    // Both values are set only when the store has them and the model supports the feature. They
    // stay in the model after the export.
    if (store.GetStringValue(KOemPdevXps::kStringJobName, name) && services->IsFeatureSupported(Key(kFeatureJobName), true))
        services->GetStringFeature(Key(kFeatureJobName)).SetValue(name);
    int32_t jobId = 0;
    if (store.GetLongValue(KOemPdevXps::kLongJobId, jobId) && services->IsFeatureSupported(Key(kFeatureJobId), true))
        services->GetIntegerFeature(Key(kFeatureJobId)).SetValue(jobId);
    try {
        std::unique_ptr<KpifTranslator> translator = services->GetKpifTranslator(DataModelIds::FPE_KPIF_FILE_FEATURES);
        translator->ExportToBuffer(out,
                                   (pdlFlags & kPdlFlagXmlJobTicket)
                                       ? AttributeTranslatorForXml::E_RAW_XML_OUTPUT
                                       : AttributeTranslatorForXml::E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT,
                                   false);
    } catch (const KpifParseException&) {
        out.clear();
        return false;
    }
    // An export that produced no bytes counts as no ticket, which GetKovraKpifJobTicket reports as
    // S_FALSE.
    return !out.empty();
}

ApplicationFeatureServicesBase* RenKpifForXps::GetApplicationFeatureServices(plat::PrinterHandle,
                                                                             plat::DevModeView) {
    return m_rProvider.GetApplicationFeatureServices();
}
