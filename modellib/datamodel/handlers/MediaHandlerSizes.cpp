// The media handler's size operations: custom sizes checked against the
// device and snapped onto its limits, dimensions clamped into their
// ranges, default custom-size names and units, sizes in range, automatic
// scaling from the application's page size to the output page size, and
// a size option brought into line with the width and length beside it.

#include <algorithm>

#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/handlers/MediaHandlerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/MulDiv.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;
using namespace media_handler;

namespace {

// Shared by the conversions and by Equivalent, so that both sides of a comparison are rounded by
// the same rule.
constexpr double kRounding = 0.499999;

int32_t HundredthsOfAnInch(const Dimension& d)
{
    return d.GetValue(Dimension::UNITS_100THS_OF_INCHES).GetIntValue(kRounding);
}
int32_t ThousandthsOfAMillimetre(const Dimension& d)
{
    return d.GetValue(Dimension::UNITS_1000THS_OF_MMS).GetIntValue(kRounding);
}
// Compares in tenths of an inch, which is coarser than the hundredths used for the range tests.
// That makes it a tolerance at the limits: 13.02 and 13.00 inches differ as 1302 and 1300
// hundredths, but both come to 130 tenths.
bool Equivalent(const Dimension& a, const Dimension& b)
{
    return Dimension::IsEquivalent(a, b, Dimension::UNITS_10THS_OF_INCHES, 0, kRounding);
}

// d moved onto [low, high] (Dimension's own ordering).
Dimension Snapped(const Dimension& d, const Dimension& low, const Dimension& high)
{
    if (d < low)
        return low;
    if (d > high)
        return high;
    return d;
}

}  // namespace

// An entry flagged for deletion does not block its name, so the name can be used again. Without a
// dictionary no name counts as taken.
bool MediaHandler::DoesCustomSizeNameAlreadyExist(const CKString& name)
{
    PageSizeDictionary* dictionary = Dictionary();
    if (!dictionary)
        return false;
    // A value made just for the question could not be in the dictionary:
    // look the name up without making one.
    const FeatureId sizeOption(F(kSizeOption));
    const CKString valueName = PageSizeDictionary::CreateCustomSizeValueString(name);
    if (!ValueId::DoesValueIdExist(sizeOption, valueName))
        return false;
    const ValueId value(sizeOption, valueName);
    if (!dictionary->Exists(value))
        return false;
    return !dictionary->GetPageSizeEntryRef(value).IsFlaggedForDeletion();
}

// More than a query: when the answer is true, a width or length slightly outside its limits is
// also written back as the limit itself. When the answer is false, the features are left
// untouched. A dimension that cannot be read, or a range the device does not give, makes the size
// invalid.
bool MediaHandler::IsCustomSizeValid(const FeatureIdWithContext& collection)
{
    if (!m_pFeatureServices)
        return false;
    DimensionFeatureRef widthFeature = m_pFeatureServices->GetDimensionFeature(Under(collection, {kCustomWidth}));
    DimensionFeatureRef lengthFeature = m_pFeatureServices->GetDimensionFeature(Under(collection, {kCustomLength}));
    Dimension width, length;
    if (!widthFeature.GetValue(width) || !lengthFeature.GetValue(length))
        return false;

    Dimension minW, maxW, minL, maxL;
    // The wrap cover has fixed limits, 257 to 330 mm by 364 to 488 mm, and does not need the
    // capabilities. Any other collection takes its limits from the device's media size ranges.
    if (LeafOf(collection) == kWrapCoverCol) {
        minW = Dimension(257000.0, Dimension::UNITS_1000THS_OF_MMS);
        maxW = Dimension(330000.0, Dimension::UNITS_1000THS_OF_MMS);
        minL = Dimension(364000.0, Dimension::UNITS_1000THS_OF_MMS);
        maxL = Dimension(488000.0, Dimension::UNITS_1000THS_OF_MMS);
    } else if (!m_pCapabilities ||
               !m_pCapabilities->GetDimensionRange(Path({kMediaCol, kMediaSize, kX}), minW, maxW) ||
               !m_pCapabilities->GetDimensionRange(Path({kMediaCol, kMediaSize, kY}), minL, maxL)) {
        return false;
    }

    const int32_t w = HundredthsOfAnInch(width), l = HundredthsOfAnInch(length);
    const int32_t minw = HundredthsOfAnInch(minW), maxw = HundredthsOfAnInch(maxW);
    const int32_t minl = HundredthsOfAnInch(minL), maxl = HundredthsOfAnInch(maxL);
    // Writes a dimension only if it differs from what was read, so a size within its limits causes
    // no write at all.
    auto store = [&](const Dimension& newWidth, const Dimension& newLength) {
        if (newWidth != width)
            widthFeature.SetValue(newWidth);
        if (newLength != length)
            lengthFeature.SetValue(newLength);
    };

    // The comparisons are strict, so a value on a limit passes through Equivalent, as does one
    // that lies just beyond it. With a maximum of 13.00 inches, a width of 13.02 is accepted and
    // then stored as 13.00. The upright position is tried first and wins if the size fits both
    // ways.
    if ((minw < w || Equivalent(width, minW)) && (w < maxw || Equivalent(width, maxW)) &&
        (minl < l || Equivalent(length, minL)) && (l < maxl || Equivalent(length, maxL))) {
        store(Snapped(width, minW, maxW), Snapped(length, minL, maxL));
        return true;
    }
    // A quarter turn: the width against the length range and back.
    if ((w <= minl && !Equivalent(width, minL)) || (w >= maxl && !Equivalent(width, maxL)) ||
        (l <= minw && !Equivalent(length, minW)) || (l >= maxw && !Equivalent(length, maxW)))
        return false;
    store(Snapped(width, minL, maxL), Snapped(length, minW, maxW));
    return true;
}

