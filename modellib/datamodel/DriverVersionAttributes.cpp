/*
 * Fills, copies and prints the identity block. Two constructors load it: one asks a settings store
 * for fixed feature numbers through small Read helpers, the other asks an attribute-bytes list for
 * the driver and printer part only. An optional value becomes an owned pointer that stays null
 * when the source does not specify it, and the getters turn null into a fallback plus a present
 * flag. The kind is stored but does not limit what is read; it selects the layout when the text is
 * built. The static membership tests use the same feature numbers without touching any object.
 */
#include "modellib/datamodel/DriverVersionAttributes.h"

#include <algorithm>

#include "modellib/datamodel/CapabilityId.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/Settings.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/AttributeBytesId.h"

using namespace DataModelIds;

namespace {

// Gives the copy its own object, or null when the source is null. The unique_ptr members cannot be
// copied by the compiler, which is why the class spells out its copy operations.
template <class T>
std::unique_ptr<T> CopyOptional(const std::unique_ptr<T>& value)
{
    return value ? std::make_unique<T>(*value) : nullptr;
}

// Writes present on each call, so a caller can tell a specified 0 or false from an absent value. T
// is deduced from both the pointer and absent, so the fallback must have exactly the stored type:
// a plain 0 fits int32_t and false fits bool.
template <class T>
T ReadOptional(const std::unique_ptr<T>& value, bool& present, T absent)
{
    present = value != nullptr;
    return value ? *value : absent;
}

} // namespace

// Strings and lists start empty, options hold a default ValueId and the optional pointers are
// null, so each getter with a present flag reports absent.
DriverVersionAttributes::DriverVersionAttributes(KindOfDriverDataEnum kind) : m_eKind(kind) {}

// The kind is set in the initializer because CopyFrom leaves m_eKind alone.
DriverVersionAttributes::DriverVersionAttributes(const DriverVersionAttributes& other) : m_eKind(other.m_eKind)
{
    CopyFrom(other);
}

DriverVersionAttributes& DriverVersionAttributes::operator=(const DriverVersionAttributes& other)
{
    if (this != &other) {
        m_eKind = other.m_eKind;
        CopyFrom(other);
    }
    return *this;
}

DriverVersionAttributes::~DriverVersionAttributes() = default;

// Copies each member except m_eKind, which both callers set themselves. A member added to the
// class must be added here too, or copies silently lose it. Existing values are overwritten,
// including with null, so an assignment does not keep an optional value that the source lacks.
void DriverVersionAttributes::CopyFrom(const DriverVersionAttributes& other)
{
    m_oDriverPdl = other.m_oDriverPdl;
    m_oDriverInBox = other.m_oDriverInBox;
    m_oDriverRenderer = other.m_oDriverRenderer;
    m_oPrinterControllerFamily = other.m_oPrinterControllerFamily;
    m_oPrinterCompanyName = other.m_oPrinterCompanyName;
    m_oCreatorNameAttributes = other.m_oCreatorNameAttributes;
    m_oCreatorNamePdl = other.m_oCreatorNamePdl;
    m_sCreatorVersionAttributes = other.m_sCreatorVersionAttributes;
    m_sCreatorVersionPdl = other.m_sCreatorVersionPdl;
    m_sPrinterProductUid = other.m_sPrinterProductUid;
    m_sPrinterModelId = other.m_sPrinterModelId;
    m_sDriverUniqueFilenameChars = other.m_sDriverUniqueFilenameChars;
    m_sPrinterName = other.m_sPrinterName;
    m_oPrinterUri = other.m_oPrinterUri;
    m_sPrinterMakeAndModel = other.m_sPrinterMakeAndModel;
    m_sJobOriginatingUserName = other.m_sJobOriginatingUserName;
    m_sJobOriginatingUserDomain = other.m_sJobOriginatingUserDomain;
    m_sSenderName = other.m_sSenderName;
    m_oOperationStatusCode = other.m_oOperationStatusCode;
    m_oKsdfMimeType = other.m_oKsdfMimeType;
    m_sUserName = other.m_sUserName;
    m_sUserDomain = other.m_sUserDomain;
    m_vCbrApplications = other.m_vCbrApplications;
    m_vCbrApplicationsAllBut = other.m_vCbrApplicationsAllBut;
    m_oDocumentFormat = other.m_oDocumentFormat;
    m_oJobPasswordEncryption = other.m_oJobPasswordEncryption;
    m_oWhichJobs = other.m_oWhichJobs;
    m_oSaveContext = other.m_oSaveContext;
    m_oOperationId = other.m_oOperationId;
    m_pSaveLocationMailboxNumber = CopyOptional(other.m_pSaveLocationMailboxNumber);
    m_pJobLimit = CopyOptional(other.m_pJobLimit);
    m_pJobPasswordSupplied = CopyOptional(other.m_pJobPasswordSupplied);
    m_pMyJobs = CopyOptional(other.m_pMyJobs);
    m_vRequestedAttributes = other.m_vRequestedAttributes;
    m_vRequestedNames = other.m_vRequestedNames;
    m_vUnsupportedNames = other.m_vUnsupportedNames;
    m_pDateTimeAtCreation = CopyOptional(other.m_pDateTimeAtCreation);
    m_pTimeZoneOffset = CopyOptional(other.m_pTimeZoneOffset);
    m_pPrinterModelVersion = CopyOptional(other.m_pPrinterModelVersion);
    m_pDevCapabilityPrintRatePpm = CopyOptional(other.m_pDevCapabilityPrintRatePpm);
    m_pDriverVersion = CopyOptional(other.m_pDriverVersion);
}

