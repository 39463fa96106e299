// The raw and the PJL output sinks (see XmlOutputSinks.h).

#include "modellib/datamodel/translators/XmlOutputSinks.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "toolbox/core/KovraUtilities.h"

void XmlOutputBufferCallback::HandleOutput(unsigned char* const bytes, uint32_t length)
{
    if (length == 0)
        return;
    m_rBuffer.appendLpbyte(bytes, length);
}

void XmlOutputEscapedKcptBufferCallback::HandleOutput(unsigned char* const bytes, uint32_t length)
{
    if (length == 0)
        return;
    // Room for the text and the prefixes of its lines (one line in twenty
    // bytes or more in laid-out documents) in one allocation.
    std::vector<uint8_t>& held = m_rBuffer.bytes();
    const size_t wanted = held.size() + length + length / 2 + 16;
    if (wanted > held.capacity())
        held.reserve(std::max(wanted, 2 * held.capacity()));
    if (m_rBuffer.empty())
        m_rBuffer.appendLpbyte(reinterpret_cast<const uint8_t*>(kLinePrefix), std::strlen(kLinePrefix));
    KovraUtilities::ReplaceAllOccurrencesOfAnsiStringAndAppendToByteBuffer(bytes, length, "\r\n", "\r\n@PJL KCPT ",
                                                                          m_rBuffer);
    m_bWroteText = true;
}

void XmlOutputEscapedKcptBufferCallback::DoProcessingAtEndOfXmlOutput()
{
    // The last line ends like every other; an empty document leaves no line.
    if (!m_bWroteText)
        return;
    static const uint8_t kLineEnd[] = {'\r', '\n'};
    m_rBuffer.appendLpbyte(kLineEnd, sizeof kLineEnd);
}
