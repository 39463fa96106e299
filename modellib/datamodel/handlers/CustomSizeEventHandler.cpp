/*
 * Carries out the events that add, edit, save and delete custom paper sizes, and keeps the
 * page-size dictionary, the size options, the current settings and the registry in step.
 * ProcessNotification unpacks bundles, and ProcessEvent finds the size meant by the event and
 * hands a copy of its dictionary entry to one of three methods. The init method fills the custom
 * name, width, length and units features, and the save method later reads the same features, so
 * both must use GetCustomSizePath. Save and delete check the entry and the name before they change
 * anything, and throw when either is unfit.
 */
#include "modellib/datamodel/handlers/CustomSizeEventHandler.h"

#include <algorithm>
#include <string>
#include <vector>

#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/handlers/ApplicationFeatureServicesBase.h"
#include "modellib/datamodel/handlers/MediaHandlerSupport.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"
#include "toolbox/env/User.h"

using namespace DataModelIds;
using namespace media_handler;

namespace {

constexpr char16_t kComponent[] = u"PrinterDriver";
constexpr char16_t kSizesKey[] = u"Kovra Custom Paper Sizes";
constexpr char16_t kFormIdsKey[] = u"Generated Custom Form Ids";
constexpr char16_t kWidthValue[] = u"WidthInThousandthsOfAMillimeter";
constexpr char16_t kLengthValue[] = u"LengthInThousandthsOfAMillimeter";
constexpr char16_t kMetricValue[] = u"IsMetricUnits";
constexpr int kPadPrinting = 739, kFitToNewSize = 980;

// ProcessEvent tells the events apart by these values and registration lists them again, so a
// further event has to be added in both places.
constexpr DataModelIds::EventEnum kAdd = static_cast<EventEnum>(21028), kEdit = static_cast<EventEnum>(21029),
                    kSaveNew = static_cast<EventEnum>(21030), kSaveModified = static_cast<EventEnum>(21031),
                    kDelete = static_cast<EventEnum>(21032);

bool IsCustomEntry(const PageSizeDictionaryEntry& entry)
{
    // The placeholder is recognised by its value and the other two kinds by their type. Deleting
    // is stricter and accepts the saved type only.
    return entry.GetType() == PAGE_SIZE_TYPE_KOVRA_CUSTOM || entry.GetType() == PAGE_SIZE_TYPE_TRANSIENT ||
           entry.GetValueId().GetValueEnum() == PageSizeDictionary::kCustomSizeValueEnum;
}

// The name becomes the last part of a key path. A backslash in it would lead to a deeper key, and
// an empty name to the key that holds all sizes, which is why names are checked before they come
// here.
CKString SizeKey(const CKString& name) { return CKString(kSizesKey) + u"\\" + name; }

int32_t ThousandthsOfAMillimetre(const Dimension& d)
{
    // Sizes are stored as whole numbers in this unit whatever the display units are: a width of
    // 210 mm is stored as 210000.
    return d.GetValue(Dimension::UNITS_1000THS_OF_MMS).GetIntValue(0.499999);
}

void RequireValidName(const CKString& name)
{
    if (!CustomSizeEventHandler::IsValidCustomSizeName(name))
        KOVRA_THROW(ExceptionInvalidArgument,
                    u"a custom paper size name must have 1 to 31 characters and no \\ or control character");
}

}  // namespace

CustomSizeEventHandler::CustomSizeEventHandler(ProductStringLoader* loader, ApplicationFeatureServicesBase* services)
    : m_pLoader(loader), m_pApplication(services)
{
}

CustomSizeEventHandler::~CustomSizeEventHandler() = default;

void CustomSizeEventHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    for (EventEnum event : {kAdd, kEdit, kSaveNew, kSaveModified, kDelete})
        observers.RegisterObserver(*this, EventId(event), OBSERVER_PRIORITY_EVENT_DEFAULT);
}

void CustomSizeEventHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& interfaces)
{
    // The pointers are kept for events that come after this phase, so the integrator has to
    // outlive them. Save and delete test the capabilities pointer and skip the options without it.
    m_pIntegrator = &interfaces;
    m_pCapabilities = &interfaces.GetCapabilitiesIntegrator();
}

bool CustomSizeEventHandler::IsValidCustomSizeName(const CKString& name)
{
    // The length counts 16-bit units, so a character outside the basic plane takes two.
    const int length = name.GetLength();
    if (length < 1 || length > kMaxNameLength)
        return false;
    const char16_t* text = name.c_str();
    for (int i = 0; i < length; ++i) {
        const char16_t c = text[i];
        // The backslash separates registry keys. The ranges are the control characters below the
        // space, DEL and those up to 0x9F, and the last two are the Unicode line and paragraph
        // separators. The space itself is allowed.
        if (c == u'\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            return false;
    }
    return true;
}

FeatureIdWithContext CustomSizeEventHandler::GetCustomSizePath(const FeatureIdWithContext& eventFeature)
{
    std::vector<FeatureIdWithContext> levels;
    if (!eventFeature.IsFeatJob())
        eventFeature.GetComponents(levels);
    if (levels.empty())
        return FeatureIdWithContext();
    const FeatureId& first = levels.front().GetFeatureId();
    const int firstFeature = static_cast<int>(first.GetFeatureEnum());
    // This collection has a further context level below it, and the custom size belongs to that
    // one, so the first two levels are kept. A path with only one level falls through to the rules
    // below.
    if (firstFeature == kPadPrinting && levels.size() > 1) {
        FeatureIdWithContext path(levels.front());
        path.PushFeature(levels[1].GetFeatureId());
        return path;
    }
    // The job's own collections (its media collection, the output and the
    // application collection) keep their custom size at the job level; a
    // special page's context keeps its own.
    if (firstFeature == kEffectiveCol || firstFeature == kApplicationCol || firstFeature == kMediaCol)
        return FeatureIdWithContext();
    // The first level alone is the context: cover-back/media-col/size gives cover-back.
    return levels.front();
}

std::vector<FeatureIdWithContext> CustomSizeEventHandler::SizeOptionPaths()
{
    std::vector<FeatureIdWithContext> contexts;
    m_pFeatureServices->GetAllContextsForFeature(FeatureId(F(kSizeOption)), contexts);
    // Contexts are returned with or without the size option at their end. It is added where it is
    // missing, so callers can take the parent of each path as the media collection.
    for (FeatureIdWithContext& context : contexts)
        if (LeafOf(context) != kSizeOption)
            context.PushFeature(FeatureId(F(kSizeOption)));
    return contexts;
}

void CustomSizeEventHandler::ProcessNotification(const INotification& notification, unsigned)
{
    if (const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification)) {
        // Each notification of a bundle is handled by itself, so one without a feature event does
        // not hold up the others.
        for (const SharedPtr<Notification>& item : bundle->GetNotificationSet())
            ProcessEvent(*item);
        return;
    }
    ProcessEvent(notification);
}

