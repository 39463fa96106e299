#include "modellib/datamodel/SettingsInstanceId.h"

const char* SettingsInstanceId::GetDebugDisplayName(DataModelIds::SettingsEnum settings) noexcept
{
    switch (settings) {
    case DataModelIds::SETTINGS_ANY: return "SETTINGS_ANY";
    case DataModelIds::SETTINGS_CURRENT: return "SETTINGS_CURRENT";
    case DataModelIds::SETTINGS_DEFAULT: return "SETTINGS_DEFAULT";
    case DataModelIds::SETTINGS_CAPABILITIES: return "SETTINGS_CAPABILITIES";
    case DataModelIds::SETTINGS_SUPPLEMENTAL_DEFAULT: return "SETTINGS_SUPPLEMENTAL_DEFAULT";
    case DataModelIds::SETTINGS_PRINTER_DEFAULT: return "SETTINGS_PRINTER_DEFAULT";
    case DataModelIds::SETTINGS_CBRS: return "SETTINGS_CBRS";
    case DataModelIds::SETTINGS_TEMP: return "SETTINGS_TEMP";
    }
    return "UNKNOWN!";
}

CKString SettingsInstanceId::GetDebugDisplayString(DataModelIds::SettingsEnum settings)
{
    return CKString(GetDebugDisplayName(settings));
}
