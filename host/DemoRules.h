#pragma once
// The demo product's XML constraint file: `host demo` writes it beside the
// product data it installs (the folder of the product's PDL command file),
// and `host model` imports it for every queue of the product, as a
// product's own constraint file is imported. A product whose mappings name
// an "XMLCONSTRAINT" file uses that one instead.
//
// The rules, over the features of `host model`'s data source (the media
// type sits in media-col, where the product keeps it):
//   transparency      -> sides one-sided; the two-sided kinds disabled
//   labels            -> media size A4 or Letter; the others disabled
//   envelope          -> the sides control hidden
//   transparency      -> colour preferred (the user's choice wins)

#include <string>

#include "platform/spooler/Spooler.h"

namespace host {

// The file's name, beside the product data.
inline constexpr char kDemoRulesFileName[] = "DM01constraints.xml";

// The document itself.
const std::string& GetDemoRulesDocument();

// Writes the file for the queue's product; false (with a message on
// stderr) when the product folder is unknown or the file cannot be written.
bool InstallDemoRules(plat::PrinterHandle queue);

// The Linux path of the constraint file of the queue's product; empty when
// the product has none installed.
std::string FindProductRulesFile(plat::PrinterHandle queue);

}  // namespace host
