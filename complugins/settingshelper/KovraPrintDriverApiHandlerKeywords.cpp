// Values by keyword: the virtual keywords and the plain feature keywords.

#include <algorithm>
#include <iterator>

#include "complugins/settingshelper/KovraPrintDriverApiHandler.h"
#include "modellib/datamodel/AttributeStringConverter.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductData.h"

using namespace KovraDriverSettings;

namespace {

// The collection part of an installed-option path, put in front of a feature name by
// UnderInstalledOptions. The alias tables below spell the same text out in full, so a change here
// has to be made there too.
constexpr const char16_t* kInstalledOptions = u"installable-options-actual-col";

// A keyword as the caller gave it: NUL-terminated, at most the limit, no
// control characters.
bool IsAcceptableKeyword(const CKString& keyword) {
    // Both limits are inclusive: a keyword of exactly kMaxKeywordLength passes, and so does a
    // space (0x20), while 0x1F and 0x7F are refused.
    const int length = keyword.GetLength();
    if (length == 0 || length > kMaxKeywordLength)
        return false;
    const char16_t* text = keyword.c_str();
    for (int i = 0; i < length; ++i)
        if (text[i] < 0x20 || text[i] == 0x7F)
            return false;
    return true;
}

// There is no lower bound: an empty value passes here and is judged later by kind. SetPlainString
// refuses it for an option but stores it for a string feature.
bool IsAcceptableValue(const CKString& value) { return value.GetLength() <= kMaxValueLength; }

// Turns a bare name into a two-part path, so "x" becomes "installable-options-actual-col/x". The
// prefix and slash add 31 characters, which count against the limit if the result goes through
// Convert.
CKString UnderInstalledOptions(const CKString& name) {
    CKString text(kInstalledOptions);
    text += u"/";
    text += name;
    return text;
}


// The cast checks nothing. Whether a feature offers the number has to be asked separately, as
// SetOptionValue does with IsValueOffered.
ValueId Value(int32_t value) { return ValueId(static_cast<DataModelIds::tagValueEnum>(value)); }

// Sets the option unless it already holds that value as specified (the
// model would change nothing; the transaction is saved).
void SetOption(const OptionFeatureRef& ref, const ValueId& value) {
    // Both halves are needed: an option can show the wanted value without being specified, and
    // then the write must still go through.
    if (ref.IsSpecified() && ref.GetValue().GetValueEnum() == value.GetValueEnum())
        return;
    ref.SetValue(value);
}


// The stapling helper's features, in the order they are consulted.
constexpr const char16_t* kStapleFeatures[] = {
    u"kdrv-ui-finshing-simple-staple", u"kdrv-ui-finshing-1-staple", u"kdrv-ui-finshing-center-staple",
    u"kdrv-ui-finshing-2-staples",     u"kdrv-ui-finshing-4-staples", u"kdrv-ui-finshing-multi-staple"};

// Ties a value name seen by callers to the number held in the model. Setters search by name and
// getters by number, so a number that occurs twice makes the row order matter.
struct NamedValue {
    const char16_t* name;
    int32_t value;
};

// GetStapling takes the name from the first row with a matching number. 8064 occurs twice, so it
// reads back as multi-staple unless IsMultiStapleLeftFamily selects the left name; swapping the
// two rows would change what callers get.
constexpr NamedValue kStaples[] = {
    {u"no-staple", 5001},
    {u"one-staple", 8061},
    {u"one-staple-left-corner", 8023},
    {u"one-staple-bottom-corner", 8024},
    {u"one-staple-top-corner", 8025},
    {u"one-staple-right-corner", 8026},
    {u"one-staple-left-center", 8027},
    {u"one-staple-bottom-center", 8030},
    {u"one-staple-top-center", 8028},
    {u"one-staple-right-center", 8029},
    {u"multi-staple", 8064},
    {u"multi-staple-left", 8064},
    {u"two-staple", 8062},
    {u"two-staple-left", 8031},
    {u"two-staple-bottom", 8034},
    {u"two-staple-top", 8032},
    {u"two-staple-right", 8033},
    {u"four-staple", 8063},
    {u"four-staple-left", 10242},
    {u"four-staple-bottom", 10245},
    {u"four-staple-top", 10243},
    {u"four-staple-right", 10244},
};

// Names and numbers are one to one here, so a system set by name reads back under that name. No
// row may use 0, which SetAccountingSystem keeps for "nothing chosen".
constexpr NamedValue kAccountingSystems[] = {
    {u"none", 7620},
    {u"standard", 7621},
    {u"network", 7622},
    {u"accounting-vonta-user-only", 7623},
    {u"accounting-vonta-account-only", 7624},
    {u"accounting-vonta-billing-only", 7625},
    {u"accounting-vonta-user-and-account", 7626},
    {u"accounting-vonta-all", 7627},
    {u"local-billing-secure", 7628},
    {u"network-billing", 7629},
    {u"internal-tallimet", 7630},
    {u"billing", 7631},
};

// The generic accounting keywords: each pair is (value tested, value set).
struct GenericAccounting {
    const char16_t* keyword;
    // Tried from left to right until a tested value is supported; its partner is then set. For
    // generic-userid.helper, 7630 is set where it is supported; otherwise 7623 is tested, and if
    // that is supported, 7626 is set. If neither is supported, the request fails.
    std::initializer_list<std::pair<int32_t, int32_t>> tries;
};
const GenericAccounting kGenericAccounting[] = {
    {u"generic-userid.helper", {{7630, 7630}, {7623, 7626}}},
    {u"generic-accountid.helper", {{7624, 7626}}},
    {u"generic-userid-and-accountid.helper", {{7629, 7629}, {7622, 7622}, {7626, 7626}}},
    {u"generic-billing.helper", {{7631, 7631}, {7625, 7625}}},
    {u"generic-sendall.helper", {{7628, 7628}, {7621, 7621}, {7627, 7627}}},
};

// A bare name. The getter, the setter and Unspecify each pass it through UnderInstalledOptions,
// and they must go on building the same path to reach the same setting.
constexpr const char16_t* kAccountingSystemFeature = u"kdrv-dev-job-accounting-system-selection";

// Compared with single path parts by IsProtected. An entry stops GetPlainString from returning the
// value; writing and unspecifying do not consult this table.
constexpr const char16_t* kProtected[] = {
    u"kdrv-job-accounting-user-id", u"kdrv-job-accounting-user-id-passcode", u"kdrv-job-account-id",
    u"kdrv-job-billing-id", u"kdrv-job-billing-id-passcode", u"job-password", u"kdrv-job-password-override",
    u"save-password", u"kdrv-ui-display-color-access-pin", u"job-accounting-user-passcode",
    u"job-accounting-user-id", u"job-billing-id", u"job-billing-passcode", u"job-account-id",
    u"job-account-general-id", u"job-account-group-id"};

// Compared with the whole keyword as the caller gave it, before Resolve runs. GetString refuses
// these, while SetString and Unspecify still accept them.
constexpr const char16_t* kWriteOnlyHelpers[] = {
    u"accounting-user-id.helper", u"accounting-billing-id.helper", u"accounting-user-id-passcode.helper",
    u"accounting-account-id.helper", u"accounting-billing-id-passcode.helper",
    u"override-secure-print-pin-and-set-job-type.helper"};

// Virtual keywords that stand for one feature (in the resolution order,
// after the helpers that answer by themselves).
struct FeatureAlias {
    const char16_t* keyword;
    const char16_t* feature;
};
// Searched before the caller's alias map, so a map entry cannot redirect one of these keywords.
// The feature is a complete path and gets no prefix added, which is why the installed option
// carries its collection in the text.
constexpr FeatureAlias kLeadingAliases[] = {
    {u"accounting-account-id-type.helper", u"kdrv-job-account-type"},
    {u"accounting-prompt-option.helper", u"kdrv-dev-accounting-prompt-option"},
    {u"accounting-fdi-option-selection.helper",
     u"installable-options-actual-col/kdrv-dev-job-accounting-fdi-option-selection"},
    {u"accounting-user-id.helper", u"kdrv-job-accounting-user-id"},
    {u"accounting-user-id-passcode.helper", u"kdrv-job-accounting-user-id-passcode"},
    {u"accounting-account-id.helper", u"kdrv-job-account-id"},
    {u"accounting-billing-id.helper", u"kdrv-job-billing-id"},
    {u"accounting-billing-id-passcode.helper", u"kdrv-job-billing-id-passcode"},
};
// Searched after the alias map, so a map entry for one of these keywords takes precedence over the
// row here.
constexpr FeatureAlias kTrailingAliases[] = {
    {u"installable-options.alias", u"installable-options-actual-col"},
    {u"user-name.alias", u"kdrv-user-name-override"},
    {u"job-name.alias", u"kdrv-job-name-override"},
    {u"printer-controller.alias", u"kdrv-printer-controller-family"},
    {u"secure-print-bypass.alias", u"kdrv-dk-secure-print-bypass"},
    {u"job-mode-override.alias", u"kdrv-dk-job-mode-override"},
};

}  // namespace

