// The cloud print service's answers on arbitrary bytes: the dispatcher with
// its five answer handlers, and the persisted token text reader.
#include <cstddef>
#include <cstdint>

#include "netio/cloud/KCloudPrintAPI.h"
#include "netio/cloud/KCloudRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No queue name: no setting is read.
    KCloudPrintAPI api(CKString(), 30);
    api.ProcessXMLResponse(ByteBuffer(data, size));
    KCloudAPIResponse& step = api.GetKCloudAPIResponse();
    api.ConvertToXML(step);
    KCloudUserToken token;
    token.ReconstructToken(reinterpret_cast<const char*>(data), size);
    token.GetUserTokenDataBlob();
    return 0;
}
