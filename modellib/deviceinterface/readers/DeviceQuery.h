#pragma once
// The device HTTP queries the readers share: the attribute query path, the
// download by the readers' conventions and the answer checks.
//
// - The request goes to the device address as host through the protocol
//   memory of KHttp, bound to the reader's stop event and a deadline
//   (5,000 ms when a retry is asked for, else 10,000 ms); a failed or empty
//   answer is asked once more only with the retry.
// - Answers are capped at kMaximumAnswerSize.
// - An answer counts only when it holds "<GetPrinterElementsResponse"; the
//   first "<date-time-at-creation syntax" element (through its closing tag)
//   is taken out so that an unchanged device gives unchanged bytes.

#include <cstddef>
#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"

namespace plat {
class Event;
}

namespace DeviceQuery {

constexpr size_t kMaximumAnswerSize = 8u * 1024u * 1024u;
constexpr uint32_t kRetryTimeoutMs = 5000;
constexpr uint32_t kSingleTimeoutMs = 10000;

// "get-printer-attributes?attributes-charset=utf-8&attributes-natural-language=...
// &document-format=application/octet-stream&job-originating-user-name=...
// &job-originating-user-domain=...&requested-attributes=" + attributes; the
// language, format, user and domain underscore-encoded.
CKString AttributeQuery(const CKString& language, const CKString& requestedAttributes);

// Downloads path from host; true with the bytes when an answer of any
// bytes came. attempts (when given) counts the requests sent.
bool Fetch(plat::Event* stopEvent, const CKString& host, const CKString& path, bool retry, ByteBuffer& answer,
           int* attempts = nullptr);

bool IsDeviceAnswer(const ByteBuffer& answer);
// The answer without its first creation-time element.
ByteBuffer StripCreationTime(const ByteBuffer& answer);

}  // namespace DeviceQuery
