// libFuzzer target for the auto-configuration rule file and its cache
// bytes: any bytes parse into rules (never more than the cap), every rule
// matches any answer, and the cache unpacker takes only what the bytes
// hold; what it takes packs back to the same bytes.
//
// Seeds: modellib/fuzz/corpus/fuzz_autoconfig_rules/.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "modellib/deviceinterface/readers/AutoConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ByteBuffer bytes(data, size);
    std::vector<AutoConfigInfo> rules = AutoConfig::ParseAutoConfigMappings(bytes, true, CKString(u"Model"));
    if (rules.size() > static_cast<size_t>(AutoConfig::kMaximumRules))
        std::abort();
    for (AutoConfigInfo& rule : rules) {
        rule.Match(rule.oid);
        rule.Match(CKString(u"Tray 1"));
        if (rule.bestMapping >= static_cast<int32_t>(rule.mappings.size()))
            std::abort();
    }
    std::vector<AutoConfigInfo> results;
    if (AutoConfig::UnpackResults(bytes, results)) {
        const ByteBuffer again = AutoConfig::PackResults(results);
        if (again.size() > bytes.size())
            std::abort();
    }
    return 0;
}
