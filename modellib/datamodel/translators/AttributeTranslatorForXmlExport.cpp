// The export side of the XML attribute translator: the element grammar, the
// order of the entries of a list, the special-page expansion and the writing
// of the whole document into a buffer or a file (see AttributeTranslatorForXml.h).

#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <set>
#include <utility>
#include <vector>

#include "modellib/datamodel/Attribute.h"
#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/FeatureIdList.h"
#include "modellib/datamodel/ListOfAttributes.h"
#include "modellib/datamodel/ListOfValues.h"
#include "modellib/datamodel/ListOfValuesItemId.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/pageitems/ExceptionList.h"
#include "modellib/datamodel/pageitems/InsertList.h"
#include "modellib/datamodel/pageitems/PageItemsServices.h"
#include "modellib/datamodel/pageitems/PageItemsSummaryItemList.h"
#include "modellib/datamodel/translators/KovraDomDocument.h"
#include "modellib/datamodel/translators/XmlOutputSinks.h"
#include "modellib/vocabulary/FeatureIds.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/Number.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/SimpleFile.h"

using namespace DataModelIds;
using AVK = AttributeValueKinds;

namespace {

// Turns stored attributes into an XML document, as bytes in a buffer or as a file. ExportFile
// calls ExportToBuffer, which parses a template, has its root filled and converts the result to a
// byte stream. ExportAttributeList puts the entries of a list in order and hands them one by one
// to ExportAttributeInstance, which filters, creates the element and lets FillElement write the
// content; for list values FillElement calls ExportAttributeList again, so nesting follows the
// values. The setting context grows by one step per level and drives both filtering and syntax.
// Children are written between BeginChildLevel and EndChildLevel, with PrepareForChild before the
// append.
const char kSyntaxAttribute[] = "syntax";
const char kSpaceAttribute[] = "xml:space";
const char kPreserve[] = "preserve";
const char kLowerBound[] = "lower-bound";
const char kUpperBound[] = "upper-bound";
const char kValueElement[] = "value";

// The syntax names in UTF-8, made once: every element carries one.
const std::string& SyntaxUtf8(CpssSyntax::CpssSyntaxEnum syntax)
{
    // The table runs from ECPSS_INTEGER up to and including ECPSS_UNKNOWN_SYNTAX, hence the + 1. A
    // syntax is found at its enum value minus kFirst, so ECPSS_INTEGER itself sits at index 0.
    constexpr int kFirst = CpssSyntax::ECPSS_INTEGER;
    constexpr int kCount = CpssSyntax::ECPSS_UNKNOWN_SYNTAX - kFirst + 1;
    // A function-local static is initialised once, even when several threads arrive together, and
    // is not changed afterwards, so references into it stay valid while the program runs.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        all.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
            all.push_back(CpssSyntax::GetSyntaxString(static_cast<CpssSyntax::CpssSyntaxEnum>(kFirst + i)).ToUtf8());
        return all;
    }();
    const int index = static_cast<int>(syntax) - kFirst;
    if (index < 0 || index >= kCount) {
        // A value outside the table is converted on each call. The returned reference points at
        // one string per thread, which the next such call in that thread overwrites, so a caller
        // that needs it longer has to copy it.
        thread_local std::string other;
        other = CpssSyntax::GetSyntaxString(syntax).ToUtf8();
        return other;
    }
    return names[static_cast<size_t>(index)];
}

bool IsListOfFeaturesCapabilityType(CapabilityTypeEnum type) noexcept
{
    return type == CAPTYPE_SUPPORTED_FEATURES || type == CAPTYPE_REQUIRED_FEATURES || type == CAPTYPE_USER_DEFINABLE;
}

bool IsListOfFeaturesCapability(const AttributeId& id)
{
    // The id type is tested first because the cast to CapabilityId is unchecked; for a feature or
    // list item id the second half must not run.
    return id.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID &&
           IsListOfFeaturesCapabilityType(static_cast<const CapabilityId&>(id).GetCapabilityTypeEnum());
}

// The rank of a capability type among the capabilities of one feature.
int64_t CapabilityRank(CapabilityTypeEnum type) noexcept
{
    // The three feature-list capabilities come first in a fixed order, and the others follow by
    // enum value: a type with value 5 gets rank 8. The sum is made in 64 bits, so adding 3 cannot
    // overflow the enum's own range.
    switch (type) {
    case CAPTYPE_SUPPORTED_FEATURES:
        return 0;
    case CAPTYPE_REQUIRED_FEATURES:
        return 1;
    case CAPTYPE_USER_DEFINABLE:
        return 2;
    default:
        return 3 + static_cast<int64_t>(type);
    }
}

bool TextLess(const CKString& a, const CKString& b)
{
    return a < b;
}

// Tells whether a value belongs to at least one feature with a numeric leaf syntax, in which case
// OptionLess compares by number. A KovraException during the lookup counts as "not numeric", so
// sorting goes on by text instead of failing the export.
bool HasNumericLeafSyntax(const ValueId& value)
{
    try {
        const FeatureIdList& features = value.GetAssociatedFeatures();
        for (uint32_t i = 0; i < features.GetNumberOfFeatures(); ++i) {
            const FeatureId feature = features.GetFeature(i);
            // Wildcards and enum values without an existing feature are passed over before their
            // syntax is asked for.
            if (feature.IsWildcard() || !FeatureId::DoesFeatureIdExist(feature.GetFeatureEnum()))
                continue;
            const CpssSyntax::CpssSyntaxEnum leaf = feature.GetCpssSyntax().GetLeafSyntax().GetSyntax();
            if (leaf == CpssSyntax::ECPSS_INTEGER || leaf == CpssSyntax::ECPSS_ENUM)
                return true;
        }
    } catch (const KovraException&) {
    }
    return false;
}

