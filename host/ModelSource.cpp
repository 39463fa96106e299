#include "host/ModelSource.h"

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/PageSizeDictionaryEntry.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace host {

namespace {

constexpr tagFeatureEnum kMediaSizeName = static_cast<tagFeatureEnum>(732);  // media-size-name
constexpr tagFeatureEnum kColorEffects = static_cast<tagFeatureEnum>(115);  // color-effects-type

// The values of the names the vocabulary has for the feature, in order.
std::vector<ValueId> KnownValues(tagFeatureEnum feature, std::initializer_list<const char16_t*> names)
{
    std::vector<ValueId> values;
    const FeatureId id(feature);
    for (const char16_t* name : names)
        if (ValueId::DoesValueIdExist(id, CKString(name)))
            values.emplace_back(id, CKString(name));
    return values;
}

// The sizes of the page-size dictionary (its values are those of
// media-size-name) that the demo products take.
std::vector<ValueId> MediaSizes()
{
    ProductStringLoader loader;
    PageSizeDictionary sizes(&loader, true);
    std::vector<ValueId> values;
    const FeatureId media(kMediaSizeName);
    for (const char16_t* name : {u"iso-a4", u"na-letter", u"iso-a3", u"iso-a5", u"na-legal"}) {
        if (!ValueId::DoesValueIdExist(media, CKString(name)))
            continue;
        const ValueId value(media, CKString(name));
        if (sizes.Exists(value))
            values.push_back(value);
    }
    return values;
}

std::u16string ReadString(plat::PrinterHandle queue, const char16_t* name)
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    if (plat::GetPrinterDataEx(queue, plat::kPrinterDriverDataKey, name, &type, &data) != plat::ERROR_SUCCESS ||
        type != plat::REG_SZ)
        return std::u16string();
    return plat::RegDecodeString(data.data(), data.size());
}

}  // namespace

bool ReadQueueFacts(const std::u16string& queue, QueueFacts& facts)
{
    plat::PrinterHandle handle = nullptr;
    if (plat::OpenPrinter(queue, &handle) != plat::ERROR_SUCCESS)
        return false;
    facts.queue = queue;
    facts.color = ReadString(handle, u"kColor");
    facts.model = ReadString(handle, u"kModelId");
    plat::ClosePrinter(handle);
    return true;
}

HostModelSource::HostModelSource(QueueFacts facts)
    : m_oFacts(std::move(facts)),
      m_vFeatures{FeatureId(kMediaSizeName), FeatureId(FEATURE_MEDIA_TYPE), FeatureId(FEATURE_SIDES),
                  FeatureId(FEATURE_COPIES), FeatureId(kColorEffects)}
{
}

void HostModelSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
    Settings& defaults = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
    capabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), m_vFeatures, true);

    const bool color = m_oFacts.color == u"color";
    const struct {
        tagFeatureEnum feature;
        std::vector<ValueId> values;
    } options[] = {
        {kMediaSizeName, MediaSizes()},
        {FEATURE_MEDIA_TYPE, KnownValues(FEATURE_MEDIA_TYPE, {u"stationery", u"transparency", u"labels", u"envelope"})},
        {FEATURE_SIDES, KnownValues(FEATURE_SIDES, {u"one-sided", u"two-sided-long-edge", u"two-sided-short-edge"})},
        {kColorEffects, color ? KnownValues(kColorEffects, {u"color", u"monochrome-grayscale"})
                              : KnownValues(kColorEffects, {u"monochrome-grayscale"})},
    };
    for (const auto& option : options) {
        if (option.values.empty())
            continue;
        const FeatureIdWithContext feature{FeatureId(option.feature)};
        capabilities.AddOptionsCapability(feature, option.values, false);
        defaults.SetOptionValue(feature, option.values.front(), true);
    }
    const FeatureIdWithContext copies{FeatureId(FEATURE_COPIES)};
    capabilities.AddIntegerRangeCapability(copies, 1, 999);
    defaults.SetIntegerValue(copies, 1);
    for (const ByteBuffer& document : m_vConstraintDocuments)
        integrator.ImportXmlConstraints(document);
}

}  // namespace host
