#pragma once
// XmlConditionBuilder: collects what one condition list ("if" or "then") of
// an XML constraint document says (tested feature and contexts, comparison
// keyword, values of one kind, condition options, UI-state keywords) and
// makes the condition it describes.
//
// Values the tested feature lacks are made at run time (a product file may
// name values that exist only at run time), within the document's budget
// (XmlRuntimeValueBudget): a value beyond it, or with an over-long name, is
// not made and the builder reports why its list must be skipped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "modellib/constraintengine/conditions/Condition.h"
#include "modellib/constraintengine/conditions/ConditionOptions.h"
#include "modellib/constraintengine/conditions/ConstraintMkIIOptions.h"
#include "modellib/constraintengine/conditions/ContextSet.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/PageSizeTypes.h"
#include "modellib/datamodel/RangeOfDimension.h"
#include "modellib/datamodel/RangeOfInteger.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/Dimension.h"

class IConstraintsIntegratorMkII;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;

// How many values one document may make at run time, and how long their
// names may be.
struct XmlRuntimeValueBudget {
    static constexpr uint32_t kDefaultMaximumValues = 256;
    static constexpr int kDefaultMaximumNameLength = 255;
    uint32_t maximumValues = kDefaultMaximumValues;
    int maximumNameLength = kDefaultMaximumNameLength;
    uint32_t made = 0;
};