// Orders two options by the ids they hold. Different id types compare by their text, features by
// unique name, and values put VALUE_UNSPECIFIED first, then go by number where a numeric feature
// is involved, then by text.
bool OptionLess(const OptionValue& a, const OptionValue& b)
{
    const AttributeId& ia = a.GetValue();
    const AttributeId& ib = b.GetValue();
    if (ia.GetAttributeIdType() != ib.GetAttributeIdType())
        return TextLess(ia.GetAsCpssString(), ib.GetAsCpssString());
    // This has to stand before the VALUE_UNSPECIFIED tests below: otherwise two unspecified values
    // would each be less than the other, which breaks the strict ordering std::set depends on.
    if (ia.IsEqual(ib))
        return false;
    if (ia.GetAttributeIdType() == AttributeId::E_FEATURE_ID)
        return TextLess(static_cast<const FeatureId&>(ia).GetUniqueName(),
                        static_cast<const FeatureId&>(ib).GetUniqueName());
    if (ia.GetAttributeIdType() != AttributeId::E_VALUE_ID)
        return TextLess(ia.GetAsCpssString(), ib.GetAsCpssString());
    const auto& va = static_cast<const ValueId&>(ia);
    const auto& vb = static_cast<const ValueId&>(ib);
    if (va.GetValueEnum() == VALUE_UNSPECIFIED)
        return true;
    if (vb.GetValueEnum() == VALUE_UNSPECIFIED)
        return false;
    const CKString na = va.GetAsCpssString();
    const CKString nb = vb.GetAsCpssString();
    // By text "10" would come before "9"; read as numbers, 9 comes first. One numeric side is
    // enough to choose this comparison.
    if (HasNumericLeafSyntax(va) || HasNumericLeafSyntax(vb)) {
        const double da = Number(na).GetDoubleValue();
        const double db = Number(nb).GetDoubleValue();
        // Equal numbers do not end the comparison: two different texts with the same number still
        // go on to the text order, so neither is taken for a duplicate of the other.
        if (da != db)
            return da < db;
    }
    return TextLess(na, nb);
}

// The cast is unchecked: callers must already know that the id is a list item id. LessThan makes
// sure of it before it calls ItemLess.
uint32_t ItemIndex(const AttributeId& id)
{
    return static_cast<const ListOfValuesItemId&>(id).GetItemIndex();
}

// Orders two items of a list of values, mostly by value and not by position. Items for which
// neither is less count as duplicates when the list is sorted: two options holding the same value
// at indexes 0 and 3 are written once, while two equal strings at those indexes are both kept,
// since strings compare by index.
bool ItemLess(const Attribute& a, const Attribute& b)
{
    const AttributeValue* va = a.GetValuePtr();
    const AttributeValue* vb = b.GetValuePtr();
    // An item without a value cannot be compared by content, so the position decides for the pair.
    if (!va || !vb)
        return ItemIndex(a.GetAttributeId()) < ItemIndex(b.GetAttributeId());
    const AVK::AttributeValueEnum ka = va->GetAttributeValueType();
    const AVK::AttributeValueEnum kb = vb->GetAttributeValueType();
    if (ka == AVK::AVTE_OPTION && kb == AVK::AVTE_OPTION) {
        const auto& oa = static_cast<const OptionValue&>(*va);
        const auto& ob = static_cast<const OptionValue&>(*vb);
        if (oa.GetValue().GetAttributeIdType() != ob.GetValue().GetAttributeIdType())
            return TextLess(a.GetAttributeId().GetAsCpssString(), b.GetAttributeId().GetAsCpssString());
        return OptionLess(oa, ob);
    }
    if (ka == kb) {
        // Strings, ranges and nested lists keep their stored position, while resolutions, integers
        // and dimensions sort by magnitude. Kinds not named here, such as booleans and date-times,
        // leave the switch and compare by text, as do two items of different kinds.
        switch (ka) {
        case AVK::AVTE_STRING:
        case AVK::AVTE_RANGEOFINTEGER:
        case AVK::AVTE_RANGEOFDIMENSION:
        case AVK::AVTE_LISTOFVALUES:
        case AVK::AVTE_LISTOFATTRIBUTES:
            return ItemIndex(a.GetAttributeId()) < ItemIndex(b.GetAttributeId());
        case AVK::AVTE_RESOLUTION:
        case AVK::AVTE_INTEGER:
        case AVK::AVTE_DIMENSION:
            return va->LessThan(*vb);
        default:
            break;
        }
    }
    return TextLess(va->GetAsCpssString(), vb->GetAsCpssString());
}

bool IsSetting(const AttributeId& id) noexcept
{
    // LessThan casts an id that passes this test to SettingId, so a type may be added here only if
    // its class derives from SettingId.
    return id.GetAttributeIdType() == AttributeId::E_FEATURE_ID ||
           id.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID;
}

// One entry to write: the attribute and the context of the list it is a
// member of (a "media-col" flattened into a media-col-database item keeps
// its own context for its members).
struct Entry {
    // Both pointers are borrowed. The attribute belongs to the list being exported, and the
    // context belongs either to the caller or to flattenedContexts in ExportAttributeList; both
    // must outlive the entry.
    const Attribute* attribute;
    const SettingIdWithContext* context;
};

struct EntryLess {
    // The context takes no part in the comparison. A member flattened out of a media-col and a
    // direct entry with the same feature id are therefore equal, and the first one alone is
    // written.
    bool operator()(const Entry& a, const Entry& b) const
    {
        return SortedXmlOutputAttributeComparator::LessThan(*a.attribute, *b.attribute);
    }
};

