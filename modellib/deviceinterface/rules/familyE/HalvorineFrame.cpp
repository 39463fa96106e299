#include "modellib/deviceinterface/rules/familyE/HalvorineFrame.h"

#include <memory>

#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/ProductData.h"

namespace HalvorineRules {

OuterContext::OuterContext(const char* method, int line)
    : m_lifetime(std::make_unique<BasicConstraintExecutionContext>(
          CECIE_ADD_DI_HALV_CONSTRAINTS, CKString::FromUtf8(kBuilderSource), CKString::FromUtf8(method), line, false,
          KovraUtilities::SafeFormatString(u"")))
{
}

CKString ProductUniqueId(const ProductData* productData)
{
    return productData ? productData->GetPrinterProductUniqueId() : CKString();
}

CKString ModelName(const ProductData* productData)
{
    return productData ? productData->GetModelName() : CKString();
}

} // namespace HalvorineRules
