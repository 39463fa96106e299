// libFuzzer target for the devmode form of settings: arbitrary bytes read as
// a stored attribute-bytes list and imported through the devmode filter as
// data of an older driver version, into a small settings instance built
// once per process. Damaged bytes may be refused with a KovraException;
// whatever imports must export again, and after one round trip the records
// must come back unchanged. The filter of every feature, which walks without
// a key, must export what the same filter walking with a key exports, and an
// import into held values that prepares on the way must end as one that
// prepares the destination first.
//
// Seeds: modellib/fuzz/corpus/fuzz_devmode_import/ (the exported demo settings).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/datamodel/EventObserverManager.h"
#include "modellib/datamodel/FeatureChangeObserverManager.h"
#include "modellib/datamodel/FeaturePolicies.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/SettingsContext.h"
#include "modellib/datamodel/translators/AttributeBytesListTranslator.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/KovraException.h"

using namespace DataModelIds;

namespace {

struct SmallModel {
    FeaturePolicies policies{DM_MODE_DOC_AND_DEVICE};
    FeatureChangeObserverManager changes{CKString(u"DataModelFeatureChangeObserverManager")};
    EventObserverManager events{CKString(u"DataModelEventObserverManager")};

    std::unique_ptr<Settings> Fresh()
    {
        return std::make_unique<Settings>(SettingsContext(SettingsInstanceId(SETTINGS_TEMP), changes, events, nullptr,
                                                          nullptr, nullptr, &policies, nullptr, false,
                                                          IOECONTEXT_INCLUSIVE, true, false, 0));
    }
    std::unique_ptr<AttributeFilter> DevMode()
    {
        return std::make_unique<DevModeAttributeFilter>(&policies, IOECONTEXT_INCLUSIVE, IOEFE_INCLUSIVE);
    }
};

// The filter of every feature made to walk with a key: it filters values of
// features (it takes them all).
class KeyedAllFeatures final : public AllFeaturesAttributeFilter {
public:
    using AllFeaturesAttributeFilter::AllFeaturesAttributeFilter;
    bool FiltersFeatureValues() const override { return true; }
    std::unique_ptr<AttributeFilter> Clone() const override { return std::make_unique<KeyedAllFeatures>(*this); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SmallModel model;
    std::unique_ptr<Settings> settings = model.Fresh();
    AttributeBytesRawList exported;
    try {
        const AttributeBytesRawList records(ByteBuffer(data, size));
        AttributeBytesListTranslator translator(model.DevMode(), *settings);
        translator.ImportSettings(records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                  AttributeTranslator::E_ACTION_REPLACE);
        exported = translator.ExportSettings();
    } catch (const KovraException&) {
        return 0;
    }
    // One round normalizes (unspecified list items are not written, so the
    // items after them move up); from there the form is stable: what a
    // fresh instance takes back, it exports unchanged.
    auto RoundTrip = [&](const AttributeBytesRawList& records) {
        std::unique_ptr<Settings> into = model.Fresh();
        AttributeBytesListTranslator translator(model.DevMode(), *into);
        translator.ImportSettings(records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                  AttributeTranslator::E_ACTION_REPLACE);
        return translator.ExportSettings();
    };
    const AttributeBytesRawList normal = RoundTrip(exported);
    if (!(RoundTrip(normal) == normal))
        std::abort();
    // A value without a record form is refused by both walks alike.
    const auto exportAll = [&](std::unique_ptr<AttributeFilter> filter, bool& refused) {
        try {
            return AttributeBytesListTranslator(std::move(filter), *settings).ExportSettings();
        } catch (const KovraException&) {
            refused = true;
            return AttributeBytesRawList();
        }
    };
    for (const IncludeOrExcludeContextsEnum contexts : {IOECONTEXT_EXCLUSIVE, IOECONTEXT_INCLUSIVE}) {
        bool keylessRefused = false;
        bool keyedRefused = false;
        const AttributeBytesRawList keyless = exportAll(
            std::make_unique<AllFeaturesAttributeFilter>(nullptr, contexts, AttributeFilter::E_MAY_INCLUDE_UNSPECIFIED_LISTS),
            keylessRefused);
        const AttributeBytesRawList keyed = exportAll(
            std::make_unique<KeyedAllFeatures>(nullptr, contexts, AttributeFilter::E_MAY_INCLUDE_UNSPECIFIED_LISTS),
            keyedRefused);
        if (keylessRefused != keyedRefused || !(keyless == keyed))
            std::abort();
    }
    // Into settings that hold values already (those of the records, then
    // of other records, then of the first again), an import that prepares
    // the destination on the way ends as one that prepares it first.
    const auto intoHeld = [&](bool onTheWay, bool& refused) {
        const auto all = [] {
            return std::make_unique<AllFeaturesAttributeFilter>(nullptr, IOECONTEXT_INCLUSIVE,
                                                                AttributeFilter::E_INCLUDE_UNSPECIFIED);
        };
        const AttributeBytesRawList* const order[] = {&normal, &exported, &normal, &normal};
        std::unique_ptr<Settings> into = model.Fresh();
        try {
            for (const AttributeBytesRawList* records : order) {
                AttributeBytesListTranslator translator(all(), *into);
                translator.SetPreparesOnTheWay(onTheWay);
                translator.ImportSettings(*records, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                          AttributeTranslator::E_ACTION_REPLACE);
            }
            return AttributeBytesListTranslator(all(), *into).ExportSettings();
        } catch (const KovraException&) {
            refused = true;
            return AttributeBytesRawList();
        }
    };
    bool quickRefused = false;
    bool wholeRefused = false;
    const AttributeBytesRawList quick = intoHeld(true, quickRefused);
    const AttributeBytesRawList whole = intoHeld(false, wholeRefused);
    if (quickRefused != wholeRefused || !(quick == whole))
        std::abort();
    return 0;
}
