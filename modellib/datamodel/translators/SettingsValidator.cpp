/*
 * Walks the tree of one settings instance depth first, compares its members and values with what
 * the capabilities manager answers, and counts the mismatches or also repairs them.
 * ValidateSettings starts the recursion of WalkList, which tests the support of members and hands
 * single values to CheckValue. A Walk carries the mode, the shared key and the sets of changed
 * settings, reported together at the end, while deletions are reported list by list. Answers about
 * a context are held during the walk of one list and, given a HeldContexts, passed on to later
 * walks; change counts decide whether they still hold.
 */
#include "modellib/datamodel/translators/SettingsValidator.h"

#include <algorithm>
#include <limits>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/FeatureDictionary.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/ListValue.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/handlers/RequiredFeatureHandler.h"
#include "modellib/datamodel/manager/CapabilitiesManager.h"
#include "modellib/datamodel/translators/AttributeFilters.h"
#include "modellib/datamodel/translators/KeyCutBack.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/PlaceContext.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

// The settings of a value and of everything nested in it.
void CollectNested(Settings& settings, const SettingIdWithContext& path, const AttributeValue& value,
                   SetOfSettingIds& out)
{
    // A plain value yields one key; a list yields its own key and those below it.
    out.InsertSetting(path);
    if (!value.IsList())
        return;
    const ListValue& list = value.GetListValue();
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        const Attribute* item = list.GetAttributeAtIterator(*it);
        if (!item || !item->GetValuePtr())
            continue;
        // A child without a key is left out together with everything inside it. The keys come from
        // the settings instance here, whereas WalkList builds its keys from the tree.
        if (std::unique_ptr<SettingIdWithContext> child = settings.CreateChildSettingId(path, item->GetAttributeId(), false))
            CollectNested(settings, *child, item->GetValue(), out);
    }
}

// The last resort: 0 when the range holds it, else its lower bound.
int32_t Fallback(int32_t lower, int32_t upper)
{
    // A range of 1 to 99 gives 1, because zero lies below it; -5 to 5 gives 0.
    return lower > 0 || upper < 0 ? lower : 0;
}

}  // namespace

// The capabilities and the settings are held by reference and must outlive the validator; the
// filter is owned.
SettingsValidator::SettingsValidator(CapabilitiesManager& capabilities, std::unique_ptr<AttributeFilter> filter,
                                     Settings& settings)
    : m_rCapabilities(capabilities), m_pFilter(std::move(filter)), m_rSettings(settings)
{
    // Without a filter an inclusive one is built on the same capabilities, so the walk can use
    // m_pFilter without a null test.
    if (!m_pFilter)
        m_pFilter = std::make_unique<SettingsValidationAttributeFilter>(&capabilities, IOECONTEXT_INCLUSIVE,
                                                                        IOEFE_INCLUSIVE);
}

SettingsValidator::~SettingsValidator() = default;

// Enabled notifications let any setting pass; when changes are merely recorded, the setting must
// also be of the list-of-attributes kind tested here. The answer decides what enters the two sets
// of the Walk. The keys of deleted settings are reported without asking it.
bool SettingsValidator::PassesRecordingTest(const SettingIdWithContext& setting) const
{
    const SettingsNotificationManager& n = m_rSettings.GetSettingsNotificationManager();
    return n.AreNotificationsEnabled() || (n.AreChangesRecorded() && setting.IsListOfValuesOfListOfAttributes());
}

