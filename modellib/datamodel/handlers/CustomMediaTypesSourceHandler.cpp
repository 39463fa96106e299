// Custom media types of a source and the recently used media types.

#include "modellib/datamodel/handlers/CustomMediaTypesSourceHandler.h"

#include <algorithm>
#include <map>

#include "modellib/datamodel/ListFeatureRefs.h"
#include "platform/registry/Registry.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/CustomMediaTypesSourceManager.h"

using namespace coherence;

namespace {

// The number of slots in the stored list. EntryName writes a slot number as a single character, so
// this must not exceed 10.
constexpr int kEntries = 5;

// Adds the number to the character '0': entry 0 gives "MRU0" and entry 4 gives "MRU4". Entry 10
// would give a colon and not two digits.
CKString EntryName(int entry) { return CKString(u"MRU") + CKString(std::u16string(1, char16_t(u'0' + entry)).c_str()); }

const FeatureIdWithContext& SourcePath()
{
    static const FeatureIdWithContext p = Path({FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE});
    return p;
}

// The media-type paths that a source's custom types are offered in.
std::vector<FeatureIdWithContext> TypePaths(bool registrations)
{
    std::vector<FeatureIdWithContext> paths;
    // With registrations true the private type feature and the effective collection are left out,
    // which gives six paths to listen to. With false all eight are returned, as the places to
    // write options to.
    if (!registrations)
        paths.push_back(Path({FEATURE_KDRV_PRIV_CUSTOM_MEDIA_TYPE}));
    paths.push_back(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}));
    if (!registrations)
        paths.push_back(Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}));
    for (int x : {FEATURE_INPUT_TRAYS_COL, FEATURE_COVER_BACK, FEATURE_COVER_FRONT, FEATURE_INSERT_SHEET,
                  FEATURE_PAGE_OVERRIDES})
        paths.push_back(Path({x, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}));
    return paths;
}

}  // namespace

std::shared_ptr<CustomMediaTypesSourceHandler> CreateCustomMediaTypesSourceHandler()
{
    return std::make_shared<CustomMediaTypesSourceHandler>();
}

CustomMediaTypesSourceHandler::CustomMediaTypesSourceHandler(const CKString& baseFolder)
    : m_user(plat::HKEY_CURRENT_USER, CKString(u"PrinterDriver")), m_baseFolder(baseFolder)
{
}

CustomMediaTypesSourceHandler::~CustomMediaTypesSourceHandler() = default;

CustomMediaTypesSourceManager& CustomMediaTypesSourceHandler::Manager(const CKString& source)
{
    if (!m_pManager)
        m_pManager = std::make_unique<CustomMediaTypesSourceManager>(source, m_baseFolder);
    return *m_pManager;
}

void CustomMediaTypesSourceHandler::IntegrateSourceData(SourceDataIntegratorInterfaces& integrator)
{
    CoherenceHandler::IntegrateSourceData(integrator);
    // The three features are declared at the job level, marked by the empty path. m_pCapabilities
    // is used without a test, so the base class call has to come first.
    m_pCapabilities->AddListOfFeaturesSupportedCapability(
        FeatureIdWithContext(),
        std::vector<FeatureId>{Feat(FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE), Feat(FEATURE_KDRV_PRIV_CUSTOM_MEDIA_TYPE_MRU),
                               Feat(FEATURE_KDRV_PRIV_CUSTOM_MEDIA_TYPE)},
        true);
    CKString source;
    integrator.GetDefaultSettings().GetStringFeature(SourcePath()).GetDefaultValue(source);
    // A blank default source leaves the media types as they are. Types can still be brought in
    // later, when the source setting changes.
    if (!source.Trim().IsEmpty())
        ApplyVisible(source);
}

void CustomMediaTypesSourceHandler::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers)
{
    // The source itself and the six type paths: the first rebuilds the list and the options, the
    // others feed the recently used list.
    std::vector<FeatureIdWithContext> paths = {SourcePath()};
    for (const FeatureIdWithContext& p : TypePaths(true))
        paths.push_back(p);
    for (const FeatureIdWithContext& p : paths)
        observers.RegisterObserver(*this, SettingsInstanceId(SETTINGS_CURRENT), p,
                                   FeatureChangeId(FEAT_CHANGE_VALUE_CHANGED), OBSERVER_PRIORITY_FEATURE_SYNC);
}

CKString CustomMediaTypesSourceHandler::GetMruKey() const
{
    // Before the feature services are there the printer name stays empty, and the key is built
    // from that empty name.
    CKString printer;
    if (m_pFeatureServices)
        printer = m_pFeatureServices->GetOptionFeature(Path({FEATURE_KDRV_PRINTER_NAME})).GetValue().GetDisplayString();
    return KovraUtilities::ConvertPrinterNameToRegistryKey(printer) + u"\\MRUCustomMediaType";
}

CKString CustomMediaTypesSourceHandler::Entry(int entry) const
{
    return m_user.GetUserDataStringFromRegistry(GetMruKey(), EntryName(entry), CKString(), true);
}

