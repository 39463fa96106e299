#include "modellib/datamodel/AttributeValueFactory.h"

#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "toolbox/core/KovraException.h"

std::unique_ptr<AttributeValue> AttributeValueFactory::CreateAttributeValue(AttributeValueKinds::AttributeValueEnum kind)
{
    std::unique_ptr<AttributeValue> value;
    switch (kind) {
    case AttributeValueKinds::AVTE_OPTION: value = std::make_unique<OptionValue>(); break;
    case AttributeValueKinds::AVTE_INTEGER: value = std::make_unique<IntegerValue>(); break;
    case AttributeValueKinds::AVTE_DIMENSION: value = std::make_unique<DimensionValue>(); break;
    case AttributeValueKinds::AVTE_STRING: value = std::make_unique<StringValue>(); break;
    case AttributeValueKinds::AVTE_BOOLEAN: value = std::make_unique<BooleanValue>(); break;
    case AttributeValueKinds::AVTE_RANGEOFINTEGER: value = std::make_unique<RangeOfIntegerValue>(); break;
    case AttributeValueKinds::AVTE_RANGEOFDIMENSION: value = std::make_unique<RangeOfDimensionValue>(); break;
    case AttributeValueKinds::AVTE_PAGESIZE: value = std::make_unique<PageSizeValue>(); break;
    case AttributeValueKinds::AVTE_RESOLUTION: value = std::make_unique<ResolutionValue>(); break;
    case AttributeValueKinds::AVTE_LISTOFVALUES: value = std::make_unique<ListOfValues>(); break;
    case AttributeValueKinds::AVTE_LISTOFATTRIBUTES: value = std::make_unique<ListOfAttributes>(); break;
    case AttributeValueKinds::AVTE_BYTES: value = std::make_unique<BytesValue>(); break;
    case AttributeValueKinds::AVTE_DATETIME: value = std::make_unique<DateTimeValue>(); break;
    default: KOVRA_THROW(ExceptionUnhandledSyntax, "");
    }
    return value;
}
