#pragma once
// IConstraintsIntegratorMkII: how data sources hand constraint rules to the
// constraint engine while they integrate (the engine implements it; the XML
// constraint reader and the context-based restrictions use it too).
//
// Definitions offered after the engine has initialised are ignored. A
// removal cancels, at initialisation, the first equal definition that is
// not an XML constraint.

#include <cstddef>
#include <cstdint>

#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/SharedPtr.h"

class ConstraintMkIIDefinition;

// One definition of a batch: a removal when `removal` is set.
struct ConstraintDefinitionHandOver {
    SharedPtr<ConstraintMkIIDefinition> definition;
    bool removal = false;
};

class IConstraintsIntegratorMkII {
public:
    virtual ~IConstraintsIntegratorMkII() = default;
    virtual void AddConstraintDefinition(const SharedPtr<ConstraintMkIIDefinition>& definition) = 0;
    virtual void AddConstraintRemoval(const SharedPtr<ConstraintMkIIDefinition>& definition) = 0;
    // Takes a batch in its order, as AddConstraintRemoval and
    // AddConstraintDefinition would take its definitions one by one. The
    // batch's pointers may be moved from.
    virtual void AddConstraintDefinitions(ConstraintDefinitionHandOver* batch, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            if (batch[i].removal)
                AddConstraintRemoval(batch[i].definition);
            else
                AddConstraintDefinition(batch[i].definition);
        }
    }
    // Takes a copy (ConstraintMkIIDefinition::CopyForAnotherEngine) of each
    // pattern, in order, as AddConstraintDefinitions would take a batch of
    // the copies; the patterns are only read. Should making a copy fail, the
    // copies made before it are taken.
    virtual void AddConstraintDefinitionCopies(const ConstraintDefinitionHandOver* patterns, size_t count);
    // Keyed by the setting's attribute-id kind; the first setting of a kind stays.
    virtual void RegisterSetting(const SharedPtr<SettingIdWithContext>& setting) = 0;
};