void CustomSizeEventHandler::ProcessEvent(const INotification& notification)
{
    const auto* event = dynamic_cast<const EventWithFeatureNotification*>(&notification);
    // Other kinds of notification, and events that arrive before the services are set, are
    // ignored.
    if (!event || !m_pFeatureServices || !m_pApplication)
        return;
    PageSizeDictionary* dictionary = m_pApplication->GetPageSizeDictionary(true);
    if (!dictionary)
        return;
    const EventEnum id = event->GetEventId().GetEventEnum();
    const FeatureIdWithContext& feature = event->GetFeatureIdWithContext();
    ValueId value = m_pFeatureServices->GetOptionFeature(feature).GetValue();
    // Adding starts from the placeholder whatever size is selected. An unspecified value or mixed
    // sizes name no single size, so they lead there too.
    if (id == kAdd || IsValue(value, kUnspecified) || IsValue(value, kMixedSizes))
        value = ValueId(PageSizeDictionary::kCustomSizeValueEnum);
    const PageSizeDictionaryEntry* entry = &dictionary->GetPageSizeEntryRef(value);
    // A standard size cannot be edited itself, so the event continues with the placeholder. Both
    // the value and the entry are replaced, because the methods below take them as a pair.
    if (!IsCustomEntry(*entry)) {
        value = ValueId(PageSizeDictionary::kCustomSizeValueEnum);
        entry = &dictionary->GetPageSizeEntryRef(value);
    }
    // The entry may be replaced while the event runs: work on a copy.
    const PageSizeDictionaryEntry copy(*entry);
    if (id == kAdd || id == kEdit)
        ProcessCustomSizeInitEvent(value, copy, feature);
    else if (id == kSaveNew || id == kSaveModified)
        ProcessCustomSizeSaveNewOrSaveModifiedEvent(value, copy, event->GetEventId(), feature);
    else if (id == kDelete)
        ProcessCustomSizeDeleteEvent(value, copy, *dictionary);
}

CKString CustomSizeEventHandler::GenerateDefaultCustomSizeName()
{
    // The stem is resource text: the number is appended here, the text is
    // never used as a format.
    const CKString stem = m_pLoader ? m_pLoader->LoadStringW(713) : CKString();
    // Entries flagged for deletion stay in the dictionary but are left out here, so their names
    // can be given again.
    std::vector<CKString> taken;
    if (PageSizeDictionary* dictionary = m_pApplication ? m_pApplication->GetPageSizeDictionary(true) : nullptr)
        for (const PageSizeDictionaryEntry* entry : dictionary->GetPageSizeEntryRefs(PAGE_SIZE_TYPE_KOVRA_CUSTOM))
            if (entry && !entry->IsFlaggedForDeletion())
                taken.push_back(entry->GetOverrideDisplayString());
    // Finds the lowest free number: with "Size 1" and "Size 3" taken the result is "Size 2". The
    // taken names are finite, so the loop ends after at most one try more than there are names.
    for (unsigned n = 1;; ++n) {
        const CKString candidate = stem + u" " + CKString::FromUtf8(std::to_string(n));
        if (std::find(taken.begin(), taken.end(), candidate) == taken.end())
            return candidate;
    }
}

void CustomSizeEventHandler::ProcessCustomSizeInitEvent(const ValueId& value, const PageSizeDictionaryEntry& entry,
                                                        const FeatureIdWithContext& eventFeature)
{
    FeatureServices& services = *m_pFeatureServices;
    // The placeholder has no name of its own to offer and gets a generated one. A saved size is
    // shown under the name it has.
    const CKString name = value.GetValueEnum() == PageSizeDictionary::kCustomSizeValueEnum
                              ? GenerateDefaultCustomSizeName()
                              : entry.GetOverrideDisplayString();
    const FeatureIdWithContext path = GetCustomSizePath(eventFeature);
    ScopedMassSet massSet(services);
    // The name is kept at the job level for all contexts, while the dimensions and units go below
    // the event's context. The save method reads them from the same places.
    services.GetStringFeature(Path({kCustomName})).SetValue(name);
    services.GetDimensionFeature(Under(path, {kCustomWidth})).SetValue(entry.GetWidth());
    services.GetDimensionFeature(Under(path, {kCustomLength})).SetValue(entry.GetLength());
    services.GetOptionFeature(Under(path, {kCustomUnits})).SetValue(entry.GetDisplayUnits(), true, false);
    massSet.End();
}

