#include "host/ModelSource.h"

#include <algorithm>

#include "host/DemoRules.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IDefaultSettings.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/PageSizeDictionaryEntry.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/deviceinterface/DeviceInterface.h"
#include "modellib/deviceinterface/DeviceInterfaceIds.h"
#include "modellib/deviceinterface/readers/AutoConfig.h"
#include "platform/registry/Registry.h"
#include "platform/spooler/Spooler.h"
#include "toolbox/core/Dimension.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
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

FeatureIdWithContext Key(std::initializer_list<tagFeatureEnum> features)
{
    FeatureIdWithContext key;
    for (tagFeatureEnum feature : features)
        key.PushFeature(FeatureId(feature));
    return key;
}

// The size the job prints on: the output collection's size option, which
// the media handlers keep in step with the job's own media collection (its
// size option and the dimensions a job ticket carries) and with the
// application's page.
FeatureIdWithContext OutputSizeKey()
{
    return Key({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
}

const FeatureId kInstallableOptionsCol(static_cast<tagFeatureEnum>(DeviceInterfaceIds::kInstallableOptionsActualCol));

// The product's installable-option rules and the device's last answers to
// them (nothing when the product has no rules or its data do not validate).
void ReadInstallableOptionRules(plat::PrinterHandle handle, QueueFacts& facts)
{
    try {
        ProductData product(handle, CKString(), ProductData::eModelTypeQueueModelId);
        if (!product.IsValidated() || !product.LoadFile(ProductData::eInfoAuto, facts.autoRules))
            facts.autoRules.clear();
    } catch (const KovraException&) {
        facts.autoRules.clear();
    }
    if (facts.autoRules.empty())
        return;
    Printer printer(handle, false);
    const plat::PrinterInfo* info = printer.GetPrinterInfo(2);
    if (!info)
        return;
    std::vector<AutoConfigInfo> answers;
    const CKString port = DeviceInterface::ReaderAddressOfPort(CKString(std::u16string_view(info->portName)));
    if (AutoConfig::ReadCachedResults(CKString(std::u16string_view(facts.queue)), port, answers))
        for (const AutoConfigInfo& answer : answers)
            facts.lastAnswers.emplace_back(answer.feature, answer.result);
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
    facts.rulesFile = FindProductRulesFile(handle);
    ReadInstallableOptionRules(handle, facts);
    plat::ClosePrinter(handle);
    return true;
}

HostModelSource::HostModelSource(QueueFacts facts)
    : m_oFacts(std::move(facts))
{
    // The paper is the size the job prints on, named as users know it
    // ("media-size-name"); the media type is the job's own.
    for (tagFeatureEnum feature :
         {FEATURE_KDRV_MEDIA_SIZE_OPTION, FEATURE_MEDIA_TYPE, FEATURE_SIDES, FEATURE_COPIES, kColorEffects}) {
        HostFeature entry;
        entry.feature = FeatureId(feature);
        if (feature == FEATURE_KDRV_MEDIA_SIZE_OPTION)
            entry.key = OutputSizeKey();
        else if (feature == FEATURE_MEDIA_TYPE)
            entry.key = Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE});
        else
            entry.key = Key({feature});
        entry.name = (feature == FEATURE_KDRV_MEDIA_SIZE_OPTION ? FeatureId(kMediaSizeName) : entry.feature)
                         .GetUniqueName()
                         .ToUtf8();
        for (uint32_t i = 0; i < entry.key.GetNumberOfEntries(); ++i)
            entry.path += (i ? "." : "") +
                          static_cast<const FeatureId&>(entry.key.GetEntry(i)).GetUniqueName().ToUtf8();
        m_vFeatures.push_back(entry);
    }
    // The option features the installable-option rules set, in rule order,
    // with the values the rules can give that the vocabulary has.
    for (const AutoConfigInfo& rule : AutoConfig::ParseAutoConfigMappings(m_oFacts.autoRules, false, CKString())) {
        if (rule.feature.Find(u"*VAR") >= 0 || !FeatureId::DoesFeatureIdExist(rule.feature))
            continue;
        const FeatureId feature(rule.feature);
        if (feature.GetSyntax() != AttributeValueKinds::AVTE_OPTION)
            continue;
        InstallableOption option;
        option.feature = feature;
        option.key.PushFeature(kInstallableOptionsCol);
        option.key.PushFeature(feature);
        if (std::any_of(m_vInstallable.begin(), m_vInstallable.end(),
                        [&option](const InstallableOption& o) { return o.key.IsEqual(option.key); }))
            continue;
        const auto offer = [&](const CKString& name) {
            if (!name.IsEmpty() && ValueId::DoesValueIdExist(feature, name) &&
                std::find(option.values.begin(), option.values.end(), ValueId(feature, name)) == option.values.end())
                option.values.emplace_back(feature, name);
        };
        for (const auto& mapping : rule.mappings)
            offer(mapping.second);
        offer(rule.result);
        if (option.values.empty())
            continue;
        // The device's last answer, else the rule's default, else the first.
        option.defaultValue = option.values.front();
        const auto answer = std::find_if(m_oFacts.lastAnswers.begin(), m_oFacts.lastAnswers.end(),
                                         [&rule](const auto& a) { return a.first == rule.feature; });
        for (const CKString& name : {answer != m_oFacts.lastAnswers.end() ? answer->second : CKString(), rule.result})
            if (!name.IsEmpty() && ValueId::DoesValueIdExist(feature, name) &&
                std::find(option.values.begin(), option.values.end(), ValueId(feature, name)) != option.values.end()) {
                option.defaultValue = ValueId(feature, name);
                break;
            }
        HostFeature entry;
        entry.feature = feature;
        entry.key = option.key;
        entry.name = feature.GetUniqueName().ToUtf8();
        entry.path = kInstallableOptionsCol.GetUniqueName().ToUtf8() + "." + entry.name;
        m_vFeatures.push_back(entry);
        m_vInstallable.push_back(std::move(option));
    }
}