CKString ElementNameOf(const AttributeId& id)
{
    // Two features are written under a fixed name instead of their unique name. An id that is
    // neither a feature, a capability nor a list item has no element name and throws.
    switch (id.GetAttributeIdType()) {
    case AttributeId::E_FEATURE_ID: {
        const auto& feature = static_cast<const FeatureId&>(id);
        if (feature.GetFeatureEnum() == FEATURE_TRAY_FEED_ALLOWABLE)
            return CKString(u"tray-feed-supported");
        if (feature.GetFeatureEnum() == FEATURE_INPUT_TRAY_ALLOWABLE)
            return CKString(u"input-tray-supported");
        return feature.GetUniqueName();
    }
    case AttributeId::E_CAPABILITY_ID:
        return static_cast<const CapabilityId&>(id).GetUniqueName();
    case AttributeId::E_LIST_OF_VALUES_ITEM_ID:
        return CKString(u"value");
    default:
        KOVRA_THROW(ExceptionInappropriateAttributeId, "");
    }
}

// The decimal text of an integer as the documents carry it: ASCII digits
// with a leading "-" for negative numbers, the same in every locale (the
// display formats of the user's language never apply to XML values).
std::string DecimalUtf8(int64_t value)
{
    // The longest 64-bit number, "-9223372036854775808", has 20 characters, so the conversion
    // always fits and its error code needs no check. to_chars writes no terminating zero; the end
    // comes from result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, result.ptr);
}

CKString DecimalText(int64_t value)
{
    const std::string digits = DecimalUtf8(value);
    return CKString(digits.c_str(), static_cast<int>(digits.size()));
}

// A text read as a number, in its whole-number form (the plain form: no
// display format of the user's language).
CKString WholeNumberText(const CKString& text)
{
    // No decimals are kept, and halves move away from zero: 2.5 gives "3" and -2.5 gives "-3".
    return Number(text).GetStringValue(0, Number::kdRoundHalfAwayFromZero, false, false, false);
}

// A length as the documents carry it: whole hundredths of a millimetre, in
// the plain form.
std::string HundredthsOfMmUtf8(const Dimension& length)
{
    // A length of 210 mm becomes "21000". Fractions of a hundredth are rounded, halves away from
    // zero.
    return length.GetStringValue(Dimension::UNITS_100THS_OF_MMS, 0, Number::kdRoundHalfAwayFromZero, false, false)
        .ToUtf8();
}

}  // namespace

// ---- order of entries ------------------------------------------------------------

bool SortedXmlOutputAttributeComparator::LessThan(const Attribute& a, const Attribute& b)
{
    // Defines both the written order and what counts as a duplicate, since ExportAttributeList
    // drops entries for which neither side is less. Settings are grouped by feature:
    // FEATURE_KDRV_JOB first, the rest by unique name. Inside a group the capabilities come before
    // the feature's own value.
    const AttributeId& ia = a.GetAttributeId();
    const AttributeId& ib = b.GetAttributeId();
    const bool bothSettings = IsSetting(ia) && IsSetting(ib);
    // Features and capabilities are left out of this test although their id types differ: they
    // must reach the branch below, or a capability would be separated from its feature.
    if (!bothSettings && ia.GetAttributeIdType() != ib.GetAttributeIdType())
        return TextLess(ia.GetAsCpssString(), ib.GetAsCpssString());
    if (bothSettings) {
        const auto& sa = static_cast<const SettingId&>(ia);
        const auto& sb = static_cast<const SettingId&>(ib);
        const tagFeatureEnum fa = sa.GetFeatureEnum();
        const tagFeatureEnum fb = sb.GetFeatureEnum();
        if (fa != fb) {
            if (fa == FEATURE_KDRV_JOB)
                return true;
            if (fb == FEATURE_KDRV_JOB)
                return false;
            const int order = FeatureId(fa).GetUniqueName().Compare(FeatureId(fb).GetUniqueName());
            if (order != 0)
                return order < 0;
            // Two different features that share a unique name are told apart by enum value.
            // Returning false both ways would make them equal, and one would be lost from the
            // sorted set.
            return fa < fb;
        }
        const bool capA = ia.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID;
        const bool capB = ib.GetAttributeIdType() == AttributeId::E_CAPABILITY_ID;
        // For one feature, the capability is less than the feature value, so a reader of the
        // document meets what is supported before what is chosen.
        if (capA != capB)
            return capA;
        // Both ids are the plain feature here, so neither is less and the pair counts as a
        // duplicate.
        if (!capA)
            return false;
        return CapabilityRank(static_cast<const CapabilityId&>(ia).GetCapabilityTypeEnum()) <
               CapabilityRank(static_cast<const CapabilityId&>(ib).GetCapabilityTypeEnum());
    }
    // Both ids have the same type at this point, which makes the unchecked index casts in ItemLess
    // valid.
    if (ia.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
        return ItemLess(a, b);
    // Reached by two ids of one type that is neither a setting nor a list item; such attributes
    // have no defined place in a document.
    KOVRA_THROW(ExceptionInappropriateAttributeId, "");
}

// ---- buffers and files -----------------------------------------------------------

void AttributeTranslatorForXml::ExportToBuffer(ByteBuffer& buffer, XmlEncodingEnum encoding, bool layout) const
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_ATTRIBUTE_TRANSLATOR_FOR_XML, __FILE__,
                                                               u"AttributeTranslatorForXml::ExportToBuffer", __LINE__,
                                                               false, CKString()));
    std::unique_ptr<MicrosoftXmlParser> parser = CreateParser(E_PARSE_WITHOUT_VALIDATION);
    try {
        // The template supplies the document and its root element; the export adds to that root
        // and does not build one itself.
        ByteBuffer templateBytes;
        GetXmlTemplate(templateBytes);
        parser->parseOrThrow(templateBytes);
        std::unique_ptr<XmlDomDocument> document = parser->getDocument();
        // The root is fetched before the document is moved into the wrapper: after the move, the
        // document pointer is null.
        XmlDomElement root = document->getDocumentElement();
        std::unique_ptr<KovraDomDocument> wrapper = CreateKovraDomDocument(std::move(document), layout);
        if (!wrapper)
            KOVRA_THROW(ExceptionInvalidArgument, "");
        ExportToDomDocument(*wrapper, root);
        // The sink appends to a buffer of its own first: a failure while
        // writing leaves the caller's buffer as it was.
        ByteBuffer out;
        // For example, with 100 bytes already in the caller's buffer the output starts with the
        // placeholder, skip is 1, and the append at the end leaves that byte out. With an empty
        // buffer skip stays 0 and the sink's first prefix is kept.
        size_t skip = 0;
        if (encoding == E_EACH_LINE_STARTS_WITH_KCPT_PJL_COMMENT) {
            // The PJL sink writes the first prefix only into an empty
            // buffer: one placeholder byte stands for the caller's data.
            if (!buffer.empty()) {
                out.appendByte(0);
                skip = 1;
            }
            XmlOutputEscapedKcptBufferCallback sink(out);
            wrapper->GetXmlDomDocument().convertToXmlStream(sink);
        } else {
            XmlOutputBufferCallback sink(out);
            wrapper->GetXmlDomDocument().convertToXmlStream(sink);
        }
        if (buffer.empty())
            buffer.bytes().swap(out.bytes());
        else
            buffer.appendLpbyte(out.data() + skip, out.size() - skip);
    } catch (const KpifParseException&) {
        // Parse exceptions already have the type callers expect and pass unchanged. Anything else,
        // including the exception for a null wrapper if it is of another type, leaves as a KPIF
        // error with code 6.
        throw;
    } catch (...) {
        KOVRA_THROW_KPIF(6, "");
    }
}

