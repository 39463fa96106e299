#pragma once
// AutoConfig: finds out over SNMP which installable options a device has
// and sets the matching features, by the rules of the product's rule file
// ("AUTO"). Event 21048, data-model mode 1, cache "KAutoConfig", minimum
// cache age -1.
//
// Rule file (8-bit text; lines end with a line feed, trailing blanks and
// carriage returns trimmed; blank lines and "comment;" lines skipped):
//   KEYWORD;feature;oid;          a rule (feature "*VAR...*" defines a variable)
//   key;value;                     a mapping of a device answer to a value
//   default;value;                 the result before any answer (the last wins)
//   model-default;model;value;     the default for that model, on the first run
//   end;
// Keywords: ACF_VALUE_EQUALS_MAP (0, GET, equal), ACF_VALUE_CONTAINS_MAP (1,
// GET, contained), ACF_SEQUENCE_EQUALS (2, walk, equal),
// ACF_SEQUENCE_CONTAINS (3, walk, contained), ACF_SEQUENCE_CONTAINS_OID (4,
// walk, the OID contained, priority) and
// ACF_SEQUENCE_CONTAINS_PRIORITY_MATCH (5, walk, contained, priority).
// A rule of another keyword is skipped. Results "BOOLEAN_TRUE" and
// "BOOLEAN_FALSE" set a boolean feature; "ACF_GET_INDEX" becomes the last
// component of the OID the walk returned; a variable of value "UNSPECIFIED"
// skips the rules that use it. A variable's value goes into an OID only
// when it is digits and dots (at most 64 characters). Walks stay inside the
// rule's OID and end after 512 steps.
//
// Cache bytes: u32 LE count of the rules that are no variables, then per
// rule the feature and the result, each UTF-16LE with a u16 LE byte length
// first. The counts and lengths are checked against the bytes.

#include <map>
#include <utility>
#include <vector>

#include "modellib/deviceinterface/readers/ThreadedBidi.h"

class FeatureServices;

struct AutoConfigInfo {
    enum Operator : int32_t {
        kValueEquals = 0,
        kValueContains = 1,
        kSequenceEquals = 2,
        kSequenceContains = 3,
        kSequenceContainsOid = 4,
        kSequenceContainsPriority = 5,
    };
    CKString oid;
    CKString feature;
    std::vector<std::pair<CKString, CKString>> mappings;
    int32_t op = kValueEquals;
    int32_t bestMapping = -1;
    CKString result;
    bool isVariable = false;

    // The value of the mapping the answer matches by the operator; empty
    // when none does (the priority operators record the best index).
    CKString Match(const CKString& answer);
};

class AutoConfig : public ThreadedBidi {
public:
    static constexpr uint32_t kCacheSeed = 0x4B414346;  // "KACF"
    static constexpr int kWalkStepCap = 512;
    static constexpr int kMaximumRules = 4096;

    explicit AutoConfig(const CKString& community);
    ~AutoConfig() override;

    // The feature and result of every rule that is no variable and has a result.
    void GetFeatureValuePairs(std::vector<CKString>& features, std::vector<CKString>& values);
    // The device at the address (the reader's port) has just answered its
    // system object id with this reader's community: the next run takes
    // that as the sign that the device is there instead of asking again.
    void TakeDeviceAnswer(const CKString& address);
    // Applies the rules' defaults without asking the device.
    void SetDefaults(const ProductData* product, FeatureServices* services);

    // The rules of a rule file, in file order (rules of an unknown keyword left out).
    static std::vector<AutoConfigInfo> ParseAutoConfigMappings(const ByteBuffer& file, bool modelDefaults,
                                                               const CKString& modelName);
    // The cache bytes of the rules, and their reverse (false for damaged bytes).
    static ByteBuffer PackResults(const std::vector<AutoConfigInfo>& rules);
    static bool UnpackResults(const ByteBuffer& bytes, std::vector<AutoConfigInfo>& results);
    // The results the reader cached for the printer's device at `port`
    // (the address the reader is given); false when none are cached or the
    // cached bytes are damaged.
    static bool ReadCachedResults(const CKString& printerName, const CKString& port,
                                  std::vector<AutoConfigInfo>& results);

protected:
    bool ProceedWithBidi() override;
    bool AllowEmptyPortCaseToExecute() override;
    bool CreateGreatestAccessHandleIfPossible(const ProductData&) override { return true; }
    bool RunDownloadThread(plat::Thread& thread) override;
    bool UpdateDataModelWithBidiInfo() override;
    bool UpdateDataModelWithCachedBidiInfo() override;
    bool ProvideCacheDataBytes(ByteBuffer& bytes) override;
    bool UnpackCachedDataBytes(ByteBuffer& bytes) override;
    // The product's rule file; false when there is none.
    virtual bool LoadRuleFile(ByteBuffer& file);

private:
    bool GetAutoFile();
    void ExecuteQueries();
    void UpdateDataModel_Internal(FeatureServices& services, const std::vector<AutoConfigInfo>& rules);
    bool AutoConfigHasRun();
    bool IsPI47();

    std::vector<AutoConfigInfo> m_rules;
    std::vector<AutoConfigInfo> m_cachedResults;
    std::map<CKString, CKString> m_variables;
    ByteBuffer m_ruleFile;
    CKString m_community;
    CKString m_answeredAddress;
    bool m_modelDefaults = false;
};
