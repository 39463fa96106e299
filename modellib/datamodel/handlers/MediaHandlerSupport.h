/*
 * Gives the media handlers one vocabulary of plain int numbers for features and values, and inline
 * helpers that build and take apart setting paths. The numbers stay int so that they can sit in
 * initializer lists and be compared with what LeafOf returns; F and V turn them into the model's
 * enum types at the point of use. Path and Under build paths from the outside in, ParentOf and
 * HolderOf walk back out, and LeafOf tells which feature a path ends in. Nothing here keeps state.
 */
#pragma once
// Feature paths, value numbers and small readers shared by the parts of
// the media handler (its own files only).

#include <initializer_list>

#include "modellib/datamodel/DataModelIds.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"

namespace media_handler {

// Casts without checking that the number names an enumerator, so a mistyped number compiles and
// simply addresses another feature. V does the same for values.
constexpr DataModelIds::tagFeatureEnum F(int feature) noexcept
{
    return static_cast<DataModelIds::tagFeatureEnum>(feature);
}
constexpr DataModelIds::tagValueEnum V(int value) noexcept { return static_cast<DataModelIds::tagValueEnum>(value); }

// Features.
constexpr int kWildcard = 1, kScalingFitTo = 160, kAnchorPoint = 161, kMedia = 162, kMediaKey = 163,
              kMediaSize = 164, kSizeOption = 168, kX = 172, kY = 173, kMediaColor = 174, kMediaType = 175,
              kOrderCount = 176, kDescription = 177, kHoleCount = 178, kWeight = 179, kFrontCoating = 180,
              kBackCoating = 181, kTooth = 182, kGrain = 183, kPrePrinted = 184, kRecycled = 185,
              kFinishingsCol = 209, kMediaCol = 210, kFitForceToPage = 219, kDriverPdl = 231, kSizeUnits = 238,
              kInstallableInserter = 458, kInstallableOutputDelivery = 263, kCustomWidth = 434, kCustomLength = 435,
              kCustomUnits = 436, kCustomName = 437, kSidesCoated = 443, kCoating = 444, kEffectiveCol = 477,
              kApplicationCol = 478, kWeightOption = 483, kInstallablePrintEngine = 492,
              kInstallableProductivityPack = 494, kMediaColDatabase = 567, kUserPaperCol = 569,
              kUseMediaByName = 572, kMediaOrMediaKeyName = 573, kNewEditNamedPaperCol = 597,
              kMediaSizeName = 732, kLastUiAppMediaSizeOption = 747, kHonorOutputSize = 751, kBookletTrimWidth = 759,
              kBookletMaking = 769, kInstallableOptionsCol = 926, kWrapCoverCol = 994,
              kSizeAdjustedBookletTrimWidth = 2275;

// Values.
constexpr int kUnspecified = 5001, kLetter = 6430, kA4 = 6436, kCustomSize = 6730, kMixedSizes = 6732,
              kStationery = 6800, kPreCutTabs = 6803, kLabels = 6805, kStationeryHeavyweight = 6807,
              kCardstockLightweight = 6814, kCardstockGlossy = 6820, kLetterhead = 6821, kCardstock = 6822,
              kPrePunched = 6833, kStationeryPrePrinted = 6834, kStationeryRecycled = 6839,
              kCardstockReloaded = 6851, kCardstockHeavyweightReloaded = 6853, kLabelsHeavyweight = 6854,
              kLabelsExtraHeavyweight = 6855, kCardstockLightweightGlossy = 6856,
              kCardstockLightweightGlossyReloaded = 6857, kCardstockGlossyReloaded = 6859,
              kCardstockHeavyweightGlossy = 6860, kCardstockHeavyweightGlossyReloaded = 6861,
              kStationery2 = 6862, kCardstockLightweightReloaded = 6863, kRoughSurface = 6864,
              kOrderedStock = 6865, kCardstockHeavyweight = 6878, kPreCutTabsTextured = 6879,
              kOrderedTextured = 6881, kCardstockPreCutTabs = 6885, kCardstockHeavyweightPreCutTabs = 6886,
              kCardstockExtraHeavyweightPreCutTabs = 6887, kPrePrintedValue = 6890, kLetterHeadValue = 6892,
              kRecycledStandard = 6910, kHoles3 = 6921, kCoatingNone = 6930, kCoatingGlossy = 6931,
              kUncoated = 6980, kOneSided = 6981, kTwoSided = 6982, kToothCoarse = 7032,
              kAutoScale = 7260, kAnchorTopLeft = 7460, kAnchorLeft = 7461, kAnchorBottomLeft = 7462,
              kAnchorTopRight = 7463, kAnchorRight = 7464, kAnchorBottomRight = 7465, kAnchorTop = 7466,
              kAnchorCenter = 7467, kAnchorBottom = 7468, kMillimetres = 7491, kInches = 7492,
              kNamedPaperPrinter = 8710, kNamedPaperUser = 8711, kHonorTrue = 9685, kHonorFalse = 9686;

// A path of features, outer first (feature 2, the job root, is left out).
inline FeatureIdWithContext Path(std::initializer_list<int> features)
{
    FeatureIdWithContext path;
    for (int feature : features)
        path.PushFeature(FeatureId(F(feature)));
    return path;
}
// The path with further features behind it.
inline FeatureIdWithContext Under(const FeatureIdWithContext& base, std::initializer_list<int> features)
{
    // Works on a copy, so one base can serve for several siblings: Under(base, {210, 163}) ends in
    // 163 inside 210, and base itself is unchanged.
    FeatureIdWithContext path(base);
    for (int feature : features)
        path.PushFeature(FeatureId(F(feature)));
    return path;
}
// Dereferences the context without a test, so the path must have one. The result is a copy that
// stays valid after the argument is gone.
inline FeatureIdWithContext ParentOf(const FeatureIdWithContext& path) { return *path.GetContext(); }
inline int LeafOf(const SettingIdWithContext& path)
{
    // Paths leave out the job root, so the job's own path has no last feature to read. It is
    // answered with the root's number 2 before GetFeatureId is reached, which lets callers compare
    // the result for any path, the job included.
    return path.IsFeatJob() ? 2 : static_cast<int>(FeatureIdWithContext(path).GetFeatureId().GetFeatureEnum());
}
inline bool IsValue(const ValueId& value, int number) noexcept { return value.GetValueEnum() == V(number); }
inline bool IsRunTimeValue(const ValueId& value) noexcept
{
    // The bound is inclusive: VALUE_FIRST_DYNAMIC itself already counts as a run-time value.
    return value.GetValueEnum() >= DataModelIds::VALUE_FIRST_DYNAMIC;
}
// X of an entry in X/media-col or in X/kdrv-effective-col/media-col.
inline FeatureIdWithContext HolderOf(const FeatureIdWithContext& entry)
{
    // Two steps out drop the entry and the media collection around it. An entry X/210/163 becomes
    // X/210 and then X, so the entry must lie at least two levels below its holder.
    FeatureIdWithContext holder = ParentOf(ParentOf(entry));
    // For X/477/210/163 the two steps end at X/477. The effective collection is only a wrapper
    // there, so one more step gives X, the same holder as for the plain collection.
    if (LeafOf(holder) == 477)
        holder = ParentOf(holder);
    return holder;
}
// The path holds the feature at some level.
inline bool PathContains(const SettingIdWithContext& path, int feature)
{
    return path.Contains(FeatureId(F(feature)));
}

}  // namespace media_handler