void AttributeTranslatorForXml::ExportFile(const CKString& path, XmlEncodingEnum encoding, bool layout) const
{
    ExecutionContextLifetime context(new BasicExecutionContext(ECIE_ATTRIBUTE_TRANSLATOR_FOR_XML, __FILE__,
                                                               u"AttributeTranslatorForXml::ExportFile", __LINE__,
                                                               false, CKString()));
    ByteBuffer bytes;
    // The whole document is built in memory before the path is touched, so a failing export leaves
    // an existing file with its old content.
    ExportToBuffer(bytes, encoding, layout);
    SimpleFile file(path);
    // Tickets carry passwords and pass codes: a new file is its owner's
    // only (an existing file keeps the permissions it has).
    const std::string& linuxPath = file.GetLinuxPath();
    bool created = false;
    if (!linuxPath.empty()) {
        // With O_CREAT and O_EXCL the open succeeds only if this call made the file, and that is
        // what "created" records. A failure, such as a file that already exists, is not reported
        // here; the write below is still tried.
        const int fd = ::open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            created = true;
        }
    }
    try {
        file.WriteTheFile(bytes);
    } catch (...) {
        // No empty file is left behind by a write that failed.
        if (created)
            ::unlink(linuxPath.c_str());
        // The write error reaches the caller unchanged. The removal above is tied to "created", so
        // a file that existed before the call is not deleted.
        throw;
    }
}

// ---- the element grammar ---------------------------------------------------------

XmlDomElement AttributeTranslatorForXml::CreateElementNodeForAttribute(const XmlDomDocument& document,
                                                                       const AttributeId& id,
                                                                       const SettingId& setting,
                                                                       const AttributeValue& value,
                                                                       CpssSyntax& syntax) const
{
    // The items of lists, most of the elements, have a name of their own.
    const std::string name = id.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID
                                 ? std::string(kValueElement)
                                 : ElementNameOf(id).ToUtf8();
    // Each case sets the out parameter "syntax", which gives the syntax attribute here and is read
    // again by FillElement to recognise options written as ranges.
    switch (value.GetAttributeValueType()) {
    case AVK::AVTE_OPTION: {
        // A supported, required or user-definable features capability holds names of features, so
        // its options are keywords whatever syntax the feature itself has.
        if (IsListOfFeaturesCapability(setting)) {
            syntax = CpssSyntax(CpssSyntax::ECPSS_KEYWORD);
        } else {
            const auto& option = static_cast<const OptionValue&>(value);
            // The option alone does not fix the syntax: the setting may allow several, and whether
            // the held id was generated dynamically takes part in the choice.
            syntax = setting.GetCpssSyntax().GetSimpleSyntax(option.GetValue().IsDynamicallyGeneratedAttributeId());
        }
        break;
    }
    case AVK::AVTE_INTEGER:
        syntax = CpssSyntax(CpssSyntax::ECPSS_INTEGER);
        break;
    case AVK::AVTE_DIMENSION:
        syntax = CpssSyntax(CpssSyntax::ECPSS_DIMENSION);
        break;
    case AVK::AVTE_STRING:
        // A string value does not decide its syntax either, so it comes from the leaf of the
        // setting's syntax. The argument true matches what an option passes for a dynamically
        // generated id.
        syntax = setting.GetCpssSyntax().GetLeafSyntax().GetSimpleSyntax(true);
        break;
    case AVK::AVTE_BOOLEAN:
        syntax = CpssSyntax(CpssSyntax::ECPSS_BOOLEAN);
        break;
    case AVK::AVTE_RANGEOFINTEGER:
        syntax = CpssSyntax(CpssSyntax::ECPSS_RANGE);
        break;
    case AVK::AVTE_RANGEOFDIMENSION:
        syntax = CpssSyntax(CpssSyntax::ECPSS_RANGEOFDIMENSION);
        break;
    case AVK::AVTE_RESOLUTION:
        syntax = CpssSyntax(CpssSyntax::ECPSS_RESOLUTION);
        break;
    case AVK::AVTE_LISTOFVALUES:
        syntax = CpssSyntax(CpssSyntax::ECPSS_1SETOF);
        break;
    case AVK::AVTE_LISTOFATTRIBUTES:
        syntax = CpssSyntax(CpssSyntax::ECPSS_COLLECTION);
        break;
    case AVK::AVTE_BYTES:
        syntax = CpssSyntax(CpssSyntax::ECPSS_OCTETSTRING);
        break;
    case AVK::AVTE_DATETIME:
        syntax = CpssSyntax(CpssSyntax::ECPSS_DATETIME);
        break;
    default:
        // A value kind without a case stops the export before an element is created, so nothing is
        // written with a missing syntax.
        KOVRA_THROW(ExceptionUnhandledSyntax, "");
    }
    XmlDomElement element = document.createElementUtf8(name);
    element.setAttributeUtf8(kSyntaxAttribute, SyntaxUtf8(syntax.GetSyntax()));
    // In XML, xml:space="preserve" tells the reading application to keep white space as it stands;
    // without it, leading or repeated blanks in a text may be normalised away.
    if (syntax.RequiresCpssSpacePreserve())
        element.setAttributeUtf8(kSpaceAttribute, kPreserve);
    return element;
}