int32_t DriverVersionAttributes::GetSaveLocationMailboxNumber(bool& present) const
{
    return ReadOptional(m_pSaveLocationMailboxNumber, present, 0);
}

int32_t DriverVersionAttributes::GetJobLimitOpAttr(bool& present) const
{
    return ReadOptional(m_pJobLimit, present, 0);
}

// An object filled from a settings store holds either true or nothing here, so present and the
// returned value then agree.
bool DriverVersionAttributes::GetJobPasswordSupplied(bool& present) const
{
    return ReadOptional(m_pJobPasswordSupplied, present, false);
}

bool DriverVersionAttributes::GetMyJobOpAttr(bool& present) const
{
    return ReadOptional(m_pMyJobs, present, false);
}

// An absent time answers the UtcTime built from 0, which is a real time value, so callers must
// look at present before they use it.
UtcTime DriverVersionAttributes::GetDateTimeAtCreation(bool& present) const
{
    present = m_pDateTimeAtCreation != nullptr;
    return m_pDateTimeAtCreation ? *m_pDateTimeAtCreation : UtcTime(int64_t(0));
}

int32_t DriverVersionAttributes::GetTimeZoneOffset(bool& present) const
{
    return ReadOptional(m_pTimeZoneOffset, present, 0);
}

int32_t DriverVersionAttributes::GetPrinterModelVersion(bool& present) const
{
    return ReadOptional(m_pPrinterModelVersion, present, 0);
}

int32_t DriverVersionAttributes::GetDevCapabilityPrintRatePpm(bool& present) const
{
    return ReadOptional(m_pDevCapabilityPrintRatePpm, present, 0);
}

// Present only when both halves of the version were found while loading; otherwise the answer is a
// default DriverVersion.
DriverVersion DriverVersionAttributes::GetDriverVersion(bool& present) const
{
    return ReadOptional(m_pDriverVersion, present, DriverVersion());
}

// ---- membership of the identity block ---------------------------------------------

bool DriverVersionAttributes::IsDriverVersionAttributeFeature(const SettingId& id, KindOfDriverDataEnum kind)
{
    // The type test must come first: the feature number is only asked of an id that is a feature.
    // Other kinds of id do not belong to the block.
    if (id.GetAttributeIdType() != AttributeId::E_FEATURE_ID)
        return false;
    const int32_t f = id.GetFeatureEnum();
    // True when the kind asked for is in the list given. Kind 1 matches only because the rows
    // below name it explicitly, so a new row that should accept any kind must include 1.
    const auto in = [kind](std::initializer_list<int32_t> kinds) {
        for (int32_t k : kinds)
            if (k == kind)
                return true;
        return false;
    };
    // Each row groups the features that share one set of kinds. For example, 231 is accepted for
    // kinds 1, 2 and 6, so kind 2 gives true and kind 3 gives false, while 623 and 624 are
    // accepted whatever the kind. A feature read by a constructor needs its row kept in step here.
    switch (f) {
    case 623:
    case 624:
        return true;
    case 231: case 250: case 253: case 285: case 542: case 543: case 544:
    case 594: case 595: case 596: case 607: case 650:
        return in({1, 2, 6});
    case 628: case 629: case 911: case 912: case 913: case 914:
        return in({1, 2, 3, 6});
    case 278: case 620: case 621: case 622: case 765:
        return in({1, 2, 4, 5});
    case 82: case 654: case 655: case 656: case 657: case 836:
        return in({1, 4, 5});
    case 610: case 611: case 612: case 613: case 916:
        return in({1, 4});
    case 236: case 635: case 638: case 639: case 839: case 861: case 862: case 863: case 864: case 937:
        return in({1, 5});
    default:
        return false;
    }
}

