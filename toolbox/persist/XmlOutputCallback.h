#pragma once
// XmlOutputCallback: the sink that receives a serialised XML document
// (MicrosoftXmlParser::convertToXmlStream, XmlDomDocument::convertToXmlStream).
//
// Virtual operations in slot order: the destructor, HandleOutput (pure) and
// DoProcessingAtEndOfXmlOutput (does nothing here).
//
// With the legibility flag clear the sink receives the document in its saved
// form (see XmlDom.h, "Saved form"), minus the one line break written after
// the last top-level node, in a single HandleOutput call (none when the saved
// document is empty), followed by DoProcessingAtEndOfXmlOutput. With the flag
// set the document is written indented (one tab per level, "\r\n" line
// breaks, white-space-only text left out), delivered the same way.

#include <cstdint>

class XmlOutputCallback {
public:
    explicit XmlOutputCallback(bool legibility) noexcept : m_legibility(legibility) {}
    virtual ~XmlOutputCallback() = default;

    // The bytes of the document (UTF-8); length is never 0.
    virtual void HandleOutput(unsigned char* const bytes, uint32_t length) = 0;
    // Called once after the last HandleOutput (also when there was none).
    virtual void DoProcessingAtEndOfXmlOutput() {}

    bool IsLegibilityEnabled() const noexcept { return m_legibility; }

protected:
    XmlOutputCallback(const XmlOutputCallback&) = default;
    XmlOutputCallback& operator=(const XmlOutputCallback&) = default;

private:
    bool m_legibility;
};
