/*
 * Mirrors one entry of the printer or user paper list: the object holds the entry's context and a
 * cached name, while the other media attributes stay in the settings and are looked up there by
 * key. Construction either reads the name of an existing entry or appends a new entry and names
 * it. SetNameInSettings writes the name to the object and the settings together. Equality and
 * order rest on the name alone, and the lists sort by that order.
 */
#include "modellib/datamodel/namedpaper/NamedPaperItem.h"

#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

FeatureIdWithContext NamedPaperItem::GetListContext(bool userList)
{
    FeatureIdWithContext context;
    if (userList)
        context.PushFeature(FeatureId(FEATURE_KDRV_USER_PAPER_COL));
    context.PushFeature(FeatureId(FEATURE_MEDIA_COL_DATABASE));
    return context;
}

namespace {

FeatureIdWithContext EntryOf(bool userList, uint32_t index)
{
    FeatureIdWithContext entry = NamedPaperItem::GetListContext(userList);
    entry.PushListOfValuesItemId(ListOfValuesItemId(index));
    return entry;
}

} // namespace

NamedPaperItem::NamedPaperItem(Settings& settings, const FeatureIdWithContext& entry)
    : m_pSettings(&settings), m_oContext(entry)
{
    ReinitializeFromSettings();
}

NamedPaperItem::NamedPaperItem(Settings& settings, uint32_t index, bool userList)
    : m_pSettings(&settings), m_oContext(EntryOf(userList, index))
{
    ReinitializeFromSettings();
}

// The current count serves as the new index because entries count from 0: with entries 0 to 2 in
// the list the count is 3, and entry 3 lies just behind them.
NamedPaperItem::NamedPaperItem(Settings& settings, const ValueId& name, bool userList)
    : m_pSettings(&settings),
      m_oContext(EntryOf(userList, settings.GetNumberOfListItems(GetListContext(userList))))
{
    SetNameInSettings(name);
}

// The copy goes to the end of the user list even when the source is a printer paper.
NamedPaperItem::NamedPaperItem(const NamedPaperItem& source, const ValueId& name)
    : m_pSettings(source.m_pSettings),
      m_oContext(EntryOf(true, source.m_pSettings->GetNumberOfListItems(GetListContext(true)))),
      m_bTemporary(source.m_bTemporary)
{
    // Copy first, name second: the copied entry brings the source's name along, and the reverse
    // order would leave the new paper under that name.
    m_pSettings->CopyValue(source.m_oContext, m_oContext);
    SetNameInSettings(name);
}

NamedPaperItem::NamedPaperItem(const NamedPaperItem& other)
    : m_pSettings(other.m_pSettings), m_oContext(other.m_oContext), m_oName(other.m_oName),
      m_bTemporary(other.m_bTemporary)
{
}

SharedPtr<NamedPaperItem> NamedPaperItem::CreateNewItem(Settings& settings, const ValueId& name)
{
    return SharedPtr<NamedPaperItem>(new NamedPaperItem(settings, name, true));
}

SharedPtr<NamedPaperItem> NamedPaperItem::CreateCopyButWithDifferentName(const NamedPaperItem& source,
                                                                         const ValueId& name)
{
    return SharedPtr<NamedPaperItem>(new NamedPaperItem(source, name));
}

FeatureIdWithContext NamedPaperItem::Member(std::initializer_list<tagFeatureEnum> path) const
{
    FeatureIdWithContext key = m_oContext;
    for (tagFeatureEnum feature : path)
        key.PushFeature(FeatureId(feature));
    return key;
}

void NamedPaperItem::SetNameInSettings(const ValueId& name)
{
    m_oName = name;
    m_pSettings->SetOptionValue(Member({FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY}), name, true);
}

void NamedPaperItem::ReinitializeFromSettings()
{
    m_pSettings->GetOptionValue(Member({FEATURE_MEDIA_COL, FEATURE_MEDIA_KEY}), m_oName);
}

bool NamedPaperItem::IsNameOnly() const
{
    // One specified attribute is enough for false. The size is looked up under the effective
    // collection, the others directly under media-col. CopyNamedPaperSettings relies on this
    // answer when the source does not say whether its media goes by name.
    for (tagFeatureEnum feature :
         {FEATURE_MEDIA_COLOR, FEATURE_MEDIA_HOLE_COUNT, FEATURE_MEDIA_WEIGHT_METRIC, FEATURE_KDRV_MEDIA_SIDES_COATED,
          FEATURE_MEDIA_GRAIN, FEATURE_MEDIA_TOOTH, FEATURE_MEDIA_DESCRIPTION, FEATURE_MEDIA_TYPE,
          FEATURE_MEDIA_RECYCLED, FEATURE_MEDIA_PRE_PRINTED})
        if (m_pSettings->IsSpecified(Member({FEATURE_MEDIA_COL, feature})))
            return false;
    return !m_pSettings->IsSpecified(Member({FEATURE_KDRV_EFFECTIVE_COL, FEATURE_MEDIA_COL,
                                             FEATURE_KDRV_MEDIA_SIZE_OPTION}));
}

void NamedPaperItem::IdentifyFeatureAsUnsupported(const FeatureId& feature)
{
    // Created with the first finding, so a paper without findings keeps a null pointer.
    if (!m_pUnsupported)
        m_pUnsupported = std::make_unique<std::vector<FeatureId>>();
    m_pUnsupported->push_back(feature);
}

void NamedPaperItem::IdentifyFeatureAsHavingAnUnsupportedValue(const FeatureId& feature)
{
    if (!m_pUnsupportedValues)
        m_pUnsupportedValues = std::make_unique<std::vector<FeatureId>>();
    m_pUnsupportedValues->push_back(feature);
}

void NamedPaperItem::ValidateAgainstCurrentDevice(FeatureServices&)
{
    // The vectors are emptied but kept, so the getters can return an empty vector as well as null;
    // the Contains methods cover both cases.
    if (m_pUnsupported)
        m_pUnsupported->clear();
    if (m_pUnsupportedValues)
        m_pUnsupportedValues->clear();
}

NamedPaperItem& NamedPaperItem::operator=(const NamedPaperItem& other)
{
    if (this == &other)
        return *this;
    m_pSettings = other.m_pSettings;
    m_oContext = other.m_oContext;
    m_oName = other.m_oName;
    return *this;
}

bool NamedPaperItem::operator==(const NamedPaperItem& other) const
{
    // Two papers called "Plain" and "PLAIN" are equal here whatever their colors or weights. This
    // comparison and the one in operator< have to stay alike, or sorting and equality would
    // disagree.
    return m_oName.GetDisplayString().CompareNoCase(other.m_oName.GetDisplayString()) == 0;
}

bool NamedPaperItem::operator<(const NamedPaperItem& other) const
{
    return m_oName.GetDisplayString().CompareNoCase(other.m_oName.GetDisplayString()) < 0;
}

CKString NamedPaperItem::GetDumpDisplayString(bool verbose) const
{
    return KovraUtilities::formatString(
        u"Name: %s, FeatureIdWithContext: %s, %s%s%s", m_oName.GetDisplayString(),
        m_oContext.GetDumpDisplayString(verbose), CKString(m_bUsedInJob ? u"Used in Job!, " : u""),
        CKString(ContainsUnsupportedFeatures() ? u"Has Unsupported Features, " : u""),
        CKString(ContainsUnsupportedValues() ? u"Has Unsupported Values - Paper not usable" : u""));
}
