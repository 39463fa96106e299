#pragma once
// The demo product: a product data cabinet built in code (mapping files, a
// nested cabinet with the PDL command file and a colour profile), and its
// installation for a print queue as the print system's set-up does it.

#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"
#include "toolbox/persist/CabFileMpt.h"

namespace ProductDataDemo {

// The demo product's id (the "FAMPATH" of its models and the queue's
// "kProdUID") and its main model.
inline constexpr char16_t kProductId[] = u"DM01";
inline constexpr char16_t kModelName[] = u"Kovra Demo 4020";

// One model of each controller family, with a product id the family's rule
// set tests for; `host demo` adds a queue for each. The product's cabinet
// is the demo cabinet; the queue's "kProdUID" is the model's product id.
struct FamilyDemo {
    const char16_t* queue;
    const char16_t* model;
    const char16_t* productId;
    int32_t family;  // ProductData::kValue... (8430-8434)
};
const std::vector<FamilyDemo>& GetFamilyDemos();
// The product id a queue of the demo model gets: the family model's id,
// else kProductId.
CKString ProductIdOfModel(const CKString& model);

// The members of the demo cabinet; nested is the inner cabinet's bytes.
std::vector<CabFileMember> GetDemoCabinetMembers(const ByteBuffer& nested);
// The members of the nested cabinet (PDL command file, colour profile).
std::vector<CabFileMember> GetDemoNestedCabinetMembers();
// Writes the demo product cabinet to cabinetPath. Throws the SimpleFile and
// cabinet exceptions on failure.
void BuildDemoProductCabinet(const CKString& cabinetPath);

// Installs the demo product for a queue (needs the right to administer it):
// sets the queue's "kProdUID" and "kModelId", writes the product cabinet
// beside the queue's driver, unpacks it into the public DCP folder and
// stores "KProductData". Idempotent. False, with a reason in *error, when a
// step fails.
bool InstallDemoProductData(const CKString& queueName, CKString* error = nullptr);
// The same for an open queue handle; model (empty: kModelName) becomes the
// queue's "kModelId" and must be one of the demo product's models ("Kovra
// Demo 4020", "Kovra Demo 4020 Plus", "Kovra Demo 3010", "Kovra H10
// Copier-Printer", "Kovra Demo 4050" (installable options read over SNMP by
// its rule file "AUTO"), "Kovra Demo 4060" (a "KBDS_SUPPORT" device) or a
// family model of GetFamilyDemos); the queue's
// "kProdUID" becomes ProductIdOfModel(model).
bool InstallDemoProductDataForQueue(void* queueHandle, const CKString& model, CKString* error = nullptr);

// The product facts ProductData answers for the queue, one "name: value"
// line each.
CKString DescribeProductFacts(const CKString& queueName);

}  // namespace ProductDataDemo
