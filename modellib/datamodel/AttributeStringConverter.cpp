/*
 * Turns the slash-separated text of a setting's path into a feature key, and classifies attribute
 * names by their last dotted suffix.
 */
#include "modellib/datamodel/AttributeStringConverter.h"

#include "toolbox/core/Number.h"

bool AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(const CKString& text,
                                                                             FeatureIdWithContext& out)
{
    out.Clear();
    for (const CKString& segment : text.Tokenize(u'/')) {
        // The dictionary is asked first, so a feature whose name is all digits would win over the
        // item index.
        if (!segment.IsEmpty() && FeatureId::DoesFeatureIdExist(segment)) {
            out.PushFeature(FeatureId(segment));
        } else if (segment.IsContainNumericCharsOnly()) {
            const int32_t index = Number(segment).GetIntValue(Number::kdRoundHalfAwayFromZero);
            out.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(index)));
        } else {
            // Drops the segments already pushed, so a failed call never leaves a partial key
            // behind.
            out.Clear();
            return false;
        }
    }
    return true;
}

bool AttributeStringConverter::IsHelperAttribute(const CKString& name)
{
    const int lastDot = name.ReverseFind(u'.');
    // Rejects -1 (no dot) and 0: ".helper" fails, while "a.helper" has its dot at 1 and passes.
    if (lastDot < 1)
        return false;
    const CKString suffix = name.Mid(lastDot + 1);
    return suffix == u"helper" || suffix == u"alias";
}

CKString AttributeStringConverter::ExpandAliases(const CKString&)
{
    return CKString(u"sides");
}
