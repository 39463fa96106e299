#pragma once
// PasscodeRules: what a secure-print or saved-job pass code must be: its
// minimum and maximum length and the characters it may use, and the check
// of a pass code against them.
//
// Two pass code kinds: secure print (features 638 job-password and 2055, the
// name the user interface gives it) and saved job (640 save-password, in the
// context 202 -> 203, and 2318). The answers come from a live data model
// (its feature services) or, at print time, from the data-model information
// the workflow library saved for the printer (attributes 2-7 below).
//
// Each query reports in `constrained` whether the answer comes from a
// supported feature or saved information; IsValidPasscode applies a bound
// only when it is constrained. Unsupported in a data model: minimum 0,
// maximum 12 (secure print) or 20 (saved job), the digits, unconstrained.
// An unknown feature: 0, 12 and no characters, the flag untouched.

#include <cstdint>

#include "toolbox/core/CKString.h"

class FeatureServices;

// The data-model information the workflow library saved for a printer.
class SavedDataModelInformation {
public:
    // Attribute numbers.
    static constexpr uint16_t kSecureMinimum = 2, kSecureMaximum = 3, kSecureCharacters = 4, kSavedMinimum = 5,
                              kSavedMaximum = 6, kSavedCharacters = 7;
    virtual ~SavedDataModelInformation();
    // False when the printer's information has no such attribute.
    virtual bool GetIntegerAttribute(uint16_t id, int32_t& value) = 0;
    virtual bool GetStringAttribute(uint16_t id, CKString& value) = 0;
};

class PasscodeRules {
public:
    // Features of the two kinds.
    static constexpr int32_t kJobPassword = 638, kUiSecurePrintPasscode = 2055, kSavePassword = 640,
                             kUiSavePasscode = 2318;

    explicit PasscodeRules(FeatureServices* featureServices);
    PasscodeRules(SavedDataModelInformation* saved, void* printer);

    int32_t GetMinimumLength(int32_t feature, bool& constrained) const;
    int32_t GetMaximumLength(int32_t feature, bool& constrained) const;
    CKString GetSupportedCharacters(int32_t feature, bool& constrained) const;
    bool IsNumericOnly(int32_t feature) const;
    bool IsValidPasscode(int32_t feature, const CKString& passcode) const;

    FeatureServices* GetFeatureServices() const noexcept { return m_pFeatureServices; }
    SavedDataModelInformation* GetSavedInformation() const noexcept { return m_pSaved; }
    void* GetPrinter() const noexcept { return m_hPrinter; }

    static bool IsSecurePrintKind(int32_t feature) noexcept {
        return feature == kJobPassword || feature == kUiSecurePrintPasscode;
    }
    static bool IsSavedJobKind(int32_t feature) noexcept { return feature == kSavePassword || feature == kUiSavePasscode; }

private:
    enum class Bound { kMinimum, kMaximum };
    int32_t GetLength(int32_t feature, Bound bound, bool& constrained) const;

    FeatureServices* m_pFeatureServices = nullptr;
    SavedDataModelInformation* m_pSaved = nullptr;
    void* m_hPrinter = nullptr;
};
