/*
 * Feeds a restrictions response from a file into the model of a print queue and prints the
 * restrictions that result. The file is read whole under a size cap, then a data source of its own
 * imports it while the model is being populated, because the constraints integrator it needs is
 * handed over at that point. Afterwards the services object which that source created is asked for
 * failures, descriptions and counts. Errors go to standard error, and the return value is the exit
 * code.
 */
#include "host/Cbr.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/ModelSource.h"
#include "host/Options.h"
#include "host/Queues.h"
#include "host/Root.h"
#include "modellib/datamodel/cbrs/CbrDataSource.h"
#include "modellib/datamodel/cbrs/CbrServices.h"
#include "modellib/datamodel/manager/DataModelManager.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "modellib/datamodel/translators/AttributeTranslatorForXml.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductStringLoader.h"

using namespace DataModelIds;

namespace host {

namespace {

const char kUsage[] =
    "usage: host cbr import FILE [-p QUEUE]\n"
    "  import FILE   read the device's context-based restrictions response FILE\n"
    "                into the queue's model; print the restrictions and the\n"
    "                number of rules they gave\n"
    "  -p QUEUE      the queue (default: the demo queue)\n"
    "exit codes: 0 done; 1 unknown queue or a file that cannot be read; 2 a usage\n"
    "  fault; 3 the file is not a restrictions response (not XML, another root,\n"
    "  larger than 4 MB)\n";

// This is the XML translator's own default limit, so an oversized file is turned away before it is
// parsed.
constexpr size_t kMaxResponseBytes = AttributeTranslatorForXml::kDefaultMaximumDocumentSize;

// The parts of the model the restriction services are made with.
class CbrHostModel : public DataModelManager {
public:
    using DataModelManager::DataModelManager;
    using DataModelManager::GetEventObserverManagerRef;
    using DataModelManager::GetFeaturePoliciesRef;
    using DataModelManager::GetTranslatorUpgradeServicesRef;
};

// Imports the response while the model integrates, when the constraint
// engine still takes rules.
class CbrImportSource : public DataSource {
public:
    // The response is moved in and owned. The model, the restriction source and the loader are
    // held by reference, so they must outlive this object.
    CbrImportSource(CbrHostModel& model, CbrDataSource& cbrSource, ProductStringLoader& loader, ByteBuffer response)
        : m_rModel(model), m_rCbrSource(cbrSource), m_rLoader(loader), m_oResponse(std::move(response))
    {
    }
    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override
    {
        // The services can't be made earlier, as the constraints integrator comes with this call.
        // The model is passed twice because it serves two of the constructor's parameters.
        services = std::make_unique<CbrServices>(m_rCbrSource, integrator.GetConstraintsIntegrator(),
                                                 m_rModel.GetEventObserverManagerRef(), m_rModel,
                                                 m_rModel.GetFeaturePoliciesRef(), m_rModel,
                                                 m_rModel.GetTranslatorUpgradeServicesRef(), m_rLoader);
        // The outcome is not looked at here; Import() asks the services for it once the model is
        // populated.
        services->ImportCbrXmlData(m_oResponse);
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

    // Null until IntegrateSourceData() has run. It is public so that Import() can read the
    // results.
    std::unique_ptr<CbrServices> services;

private:
    CbrHostModel& m_rModel;
    CbrDataSource& m_rCbrSource;
    ProductStringLoader& m_rLoader;
    ByteBuffer m_oResponse;
};

// 0 read; 1 cannot be read; 3 larger than the cap.
int ReadResponse(const std::string& path, ByteBuffer& out)
{
    // Binary mode keeps the bytes as they are; text mode on Windows would change line ends and
    // could stop early at a Ctrl-Z.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 1;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    size_t n = 0;
    int rc = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + n);
        // Testing after each chunk bounds the memory to the cap plus one chunk of 4096 bytes,
        // however large the file is. A file of exactly the cap passes.
        if (bytes.size() > kMaxResponseBytes) {
            rc = 3;
            break;
        }
    }
    // fread() returns 0 both at the end of the file and on an error, and ferror() tells them
    // apart.
    if (rc == 0 && std::ferror(file))
        rc = 1;
    std::fclose(file);
    // This also runs after a failure, with the part read so far, so the buffer is meaningful only
    // when the result is 0.
    out = ByteBuffer(bytes.data(), bytes.size());
    return rc;
}

// The description's line breaks (CR LF, and CR CR LF in the report) as
// further lines indented by two blanks.
std::string Indented(const CKString& text)
{
    std::string in = text.ToUtf8(), out;
    for (size_t i = 0; i < in.size(); ++i) {
        // Dropping each CR makes both kinds of break a plain LF: "a", CR, CR, LF, "b" becomes "a",
        // LF, two blanks, "b". Working on bytes is sound, since CR and LF do not occur inside a
        // longer UTF-8 sequence.
        if (in[i] == '\r')
            continue;
        out += in[i];
        if (in[i] == '\n')
            out += "  ";
    }
    return out;
}

std::string FeatureText(const ProductStringLoader& loader, const FeatureId& feature)
{
    return loader.GetStringForFeature(feature.GetFeatureEnum()).ToUtf8();
}

// The vocabulary's display texts (its names where it has none), for the
// descriptions the restriction services compose.
CKString VocabularyText(ProductStringLoader::DisplayTextKind kind, int32_t number)
{
    // A number that the vocabulary refuses gives an empty text, so that the exception does not
    // pass through the code that asked for the text.
    try {
        if (kind == ProductStringLoader::DISPLAY_TEXT_FEATURE) {
            const FeatureId feature(static_cast<tagFeatureEnum>(number));
            const CKString& display = feature.GetDisplayString();
            return display.IsEmpty() ? feature.GetUniqueName() : display;
        }
        // A kind other than feature is treated as a value.
        const ValueId value(static_cast<tagValueEnum>(number));
        const CKString& display = value.GetDisplayString();
        return display.IsEmpty() ? value.GetValueName() : display;
    } catch (const KovraException&) {
        return CKString();
    }
}

int Import(const std::string& path, const std::u16string& queue)
{
    ByteBuffer response;
    // The file is read before the queue is looked up, so when both are bad the file is the one
    // reported. The codes 1 and 3 serve directly as exit codes.
    if (const int rc = ReadResponse(path, response)) {
        if (rc == 3)
            std::fprintf(stderr, "host cbr: \"%s\" is larger than %zu bytes: not a restrictions response\n",
                         path.c_str(), kMaxResponseBytes);
        else
            std::fprintf(stderr, "host cbr: \"%s\" cannot be read\n", path.c_str());
        return rc;
    }
    QueueFacts facts;
    if (!ReadQueueFacts(queue, facts)) {
        std::fprintf(stderr, "host cbr: %s\n", NoSuchQueue(queue).c_str());
        return 1;
    }
    // The provider is set on the class, not on one loader, and it has to be in place before the
    // descriptions are composed below.
    ProductStringLoader::SetDisplayTextProvider(&VocabularyText);
    ProductStringLoader loader;
    HostModelSource device(std::move(facts));
    CbrDataSource cbrSource;
    CbrHostModel model(DM_MODE_DOC_AND_DEVICE, CKString(u"C:\\Kovra\\Driver"), loader, nullptr, false, false);
    // Declared after the model, the restriction source and the loader, so it is destroyed before
    // the objects it refers to.
    CbrImportSource import(model, cbrSource, loader, std::move(response));
    // The same cbrSource object is given to the import and also listed here as a source of its
    // own.
    std::vector<DataSource*> sources{&device, &import, &cbrSource};
    model.PopulateFromSourceData(sources, true);
    // Valid only after PopulateFromSourceData(), which has the import source create the services.
    CbrServices& services = *import.services;
    // Too many restrictions also counts as a failed import, so this case must come first; the next
    // test would report it as a parse error.
    if (services.LastImportFailed() && services.GetLastRefusedRestrictionCount() != 0) {
        std::fprintf(stderr, "host cbr: \"%s\" holds %zu restrictions, more than the %zu one response may hold\n",
                     path.c_str(), services.GetLastRefusedRestrictionCount(), CbrServices::kMaximumRestrictions);
        return 3;
    }
    if (services.LastImportFailed()) {
        std::fprintf(stderr, "host cbr: \"%s\" is not a restrictions response (parse error %u)\n", path.c_str(),
                     static_cast<unsigned>(services.GetLastImportParseCode()));
        return 3;
    }
    std::vector<CbrFeatureGroup> groups;
    // Restrictions are gathered into groups by feature text, so the output has one entry per
    // group, while the last line counts the list itself.
    services.GetCbrList().GroupByFeatureText(loader, groups);
    for (const CbrFeatureGroup& group : groups)
        std::printf("%s: %s\n", FeatureText(loader, group.feature).c_str(),
                    Indented(services.GetCbrDescriptionForSingleFeature(group.instances, false)).c_str());
    std::printf("definitions: %d\n", services.GetNumberOfDefinitionsOffered());
    std::printf("restrictions: %zu\n", services.GetCbrList().GetSize());
    return 0;
}

}  // namespace

int RunCbrCommand(int argc, char** argv)
{
    enum { kQueue };
    CommandLine line;
    // As in the bidi command, 0 or more is a finished exit code and a negative result means go on.
    if (const int rc = ParseCommandLine("cbr", argc, argv, {{kQueue, "queue", 'p', "a queue"}}, kUsage, line, 2);
        rc >= 0)
        return rc;
    // The test for an empty list comes first, since front() must not be called on one.
    if (line.operands.empty() || line.operands.front() != "import")
        return UsageFault("cbr", "import FILE?", kUsage);
    if (line.operands.size() < 2)
        return UsageFault("cbr", "import needs the FILE to read", kUsage);
    const std::string path = line.operands[1];
    std::u16string queue = kDemoQueueName;
    // When -p is given more than once the last one wins; without it the demo queue stays.
    if (const std::string* q = line.Last(kQueue))
        queue = plat::Utf8ToUtf16(*q);
    return Import(path, queue);
}

}  // namespace host
