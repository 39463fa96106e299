/*
 * Carries stapling between the print-schema feature JobStapleAllDocuments and the data model's
 * finishings list. It rests on one lazily built list of options: the stapling values that both the
 * configured finisher and the finishings feature support, plus None. The capabilities show that
 * list, a ticket's option is looked up in it to rewrite the finishings, and the finishings are
 * looked up in it to write a ticket. While the list is empty, or when IsKovraPocketTransitDriver()
 * is true, no staple feature is written.
 */
#include <algorithm>

#include "complugins/ptpcprovider/PtPcJobTranslators.h"
#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/deviceinterface/FinisherDatabase.h"

namespace {

constexpr uint32_t kStringStaple = 367;
constexpr uint32_t kStringStapleNone = 2240;

struct PublicStaple {
    int32_t value;
    const char16_t* option;
};
// A stapling value outside this table is still offered, but as a private option under its
// data-model name. 6254 becomes the public StapleTopLeft.
constexpr PublicStaple kPublicStaples[] = {
    {6254, u"StapleTopLeft"},  {6255, u"StapleBottomLeft"}, {6256, u"StapleTopRight"},
    {6257, u"StapleBottomRight"}, {6258, u"StapleDualLeft"}, {6259, u"StapleDualTop"},
    {6260, u"StapleDualRight"}, {6261, u"StapleDualBottom"}};

bool IsStapling(int32_t value) {
    return FinisherDBEntry::isStaplingValue(static_cast<DataModelIds::tagValueEnum>(value));
}

}  // namespace

// Built on the first call and then kept in m_pStapleList, which is set only once the list is
// complete. A later change of finisher does not alter a list already built.
// ConvertDevmodeToPrintTicket holds a pointer to an entry, so the list must not be changed after
// it is returned.
const std::vector<PtPcOptionEntry>& PtPcStaple::GetStapleList() {
    if (m_pStapleList)
        return *m_pStapleList;
    auto list = std::make_unique<std::vector<PtPcOptionEntry>>();
    FeatureServices& services = Services();
    FeatureIdWithContext unit;
    unit.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureInstallableOptionsActualCol)));
    unit.PushFeature(
        FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureInstallableOutputDeliveryUnitActual)));
    std::vector<DataModelIds::tagValueEnum> staples;
    FinisherDatabase database;
    database.initialize(Provider().GetProductData());
    // A null finisher leaves staples empty, which skips the capability query below and gives an
    // empty list.
    if (const FinisherDBEntry* finisher = database.getFinisher(services.GetOptionFeature(unit).GetValue().GetValueEnum()))
        finisher->getSupportedStaplingValues(staples);
    std::vector<int32_t> offered;
    if (!staples.empty() && IsSupported(ptpc::kFeatureFinishings)) {
        const std::unique_ptr<OptionCapability> options =
            services.GetOptionFeature(Feature(ptpc::kFeatureFinishings)).GetOptionCapabilities();
        for (int32_t i = 0; i < options->GetNumberOfValues(); ++i)
            offered.push_back(static_cast<int32_t>(
                options->GetOptionWithState(static_cast<unsigned>(i)).GetValueId().GetValueEnum()));
    }
    // The order is the finisher's, not that of the capabilities. Finisher values 6254 and 6258
    // with capabilities 6250 and 6258 give 6258 alone, followed by None.
    for (DataModelIds::tagValueEnum staple : staples) {
        const int32_t value = static_cast<int32_t>(staple);
        for (int32_t capability : offered) {
            if (capability != value)
                continue;
            PtPcOptionEntry entry{Provider().LoadProductStringForValue(value), value,
                                  ValueId(staple).GetValueName(), false};
            for (const PublicStaple& p : kPublicStaples)
                if (p.value == value) {
                    entry.optionName = p.option;
                    entry.isPublic = true;
                }
            list->push_back(entry);
        }
    }
    // None joins only a real staple position: a list holding just None would not be empty, and the
    // callers would then show the feature on a printer that cannot staple.
    if (!list->empty())
        list->push_back(PtPcOptionEntry{String(kStringStapleNone), ptpc::kValueUnspecified, ptpc::kNone, true});
    m_pStapleList = std::move(list);
    return *m_pStapleList;
}

HRESULT PtPcStaple::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities, PrintTicketXmlDocument&,
                                            plat::DevModeView) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcStaple::UpdatePrintCapabilities";
        // Deleted before the early returns, so a staple feature already in the document does not
        // survive when none is offered, and is not doubled when one is appended.
        capabilities.DeleteFeatureNodeIfExists(Keywords(capabilities, where), ptpc::kJobStapleAllDocuments);
        if (Provider().IsKovraPocketTransitDriver())
            return S_OK;
        const std::vector<PtPcOptionEntry>& list = GetStapleList();
        if (list.empty())
            return S_OK;
        return AppendPickOneFeature(capabilities, ptpc::kJobStapleAllDocuments, String(kStringStaple), list,
                                    [](const PtPcOptionEntry& e) { return e.displayName; }, where);
    });
}

