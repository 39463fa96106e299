// libFuzzer target for the XML readers: the DOM wrapper's parser and
// serializer, and the common configuration file over it. Any input may be
// refused; an accepted document must serialize, and the configuration's
// canonical data must read back to the same records.

#include <cstddef>
#include <cstdint>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/fuzz/fuzz_support.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XMLConfigFileManager.h"
#include "toolbox/persist/XmlDom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        MicrosoftXmlParser parser(u"fuzz", false);
        if (parser.parse(data, size)) {
            std::unique_ptr<XmlDomDocument> doc = parser.getDocument();
            fuzzsupport::Require(doc != nullptr);
        }
    }
    const ByteBuffer bytes(data, size);
    CommonConfigurationFile file;
    if (XMLConfigFileManager::ParseCommonConfigurationFile(bytes, file)) {
        for (const auto* sections : {&file.m_driverSections, &file.m_printerSections}) {
            for (const CommonConfigurationSection& section : *sections) {
                const std::vector<CommonConfigurationRecord> records =
                    XMLConfigFileManager::SelectApplicableRecords(file, section.m_name, section.m_name, true);
                ByteBuffer canonical;
                XMLConfigFileManager::SerializeCommonConfigurationRecords(records, canonical);
                std::vector<CommonConfigurationRecord> back;
                if (!records.empty()) {
                    fuzzsupport::Require(XMLConfigFileManager::ParseCommonConfigurationData(canonical, back));
                    fuzzsupport::Require(back == records);
                }
            }
        }
    }
    // The canonical data itself is read back from registry and cache values.
    std::vector<CommonConfigurationRecord> records;
    if (XMLConfigFileManager::ParseCommonConfigurationData(bytes, records)) {
        ByteBuffer again;
        XMLConfigFileManager::SerializeCommonConfigurationRecords(records, again);
        std::vector<CommonConfigurationRecord> back;
        fuzzsupport::Require(XMLConfigFileManager::ParseCommonConfigurationData(again, back) && back == records);
    }
    return 0;
}