// The same path names both the feature and its range. If the value or the range cannot be had, the
// feature is left alone.
void MediaHandler::NormalizeDimensionFeatureIfOutOfRange(const FeatureIdWithContext& dimensionFeature)
{
    if (!m_pFeatureServices || !m_pCapabilities)
        return;
    DimensionFeatureRef feature = m_pFeatureServices->GetDimensionFeature(dimensionFeature);
    Dimension value, low, high;
    if (!feature.GetValue(value) || !m_pCapabilities->GetDimensionRange(dimensionFeature, low, high))
        return;
    int32_t v = ThousandthsOfAMillimetre(value);
    // The lower limit is applied first and the upper one last, so the result never exceeds the
    // upper limit. With a range of 100000 to 300000, a value of 95000 becomes 100000.
    v = std::max(v, ThousandthsOfAMillimetre(low));
    v = std::min(v, ThousandthsOfAMillimetre(high));
    // Written even if the value was in range, so the feature ends up in whole thousandths of a
    // millimetre in any case.
    feature.SetValue(Dimension(static_cast<double>(v), Dimension::UNITS_1000THS_OF_MMS));
}

void MediaHandler::DefaultCustomSizeUnitsChanged(const ValueId& units)
{
    PageSizeDictionary* dictionary = Dictionary();
    if (!dictionary)
        return;
    // The dictionary must switch first: the custom-size entry is read from it afterwards, and its
    // width, length and units are what both blocks below pass on.
    dictionary->DefaultCustomSizeUnitsChanged(units);
    const PageSizeDictionaryEntry entry = dictionary->GetPageSizeEntryRef(ValueId(V(kCustomSize)));
    // The default settings and the current features are updated independently; if one of the two
    // is absent, the other still gets the new values.
    if (m_pIntegrator) {
        ListOfFeaturesRef defaults = m_pIntegrator->GetDefaultSettings();
        defaults.GetDimensionFeature(Path({kCustomWidth})).SetValue(entry.GetWidth());
        defaults.GetDimensionFeature(Path({kCustomLength})).SetValue(entry.GetLength());
        defaults.GetOptionFeature(Path({kCustomUnits})).SetValue(entry.GetDisplayUnits(), true, false);
    }
    if (m_pFeatureServices) {
        ScopedMassSet massSet(*m_pFeatureServices);
        m_pFeatureServices->GetDimensionFeature(Path({kCustomWidth})).SetValue(entry.GetWidth());
        m_pFeatureServices->GetDimensionFeature(Path({kCustomLength})).SetValue(entry.GetLength());
        m_pFeatureServices->GetOptionFeature(Path({kCustomUnits})).SetValue(entry.GetDisplayUnits(), true, false);
        massSet.End();
    }
}

