#pragma once
// Small helpers shared by the feature handlers the handler controller and
// the manager create: feature paths by number, the support test of a path,
// and positional substitution in texts.
//
// THREADING: the thread that owns the data model.

#include <initializer_list>
#include <vector>

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "toolbox/core/CKString.h"

namespace HandlerSupport {

inline DataModelIds::tagFeatureEnum Feature(int number) { return static_cast<DataModelIds::tagFeatureEnum>(number); }
inline DataModelIds::tagValueEnum Value(int number) { return static_cast<DataModelIds::tagValueEnum>(number); }

// The path of the features, outer first (the root for none).
inline FeatureIdWithContext PathOf(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int f : features)
        path.PushFeature(FeatureId(Feature(f)));
    return path;
}

// Whether a path is supported: each of its features is supported in the
// path before it, asked level by level from the root without the support
// cache (the support test of a path directly below the root answers true
// for every feature, and would leave that answer in the cache).
inline bool IsPathSupported(const ICapabilitiesIntegrator& caps, const FeatureIdWithContext& path)
{
    if (path.IsFeatJob())
        return true;
    std::vector<FeatureIdWithContext> components;
    path.GetComponents(components);
    FeatureIdWithContext parent;
    for (const FeatureIdWithContext& component : components) {
        const FeatureId& feature = component.GetFeatureId();
        if (!caps.IsFeatureSupportedInParent(parent, feature, false, false))
            return false;
        parent = FeatureIdWithContext(parent, feature);
    }
    return true;
}

// The text with "%1" ... "%9" replaced by the arguments, and also each
// "%s", "%d", "%ld", "%u" in turn by the next argument; "%%" is "%". Any
// other "%" stays as it is. No printf-style formatting takes place, so the
// text may come from outside.
inline CKString SubstituteArguments(const CKString& text, const std::vector<CKString>& arguments)
{
    std::u16string out;
    const std::u16string in(text.c_str());
    size_t next = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c != u'%' || i + 1 >= in.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t d = in[i + 1];
        if (d == u'%') {
            out.push_back(u'%');
            ++i;
        } else if (d >= u'1' && d <= u'9') {
            const size_t index = static_cast<size_t>(d - u'1');
            if (index < arguments.size())
                out += arguments[index].c_str();
            ++i;
        } else if (d == u's' || d == u'd' || d == u'u') {
            if (next < arguments.size())
                out += arguments[next].c_str();
            ++next;
            ++i;
        } else if (d == u'l' && i + 2 < in.size() && (in[i + 2] == u'd' || in[i + 2] == u'u')) {
            if (next < arguments.size())
                out += arguments[next].c_str();
            ++next;
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return CKString(out.c_str());
}

}  // namespace HandlerSupport