std::vector<ValueId> CustomMediaTypesSourceHandler::ReadMru() const
{
    std::vector<ValueId> list;
    // The value ids are made through the capabilities, so without them the list is empty whatever
    // the registry holds.
    if (!m_pCapabilities)
        return list;
    for (int n = 0; n < kEntries; ++n) {
        const CKString text = Entry(n);
        // A blank slot ends the list, while a slot that does not split into exactly two parts is
        // only skipped. With "a|A", "broken" and "b|B" stored, the result is a and b, in that
        // order.
        if (text.IsEmpty())
            break;
        const std::vector<CKString> parts = text.Tokenize(u'|');
        if (parts.size() != 2)
            continue;
        list.push_back(m_pCapabilities->GetValueIdForStringValue(Feat(FEATURE_MEDIA_TYPE), parts[0], parts[1]));
    }
    return list;
}

void CustomMediaTypesSourceHandler::ProcessNotification(const INotification& notification, unsigned)
{
    ForEachChange(notification, [&](const FeatureChangeNotification& change, const FeatureIdWithContext* path) {
        const SettingsEnum instance = change.GetSettingsInstanceId().GetSettingsEnum();
        const FeatureChangeEnum kind = change.GetFeatureChangeId().GetFeatureChangeEnum();
        if (instance != SETTINGS_CURRENT || kind != FEAT_CHANGE_VALUE_CHANGED || !m_pFeatureServices || !path ||
            !m_pCapabilities)
            return;
        CKString source;
        m_pFeatureServices->GetStringFeature(SourcePath()).GetValue(source);
        // Without a source nothing is recorded, not even a chosen media type. The test works on a
        // copy of the text.
        if (CKString(source).Trim().IsEmpty())
            return;
        if (Leaf(*path) == FEATURE_KDRV_CUSTOM_MEDIA_TYPES_SOURCE) {
            // The order matters. RecordSource may delete a list that belongs to another source, so
            // Reconcile then compares only entries kept for this one, and ApplyVisible offers the
            // types last.
            RecordSource(source);
            Reconcile(source);
            ApplyVisible(source);
            return;
        }
        // The remaining registered paths are media types, so the value at the changed path is the
        // type just chosen.
        UpdateMru(m_pFeatureServices->GetOptionFeature(*path).GetValue());
    });
}

void CustomMediaTypesSourceHandler::RecordSource(const CKString& source)
{
    const CKString key = GetMruKey();
    const CKString stored = m_user.GetUserDataStringFromRegistry(key, CKString(u"Source"), CKString(), true);
    // With no source stored yet, the key is not deleted and only the source is written. An equal
    // source writes nothing.
    if (stored.IsEmpty()) {
        m_user.StoreUserDataStringInRegistry(key, CKString(u"Source"), false, source, true);
    } else if (stored.Compare(source) != 0) {
        // Deleting the key takes the "Source" value along with the entries, so the new source must
        // be stored after it.
        m_user.DeleteUserKeyInRegistry(key, true);
        m_user.StoreUserDataStringInRegistry(key, CKString(u"Source"), false, source, true);
    }
}

void CustomMediaTypesSourceHandler::RemoveEntry(int entry)
{
    const CKString key = GetMruKey();
    for (int i = entry; i < kEntries; ++i) {
        // The text of the next slot is read before this slot is changed. Removing entry 1 of A, B,
        // C stores C in slot 1 and leaves slot 2 deleted, so the list stays without a gap and a
        // blank slot still marks its end.
        const CKString next = i + 1 < kEntries ? Entry(i + 1) : CKString();
        m_user.DeleteUserDataInRegistry(key, EntryName(i), true);
        if (!next.IsEmpty())
            m_user.StoreUserDataStringInRegistry(key, EntryName(i), false, next, true);
    }
}