// ------------------------------------------------------------------ resolution

KovraPrintDriverApiHandler::Resolved KovraPrintDriverApiHandler::Resolve(const CKString& keyword, bool forSupport,
                                                                         const std::map<CKString, CKString>& aliases) {
    // Decides what a keyword stands for without touching the model: rule selects the code that
    // answers, feature is the path handed to the plain methods. Rules with their own methods leave
    // feature empty; kFitToNewSize fills in both because it wraps the plain methods. The first
    // match wins, so the order of the branches is part of the behaviour.
    Resolved r;
    if (!AttributeStringConverter::IsHelperAttribute(keyword)) {
        // An ordinary keyword is its own feature path, and rule keeps its default.
        r.feature = keyword;
        return r;
    }
    if (keyword == u"stapling.helper") {
        r.rule = Rule::kStapling;
    } else if (keyword == u"output-color.helper") {
        r.rule = Rule::kOutputColor;
    } else if (keyword == u"accounting-system-selection.helper") {
        r.rule = Rule::kAccountingSystem;
    } else if (forSupport && keyword == u"accounting-fdi-option-selection.helper") {
        // Has to stand before the search of kLeadingAliases, which holds the same keyword with a
        // fixed path and would otherwise answer first. at() throws std::out_of_range if the map
        // lacks the keyword, so a caller passing forSupport must supply that entry.
        r.feature = UnderInstalledOptions(aliases.at(keyword));
    } else if (const auto* a = std::find_if(std::begin(kLeadingAliases), std::end(kLeadingAliases),
                                            [&](const FeatureAlias& f) { return keyword == f.keyword; });
               a != std::end(kLeadingAliases)) {
        r.feature = CKString(a->feature);
    } else if (keyword == u"override-secure-print-pin-and-set-job-type.helper") {
        r.rule = Rule::kSecurePrint;
    } else if (keyword == u"fit-to-new-size.alias") {
        r.rule = Rule::kFitToNewSize;
        r.feature = CKString(u"kdrv-fit-to-new-size");
    } else if (keyword == u"banner-page.helper") {
        r.rule = Rule::kBanner;
    } else if (const auto it = aliases.find(keyword); it != aliases.end()) {
        // The map holds bare names, so the collection is added here, unlike for the fixed tables.
        r.feature = UnderInstalledOptions(it->second);
    } else if (const auto* t = std::find_if(std::begin(kTrailingAliases), std::end(kTrailingAliases),
                                            [&](const FeatureAlias& f) { return keyword == f.keyword; });
               t != std::end(kTrailingAliases)) {
        r.feature = CKString(t->feature);
    } else {
        // A helper that matches nothing gets its own rule, so callers report a keyword error
        // instead of trying the text as a feature name.
        r.rule = Rule::kUnknown;
    }
    return r;
}