// The two arguments work independently: with E_EXAMINE_SETTINGS nothing is deleted or replaced
// here, yet collections are still collected or handed to the required-feature handler, which is
// told through the repair flag whether to repair.
uint32_t SettingsValidator::ValidateSettings(SettingsValidatorModeEnum mode, int32_t enforceRequiredFeatures)
{
    ExecutionContextLifetime context(
        KOVRA_CONTEXT_OF_PLACE(ECIE_SETTINGS_VALIDATOR, __FILE__, u"SettingsValidator::ValidateSettings", __LINE__));
    Walk walk{mode == E_VALIDATE_SETTINGS || mode == E_VALIDATE_SUPPLEMENTAL_SETTINGS, enforceRequiredFeatures, {}, {},
              FeatureIdWithContext()};
    ListValue& root = GetListOfAttributesFromSettings(m_rSettings);
    // When the filter leaves out unspecified values, an unspecified root ends the run before the
    // counters are touched, so GetLastValidatedCount still answers for the run before.
    if (!root.IsSpecified() && !m_pFilter->IsTakeAll() &&
        m_pFilter->GetUnspecifiedValuesClass() == AttributeFilter::E_EXCLUDE_UNSPECIFIED)
        return 0;
    m_uValidated = 0;
    m_uProblems = 0;
    // The root has no parent, hence false; WalkList adds the root's own unspecified state itself.
    WalkList(walk, root, false);
    // Both sets are filled only in a repairing mode, so an examination passes two empty sets.
    ReportSettingsAffectedByOperation(m_rSettings, walk.valueChanged, walk.parentSpecified);
    const uint32_t problems = m_uProblems;
    m_uLastValidated = m_uValidated;
    m_uValidated = 0;
    m_uProblems = 0;
    return problems;
}

// Handles one list and calls itself for nested ones. Unsupported members are only noted during the
// iteration and deleted after it, because deleting them would change the list under its iterator.
// Nested lists have therefore finished their own deletions before those of the outer list begin.
void SettingsValidator::WalkList(Walk& walk, ListValue& list, bool parentUnspecified)
{
    // The unspecified state is inherited: a specified value inside an unspecified collection is
    // treated as lying under an unspecified parent at any depth below.
    const bool unspecified = parentUnspecified || !list.IsSpecified();
    const bool isCollection = list.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES;
    // Null for a filter of another type; support and values are then both validated for every
    // member that reaches the test.
    const auto* validation = dynamic_cast<const SettingsValidationAttributeFilter*>(m_pFilter.get());
    const bool takeAll = m_pFilter->IsTakeAll();
    // An unsupported member, deleted after the walk of its list. Kind 2:
    // its value was specified under a parent that counts as specified; else 1.
    struct Unsupported {
        Attribute* attribute;
        // A copy, since the shared key is cut back before the deletions run.
        FeatureIdWithContext setting;
        int32_t kind;
    };
    std::vector<Unsupported> problems;
    HeldList held;
    FeatureIdWithContext& setting = walk.path;
    // Marks the length of this list's own key. Nested calls extend the same key and take their own
    // marks, so the key is back at this length whenever the loop moves on.
    const SettingIdWithContext::Mark mark = setting.GetMark();
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        Attribute* attribute = list.GetAttributeAtIterator(*it);
        AttributeValue* value = attribute ? attribute->GetValuePtr() : nullptr;
        if (!value)
            continue;
        // A member skipped here is not counted, and nothing inside it is visited.
        if (!value->IsSpecified() && !takeAll &&
            m_pFilter->GetUnspecifiedValuesClass() == AttributeFilter::E_EXCLUDE_UNSPECIFIED)
            continue;
        // The key of the tree itself: the store's child keys may map a member
        // into another context, where other capabilities apply.
        const AttributeId& id = attribute->GetAttributeId();
        const bool member = id.GetAttributeIdType() == AttributeId::E_FEATURE_ID;
        if (!member && id.GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            continue;
        // Set up before the push and scoped to the loop body, so every continue below also
        // restores the key.
        const KeyCutBack cutBack{&setting, mark};
        if (member)
            setting.PushFeature(static_cast<const FeatureId&>(id));
        else
            setting.PushListOfValuesItemId(static_cast<const ListOfValuesItemId&>(id));
        if (setting.GetSetting().GetAttributeIdType() != AttributeId::E_FEATURE_ID)
            continue;
        const bool support = takeAll || !validation || validation->IsSupportValidated(setting);
        const bool values = takeAll || !validation || validation->AreValuesValidated(setting);
        // A member that takes part in neither test is passed over with all its nested settings.
        // One with support alone is counted and tested, but its value is not entered.
        if (!support && !values)
            continue;
        ++m_uValidated;
        // Support is judged against the supported-features list of the
        // collection (its own or inherited); a collection without one, and
        // the job root, have nothing to judge against.
        if (isCollection && support && setting.HasSettingParent() && !m_rCapabilities.IsStatusFeature(setting) &&
            ContextHasSupportedList(held, setting.GetContextValue()) &&
            !(member ? IsMemberSupported(held, setting, static_cast<const FeatureId&>(id))
                     : m_rCapabilities.IsSupported(setting, false, false))) {
            // A specified member of an unspecified collection gets 1: it is deleted and reported
            // as deleted, but does not enter parentSpecified.
            const int32_t kind = value->IsSpecified() && !unspecified ? 2 : 1;
            problems.push_back(Unsupported{attribute, setting, kind});
            ++m_uProblems;
            // The value of an unsupported member is neither checked nor walked, so a collection
            // with three bad values inside counts as one problem.
            continue;
        }
        if (!values)
            continue;
        if (value->IsList()) {
            if (value->GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES) {
                // The stocks of the paper database are the device's own
                // records: a member the device did not give stays absent,
                // as under the change notifications.
                if (walk.enforce == 2) {
                    if (!setting.Contains(FeatureId(FEATURE_MEDIA_COL_DATABASE)))
                        RequiredFeatureHandler::RequiredFeaturesSettingsValidation(
                            m_rSettings, m_rCapabilities, setting, setting, walk.repair,
                            static_cast<const ListOfAttributes*>(&value->GetListValue()), 0);
                } else if (walk.enforce != 1)
                    m_oCollected.InsertSetting(setting);
            }
            WalkList(walk, value->GetListValue(), unspecified);
        } else if (CheckValue(walk, setting, *value, unspecified)) {
            ++m_uProblems;
        }
    }
    // Done before the early return below, so that examinations and lists without problems also
    // pass on what they found.
    KeepContext(held);
    if (!walk.repair || problems.empty())
        return;
    SetOfSettingIds deleted;
    for (Unsupported& problem : problems) {
        if (problem.kind == 2 && PassesRecordingTest(problem.setting))
            walk.parentSpecified.InsertSetting(problem.setting);
        // The nested keys have to be read before the deletion, which takes the value they are read
        // from.
        CollectNested(m_rSettings, problem.setting, problem.attribute->GetValue(), deleted);
        list.DeleteAttribute(problem.attribute);
    }
    m_rSettings.GetSettingsNotificationManager().ReportChanges(deleted, FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED));
    RevokeNotificationsForDeletedSettings(m_rSettings, deleted);
}

