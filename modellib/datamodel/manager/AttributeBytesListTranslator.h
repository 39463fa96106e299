#pragma once
// AttributeBytesListTranslator: moves the settings of one Settings instance
// to and from an attribute-bytes list, through an attribute filter (null:
// every setting).
//
// Every attribute of the settings tree becomes one record: a feature, a
// capability or a list item as the identifier (features and values made at
// run time by name), the value with its specified flag, a collection or a
// list of values as a nested list (kind 1 or 0) of its members in their
// order. Members of a collection are written in identifier order, so equal
// settings give equal bytes.
//
// Import reads the records against the vocabulary before anything reaches
// the settings: a record whose feature, capability or value the vocabulary
// does not know, whose value is not of the kind the setting holds, or that
// sits where no such setting can be (an item outside a list of values, a
// feature inside one), is skipped and reported through the debug facility.
// Names of run-time features and values are looked up, never created, so
// that stored bytes cannot grow the vocabulary. What is left is imported in
// one pass by the settings importer (one report of the changes).
//
// INTERIM: the record layout of the translator framework's attribute-bytes
// translator, with its constructor and entry points, until that framework
// is built.
//
// THREADING: the thread that owns the settings.

#include <memory>

#include "modellib/datamodel/AttributeFilter.h"
#include "modellib/datamodel/AttributeTranslator.h"
#include "toolbox/persist/AttributeBytes.h"

class ListValue;
class Settings;
class SettingIdWithContext;

class AttributeBytesListTranslator {
public:
    AttributeBytesListTranslator(std::unique_ptr<AttributeFilter> filter, Settings& settings);
    ~AttributeBytesListTranslator();
    AttributeBytesListTranslator(const AttributeBytesListTranslator&) = delete;
    AttributeBytesListTranslator& operator=(const AttributeBytesListTranslator&) = delete;

    // The filtered settings as a raw list.
    AttributeBytesRawList ExportSettings() const;
    // Writes the records into the settings (see above). The action decides
    // how a list of values takes the imported items.
    void ImportSettings(const AttributeBytesList& list, AttributeTranslator::SourceOfTranslatorDataEnum source,
                        AttributeTranslator::ImportListOfValuesActionEnum action);

    Settings& GetSettings() noexcept { return m_rSettings; }

private:
    void ExportList(const ListValue& list, const SettingIdWithContext& path, AttributeBytesRawList& out) const;
    std::unique_ptr<AttributeBytesValue> ExportValue(const class AttributeValue& value,
                                                     const SettingIdWithContext& path) const;
    void ImportList(const AttributeBytesList& records, ListValue& destination, const SettingIdWithContext& path) const;

    std::unique_ptr<AttributeFilter> m_pFilter;
    Settings& m_rSettings;
};