CKString MediaHandler::GetDefaultCustomPaperSizeName()
{
    // The stem is resource text: the number is appended here, the text is
    // never used as a format.
    const CKString stem = m_pLoader->LoadStringW(713);
    PageSizeDictionary* dictionary = Dictionary();
    std::vector<CKString> taken;
    if (dictionary)
        for (const PageSizeDictionaryEntry* entry : dictionary->GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_CUSTOM))
            if (entry && !entry->IsFlaggedForDeletion())
                taken.push_back(entry->GetOverrideDisplayString());
    // Takes the lowest free number, so gaps are filled: with 1 and 3 in use the result ends in 2.
    // The loop ends after at most one more try than there are names in the list. Entries flagged
    // for deletion are not in that list, which matches DoesCustomSizeNameAlreadyExist.
    for (unsigned n = 1;; ++n) {
        const CKString candidate = stem + CKString(u" ") + CKString::FromUtf8(std::to_string(n));
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end())
            return candidate;
    }
}

// Only asks and never adjusts, and unlike IsCustomSizeValid it has no tolerance at the limits
// beyond the rounding to hundredths of an inch.
bool MediaHandler::IsMediaSizeInRange(const ValueId& pageSize)
{
    // Neither value stands for one particular size, so there is nothing to measure and no reason
    // to refuse it.
    if (IsValue(pageSize, kUnspecified) || IsValue(pageSize, kMixedSizes))
        return true;
    const PageSize size = GetPageSize(pageSize);
    if (!size.HasEntry() || !m_pCapabilities)
        return false;
    // A standard or envelope size that the device lists is accepted without measuring. One that is
    // not listed is not refused yet; it goes on to the range test like any other type.
    if (size.GetType() == PAGE_SIZE_TYPE_KOVRA_ENVELOPE || size.GetType() == PAGE_SIZE_TYPE_KOVRA_STANDARD) {
        std::vector<ValueId> supported;
        m_pCapabilities->GetOptions(Path({kMediaCol, kSizeOption}), supported);
        if (std::find(supported.begin(), supported.end(), pageSize) != supported.end())
            return true;
    }
    Dimension minX, maxX, minY, maxY;
    if (!m_pCapabilities->GetDimensionRange(Path({kMediaCol, kMediaSize, kX}), minX, maxX) ||
        !m_pCapabilities->GetDimensionRange(Path({kMediaCol, kMediaSize, kY}), minY, maxY))
        return false;
    const int32_t w = HundredthsOfAnInch(size.GetWidth()), l = HundredthsOfAnInch(size.GetLength());
    const int32_t minx = HundredthsOfAnInch(minX), maxx = HundredthsOfAnInch(maxX);
    const int32_t miny = HundredthsOfAnInch(minY), maxy = HundredthsOfAnInch(maxY);
    // The limits are inclusive and either orientation will do. With ranges of 400 to 1300 and 550
    // to 1900, a size of 1700 by 1100 fails upright but passes when turned.
    return (minx <= w && w <= maxx && miny <= l && l <= maxy) || (miny <= w && w <= maxy && minx <= l && l <= maxx);
}

// Gives the percentage at which the application's page fits the output page. The answer is 100,
// meaning no scaling, whenever the two sizes cannot be compared.
int MediaHandler::CalculateAutoScale() const
{
    PageSizeDictionary* dictionary = Dictionary();
    if (!m_pFeatureServices || !dictionary)
        return 100;
    const ValueId output =
        m_pFeatureServices->GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).GetValue();
    const ValueId application =
        m_pFeatureServices->GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).GetValue();
    if (IsValue(output, kMixedSizes) || IsValue(output, kUnspecified) || IsValue(application, kMixedSizes))
        return 100;
    const PageSizeDictionaryEntry o = dictionary->GetPageSizeEntryRef(output);
    const PageSizeDictionaryEntry a = dictionary->GetPageSizeEntryRef(application);
    const int32_t wa = ThousandthsOfAMillimetre(a.GetWidth()), la = ThousandthsOfAMillimetre(a.GetLength());
    // A zero dimension would make the platform's MulDiv answer -1.
    if (wa == 0 || la == 0)
        return 100;
    // Widths and lengths are scaled separately. From Letter (215900 by 279400) to A4 (210000 by
    // 297000), MulDiv rounds to 97 for the width and 106 for the length.
    const int32_t byWidth = MulDiv(ThousandthsOfAMillimetre(o.GetWidth()), 100, wa);
    const int32_t byLength = MulDiv(ThousandthsOfAMillimetre(o.GetLength()), 100, la);
    // MulDiv also answers -1 when the result overflows, and that must not be passed on as a scale.
    if (byWidth < 0 || byLength < 0)
        return 100;
    // The smaller ratio is the one at which both directions fit; in the Letter to A4 case that is
    // 97, since 106 would be too wide.
    return std::min(byWidth, byLength);
}

