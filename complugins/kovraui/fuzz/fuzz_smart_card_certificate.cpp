// libFuzzer target for the certificate a smart card hands over: any bytes
// decoded as one DER certificate, its principal name and domain components
// read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "complugins/kovraui/documentevents/SmartCardIdentity.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CKString user, domain;
    CertificateIdentityNames(std::vector<uint8_t>(data, data + size), user, domain);
    return 0;
}