FeatureIdWithContext HostModelSource::KeyOf(tagFeatureEnum feature) const
{
    for (const HostFeature& f : m_vFeatures)
        if (f.feature == FeatureId(feature))
            return f.key;
    return FeatureIdWithContext(FeatureId(feature));
}

void HostModelSource::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    ICapabilitiesIntegrator& capabilities = integrator.GetCapabilitiesIntegrator();
    Settings& defaults = integrator.GetAdvancedDefaultSettingsInterface().GetSettings(DEFAULT_SETTINGS_STANDARD);
    // The root has the media collections in place of the paper and the
    // media type, as products keep them: the job's media collection holds
    // the media type, the size option and the size's dimensions (which a
    // job ticket carries), the output collection the size the job prints
    // on. The installable options are in their collection.
    std::vector<FeatureId> root{FeatureId(FEATURE_MEDIA_COL), FeatureId(FEATURE_KDRV_EFFECTIVE_COL)};
    for (const HostFeature& f : m_vFeatures)
        if (f.key.GetNumberOfEntries() == 1)
            root.push_back(f.feature);
    if (!m_vInstallable.empty())
        root.push_back(kInstallableOptionsCol);
    capabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(), root, true);
    capabilities.AddListOfFeaturesSupportedCapability(Key({FEATURE_KDRV_EFFECTIVE_COL}),
                                                      std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_COL)}, true);
    for (const FeatureIdWithContext& media :
         {Key({FEATURE_MEDIA_COL}), Key({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL})})
        capabilities.AddListOfFeaturesSupportedCapability(
            media,
            std::vector<FeatureId>{FeatureId(FEATURE_MEDIA_TYPE), FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION),
                                   FeatureId(FEATURE_MEDIA_SIZE)},
            true);
    for (const FeatureIdWithContext& size :
         {Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE}), Key({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE})})
        capabilities.AddListOfFeaturesSupportedCapability(
            size, std::vector<FeatureId>{FeatureId(FEATURE_X_DIMENSION), FeatureId(FEATURE_Y_DIMENSION)}, true);
    // The sheets the demo products take, upright: from 3 x 5 inches up to
    // 13 inches wide and 1.2 m long.
    capabilities.AddDimensionRangeCapability(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_X_DIMENSION}),
                                             Dimension(76.2, Dimension::UNITS_MMS),
                                             Dimension(330.2, Dimension::UNITS_MMS));
    capabilities.AddDimensionRangeCapability(Key({FEATURE_MEDIA_COL, FEATURE_MEDIA_SIZE, FEATURE_Y_DIMENSION}),
                                             Dimension(127.0, Dimension::UNITS_MMS),
                                             Dimension(1200.0, Dimension::UNITS_MMS));

    const bool color = m_oFacts.color == u"color";
    const struct {
        tagFeatureEnum feature;
        std::vector<ValueId> values;
    } options[] = {
        {FEATURE_MEDIA_TYPE, KnownValues(FEATURE_MEDIA_TYPE, {u"stationery", u"transparency", u"labels", u"envelope"})},
        {FEATURE_SIDES, KnownValues(FEATURE_SIDES, {u"one-sided", u"two-sided-long-edge", u"two-sided-short-edge"})},
        {kColorEffects, color ? KnownValues(kColorEffects, {u"color", u"monochrome-grayscale"})
                              : KnownValues(kColorEffects, {u"monochrome-grayscale"})},
    };
    for (const auto& option : options) {
        if (option.values.empty())
            continue;
        const FeatureIdWithContext feature = KeyOf(option.feature);
        capabilities.AddOptionsCapability(feature, option.values, false);
        defaults.SetOptionValue(feature, option.values.front(), true);
    }
    // The media collections' size option takes the sizes as a device lists
    // them: the media handler matches the application's page dimensions
    // against them, and a size the device does not list would become a
    // custom size. The first is the size the model states (the job's
    // default), so that the default does not hang on the user's locale.
    std::vector<ValueId> sizeOptions;
    for (const ValueId& size : MediaSizes())
        sizeOptions.emplace_back(FeatureId(FEATURE_KDRV_MEDIA_SIZE_OPTION), size.GetValueName());
    const FeatureIdWithContext jobSize = Key({FEATURE_MEDIA_COL, FEATURE_KDRV_MEDIA_SIZE_OPTION});
    for (const FeatureIdWithContext& sizeOption : {jobSize, OutputSizeKey()})
        capabilities.AddOptionsCapability(sizeOption, sizeOptions, true);
    if (!sizeOptions.empty())
        defaults.SetOptionValue(jobSize, sizeOptions.front(), true);
    if (!m_vInstallable.empty()) {
        std::vector<FeatureId> members;
        for (const InstallableOption& option : m_vInstallable)
            members.push_back(option.feature);
        capabilities.AddListOfFeaturesSupportedCapability(FeatureIdWithContext(kInstallableOptionsCol), members, true);
        for (const InstallableOption& option : m_vInstallable) {
            capabilities.AddOptionsCapability(option.key, option.values, false);
            defaults.SetOptionValue(option.key, option.defaultValue, true);
        }
    }
    const FeatureIdWithContext copies{FeatureId(FEATURE_COPIES)};
    capabilities.AddIntegerRangeCapability(copies, 1, 999);
    defaults.SetIntegerValue(copies, 1);
    for (const Document& document : m_vConstraintDocuments) {
        // A document of another version leaves the import as its
        // exception; the engine keeps it among the import failures, which
        // the model's owner reports. The other documents still count.
        try {
            integrator.ImportXmlConstraints(document.bytes, CKString::FromUtf8(document.name));
        } catch (const ExceptionXMLConstraintVersionMismatch&) {
        }
    }
}

}  // namespace host
