/*
 * Looks up a printer's identity for the family's product tests, turning null product data into an
 * empty CKString instead of a dereference.
 */
#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

#include "toolbox/env/ProductData.h"

namespace HalvorineRules {

CKString ProductUniqueId(const ProductData* productData)
{
    return productData ? productData->GetPrinterProductUniqueId() : CKString();
}

CKString ModelName(const ProductData* productData)
{
    return productData ? productData->GetModelName() : CKString();
}

} // namespace HalvorineRules
