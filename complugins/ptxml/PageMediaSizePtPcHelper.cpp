/*
 * Turns printer paper records into PageMediaSize options of a print ticket. Raw bytes become a
 * FormsInfoRec, the filter drops named papers without a usable size, and AddOrReplacePageMediaSize
 * writes the chosen paper: it settles the option name and namespace first, then clears the old
 * feature and custom-size inits, then builds the new nodes. The table from GetCustomSizeParameters
 * drives both the clearing and the writing of custom sizes, so both steps depend on its entries
 * and the writing also on their order.
 */
#include "complugins/ptxml/PageMediaSizePtPcHelper.h"

#include "modellib/datamodel/PageSizeDictionary.h"
#include "modellib/datamodel/ValueId.h"

#include <exception>

namespace {

constexpr char16_t kPageMediaSize[] = u"PageMediaSize";
constexpr char16_t kCustomMediaSize[] = u"CustomMediaSize";
constexpr char16_t kPsCustomMediaSize[] = u"PSCustomMediaSize";

// Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more does not shift
// into the sign bit of an int. The hex bytes 34 08 00 00 give 0x0834 = 2100.
uint32_t Dword(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The paper number alone marks a custom record; its width and length play no part.
bool IsCustomRecord(const FormsInfoRec& paper) {
    return paper.paperNumber == FormsInfoRec::kCustomPaperNumber;
}

}  // namespace

// The offsets are fixed: two 16-bit numbers at 0 and 2, five 32-bit fields from 4 to 23, the name
// from 24. Values are put together byte by byte, so the input needs no alignment. The 32-bit
// fields are signed, so four FF bytes read as -1.
FormsInfoRec FormsInfoRec::FromBytes(const uint8_t* bytes) {
    FormsInfoRec r;
    r.paperNumber = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    r.formNumber = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
    r.width = static_cast<int32_t>(Dword(bytes + 4));
    r.length = static_cast<int32_t>(Dword(bytes + 8));
    r.mediaSizeValue = static_cast<int32_t>(Dword(bytes + 12));
    r.unitsValue = static_cast<int32_t>(Dword(bytes + 16));
    r.pageSizeType = static_cast<int32_t>(Dword(bytes + 20));
    // Copies units 0 to 62 and leaves the last of the 64 for the NUL, so a name that fills its
    // whole field loses its final unit.
    for (size_t i = 0; i + 1 < kNameChars; ++i)
        r.name[i] = static_cast<char16_t>(bytes[24 + 2 * i] | (bytes[25 + 2 * i] << 8));
    r.name[kNameChars - 1] = 0;
    return r;
}

// The bound on n keeps the scan inside the array even for a record filled by other means than
// FromBytes.
CKString FormsInfoRec::GetName() const {
    size_t n = 0;
    while (n < kNameChars && name[n])
        ++n;
    return CKString(std::u16string_view(name, n));
}

// The order matters: AddOrReplacePageMediaSize gives entry 0 the width, entry 1 the length and any
// later entry zero. The tables are function statics, so the returned reference stays valid for the
// caller.
const std::vector<PageMediaSizePtPcHelper::CustomSizeParameter>& PageMediaSizePtPcHelper::GetCustomSizeParameters(
    bool postScript) {
    static const std::vector<CustomSizeParameter> kPostScript = {
        {u"PSWidth", u"PageMediaSizePSWidth"},
        {u"PSHeight", u"PageMediaSizePSHeight"},
        {u"PSWidthOffset", u"PageMediaSizePSWidthOffset"},
        {u"PSHeightOffset", u"PageMediaSizePSHeightOffset"},
        {u"PSOrientation", u"PageMediaSizePSOrientation"},
    };
    static const std::vector<CustomSizeParameter> kOther = {
        {u"MediaSizeWidth", u"PageMediaSizeMediaSizeWidth"},
        {u"MediaSizeHeight", u"PageMediaSizeMediaSizeHeight"},
    };
    return postScript ? kPostScript : kOther;
}

std::vector<FormsInfoRec> PageMediaSizePtPcHelper::FilterPaperSizeListForPrintTicket(
    const std::vector<FormsInfoRec>& papers) {
    std::vector<FormsInfoRec> kept;
    // A custom record stays even with a zero size, while a named paper of 0 x 2970 is dropped.
    for (const FormsInfoRec& paper : papers)
        if (IsCustomRecord(paper) || (paper.width > 0 && paper.length > 0))
            kept.push_back(paper);
    return kept;
}

HRESULT PageMediaSizePtPcHelper::GetMsPageMediaSizeOptionName(bool custom, bool postScript,
                                                              PageSizeDictionary& dictionary,
                                                              const FormsInfoRec& paper, CKString& name,
                                                              MsPrintTicketNamespacesEnum& ns) {
    return ptxml::Guarded([&]() -> HRESULT {
        // Set before any early return, so each public name leaves with the keywords namespace; the
        // private fallback below overrides it.
        ns = eMsPtNsPrintSchemaKeywords;
        if (custom) {
            name = postScript ? kPsCustomMediaSize : kCustomMediaSize;
            return S_OK;
        }
        const ValueId value(static_cast<DataModelIds::tagValueEnum>(paper.mediaSizeValue));
        // The value's own dictionary entry wins. An entry with an empty keyword does not end the
        // search but falls through to the lookup by size.
        if (paper.mediaSizeValue != 0 && dictionary.Exists(value)) {
            const CKString& keyword = dictionary.GetPageSizeEntryRef(value).GetMsPageMediaSizeOptionName();
            if (!keyword.IsEmpty()) {
                name = keyword;
                return S_OK;
            }
        }
        // A value of the model's own (or none): the entry of the paper's
        // size with the value's name, or for no value the first entry of
        // that size with a keyword.
        CKString valueName;
        try {
            if (paper.mediaSizeValue != 0)
                valueName = value.GetValueName();
        } catch (const std::exception&) {
            // A value the vocabulary does not know: named by its paper number.
        }
        // With no value, the first entry of this size that has a keyword is taken; with a value,
        // the entry's value name must match too, so two papers of equal size are not mixed up.
        if (paper.width > 0 && paper.length > 0)
            for (const PageSizeDictionaryEntry* entry :
                 dictionary.GetPageSizeEntryRefs(Dimension(paper.width, Dimension::UNITS_10THS_OF_MMS),
                                                 Dimension(paper.length, Dimension::UNITS_10THS_OF_MMS)))
                if (!entry->GetMsPageMediaSizeOptionName().IsEmpty() &&
                    (paper.mediaSizeValue == 0 || entry->GetValueId().GetValueName() == valueName)) {
                    name = entry->GetMsPageMediaSizeOptionName();
                    return S_OK;
                }
        // No public keyword was found. A paper with number 300 and no value name becomes
        // "Paper300" here, in the private namespace.
        ns = eMsPtNsUserKeywords;
        name = valueName;
        if (name.IsEmpty())
            name.Format(u"Paper%u", static_cast<unsigned>(paper.paperNumber));
        return S_OK;
    });
}

HRESULT PageMediaSizePtPcHelper::AddOrReplacePageMediaSize(PrintTicketXmlDocument& ticket, bool postScript,
                                                           PageSizeDictionary& dictionary,
                                                           const FormsInfoRec& paper) {
    return ptxml::Guarded([&]() -> HRESULT {
        CKString psk;
        HRESULT hr = ticket.GetKeywordsNsPrefix(psk);
        if (FAILED(hr))
            return hr;
        const bool custom = IsCustomRecord(paper);
        CKString optionName;
        MsPrintTicketNamespacesEnum ns = eMsPtNsPrintSchemaKeywords;
        // Naming comes before any deletion, so a failure here leaves the ticket's present
        // PageMediaSize feature in place.
        hr = GetMsPageMediaSizeOptionName(custom, postScript, dictionary, paper, optionName, ns);
        if (FAILED(hr))
            return hr;
        ticket.DeleteFeatureNodeIfExists(psk, kPageMediaSize);
        // Both parameter sets are cleared, whatever the printer kind and the new paper: a ticket
        // that changes from a custom to a named size, or from PostScript to the other set, would
        // otherwise keep inits that nothing refers to.
        for (bool kind : {true, false})
            for (const CustomSizeParameter& p : GetCustomSizeParameters(kind))
                ticket.DeleteParameterInitNodeIfExists(psk, p.parameter);

        XmlDomElement feature, option;
        hr = ticket.CreateFeatureOptionPair(true, kPageMediaSize, ns == eMsPtNsPrintSchemaKeywords, optionName, feature,
                                            option);
        if (FAILED(hr))
            return hr;
        // Tenths of a millimetre to microns: 2100 x 2970 becomes 210000 x 297000.
        const int32_t width = paper.width * 100, length = paper.length * 100;
        if (!custom) {
            hr = ticket.AppendChildIntegerScoredProperty(option, u"MediaSizeWidth", width);
            if (SUCCEEDED(hr))
                hr = ticket.AppendChildIntegerScoredProperty(option, u"MediaSizeHeight", length);
            return SUCCEEDED(hr) ? ticket.AppendChildToRootNode(feature) : hr;
        }
        // The custom size: width and length, zero offsets and orientation.
        const std::vector<CustomSizeParameter>& parameters = GetCustomSizeParameters(postScript);
        for (const CustomSizeParameter& p : parameters)
            if (SUCCEEDED(hr))
                hr = ticket.AppendChildParameterRefScoredProperty(option, psk, p.property, psk, p.parameter);
        if (SUCCEEDED(hr))
            hr = ticket.AppendChildToRootNode(feature);
        // The inits follow the feature at the root and use the same parameter names as the
        // references above. For PostScript this writes width, length, 0, 0, 0; otherwise just
        // width and length.
        for (size_t i = 0; i < parameters.size() && SUCCEEDED(hr); ++i) {
            XmlDomElement init;
            hr = ticket.CreateIntegerParameterInit(psk, parameters[i].parameter, i == 0 ? width : i == 1 ? length : 0,
                                                   init);
            if (SUCCEEDED(hr))
                hr = ticket.AppendChildToRootNode(init);
        }
        return hr;
    });
}