// The path that changed is not needed, because the scale is worked out afresh from fixed paths. It
// is written only while automatic scaling is selected, so a scale chosen in another way is not
// overwritten.
void MediaHandler::UpdateScaleToValue(const FeatureIdWithContext&)
{
    if (!m_pFeatureServices)
        return;
    if (!IsValue(m_pFeatureServices->GetOptionFeature(Path({kFitForceToPage})).GetValue(), kAutoScale))
        return;
    // Both sizes must be concrete. Returning here keeps the present scale, where
    // CalculateAutoScale could fall back on 100 and overwrite it.
    for (int collection : {kEffectiveCol, kApplicationCol}) {
        const ValueId size =
            m_pFeatureServices->GetOptionFeature(Path({collection, kMediaCol, kSizeOption})).GetValue();
        if (IsValue(size, kUnspecified) || IsValue(size, kMixedSizes))
            return;
    }
    m_pFeatureServices->GetIntegerFeature(Path({kScalingFitTo})).SetValue(CalculateAutoScale());
}

void MediaHandler::ResetOutputSizeToMatchApplicationSize()
{
    if (!m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    // The default of the application size is used, not its current value, so the application size
    // is itself reset along with the output size.
    const ValueId size = services.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).GetDefaultValue();
    services.GetOptionFeature(Path({kApplicationCol, kMediaCol, kSizeOption})).SetValue(size, true, false);
    services.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(size, true, false);
    services.GetOptionFeature(Path({kHonorOutputSize})).SetValue(ValueId(V(kHonorFalse)), true, false);
    massSet.End();
}