bool DriverVersionAttributes::IsDriverVersionAttributeFeatureOrChildOfOne(const SettingIdWithContext& setting,
                                                                          KindOfDriverDataEnum kind)
{
    // Stops at the first entry that is not a list item; deeper entries are not looked at. With the
    // entries list item, 231, 611 and kind 2, the list item is skipped and 231 decides, giving
    // true. A member nested under the context feature is therefore judged by the context feature,
    // not by its own number.
    for (uint32_t i = 0; i < setting.GetNumberOfEntries(); ++i) {
        const AttributeId& entry = setting.GetEntry(i);
        if (entry.GetAttributeIdType() == AttributeId::E_LIST_OF_VALUES_ITEM_ID)
            continue;
        return IsDriverVersionAttributeFeature(static_cast<const SettingId&>(entry), kind);
    }
    // Reached when there are no entries or when they are all list items. The root feature has no
    // row in the switch, so the answer is false for each kind.
    return IsDriverVersionAttributeFeature(FeatureId::GetConstantFeatureId(FEATURE_JOB_LEVEL), kind);
}

// ---- reading ---------------------------------------------------------------------------

namespace {

// Addresses a feature that stands at the top, without a parent. The number is cast as it is, with
// no check that such a feature exists.
FeatureIdWithContext Feature(int32_t number)
{
    return FeatureIdWithContext(FeatureId(static_cast<tagFeatureEnum>(number)));
}

// Addresses a member below the context feature. InContext(611) and Feature(611) are different
// addresses, so using the wrong helper would ask the store about another setting.
FeatureIdWithContext InContext(int32_t member)
{
    return FeatureIdWithContext(Feature(FEATURE_CONTEXT), FeatureId(static_cast<tagFeatureEnum>(member)));
}

// Accepts only E_SPECIFIED. In any other state a fresh ValueId is returned, so nothing the call
// may have put in value gets through.
ValueId ReadOption(const Settings& settings, const FeatureIdWithContext& feature)
{
    ValueId value;
    if (settings.GetOptionValue(feature, value) != Settings::E_SPECIFIED)
        return ValueId();
    return value;
}

// Looser than ReadOption: only E_ABSENT gives the empty string, and the text is kept in every
// other state. An absent text and a specified empty one look the same afterwards.
CKString ReadText(const Settings& settings, const FeatureIdWithContext& feature)
{
    CKString text;
    if (settings.GetStringValue(feature, text) == Settings::E_ABSENT)
        return CKString();
    return text;
}

// Null means not specified, which keeps a specified 0 apart from no value at all.
std::unique_ptr<int32_t> ReadInteger(const Settings& settings, const FeatureIdWithContext& feature)
{
    int32_t value = 0;
    if (settings.GetIntegerValue(feature, value) != Settings::E_SPECIFIED)
        return nullptr;
    return std::make_unique<int32_t>(value);
}

// Gives three outcomes: null for not specified, else an owned true or false.
std::unique_ptr<bool> ReadBoolean(const Settings& settings, const FeatureIdWithContext& feature)
{
    bool value = false;
    if (settings.GetBooleanValue(feature, value) != Settings::E_SPECIFIED)
        return nullptr;
    return std::make_unique<bool>(value);
}

// Like ReadText, this keeps the values unless the state is E_ABSENT, and then makes sure the list
// is empty.
std::vector<ValueId> ReadValues(const Settings& settings, const FeatureIdWithContext& feature)
{
    std::vector<ValueId> values;
    if (settings.GetVectorOfValues(feature, values) == Settings::E_ABSENT)
        values.clear();
    return values;
}

std::vector<CKString> ReadTexts(const Settings& settings, const FeatureIdWithContext& feature)
{
    std::vector<CKString> texts;
    if (settings.GetStringValues(feature, texts) == Settings::E_ABSENT)
        texts.clear();
    return texts;
}

} // namespace