// The keyword values one read found in the vocabulary, by feature and the
// address of the document record's text (see XmlConstraintRecord): a value
// met again is not looked up again. Only values that were there when first
// met are kept (a value made at run time is looked up each time, as its
// budget counts).
class XmlKeywordValueMemo {
public:
    bool Find(DataModelIds::tagFeatureEnum feature, const CKString& name, DataModelIds::tagValueEnum& value) const
    {
        const auto at = m_values.find(Key{feature, name.View().data()});
        if (at == m_values.end())
            return false;
        value = at->second;
        return true;
    }
    void Keep(DataModelIds::tagFeatureEnum feature, const CKString& name, DataModelIds::tagValueEnum value)
    {
        m_values.emplace(Key{feature, name.View().data()}, value);
    }
    void Clear() noexcept { m_values.clear(); }

private:
    struct Key {
        DataModelIds::tagFeatureEnum feature;
        const char16_t* name;
        bool operator==(const Key& other) const noexcept { return feature == other.feature && name == other.name; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const noexcept
        {
            return std::hash<const void*>{}(key.name) ^ (static_cast<size_t>(key.feature) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<Key, DataModelIds::tagValueEnum, KeyHash> m_values;
};

class AttributeValue;

// The parts that the conditions of one read share: one object per distinct
// tested feature, per distinct condition options and per distinct option
// value tested.
class XmlPatternParts {
public:
    virtual SharedPtr<ConstrainableFeature> Feature(const ConstrainableFeature& feature) = 0;
    // The same for ConstrainableFeature(feature) (the feature at job level).
    virtual SharedPtr<ConstrainableFeature> FeatureAtJobLevel(const FeatureId& feature) = 0;
    virtual SharedPtr<ConditionOptions> Options(const ConditionOptions& options) = 0;
    // The same for ConditionOptions().
    virtual SharedPtr<ConditionOptions> DefaultOptions() = 0;
    // The option value of this value id (an OptionValue).
    virtual const SharedPtr<AttributeValue>& OptionValueOf(DataModelIds::tagValueEnum value) = 0;

protected:
    ~XmlPatternParts() = default;
};

class XmlConditionBuilder {
public:
    // No kind set yet.
    static constexpr int32_t kNoKind = 433;

    XmlConditionBuilder(IConstraintsIntegratorMkII& integrator, MediaSizeRangeConditionHandler& rangeHandler,
                        MediaSizeTypeConditionHandler& typeHandler, XmlRuntimeValueBudget* budget = nullptr);
    ~XmlConditionBuilder();
    XmlConditionBuilder(const XmlConditionBuilder&) = delete;
    XmlConditionBuilder& operator=(const XmlConditionBuilder&) = delete;

    // Back to the state of a new builder (what its lists hold is dropped,
    // their room kept): a read keeps one builder for all its condition
    // lists.
    void Reset();
    // Keyword values are looked up through `memo` (texts of a document
    // record only); none by default.
    void SetValueMemo(XmlKeywordValueMemo* memo) noexcept { m_pValueMemo = memo; }
    void SetFeature(const FeatureId& feature) { m_oFeature = feature; }
    void AddContext(const FeatureIdWithContext& context) { m_aContexts.push_back(context); }
    void SetOperation(const CKString& keyword);
    // The operation SetOperation set (an opaque row), and the same set
    // again without the keyword: a reader that knows a keyword again sets
    // what SetOperation gave it the first time.
    int32_t GetOperationRow() const noexcept { return m_iOperation; }
    void SetOperationRow(int32_t row) noexcept { m_iOperation = row; }
    void AddUiState(const CKString& keyword) { m_aUiStates.push_back(keyword); }
    bool HasUiStates() const noexcept { return !m_aUiStates.empty(); }
    // The options held so far win.
    void AddConditionOptions(const ConditionOptions& options)
    {
        m_oOptions = m_oOptions | options;
        m_uTouched |= kTouchedOptions;
    }
    void AddKeywordValue(const CKString& name);
    void SetIntegerValue(int32_t value);
    void SetBooleanValue(bool value);
    void SetTextValue(const CKString& value);
    void SetDimensionValue(const Dimension& value);
    void SetRangeValue(const RangeOfInteger& value);
    void SetComparedFeature(const FeatureId& feature);
    void AddComparedContext(const FeatureIdWithContext& context) { m_aComparedContexts.push_back(context); }
    void AddPageSizeType(DataModelIds::PageSizeTypeEnum type) { m_aPageSizeTypes.push_back(type); }
    void SetMediaSizeRanges(const RangeOfInteger& x, const RangeOfInteger& y);

    // Empty when the list describes no condition.
    Condition CreateCondition();
    // The same; a condition of one keyword value takes its feature and
    // options from `parts` (and `shared` tells whether it did).
    Condition CreateCondition(XmlPatternParts& parts, bool& shared);
    // Always a disable condition on the tested feature (28001, empty set).
    SharedPtr<IConditionMkII> CreateDisableCondition();
    void ApplyUiStatesToOptions(ConstraintMkIIOptions& options) const;

    // Why the list's relationship must be skipped (empty when it need not).
    const CKString& GetSkipReason() const noexcept { return m_sSkipReason; }
    void SetSkipReason(const CKString& reason);

    const FeatureId& GetFeature() const noexcept { return m_oFeature; }
    int32_t GetValueKind() const noexcept { return m_iKind; }
    const std::vector<DataModelIds::tagValueEnum>& GetKeywordValues() const noexcept { return m_aKeywordValues; }
    const ConditionOptions& GetConditionOptions() const noexcept { return m_oOptions; }

private:
    DataModelIds::tagComparisonEnum GetComparison();
    Condition CreateCondition(XmlPatternParts* parts, bool& shared);
    ConstrainableFeature CreateConstrainableFeature(const FeatureId& feature,
                                                    const std::vector<FeatureIdWithContext>& contexts) const;
    bool IsDimensionFeature() const;

    IConstraintsIntegratorMkII& m_rIntegrator;
    MediaSizeRangeConditionHandler& m_rRangeHandler;
    MediaSizeTypeConditionHandler& m_rTypeHandler;
    XmlRuntimeValueBudget* m_pBudget;
    XmlKeywordValueMemo* m_pValueMemo = nullptr;
    FeatureId m_oFeature;
    std::vector<FeatureIdWithContext> m_aContexts;
    // The row of the comparison keyword's table (kNoOperation when the
    // keyword is none of them).
    int32_t m_iOperation;
    std::vector<CKString> m_aUiStates;
    int32_t m_iKind = kNoKind;
    std::vector<DataModelIds::tagValueEnum> m_aKeywordValues;
    int32_t m_iInteger = 0;
    bool m_bBoolean = true;
    Dimension m_oDimension;
    RangeOfInteger m_oRange;
    RangeOfDimension m_oRangeOfDimension;
    CKString m_sText;
    FeatureId m_oComparedFeature;
    std::vector<FeatureIdWithContext> m_aComparedContexts;
    std::vector<DataModelIds::PageSizeTypeEnum> m_aPageSizeTypes;
    RangeOfInteger m_oXRange;
    RangeOfInteger m_oYRange;
    ConditionOptions m_oOptions;
    CKString m_sSkipReason;
    // The members below that were set since the last Reset (the others
    // still hold what a new builder holds).
    enum : uint32_t {
        kTouchedOptions = 1u << 0,
        kTouchedText = 1u << 1,
        kTouchedSkipReason = 1u << 2,
        kTouchedDimension = 1u << 3,
        kTouchedRanges = 1u << 4,
    };
    uint32_t m_uTouched = 0;
    int32_t m_iLastOperation = -1;  // the operation row SetOperation found last (-1: none)
};