// Settles which side leads, the size option or the width and length beside it, looks for one
// dictionary size that fits, and writes that size to both sides. If none is found, the side that
// can no longer be vouched for is made unspecified. A null changed path is treated as a change of
// the dimensions.
void MediaHandler::ProcessPageSizeChange(const FeatureIdWithContext* changed, const FeatureIdWithContext* mediaSize,
                                         const FeatureIdWithContext* sizeOption)
{
    if (!m_pFeatureServices || !mediaSize || !sizeOption)
        return;
    FeatureServices& services = *m_pFeatureServices;
    OptionFeatureRef option = services.GetOptionFeature(*sizeOption);
    std::unique_ptr<FeatureRef> collection = services.GetFeature(*mediaSize);
    FeatureIdWithContext xPath(*mediaSize), yPath(*mediaSize);
    xPath.SetFeatureId(FeatureId(F(kMediaSize)));
    yPath.SetFeatureId(FeatureId(F(kMediaSize)));
    xPath.PushFeature(FeatureId(F(kX)));
    yPath.PushFeature(FeatureId(F(kY)));
    DimensionFeatureRef xFeature = services.GetDimensionFeature(xPath);
    DimensionFeatureRef yFeature = services.GetDimensionFeature(yPath);

    ValueId v;
    const bool read = option.GetValue(v, FeatureRef::E_DO_NOT_ASSERT_IF_UNSUPPORTED);
    Dimension width, length;
    // The reads come last in the chain, so width and length hold values only if usable is true.
    // Code that relies on them has to test it first.
    const bool usable = collection && collection->IsSpecified() && xFeature.IsSpecified() && yFeature.IsSpecified() &&
                        xFeature.GetValue(width) && yFeature.GetValue(length);

    std::vector<PageSize> candidates;
    bool goOn = true;
    bool mixed = false;
    // The option leads if it is what changed, or if it holds the custom size, even when a
    // dimension was the trigger.
    bool dimensionsChanged = !(changed && *changed == *sizeOption) && !IsValue(v, kCustomSize);
    // Mixed sizes have no dimensions and skip the search. A value unknown to the dictionary cannot
    // supply any, so the lead passes back to the width and length.
    if (!dimensionsChanged) {
        if (!read)
            goOn = false;
        else if (IsValue(v, kMixedSizes))
            mixed = true;
        else if (Exists(v))
            candidates.push_back(GetPageSize(v));
        else
            dimensionsChanged = true;
    }
    bool applied = false;
    if (!mixed) {
        if (dimensionsChanged && goOn) {
            if (usable)
                candidates = GetPageSizes(width, length, true, true);
            else
                goOn = false;
        }
        // Neither side could supply a size. An option the device requires cannot be left empty and
        // becomes mixed sizes; otherwise it is made unspecified. An option that is already mixed,
        // or that could not be read, is left alone.
        if (!goOn) {
            if (read && !IsValue(v, kMixedSizes)) {
                OwnWrites quiet(*this);
                if (m_pCapabilities && m_pCapabilities->IsFeatureRequired(*sizeOption, false))
                    option.SetValue(ValueId(V(kMixedSizes)), true, false);
                else
                    option.SetIsSpecified(false, false);
            }
        } else {
            // Several sizes can share the same dimensions. The one already selected is preferred,
            // so that the option does not jump to another name for the same paper. A narrowing
            // that leaves nothing is discarded and the longer list is kept.
            if (candidates.size() >= 2 && read) {
                std::vector<PageSize> narrowed;
                for (const PageSize& size : candidates)
                    if (size.GetValueId() == v)
                        narrowed.push_back(size);
                if (!narrowed.empty())
                    candidates = narrowed;
            }
            if (candidates.size() >= 2 && usable) {
                std::vector<PageSize> narrowed;
                for (const PageSize& size : candidates)
                    if (size.GetWidth() == width && size.GetLength() == length)
                        narrowed.push_back(size);
                if (!narrowed.empty())
                    candidates = narrowed;
            }
            // Two or more candidates can come only from the lookup by dimensions, which requires
            // usable, so width and length are known here. The media type then helps to decide, and
            // the list is reduced to one.
            if (candidates.size() >= 2) {
                const ValueId mediaType =
                    services.GetOptionFeature(Under(ParentOf(*sizeOption), {kMediaCol, kMediaType})).GetValue();
                candidates = {GetBestMatchPageSize(width, length, mediaType, false, nullptr)};
            }
            // The best match may come back without an entry. Nothing is applied then, and the step
            // at the end deals with the dimensions.
            if (!candidates.empty() && candidates.front().HasEntry()) {
                PageSize size = candidates.front();
                OwnWrites quiet(*this);
                ScopedMassSet massSet(services);
                option.SetValue(size.GetValueId(), true, false);
                std::vector<ValueId> supported;
                if (m_pCapabilities)
                    m_pCapabilities->GetOptions(Path({kMediaCol, kSizeOption}), supported);
                // The chosen size may be missing from the device's list. A standard or envelope
                // size is then turned into a transient one, and transient sizes are added to the
                // options. A size of another type is written without being added.
                if (m_pCapabilities &&
                    std::find(supported.begin(), supported.end(), size.GetValueId()) == supported.end()) {
                    if (size.GetType() == PAGE_SIZE_TYPE_KOVRA_STANDARD ||
                        size.GetType() == PAGE_SIZE_TYPE_KOVRA_ENVELOPE) {
                        size.SetType(PAGE_SIZE_TYPE_TRANSIENT);
                        size.SetMsId(PageSizeDictionary::GetCustomSizeMsId(size.GetDisplayString()));
                    }
                    if (size.GetType() == PAGE_SIZE_TYPE_TRANSIENT)
                        m_pCapabilities->AddOptionsCapability(Path({kMediaCol, kSizeOption}), {size.GetValueId()},
                                                              false);
                }
                if (collection)
                    collection->SetIsSpecified(true, false);
                // The dimensions are taken from the chosen size and not from what was read, so
                // option, width and length agree exactly afterwards.
                xFeature.SetValue(size.GetWidth());
                yFeature.SetValue(size.GetLength());
                massSet.End();
                applied = true;
            }
        }
    }
    // Reached with mixed sizes or when no size was found. The dimensions were readable but no
    // longer match the option, so their collection is made unspecified instead of leaving an
    // outdated size beside it.
    if (!applied && usable && collection) {
        OwnWrites quiet(*this);
        collection->SetIsSpecified(false, false);
    }
}