// Reads the same features whatever the kind is, so a kind 3 object also holds, say, the printer
// name if the store has one; the kind matters later, when the block is printed. Top-level features
// go through Feature, while the user name, user domain and both application lists are looked up
// under the context feature.
DriverVersionAttributes::DriverVersionAttributes(const Settings& settings, KindOfDriverDataEnum kind) : m_eKind(kind)
{
    m_oDriverPdl = ReadOption(settings, Feature(231));
    m_oDriverInBox = ReadOption(settings, Feature(253));
    m_oDriverRenderer = ReadOption(settings, Feature(650));
    m_oPrinterControllerFamily = ReadOption(settings, Feature(285));
    m_oPrinterCompanyName = ReadOption(settings, Feature(607));
    m_oCreatorNameAttributes = ReadOption(settings, Feature(623));
    m_oCreatorNamePdl = ReadOption(settings, Feature(628));
    m_sCreatorVersionAttributes = ReadText(settings, Feature(624));
    m_sCreatorVersionPdl = ReadText(settings, Feature(629));
    m_sPrinterProductUid = ReadText(settings, Feature(543));
    m_sPrinterModelId = ReadText(settings, Feature(542));
    m_sDriverUniqueFilenameChars = ReadText(settings, Feature(596));
    m_sPrinterName = ReadText(settings, Feature(620));
    m_oPrinterUri = ReadOption(settings, Feature(622));
    m_sPrinterMakeAndModel = ReadText(settings, Feature(621));
    m_sJobOriginatingUserName = ReadText(settings, Feature(278));
    m_sJobOriginatingUserDomain = ReadText(settings, Feature(765));
    m_sSenderName = ReadText(settings, Feature(82));
    m_oOperationStatusCode = ReadOption(settings, Feature(654));
    m_oKsdfMimeType = ReadOption(settings, Feature(657));
    m_sUserName = ReadText(settings, InContext(611));
    m_sUserDomain = ReadText(settings, InContext(916));
    m_vCbrApplications = ReadValues(settings, InContext(612));
    m_vCbrApplicationsAllBut = ReadValues(settings, InContext(613));
    m_oDocumentFormat = ReadOption(settings, Feature(236));
    m_oJobPasswordEncryption = ReadOption(settings, Feature(639));
    m_oWhichJobs = ReadOption(settings, Feature(864));
    m_oSaveContext = ReadOption(settings, Feature(635));
    m_oOperationId = ReadOption(settings, Feature(655));
    m_pSaveLocationMailboxNumber = ReadInteger(settings, Feature(839));
    m_pJobLimit = ReadInteger(settings, Feature(861));
    // Only whether a password was given: the password itself is never read.
    if (settings.IsSpecified(Feature(FEATURE_JOB_PASSWORD)))
        m_pJobPasswordSupplied = std::make_unique<bool>(true);
    m_pMyJobs = ReadBoolean(settings, Feature(862));
    // The start value is only a placeholder for the call; it is stored only if the store reports
    // the time as specified.
    UtcTime created(int64_t(0));
    if (settings.GetDateTimeValue(Feature(836), created) == Settings::E_SPECIFIED)
        m_pDateTimeAtCreation = std::make_unique<UtcTime>(created);
    m_vRequestedNames = ReadTexts(settings, Feature(863));
    m_vUnsupportedNames = ReadTexts(settings, Feature(937));
    // Both name lists must be loaded before this call. It also rewrites m_vRequestedNames in
    // place, so the names kept in the object are the filtered ones and not the list as it was
    // read.
    m_vRequestedAttributes = ProcessRequestedAttributeStringsToGetIds(m_vRequestedNames, m_vUnsupportedNames);
    m_pTimeZoneOffset = ReadInteger(settings, Feature(656));
    m_pPrinterModelVersion = ReadInteger(settings, Feature(544));
    m_pDevCapabilityPrintRatePpm = ReadInteger(settings, Feature(250));
    // The version is stored as two integers and is set only when both are there; one half alone
    // leaves it absent. The casts keep the bits, so a stored -1 becomes 4294967295.
    const std::unique_ptr<int32_t> high = ReadInteger(settings, Feature(594));
    const std::unique_ptr<int32_t> low = ReadInteger(settings, Feature(595));
    if (high && low)
        m_pDriverVersion =
            std::make_unique<DriverVersion>(static_cast<uint32_t>(*high), static_cast<uint32_t>(*low));
}

