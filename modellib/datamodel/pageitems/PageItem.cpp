/*
 * Implements what the special pages have in common: an item tied by its context to one entry in
 * the settings, and the selection of summary rows. The item's index is derived from its context,
 * so both change together. The selection holds its own clones of the rows and walks them with a
 * cursor that moves even through const calls; the page text and the type check ignore that cursor.
 */
#include "modellib/datamodel/pageitems/PageItem.h"

#include <typeinfo>

#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/KovraUtilities.h"

using namespace DataModelIds;

SpecialPageItem::SpecialPageItem(Settings& settings, const FeatureIdWithContext& context)
    : m_pSettings(&settings), m_oContext(context),
      m_uIndexInSettings(DeriveIndexInSettingsFromFeatureIdWithContext(context))
{
}

CKString SpecialPageItem::GetDumpDisplayString(bool verbose) const
{
    const char16_t* mark = u"";
    switch (m_eStatus) {
    case E_STATUS_UNCHANGED:
        mark = u" [UNCHANGED]";
        break;
    case E_STATUS_NEW:
        mark = u" [NEW]";
        break;
    case E_STATUS_MODIFIED:
        mark = u" [MODIFIED]";
        break;
    case E_STATUS_TO_BE_DELETED:
        mark = u" [TO BE DELETED]";
        break;
    }
    return KovraUtilities::formatString(u"Settings Index: %ld, %s%s", static_cast<int32_t>(m_uIndexInSettings),
                                        m_oContext.GetDumpDisplayString(verbose), CKString(mark));
}

void SpecialPageItem::SetFeatureIdWithContext(const FeatureIdWithContext& context)
{
    m_oContext = context;
    m_uIndexInSettings = DeriveIndexInSettingsFromFeatureIdWithContext(context);
}

// An answer of 0 can mean the first list entry as well as a context that is empty or whose leaf is
// no list item, so callers cannot tell these apart by the index.
uint32_t SpecialPageItem::DeriveIndexInSettingsFromFeatureIdWithContext(const FeatureIdWithContext& context)
{
    if (context.GetNumberOfEntries() == 0)
        return 0;
    const AttributeId& leaf = context.GetLeafAttributeId();
    if (leaf.GetAttributeIdType() != AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        return 0;
    // The type check above is what makes this downcast valid.
    return static_cast<const ListOfValuesItemId&>(leaf).GetItemIndex();
}

// Looks at the medium first, since a specified one makes the dimensions irrelevant. False means
// the settings were written to, not that the call failed.
bool SpecialPageItem::EnsurePaperSizeIsSpecified(const Dimension& width, const Dimension& height)
{
    ValueId media;
    if (m_pSettings->GetOptionValue(FeatureIdWithContext(m_oContext, FeatureId(FEATURE_MEDIA)), media) ==
        Settings::E_SPECIFIED)
        return true;
    FeatureIdWithContext size(m_oContext, FeatureId(FEATURE_MEDIA_COL));
    size.PushFeature(FeatureId(FEATURE_MEDIA_SIZE));
    const FeatureIdWithContext x(size, FeatureId(FEATURE_X_DIMENSION));
    const FeatureIdWithContext y(size, FeatureId(FEATURE_Y_DIMENSION));
    Dimension readX, readY;
    // One missing dimension replaces both, so a specified width is never paired with a default
    // height.
    if (m_pSettings->GetDimensionValue(x, readX) != Settings::E_SPECIFIED ||
        m_pSettings->GetDimensionValue(y, readY) != Settings::E_SPECIFIED) {
        m_pSettings->SetDimensionValue(x, width);
        m_pSettings->SetDimensionValue(y, height);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------

void SelectedSpecialPageItems::AddSelectedItem(const SpecialPageSummaryItem& item)
{
    // The clone's ownership passes from the unique pointer to the shared one; copies of the
    // selection then share this row.
    m_items.emplace_back(item.CloneItem().release());
}

// Call ResetIndex before a new pass, since the cursor stays where the last one stopped.
SpecialPageSummaryItem* SelectedSpecialPageItems::GetNextSelectedItem() const
{
    if (m_uCursor >= m_items.size())
        return nullptr;
    return m_items[m_uCursor++].get();
}

SpecialPageSummaryItem* SelectedSpecialPageItems::GetFirstSelectedItem() const
{
    return m_items.empty() ? nullptr : m_items.front().get();
}

bool SelectedSpecialPageItems::AreItemsOfOneType() const
{
    if (m_items.size() <= 1)
        return true;
    // The rows are bound to references so that typeid sees an object of a polymorphic class and
    // yields its actual type. Types must match exactly; a derived kind counts as different.
    const auto& head = *m_items.front();
    const std::type_info& first = typeid(head);
    for (const auto& item : m_items) {
        const auto& each = *item;
        if (typeid(each) != first)
            return false;
    }
    return true;
}

CKString SelectedSpecialPageItems::GetPagesControlString() const
{
    CKString text;
    bool previousEmpty = true;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const CKString pages = m_items[i]->GetPagesControlString();
        // The separator depends on the text before it: "3", "" and "5" give "3, 5", because the
        // empty second text suppresses the separator before the third.
        if (i > 0 && !previousEmpty)
            text += CKString(u", ");
        text += pages;
        previousEmpty = pages.IsEmpty();
    }
    return text;
}