// Looks in three places, cheapest first: what this walk holds, what earlier walks kept, and the
// capabilities themselves. It also fills held for IsMemberSupported, so it has to be asked first
// for the same context. For a collection with 40 members and a list of its own, the list is read
// once and the other 39 answers come from held.
bool SettingsValidator::ContextHasSupportedList(HeldList& held, const FeatureIdWithContext& context) const
{
    if (held.held && held.changeCount == m_rCapabilities.GetCapabilitiesChangeCount() && held.context.IsEqual(context))
        return held.present;
    if (const HeldList* kept = FindKeptContext(context)) {
        held = *kept;
        return held.present;
    }
    // Both counts are taken before the reading, so a change made by the reading itself shows as a
    // difference afterwards.
    const uint64_t before = m_rCapabilities.GetCapabilitiesChangeCount();
    const uint64_t dictionaryAt = FeatureDictionary::GetChangeCount();
    bool inherited = false;
    const ListOfFeaturesSettingsReference list =
        m_rCapabilities.GetSupportedFeaturesReference(context, &inherited, nullptr, false, true, false);
    const bool present = !list.IsEmpty();
    // An inherited list is read again for the next member, with what its
    // reading does; so is one whose reading changed the capabilities.
    held.held = !inherited && m_rCapabilities.GetCapabilitiesChangeCount() == before;
    // The other fields may still describe an earlier context; with held.held false they are not
    // used.
    if (!held.held)
        return present;
    held.context = context;
    held.changeCount = before;
    held.present = present;
    held.dictionaryAt = dictionaryAt;
    held.kept = false;
    // The support of the context is asked for when a member first needs it. The old feature set is
    // dropped here so that a context without a list does not keep that of the context before it.
    held.contextSupported = -1;
    held.members.reset();
    // The list's features as the capabilities' own membership test reads
    // them: the store's cached set of the list (a list that is present is
    // one of the store's).
    if (present)
        held.members = m_rCapabilities.GetCapabilitiesSettings().GetFeatureListCaches().GetSet(
            list.GetSettingIdWithContext(), &list.GetListOfValuesRef());
    // One status feature anywhere in the context is enough to clear the flag, which sends its
    // members to the full support test and keeps the context out of HeldContexts.
    held.plain = !context.ContainsCpssContextSettings();
    for (uint32_t i = 0; held.plain && i < context.GetNumberOfEntries(); ++i) {
        const AttributeId& entry = context.GetEntry(i);
        if (entry.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
            m_rCapabilities.IsStatusFeature(static_cast<const FeatureId&>(entry)))
            held.plain = false;
    }
    return present;
}