// Every feature read here is one that IsDriverVersionAttributeFeature accepts for kind 6. The
// remaining members, such as printer name, URI and user, keep their empty state, and the list
// layout leaves those lines out.
DriverVersionAttributes::DriverVersionAttributes(AttributeBytesIndexedList& list)
    : m_eKind(KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST)
{
    // There is no found flag for options: the number the list answers is stored as it is, also
    // when the feature is missing.
    const auto option = [&list](int32_t feature) {
        return ValueId(static_cast<tagValueEnum>(list.GetOptionValue(AttributeBytesFeatureId(feature))));
    };
    // Used for the two creator names only. Whatever the call leaves in name is dropped; just the
    // number goes into the ValueId.
    const auto optionOrNew = [&list](int32_t feature) {
        CKString name;
        return ValueId(static_cast<tagValueEnum>(list.GetOptionValueOrNewId(AttributeBytesFeatureId(feature), name)));
    };
    const auto text = [&list](int32_t feature) { return list.GetStringValue(AttributeBytesFeatureId(feature)); };
    // The found flag, not the value, decides between a number and null, so a stored 0 counts as
    // present.
    const auto integer = [&list](int32_t feature) -> std::unique_ptr<int32_t> {
        bool found = false;
        const int32_t value = list.GetIntegerValue(AttributeBytesFeatureId(feature), &found);
        return found ? std::make_unique<int32_t>(value) : nullptr;
    };
    m_oDriverPdl = option(231);
    m_oDriverInBox = option(253);
    m_oDriverRenderer = option(650);
    m_oPrinterControllerFamily = option(285);
    m_oPrinterCompanyName = option(607);
    m_oCreatorNameAttributes = optionOrNew(623);
    m_oCreatorNamePdl = optionOrNew(628);
    m_sCreatorVersionAttributes = text(624);
    m_sCreatorVersionPdl = text(629);
    m_sPrinterProductUid = text(543);
    m_sPrinterModelId = text(542);
    m_sDriverUniqueFilenameChars = text(596);
    m_pPrinterModelVersion = integer(544);
    m_pDevCapabilityPrintRatePpm = integer(250);
    const std::unique_ptr<int32_t> high = integer(594);
    const std::unique_ptr<int32_t> low = integer(595);
    if (high && low)
        m_pDriverVersion =
            std::make_unique<DriverVersion>(static_cast<uint32_t>(*high), static_cast<uint32_t>(*low));
}

// Example: requested holds "all", A, B and C, where A is a known feature, B is in unsupported and
// C is unknown. Afterwards requested holds A and B, and the result holds one id, for A. The two
// lists can thus differ in length and must not be matched by index. A repeated name is handled
// each time it occurs, so it can yield several ids.
std::vector<SharedPtr<AttributeId>> DriverVersionAttributes::ProcessRequestedAttributeStringsToGetIds(
    std::vector<CKString>& requested, const std::vector<CKString>& unsupported)
{
    std::vector<SharedPtr<AttributeId>> ids;
    std::vector<CKString> kept;
    for (const CKString& name : requested) {
        // This test comes before the others, so an unsupported name stays in the list even if it
        // is unknown or one of the three group names below.
        if (std::find(unsupported.begin(), unsupported.end(), name) != unsupported.end()) {
            kept.push_back(name);
            continue;
        }
        if (name == CKString(u"all") || name == CKString(u"job-template") || name == CKString(u"printer-description"))
            continue;
        // Features are tried before capabilities, so a name known as both gives a feature id. A
        // name known as neither falls through and is dropped.
        if (FeatureId::DoesFeatureIdExist(name)) {
            ids.emplace_back(new FeatureId(name));
            kept.push_back(name);
        } else if (CapabilityId::DoesCapabilityIdExist(name)) {
            ids.emplace_back(new CapabilityId(name));
            kept.push_back(name);
        }
    }
    // The filtered names replace the caller's list only now, because the loop is still walking
    // through requested until this point.
    requested.swap(kept);
    return ids;
}