// Looks a keyword up in the cache and converts it on the first use. The pointer leads into
// m_mConverted and may dangle after the next call, because that call can clear the map; Key and
// Convert therefore copy the result at once. Although const, the method changes the cache, and it
// takes no lock itself.
const FeatureIdWithContext* KovraPrintDriverApiHandler::Converted(const CKString& keyword) const {
    // The view lets a cache hit do without building a string; it borrows the keyword's buffer, so
    // the insertion below makes its own copy.
    const std::u16string_view text(keyword.c_str(), static_cast<size_t>(keyword.GetLength()));
    if (const auto found = m_mConverted.find(text); found != m_mConverted.end())
        return &found->second;
    FeatureIdWithContext key;
    // Failed conversions are not remembered: a bad keyword takes no room in the cache and is
    // converted again next time.
    if (!AttributeStringConverter::CreateFeatureIdWithContextFromAttributeString(keyword, key))
        return nullptr;
    // Tested before the insertion, so a full cache is emptied and the new entry becomes its first
    // one. The key just converted is a local and survives the clearing.
    if (m_mConverted.size() >= kMaxConvertedKeywords)
        m_mConverted.clear();  // keywords from outside do not grow it without bound
    return &m_mConverted.emplace(std::u16string(text), std::move(key)).first->second;
}

// For names built by the handler itself: it skips the length and character checks of Convert and
// returns a default-constructed key if the conversion fails. Returning a copy matters, since a
// second Key call in the same expression or loop may clear the cache; callers that bind the result
// to a const reference extend the life of that copy.
FeatureIdWithContext KovraPrintDriverApiHandler::Key(const CKString& text) const {
    const FeatureIdWithContext* key = Converted(text);
    return key ? *key : FeatureIdWithContext();
}

// The checked way from text to key, for caller keywords and for resolved paths. On failure out is
// left as it was. Unacceptable text and text that cannot be converted give the same error.
HRESULT KovraPrintDriverApiHandler::Convert(const CKString& keyword, FeatureIdWithContext& out) const {
    if (!IsAcceptableKeyword(keyword))
        return E_KVR_KEYWORD;
    const FeatureIdWithContext* key = Converted(keyword);
    if (!key)
        return E_KVR_KEYWORD;
    out = *key;
    return S_OK;
}

// Checks each part between slashes, so a protected name is found inside a path as well:
// "installable-options-actual-col/job-password" is split in two, and the second part matches. Only
// whole parts count, so "job-password-x" does not match.
bool KovraPrintDriverApiHandler::IsProtected(const CKString& keyword) {
    int start = 0;
    // The comparison includes equality so that the empty part after a trailing slash is still
    // visited. With no further slash, start becomes length + 1 and the loop ends.
    while (start <= keyword.GetLength()) {
        int slash = keyword.Find(u'/', start);
        if (slash < 0)
            slash = keyword.GetLength();
        const CKString part = keyword.Mid(start, slash - start);
        for (const char16_t* p : kProtected)
            if (part == p)
                return true;
        start = slash + 1;
    }
    return false;
}

bool KovraPrintDriverApiHandler::IsWriteOnlyHelper(const CKString& keyword) {
    return std::any_of(std::begin(kWriteOnlyHelpers), std::end(kWriteOnlyHelpers),
                       [&](const char16_t* h) { return keyword == h; });
}

bool KovraPrintDriverApiHandler::IsSupported(const char16_t* keyword) {
    return m_pFeatureServices->IsFeatureSupported(Key(CKString(keyword)), true);
}

// Decides which of the two names for 8064 GetStapling reports. Without a loaded workflow or an
// initialized product the answer is false, and the table's first name is used.
bool KovraPrintDriverApiHandler::IsMultiStapleLeftFamily() {
    if (!m_pWorkflow || !m_pWorkflow->IsLoaded())
        return false;
    ProductData* product = m_pWorkflow->GetProductDataObj();
    return product && product->IsInitialized() && product->GetControllerFamily() == 8432;
}

// ------------------------------------------------------------------ plain keywords

