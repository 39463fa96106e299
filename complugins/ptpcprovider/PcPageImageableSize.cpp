/*
 * Replaces the PageImageableSize property of the print capabilities with the sheet's size and
 * printable rectangle as they appear in the ticket's orientation. UpdatePrintCapabilities gathers
 * the paper, margins and orientation, ComputeValues turns them into oriented numbers, and
 * AppendProperty writes those as nodes. Without the XML job ticket flag among the PDL flags the
 * capabilities stay untouched.
 */
#include "complugins/ptpcprovider/PtPcPageTranslators.h"

namespace {
constexpr int32_t kFeatureImageableAreaMode = 311;
constexpr int32_t kValueNoMargins = 8011;
}  // namespace

HRESULT PcPageImageableSize::UpdatePrintCapabilities(PrintCapabilitiesXmlDocument& capabilities,
                                                     PrintTicketXmlDocument& ticket, plat::DevModeView devmode) {
    return RunTranslator([&]() -> HRESULT {
        const char* where = "PcPageImageableSize::UpdatePrintCapabilities";
        if (!(Provider().GetPdlFlags() & ptpc::kPdlFlagXmlJobTicket))
            return S_OK;
        const CKString psk = Keywords(capabilities, where);
        // Must come before the append at the end, or a document that already has the property
        // would carry it twice.
        capabilities.DeletePropertyNodesIfExist(psk, ptpc::kPageImageableSize);

        PtPcPageMediaSize mediaSize(&Provider());
        FormsInfoRec paper;
        mediaSize.GetFormFromPrintTicket(ticket, mediaSize.PaperList(devmode), paper);
        // The factor 100 brings the paper to microns, the unit of the margins: 2100 by 2970
        // becomes 210000 by 297000.
        const int32_t w = paper.width * 100, h = paper.length * 100;
        int32_t margins[4] = {0, 0, 0, 0};  // left, top, right, bottom
        // Margins stay zero, making the whole sheet printable, only when the feature is supported
        // and set to the no-margins value. The support test runs first, so an unsupported feature
        // is not read.
        if (!IsSupported(kFeatureImageableAreaMode) ||
            static_cast<int32_t>(Services().GetOptionFeature(Feature(kFeatureImageableAreaMode)).GetValue().GetValueEnum()) !=
                kValueNoMargins)
            Provider().GetPaperImageableMarginsInMicrons(paper, margins);
        const auto [left, top, right, bottom] = margins;

        bool landscape = false, reversed = false;
        CKString option, prefix;
        // With no valid ticket or no orientation in it both flags stay false, which means plain
        // portrait.
        if (ticket.IsValid() && ticket.GetFeatureOption(ptpc::kPageOrientation, option, prefix) != kHrNotFound) {
            landscape = option == ptpc::kLandscape || option == ptpc::kReverseLandscape;
            reversed = option == ptpc::kReverseLandscape || option == ptpc::kReversePortrait;
        }
        const Values v = ComputeValues(w, h, left, top, right, bottom, landscape, reversed);
        return AppendProperty(capabilities, v, where);
    });
}

PcPageImageableSize::Values PcPageImageableSize::ComputeValues(int32_t w, int32_t h, int32_t left, int32_t top,
                                                               int32_t right, int32_t bottom, bool landscape,
                                                               bool reversed) {
    // Example with w 210000, h 297000 and margins left 1000, top 2000, right 3000, bottom 4000:
    // the origin is 1000, 2000, or 3000, 4000 when reversed; the extent is 206000 by 291000 either
    // way.
    if (!landscape)
        return {w, h, reversed ? right : left, reversed ? bottom : top, w - left - right, h - top - bottom};
    // Landscape swaps the axes. The same sheet gives 297000 by 210000, origin 4000, 1000 (reversed
    // 2000, 3000) and extent 291000 by 206000.
    return {h, w, reversed ? top : bottom, reversed ? right : left, h - top - bottom, w - left - right};
}

HRESULT PcPageImageableSize::AppendProperty(PrintCapabilitiesXmlDocument& capabilities, const Values& v,
                                            const char* where) {
    XmlDomElement property, area;
    Check(capabilities.CreateKeywordsProperty(ptpc::kPageImageableSize, property), where);
    Check(capabilities.AppendChildIntegerProperty(property, u"ImageableSizeWidth", v.imageableWidth), where);
    Check(capabilities.AppendChildIntegerProperty(property, u"ImageableSizeHeight", v.imageableHeight), where);
    Check(capabilities.CreateKeywordsProperty(u"ImageableArea", area), where);
    Check(capabilities.AppendChildIntegerProperty(area, u"OriginWidth", v.originWidth), where);
    Check(capabilities.AppendChildIntegerProperty(area, u"OriginHeight", v.originHeight), where);
    Check(capabilities.AppendChildIntegerProperty(area, u"ExtentWidth", v.extentWidth), where);
    Check(capabilities.AppendChildIntegerProperty(area, u"ExtentHeight", v.extentHeight), where);
    property.appendChild(area);
    // Attached to the root last, once the sizes and the area are in place.
    const HRESULT hr = capabilities.AppendChildToRootNode(property);
    Check(hr, where);
    return hr;
}