namespace {

// A child of syntax "integer" with a whole-number text. The names are
// ASCII and the text is digits: they go to the document in UTF-8 as they are.
void AppendIntegerChild(KovraDomDocument& wrapper, XmlDomElement& parent, const char* name, const std::string& text)
{
    const std::string& integerSyntax = SyntaxUtf8(CpssSyntax::ECPSS_INTEGER);
    XmlDomDocument& document = wrapper.GetXmlDomDocument();
    XmlDomElement child = document.createElementUtf8(name);
    child.setAttributeUtf8(kSyntaxAttribute, integerSyntax);
    child.setTextUtf8(text);
    // The wrapper is told about the child before it is appended, the same order as in
    // ExportAttributeInstance.
    wrapper.PrepareForChild(parent);
    parent.appendChild(child);
}

void AppendIntegerChildren(KovraDomDocument& wrapper, XmlDomElement& element,
                           std::initializer_list<std::pair<const char*, std::string>> children)
{
    // The children are written in the order of the initialiser list. A range from 1 to 5 becomes a
    // lower-bound child with "1" and an upper-bound child with "5", both with syntax "integer".
    wrapper.BeginChildLevel(element);
    for (const auto& [name, text] : children)
        AppendIntegerChild(wrapper, element, name, text);
    wrapper.EndChildLevel(element, false);
}

}  // namespace

// ---- lists and entries -----------------------------------------------------------

class AttributeTranslatorForXml::ExportSteps {
public:
    // Writes one attribute as one element, or nothing at all if the filter, a missing context or
    // FillElement drops it. "context" is that of the list around the attribute, not of the
    // attribute itself.
    static void ExportAttributeInstance(const AttributeTranslatorForXml& self, const Settings& settings,
                                        const Attribute& attribute, const AttributeFilter& filter,
                                        const SettingIdWithContext& context, KovraDomDocument& document,
                                        XmlDomElement& parent, CpssContextConversionBehaviorEnum conversion,
                                        ExpandInsertsAndExceptionsEnum expansion, bool topLevel);
    // Takes the place of the normal list export for page overrides and insert sheets; "inserts"
    // chooses between the two. The entries and their page numbers come from the special-page
    // summary.
    static void ExportExceptionsOrInserts(const AttributeTranslatorForXml& self, const Settings& settings,
                                          const ListValue& list, const AttributeFilter& filter,
                                          const SettingIdWithContext& context, KovraDomDocument& document,
                                          XmlDomElement& parent, CpssContextConversionBehaviorEnum conversion,
                                          bool topLevel, bool closeCategories, bool inserts);
    // Fills the element of one attribute; false when it is dropped.
    static bool FillElement(const AttributeTranslatorForXml& self, const Settings& settings,
                            const Attribute& attribute, const AttributeFilter& filter,
                            const SettingIdWithContext& context, const SettingIdWithContext& child,
                            KovraDomDocument& document, XmlDomElement& element, const CpssSyntax& syntax,
                            CpssContextConversionBehaviorEnum conversion, ExpandInsertsAndExceptionsEnum expansion);
};

