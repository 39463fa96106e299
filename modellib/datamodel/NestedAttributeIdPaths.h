#pragma once
// The walks of a NestedAttributeId into a settings tree: find (or create)
// the list value that holds a nested setting, and find or create the
// setting's own attribute there. Each step taken is recorded in a path
// record (the attribute's id, shared with the attribute, and whether the
// walk created it).
//
// A setting without a parent lives directly in the top list value; a setting
// nested under a parent lives in the list value of the parent's attribute,
// which is created as a list of values when it is missing. Creation inside
// an unspecified list value does not count as creation (the created flags
// stay clear), because nothing specified was added.

#include <vector>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/NestedAttributeId.h"
#include "toolbox/core/SharedPtr.h"

struct NestedAttributePathRecord {
    SharedPtr<AttributeId, AttributeIdCompare> m_pAttributeId;
    bool m_bCreated = false;
};

class NestedAttributeIdPaths {
public:
    using ItemIdPtr = SharedPtr<ListOfValuesItemId>;

    // The list value that holds the nested setting: the top list value for a
    // setting without a parent (and when lookUp is false and item is empty);
    // else the list value of the parent's attribute in the top list value,
    // created as a list of values when create is set (null when it is
    // missing and create is clear). created and parentRecord are reset
    // first; unspecified is set (never cleared) when the top list value is
    // not specified. A parent attribute that holds no list value:
    // ExceptionAttributeValueTypeMismatch.
    static ListValue* FindOrCreateParentListValue(const NestedAttributeId& nested, ListValue& top,
                                                  const ItemIdPtr& item, bool lookUp, bool create, bool& created,
                                                  NestedAttributePathRecord& parentRecord, bool& unspecified);
    static ListValue* FindParentListValue(const NestedAttributeId& nested, ListValue& top, const ItemIdPtr& item,
                                          bool lookUp, bool& created, NestedAttributePathRecord& parentRecord,
                                          bool& unspecified)
    {
        return FindOrCreateParentListValue(nested, top, item, lookUp, false, created, parentRecord, unspecified);
    }

    // The attribute of the nested setting, created with a default value of
    // the syntax when missing. Appends the parent's record (when the walk
    // made one) and, for a new attribute, its own record to path; item is
    // consumed when it resolves the setting's own item id; listOfValues is
    // set when a new attribute went into a list of values.
    static Attribute* GetOrCreateAttribute(const NestedAttributeId& nested, ListValue& top, ItemIdPtr& item,
                                           AttributeValueKinds::AttributeValueEnum syntax, bool& created,
                                           std::vector<NestedAttributePathRecord>& path, bool& listOfValues,
                                           bool& unspecified);
};
