#include "modellib/datamodel/Resolution.h"

#include "toolbox/core/KovraUtilities.h"

CKString Resolution::GetDumpDisplayString(bool) const
{
    const char16_t* units = m_iUnits == UNITS_DPI ? u"UNITS_DPI" : m_iUnits == UNITS_DPCM ? u"UNITS_DPCM" : u"";
    return KovraUtilities::formatString(u"Resolution Values: Cross Feed=%ld, Feed Direction=%ld, units=%s",
                                        m_iCrossFeed, m_iFeed, units);
}
