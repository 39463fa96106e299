#pragma once
// ProductStringLoader: the product's texts: string resources by id, and the
// display texts of data-model values and features.
//
// String resources come from the string table of the stand-ins. Display
// texts of values and features: a text set for this loader
// (SetStringForValue) first, then the provider the data model registers
// (SetDisplayTextProvider: the vocabulary's display names), else empty.

#include <cstdint>
#include <map>

#include "toolbox/core/CKString.h"

class ProductData;

class ProductStringLoader {
public:
    enum DisplayTextKind { DISPLAY_TEXT_VALUE = 0, DISPLAY_TEXT_FEATURE = 1 };
    using DisplayTextProvider = CKString (*)(DisplayTextKind kind, int32_t number);

    explicit ProductStringLoader(ProductData* productData = nullptr) : m_pProductData(productData) {}
    virtual ~ProductStringLoader();

    ProductData* GetProductDataPointer() const noexcept { return m_pProductData; }
    void SetProductDataPointer(ProductData* productData) noexcept { m_pProductData = productData; }

    CKString LoadStringW(uint32_t id) const;
    CKString GetStringForValue(int32_t valueEnum) const;
    CKString GetStringForFeature(int32_t featureEnum) const;
    void SetStringForValue(int32_t valueEnum, const CKString& text);

    static void SetDisplayTextProvider(DisplayTextProvider provider) noexcept;

private:
    ProductData* m_pProductData;
    std::map<int32_t, CKString> m_oValueStrings;
};