HRESULT KovraPrintDriverApiHandler::GetPlainString(const CKString& keyword, CKString& value, bool& specified) {
    // Tested on the resolved path, so an alias that leads to a protected feature is refused too,
    // even if its own name is not in kWriteOnlyHelpers. It comes before the conversion, so the
    // refusal does not depend on whether the feature is supported.
    if (IsProtected(keyword))
        return E_KVR_PROTECTED;
    FeatureIdWithContext key;
    if (const HRESULT hr = Convert(keyword, key); FAILED(hr))
        return hr;
    if (!m_pFeatureServices->IsFeatureSupported(key, true))
        return E_KVR_UNSUPPORTED;
    // Options and strings are the two kinds that have a text form here; the rest give E_KVR_KIND.
    // Integer and boolean features have their own methods below.
    switch (key.GetFeatureId().GetUniqueSyntax()) {
    case AttributeValueKinds::AVTE_OPTION: {
        const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(key);
        value = ref.GetValue().GetValueName();
        specified = ref.IsSpecified();
        return S_OK;
    }
    case AttributeValueKinds::AVTE_STRING: {
        const StringFeatureRef ref = m_pFeatureServices->GetStringFeature(key);
        ref.GetValue(value);
        specified = ref.IsSpecified();
        return S_OK;
    }
    default:
        return E_KVR_KIND;
    }
}

// Stores a value by the feature's kind. For an option, the text must first become a ValueId and
// then be one the feature offers; a string feature takes the text as it is, subject to the length
// limit. Protected names are not refused, so they can be written though GetPlainString will not
// return them.
HRESULT KovraPrintDriverApiHandler::SetPlainString(const CKString& keyword, const CKString& value) {
    FeatureIdWithContext key;
    if (const HRESULT hr = Convert(keyword, key); FAILED(hr))
        return hr;
    if (!IsAcceptableValue(value))
        return E_KVR_UNKNOWN_VALUE;
    const FeatureId& feature = key.GetFeatureId();
    switch (feature.GetUniqueSyntax()) {
    case AttributeValueKinds::AVTE_OPTION: {
        const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(key);
        ValueId chosen;
        // An existing name is preferred to a new one, so a user-defined value is created only when
        // the feature does not know the text and its capabilities permit such values. An empty
        // value fails both tests and ends in the error.
        if (!value.IsEmpty() && ValueId::DoesValueIdExist(feature, value))
            chosen = ValueId(feature, value);
        else if (!value.IsEmpty() && ref.GetOptionCapabilities()->SupportsUserDefinedValues())
            chosen = ValueId::CreateNewValue(feature, value, DataModelIds::VALUE_ANY);
        else
            return E_KVR_UNKNOWN_VALUE;
        // Applies to newly created values as well: knowing or creating an id does not mean the
        // feature offers it at present.
        if (!ref.IsValueOffered(chosen))
            return E_KVR_VALUE_UNSUPPORTED;
        SetOption(ref, chosen);
        return S_OK;
    }
    case AttributeValueKinds::AVTE_STRING:
        m_pFeatureServices->GetStringFeature(key).SetValue(value);
        return S_OK;
    default:
        return E_KVR_KIND;
    }
}

// Works for a feature of whatever kind, because it changes the specified flag through the general
// feature interface and leaves the kind unchecked.
HRESULT KovraPrintDriverApiHandler::UnspecifyPlain(const CKString& keyword) {
    FeatureIdWithContext key;
    if (const HRESULT hr = Convert(keyword, key); FAILED(hr))
        return hr;
    if (!m_pFeatureServices->IsFeatureSupported(key, true))
        return E_KVR_UNSUPPORTED;
    m_pFeatureServices->GetFeature(key)->SetIsSpecified(false);
    return S_OK;
}

// Shared by the colour, secure print and banner setters, which pass fixed numbers. The offer check
// turns a number that the current feature lacks into an error and leaves the setting alone.
HRESULT KovraPrintDriverApiHandler::SetOptionValue(const FeatureIdWithContext& feature, int32_t value) {
    const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(feature);
    if (!ref.IsValueOffered(Value(value)))
        return E_KVR_VALUE_UNSUPPORTED;
    SetOption(ref, Value(value));
    return S_OK;
}

// ------------------------------------------------------------------ the three operations

HRESULT KovraPrintDriverApiHandler::GetString(const CKString& keyword, CKString& value, bool& specified) {
    // Comes before everything that compares or caches the keyword. A resolved path is checked
    // again in Convert, since resolving can lengthen it.
    if (!IsAcceptableKeyword(keyword))
        return E_KVR_KEYWORD;
    if (IsWriteOnlyHelper(keyword))
        return E_KVR_PROTECTED;
    const Resolved r = Resolve(keyword, false, m_mAliases);
    switch (r.rule) {
    case Rule::kStapling: return GetStapling(value, specified);
    case Rule::kOutputColor: return GetColor(value, specified);
    case Rule::kAccountingSystem: return GetAccountingSystem(value, specified);
    case Rule::kBanner: return GetBanner(value, specified);
    case Rule::kSecurePrint: return E_KVR_PROTECTED;
    case Rule::kUnknown: return E_KVR_KEYWORD;
    case Rule::kFitToNewSize: {
        const HRESULT hr = GetPlainString(r.feature, value, specified);
        // A missing choice is reported as a definite "none", with specified forced to true, so
        // callers get a value that SetString accepts for the same keyword. Errors pass through
        // unchanged.
        if (SUCCEEDED(hr) && (!specified || value.IsEmpty() || value == u"unspecified")) {
            value = CKString(u"none");
            specified = true;
        }
        return hr;
    }
    case Rule::kPlain: return GetPlainString(r.feature, value, specified);
    }
    return E_KVR_KEYWORD;
}

