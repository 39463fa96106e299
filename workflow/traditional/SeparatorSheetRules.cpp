// The separator-sheet rules of the miscellaneous driver features: the
// transparency set (separators between transparencies) and the full set
// (end of job, end of set, end of page). Rows in the rule notation of the
// device interface's rule sets.

#include "workflow/traditional/MiscDriverFeatureDataSource.h"

namespace SeparatorRules {

namespace {

#define KVR_JOB_MEDIA "`media-type` in `JobEffectiveMediaCol`"
#define KVR_SEPARATOR "`kdrv-separator-col` / `kdrv-transparency-separator`"
#define KVR_PRIVILEGED "`DBE_DISABLE_NOTHING`, priority `OBSERVER_PRIORITY_CONSTRAINTS_PRIVILEGED`"

const RuleSets::RuleRow kTransparencyRows[] = {
    {1, KVR_JOB_MEDIA " ≠ `transparency`", "`interleaved-sheets-col` / `interleaved-sheets-type` = `none`",
     "`DBE_DISABLE_NOTHING`"},
    {2, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " = `unspecified`",
     "`interleaved-sheets-col` / `interleaved-sheets-type` = `none`", "`DBE_DISABLE_NOTHING`"},
    {3, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " = `unspecified`",
     "`interleaved-sheets-col` / `media-col` = `unspecified`", "`DBE_DISABLE_NOTHING`"},
    {4, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " = `transparency-separator-blank`",
     "`interleaved-sheets-col` / `interleaved-sheets-type` = `blank-after`", "`DBE_DISABLE_NOTHING`"},
    {5, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " = `transparency-separator-printed`",
     "`interleaved-sheets-col` / `interleaved-sheets-type` = `duplicate-after`", "`DBE_DISABLE_NOTHING`"},
    {6, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " ≠ `unspecified`",
     "`interleaved-sheets-col` / `media-col` ≠ `unspecified`", "`DBE_DISABLE_NOTHING`"},
    {7, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " ≠ `unspecified`",
     "`kdrv-separator-col` / `media-col` ≠ `unspecified`", KVR_PRIVILEGED},
    {8, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " ≠ `unspecified`",
     "`kdrv-separator-col` / `media-col` / `input-tray` = `interleaved-sheets-col` / `media-col` / `input-tray`",
     KVR_PRIVILEGED},
    {9, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " ≠ `unspecified`",
     "`kdrv-separator-col` / `media-col` / `tray-feed` = `interleaved-sheets-col` / `media-col` / `tray-feed`",
     KVR_PRIVILEGED},
    {10, KVR_JOB_MEDIA " = `transparency` and " KVR_SEPARATOR " ≠ `unspecified`",
     "`kdrv-separator-col` / `media-col` / `media-color` = `interleaved-sheets-col` / `media-col` / `media-color`",
     KVR_PRIVILEGED},
};

#define KVR_S "`kdrv-separator-col` / `kdrv-tuvrel-separator`"
#define KVR_GROUP(n, value, col, type, typeValue)                                                                 \
    {n, KVR_S " ≠ `" value "`", "`" col "` / `" type "` = `none`", "`DBE_DISABLE_NOTHING`"},                      \
        {n + 1, KVR_S " ≠ `" value "`", "`" col "` / `media-col` = `unspecified`", "`DBE_DISABLE_NOTHING`"},      \
        {n + 2, KVR_S " = `" value "`", "`" col "` / `" type "` = `" typeValue "`", "`DBE_DISABLE_NOTHING`"},     \
        {n + 3, KVR_S " = `" value "`", "`" col "` / `media-col` ≠ `unspecified`", KVR_PRIVILEGED},               \
        {n + 4, KVR_S " = `" value "`",                                                                            \
         "`kdrv-separator-col` / `media-col` / `input-tray` = `" col "` / `media-col` / `input-tray`", KVR_PRIVILEGED}

const RuleSets::RuleRow kFullRows[] = {
    KVR_GROUP(1, "separator-end-of-job", "job-sheets-col", "job-sheets", "job-end-sheet"),
    KVR_GROUP(6, "separator-end-of-set", "separator-sheets", "separator-sheets-type", "end-sheet"),
    KVR_GROUP(11, "separator-end-of-page", "interleaved-sheets-col", "interleaved-sheets-type", "blank-after"),
};

}  // namespace

const RuleSets::RuleTable kTransparency{"MiscDriverFeatureDataSource::AddTransparencySeparatorRules",
                                        kTransparencyRows};
const RuleSets::RuleTable kFull{"MiscDriverFeatureDataSource::AddSeparatorRules", kFullRows};

}  // namespace SeparatorRules
