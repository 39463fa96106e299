// libFuzzer target for the finisher document: arbitrary bytes are parsed
// and built into a database; whatever it holds must answer its questions.
//
// Seeds: modellib/fuzz/corpus/fuzz_finisher_document/ (the built-in
// document and a small one).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "modellib/deviceinterface/FinisherDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FinisherDatabase db;
    db.ParseandBuildFinisherDBEntries(data, size);
    for (int v = 7790; v < 7900; ++v) {
        const auto unit = static_cast<DataModelIds::tagValueEnum>(v);
        if (const FinisherDBEntry* entry = db.getFinisher(unit)) {
            std::vector<DataModelIds::tagValueEnum> stapling;
            entry->getSupportedStaplingValues(stapling);
            if (stapling.size() > entry->getFinishingValues().size())
                __builtin_trap();
        }
        if (const FinisherDBPunchEntry* punch = db.getPuncher(unit))
            if (punch->doesSupportPunchOn() && !punch->doesSupportPunch())
                __builtin_trap();
    }
    return 0;
}
