#pragma once
// XmlConstraintServices: a data model's entry point for XML constraint
// documents. An import reads the document with a new XmlConstraintParser,
// unless the thread already read the same document or takes over a reading
// another thread left behind (XmlRuleSetCache), and
// hands the engine copies of its relationships to bind.
//
// A failed import keeps the relationships read before the fault and keeps
// the fault itself (GetLastError, with the document and line) for the data
// model to report; relationships that were skipped are listed too.

#include <memory>
#include <vector>

#include "modellib/constraintengine/xml/XmlConstraintParser.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/KovraException.h"

class IConstraintsIntegratorMkII;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;

class XmlConstraintServices {
public:
    XmlConstraintServices(IConstraintsIntegratorMkII& integrator, MediaSizeRangeConditionHandler& rangeHandler,
                          MediaSizeTypeConditionHandler& typeHandler);
    ~XmlConstraintServices();
    XmlConstraintServices(const XmlConstraintServices&) = delete;
    XmlConstraintServices& operator=(const XmlConstraintServices&) = delete;

    // True when some relationship was handed to the engine; false for an
    // empty buffer and when the read stopped at a fault.
    // ExceptionXMLConstraintVersionMismatch leaves the call.
    bool ImportXmlConstraints(const ByteBuffer& bytes,
                              const CKString& documentName = CKString(XmlConstraintParser::kDefaultDocumentName));

    // The limits every later import is held to.
    void SetLimits(const XmlConstraintLimits& limits) { m_oLimits = limits; }
    const XmlConstraintLimits& GetLimits() const noexcept { return m_oLimits; }

    // The fault of the last import (null when it ended well).
    const KovraException* GetLastError() const noexcept { return m_pLastError.get(); }
    const std::vector<CKString>& GetSkippedRelationships() const noexcept { return m_aSkipped; }

private:
    IConstraintsIntegratorMkII& m_rIntegrator;
    MediaSizeRangeConditionHandler& m_rRangeHandler;
    MediaSizeTypeConditionHandler& m_rTypeHandler;
    XmlConstraintLimits m_oLimits;
    std::unique_ptr<KovraException> m_pLastError;
    std::vector<CKString> m_aSkipped;
    // The holders of the kept rule sets this model was handed copies of.
    std::vector<std::shared_ptr<const int>> m_aHolders;
};