// The pointer leads into the kept vector and is valid until KeepContext changes that vector; the
// caller copies the entry at once.
const SettingsValidator::HeldList* SettingsValidator::FindKeptContext(const FeatureIdWithContext& context) const
{
    if (!m_pHeldContexts || m_pHeldContexts->m_vContexts.empty())
        return nullptr;
    const HeldContexts& kept = *m_pHeldContexts;
    // The counts stand for all kept contexts together: kept at 7 and 3, nothing is answered once
    // the capabilities stand at 8.
    if (kept.m_pCapabilities != &m_rCapabilities ||
        kept.m_uCapabilitiesAt != m_rCapabilities.GetCapabilitiesChangeCount() ||
        kept.m_uDictionaryAt != FeatureDictionary::GetChangeCount())
        return nullptr;
    for (const HeldList& entry : kept.m_vContexts)
        if (entry.context.IsEqual(context))
            return &entry;
    return nullptr;
}

void SettingsValidator::KeepContext(const HeldList& held)
{
    // What was read and judged at the present counts, of a plain context:
    // a later walk at the same counts would read and judge it so again.
    if (!m_pHeldContexts || held.kept || !held.held || !held.plain)
        return;
    const uint64_t now = m_rCapabilities.GetCapabilitiesChangeCount();
    const uint64_t dictionary = FeatureDictionary::GetChangeCount();
    // If either count moved between the reading of the list and the end of the walk, the finding
    // is dropped.
    if (held.changeCount != now || held.dictionaryAt != dictionary)
        return;
    HeldContexts& kept = *m_pHeldContexts;
    if (kept.m_pCapabilities != &m_rCapabilities || kept.m_uCapabilitiesAt != now ||
        kept.m_uDictionaryAt != dictionary) {
        // Entries of another capabilities manager or of older counts are all removed before the
        // new identity is set, so the vector never mixes states.
        kept.m_vContexts.clear();
        kept.m_pCapabilities = &m_rCapabilities;
        kept.m_uCapabilitiesAt = now;
        kept.m_uDictionaryAt = dictionary;
    }
    for (HeldList& entry : kept.m_vContexts) {
        if (entry.context.IsEqual(held.context)) {
            // Replaces an entry that has since learned more, such as the support of the context,
            // which was still -1 when it was first kept.
            entry = held;
            entry.kept = true;
            return;
        }
    }
    kept.m_vContexts.push_back(held);
    // The flag is set on the stored copy, so a walk that takes the entry over unchanged does not
    // store it again.
    kept.m_vContexts.back().kept = true;
}

bool SettingsValidator::IsMemberSupported(HeldList& held, const FeatureIdWithContext& member,
                                          const FeatureId& feature) const
{
    // A member (not a status feature) of a context without status and CPSS
    // context features is supported when the context is and the context's
    // own list holds it: the context's answer and list serve all its
    // members.
    const uint64_t now = m_rCapabilities.GetCapabilitiesChangeCount();
    // Whatever the shortcut does not cover gets the full test: an inherited list, a context that
    // is not plain, capabilities that changed meanwhile, or a CPSS context feature.
    if (!held.held || !held.plain || !held.members || held.changeCount != now || feature.IsCpssContextFeature())
        return m_rCapabilities.IsSupported(member, false, false);
    if (held.contextSupported < 0) {
        // The job itself counts as supported without being asked about.
        const bool supported = held.context.IsFeatJob() || m_rCapabilities.IsSupported(held.context, false, false);
        if (m_rCapabilities.GetCapabilitiesChangeCount() != now) {
            // The reading changed the capabilities (an inherited list was
            // copied): what is held is read again.
            held.held = false;
            return m_rCapabilities.IsSupported(member, false, false);
        }
        held.contextSupported = supported ? 1 : 0;
        // The entry now holds more than the kept one, so KeepContext has to store it again.
        held.kept = false;
    }
    return held.contextSupported == 1 && held.members->IsFeatureIdInSet(feature);
}

