#include "modellib/constraintengine/xml/XmlConstraintServices.h"

#include "modellib/constraintengine/conditions/MediaSizeConditions.h"
#include "modellib/constraintengine/engine/FeatureInfo.h"

XmlConstraintServices::XmlConstraintServices(IConstraintsIntegratorMkII& integrator,
                                             MediaSizeRangeConditionHandler& rangeHandler,
                                             MediaSizeTypeConditionHandler& typeHandler)
    : m_rIntegrator(integrator), m_rRangeHandler(rangeHandler), m_rTypeHandler(typeHandler)
{
}

XmlConstraintServices::~XmlConstraintServices() = default;

bool XmlConstraintServices::ImportXmlConstraints(const ByteBuffer& bytes, const CKString& documentName)
{
    m_pLastError.reset();
    m_aSkipped.clear();
    if (bytes.size() == 0)
        return false;
    XmlConstraintParser parser(m_rIntegrator, m_rRangeHandler, m_rTypeHandler, documentName, m_oLimits);
    bool result = false;
    try {
        result = parser.Parse(bytes);
    } catch (const ExceptionXMLConstraintVersionMismatch& e) {
        m_pLastError.reset(e.Clone());
        m_aSkipped = parser.GetSkippedRelationships();
        throw;
    }
    if (parser.GetLastError())
        m_pLastError.reset(parser.GetLastError()->Clone());
    m_aSkipped = parser.GetSkippedRelationships();
    return result;
}
