#include "modellib/constraintengine/engine/FeatureInfo.h"

#include <algorithm>
#include <map>

#include "modellib/constraintengine/InterpretedState.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/IConstraintMsgRequest.h"
#include "modellib/constraintengine/engine/ConstraintEngineMkII.h"
#include "modellib/constraintengine/engine/ConstraintMkII.h"
#include "modellib/constraintengine/engine/ContextFeatureInfo.h"
#include "modellib/constraintengine/engine/IConstraintEngineMkIIHost.h"
#include "modellib/constraintengine/engine/MultiOptionFeatureInfo.h"
#include "modellib/constraintengine/engine/OptionFeatureInfo.h"
#include "modellib/constraintengine/engine/ValueFeatureInfos.h"
#include "modellib/datamodel/CoreDllPerThreadStorageBase.h"
#include "modellib/datamodel/ListOfValues.h"
#include "toolbox/env/TextResourceLoader.h"

using namespace FeatureInfoCodes;
using AVK = AttributeValueKinds;

bool ConstraintIdLess::operator()(const ConstraintMkII* a, const ConstraintMkII* b) const
{
    return a->GetConstraintId() < b->GetConstraintId();
}

ConstraintSet::Entries::const_iterator ConstraintSet::LowerBound(uint32_t id) const noexcept
{
    return std::lower_bound(m_entries.begin(), m_entries.end(), id,
                            [](const Entry& entry, uint32_t wanted) { return entry.id < wanted; });
}

std::pair<ConstraintSet::const_iterator, bool> ConstraintSet::insert(const ConstraintMkII* constraint)
{
    const uint32_t id = constraint->GetConstraintId();
    auto it = LowerBound(id);
    if (it != m_entries.end() && it->id == id)
        return {const_iterator(it), false};
    it = m_entries.insert(it, Entry{id, constraint});
    return {const_iterator(it), true};
}

ConstraintSet::size_type ConstraintSet::EraseFrom(const ConstraintMkII* constraint)
{
    const uint32_t id = constraint->GetConstraintId();
    const auto it = LowerBound(id);
    if (it == m_entries.end() || it->id != id)
        return 0;
    m_entries.erase(it);
    return 1;
}

ConstraintSet::const_iterator ConstraintSet::erase(const_iterator position)
{
    return const_iterator(m_entries.erase(position.m_it));
}

ConstraintSet::size_type ConstraintSet::CountIn(const ConstraintMkII* constraint) const
{
    return find(constraint) != end() ? 1 : 0;
}

ConstraintSet::const_iterator ConstraintSet::find(const ConstraintMkII* constraint) const
{
    const uint32_t id = constraint->GetConstraintId();
    const auto it = LowerBound(id);
    return const_iterator(it != m_entries.end() && it->id == id ? it : m_entries.end());
}

// ---- creation -----------------------------------------------------------------

namespace {
// The block size of the feature-state pool: the largest kind.
constexpr std::size_t kFeatureInfoBlockSize = std::max({sizeof(OptionFeatureInfo), sizeof(MultiOptionFeatureInfo),
                                                        sizeof(IntegerFeatureInfo), sizeof(DimensionFeatureInfo),
                                                        sizeof(StringFeatureInfo), sizeof(BooleanFeatureInfo),
                                                        sizeof(ContextFeatureInfo), sizeof(BytesFeatureInfo),
                                                        sizeof(DateTimeFeatureInfo)});
}  // namespace

void* FeatureInfo::operator new(std::size_t size)
{
    return DataModelPool::AllocateFromPool(E_POOL_FEATURE_INFO, kFeatureInfoBlockSize, size);
}

void FeatureInfo::operator delete(void* block, std::size_t size) noexcept
{
    DataModelPool::ReturnToPool(E_POOL_FEATURE_INFO, kFeatureInfoBlockSize, block, size);
}

