#pragma once
// IConstraintsIntegratorMkII: how data sources hand constraint rules to the
// constraint engine while they integrate (the engine implements it; the XML
// constraint reader and the context-based restrictions use it too).
//
// Definitions offered after the engine has initialised are ignored. A
// removal cancels, at initialisation, the first equal definition that is
// not an XML constraint.

#include <cstdint>

#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintMkIIDefinition;

class IConstraintsIntegratorMkII {
public:
    virtual ~IConstraintsIntegratorMkII() = default;
    virtual void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) = 0;
    virtual void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& definition) = 0;
    // Keyed by the setting's attribute-id kind; the first setting of a kind stays.
    virtual void RegisterSetting(const SharedPtr<SettingIdWithContext>& setting) = 0;
};
