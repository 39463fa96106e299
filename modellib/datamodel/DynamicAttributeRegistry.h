#pragma once
// The process-wide numbering of features and values made at run time.
//
// Dictionaries are per thread, but a number means one thing in the whole
// process (numbers are stored in devmodes and saved settings and handed
// between threads). So the name of every run-time feature, and the feature
// and name of every run-time value, is recorded here with its number the
// first time any thread makes it; every later thread that makes the same
// feature or value gets the same number.
//
// Features are numbered under FeatureId::m_soStringMapResource, values under
// ValueId::m_soStringMapResource.

#include <cstdint>

#include "modellib/datamodel/DataModelIds.h"
#include "toolbox/core/CKString.h"

class DynamicAttributeRegistry {
public:
    // The number of the feature of this name. requested 1: the number the
    // name has, or a new one (GenerateUniqueFeatureEnum, private when
    // bPrivate; numbers recorded for other names are passed over). Another
    // requested number: taken when the name has none yet and no other name
    // has that number, or when it is the name's own number. Anything else
    // throws ExceptionDuplicateDictionaryIndexEntry. The result is recorded.
    static DataModelIds::tagFeatureEnum NumberFeature(const CKString& name, DataModelIds::tagFeatureEnum requested,
                                                      bool bPrivate);
    // The same for a value of the feature (requested 5001: generated). A
    // number may serve one name under several features (shared values),
    // never two names.
    static DataModelIds::tagValueEnum NumberValue(DataModelIds::tagFeatureEnum feature, const CKString& name,
                                                  DataModelIds::tagValueEnum requested);
    // Records that a run-time value is also offered by another feature.
    static void RecordValueOfFeature(DataModelIds::tagFeatureEnum feature, const CKString& name,
                                     DataModelIds::tagValueEnum value);

    // The recorded number, or 0.
    static int32_t FindFeatureNumber(const CKString& name);
    static int32_t FindValueNumber(DataModelIds::tagFeatureEnum feature, const CKString& name);
};