SharedPtr<FeatureInfo> FeatureInfo::CreateFeatureInfo(const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
{
    const SettingId& setting = feature.GetSetting();
    AVK::AttributeValueEnum syntax = setting.GetUniqueSyntax();
    // An item of a list is a value of the list's element syntax.
    const bool isItem = feature.EndsInItemId();
    bool list = false;
    if (syntax == AVK::AVTE_LISTOFVALUES) {
        syntax = setting.GetSyntax();
        list = !isItem;
    }
    FeatureInfo* state = nullptr;
    switch (syntax) {
    case AVK::AVTE_OPTION:
        if (list)
            state = new MultiOptionFeatureInfo(feature, engine);
        else
            state = new OptionFeatureInfo(feature, engine);
        break;
    case AVK::AVTE_INTEGER:
    case AVK::AVTE_RANGEOFINTEGER:
        state = new IntegerFeatureInfo(feature, engine);
        break;
    case AVK::AVTE_DIMENSION:
    case AVK::AVTE_RANGEOFDIMENSION:
        state = new DimensionFeatureInfo(feature, engine);
        break;
    case AVK::AVTE_STRING:
        state = new StringFeatureInfo(feature, engine);
        break;
    case AVK::AVTE_BOOLEAN:
        state = new BooleanFeatureInfo(feature, engine);
        break;
    case AVK::AVTE_LISTOFATTRIBUTES:
        state = new ContextFeatureInfo(feature, engine);
        break;
    case AVK::AVTE_BYTES:
        state = new BytesFeatureInfo(feature, engine);
        break;
    case AVK::AVTE_DATETIME:
        state = new DateTimeFeatureInfo(feature, engine);
        break;
    default:
        // Page sizes, resolutions, lists of lists: no constraint can act.
        return SharedPtr<FeatureInfo>();
    }
    return SharedPtr<FeatureInfo>(state);
}

FeatureInfo::FeatureInfo(FeatureInfoKind kind, const SettingIdWithContext& feature, ConstraintEngineMkII& engine)
    : m_kind(kind), m_feature(feature), m_engine(&engine)
{
    m_jobLevelFeatureInfo = engine.GetHost().GetFeatureInfoOutsideSpecialPage(m_feature);
}

FeatureInfo::~FeatureInfo() = default;

IConstraintEngineMkIIHost& FeatureInfo::GetHost() const
{
    return m_engine->GetHost();
}

// ---- links ----------------------------------------------------------------------

FeatureInfo& FeatureInfo::GetListItemTemplate()
{
    if (m_listItemTemplateState == E_UNKNOWN) {
        m_listItemTemplateState = E_NO;
        if (m_feature.ContainsNonZeroListOfValuesItemId()) {
            FeatureIdWithContext zeroed;
            m_feature.GetCopyWithZeroedListOfValueItemIds(zeroed);
            m_listItemTemplate = GetHost().GetFeatureInfo(zeroed, true);
            if (m_listItemTemplate && m_listItemTemplate.get() != this)
                m_listItemTemplateState = E_YES;
        }
    }
    return m_listItemTemplateState == E_YES ? *m_listItemTemplate : *this;
}

SharedPtr<FeatureInfo> FeatureInfo::GetContextFeatureInfo()
{
    ContextFeatureInfoPointer();
    return m_contextFeatureInfo;
}

FeatureInfo* FeatureInfo::FindContextFeatureInfo()
{
    if (!m_bContextFeatureInfoKnown) {
        m_bContextFeatureInfoKnown = true;
        if (!m_feature.IsFeatJob()) {
            std::unique_ptr<SettingIdWithContext> up;
            if (m_feature.GetLeafAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID) {
                SettingIdWithContext::ItemIdPtr item;
                up = m_feature.GetWithoutLeafListOfValuesItemId(item);
            } else {
                up = m_feature.GetContext();
            }
            // The root collection always exists: a job-level feature has no
            // enclosing context to wait for.
            if (up && !up->IsFeatJob())
                m_contextFeatureInfo = GetHost().GetFeatureInfo(*up, true);
        }
    }
    return m_contextFeatureInfo.get();
}

void FeatureInfo::AddDependentFeature(const SharedPtr<FeatureInfo>& dependent)
{
    if (!dependent)
        return;
    for (const auto& f : m_dependentFeatures)
        if (f->IsEqual(dependent->m_feature))
            return;
    m_dependentFeatures.push_back(SharedPtr<FeatureIdWithContext>(new FeatureIdWithContext(dependent->m_feature)));
}

namespace {

// The item index that follows the n-th list of collections of the key, -1 when none.
int32_t ItemIndexAtDepth(const SettingIdWithContext& key, uint32_t depth)
{
    FeatureIdWithContext before, after;
    SettingIdWithContext::ItemIdPtr item;
    key.SplitAtListOfValuesOfListOfAttributes(depth, before, after, item);
    return item ? static_cast<int32_t>(item->GetItemIndex()) : -1;
}

FeatureIdWithContext RebuildAtDepth(const FeatureIdWithContext& feature, const FeatureIdWithContext& listFeature,
                                    uint32_t newIndex)
{
    const uint32_t depth = listFeature.GetNumberOfListOfValuesOfListOfAttributes();
    FeatureIdWithContext result(listFeature);
    result.PushListOfValuesItemId(ListOfValuesItemId(newIndex));
    if (feature.GetNumberOfListOfValuesOfListOfAttributes() == depth &&
        feature.GetLeafAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID &&
        feature.IsEqualIgnoringListOfValuesItemIds(listFeature))
        return result;
    FeatureIdWithContext before, after;
    SettingIdWithContext::ItemIdPtr item;
    feature.SplitAtListOfValuesOfListOfAttributes(depth ? depth - 1 : 0, before, after, item);
    result.PushSettingIdWithContext(after);
    return result;
}

}  // namespace

std::atomic<uint64_t> FeatureInfo::s_capabilityEpoch{0};

void FeatureInfo::KeepSharedExecutableAnswer(uint64_t epoch, const SharedPtr<ConditionOptions>& options,
                                             const SharedPtr<AttributeValue>& value, int32_t comparison,
                                             int32_t answer, int32_t override)
{
    // A feature's conditions test a handful of values: a full table starts again.
    constexpr size_t kMaxAnswers = 16;
    if (m_uSharedAnswersEpoch != epoch + 1 || m_sharedAnswers.size() >= kMaxAnswers) {
        m_uSharedAnswersEpoch = 0;
        m_sharedAnswers.clear();
    }
    if (m_sharedAnswers.empty()) {
        // One block of the thread's pools for the first few.
        m_sharedAnswers.reserve(4);
    }
    m_sharedAnswers.push_back({value.get(), options.get(), comparison, answer, override, options, value});
    m_uSharedAnswersEpoch = epoch + 1;
}

void FeatureInfo::NoteCapabilityChange() noexcept
{
    s_capabilityEpoch.fetch_add(1, std::memory_order_relaxed);
}

void FeatureInfo::RenumberListItem(const FeatureIdWithContext& listFeature, const ListOfValuesItemId& item)
{
    m_feature = RebuildAtDepth(m_feature, listFeature, item.GetItemIndex());
    NoteCapabilityChange();
}

void FeatureInfo::ShiftListItem(const FeatureIdWithContext& listFeature, int32_t delta)
{
    const uint32_t depth = listFeature.GetNumberOfListOfValuesOfListOfAttributes();
    const int32_t current = ItemIndexAtDepth(m_feature, depth ? depth - 1 : 0);
    if (current < 0)
        return;
    m_feature = RebuildAtDepth(m_feature, listFeature, static_cast<uint32_t>(current + delta));
    NoteCapabilityChange();
}

// ---- cached answers ------------------------------------------------------------------

FeatureInfo::TriState& FeatureInfo::Slot(CacheSlot slot) noexcept
{
    switch (slot) {
    case E_CONSTRAINTS_ALLOWED:
        return m_constraintsAllowed;
    case E_SUPPORTED:
        return m_supported;
    case E_REQUIRED:
        return m_required;
    case E_USER_DEFINABLE:
        return m_userDefinable;
    case E_IMMUTABLE:
        return m_immutable;
    case E_STATE_ONLY:
    default:
        return m_stateOnly;
    }
}

bool FeatureInfo::CachedAnswer(CacheSlot slot)
{
    TriState& own = Slot(slot);
    if (own != E_UNKNOWN)
        return own == E_YES;
    FeatureInfo& holder = GetListItemTemplate();
    TriState& held = holder.Slot(slot);
    if (held != E_UNKNOWN)
        return held == E_YES;
    IConstraintEngineMkIIHost& host = GetHost();
    const FeatureIdWithContext& f = holder.m_feature;
    bool answer = false;
    switch (slot) {
    case E_CONSTRAINTS_ALLOWED:
        answer = host.AreConstraintsInvolvingFeatureAllowed(f) && host.IsFeatureConstrainable(f);
        break;
    case E_SUPPORTED:
        answer = host.IsFeatureSupported(f);
        break;
    case E_REQUIRED:
        answer = &holder == this ? HostSaysFeatureRequired() : host.IsFeatureRequired(f);
        break;
    case E_USER_DEFINABLE:
        answer = host.IsFeatureUserDefinable(f);
        break;
    case E_IMMUTABLE:
        answer = host.IsFeatureImmutable(f) && !holder.IsStateOnly();
        break;
    case E_STATE_ONLY:
        answer = host.IsFeatureStateOnly(f);
        break;
    }
    held = answer ? E_YES : E_NO;
    return answer;
}

bool FeatureInfo::HostSaysFeatureRequired()
{
    IConstraintEngineMkIIHost& host = GetHost();
    CapabilitiesStamp before;
    const bool stamped = host.GetCapabilitiesStamp(before);
    if (stamped && m_bRequiredRead && m_requiredReadAt == before)
        return m_bRequiredAnswer;
    m_bRequiredRead = false;
    const bool answer = host.IsFeatureRequired(m_feature);
    // Kept only when nothing changed while it was asked.
    CapabilitiesStamp after;
    if (stamped && host.GetCapabilitiesStamp(after) && after == before) {
        m_requiredReadAt = before;
        m_bRequiredAnswer = answer;
        m_bRequiredRead = true;
    }
    return answer;
}

bool FeatureInfo::IsContextBoundary()
{
    if (m_contextBoundary == E_UNKNOWN) {
        bool boundary = m_feature.GetLeafAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID;
        if (!boundary && !m_feature.IsFeatJob())
            boundary = m_feature.GetSetting().GetFeatureEnum() != DataModelIds::FEATURE_JOB_LEVEL &&
                       static_cast<const FeatureId&>(m_feature.GetSetting()).GetParentTypeEnum() ==
                           DataModelIds::E_MANAGED_CONTEXT_PARENT;
        m_contextBoundary = boundary ? E_YES : E_NO;
    }
    return m_contextBoundary == E_YES;
}

// ---- values ------------------------------------------------------------------------------

SharedPtr<AttributeValue> FeatureInfo::GetCurrentValue()
{
    if (m_currentValueSpecified == E_UNKNOWN) {
        m_currentValue = GetHost().GetCurrentValue(m_feature);
        bool specified = m_currentValue && m_currentValue->IsSpecified();
        if (specified && m_currentValue->GetAttributeValueType() == AVK::AVTE_LISTOFVALUES &&
            static_cast<const ListOfValues&>(*m_currentValue).GetSize() == 0)
            specified = false;
        m_currentValueSpecified = specified ? E_YES : E_NO;
    }
    return m_currentValue;
}

bool FeatureInfo::IsCurrentValueSpecified()
{
    GetCurrentValue();
    return m_currentValueSpecified == E_YES;
}

void FeatureInfo::SetPreviousValue(const SharedPtr<AttributeValue>& value)
{
    IConstraintEngineMkIIHost& host = GetHost();
    if (host.IsFirstCycle() || host.IsSynchronisationPhase())
        return;
    if (m_previousValue) {
        if (!value || m_previousValue->IsEqual(*value))
            return;
    }
    m_previousValue = value;
}

SharedPtr<AttributeValue> FeatureInfo::GetDefaultValue()
{
    if (!m_defaultValue)
        m_defaultValue = GetHost().GetDefaultValue(m_feature);
    return m_defaultValue;
}

SharedPtr<AttributeValue> FeatureInfo::GetSupplementalDefaultValue()
{
    if (!m_supplementalDefaultValue)
        m_supplementalDefaultValue = GetHost().GetUnspecifiedDefaultAsSpecified(m_feature);
    return m_supplementalDefaultValue;
}

// ---- constraint bookkeeping ----------------------------------------------------------

namespace {

// The room a state's list of priorities is given with its first one.
constexpr size_t kFirstPriorityRoom = 4;

}  // namespace

void FeatureInfo::AddParticipatingConstraint(ConstraintMkII* constraint)
{
    if (!constraint)
        return;
    // Room for a few at once: a state's rules arrive one by one while its
    // rules are specialised, and the small steps would each take a block.
    if (m_participatingConstraints.capacity() == 0)
        m_participatingConstraints.reserve(kFirstParticipatingRoom);
    m_participatingConstraints.push_back(constraint);
    const unsigned priority = constraint->GetPriority();
    // Most of a state's rules share one priority: the last one is tried first.
    if (m_constraintPriorities.empty()) {
        // Room for the few priorities a state's rules come at: a second one
        // is common, and growing one step at a time would take a block each.
        m_constraintPriorities.reserve(kFirstPriorityRoom);
        m_constraintPriorities.push_back(priority);
    } else if (m_constraintPriorities.back() < priority) {
        m_constraintPriorities.push_back(priority);
    } else if (m_constraintPriorities.back() != priority) {
        const auto at = std::lower_bound(m_constraintPriorities.begin(), m_constraintPriorities.end(), priority);
        if (*at != priority)
            m_constraintPriorities.insert(at, priority);
    }
    m_bTriggerOfKnown = false;
}

void FeatureInfo::CollectConstraintPriorities(std::vector<unsigned>& out) const
{
    out.insert(out.end(), m_constraintPriorities.begin(), m_constraintPriorities.end());
}

bool FeatureInfo::AddOrRemove(ConstraintSet& set, const ConstraintMkII* constraint, bool add, int32_t change)
{
    if (!constraint)
        return false;
    bool changed = false;
    if (add) {
        changed = set.insert(constraint).second || static_cast<bool>(constraint->GetConstraintMsgRequest());
    } else {
        changed = set.erase(constraint) != 0;
    }
    if (changed && change)
        PostChange(static_cast<DataModelIds::FeatureChangeEnum>(change));
    return changed;
}

void FeatureInfo::PostChange(DataModelIds::FeatureChangeEnum change)
{
    GetHost().PostFeatureChange(SharedPtr<SettingIdWithContext>(new FeatureIdWithContext(m_feature)),
                                FeatureChangeId(change));
}

void FeatureInfo::AddDisablingConstraint(const ConstraintMkII* c)
{
    AddOrRemove(m_disabledBy, c, true, DataModelIds::FEAT_CHANGE_STATE_CHANGED);
}
void FeatureInfo::RemoveDisablingConstraint(const ConstraintMkII* c)
{
    AddOrRemove(m_disabledBy, c, false, DataModelIds::FEAT_CHANGE_STATE_CHANGED);
}
void FeatureInfo::AddUnspecifiedRestriction(const ConstraintMkII* c)
{
    AddOrRemove(m_unspecifiedRestrictedBy, c, true, DataModelIds::FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}
void FeatureInfo::RemoveUnspecifiedRestriction(const ConstraintMkII* c)
{
    AddOrRemove(m_unspecifiedRestrictedBy, c, false, DataModelIds::FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}
void FeatureInfo::AddUnspecifiedLightRestriction(const ConstraintMkII* c)
{
    AddOrRemove(m_unspecifiedLightlyRestrictedBy, c, true, DataModelIds::FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}
void FeatureInfo::RemoveUnspecifiedLightRestriction(const ConstraintMkII* c)
{
    AddOrRemove(m_unspecifiedLightlyRestrictedBy, c, false, DataModelIds::FEAT_CHANGE_UNSPECIFIED_STATE_CHANGED);
}
void FeatureInfo::AddUnspecifiedPreference(const ConstraintMkII* c)
{
    AddOrRemove(m_unspecifiedPreferredBy, c, true, 0);
}
void FeatureInfo::RemoveUnspecifiedPreference(const ConstraintMkII* c)
{
    AddOrRemove(m_unspecifiedPreferredBy, c, false, 0);
}

void FeatureInfo::RecordRectifyingConstraint(const ConstraintMkII* constraint)
{
    if (constraint)
        m_rectifiedBy.insert(constraint);
}

void FeatureInfo::EndOfConstraintRun(bool starting)
{
    m_bRunningConstraints = starting;
    if (starting)
        EndOfConstraintRun();
}

void FeatureInfo::EndOfConstraintRun()
{
    if (!m_rectifiedBy.empty())
        GetHost().NoteRunInputsChange();
    while (!m_rectifiedBy.empty()) {
        const ConstraintMkII* constraint = *m_rectifiedBy.begin();
        m_rectifiedBy.erase(m_rectifiedBy.begin());
        RemoveConstraintEffects(constraint, false);
    }
}

FeaturePriority FeatureInfo::GetSetBlockingPriority(const ConstraintSet& constraints)
{
    FeaturePriority best;
    for (const ConstraintMkII* c : constraints) {
        FeaturePriority p = c->GetTriggerLowestPriority();
        if (p.IsEmpty())
            continue;
        if (best.IsEmpty() || best > p)
            best = p;
    }
    return best;
}

// ---- priorities ------------------------------------------------------------------------

void FeatureInfo::ComputeNaturalPriority()
{
    ConstraintEngineMkII& engine = *m_engine;
    // The chain without its item ids: most keys have none and serve as they are.
    FeatureIdWithContext withoutItems;
    const bool hasItems = m_feature.ContainsListOfValuesItemId();
    if (hasItems)
        m_feature.GetCopyWithoutListOfValueItemIds(withoutItems);
    const SettingIdWithContext& f = hasItems ? static_cast<const SettingIdWithContext&>(withoutItems) : m_feature;
    // The levels are 0 or 1 (set below), 3, 5, then one number per level of
    // the chain (at most one per entry): room for all of them at once.
    FeaturePriority levels;
    levels.Reserve(3 + f.GetNumberOfEntries());
    levels.Append(0u);
    levels.Append(3u);
    levels.Append(5u);
    // The chain is walked as runs [from, to) of its entries (no item ids
    // are left in it): the number of a run is looked up without making its key.
    const uint64_t* keys = f.GetComparisonKeys().data();
    const uint32_t count = f.GetNumberOfEntries();
    uint32_t from = 0;
    // Each round numbers one level of the chain, outermost first: the
    // longest known run from `from`, else its first entry, numbered anew.
    for (uint32_t guard = 0; guard < 64 && from < count; ++guard) {
        uint32_t to = count;
        int32_t number = engine.GetFeatureNaturalNumber(keys + from, to - from);
        while (number == 0) {
            if (to - from == 1) {
                FeatureIdWithContext first;
                first.PushSetting(static_cast<const SettingId&>(f.GetEntry(from)));
                number = engine.AssignFeatureNaturalNumber(first);
                break;
            }
            --to;
            number = engine.GetFeatureNaturalNumber(keys + from, to - from);
        }
        levels.Append(static_cast<uint32_t>(number));
        // The whole rest of the chain was numbered: done.
        if (to == count)
            break;
        // The rest of the chain below the level just numbered: past the
        // first entry from `from` on equal to the run's last one.
        const uint64_t last = keys[to - 1];
        while (from < count && keys[from] != last)
            ++from;
        ++from;
    }
    const uint64_t rank = IsImmutable() ? 0u : 1u;
    levels.SetLevel(static_cast<uint32_t>(rank));
    // The levels are [rank, 3, 5] and the chain's numbers (made above):
    // with at most two numbers, each plus one (so that a priority that ends
    // first ranks first, as on the levels) goes below the rank's bit.
    // kNoNaturalKey is never made.
    m_uNaturalKey = kNoNaturalKey;
    const FeaturePriorityLevels made = levels.GetLevels();
    if (made.size() <= 5) {
        const uint64_t first = made.size() > 3 ? uint64_t(made[3]) + 1 : 0;
        const uint64_t second = made.size() > 4 ? uint64_t(made[4]) + 1 : 0;
        if (first < (uint64_t(1) << 31) - 1 && second < (uint64_t(1) << 32))
            m_uNaturalKey = (rank << 63) | (first << 32) | second;
    }
    m_naturalPriority = std::move(levels);
    m_bNaturalPriorityKnown = true;
}

void FeatureInfo::TakeNaturalPriority()
{
    m_priority = GetNaturalPriority();
}

void FeatureInfo::MarkChangedInCycle()
{
    GetPriority().SetLevel(2);
}

void FeatureInfo::ResetChangedInCycle()
{
    GetPriority().SetLevel(3);
    m_changedInCycle = false;
}

void FeatureInfo::MarkScheduled()
{
    GetPriority().SetLevel(4);
}

void FeatureInfo::MarkRun()
{
    GetPriority().SetLevel(5);
}

// ---- UI states ---------------------------------------------------------------------------

SharedPtr<InterpretedState> FeatureInfo::BuildInterpretedState(const ConstraintSet& constraints)
{
    bool disabled = false, hidden = false, cleared = false;
    CKString info;
    std::vector<SharedPtr<IConstraintMsgRequest>> requests;
    for (const ConstraintMkII* c : constraints) {
        const int32_t behaviour = c->GetDisableBehavior();
        if (behaviour == 24)
            continue;
        disabled = true;
        if (behaviour == 22)
            hidden = true;
        if (behaviour == 23)
            cleared = true;
        if (SharedPtr<IConstraintMsgRequest> request = c->GetConstraintMsgRequest()) {
            bool seen = false;
            for (const auto& r : requests)
                if (r->IsEqual(*request))
                    seen = true;
            if (!seen)
                requests.push_back(request);
        }
        if (const uint32_t id = c->GetInfoBtnMsgId()) {
            const CKString text = TextResourceLoader::LoadStringW(id);
            if (!text.IsEmpty() && info.Find(text, 0) < 0) {
                if (!info.IsEmpty())
                    info += u"\n\n";
                info += text;
            }
        }
    }
    CKString cbr;
    if (!requests.empty())
        cbr = m_engine->GenerateConstraintMessage(requests);
    return SharedPtr<InterpretedState>(new InterpretedState(disabled, cleared, hidden, info, cbr,
                                                            InterpretedState::kNoConstrainingFeatPriority));
}

SharedPtr<InterpretedState> FeatureInfo::GetFeatureInterpretedState()
{
    return BuildInterpretedState(m_disabledBy);
}

SharedPtr<InterpretedState> FeatureInfo::GetFeatureControlInterpretedState()
{
    ConstraintSet both = m_unspecifiedRestrictedBy;
    both.insert(m_disabledBy.begin(), m_disabledBy.end());
    return BuildInterpretedState(both);
}

void FeatureInfo::GetValueInterpretedStates(const std::vector<ValueId>&, std::vector<InterpretedState>&, bool,
                                            CKString&, CKString&)
{
}

// ---- virtual operations: base behaviour ----------------------------------------------------

void FeatureInfo::ProcessCurrentValueChange()
{
    GetHost().NoteRunInputsChange();
    m_changedInCycle = true;
    InvalidateCurrentValue();
    if (GetHost().IsFirstCycle())
        ClearPreviousValue();
    // A special-page feature without a value of its own follows the
    // job-level value: its constraints must run again. Those listed now are
    // asked; the list only grows at its end meanwhile (each key is held by
    // the list, which may move: it is read by index).
    const size_t count = m_dependentFeatures.size();
    for (size_t i = 0; i < count; ++i) {
        const FeatureIdWithContext& key = *m_dependentFeatures[i];
        SharedPtr<FeatureInfo> dependent = GetHost().GetFeatureInfo(key, true);
        if (dependent && dependent->IsEnclosingContextSpecified() && !dependent->IsCurrentValueSpecified())
            GetHost().ScheduleFeatureInfo(dependent);
    }
}

void FeatureInfo::ResetCapabilityStatesAndPriority()
{
    ResetCapabilityStates();
    m_priority.Clear();
}

void FeatureInfo::ResetCapabilityStates()
{
    NoteCapabilityChange();
    FeatureInfo& holder = GetListItemTemplate();
    for (FeatureInfo* s : {this, &holder}) {
        s->m_constraintsAllowed = E_UNKNOWN;
        s->m_supported = E_UNKNOWN;
        s->m_required = E_UNKNOWN;
        s->m_userDefinable = E_UNKNOWN;
    }
}

void FeatureInfo::ClearPreviousValue()
{
    m_previousValue.Unshare();
}

void FeatureInfo::UpdateDisablingConstraint(int32_t state, const ConstraintMkII* constraint, const ValSet&, int32_t)
{
    if (!constraint || TypeOf(constraint) != 10 || !ParticipatesInTarget(constraint))
        return;
    if (state == kConditionMet || state == kConditionMetSettled || state == kConditionMetAtJobLevel)
        AddDisablingConstraint(constraint);
    else
        RemoveDisablingConstraint(constraint);
}

bool FeatureInfo::JobLevelValueStandsIn(const ConditionOptions& options)
{
    return !IsCurrentValueSpecified() &&
           options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages() == ConditionOptions::USE_JOB_LEVEL_VALUE;
}

bool FeatureInfo::MayRemoveConstraintEffects(const ConstraintMkII* constraint, bool onlyWhenTriggerNotMet)
{
    if (!constraint)
        return false;
    if (!onlyWhenTriggerNotMet)
        return true;
    const int32_t trigger = constraint->EvaluateTrigger();
    return trigger == kConditionNotMet || trigger == kConditionNotMetForced || trigger == kConditionRelease;
}

void FeatureInfo::RemoveConstraintEffects(const ConstraintMkII* constraint, bool)
{
    RemoveDisablingConstraint(constraint);
    RemoveUnspecifiedRestriction(constraint);
    RemoveUnspecifiedLightRestriction(constraint);
}

bool FeatureInfo::FindWhetherEnclosingContextSpecified()
{
    // The states along the chain are held by the registry (and by their
    // children): plain pointers do.
    FeatureInfo* context = ContextFeatureInfoPointer();
    for (uint32_t guard = 0; context && guard < 64; ++guard) {
        if (context->m_feature.IsFeatJob() || context->IsContextBoundary())
            break;
        FeatureInfo* next = context->ContextFeatureInfoPointer();
        if (!next)
            break;
        context = next;
    }
    // The root collection is always specified.
    if (!context || context->m_feature.IsFeatJob())
        return true;
    return context->IsCurrentValueSpecified();
}

bool FeatureInfo::HoldsEffectsOf(const ConstraintMkII* constraint) const
{
    return m_disabledBy.count(constraint) || m_unspecifiedRestrictedBy.count(constraint) ||
           m_unspecifiedLightlyRestrictedBy.count(constraint) || m_unspecifiedPreferredBy.count(constraint);
}

bool FeatureInfo::AreAllValuesUnavailable(const ValSet&, int32_t)
{
    return true;
}

void FeatureInfo::InvalidateCurrentValue()
{
    GetHost().NoteRunInputsChange();
    m_currentValueSpecified = E_UNKNOWN;
    m_currentValue.Unshare();
    // What the constraints' caches hold on their targets' states is what
    // they recorded, and a constraint that never asked anything recorded
    // nothing: until one of them asks, the list is not worth making.
    if (!m_bTriggerOfKnown) {
        bool anyAsked = false;
        for (const ConstraintMkII* c : m_participatingConstraints)
            if (c->MayHoldEffects()) {
                anyAsked = true;
                break;
            }
        if (!anyAsked)
            return;
        m_triggerOf.clear();
        // Room for all at once: the list is made once per state and usually
        // holds most of its constraints.
        m_triggerOf.reserve(m_participatingConstraints.size());
        // Only the trigger is asked: whether the target takes part too
        // does not matter here.
        for (ConstraintMkII* c : m_participatingConstraints)
            if (c->GetTriggerCondition().DoesFeatureParticipate(m_feature))
                m_triggerOf.push_back(c);
        m_bTriggerOfKnown = true;
    }
    for (size_t i = 0; i < m_triggerOf.size(); ++i) {
        if (i + 1 < m_triggerOf.size())
            __builtin_prefetch(m_triggerOf[i + 1]);
        if (m_triggerOf[i]->MayHoldEffects())
            m_triggerOf[i]->ClearConditionCaches(false);
    }
}

int32_t FeatureInfo::EvaluateSetCondition(int32_t, const ValSet&, const ConditionOptions&)
{
    return kMatch;
}

bool FeatureInfo::AttemptToRectifySetCondition(int32_t, int32_t, const SharedPtr<ValSet>&, const ConditionOptions&,
                                               const ConstraintMkII*, bool, bool, bool, FeaturePriority&)
{
    return false;
}

void FeatureInfo::ApplySetCapabilityRemoval(int32_t, const ValSet&, const ConstraintMkII*) {}

// ---- shared steps ----------------------------------------------------------------------------

bool FeatureInfo::IsUnspecifiedMarker(const AttributeValue* value)
{
    return value && value->GetAttributeValueType() == AVK::AVTE_OPTION &&
           static_cast<const OptionValue*>(value)->GetValueIdValueIncludeUnspecified() ==
               ValueId(DataModelIds::VALUE_UNSPECIFIED);
}

int32_t FeatureInfo::EvaluateUnspecifiedComparison(int32_t comparison, const SharedPtr<AttributeValue>& testValue,
                                                   const ConditionOptions& options)
{
    const bool sp = IsCurrentValueSpecified();
    SharedPtr<FeatureInfo> job = m_jobLevelFeatureInfo;
    const int32_t t = options.GetInterpretedTreatmentOfUnspecified();
    const int32_t s = options.GetInterpretedTreatmentOfUnspecifiedInSpecialPages();
    if (testValue && testValue->GetAttributeValueType() != AVK::AVTE_OPTION) {
        if (sp)
            return kUndecided;
        if (job && s == 0 && job->IsCurrentValueSpecified())
            return kUndecided;
        return t == 0 ? kMatch : kNoMatch;
    }
    if (!testValue || !IsUnspecifiedMarker(testValue.get()))
        return kUndecided;
    const bool fx = IsImmutable();
    if (comparison == kEqualTo) {
        if (sp)
            return fx ? kNoMatchSettled : kNoMatch;
        if (job && s == 0)
            return job->IsCurrentValueSpecified() ? kNoMatch : kMatchAtJobLevel;
        return fx ? kMatchSettled : kMatch;
    }
    if (comparison == kNotEqualTo) {
        if (sp)
            return fx ? kMatchSettled : kMatch;
        if (job && t == 0 && job->IsCurrentValueSpecified())
            return kMatchAtJobLevel;
        return fx ? kNoMatchSettled : kNoMatch;
    }
    return kMatch;
}

int32_t FeatureInfo::InvertComparison(int32_t comparison) noexcept
{
    switch (comparison) {
    case kEqualTo: return kNotEqualTo;
    case kNotEqualTo: return kEqualTo;
    case kLessThan: return kGreaterThanOrEqualTo;
    case kGreaterThanOrEqualTo: return kLessThan;
    case kGreaterThan: return kLessThanOrEqualTo;
    case kLessThanOrEqualTo: return kGreaterThan;
    case kEqualToInverseOf: return kNotEqualToInverseOf;
    case kNotEqualToInverseOf: return kEqualToInverseOf;
    case kContains: return kDoesNotContain;
    case kDoesNotContain: return kContains;
    default: return comparison;
    }
}

int32_t FeatureInfo::InvertTreatmentOfUnspecified(int32_t treatment) noexcept
{
    return treatment == 0 ? 1 : treatment == 1 ? 0 : treatment;
}

int32_t FeatureInfo::TypeOf(const ConstraintMkII* constraint)
{
    return constraint ? constraint->GetConstraintType() : 0;
}

bool FeatureInfo::ParticipatesInTarget(const ConstraintMkII* constraint) const
{
    return constraint && constraint->DoesFeatureParticipate(m_feature) == 1;
}
