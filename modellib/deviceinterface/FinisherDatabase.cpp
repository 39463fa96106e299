#include "modellib/deviceinterface/FinisherDatabase.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueDictionary.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/MicrosoftXmlParser.h"

using namespace DataModelIds;

namespace {

bool InRange(tagValueEnum value, int first, int last)
{
    return value >= first && value <= last;
}

// The value of that name among the feature's values; false for a name the
// vocabulary does not hold.
bool LookUpValue(tagFeatureEnum feature, const CKString& name, tagValueEnum& value)
{
    const ValueDictionaryEntry* entry = ValueId::GetValueDictionaryInstance().FindEntryByName(feature, name.View());
    if (entry == nullptr)
        return false;
    value = entry->GetValueEnum();
    return true;
}


// The document is read straight from the parser's tree: names compared in
// UTF-8 as they stand, text converted only where a value is looked up.

// An element of that name (no prefix).
bool IsElement(const xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && (node->ns == nullptr || node->ns->prefix == nullptr) &&
           std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The text of every text and CDATA node below the element, in document
// order, unchanged.
std::string TextOf(const xmlNode* element)
{
    std::string text;
    xmlChar* content = xmlNodeGetContent(element);
    if (content != nullptr) {
        text = reinterpret_cast<const char*>(content);
        xmlFree(content);
    }
    return text;
}

// The finishing values by name, looked up once per name of a document (a
// few dozen names recur across its units); unknown names map to none.
class FinishingNames {
public:
    bool Find(const std::string& name, tagValueEnum& value)
    {
        const auto it = m_known.find(name);
        if (it != m_known.end()) {
            value = it->second;
            return it->second != VALUE_ANY;
        }
        const bool found = LookUpValue(FEATURE_FINISHINGS, CKString::FromUtf8(name), value);
        m_known.emplace(name, found ? value : VALUE_ANY);
        return found;
    }

private:
    std::unordered_map<std::string, tagValueEnum> m_known;
};

// The children of one unit element that the database reads.
struct UnitParts {
    const xmlNode* name = nullptr;
    const xmlNode* finishings = nullptr;
    bool finishingTemplate = false;
};

UnitParts ReadUnit(const xmlNode* unit)
{
    UnitParts parts;
    for (const xmlNode* child = unit->children; child != nullptr; child = child->next) {
        if (IsElement(child, "name")) {
            if (parts.name == nullptr)
                parts.name = child;
        } else if (IsElement(child, "finishings")) {
            if (parts.finishings == nullptr)
                parts.finishings = child;
        } else if (IsElement(child, "finishing-template")) {
            parts.finishingTemplate = true;
        }
    }
    return parts;
}

// Calls f with the value of every "value" child of the unit's "finishings"
// that names a finishing.
template <class F>
void ForEachFinishing(const xmlNode* finishings, FinishingNames& names, F&& f)
{
    if (finishings == nullptr)
        return;
    for (const xmlNode* child = finishings->children; child != nullptr; child = child->next) {
        tagValueEnum value;
        if (IsElement(child, "value") && names.Find(TextOf(child), value))
            f(value);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// FinisherDBEntry
// ---------------------------------------------------------------------------

void FinisherDBEntry::addFinishingValue(tagValueEnum value)
{
    m_vValues.push_back(value);
    const auto set = [this](SupportFlag flag) { m_bFlags[flag] = true; };
    if (InRange(value, 6254, 6261) || value == 6285 || InRange(value, 6291, 6298))
        set(eStaple);
    if (InRange(value, 6254, 6257))
        set(e1Staple);
    if (InRange(value, 6258, 6261))
        set(e2Staple);
    if (InRange(value, 6291, 6294))
        set(e4Staple);
    if (InRange(value, 6262, 6265))
        set(eCenterStaple);
    if (InRange(value, 6295, 6298))
        set(eMultipleStaple);
    if (InRange(value, 6270, 6272) || value == 6299)
        set(ePunch);
    if (InRange(value, 6287, 6290))
        set(eCoilPunch);
    if (InRange(value, 6279, 6284))
        set(eFold);
    if (InRange(value, 6277, 6278))
        set(eBooklet);
    if (value == 6252)
        set(eBookletMaker);
    if (InRange(value, 6275, 6276))
        set(eBind);
    if (InRange(value, 6273, 6274))
        set(eZFold);
}

bool FinisherDBEntry::doesSupportValue(tagValueEnum value) const
{
    return std::find(m_vValues.begin(), m_vValues.end(), value) != m_vValues.end();
}

void FinisherDBEntry::getSupportedStaplingValues(std::vector<tagValueEnum>& values) const
{
    for (tagValueEnum value : m_vValues)
        if (isStaplingValue(value))
            values.push_back(value);
}

bool FinisherDBEntry::isStaplingValue(tagValueEnum value)
{
    return InRange(value, 6254, 6265) || value == 6285 || InRange(value, 6291, 6298);
}

// ---------------------------------------------------------------------------
// FinisherDBPunchEntry
// ---------------------------------------------------------------------------

bool FinisherDBPunchEntry::doesSupportValue(tagValueEnum value) const
{
    return std::find(m_vValues.begin(), m_vValues.end(), value) != m_vValues.end();
}

bool FinisherDBPunchEntry::doesSupportPunchOn() const
{
    return doesSupportValue(static_cast<tagValueEnum>(6299));
}

// ---------------------------------------------------------------------------
// FinisherDatabase
// ---------------------------------------------------------------------------

bool FinisherDatabase::initialize(ProductData* productData)
{
    ByteBuffer file;
    if (productData != nullptr && productData->LoadFile(ProductData::eInfoFdb, file) && !file.empty())
        return ParseandBuildFinisherDBEntries(file);
    const char* builtIn = GetBuiltInDocument();
    return ParseandBuildFinisherDBEntries(builtIn, std::strlen(builtIn));
}

const FinisherDBEntry* FinisherDatabase::getFinisher(tagValueEnum unit) const
{
    const auto it = m_finishers.find(unit);
    return it == m_finishers.end() ? nullptr : it->second.get();
}

const FinisherDBPunchEntry* FinisherDatabase::getPuncher(tagValueEnum unit) const
{
    const auto it = m_punchers.find(unit);
    return it == m_punchers.end() ? nullptr : it->second.get();
}

bool FinisherDatabase::ParseandBuildFinisherDBEntries(const ByteBuffer& document)
{
    return ParseandBuildFinisherDBEntries(document.data(), document.size());
}

bool FinisherDatabase::ParseandBuildFinisherDBEntries(const void* bytes, size_t length)
{
    try {
        MicrosoftXmlParser parser(CKString(u"Don't know"), false);
        if (length == 0 || !parser.parse(bytes, length))
            return false;
        const std::unique_ptr<XmlDomDocument> document = parser.getDocument();
        const XmlDomElement root = document->getDocumentElement();
        if (!root.isValid())
            return false;
        buildFinisherDBEntries(root);
        return true;
    } catch (const KovraException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void FinisherDatabase::buildFinisherDBEntries(const XmlDomElement& documentElement)
{
    FinishingNames names;
    const xmlNode* root = documentElement.GetRawNode();
    for (const xmlNode* unit = root != nullptr ? root->children : nullptr; unit != nullptr; unit = unit->next) {
        const bool output = IsElement(unit, "installable-output-delivery-unit-actual");
        if (!output && !IsElement(unit, "installable-hole-punch-unit-actual"))
            continue;
        const UnitParts parts = ReadUnit(unit);
        tagValueEnum value;
        if (parts.name == nullptr ||
            !LookUpValue(output ? FEATURE_INSTALLABLE_OUTPUT_DELIVERY_UNIT_ACTUAL
                                : FEATURE_INSTALLABLE_HOLE_PUNCH_UNIT_ACTUAL,
                         CKString::FromUtf8(TextOf(parts.name)), value))
            continue;
        if (output) {
            auto entry = std::make_unique<FinisherDBEntry>(value);
            ForEachFinishing(parts.finishings, names, [&](tagValueEnum f) { entry->addFinishingValue(f); });
            if (parts.finishingTemplate)
                entry->setSupportForCustomFinishing();
            m_finishers.emplace(value, std::move(entry));
        } else {
            auto entry = std::make_unique<FinisherDBPunchEntry>(value);
            ForEachFinishing(parts.finishings, names, [&](tagValueEnum f) { entry->addFinishingValue(f); });
            m_punchers.emplace(value, std::move(entry));
        }
    }
}