void CustomSizeEventHandler::ProcessCustomSizeSaveNewOrSaveModifiedEvent(const ValueId& value,
                                                                         const PageSizeDictionaryEntry& entry,
                                                                         const EventId& event,
                                                                         const FeatureIdWithContext& eventFeature)
{
    FeatureServices& services = *m_pFeatureServices;
    PageSizeDictionary& dictionary = *m_pApplication->GetPageSizeDictionary(true);
    const bool modified = event.GetEventEnum() == kSaveModified;
    // This check and the one of the name come before the first change, so a refused save leaves
    // settings, dictionary and registry untouched.
    if (!IsCustomEntry(entry))
        KOVRA_THROW(ExceptionNotAKvrCustomSize, u"");
    CKString name;
    services.GetStringFeature(Path({kCustomName})).GetValue(name);
    RequireValidName(name);

    ScopedMassSet massSet(services);
    User user(kComponent);
    const FeatureId sizeOption(F(kSizeOption));
    const CKString valueName = PageSizeDictionary::CreateCustomSizeValueString(name);
    ValueId newValue = entry.GetValueId();
    // The value's name is derived from the paper name. An unchanged name keeps the value, while
    // the placeholder or a rename from A to B needs another one, which is taken over if it exists
    // and created if not.
    if (entry.GetValueId().GetValueEnum() == PageSizeDictionary::kCustomSizeValueEnum ||
        entry.GetValueId().GetValueName() != valueName)
        newValue = ValueId::DoesValueIdExist(sizeOption, valueName)
                       ? ValueId(sizeOption, valueName)
                       : ValueId::CreateNewValue(sizeOption, valueName, name, VALUE_UNSPECIFIED);

    const FeatureIdWithContext path = GetCustomSizePath(eventFeature);
    Dimension width, length;
    services.GetDimensionFeature(Under(path, {kCustomWidth})).GetValue(width);
    services.GetDimensionFeature(Under(path, {kCustomLength})).GetValue(length);
    const ValueId units = services.GetOptionFeature(Under(path, {kCustomUnits})).GetValue();

    // A renamed size gives up its old form id; the new name gets a fresh one.
    const CKString oldName = entry.GetOverrideDisplayString();
    // The old name can be unfit as a registry name, for example when it is empty. The deletions
    // that use it are skipped then, as an empty name would address the key of all sizes.
    const bool oldNameUsable = IsValidCustomSizeName(oldName);
    if (modified && oldNameUsable)
        user.DeleteUserDataInRegistry(kFormIdsKey, oldName, false);
    user.DeleteUserDataInRegistry(kFormIdsKey, name, false);
    const int32_t formId = PageSizeDictionary::GetCustomSizeMsId(name);

    const Dimension& margin = dictionary.GetInitialMarginValue();
    const PageSizeDictionaryEntry saved(newValue, width, length, units, name, formId, CKString(), margin, margin,
                                        margin, margin, PAGE_SIZE_TYPE_KOVRA_CUSTOM, CKString(), CKString(), false,
                                        true);
    // Saving under a name that the dictionary already knows replaces that entry, also for a new
    // size, so no second entry arises for the same value.
    if (newValue.GetValueEnum() != PageSizeDictionary::kCustomSizeValueEnum && dictionary.Exists(newValue))
        dictionary.ReplaceEntry(dictionary.GetPageSizeEntryRef(newValue), saved);
    else
        dictionary.AddNewEntry(saved);

    const FeatureIdWithContext options = Path({kMediaCol, kSizeOption});
    if (m_pCapabilities) {
        // Only a rename takes the old option away. When the value is unchanged it has to stay, and
        // the placeholder's option is never removed here.
        if (modified && value.GetValueEnum() != PageSizeDictionary::kCustomSizeValueEnum && !(value == newValue))
            m_pCapabilities->RemoveOptionsCapability(options, {value});
        m_pCapabilities->AddOptionsCapability(options, {newValue}, true);
    }
    if (modified) {
        for (const FeatureIdWithContext& optionPath : SizeOptionPaths()) {
            OptionFeatureRef option = services.GetOptionFeature(optionPath);
            // Every setting that used the modified size takes the new value along with its units
            // and dimensions. This is needed without a rename too, since the width or length may
            // have changed under the same value.
            if (!(option.GetValue() == value))
                continue;
            const FeatureIdWithContext parent = ParentOf(optionPath);
            option.SetValue(newValue, true, false);
            services.GetOptionFeature(Under(parent, {kSizeUnits})).SetValue(units, true, false);
            services.GetDimensionFeature(Under(parent, {kMediaSize, kX})).SetValue(width);
            services.GetDimensionFeature(Under(parent, {kMediaSize, kY})).SetValue(length);
        }
    }
    if (services.IsFeatureSupported(Path({kFitToNewSize}), true))
        services.GetOptionFeature(Path({kFitToNewSize})).SetValue(newValue, true, false);
    // Must come before the values are stored: when the name is unchanged the old and the new key
    // are the same, and a later deletion would remove what was just written.
    if (modified && oldNameUsable)
        user.DeleteUserKeyInRegistry(SizeKey(oldName), false);
    const CKString key = SizeKey(name);
    user.StoreUserDataLongInRegistry(key, kWidthValue, false, ThousandthsOfAMillimetre(width), false);
    user.StoreUserDataLongInRegistry(key, kLengthValue, false, ThousandthsOfAMillimetre(length), false);
    // Records only whether the size is shown in millimetres. The stored numbers do not depend on
    // it.
    user.StoreUserDataBooleanInRegistry(key, kMetricValue, false, IsValue(units, kMillimetres), false);
    // Selects the saved size where the event came from. For a new size no other size option is
    // switched, since the loop above runs only for a modified one.
    services.GetOptionFeature(eventFeature).SetValue(newValue, true, false);
    massSet.End();
}