// ---- display -----------------------------------------------------------------------------

namespace {

const char16_t* const kUnspecified = u"<Unspecified>";

// The unspecified value is tested first and gets the fixed marker, so only real values go through
// the display lookup and its fallback.
CKString OptionText(const ValueId& value)
{
    if (value.GetValueEnum() == VALUE_UNSPECIFIED)
        return CKString(kUnspecified);
    try {
        return value.GetDisplayString();
    } catch (const KovraException&) {
        // A value this thread's vocabulary lacks shows as its number.
        return value.GetDumpDisplayString(false);
    }
}

// An empty text prints as the marker, whether it was absent or specified as empty.
CKString Text(const CKString& text)
{
    return text.IsEmpty() ? CKString(kUnspecified) : text;
}

// The arguments must match the placeholders in format by number and type: %s is given a string
// object and %ld an int32_t throughout the code below.
template <class... A>
CKString Line(const char16_t* format, const A&... args)
{
    return KovraUtilities::formatString(format, args...);
}

} // namespace

CKString DriverVersionAttributes::GetMultiLineDisplayString(DisplayStringOutputEnum,
                                                           KindOfDriverDataEnum kind) const
{
    // An explicit kind wins over the object's own. With kind 1 on an object of kind 4 the layout
    // is 4; with 1 on both it becomes 2, so that a concrete layout is chosen.
    KindOfDriverDataEnum display = kind == KIND_OF_DRIVER_DATA_ANY ? m_eKind : kind;
    if (display == KIND_OF_DRIVER_DATA_ANY)
        display = KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES;

    bool present = false;
    const DriverVersion version = GetDriverVersion(present);
    const CKString driverVersion =
        Line(u"Driver Version:\t%s", present ? version.GetDumpDisplayString(false) : CKString(kUnspecified));
    CKString note = Line(u"\t(Note: Importing into driver version %s)",
                         gkoCurrentBuildDriverVersion.GetVersionDisplayString());
    // A missing version counts as different without a comparison, since version then holds only
    // the default.
    if (!present || version != gkoCurrentBuildDriverVersion)
        note += CKString(u" <-- *DIFFERENT*");

    // An absent number prints as 0 followed by the marker, as in "0 <Unspecified>", while 60
    // prints as "60". The format must therefore hold a %ld and then a %s.
    const auto number = [](const std::unique_ptr<int32_t>& value, const char16_t* format) {
        return Line(format, value ? *value : 0, value ? CKString() : CKString(u" <Unspecified>"));
    };
    // Here an absent number prints as the marker alone, without a 0.
    const auto optionalNumber = [](const std::unique_ptr<int32_t>& value) {
        return value ? Line(u"%ld", *value) : CKString(kUnspecified);
    };

    const CKString modelId = Line(u"Model ID:\t\t%s", Text(m_sPrinterModelId));
    const CKString pdl = Line(u"PDL:\t\t%s", OptionText(m_oDriverPdl));
    const CKString inBox = Line(u"In-Box:\t\t%s", OptionText(m_oDriverInBox));
    const CKString renderer = Line(u"Renderer:\t%s", OptionText(m_oDriverRenderer));
    const CKString productUid = Line(u"Product UID:\t%s", Text(m_sPrinterProductUid));
    const CKString controller = Line(u"Controller:\t%s", OptionText(m_oPrinterControllerFamily));
    const CKString company = Line(u"Company:\t%s", OptionText(m_oPrinterCompanyName));
    const CKString unique = Line(u"Unique Characters:\t%s", Text(m_sDriverUniqueFilenameChars));
    const CKString printRate = number(m_pDevCapabilityPrintRatePpm, u"Print Rate:\t%ld%s");
    const CKString modelVersion = number(m_pPrinterModelVersion, u"Model Version:\t%ld%s");
    const CKString attributesCreator = Line(u"Attributes Creator:\t%s", OptionText(m_oCreatorNameAttributes));
    const CKString attributesVersion = Line(u"Version:\t%s", Text(m_sCreatorVersionAttributes));
    const CKString pdlCreator = Line(u"PDL Creator:\t%s", OptionText(m_oCreatorNamePdl));
    const CKString pdlVersion = Line(u"Version:\t%s", Text(m_sCreatorVersionPdl));
    const CKString printerName = Line(u"Printer Name:\t%s", Text(m_sPrinterName));
    const CKString uri = Line(u"URI:\t\t%s", OptionText(m_oPrinterUri));
    const CKString makeAndModel = Line(u"Printer Make|Model:\t%s", Text(m_sPrinterMakeAndModel));
    const CKString originatingUser = Line(u"Job Originating User|Domain:\t%s @ %s", Text(m_sJobOriginatingUserName),
                                          Text(m_sJobOriginatingUserDomain));
    // Needs both a non-null pointer and a true value. Otherwise the line shows the marker and
    // leaves out the encryption, even if one is set.
    const bool passwordSupplied = m_pJobPasswordSupplied && *m_pJobPasswordSupplied;
    const CKString password =
        passwordSupplied ? Line(u"Job Password:\t%s%s", CKString(u"<Specified> Encryption: "),
                                OptionText(m_oJobPasswordEncryption))
                         : Line(u"Job Password:\t%s%s", CKString(kUnspecified), CKString());
    const CKString saveContext = Line(u"Save Context:\t%s", OptionText(m_oSaveContext));
    const CKString operationId = Line(u"Operation ID:\t%s", OptionText(m_oOperationId));
    const CKString mailbox = Line(u"Save Mailbox #:\t%s", optionalNumber(m_pSaveLocationMailboxNumber));
    const CKString jobLimit = Line(u"Job Limit:\t\t%s", optionalNumber(m_pJobLimit));
    // Three outcomes are possible, so the pointer is tested before the value it points to.
    const CKString myJobs = Line(u"My Jobs:\t\t%s", m_pMyJobs ? CKString(*m_pMyJobs ? u"True" : u"False")
                                                             : CKString(u" <Unspecified>"));
    const CKString whichJobs = Line(u"Which Jobs: %s", OptionText(m_oWhichJobs));
    const CKString documentFormat = Line(u"Document Format:\t%s", OptionText(m_oDocumentFormat));
    // The count is that of the ids, not of the names, so a name kept only because it is
    // unsupported is not included. The heading and each item end with their own line break, which
    // is why this text is later added with block and not with group.
    CKString requested = Line(u"Requested Attributes (%ld items)):\t\r\n",
                              static_cast<int32_t>(m_vRequestedAttributes.size()));
    for (const SharedPtr<AttributeId>& id : m_vRequestedAttributes) {
        // An id that is not a SettingId has no unique name to show, so it prints an empty name and
        // then its dump text in brackets.
        const auto* setting = dynamic_cast<const SettingId*>(id.get());
        requested += Line(u"\t\t%s [%s]\r\n", setting ? setting->GetUniqueName() : CKString(),
                          id->GetDumpDisplayString(false));
    }
    CKString unsupportedNames = Line(u"Unsupported Attributes (%ld items)):\t\r\n",
                                     static_cast<int32_t>(m_vUnsupportedNames.size()));
    for (const CKString& name : m_vUnsupportedNames)
        unsupportedNames += Line(u"\t\t%s\r\n", name);
    const CKString userName = Line(u"User Name|Domain:\t\t%s @ %s", Text(m_sUserName), Text(m_sUserDomain));
    // An empty list gives the fixed none text. Otherwise counted takes the number of values and
    // the texts follow, separated by commas: two values a and b give "Applications (2 apps):", a
    // tab and "a, b".
    const auto applications = [](const std::vector<ValueId>& values, const char16_t* counted, const char16_t* none) {
        if (values.empty())
            return CKString(none);
        CKString text = Line(counted, static_cast<int32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            if (i > 0)
                text += CKString(u", ");
            text += OptionText(values[i]);
        }
        return text;
    };
    const CKString apps =
        applications(m_vCbrApplications, u"Applications (%ld apps):\t", u"Applications:\t\tNone");
    const CKString appsAllBut = applications(m_vCbrApplicationsAllBut, u"Applications-All-But (%ld apps):\t",
                                             u"Applications-All-But:\tNone");
    const CKString sender = Line(u"Requesting User Name:\t%s", Text(m_sSenderName));
    const CKString statusCode = Line(u"Status Code:\t%s", OptionText(m_oOperationStatusCode));
    const CKString mime = Line(u"KSDF Mime Type:\t%s", OptionText(m_oKsdfMimeType));
    const CKString created = Line(u"Creation Time:\t%s", m_pDateTimeAtCreation
                                                            ? m_pDateTimeAtCreation->GetDumpDisplayString(false)
                                                            : CKString(kUnspecified));
    const CKString timeZone = Line(u"Time Zone Offset:\t%s", optionalNumber(m_pTimeZoneOffset));

    // All lines have been built by now, whatever the layout; the switch only picks and orders
    // them. Each case first assigns its heading to out and then appends, so the heading must stay
    // first or it would wipe the lines before it.
    CKString out;
    // Adds one line with a single tab of indent and a line break. The text passed in must not end
    // with a break of its own, or an empty line follows.
    const auto group = [&out](const CKString& text) {
        out += CKString(u"\t");
        out += text;
        out += CKString(u"\r\n");
    };
    // Puts two texts on one line with two tabs between them; amp does the same with one tab.
    // Neither adds a break, so they can be nested inside group: group(plus(a, b)) gives tab, a,
    // two tabs, b and the line break.
    const auto plus = [](const CKString& a, const CKString& b) { return a + CKString(u"\t\t") + b; };
    const auto amp = [](const CKString& a, const CKString& b) { return a + CKString(u"\t") + b; };
    // A group that already ends its own lines.
    const auto block = [&out](const CKString& text) {
        out += CKString(u"\t");
        out += text;
    };

    switch (display) {
    case KIND_OF_DRIVER_DATA_KPIF:
        out = CKString(u"KPIF created by:\r\n");
        group(driverVersion);
        group(note);
        group(plus(attributesCreator, attributesVersion));
        group(plus(pdlCreator, pdlVersion));
        break;
    case KIND_OF_DRIVER_DATA_CBRS:
        out = CKString(u"CBRs created by:\r\n");
        group(driverVersion);
        group(note);
        group(plus(operationId, statusCode));
        group(plus(created, timeZone));
        group(makeAndModel);
        group(plus(attributesCreator, attributesVersion));
        group(plus(printerName, uri));
        group(mime);
        group(originatingUser);
        // The context lines are written directly because they need two tabs of indent, and group
        // gives only one.
        out += CKString(u"\tContext:\r\n");
        out += CKString(u"\t\t") + userName + CKString(u"\r\n");
        out += CKString(u"\t\t") + apps + CKString(u"\r\n");
        out += CKString(u"\t\t") + appsAllBut + CKString(u"\r\n");
        break;
    case KIND_OF_DRIVER_DATA_KSDF:
        out = CKString(u"KSDF created by:\r\n");
        group(driverVersion);
        group(note);
        group(plus(operationId, statusCode));
        group(plus(created, timeZone));
        group(makeAndModel);
        group(plus(attributesCreator, attributesVersion));
        group(plus(printerName, uri));
        group(amp(originatingUser, sender));
        group(password);
        group(plus(saveContext, mailbox));
        // Three values share this line: two tabs separate the first pair and one tab precedes the
        // third.
        group(amp(plus(jobLimit, myJobs), whichJobs));
        group(mime);
        group(documentFormat);
        block(requested);
        block(unsupportedNames);
        break;
    // Serves kinds 2 and 6, and also any kind value without a case of its own.
    default: {
        out = CKString(u"AttributeBytes created by:\r\n");
        group(driverVersion);
        group(note);
        group(amp(modelId, productUid));
        group(company);
        group(pdl);
        group(inBox);
        group(renderer);
        group(controller);
        group(unique);
        group(plus(attributesCreator, attributesVersion));
        group(plus(pdlCreator, pdlVersion));
        group(amp(printRate, modelVersion));
        // For kind 6 these lines are left out even when the object holds the values, as it may
        // when it was filled from a settings store.
        if (display != KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST) {
            group(plus(printerName, uri));
            group(originatingUser);
            group(makeAndModel);
        }
        break;
    }
    }
    return out;
}