// Replaces only the stapling part of the finishings and returns S_OK whatever the lambda returns.
// With finishings 6250 and 6254, the option StapleTopRight deletes both and adds 6256; the option
// None keeps 6250 and deletes 6254.
HRESULT PtPcStaple::ConvertPrintTicketToDevmode(PrintTicketXmlDocument& ticket, plat::DevModeView) {
    RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcStaple::ConvertPrintTicketToDevmode";
        if (Provider().IsKovraPocketTransitDriver())
            return S_OK;
        CKString option, prefix;
        // A ticket that does not mention stapling leaves the finishings as they are, unlike None,
        // which removes the staples.
        if (ticket.GetFeatureOption(ptpc::kJobStapleAllDocuments, option, prefix) == kHrNotFound)
            return S_OK;
        const std::vector<PtPcOptionEntry>& list = GetStapleList();
        int32_t chosen = 0;
        // Name and prefix must both match, which keeps public and private options of the same name
        // apart. None and an option that is not in the list both leave chosen at 0, meaning no
        // staple.
        for (const PtPcOptionEntry& entry : list)
            if (entry.optionName == option && OptionPrefix(ticket, entry.isPublic, where) == prefix) {
                if (entry.value != ptpc::kValueUnspecified)
                    chosen = entry.value;
                break;
            }

        const ListOfValuesRef finishings =
            Services().GetFeatures().GetListOfValues(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureFinishings)));
        std::vector<unsigned> doomed;
        bool placeholderKept = false;
        bool chosenPresent = false;
        const unsigned count = finishings.GetNumItems();
        for (unsigned i = 0; i < count; ++i) {
            const int32_t value = static_cast<int32_t>(finishings.GetOptionFeature(i).GetValue().GetValueEnum());
            // The finishing-none item gives way to a chosen staple; without one, the first such
            // item stays and repeats go.
            if (value == ptpc::kValueFinishingNone) {
                if (chosen || placeholderKept)
                    doomed.push_back(i);
                placeholderKept = true;
            } else if (IsStapling(value)) {
                if (value == chosen)
                    chosenPresent = true;
                else
                    doomed.push_back(i);
            }
        }
        // The indexes were gathered from the unchanged list, so the items go in one call after the
        // loop; deleting inside it would shift the later ones.
        if (!doomed.empty())
            finishings.DeleteSpecificItems(doomed);
        if (chosen && !chosenPresent)
            finishings.CreateOptionFeature().SetValue(ValueId(static_cast<DataModelIds::tagValueEnum>(chosen)), true,
                                                      false);
        // Removing staples can empty the list, as with 6254 alone and the option None. The
        // unspecified value, 5001, then keeps one item in it.
        if (finishings.GetNumItems() == 0)
            finishings.CreateOptionFeature().SetValue(
                ValueId(static_cast<DataModelIds::tagValueEnum>(ptpc::kValueUnspecified)), true, false);
        return S_OK;
    });
    return S_OK;
}

HRESULT PtPcStaple::ConvertDevmodeToPrintTicket(PrintTicketXmlDocument& ticket, KDevmode&) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PtPcStaple::ConvertDevmodeToPrintTicket";
        ticket.DeleteFeatureNodeIfExists(Keywords(ticket, where), ptpc::kJobStapleAllDocuments);
        if (Provider().IsKovraPocketTransitDriver())
            return S_OK;
        const std::vector<PtPcOptionEntry>& list = GetStapleList();
        if (list.empty())
            return S_OK;
        const PtPcOptionEntry* found = nullptr;
        const ListOfValuesRef finishings =
            Services().GetFeatures().GetListOfValues(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(ptpc::kFeatureFinishings)));
        const unsigned count = finishings.GetNumItems();
        // The first stapling item that is also in the list wins; a stapling value not offered is
        // passed over and the search goes on.
        for (unsigned i = 0; i < count && !found; ++i) {
            const int32_t value = static_cast<int32_t>(finishings.GetOptionFeature(i).GetValue().GetValueEnum());
            if (!IsStapling(value))
                continue;
            for (const PtPcOptionEntry& entry : list)
                if (entry.value == value)
                    found = &entry;
        }
        XmlDomElement feature, option;
        // With no match the ticket says None explicitly, as a public option, instead of leaving
        // the feature out.
        Check(ticket.CreateFeatureOptionPair(true, ptpc::kJobStapleAllDocuments, found ? found->isPublic : true,
                                             found ? found->optionName : CKString(ptpc::kNone), feature, option),
              where);
        Check(ticket.AppendChildToRootNode(feature), where);
        return S_OK;
    });
}