// Checks both texts, resolves the keyword and hands the value to the rule's own setter or to
// SetPlainString. It does not look at m_bReadOnly; the public entry point does that, and
// SetAccountingSystem calls this method again for its follow-up settings.
HRESULT KovraPrintDriverApiHandler::SetString(const CKString& keyword, const CKString& value) {
    if (!IsAcceptableKeyword(keyword))
        return E_KVR_KEYWORD;
    if (!IsAcceptableValue(value))
        return E_KVR_UNKNOWN_VALUE;
    const Resolved r = Resolve(keyword, false, m_mAliases);
    switch (r.rule) {
    case Rule::kStapling: return SetStapling(value);
    case Rule::kOutputColor: return SetColor(value);
    case Rule::kAccountingSystem: return SetAccountingSystem(value);
    case Rule::kSecurePrint: return SetSecurePrint(value);
    case Rule::kBanner: return SetBanner(value);
    case Rule::kUnknown: return E_KVR_KEYWORD;
    case Rule::kFitToNewSize:
        if (value == u"none") {
            FeatureIdWithContext key;
            if (const HRESULT hr = Convert(r.feature, key); FAILED(hr))
                return hr;
            // "none" is the caller's word for no choice, so the unspecified value is written
            // directly, without the name lookup and offer check in SetPlainString.
            m_pFeatureServices->GetOptionFeature(key).SetValue(Value(DataModelIds::VALUE_UNSPECIFIED));
            return S_OK;
        }
        return SetPlainString(r.feature, value);
    case Rule::kPlain: return SetPlainString(r.feature, value);
    }
    return E_KVR_KEYWORD;
}

HRESULT KovraPrintDriverApiHandler::Unspecify(const CKString& keyword) {
    if (!IsAcceptableKeyword(keyword))
        return E_KVR_KEYWORD;
    const Resolved r = Resolve(keyword, false, m_mAliases);
    switch (r.rule) {
    case Rule::kStapling:
    // Stapling and colour are spread over several possible features and have no unspecify
    // operation here. Stapling can be taken back by setting "no-staple".
    case Rule::kOutputColor: return E_FAIL;
    case Rule::kAccountingSystem: {
        // Resolve leaves feature empty for this rule, so the path is built here and UnspecifyPlain
        // is not used.
        const FeatureIdWithContext& key = Key(UnderInstalledOptions(CKString(kAccountingSystemFeature)));
        if (!m_pFeatureServices->IsFeatureSupported(key, true))
            return E_KVR_UNSUPPORTED;
        m_pFeatureServices->GetFeature(key)->SetIsSpecified(false);
        return S_OK;
    }
    case Rule::kSecurePrint: return UnspecifySecurePrint();
    case Rule::kBanner: return UnspecifyBanner();
    case Rule::kUnknown: return E_KVR_KEYWORD;
    case Rule::kFitToNewSize:
    case Rule::kPlain: return UnspecifyPlain(r.feature);
    }
    return E_KVR_KEYWORD;
}

