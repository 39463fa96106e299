/*
 * Works out the length limits and permitted characters of a pass code and checks a pass code
 * against them. Each query sorts its feature number into one of two kinds, then asks the feature
 * services if the object holds them, and otherwise the saved information. No result is kept here,
 * so each query goes back to its source. The validity check is built on the public queries and
 * heeds the constrained flag they report.
 */
#include "complugins/verticalfeatures/PasscodeRules.h"

#include "complugins/verticalfeatures/VerticalFeature.h"
#include "modellib/datamodel/CapabilityViews.h"
#include "modellib/datamodel/FeatureServices.h"

SavedDataModelInformation::~SavedDataModelInformation() = default;

namespace {

constexpr int32_t kProductUid = 543, kDeviceSecurePrint = 978, kSaveDisposition = 202, kSaveInfo = 203;

// The data model's feature of the kind.
FeatureIdWithContext ModelFeature(int32_t feature) {
    // Both numbers of a kind lead to one model feature: 638 and 2055 give 638, while 640 and 2318
    // give 640 inside 202 and 203. Whatever is not secure print takes the saved-job path, so
    // callers must turn unknown numbers away first.
    if (PasscodeRules::IsSecurePrintKind(feature))
        return vertical::Path({PasscodeRules::kJobPassword});
    return vertical::Path({kSaveDisposition, kSaveInfo, PasscodeRules::kSavePassword});
}

// The products whose device secure print fixes the length at 6.
bool HasFixedLengthSixRule(FeatureServices& services) {
    CKString uid;
    if (!services.GetStringFeature(vertical::Path({kProductUid})).GetValue(uid))
        return false;
    if (uid != CKString(u"FBVA") && uid != CKString(u"0004") && uid != CKString(u"FGQE"))
        return false;
    const FeatureIdWithContext secure = vertical::Path({kDeviceSecurePrint});
    bool on = false;
    return services.IsFeatureSupported(secure, true) && services.GetBooleanFeature(secure).GetValue(on) && on;
}

std::unique_ptr<StringCapability> CapabilityOf(FeatureServices& services, const FeatureIdWithContext& feature) {
    return services.GetBytesFeature(feature).GetStringCapabilities();
}

}  // namespace

PasscodeRules::PasscodeRules(FeatureServices* featureServices) : m_pFeatureServices(featureServices) {}

PasscodeRules::PasscodeRules(SavedDataModelInformation* saved, void* printer) : m_pSaved(saved), m_hPrinter(printer) {}

int32_t PasscodeRules::GetLength(int32_t feature, Bound bound, bool& constrained) const {
    const bool secure = IsSecurePrintKind(feature);
    if (!secure && !IsSavedJobKind(feature))
        return bound == Bound::kMinimum ? 0 : 12;
    if (m_pFeatureServices) {
        const FeatureIdWithContext model = ModelFeature(feature);
        if (!m_pFeatureServices->IsFeatureSupported(model, true)) {
            constrained = false;
            return bound == Bound::kMinimum ? 0 : secure ? 12 : 20;
        }
        constrained = true;
        // Comes before the capabilities so that it overrides them. It returns 6 for both bounds
        // and both kinds, so where the rule holds a saved-job code must also have exactly six
        // characters.
        if (HasFixedLengthSixRule(*m_pFeatureServices))
            return 6;
        const std::unique_ptr<StringCapability> caps = CapabilityOf(*m_pFeatureServices, model);
        if (!caps)
            return bound == Bound::kMinimum ? 0 : secure ? 12 : 20;
        return bound == Bound::kMinimum ? caps->GetMinCharacters() : caps->GetMaxCharacters();
    }
    // At print time the fallback maximum is 12 for both kinds; the 20 for saved jobs belongs to
    // the data-model branch. Without saved information these defaults are returned with the flag
    // false.
    int32_t value = bound == Bound::kMinimum ? 0 : 12;
    const uint16_t id = bound == Bound::kMinimum ? (secure ? SavedDataModelInformation::kSecureMinimum
                                                           : SavedDataModelInformation::kSavedMinimum)
                                                 : (secure ? SavedDataModelInformation::kSecureMaximum
                                                           : SavedDataModelInformation::kSavedMaximum);
    constrained = m_pSaved && m_pSaved->GetIntegerAttribute(id, value);
    return value;
}

int32_t PasscodeRules::GetMinimumLength(int32_t feature, bool& constrained) const {
    return GetLength(feature, Bound::kMinimum, constrained);
}

int32_t PasscodeRules::GetMaximumLength(int32_t feature, bool& constrained) const {
    return GetLength(feature, Bound::kMaximum, constrained);
}

CKString PasscodeRules::GetSupportedCharacters(int32_t feature, bool& constrained) const {
    const bool secure = IsSecurePrintKind(feature);
    if (!secure && !IsSavedJobKind(feature))
        return CKString();
    if (m_pFeatureServices) {
        const FeatureIdWithContext model = ModelFeature(feature);
        if (!m_pFeatureServices->IsFeatureSupported(model, true)) {
            constrained = false;
            return CKString(u"0123456789");
        }
        constrained = true;
        const std::unique_ptr<StringCapability> caps = CapabilityOf(*m_pFeatureServices, model);
        return caps ? caps->GetSupportedCharacters() : CKString();
    }
    CKString characters;
    constrained = m_pSaved && m_pSaved->GetStringAttribute(secure ? SavedDataModelInformation::kSecureCharacters
                                                                  : SavedDataModelInformation::kSavedCharacters,
                                                           characters);
    return characters;
}

bool PasscodeRules::IsNumericOnly(int32_t feature) const {
    bool constrained = false;
    const CKString characters = GetSupportedCharacters(feature, constrained);
    // An empty character set passes the loop, so an unknown feature counts as numeric.
    for (char16_t c : characters.View())
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// With bounds 4 and 8 and the digits allowed, "12a4" has length 4 and passes both bounds, then
// fails because Find gives a negative result for the letter a. When no query sets the flag, as for
// an unknown feature, every pass code is accepted.
bool PasscodeRules::IsValidPasscode(int32_t feature, const CKString& passcode) const {
    bool constrained = false;
    const int32_t length = static_cast<int32_t>(passcode.GetLength());
    const int32_t minimum = GetMinimumLength(feature, constrained);
    if (constrained && length < minimum)
        return false;
    // A query may leave the flag untouched, so it is cleared to keep an earlier answer from
    // deciding this bound.
    constrained = false;
    const int32_t maximum = GetMaximumLength(feature, constrained);
    if (constrained && length > maximum)
        return false;
    constrained = false;
    const CKString characters = GetSupportedCharacters(feature, constrained);
    if (constrained)
        for (char16_t c : passcode.View())
            if (characters.Find(c) < 0)
                return false;
    return true;
}