// Answers false for a value that fits or has nothing to be measured against. Otherwise it builds a
// replacement, writes it only when repairing, and answers true in both modes, so examining and
// repairing count alike.
bool SettingsValidator::CheckValue(Walk& walk, const FeatureIdWithContext& setting, AttributeValue& value,
                                   bool parentUnspecified)
{
    // Called only after a value has failed, so values that fit cost no default lookup. The result
    // may be null.
    auto Default = [&]() {
        return m_rSettings.GetDefaultValueFromProvider(setting, setting.GetSetting(), SettingIdWithContext::ItemIdPtr(),
                                                       false);
    };
    std::unique_ptr<AttributeValue> replacement;
    switch (value.GetAttributeValueType()) {
    case AVK::AVTE_INTEGER:
    case AVK::AVTE_RANGEOFINTEGER: {
        int32_t lower = std::numeric_limits<int32_t>::min();
        int32_t upper = std::numeric_limits<int32_t>::max();
        if (!m_rCapabilities.GetIntegerRange(setting, lower, upper))
            return false;
        // Both bounds are inclusive, and a range has to lie wholly inside: against 1 to 10, the
        // range 5 to 20 fails. The same test is applied to the default.
        auto fits = [&](const AttributeValue& v) {
            if (v.GetAttributeValueType() == AVK::AVTE_INTEGER) {
                const int32_t n = static_cast<const IntegerValue&>(v).GetValue();
                return n >= lower && n <= upper;
            }
            if (v.GetAttributeValueType() != AVK::AVTE_RANGEOFINTEGER)
                return false;
            const auto& r = static_cast<const RangeOfIntegerValue&>(v);
            return r.GetLowerBound() >= lower && r.GetUpperBound() <= upper;
        };
        if (fits(value))
            return false;
        replacement = Default();
        // A default of another type is refused even if its numbers fit. With 1 to 100 supported, a
        // value of 150 and a default of 200 end as 1; a range ends as 1 to 1.
        if (!replacement || replacement->GetAttributeValueType() != value.GetAttributeValueType() || !fits(*replacement)) {
            replacement = value.Clone();
            const int32_t n = Fallback(lower, upper);
            if (value.GetAttributeValueType() == AVK::AVTE_INTEGER)
                static_cast<IntegerValue&>(*replacement).SetValue(n);
            else
                static_cast<RangeOfIntegerValue&>(*replacement).SetValue(n, n);
        }
        break;
    }
    case AVK::AVTE_DIMENSION:
    case AVK::AVTE_RANGEOFDIMENSION: {
        Dimension low;
        Dimension high;
        if (!m_rCapabilities.GetDimensionRange(setting, low, high))
            return false;
        // Written with less-than alone, so a dimension equal to either limit passes.
        auto fits = [&](const AttributeValue& v) {
            if (v.GetAttributeValueType() == AVK::AVTE_DIMENSION) {
                const Dimension& d = static_cast<const DimensionValue&>(v).GetValue();
                return !(d < low) && !(high < d);
            }
            if (v.GetAttributeValueType() != AVK::AVTE_RANGEOFDIMENSION)
                return false;
            const auto& r = static_cast<const RangeOfDimensionValue&>(v);
            return !(r.GetLowerBound() < low) && !(high < r.GetUpperBound());
        };
        if (fits(value))
            return false;
        replacement = Default();
        if (!replacement || replacement->GetAttributeValueType() != value.GetAttributeValueType() || !fits(*replacement)) {
            // Zero takes the units of the lower limit. With limits of 10 and 500 it lies below the
            // range, and the lower limit is used.
            const Dimension zero(0.0, low.GetUnits());
            const Dimension last = !(zero < low) && !(high < zero) ? zero : low;
            replacement = value.Clone();
            if (value.GetAttributeValueType() == AVK::AVTE_DIMENSION)
                static_cast<DimensionValue&>(*replacement).SetValue(last);
            else
                static_cast<RangeOfDimensionValue&>(*replacement).SetValue(last, last);
        }
        break;
    }
    case AVK::AVTE_OPTION: {
        const auto& option = static_cast<const OptionValue&>(value);
        if (option.GetValue().GetAttributeIdType() != AttributeId::E_VALUE_ID)
            return false;
        const auto& held = static_cast<const ValueId&>(option.GetValue());
        if (held.GetValueEnum() == VALUE_UNSPECIFIED)
            return false;
        // A generated value of a user-definable feature is accepted without being in the list of
        // options.
        if (held.IsDynamicallyGeneratedAttributeId() && m_rCapabilities.IsFeatureUserDefinableInParent(setting, false))
            return false;
        // Most values are supported: they are looked up in the capability's
        // own list, which is copied only for a value that needs replacing.
        bool found = false;
        const ListOfValuesSettingsReference options = m_rCapabilities.GetOptions(setting, &found);
        // Without options there is nothing to compare with, so the value passes. An empty list
        // that was found lets no value through that gets this far.
        if (!found || options.IsValueIdInList(held))
            return false;
        std::vector<ValueId> supported;
        options.GetVectorOfValues(supported);
        auto isSupported = [&](const ValueId& v) {
            return std::find(supported.begin(), supported.end(), v) != supported.end();
        };
        const bool required = m_rCapabilities.IsFeatureRequired(setting, false);
        replacement = Default();
        const ValueId* fallback = nullptr;
        // This pointer leads into replacement, so it must not be read after replacement is
        // reassigned below.
        if (replacement && replacement->GetAttributeValueType() == AVK::AVTE_OPTION &&
            static_cast<const OptionValue&>(*replacement).GetValue().GetAttributeIdType() == AttributeId::E_VALUE_ID)
            fallback = &static_cast<const ValueId&>(static_cast<const OptionValue&>(*replacement).GetValue());
        const bool defaultUnspecified = !fallback || fallback->GetValueEnum() == VALUE_UNSPECIFIED;
        // A supported default is taken as it is. With A and B supported, a required feature whose
        // default is C gets A, and one that is not required becomes unspecified. An unspecified
        // default of a feature that is not required stays as the provider gave it.
        if (defaultUnspecified || !isSupported(*fallback)) {
            if (required && !supported.empty())
                replacement = std::make_unique<OptionValue>(supported.front());
            else if (!defaultUnspecified || supported.empty() || !replacement) {
                // The value becomes "unspecified": the unsupported one does
                // not come back when something specifies the setting again.
                replacement = std::make_unique<OptionValue>(ValueId(VALUE_UNSPECIFIED));
                replacement->SetIsSpecified(false);
            }
        }
        break;
    }
    default:
        return false;
    }
    // An unspecified value stays unspecified and only its content changes. A specified one follows
    // its replacement, except that a required feature under a specified parent is kept specified
    // even when the default was not.
    if (!value.IsSpecified())
        replacement->SetIsSpecified(false);
    else if (!replacement->IsSpecified() && !parentUnspecified && m_rCapabilities.IsFeatureRequired(setting, false))
        replacement->SetIsSpecified(true);
    if (walk.repair) {
        // Read before the assignment, which overwrites the old state. A replacement that was
        // unspecified and remains so is counted but not reported.
        const bool anySpecified = value.IsSpecified() || replacement->IsSpecified();
        value.Assign(*replacement);
        // Set explicitly, so the result does not depend on whether Assign carries the flag over.
        value.SetIsSpecified(replacement->IsSpecified());
        if (!parentUnspecified && anySpecified && PassesRecordingTest(setting))
            walk.valueChanged.InsertSetting(setting);
    }
    return true;
}
