// The media handler's synchronising operations for media chosen by name,
// the two coating representations and the inserter features, the clearing
// of a media name when its attributes change, and the completion of
// imported named papers.

#include <algorithm>

#include "modellib/datamodel/DataModelFeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/handlers/MediaHandlerSupport.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace DataModelIds;
using namespace media_handler;

namespace {

// The parent of an entry; the parent's parent when that parent is the
// output collection.
FeatureIdWithContext OwnerOf(const FeatureIdWithContext& entry)
{
    FeatureIdWithContext parent = ParentOf(entry);
    if (LeafOf(parent) == kEffectiveCol)
        parent = ParentOf(parent);
    return parent;
}

// An absent path is no error: the set stays as it is and the answer is false. The methods below
// use this to strike out the paths a pass has dealt with, whether or not they had changed.
bool TakeOut(MediaHandler::SettingSet& settings, const FeatureIdWithContext& path)
{
    return settings.erase(path) != 0;
}

// Replaces every "%1" of the text by the argument (resource text is never
// handed to a printf-style formatter).
CKString Substitute(const CKString& text, const CKString& argument)
{
    std::u16string out;
    const std::u16string in(text.c_str(), text.GetLength());
    for (size_t i = 0; i < in.size(); ++i) {
        // "%s" counts as a marker as well as "%1": "%1 x %s" with the argument "80" becomes "80 x
        // 80". The bound on i + 1 lets a lone "%" at the very end be copied as it stands. The
        // argument goes straight to the output and is not scanned again, so a marker inside it is
        // not expanded.
        if (in[i] == u'%' && i + 1 < in.size() && (in[i + 1] == u'1' || in[i + 1] == u's')) {
            out.append(argument.c_str(), argument.GetLength());
            ++i;
        } else {
            out.push_back(in[i]);
        }
    }
    return CKString(out.c_str(), static_cast<int>(out.size()));
}

}  // namespace

// Without a capabilities integrator the answer is false. Otherwise the media feature directly
// under the given collection decides.
bool MediaHandler::IsSupportForUseMediaByNameRequired(const FeatureIdWithContext& collection)
{
    return m_pCapabilities && m_pCapabilities->IsSupported(Under(collection, {kMedia}), true, true);
}