// Writes the entries of one list under "parent". The list and its attributes are borrowed and not
// changed; entries are gathered as pointers first, then ordered, then written.
void AttributeTranslatorForXml::ExportAttributeList(const Settings& settings, const ListValue& list,
                                                    const AttributeFilter& filter, const SettingIdWithContext& context,
                                                    KovraDomDocument& document, XmlDomElement& parent,
                                                    CpssContextConversionBehaviorEnum conversion,
                                                    ExpandInsertsAndExceptionsEnum expansion, bool topLevel,
                                                    bool closeCategories) const
{
    // 1. Exception pages and inserts from the special-page summary.
    if (expansion == E_EXPORT_EXPAND_INSERTS_AND_EXCEPTIONS && m_pSpecialPages &&
        context.GetAttributeIdType() == AttributeId::E_FEATURE_ID && context.GetNumberOfEntries() != 0 &&
        !list.IsEmpty()) {
        // The context as a whole being a feature says nothing about its last step, so the type of
        // the leaf is tested again before the cast.
        const AttributeId& leaf = context.GetLeafAttributeId();
        if (leaf.GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
            const tagFeatureEnum feature = static_cast<const FeatureId&>(leaf).GetFeatureEnum();
            if (feature == FEATURE_PAGE_OVERRIDES || feature == FEATURE_INSERT_SHEET) {
                ExportSteps::ExportExceptionsOrInserts(*this, settings, list, filter, context, document, parent, conversion,
                                                topLevel, closeCategories, feature == FEATURE_INSERT_SHEET);
                // The expansion opens and closes the child level of the parent itself. Going on
                // from here would write the same entries a second time.
                return;
            }
        }
    }

    // 2. The entries in their order, equal ones once.
    std::vector<std::unique_ptr<SettingIdWithContext>> flattenedContexts;
    // Holds pointers alone, so sorting copies no attribute values. The contexts of flattened
    // collections are owned by flattenedContexts, which therefore has to live until the last entry
    // is written.
    std::vector<Entry> entries;
    // True for a collection inside media-col-database, not for the list of values that holds these
    // collections. The number of entries is tested before GetSetting is asked.
    const bool inMediaDatabaseItem =
        list.GetAttributeValueType() == AVK::AVTE_LISTOFATTRIBUTES && context.GetNumberOfEntries() != 0 &&
        context.GetSetting().GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
        context.GetSetting().GetFeatureEnum() == FEATURE_MEDIA_COL_DATABASE;
    for (auto it = list.GetListValueIterator(); list.IsIteratorNotAtEnd(*it); list.AdvanceIterator(*it)) {
        const Attribute* attribute = list.GetAttributeAtIterator(*it);
        // Entries without a value are left out here, so the code below can use GetValue without a
        // test of its own.
        if (!attribute || !attribute->GetValuePtr())
            continue;
        const AttributeId& id = attribute->GetAttributeId();
        // An item with a media-col holding A and B, next to an entry C, yields the entries A, B
        // and C at one level, without an element for the media-col. The value must be a list,
        // since GetListValue is called on it next.
        if (inMediaDatabaseItem && id.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
            static_cast<const FeatureId&>(id).GetFeatureEnum() == FEATURE_MEDIA_COL &&
            attribute->GetValue().IsList()) {
            // The media collection's members stand directly in the item.
            std::unique_ptr<SettingIdWithContext> inner =
                const_cast<AttributeTranslatorForXml*>(this)->GetUpdatedContextForAttribute(context, id, true, false);
            // Without a context for the media-col its members cannot be filtered or given a
            // syntax, so the whole collection is left out.
            if (!inner)
                continue;
            const ListValue& members = attribute->GetValue().GetListValue();
            for (auto m = members.GetListValueIterator(); members.IsIteratorNotAtEnd(*m); members.AdvanceIterator(*m))
                if (const Attribute* member = members.GetAttributeAtIterator(*m); member && member->GetValuePtr())
                    entries.push_back(Entry{member, inner.get()});
            // Moving the unique_ptr hands over ownership but leaves the context at its address, so
            // the pointers already stored in the entries stay valid, also when this vector grows.
            flattenedContexts.push_back(std::move(inner));
            continue;
        }
        entries.push_back(Entry{attribute, &context});
    }
    // Lists are mostly held in their written order already (ranges and
    // collections by index): a list whose every entry sorts after the one
    // before it is written as it stands; any other goes through the ordered
    // set, which also keeps the first of equal entries only.
    const EntryLess less;
    // Comparing neighbours is enough because the order is transitive. The test is strict, so two
    // equal neighbours also make it false and send the list to the set: indexes 0, 1, 2 pass,
    // while 0, 2, 1 and 0, 1, 1 do not. Lists with no entry or one pass without a comparison.
    bool ordered = true;
    for (size_t i = 1; i < entries.size() && ordered; ++i)
        ordered = less(entries[i - 1], entries[i]);
    if (!ordered) {
        const std::set<Entry, EntryLess> sorted(entries.begin(), entries.end());
        entries.assign(sorted.begin(), sorted.end());
    }

    // 3-5.
    document.BeginChildLevel(parent);
    for (const Entry& entry : entries) {
        const Attribute& attribute = *entry.attribute;
        if ((conversion == E_CONVERT_XXX_TO_XXX_CONTEXT_ON_EXPORT ||
             conversion == E_ALLOW_ONLY_XXX_ON_IMPORT_AND_ONLY_XXX_CONTEXT_ON_EXPORT) &&
            attribute.GetAttributeId().GetAttributeIdType() == AttributeId::E_FEATURE_ID) {
            const auto& feature = static_cast<const FeatureId&>(attribute.GetAttributeId());
            // A feature without a context counterpart gives null and is written under its own
            // name.
            if (std::unique_ptr<FeatureId> contextFeature = feature.TryToGetCorrespondingContextFeature()) {
                std::unique_ptr<Attribute> replacement;
                // For a list-of-values feature the counterpart takes the single value, not the
                // list. A list holding just X is written as the counterpart with X; an empty list
                // or one with X and Y has no single value to take and is written as the original
                // feature.
                if (feature.GetUniqueSyntax() == AVK::AVTE_LISTOFVALUES) {
                    const AttributeValue& value = attribute.GetValue();
                    if (value.IsList() && value.GetListValue().GetSize() == 1)
                        if (const Attribute* only = value.GetListValue().GetAttributeByIndexOrNull(0);
                            only && only->GetValuePtr())
                            replacement = std::make_unique<Attribute>(*contextFeature, *only->GetValuePtr());
                } else {
                    replacement = std::make_unique<Attribute>(*contextFeature, attribute.GetValue());
                }
                if (replacement) {
                    // The replacement lives until the end of this block, which is long enough
                    // because the element is complete when the call returns. "continue" keeps the
                    // original from being written as well.
                    ExportSteps::ExportAttributeInstance(*this, settings, *replacement, filter, *entry.context, document,
                                                  parent, conversion, expansion, topLevel);
                    continue;
                }
            }
        }
        ExportSteps::ExportAttributeInstance(*this, settings, attribute, filter, *entry.context, document, parent,
                                      conversion, expansion, topLevel);
    }
    document.EndChildLevel(parent, closeCategories);
}

