#include "toolbox/env/ProductStringLoader.h"

#include <atomic>

#include "toolbox/env/TextResourceLoader.h"

namespace {
std::atomic<ProductStringLoader::DisplayTextProvider> g_provider{nullptr};
}

ProductStringLoader::~ProductStringLoader() = default;

CKString ProductStringLoader::LoadStringW(uint32_t id) const { return TextResourceLoader::LoadStringW(id); }

CKString ProductStringLoader::GetStringForValue(int32_t valueEnum) const {
    const auto found = m_oValueStrings.find(valueEnum);
    if (found != m_oValueStrings.end())
        return found->second;
    if (DisplayTextProvider provider = g_provider.load())
        return provider(DISPLAY_TEXT_VALUE, valueEnum);
    return CKString();
}

CKString ProductStringLoader::GetStringForFeature(int32_t featureEnum) const {
    if (DisplayTextProvider provider = g_provider.load())
        return provider(DISPLAY_TEXT_FEATURE, featureEnum);
    return CKString();
}

void ProductStringLoader::SetStringForValue(int32_t valueEnum, const CKString& text) { m_oValueStrings[valueEnum] = text; }

void ProductStringLoader::SetDisplayTextProvider(DisplayTextProvider provider) noexcept { g_provider.store(provider); }