// The set is taken by value because it serves as a worklist: each pass picks an owner, notes which
// of its paths changed, strikes them out and then settles that owner. Choosing media by name and
// describing it by a collection exclude each other, so a change to one side makes the other side
// unspecified.
void MediaHandler::SynchronizeMediaNameFeatures(SettingSet settings)
{
    if (!m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    while (!settings.empty()) {
        const FeatureIdWithContext owner = ParentOf(*settings.begin());
        const FeatureIdWithContext colPath = Under(owner, {kMediaCol}), mediaPath = Under(owner, {kMedia}),
                                   keyPath = Under(owner, {kMediaCol, kMediaKey}),
                                   byNamePath = Under(owner, {kUseMediaByName}),
                                   namePath = Under(owner, {kMediaOrMediaKeyName});
        // The flags must be read before the paths are struck out below, as the set is the only
        // record of what changed.
        const bool colChanged = settings.count(colPath) != 0, mediaChanged = settings.count(mediaPath) != 0,
                   keyChanged = settings.count(keyPath) != 0, byNameChanged = settings.count(byNamePath) != 0,
                   nameChanged = settings.count(namePath) != 0;
        // The entry that was picked is erased in its own right, so that the set shrinks on each
        // pass even if the entry is none of the five paths. Without this the loop might not end.
        settings.erase(*settings.begin());
        for (const FeatureIdWithContext& path : {colPath, mediaPath, keyPath, byNamePath, namePath})
            TakeOut(settings, path);

        // The job itself counts as specified. For another owner that is unspecified the changes
        // are dropped, since its paths have already left the set.
        const bool ownerSpecified = owner.IsFeatJob() || services.GetFeature(owner)->IsSpecified();
        if (!ownerSpecified)
            continue;
        OptionFeatureRef media = services.GetOptionFeature(mediaPath);
        OptionFeatureRef key = services.GetOptionFeature(keyPath);
        OptionFeatureRef name = services.GetOptionFeature(namePath);
        if (services.IsFeatureSupported(byNamePath, true)) {
            BooleanFeatureRef byNameFeature = services.GetBooleanFeature(byNamePath);
            bool byName = false;
            byNameFeature.GetValue(byName);
            std::unique_ptr<FeatureRef> collection = services.GetFeature(colPath);
            std::unique_ptr<FeatureRef> output = services.GetFeature(Under(owner, {kEffectiveCol, kMediaCol}));
            // Read before the writes below, so that it reflects what the change left behind. The
            // media branch sets it to false to keep the collection branch from running after it.
            bool colSpecified = collection->IsSpecified();
            // Each of the collections and the media name is made unspecified
            // at most once per change: a second write would find nothing to do.
            bool colCleared = false, mediaCleared = false;
            // A concrete media value wins over a collection changed in the same batch: it switches
            // to by-name and clears both collections. If the media was changed to unspecified,
            // this branch is passed over and the stored by-name flag stands unless the collection
            // branch changes it.
            if (mediaChanged && !IsValue(media.GetValue(), kUnspecified)) {
                byName = true;
                collection->SetIsSpecified(false, false);
                output->SetIsSpecified(false, false);
                colSpecified = false;
                colCleared = true;
            }
            // Reached with colSpecified still true only if no concrete media value came with the
            // change. A collection that was changed to unspecified does not switch the mode
            // either.
            if (colChanged && colSpecified) {
                byName = false;
                media.SetIsSpecified(false, false);
                mediaCleared = true;
            }
            // Brings all parts into line with the mode now held in byName, whichever of the three
            // changes led here. For example, if only the flag changed to true, neither branch
            // above ran, and the collections are cleared here for the first time.
            if (byNameChanged || mediaChanged || colChanged) {
                byNameFeature.SetValue(byName);
                if (byName) {
                    if (!colCleared) {
                        collection->SetIsSpecified(false, false);
                        output->SetIsSpecified(false, false);
                    }
                    // The media is marked as specified only if it holds a value; choosing by name
                    // before a name has been picked leaves it unspecified.
                    if (!IsValue(media.GetValue(), kUnspecified))
                        media.SetIsSpecified(true, false);
                    if (m_bMirrorName)
                        name.SetValue(media.GetValue(), true, false);
                } else {
                    if (!mediaCleared)
                        media.SetIsSpecified(false, false);
                    // Leaving by-name mode brings back both the collection and its counterpart
                    // under the output collection, so the two are specified or unspecified
                    // together.
                    collection->SetIsSpecified(true, false);
                    output->SetIsSpecified(true, false);
                    if (m_bMirrorName)
                        name.SetValue(key.GetValue(), true, false);
                }
            }
            // The key is handled before the name. If both changed and the collection is specified,
            // the key is copied to the name first, and the copy back then carries the key's own
            // value. The specified state is asked for again here because the steps above may have
            // changed it.
            if (m_bMirrorName) {
                if (keyChanged && collection->IsSpecified())
                    name.SetValue(key.GetValue(), true, false);
                // The mode picks the target: by name, the name goes to the media; otherwise it
                // goes to the key in the collection.
                if (nameChanged)
                    (byName ? media : key).SetValue(name.GetValue(), true, false);
            }
        } else if (m_bMirrorName) {
            // Where the by-name flag is not supported there is no mode to settle, and the name
            // simply mirrors the key. If both changed, the key wins.
            if (keyChanged)
                name.SetValue(key.GetValue(), true, false);
            else if (nameChanged)
                key.SetValue(name.GetValue(), true, false);
        }
    }
    massSet.End();
}

// Keeps two descriptions of the same coating in step: sides coated plus one coating, and a
// separate coating for front and back. For each owner just one direction is followed. A change of
// the sides comes first, then one of the coating, and the front and back are consulted only if
// neither of those changed.
void MediaHandler::SynchronizeMediaCoatingFeatures(SettingSet settings)
{
    if (!m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    while (!settings.empty()) {
        const FeatureIdWithContext owner = ParentOf(*settings.begin());
        const FeatureIdWithContext sPath = Under(owner, {kSidesCoated}), kPath = Under(owner, {kCoating}),
                                   fPath = Under(owner, {kFrontCoating}), bPath = Under(owner, {kBackCoating});
        bool sChanged = settings.count(sPath) != 0, kChanged = settings.count(kPath) != 0,
             fChanged = settings.count(fPath) != 0, bChanged = settings.count(bPath) != 0;
        settings.erase(*settings.begin());
        for (const FeatureIdWithContext& path : {sPath, kPath, fPath, bPath})
            TakeOut(settings, path);

        OptionFeatureRef sides = services.GetOptionFeature(sPath), coating = services.GetOptionFeature(kPath),
                         front = services.GetOptionFeature(fPath), back = services.GetOptionFeature(bPath);
        ValueId k = coating.GetValue();
        // Translating between the two descriptions needs a concrete coating. If none is set,
        // glossy is filled in, but only where all four features are supported; otherwise the four
        // flags are dropped and the owner stays as it is.
        if (IsValue(k, kUnspecified)) {
            bool all = true;
            for (const FeatureIdWithContext& path : {sPath, kPath, fPath, bPath})
                all = all && services.IsFeatureSupported(path, true);
            if (all) {
                k = ValueId(V(kCoatingGlossy));
                coating.SetValue(k, true, false);
            } else {
                sChanged = kChanged = fChanged = bChanged = false;
            }
        }
        // With glossy as the coating, one-sided gives front glossy and back none, two-sided gives
        // glossy on both, and uncoated gives none on both. A value other than the four tested here
        // changes nothing.
        if (sChanged) {
            const ValueId s = sides.GetValue();
            if (IsValue(s, kUnspecified)) {
                front.SetIsSpecified(false, false);
                back.SetIsSpecified(false, false);
            } else if (IsValue(s, kUncoated)) {
                front.SetValue(ValueId(V(kCoatingNone)), true, false);
                back.SetValue(ValueId(V(kCoatingNone)), true, false);
            } else if (IsValue(s, kOneSided)) {
                front.SetValue(k, true, false);
                back.SetValue(ValueId(V(kCoatingNone)), true, false);
            } else if (IsValue(s, kTwoSided)) {
                front.SetValue(k, true, false);
                back.SetValue(k, true, false);
            }
        } else if (kChanged) {
            // The number of coated sides stays; the new coating goes only to the sides that are
            // coated. If the sides are uncoated or unspecified, neither front nor back is touched.
            const ValueId s = sides.GetValue();
            if (IsValue(s, kOneSided) || IsValue(s, kTwoSided))
                front.SetValue(k, true, false);
            if (IsValue(s, kTwoSided))
                back.SetValue(k, true, false);
        } else if (fChanged || bChanged) {
            // The front value leads and is also what the single coating takes over; the back
            // serves to tell one-sided from two-sided. Front glossy with back none gives one-sided
            // and glossy.
            const ValueId f = front.GetValue();
            if (IsValue(f, kUnspecified)) {
                sides.SetIsSpecified(false, false);
            } else if (IsValue(f, kCoatingNone)) {
                sides.SetValue(ValueId(V(kUncoated)), true, false);
            } else {
                sides.SetValue(ValueId(V(IsValue(back.GetValue(), kCoatingNone) ? kOneSided : kTwoSided)), true,
                               false);
                coating.SetValue(f, true, false);
            }
        }
    }
    massSet.End();
}

void MediaHandler::SynchronizeInserterRelatedFeatures(SettingSet settings)
{
    while (!settings.empty()) {
        const FeatureIdWithContext owner = OwnerOf(*settings.begin());
        settings.erase(settings.begin());
        TakeOut(settings, Under(owner, {kMedia}));
        TakeOut(settings, Under(owner, {kMediaCol, kMediaColor}));
        TakeOut(settings, Under(owner, {kEffectiveCol, kMediaCol, kSizeOption}));
        TakeOut(settings, Under(owner, {kEffectiveCol, kMediaCol, kMediaType}));
    }
}

// A media name stands for a set of attributes, so it no longer fits once one of them is changed by
// hand. The name survives if it was part of the same change, if the owner is the new or edited
// named paper or lies within it, or if the media itself is specified.
void MediaHandler::ClearNameIfMediaAttributesChanged(SettingSet settings)
{
    if (!m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    ScopedMassSet massSet(services);
    while (!settings.empty()) {
        const FeatureIdWithContext entry = *settings.begin();
        settings.erase(settings.begin());
        const FeatureIdWithContext parent = ParentOf(entry);
        FeatureIdWithContext owner;
        // The owner lies at a different height for each kind of path. For
        // owner/kEffectiveCol/kMediaCol/kMediaType it is three levels up, for
        // owner/kMediaCol/kWeight two, and for owner/kMedia one. The longest form is tested first
        // because its parent is a kMediaCol too and would otherwise match the second test.
        if (LeafOf(ParentOf(parent)) == kEffectiveCol) {
            owner = ParentOf(ParentOf(parent));
            // Under the output collection only the media type and the size bear on the name. The
            // entry has already been erased, so skipping it here cannot stall the loop.
            if (LeafOf(entry) != kMediaType && LeafOf(entry) != kSizeOption)
                continue;
        } else if (LeafOf(parent) == kMediaCol) {
            owner = ParentOf(parent);
        } else {
            owner = parent;
        }
        const FeatureIdWithContext namePath = Under(owner, {kMediaOrMediaKeyName});
        // All these paths are struck out together, so a batch that touches several of them leads
        // to one decision for the owner instead of one for each path.
        std::vector<FeatureIdWithContext> related = {namePath,
                                                     Under(owner, {kEffectiveCol, kMediaCol, kSizeOption}),
                                                     Under(owner, {kEffectiveCol, kMediaCol, kMediaType})};
        for (int attribute : {kOrderCount, kMediaColor, kHoleCount, kWeight, kSidesCoated, kCoating, kGrain, kTooth,
                              kDescription})
            related.push_back(Under(owner, {kMediaCol, attribute}));
        related.push_back(Under(owner, {kMedia}));
        // The entry itself must be compared as well, because it was erased from the set above and
        // count() would no longer find it. This has to happen before the related paths, the name
        // among them, are taken out.
        const bool nameInSet = settings.count(namePath) != 0 || entry == namePath;
        for (const FeatureIdWithContext& path : related)
            TakeOut(settings, path);
        if (nameInSet || PathContains(owner, kNewEditNamedPaperCol) || LeafOf(owner) == kNewEditNamedPaperCol)
            continue;
        if (!services.IsFeatureSupported(namePath, true))
            continue;
        OptionFeatureRef name = services.GetOptionFeature(namePath);
        if (IsValue(name.GetValue(), kUnspecified))
            continue;
        if (services.IsFeatureSupported(Under(owner, {kMedia}), true) &&
            services.GetOptionFeature(Under(owner, {kMedia})).IsSpecified())
            continue;
        name.SetIsSpecified(false, false);
    }
    massSet.End();
}

// Imported papers carry raw attributes such as dimensions, weight and front and back coatings. For
// each item this derives the option values that go with them. Where nothing can be derived, the
// option is still written, as unspecified, so that no earlier value remains.
void MediaHandler::StreamlineNamedPaperImport(bool deviceDatabase)
{
    if (!m_pFeatureServices)
        return;
    FeatureServices& services = *m_pFeatureServices;
    // The paths used on an item below are relative to that item; only this one is looked up from
    // the top.
    const FeatureIdWithContext listPath =
        deviceDatabase ? Path({kMediaColDatabase}) : Path({kUserPaperCol, kMediaColDatabase});
    ListOfValuesRef list = services.GetListOfValues(listPath);
    const CKString weightText = TextResourceLoader::LoadStringW(1687);
    ScopedMassSet massSet(services);
    const unsigned count = list.GetNumItems();
    for (unsigned i = 0; i < count; ++i) {
        ListOfFeaturesRef item = list.GetListOfFeatures(i);
        Dimension x, y;
        const bool widthRead = item.GetDimensionFeature(Path({kMediaCol, kMediaSize, kX})).GetValue(x);
        item.GetDimensionFeature(Path({kMediaCol, kMediaSize, kY})).GetValue(y);
        const ValueId t = item.GetOptionFeature(Path({kMediaCol, kMediaType})).GetValue();
        const ValueId p = item.GetOptionFeature(Path({kMediaCol, kPrePrinted})).GetValue();
        const ValueId r = item.GetOptionFeature(Path({kMediaCol, kRecycled})).GetValue();
        int32_t w = 0;
        const bool weightRead = item.GetIntegerFeature(Path({kMediaCol, kWeight})).GetValue(w);
        const ValueId f = item.GetOptionFeature(Path({kMediaCol, kFrontCoating})).GetValue();
        const ValueId b = item.GetOptionFeature(Path({kMediaCol, kBackCoating})).GetValue();

        // Stays unspecified if the width could not be read or the dictionary offers no matching
        // entry.
        ValueId size(VALUE_UNSPECIFIED);
        if (widthRead) {
            const PageSize match = GetBestMatchPageSize(x, y, t, false, nullptr);
            if (match.HasEntry())
                size = match.GetValueId();
        }
        item.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).SetValue(size, true, false);

        // An explicit type wins, then preprinted, then recycled. A paper marked both preprinted
        // and recycled, with no type of its own, therefore becomes preprinted stationery.
        ValueId type(VALUE_UNSPECIFIED);
        if (!IsValue(t, kUnspecified))
            type = t;
        else if (IsValue(p, kPrePrintedValue))
            type = ValueId(V(kStationeryPrePrinted));
        else if (IsValue(r, kRecycledStandard))
            type = ValueId(V(kStationeryRecycled));
        item.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaType})).SetValue(type, true, false);

        ValueId weightOption(VALUE_UNSPECIFIED);
        // Device data makes these values: a model holds a bounded number.
        if (weightRead && m_pCapabilities &&
            (m_oNamedPaperWeights.count(w) || m_oNamedPaperWeights.size() < kMaxNamedPaperWeights)) {
            m_oNamedPaperWeights.insert(w);
            const CKString number = CKString::FromUtf8(std::to_string(w));
            weightOption = m_pCapabilities->GetValueIdForStringValue(FeatureId(F(kWeightOption)), number,
                                                                     Substitute(weightText, number));
        }
        item.GetOptionFeature(Path({kMediaCol, kWeightOption})).SetValue(weightOption, true, false);

        const bool fu = IsValue(f, kUnspecified), bu = IsValue(b, kUnspecified);
        const bool fn = IsValue(f, kCoatingNone), bn = IsValue(b, kCoatingNone);
        // Starts from both sides coated and is lowered by the tests. The order matters: the pairs
        // must be tested before the single sides, or two sides without coating would count as
        // one-sided. Front glossy and back none gives one-sided, and none on both gives uncoated.
        int sides = kTwoSided;
        if (fu && bu)
            sides = kUnspecified;
        else if (fn && bn)
            sides = kUncoated;
        else if (fu || fn || bu || bn)
            sides = kOneSided;
        item.GetOptionFeature(Path({kMediaCol, kSidesCoated})).SetValue(ValueId(V(sides)), true, false);
        // The single coating follows the front value, except where both sides are unspecified or
        // both are none; then there is no coating to name and it is written as unspecified.
        item.GetOptionFeature(Path({kMediaCol, kCoating}))
            .SetValue((fu && bu) || (fn && bn) ? ValueId(VALUE_UNSPECIFIED) : f, true, false);
    }
    massSet.End();
}
