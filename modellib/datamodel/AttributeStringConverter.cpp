#include "modellib/datamodel/AttributeStringConverter.h"

#include "toolbox/core/Number.h"

namespace {

bool IsDecimalDigits(const CKString& piece) noexcept
{
    if (piece.IsEmpty())
        return false;
    for (char16_t c : piece.View())
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

} // namespace

bool AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(const CKString& text,
                                                                             FeatureIdWithContext& out)
{
    out.Clear();
    for (const CKString& piece : text.Tokenize(u'/')) {
        if (!piece.IsEmpty() && FeatureId::DoesFeatureIdExist(piece)) {
            out.PushFeature(FeatureId(piece));
        } else if (IsDecimalDigits(piece)) {
            const int32_t index = Number(piece).GetIntValue(Number::kdRoundHalfAwayFromZero);
            out.PushListOfValuesItemId(ListOfValuesItemId(static_cast<uint32_t>(index)));
        } else {
            out.Clear();
            return false;
        }
    }
    return true;
}

bool AttributeStringConverter::IsHelperAttribute(const CKString& name)
{
    const int lastDot = name.ReverseFind(u'.');
    if (lastDot < 1)
        return false;
    const CKString suffix = name.Mid(lastDot + 1);
    return suffix == u"helper" || suffix == u"alias";
}

CKString AttributeStringConverter::ExpandAliases(const CKString&)
{
    return CKString(u"sides");
}
