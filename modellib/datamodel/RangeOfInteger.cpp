#include "modellib/datamodel/RangeOfInteger.h"

#include "toolbox/core/KovraUtilities.h"

CKString RangeOfInteger::GetDumpDisplayString(bool) const
{
    return KovraUtilities::formatString(u"(%ld, %ld)", m_iLower, m_iUpper);
}