// Checks the pointers, sets up the data model and only then resolves the keyword. On failure
// *value is null once the pointer check has passed, while *specified keeps what the caller had in
// it.
HRESULT KovraPrintDriverApiHandler::GetStringOrKeywordValue(const char16_t* keyword, const char16_t** value,
                                                            bool* specified) {
    if (!keyword || !value || !specified)
        return E_POINTER;
    *value = nullptr;
    try {
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        CKString text;
        bool isSpecified = false;
        const HRESULT hr = GetString(CKString(keyword), text, isSpecified);
        // text ends with this call, so the caller gets the pointer returned by Pool and not one
        // into text. The outputs are filled on success alone, because a getter may have set
        // isSpecified before failing.
        if (SUCCEEDED(hr)) {
            *value = Pool(text);
            *specified = isSpecified;
        }
        return hr;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetStringOrKeywordValue")
}

HRESULT KovraPrintDriverApiHandler::SetStringOrKeywordValue(const char16_t* keyword, const char16_t* value) {
    // Read-only comes first in the setters, so such a handler gives this error even for null
    // arguments and does not set up the data model.
    if (m_bReadOnly)
        return E_KVR_READ_ONLY;
    if (!keyword || !value)
        return E_POINTER;
    try {
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        return SetString(CKString(keyword), CKString(value));
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::SetStringOrKeywordValue")
}

HRESULT KovraPrintDriverApiHandler::UnspecifyAttribute(const char16_t* keyword) {
    if (m_bReadOnly)
        return E_KVR_READ_ONLY;
    // A null keyword gives E_FAIL here and in the integer and boolean methods, but E_POINTER in
    // the two string methods. Callers that tell the codes apart depend on this.
    if (!keyword)
        return E_FAIL;
    try {
        if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
            return hr;
        return Unspecify(CKString(keyword));
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::UnspecifyAttribute")
}

// Common start of the integer and boolean methods: set up the model, convert the keyword, check
// support, then compare the kind. It does not call Resolve, so the virtual keywords are not
// translated here. The caller must have checked keyword for null and must call it inside its try
// block, since exceptions are not caught here.
HRESULT KovraPrintDriverApiHandler::SupportedFeature(const char16_t* keyword, int32_t syntax,
                                                     FeatureIdWithContext& key) {
    if (const HRESULT hr = SetUpDataModel(); FAILED(hr))
        return hr;
    if (const HRESULT hr = Convert(CKString(keyword), key); FAILED(hr))
        return hr;
    if (!m_pFeatureServices->IsFeatureSupported(key, true))
        return E_KVR_UNSUPPORTED;
    // AVTE_UNSPECIFIED as the wanted syntax switches the comparison off; the boolean methods use
    // that.
    if (syntax != AttributeValueKinds::AVTE_UNSPECIFIED && key.GetFeatureId().GetUniqueSyntax() != syntax)
        return E_KVR_KIND;
    return S_OK;
}

HRESULT KovraPrintDriverApiHandler::GetIntValue(const char16_t* keyword, int32_t* value, bool* specified) {
    if (!keyword || !value || !specified)
        return E_FAIL;
    try {
        FeatureIdWithContext key;
        if (const HRESULT hr = SupportedFeature(keyword, AttributeValueKinds::AVTE_INTEGER, key); FAILED(hr))
            return hr;
        const IntegerFeatureRef ref = m_pFeatureServices->GetIntegerFeature(key);
        // Read into a local first, so the caller's variables stay untouched if one of the calls up
        // to here fails or throws.
        int32_t current = 0;
        ref.GetValue(current);
        *value = current;
        *specified = ref.IsSpecified();
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetIntValue")
}

HRESULT KovraPrintDriverApiHandler::SetIntValue(const char16_t* keyword, int32_t value) {
    if (m_bReadOnly)
        return E_KVR_READ_ONLY;
    if (!keyword)
        return E_FAIL;
    try {
        FeatureIdWithContext key;
        if (const HRESULT hr = SupportedFeature(keyword, AttributeValueKinds::AVTE_INTEGER, key); FAILED(hr))
            return hr;
        const IntegerFeatureRef ref = m_pFeatureServices->GetIntegerFeature(key);
        const RangeOfInteger range = ref.GetRangeCapabilities()->GetLargestAndSmallestRangeValues();
        // Both bounds belong to the range. With bounds 1 and 999, the values 1 and 999 are stored,
        // while 0 and 1000 return E_KVR_RANGE without being clipped.
        if (value < range.GetLowerBound() || value > range.GetUpperBound())
            return E_KVR_RANGE;
        ref.SetValue(value);
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::SetIntValue")
}

HRESULT KovraPrintDriverApiHandler::GetBooleanValue(const char16_t* keyword, bool* value, bool* specified) {
    if (!keyword || !value || !specified)
        return E_FAIL;
    try {
        FeatureIdWithContext key;
        if (const HRESULT hr = SupportedFeature(keyword, AttributeValueKinds::AVTE_UNSPECIFIED, key); FAILED(hr))
            return hr;
        const BooleanFeatureRef ref = m_pFeatureServices->GetBooleanFeature(key);
        bool current = false;
        ref.GetValue(current);
        *value = current;
        *specified = ref.IsSpecified();
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::GetBooleanValue")
}

HRESULT KovraPrintDriverApiHandler::SetBooleanValue(const char16_t* keyword, bool value) {
    if (m_bReadOnly)
        return E_KVR_READ_ONLY;
    if (!keyword)
        return E_FAIL;
    try {
        FeatureIdWithContext key;
        if (const HRESULT hr = SupportedFeature(keyword, AttributeValueKinds::AVTE_UNSPECIFIED, key); FAILED(hr))
            return hr;
        m_pFeatureServices->GetBooleanFeature(key).SetValue(value);
        return S_OK;
    }
    KVR_CATCH(u"KovraPrintDriverApiHandler::SetBooleanValue")
}

// ------------------------------------------------------------------ stapling

HRESULT KovraPrintDriverApiHandler::SetStapling(const CKString& value) {
    const auto* entry = std::find_if(std::begin(kStaples), std::end(kStaples),
                                     [&](const NamedValue& s) { return value == s.name; });
    if (entry == std::end(kStaples))
        return E_KVR_UNKNOWN_VALUE;
    const bool noStaple = entry->value == DataModelIds::VALUE_UNSPECIFIED;
    // Tells the failures apart: it stays E_KVR_UNSUPPORTED if no staple feature is supported, and
    // becomes E_KVR_VALUE_UNSUPPORTED once a supported one has turned the value down.
    HRESULT hr = E_KVR_UNSUPPORTED;
    for (const char16_t* name : kStapleFeatures) {
        const FeatureIdWithContext& key = Key(CKString(name));
        if (!m_pFeatureServices->IsFeatureSupported(key, true))
            continue;
        const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(key);
        if (noStaple) {
            SetOption(ref, Value(entry->value));
            hr = S_OK;
            // No early return here: a staple left in a later feature would otherwise still be
            // found by GetStapling.
            continue;
        }
        if (!ref.IsValueOffered(Value(entry->value))) {
            hr = E_KVR_VALUE_UNSUPPORTED;
            continue;
        }
        SetOption(ref, Value(entry->value));
        return S_OK;
    }
    return hr;
}

// The first feature in order with a specified, known staple supplies the answer. A number missing
// from kStaples does not end the search; the next feature is tried. With nothing found the answer
// is "no-staple" as specified, even if no staple feature is supported, so this getter does not
// fail for lack of one.
HRESULT KovraPrintDriverApiHandler::GetStapling(CKString& value, bool& specified) {
    for (const char16_t* name : kStapleFeatures) {
        const FeatureIdWithContext& key = Key(CKString(name));
        if (!m_pFeatureServices->IsFeatureSupported(key, true))
            continue;
        const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(key);
        if (!ref.IsSpecified())
            continue;
        const int32_t current = ref.GetValue().GetValueEnum();
        if (current == DataModelIds::VALUE_UNSPECIFIED)
            continue;
        for (const NamedValue& s : kStaples) {
            if (s.value != current)
                continue;
            // The first row for 8064 says multi-staple; this one controller family gets the left
            // name in its place.
            value = CKString(current == 8064 && IsMultiStapleLeftFamily() ? u"multi-staple-left" : s.name);
            specified = true;
            return S_OK;
        }
    }
    value = CKString(u"no-staple");
    specified = true;
    return S_OK;
}

// ------------------------------------------------------------------ output colour

HRESULT KovraPrintDriverApiHandler::ColorFeature(FeatureIdWithContext& feature) {
    for (const char16_t* name : {u"color-adjustment-set", u"color-effects-type"}) {
        feature = Key(CKString(name));
        if (m_pFeatureServices->IsFeatureSupported(feature, true))
            return S_OK;
    }
    return E_KVR_UNSUPPORTED;
}

HRESULT KovraPrintDriverApiHandler::GetColor(CKString& value, bool& specified) {
    FeatureIdWithContext key;
    if (const HRESULT hr = ColorFeature(key); FAILED(hr))
        return hr;
    const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(key);
    // Covers the numbers of both possible features in one switch, so the getter need not know
    // which one was found. What is not listed counts as custom: 6018 reads as force-mono-output,
    // and an unlisted number as custom-color-output.
    switch (static_cast<int32_t>(ref.GetValue().GetValueEnum())) {
    case 5001:
    case 5970:
    case 6019: value = CKString(u"automatic-color-output"); break;
    case 5971:
    case 6018: value = CKString(u"force-mono-output"); break;
    default: value = CKString(u"custom-color-output");
    }
    specified = ref.IsSpecified();
    return S_OK;
}

HRESULT KovraPrintDriverApiHandler::SetColor(const CKString& value) {
    FeatureIdWithContext key;
    if (const HRESULT hr = ColorFeature(key); FAILED(hr))
        return hr;
    // The two features use different numbers for the same choice: mono is 5971 for
    // color-effects-type and 6018 for color-adjustment-set. The wrong set would be refused or
    // would select something else.
    const bool effects = key.GetFeatureId().GetUniqueName() == u"color-effects-type";
    if (value == u"force-mono-output")
        return SetOptionValue(key, effects ? 5971 : 6018);
    if (value == u"automatic-color-output")
        return SetOptionValue(key, effects ? 5970 : 6019);
    // Custom can be read but not set through this keyword, as it names no particular colour
    // setting; it has its own error so that callers can tell it from an unknown word.
    if (value == u"custom-color-output")
        return E_KVR_CUSTOM_COLOR;
    return E_KVR_VALUE_UNSUPPORTED;
}

// ------------------------------------------------------------------ accounting system

HRESULT KovraPrintDriverApiHandler::GetAccountingSystem(CKString& value, bool& specified) {
    const FeatureIdWithContext& key = Key(UnderInstalledOptions(CKString(kAccountingSystemFeature)));
    if (!m_pFeatureServices->IsFeatureSupported(key, true))
        return E_KVR_UNSUPPORTED;
    const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(key);
    const int32_t current = ref.GetValue().GetValueEnum();
    // The starting value remains when the current number is not in the table, so an unlisted
    // system is reported as "none".
    value = CKString(u"none");
    for (const NamedValue& a : kAccountingSystems)
        if (a.value == current)
            value = CKString(a.name);
    specified = ref.IsSpecified();
    return S_OK;
}

HRESULT KovraPrintDriverApiHandler::SetAccountingSystem(const CKString& value) {
    const FeatureIdWithContext& key = Key(UnderInstalledOptions(CKString(kAccountingSystemFeature)));
    // Asking for no accounting on a device without the feature is already fulfilled and counts as
    // success. This return also skips the follow-up settings at the end.
    if (!m_pFeatureServices->IsFeatureSupported(key, true))
        return value == u"none" ? S_OK : E_KVR_UNSUPPORTED;
    HRESULT hr = E_KVR_VALUE_UNSUPPORTED;
    {
        ScopedMassSet massSet(*m_pFeatureServices);
        const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(key);
        const std::unique_ptr<OptionCapability> caps = ref.GetOptionCapabilities();
        const auto* named = std::find_if(std::begin(kAccountingSystems), std::end(kAccountingSystems),
                                         [&](const NamedValue& a) { return value == a.name; });
        const auto* generic = std::find_if(std::begin(kGenericAccounting), std::end(kGenericAccounting),
                                           [&](const GenericAccounting& g) { return value == g.keyword; });
        // 0 means that nothing suitable was found. It then skips the write, and hr keeps
        // E_KVR_VALUE_UNSUPPORTED, both for an unknown name and for a known one that is not
        // supported.
        int32_t chosen = 0;
        if (named != std::end(kAccountingSystems)) {
            if (caps->ValueIsSupported(Value(named->value)))
                chosen = named->value;
        } else if (generic != std::end(kGenericAccounting)) {
            for (const auto& [tested, set] : generic->tries)
                if (caps->ValueIsSupported(Value(tested))) {
                    chosen = set;
                    break;
                }
        }
        if (chosen != 0) {
            ref.SetValue(Value(chosen));
            hr = S_OK;
        }
        massSet.End();
    }
    // Runs after the mass set has ended and only if a system was chosen. The prompt, account type
    // and related option go to fixed values, and the stored user, account and billing entries are
    // unspecified, so entries made for the former system do not carry over. The results are
    // dropped: hr reports the choice of system alone.
    if (SUCCEEDED(hr)) {
        SetString(CKString(u"accounting-prompt-option.helper"), CKString(u"never"));
        SetString(CKString(u"accounting-account-id-type.helper"), CKString(u"default-group-account"));
        SetString(CKString(u"accounting-fdi-option-selection.helper"), CKString(u"not-installed"));
        for (const char16_t* h : {u"accounting-user-id.helper", u"accounting-user-id-passcode.helper",
                                  u"accounting-account-id.helper", u"accounting-billing-id.helper",
                                  u"accounting-billing-id-passcode.helper"})
            Unspecify(CKString(h));
    }
    return hr;
}

// ------------------------------------------------------------------ secure print

HRESULT KovraPrintDriverApiHandler::SetSecurePrint(const CKString& value) {
    ScopedMassSet massSet(*m_pFeatureServices);
    HRESULT hr = E_KVR_UNSUPPORTED;
    if (IsSupported(u"kdrv-job-password-override") && IsSupported(u"kdrv-job-type")) {
        hr = SetOptionValue(Key(CKString(u"kdrv-job-type")), 7891);
        // The passcode is written only after the job type was accepted; otherwise it would be
        // stored for a job of another type.
        if (SUCCEEDED(hr))
            m_pFeatureServices->GetStringFeature(Key(CKString(u"kdrv-job-password-override"))).SetValue(value);
    }
    massSet.End();
    return hr;
}

HRESULT KovraPrintDriverApiHandler::UnspecifySecurePrint() {
    ScopedMassSet massSet(*m_pFeatureServices);
    if (IsSupported(u"kdrv-job-type")) {
        const OptionFeatureRef jobType = m_pFeatureServices->GetOptionFeature(Key(CKString(u"kdrv-job-type")));
        // The job type is put back to 7890 only if it is specified as 7891, the number
        // SetSecurePrint writes. A different type chosen by the caller stays.
        if (jobType.IsSpecified() && jobType.GetValue().GetValueEnum() == 7891) {
            if (IsSupported(u"job-password"))
                m_pFeatureServices->GetFeature(Key(CKString(u"job-password")))->SetIsSpecified(false);
            jobType.SetValue(Value(7890));
        }
    }
    // The result depends on the override feature alone; the job type part above does not affect
    // it.
    HRESULT hr = E_KVR_UNSUPPORTED;
    if (IsSupported(u"kdrv-job-password-override")) {
        m_pFeatureServices->GetFeature(Key(CKString(u"kdrv-job-password-override")))->SetIsSpecified(false);
        hr = S_OK;
    }
    massSet.End();
    return hr;
}

// ------------------------------------------------------------------ banner page

HRESULT KovraPrintDriverApiHandler::GetBanner(CKString& value, bool& specified) {
    // Exceptions become E_KVR_UNSUPPORTED here and in the two methods below, before the KVR_CATCH
    // of the public method can see them.
    try {
        std::vector<CKString> values;
        // An empty list comes with a success code, so it needs its own error; returning hr would
        // report success with no value.
        if (const HRESULT hr = BannerValues(values); FAILED(hr) || values.empty())
            return FAILED(hr) ? hr : E_KVR_UNSUPPORTED;
        const OptionFeatureRef ref = m_pFeatureServices->GetOptionFeature(Key(CKString(u"job-sheets")));
        specified = ref.IsSpecified();
        // An unspecified option reads as "off" whatever value it shows, but specified stays false,
        // so callers can tell it from a chosen "off".
        if (!specified) {
            value = CKString(u"off");
            return S_OK;
        }
        switch (static_cast<int32_t>(ref.GetValue().GetValueEnum())) {
        case 9587: value = CKString(u"on"); return S_OK;
        case 9585: value = CKString(u"off"); return S_OK;
        // A specified value other than the two known ones is an error and is not forced into "on"
        // or "off".
        default: return E_KVR_VALUE_UNSUPPORTED;
        }
    } catch (...) {
        return E_KVR_UNSUPPORTED;
    }
}

HRESULT KovraPrintDriverApiHandler::SetBanner(const CKString& value) {
    try {
        std::vector<CKString> values;
        if (const HRESULT hr = BannerValues(values); FAILED(hr) || values.empty())
            return FAILED(hr) ? hr : E_KVR_UNSUPPORTED;
        // Checked after the support test, so a device without banner values reports that first,
        // even for a misspelt value. Past this line value is one of two words, which lets the
        // conditional below treat everything but "on" as "off".
        if (value != u"on" && value != u"off")
            return E_KVR_UNKNOWN_VALUE;
        return SetOptionValue(Key(CKString(u"job-sheets")), value == u"on" ? 9587 : 9585);
    } catch (...) {
        return E_KVR_UNSUPPORTED;
    }
}

HRESULT KovraPrintDriverApiHandler::UnspecifyBanner() {
    try {
        std::vector<CKString> values;
        if (const HRESULT hr = BannerValues(values); FAILED(hr) || values.empty())
            return FAILED(hr) ? hr : E_KVR_UNSUPPORTED;
        m_pFeatureServices->GetFeature(Key(CKString(u"job-sheets")))->SetIsSpecified(false);
        return S_OK;
    } catch (...) {
        return E_KVR_UNSUPPORTED;
    }
}