void CustomMediaTypesSourceHandler::Reconcile(const CKString& source)
{
    CustomMediaTypesSourceManager& manager = Manager(source);
    // When the source has no custom types or cannot be used there is nothing to compare with, and
    // the stored list is kept.
    if (!manager.HasCustomMediaTypes() || !manager.IsUsable())
        return;
    std::map<std::u16string, int> byName;
    std::map<int, CKString> displayOf;
    // Goes through all five slots and, unlike ReadMru, does not stop at a blank one. If a name is
    // stored twice, the later slot is the one remembered.
    for (int n = 0; n < kEntries; ++n) {
        const std::vector<CKString> parts = Entry(n).Tokenize(u'|');
        if (parts.size() != 2)
            continue;
        byName[parts[0].c_str()] = n;
        displayOf[n] = parts[1];
    }
    // Entries that leave move the later ones up; the numbers held for the
    // remaining names follow them.
    for (const CustomMediaType& type : manager.GetCustomMediaTypes()) {
        // byName holds the stored names not matched so far. Names the source does not list are
        // never matched, and their entries stay as they are.
        if (byName.empty())
            break;
        const auto found = byName.find(type.m_name.c_str());
        if (found == byName.end())
            continue;
        const int k = found->second;
        if (!type.m_retain) {
            RemoveEntry(k);
            // RemoveEntry has moved the later texts up, so the numbers must move too. With names
            // in slots 0, 1 and 2 and slot 1 removed, the name of slot 2 is now found under 1.
            // With the old number a later type would rewrite or remove the wrong slot.
            for (auto& [name, n] : byName)
                if (n > k)
                    --n;
            std::map<int, CKString> moved;
            // The display texts are keyed by slot, so the map is built anew with the shifted keys
            // and without the removed slot.
            for (const auto& [n, text] : displayOf)
                if (n != k)
                    moved[n > k ? n - 1 : n] = text;
            byName.erase(found);
            displayOf = moved;
            continue;
        }
        // The type stays in its slot. Only a changed display text is written back, under the same
        // name.
        if (displayOf[k].Compare(type.m_displayText) != 0)
            m_user.StoreUserDataStringInRegistry(GetMruKey(), EntryName(k), false,
                                                 type.m_name + u"|" + type.m_displayText, true);
        byName.erase(found);
        displayOf.erase(k);
    }
}

void CustomMediaTypesSourceHandler::ApplyVisible(const CKString& source)
{
    CustomMediaTypesSourceManager& manager = Manager(source);
    // A source without visible types leaves the options as they are, and custom1 to custom7 stay
    // as well.
    if (!manager.HasCustomMediaTypesVisible())
        return;
    std::vector<ValueId> list;
    for (const CustomMediaType& type : manager.GetCustomMediaTypesVisible())
        list.push_back(m_pCapabilities->GetValueIdForStringValue(Feat(FEATURE_MEDIA_TYPE), type.m_name, type.m_displayText));
    std::vector<ValueId> existing;
    m_pCapabilities->GetOptions(Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}), existing);
    // The visible custom types come first, then the options already there that are not among them.
    // Visible A, B and existing B, C give A, B, C, so applying the same source again adds no
    // duplicates.
    for (const ValueId& v : existing)
        if (std::find(list.begin(), list.end(), v) == list.end())
            list.push_back(v);
    // The list merged from the job's media collection is given to all eight paths, not only to the
    // one it was read from.
    for (const FeatureIdWithContext& p : TypePaths(false))
        m_pCapabilities->AddOptionsCapability(p, list, false);
    std::vector<ValueId> custom;
    // Builds custom1 to custom7. They are removed after the merged list has been added, because
    // that list can carry them over from the existing options.
    for (int i = 1; i <= 7; ++i)
        custom.push_back(Val(FEATURE_MEDIA_TYPE, (u"custom" + std::u16string(1, char16_t(u'0' + i))).c_str()));
    for (const FeatureIdWithContext& p :
         {Path({FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
          Path({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE}),
          Path({FEATURE_INPUT_TRAYS_COL, FEATURE_MEDIA_COL, FEATURE_MEDIA_TYPE})})
        m_pCapabilities->RemoveOptionsCapability(p, custom);
}

void CustomMediaTypesSourceHandler::UpdateMru(const ValueId& value)
{
    std::vector<ValueId> list = ReadMru();
    // A value already in the list keeps its place and is not moved to the front, so the order
    // shows when a type entered the list.
    const bool listed = std::find(list.begin(), list.end(), value) != list.end();
    const bool ordinary = IsUnspecified(value) || Is(value, FEATURE_MEDIA_TYPE, u"use-ready") ||
                          Is(value, FEATURE_MEDIA_TYPE, u"system-default");
    if (!listed && !ordinary) {
        // The oldest entry goes before the new one is put in front, so the list never grows past
        // the five slots. A, B, C, D, E with F chosen becomes F, A, B, C, D, and every slot is
        // written again because each text has moved.
        if (list.size() >= static_cast<size_t>(kEntries))
            list.pop_back();
        list.insert(list.begin(), value);
        const CKString key = GetMruKey();
        for (size_t i = 0; i < list.size(); ++i)
            m_user.StoreUserDataStringInRegistry(key, EntryName(static_cast<int>(i)), false,
                                                 list[i].GetAsCpssString() + u"|" + list[i].GetDisplayString(), true);
    }
    // The options are set before the value, so a newly chosen type is among them when it is
    // selected. Values that take no slot still reach the feature below.
    m_pCapabilities->AddOptionsCapability(Path({FEATURE_KDRV_PRIV_CUSTOM_MEDIA_TYPE_MRU}), list, false);
    if (IsUnspecified(value))
        m_pFeatureServices->GetOptionFeature(Path({FEATURE_KDRV_PRIV_CUSTOM_MEDIA_TYPE_MRU})).SetIsSpecified(false, false);
    else
        m_pFeatureServices->GetOptionFeature(Path({FEATURE_KDRV_PRIV_CUSTOM_MEDIA_TYPE_MRU})).SetValue(value, true, false);
}