void CustomSizeEventHandler::ProcessCustomSizeDeleteEvent(const ValueId& value, const PageSizeDictionaryEntry& entry,
                                                          PageSizeDictionary& dictionary)
{
    FeatureServices& services = *m_pFeatureServices;
    // Narrower than the check in the save method: a transient size passes there but is refused
    // here.
    if (entry.GetType() != PAGE_SIZE_TYPE_KOVRA_CUSTOM)
        KOVRA_THROW(ExceptionNotAKvrCustomSize, u"");
    // The name is a registry key name: an empty one would delete every size.
    const CKString name = entry.GetOverrideDisplayString();
    RequireValidName(name);

    ScopedMassSet massSet(services);
    for (const FeatureIdWithContext& optionPath : SizeOptionPaths()) {
        OptionFeatureRef option = services.GetOptionFeature(optionPath);
        // Settings that use the size go back to their default before the option is removed, so
        // none is left holding a value that is no longer offered.
        if (option.GetValue() == value)
            option.SetToDefaultValue();
    }
    if (m_pCapabilities)
        m_pCapabilities->RemoveOptionsCapability(Path({kMediaCol, kSizeOption}), {value});
    if (services.IsFeatureSupported(Path({kFitToNewSize}), true)) {
        // Reset without comparing its value, unlike the size options above.
        services.GetOptionFeature(Path({kFitToNewSize})).SetToDefaultValue();
        if (m_pCapabilities)
            m_pCapabilities->RemoveOptionsCapability(Path({kFitToNewSize}), {value});
    }
    // The entry is not taken out but replaced by a copy marked as deleted. From then on the name
    // generator treats its name as free.
    PageSizeDictionaryEntry flagged(entry);
    flagged.SetFlagForDeletion(true);
    dictionary.ReplaceEntry(dictionary.GetPageSizeEntryRef(value), flagged);
    User user(kComponent);
    // Both the stored dimensions and the form id go, so a size saved later under this name starts
    // without either.
    user.DeleteUserKeyInRegistry(SizeKey(name), false);
    user.DeleteUserDataInRegistry(kFormIdsKey, name, false);
    massSet.End();
}
