#pragma once
// The libcups2 anchor of the benches that set options: parsing an option
// string and marking it on an opened PPD, timed as one measurement.

#include <cups/cups.h>
#include <cups/ppd.h>

#include <string>

#include "bench/bench_support.h"

namespace benchsupport {

inline void TimeCupsParseAndMark(benchmark::State& state, const char* name, const std::string& ppdPath,
                                 const std::string& optionText) {
    ppd_file_t* ppd = ppdOpenFile(ppdPath.c_str());
    if (!ppd) {
        state.SkipWithError("the PPD cannot be read");
        return;
    }
    ppdMarkDefaults(ppd);
    Time(state, name, [ppd, &optionText] {
        cups_option_t* options = nullptr;
        const int n = cupsParseOptions(optionText.c_str(), 0, &options);
        benchmark::DoNotOptimize(cupsMarkOptions(ppd, n, options));
        cupsFreeOptions(n, options);
    });
    ppdClose(ppd);
}

}  // namespace benchsupport