// Runs the numbered steps for one attribute: drop unspecified values, extend the context, apply
// the filter, build the element, append it. An attribute that is dropped returns quietly; an
// exception ends the export.
void AttributeTranslatorForXml::ExportSteps::ExportAttributeInstance(
    const AttributeTranslatorForXml& self, const Settings& settings, const Attribute& attribute,
    const AttributeFilter& filter, const SettingIdWithContext& context, KovraDomDocument& document,
    XmlDomElement& parent, CpssContextConversionBehaviorEnum conversion, ExpandInsertsAndExceptionsEnum expansion,
    bool topLevel)
{
    try {
        const AttributeValue& value = attribute.GetValue();
        // A take-all filter skips both the test for unspecified values and the inclusion rules in
        // step 3, so these are not consulted at all.
        const bool takeAll = filter.IsTakeAll();
        // 1.
        if (!value.IsSpecified() && !takeAll && !filter.IncludesUnspecifiedValues())
            return;
        // 2.
        std::unique_ptr<SettingIdWithContext> child =
            const_cast<AttributeTranslatorForXml&>(self).GetUpdatedContextForAttribute(
                context, attribute.GetAttributeId(), true, false);
        // No context means that the attribute has no place under this list, which is treated as
        // "not exported" and not as an error.
        if (!child)
            return;
        // 3.
        if (!takeAll && ((conversion == E_NO_SPECIAL_XXX_CONTEXT_CONVERSIONS &&
                          !filter.PassesContextRuleForName(attribute.GetAttributeId())) ||
                         !filter.IsIncludedOnExport(*child, value.IsList())))
            return;
        // 4.
        XmlDomElement target = self.GetParentNode(document, parent, topLevel, attribute.GetAttributeId());
        // Filled in by CreateElementNodeForAttribute and then passed to FillElement, so the two
        // calls have to stay in this order.
        CpssSyntax syntax;
        XmlDomElement element = self.CreateElementNodeForAttribute(
            document.GetXmlDomDocument(), attribute.GetAttributeId(), child->GetSetting(), value, syntax);
        // The element is still detached at this point. When FillElement returns false it is simply
        // let go, and no empty element stays behind in the document.
        if (!FillElement(self, settings, attribute, filter, context, *child, document, element, syntax, conversion,
                         expansion))
            return;
        // 5.
        document.PrepareForChild(target);
        target.appendChild(element);
    } catch (const KpifParseException&) {
        // The calls nest once per list level. Parse exceptions pass through as they are, so an
        // error deep inside is converted once and not again at each outer level.
        throw;
    } catch (...) {
        KOVRA_THROW_KPIF(6, "");
    }
}

// Range, resolution and list values get child elements and return from the switch; the other kinds
// leave it and are written as text. The result false tells ExportAttributeInstance not to append
// the element.
bool AttributeTranslatorForXml::ExportSteps::FillElement(const AttributeTranslatorForXml& self, const Settings& settings,
                                                  const Attribute& attribute, const AttributeFilter& filter,
                                                  const SettingIdWithContext& context,
                                                  const SettingIdWithContext& child, KovraDomDocument& document,
                                                  XmlDomElement& element, const CpssSyntax& syntax,
                                                  CpssContextConversionBehaviorEnum conversion,
                                                  ExpandInsertsAndExceptionsEnum expansion)
{
    const AttributeValue& value = attribute.GetValue();
    switch (value.GetAttributeValueType()) {
    case AVK::AVTE_RANGEOFINTEGER: {
        const auto& range = static_cast<const RangeOfIntegerValue&>(value);
        AppendIntegerChildren(document, element, {{kLowerBound, DecimalUtf8(range.GetLowerBound())},
                                                  {kUpperBound, DecimalUtf8(range.GetUpperBound())}});
        return true;
    }
    case AVK::AVTE_RANGEOFDIMENSION: {
        const auto& range = static_cast<const RangeOfDimensionValue&>(value);
        // The bounds go out as plain integers in hundredths of a millimetre: a range from 100 mm
        // to 210 mm gives "10000" and "21000".
        AppendIntegerChildren(document, element, {{kLowerBound, HundredthsOfMmUtf8(range.GetLowerBound())},
                                                  {kUpperBound, HundredthsOfMmUtf8(range.GetUpperBound())}});
        return true;
    }
    case AVK::AVTE_RESOLUTION: {
        const auto& resolution = static_cast<const ResolutionValue&>(value);
        // A resolution of 600 by 1200 is written as a cross-feed child with "600", a
        // feed-direction child with "1200" and a units child with the stored number of the unit.
        AppendIntegerChildren(document, element, {{"cross-feed", DecimalUtf8(resolution.GetCrossFeedValue())},
                                                  {"feed-direction", DecimalUtf8(resolution.GetFeedValue())},
                                                  {"units", DecimalUtf8(resolution.GetUnits())}});
        return true;
    }
    case AVK::AVTE_LISTOFVALUES:
    case AVK::AVTE_LISTOFATTRIBUTES:
        // The attribute's own context becomes the context of the nested list. Both flags are false
        // because the entries below belong directly in this element.
        self.ExportAttributeList(settings, value.GetListValue(), filter, child, document, element, conversion,
                                 expansion, false, false);
        // The test comes after the export because a list with entries can still end up without
        // children when the filter drops them. It is then treated like an empty list.
        return element.hasChildNodes() || self.AllowEmptyListsToBeExported();
    default:
        break;
    }

    CKString text;
    if (value.GetAttributeValueType() == AVK::AVTE_INTEGER)
        text = DecimalText(static_cast<const IntegerValue&>(value).GetValue());
    else if (value.GetAttributeValueType() == AVK::AVTE_DIMENSION)
        text = CKString::FromUtf8(HundredthsOfMmUtf8(static_cast<const DimensionValue&>(value).GetValue()));
    else
        text = value.GetAsCpssString();
    if (value.GetAttributeValueType() == AVK::AVTE_OPTION) {
        // An option of a feature whose values are ranges: both bounds carry the number.
        if (syntax.GetLeafSyntax().GetSyntax() == CpssSyntax::ECPSS_RANGE) {
            // Without a text there is no number for the bounds, so the attribute is dropped.
            if (text.IsEmpty())
                return false;
            const std::string whole = WholeNumberText(text).ToUtf8();
            AppendIntegerChildren(document, element, {{kLowerBound, whole}, {kUpperBound, whole}});
            return true;
        }
        // Applies to items of lists that name features: the filter may leave out single names
        // while the list itself stays. A feature's direct option value is not tested here.
        if (attribute.GetAttributeId().GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID &&
            filter.FiltersFeatureValues()) {
            const AttributeId& held = static_cast<const OptionValue&>(value).GetValue();
            if (held.GetAttributeIdType() == AttributeId::E_FEATURE_ID &&
                !filter.IsFeatureValueIncludedOnExport(context, child, static_cast<const FeatureId&>(held)))
                return false;
        }
    }
    // An empty string is dropped unless the translator allows it. The rule is for string values
    // alone: an option with an empty text, for instance, still gets its element.
    if (value.GetAttributeValueType() == AVK::AVTE_STRING && text.IsEmpty() &&
        !self.AllowEmptyStringValuesToBeExported())
        return false;
    element.setText(text);
    return true;
}

