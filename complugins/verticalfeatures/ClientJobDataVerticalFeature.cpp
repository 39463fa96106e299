#include "complugins/verticalfeatures/ClientJobDataVerticalFeature.h"

#include <vector>

#include "toolbox/core/KovraUtilities.h"

ClientJobDataVerticalFeature::ClientJobDataVerticalFeature(PrinterHandle printer, HDC deviceContext, uint32_t jobId)
    : ClientJobDataReaderWriter(printer, jobId),
      m_hDeviceContext(deviceContext),
      m_pJobData(std::make_unique<VirtualizedPDevJobDataMgr>(deviceContext, printer, 0u)) {}

ClientJobDataVerticalFeature::~ClientJobDataVerticalFeature() = default;

void ClientJobDataVerticalFeature::SetStringParameter(uint32_t fieldId, const CKString& text) {
    m_pJobData->SetStringValue(fieldId, text);
    RemoveFromParameterList(fieldId);
    AddToParameterList(fieldId, text);
}

void ClientJobDataVerticalFeature::SetLongParameter(uint32_t fieldId, int32_t value) {
    m_pJobData->SetDwordValue(fieldId, static_cast<uint32_t>(value));
    RemoveFromParameterList(fieldId);
    AddToParameterList(fieldId, value);
}

CKString ClientJobDataVerticalFeature::EncodeBinary(const ByteBuffer& bytes) {
    const int count = static_cast<int>(bytes.size());
    if (count == 0)
        return CKString();
    int length = KovraUtilities::Base64EncodeGetRequiredLength(count, KovraUtilities::BASE64_FLAG_NONE);
    std::vector<char16_t> text(static_cast<size_t>(length) + 1, u'\0');
    if (!KovraUtilities::Base64Encode(bytes.data(), count, text.data(), &length, KovraUtilities::BASE64_FLAG_NONE))
        return CKString();
    return CKString(text.data(), length);
}

void ClientJobDataVerticalFeature::SetBinaryParameter(uint32_t fieldId, const ByteBuffer& bytes) {
    SetStringParameter(fieldId, EncodeBinary(bytes));
}
