#pragma once
// Small pieces the device readers share: feature paths by number, values by
// number, and the text tests of device answers.

#include <initializer_list>
#include <string_view>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/ByteBuffer.h"

namespace readers {

// The context of features given by number, outermost first.
inline FeatureIdWithContext FeaturePath(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
    return path;
}

inline ValueId ValueOf(int32_t value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

// The answer's bytes hold the text.
inline bool HasText(const ByteBuffer& bytes, std::string_view text)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).find(text) !=
           std::string_view::npos;
}

}  // namespace readers
