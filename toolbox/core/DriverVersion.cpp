// DriverVersion: text forms and the running build's version.

#include "toolbox/core/DriverVersion.h"

#include <cstdio>

// constinit demands initialization at compile time, so initializers of other static objects can
// read the version whatever order they run in.
constinit const DriverVersion gkoCurrentBuildDriverVersion(5, 0, 0, 0);

CKString DriverVersion::GetVersionDisplayString() const {
    // The longest text, four times 65535 with three dots and the terminator, takes 24 bytes.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", static_cast<unsigned>(m_wParts[0]),
                  static_cast<unsigned>(m_wParts[1]), static_cast<unsigned>(m_wParts[2]),
                  static_cast<unsigned>(m_wParts[3]));
    return CKString(buffer);
}

CKString DriverVersion::GetDumpDisplayString(bool) const {
    CKString text(u"DriverVersion: ");
    if (IsEmpty())
        text += u"none";
    else
        text += GetVersionDisplayString();
    return text;
}
