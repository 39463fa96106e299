#pragma once
// AttributeTranslator: the base of the translators that move settings
// between a Settings instance and another form.
//
// INTERIM: the two enumerations that the settings store passes to the
// settings importer, until the translator framework is built.

#include <cstdint>

class AttributeTranslator {
public:
    // Where imported data comes from.
    enum SourceOfTranslatorDataEnum : int32_t {
        E_INTERNAL_DATA_CURRENT_VERSION = 5,
        E_EXTERNAL_DATA_MAY_BE_OLD_VERSION = 6,
    };
    // How a destination list of values takes the imported items.
    enum ImportListOfValuesActionEnum : int32_t {
        E_ACTION_REPLACE = 1,
        E_ACTION_ADD = 2,
        E_ACTION_MERGE = 3,
    };
};