// Writes one element per summary item that still matches a stored entry. The order is that of the
// summary, not that of SortedXmlOutputAttributeComparator, and stored entries without a summary
// item are not written.
void AttributeTranslatorForXml::ExportSteps::ExportExceptionsOrInserts(
    const AttributeTranslatorForXml& self, const Settings& settings, const ListValue& list,
    const AttributeFilter& filter, const SettingIdWithContext& context, KovraDomDocument& document,
    XmlDomElement& parent, CpssContextConversionBehaviorEnum conversion, bool topLevel, bool closeCategories,
    bool inserts)
{
    SpecialPagesSummaryItemList summary;
    std::unique_ptr<const SpecialPagesServices> holder = SpecialPagesServices::PopulateSummaryList(
        *self.m_pSpecialPages, const_cast<Settings&>(settings),
        inserts ? SpecialPagesServices::E_SUMMARY_INSERTS : SpecialPagesServices::E_SUMMARY_EXCEPTIONS, summary);
    document.BeginChildLevel(parent);
    for (const auto& item : summary.GetItems()) {
        if (!item)
            continue;
        // The summary item knows its entry by index in the settings, so "list" has to be the same
        // list the summary was made from; otherwise page numbers would go to the wrong entry.
        const uint32_t index = item->GetSpecialPageItem().GetIndexInSettings();
        const Attribute* entry = list.GetAttributeByIndexOrNull(index);
        // The cast of the copy to ListOfAttributes below is unchecked and relies on this test.
        // Items whose index finds no entry, or no collection, are passed over.
        if (!entry || !entry->GetValuePtr() || entry->GetValue().GetAttributeValueType() != AVK::AVTE_LISTOFATTRIBUTES)
            continue;
        // A copy of the entry takes the page numbers: the stored settings
        // stay as they are.
        std::unique_ptr<AttributeValue> copied = entry->GetValue().Clone();
        auto* collection = static_cast<ListOfAttributes*>(copied.get());
        if (inserts) {
            // The summary list holds items of a common base type; one that is not an insert has
            // neither page nor quantity and is skipped.
            const auto* insert = dynamic_cast<const InsertSummaryItem*>(item.get());
            if (!insert)
                continue;
            // Replaces a stored number or adds a missing one, so the element agrees with the
            // summary: two sheets after page 4 give 4 here and 2 as the count.
            collection->AddOrReplaceAttribute(FeatureId(FEATURE_INSERT_AFTER_PAGE_NUMBER),
                                              std::make_unique<IntegerValue>(static_cast<int32_t>(insert->GetAfterPage())));
            collection->AddOrReplaceAttribute(FeatureId(FEATURE_INSERT_COUNT),
                                              std::make_unique<IntegerValue>(static_cast<int32_t>(insert->GetQuantity())));
        } else {
            const auto* exception = dynamic_cast<const ExceptionSummaryItem*>(item.get());
            if (!exception)
                continue;
            // The pages feature is a list of ranges, so even one range needs a list around it, at
            // index 0. An exception for pages 3 to 5 gives one item with the bounds 3 and 5,
            // replacing any stored pages.
            auto pages = std::make_unique<ListOfValues>(AVK::AVTE_RANGEOFINTEGER);
            ListOfValuesItemId first(0);
            pages->AddAttribute(std::make_unique<Attribute>(
                first, std::make_unique<RangeOfIntegerValue>(static_cast<int32_t>(exception->GetPageRange().GetFrom()),
                                                             static_cast<int32_t>(exception->GetPageRange().GetTo()))));
            collection->AddOrReplaceAttribute(FeatureId(FEATURE_PAGES), std::move(pages));
        }
        // The copy keeps the id of the stored entry and takes over the changed collection.
        // "copied" is empty from here on.
        const Attribute written(entry->GetAttributeId(), std::move(copied));
        // Expansion is switched off for the item: its values are final, and lists inside it go
        // through the normal export instead of coming back here.
        ExportAttributeInstance(self, settings, written, filter, context, document, parent, conversion,
                                E_EXPORT_NO_INSERT_OR_EXCEPTION_EXPANSION, topLevel);
    }
    document.EndChildLevel(parent, closeCategories);
}
