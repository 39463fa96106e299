#pragma once
// The two output sinks of the XML translators. Each appends the serialised
// document to the caller's byte buffer, after what the buffer holds, and is
// made with legibility off (the document wrapper lays out the document).
//
// XmlOutputBufferCallback: the bytes unchanged.
//
// XmlOutputEscapedKcptBufferCallback: every line of the document behind the
// PJL comment prefix, so that a job ticket can travel in the PJL header of a
// print job. Into an empty buffer it first writes "@PJL KCPT "; every
// "\r\n" of the document becomes "\r\n@PJL KCPT "; after the document a
// final "\r\n". When the buffer already holds data (other PJL lines ending
// in "\r\n"), the first line gets no prefix: the caller has written it. A
// lone CR or LF is copied unchanged; the document wrapper writes the line
// breaks of values as character references, so only its own layout line
// breaks reach this sink. An empty document writes nothing at all.

#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/persist/XmlOutputCallback.h"

class XmlOutputBufferCallback : public XmlOutputCallback {
public:
    explicit XmlOutputBufferCallback(ByteBuffer& buffer) noexcept : XmlOutputCallback(false), m_rBuffer(buffer) {}
    void HandleOutput(unsigned char* const bytes, uint32_t length) override;

private:
    ByteBuffer& m_rBuffer;
};

class XmlOutputEscapedKcptBufferCallback : public XmlOutputCallback {
public:
    static constexpr const char* kLinePrefix = "@PJL KCPT ";

    explicit XmlOutputEscapedKcptBufferCallback(ByteBuffer& buffer) noexcept
        : XmlOutputCallback(false), m_rBuffer(buffer)
    {
    }
    void HandleOutput(unsigned char* const bytes, uint32_t length) override;
    void DoProcessingAtEndOfXmlOutput() override;

private:
    ByteBuffer& m_rBuffer;
    bool m_bWroteText = false;
};
