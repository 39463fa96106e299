#pragma once
// The two enumerations of the capability-document translator, at namespace
// scope so that the data-model interfaces can name them without the XML
// machinery (KcapTranslator brings them into its own scope).

#include <cstdint>

// Which sections of the capability document a translator writes and reads.
enum KcapContentsOfInterestEnum : int32_t {
    EKCAP_DRIVER = 1,          // capabilities, default settings, supplemental defaults
    EKCAP_PRINTER = 2,         // capabilities, printer defaults
    EKCAP_PRINTER_STOCKS = 3,  // current settings (the printer's stock list)
    EKCAP_USER_STOCKS = 4,     // current settings (the user's stock list)
    EKCAP_KSDF = 5,            // capabilities, current settings
};

// Whether the capabilities are completed after their section was imported.
enum KcapFullyPopulateOnImportEnum : int32_t {
    EKCAP_FULLY_POPULATE_ON_IMPORT = 20,
    EKCAP_DO_NOT_FULLY_POPULATE_ON_IMPORT = 21,
};
