#include "toolbox/env/ProductDataDemo.h"

#include <unistd.h>

#include <cstring>

#include "toolbox/core/KovraException.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/env/ProductDataSystem.h"
#include "toolbox/persist/SimpleFile.h"

namespace sys = ProductDataSystem;

namespace ProductDataDemo {

namespace {

ByteBuffer Ansi(const char* text) { return ByteBuffer(reinterpret_cast<const uint8_t*>(text), std::strlen(text)); }

// The mapping file of the demo product line.
const char kDemoMap[] =
    "comment; product mappings of the demo product line\r\n"
    "Model: Kovra Demo 4020, 1.3.6.1.4.1.53900.1.4020\r\n"
    "Model: Kovra Demo 4020 Plus, 1.3.6.1.4.1.53900.1.4021\r\n"
    "Model: Kovra H10 Copier-Printer\r\n"
    "CONTROLLERFAMILY: J\r\n"
    "COLORCAPABLE: color\r\n"
    "FAMPATH: DM01\r\n"
    "PRINTERLANG: pcl6,pscript\r\n"
    "COMPANYNAME: KC\r\n"
    "RATEDSPEED: 40\r\n"
    "PLATFORMVERSION: 2.5\r\n"
    "USB_PRODUCT_ID: 4020\r\n"
    "PDL: DM01\\DM01pdl.xml\r\n"
    "KCAP: DM01\\DM01cap.xml\r\n"
    "ACCOUNTINGPROMPTS: color,fax,KSA\r\n"
    "KCPT_SUPPORT: 1.2\r\n"
    "\r\n"
    "Model: Kovra Demo 3010, 1.3.6.1.4.1.53900.1.3010\r\n"
    "CONTROLLERFAMILY: R\r\n"
    "COLORCAPABLE: monochrome\r\n"
    "FAMPATH: DM01\r\n"
    "PRINTERLANG: pcl5,pcl6\r\n"
    "RATEDSPEED: 30\r\n"
    "Model: ALL_MODELS\r\n"
    "LANFAX: yes\r\n"
    "DEVICEFONTS: no\r\n"
    "DCPVERSION: 5.303.24.1\r\n"
    "\r\n"
    "comment; one model of each controller family, under a product id its rule set knows\r\n"
    "Model: Kovra Demo 3030, 1.3.6.1.4.1.53900.1.3030\r\n"
    "CONTROLLERFAMILY: R\r\n"
    "COLORCAPABLE: color\r\n"
    "FAMPATH: FGQE\r\n"
    "PRINTERLANG: pcl6\r\n"
    "RATEDSPEED: 30\r\n"
    "Model: Kovra Demo 6040, 1.3.6.1.4.1.53900.1.6040\r\n"
    "CONTROLLERFAMILY: N\r\n"
    "COLORCAPABLE: color\r\n"
    "FAMPATH: PTLK\r\n"
    "PRINTERLANG: pcl6,pscript\r\n"
    "RATEDSPEED: 40\r\n"
    "Model: Kovra Demo 9100, 1.3.6.1.4.1.53900.1.9100\r\n"
    "CONTROLLERFAMILY: O\r\n"
    "COLORCAPABLE: color\r\n"
    "FAMPATH: SKLB\r\n"
    "PRINTERLANG: pcl6,pscript\r\n"
    "RATEDSPEED: 100\r\n"
    "Model: Kovra Demo 7055, 1.3.6.1.4.1.53900.1.7055\r\n"
    "CONTROLLERFAMILY: J\r\n"
    "COLORCAPABLE: color\r\n"
    "FAMPATH: RLQV\r\n"
    "PRINTERLANG: pcl6,pscript\r\n"
    "RATEDSPEED: 55\r\n"
    "\r\n"
    "comment; a model whose installable options its device reports over SNMP\r\n"
    "Model: Kovra Demo 4050, 1.3.6.1.4.1.53900.1.4050\r\n"
    "CONTROLLERFAMILY: J\r\n"
    "COLORCAPABLE: color\r\n"
    "FAMPATH: DM01\r\n"
    "PRINTERLANG: pcl6,pscript\r\n"
    "RATEDSPEED: 50\r\n"
    "AUTO: DM01\\DM01auto.txt\r\n"
    "comment; a model whose device answers status and options over its web services\r\n"
    "Model: Kovra Demo 4060, 1.3.6.1.4.1.53900.1.4060\r\n"
    "CONTROLLERFAMILY: J\r\n"
    "COLORCAPABLE: color\r\n"
    "FAMPATH: DM01\r\n"
    "PRINTERLANG: pcl6,pscript\r\n"
    "RATEDSPEED: 60\r\n"
    "KBDS_SUPPORT: 1\r\n";

// The installable-option rules of Kovra Demo 4050: the duplex unit from the
// product's own object, the extra trays from the names of the input trays
// (the last tray that names one wins), the hard drive from the storage
// descriptions.
const char kDemoAutoRules[] =
    "comment; installable options of the demo product, read over SNMP\n"
    "ACF_VALUE_EQUALS_MAP;installable-duplex-unit-actual;1.3.6.1.4.1.53900.2.1.1.0;\n"
    "  1;installed;\n"
    "  0;not-installed;\n"
    "  default;not-installed;\n"
    "end;\n"
    "ACF_SEQUENCE_CONTAINS;installable-input-paper-trays-actual;1.3.6.1.2.1.43.8.2.1.13.1;\n"
    "  Tray 5;3-extra-trays;\n"
    "  Tray 4;2-extra-trays;\n"
    "  Tray 3;1-extra-tray;\n"
    "  default;extra-trays-not-installed;\n"
    "end;\n"
    "ACF_SEQUENCE_CONTAINS;installable-hard-drive-actual;1.3.6.1.2.1.25.2.3.1.3;\n"
    "  Hard Disk;installed;\n"
    "  default;not-installed;\n"
    "end;\n";

// A further model of the product, in a mapping file of its own.
const char kDemoOptionsMap[] =
    "Model: Kovra Demo 5050, 1.3.6.1.4.1.53900.1.5050\r\n"
    "CONTROLLERFAMILY: Y\r\n"
    "COLORCAPABLE: color\r\n"
    "FAMPATH: HAKV\r\n"
    "PRINTERLANG: xps\r\n";

const char kDemoPdl[] =
    "<PDLCommands>\r\n"
    "<FeatureSet><Description>PageOrigin</Description>\r\n"
    "  <FeatureItem><Description>Default</Description>\r\n"
    "    <PDLSet><PDL>PCL6</PDL><Instruction>&ubyte;&eEnable;&PhysicalAreaXY;</Instruction></PDLSet>\r\n"
    "    <PDLSet><PDL>PS</PDL><Instruction>\"<< /PageOffset [0 0] >> setpagedevice\"</Instruction></PDLSet>\r\n"
    "  </FeatureItem>\r\n"
    "</FeatureSet>\r\n"
    "<FeatureSet><Description>JobStart</Description>\r\n"
    "  <FeatureItem><Description>On</Description>\r\n"
    "    <PDLSet><PDL>PJL</PDL><Instruction>&esc;%-12345X@PJL JOB</Instruction></PDLSet>\r\n"
    "  </FeatureItem>\r\n"
    "</FeatureSet>\r\n"
    "</PDLCommands>\r\n";

// The demo product's capability document: the media collection's sizes,
// types and input trays (the sizes and types those the host's model offers)
// and the paper sources.
const char kDemoCapabilities[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<kcap cpss-version=\"2.07\" version=\"3.0\" xml:lang=\"en-US\">\r\n"
    "  <capabilities-attributes>\r\n"
    "    <job-creation-attributes-supported syntax=\"1setOf\">\r\n"
    "      <value syntax=\"keyword\">copies</value>\r\n"
    "      <value syntax=\"keyword\">printer-resolution</value>\r\n"
    "      <value syntax=\"keyword\">media-col</value>\r\n"
    "      <value syntax=\"keyword\">pcl-paper-source-col</value>\r\n"
    "    </job-creation-attributes-supported>\r\n"
    "    <copies-supported syntax=\"rangeOfInteger\">\r\n"
    "      <lower-bound syntax=\"integer\">1</lower-bound>\r\n"
    "      <upper-bound syntax=\"integer\">999</upper-bound>\r\n"
    "    </copies-supported>\r\n"
    "    <printer-resolution-supported syntax=\"1setOf\">\r\n"
    "      <value syntax=\"resolution\">\r\n"
    "        <cross-feed syntax=\"integer\">600</cross-feed>\r\n"
    "        <feed-direction syntax=\"integer\">600</feed-direction>\r\n"
    "        <units syntax=\"integer\">3</units>\r\n"
    "      </value>\r\n"
    "      <value syntax=\"resolution\">\r\n"
    "        <cross-feed syntax=\"integer\">1200</cross-feed>\r\n"
    "        <feed-direction syntax=\"integer\">1200</feed-direction>\r\n"
    "        <units syntax=\"integer\">3</units>\r\n"
    "      </value>\r\n"
    "    </printer-resolution-supported>\r\n"
    "    <media-col-supported syntax=\"1setOf\">\r\n"
    "      <value syntax=\"keyword\">kdrv-media-size-option</value>\r\n"
    "      <value syntax=\"keyword\">media-type</value>\r\n"
    "      <value syntax=\"keyword\">input-tray</value>\r\n"
    "    </media-col-supported>\r\n"
    "    <media-col-context syntax=\"collection\">\r\n"
    "      <kdrv-media-size-option-supported syntax=\"1setOf\">\r\n"
    "        <value syntax=\"keyword\">na-letter</value>\r\n"
    "        <value syntax=\"keyword\">na-legal</value>\r\n"
    "        <value syntax=\"keyword\">iso-a3</value>\r\n"
    "        <value syntax=\"keyword\">iso-a4</value>\r\n"
    "        <value syntax=\"keyword\">iso-a5</value>\r\n"
    "      </kdrv-media-size-option-supported>\r\n"
    "      <media-type-supported syntax=\"1setOf\">\r\n"
    "        <value syntax=\"keyword\">stationery</value>\r\n"
    "        <value syntax=\"keyword\">transparency</value>\r\n"
    "        <value syntax=\"keyword\">labels</value>\r\n"
    "        <value syntax=\"keyword\">envelope</value>\r\n"
    "      </media-type-supported>\r\n"
    "      <input-tray-supported syntax=\"1setOf\">\r\n"
    "        <value syntax=\"keyword\">tray-1</value>\r\n"
    "        <value syntax=\"keyword\">tray-2</value>\r\n"
    "      </input-tray-supported>\r\n"
    "    </media-col-context>\r\n"
    "    <pcl-paper-source-col-supported syntax=\"1setOf\">\r\n"
    "      <value syntax=\"keyword\">paper-source-number</value>\r\n"
    "    </pcl-paper-source-col-supported>\r\n"
    "    <pcl-paper-source-col-context syntax=\"collection\">\r\n"
    "      <paper-source-number-supported syntax=\"1setOf\">\r\n"
    "        <value syntax=\"enum\">tray-1</value>\r\n"
    "        <value syntax=\"enum\">tray-2</value>\r\n"
    "      </paper-source-number-supported>\r\n"
    "    </pcl-paper-source-col-context>\r\n"
    "  </capabilities-attributes>\r\n"
    "</kcap>\r\n";

ByteBuffer DemoColorProfile() {
    // A minimal profile header: size, preferred CMM, version, class, spaces, "acsp".
    ByteBuffer b;
    b.appendDword(0x80000000u);  // size 128 (big-endian in the profile)
    b.appendAscii(CKString(u"KVR "));
    b.appendDword(0x00000402u);
    b.appendAscii(CKString(u"prtrRGB XYZ "));
    b.resize(36, 0);
    b.appendAscii(CKString(u"acsp"));
    b.resize(128, 0);
    return b;
}

}  // namespace

const std::vector<FamilyDemo>& GetFamilyDemos() {
    static const std::vector<FamilyDemo> demos = {
        {u"Kovra Family A", u"Kovra Demo 3030", u"FGQE", ProductData::kValueZandrel},
        {u"Kovra Family B", u"Kovra Demo 6040", u"PTLK", ProductData::kValueWintrell},
        {u"Kovra Family C", u"Kovra Demo 9100", u"SKLB", ProductData::kValueLumtar},
        {u"Kovra Family D", u"Kovra Demo 7055", u"RLQV", ProductData::kValueVonta},
        {u"Kovra Family E", u"Kovra Demo 5050", u"HAKV", ProductData::kValueHalvorine},
    };
    return demos;
}

CKString ProductIdOfModel(const CKString& model) {
    for (const FamilyDemo& demo : GetFamilyDemos())
        if (model.CompareNoCase(CKString(demo.model)) == 0) return CKString(demo.productId);
    return CKString(kProductId);
}

std::vector<CabFileMember> GetDemoNestedCabinetMembers() {
    return {CabFileMember::FromBytes(CKString(u"DM01pdl.xml"), Ansi(kDemoPdl)),
            CabFileMember::FromBytes(CKString(u"Kovra Demo Color.icc"), DemoColorProfile())};
}

std::vector<CabFileMember> GetDemoCabinetMembers(const ByteBuffer& nested) {
    return {CabFileMember::FromBytes(CKString(u"V5.0\\Kovra.map"), Ansi(kDemoMap)),
            CabFileMember::FromBytes(CKString(u"V5.0\\DM01\\DM01options.map"), Ansi(kDemoOptionsMap)),
            CabFileMember::FromBytes(CKString(u"V5.0\\DM01\\DM01cap.xml"), Ansi(kDemoCapabilities)),
            CabFileMember::FromBytes(CKString(u"V5.0\\DM01\\DCPVersion.txt"), Ansi("5.303.24.1")),
            CabFileMember::FromBytes(CKString(u"V5.0\\DM01\\DM01auto.txt"), Ansi(kDemoAutoRules)),
            CabFileMember::FromBytes(CKString(u"V5.0\\DM01\\DM01data.cab"), nested)};
}

void BuildDemoProductCabinet(const CKString& cabinetPath) {
    std::string linux;
    if (!sys::ToLinuxPath(cabinetPath, linux)) KOVRA_THROW(ExceptionInvalidArgument, "");
    const std::string nestedPath = linux + ".nested";
    CCabFileMpt::CreateCabFile(CKString::FromUtf8(nestedPath), GetDemoNestedCabinetMembers());
    ByteBuffer nested;
    SimpleFile(CKString::FromUtf8(nestedPath)).ReadTheFile(nested);
    ::unlink(nestedPath.c_str());
    CCabFileMpt::CreateCabFile(cabinetPath, GetDemoCabinetMembers(nested));
}

bool InstallDemoProductDataForQueue(void* queueHandle, const CKString& model, CKString* error) {
    auto fail = [error](const char16_t* why) {
        if (error) *error = why;
        return false;
    };
    try {
        CKString name;
        if (!Printer::IsValidHandle(queueHandle) || !Printer::GetPrinterName(queueHandle, name))
            return fail(u"not a queue");
        Printer queue;
        if (!queue.CreateAllAccessHandle(name)) return fail(u"the queue can't be opened for administration");
        const PrinterHandle handle = queue.GetPrinterHandle();
        const CKString modelId = model.IsEmpty() ? CKString(kModelName) : model;
        if (!queue.SetPrinterDataString(CKString(u"kProdUID"), ProductIdOfModel(modelId)) ||
            !queue.SetPrinterDataString(CKString(u"kModelId"), modelId))
            return fail(u"the queue's product data can't be written");

        CKString cabinet = sys::GetDriverFile(handle, 27);
        if (cabinet.IsEmpty()) {
            const CKString folder = sys::GetDriverFolder(handle);
            if (folder.IsEmpty()) return fail(u"the queue's driver can't be read");
            cabinet = folder + u"\\q5" + kProductId + u"VL.cab";
        }
        BuildDemoProductCabinet(cabinet);

        ProductData product(handle, CKString(), ProductData::eModelTypeQueueProductId);
        if (!product.UnpackProductCabFile(3, cabinet, CKString()))
            return fail(u"the product cabinet can't be unpacked or its mappings stored");
        ProductData check(handle, CKString(), ProductData::eModelTypeQueueModelId);
        if (!check.IsValidated()) return fail(u"the queue's model is not in the product mappings");
        check.UpdateRegistryWithProductDataValues();
        return true;
    } catch (const KovraException& e) {
        if (error) *error = CKString::FromUtf8(e.what());
        return false;
    }
}

bool InstallDemoProductData(const CKString& queueName, CKString* error) {
    Printer queue;
    if (!queue.CreateHandle(queueName)) {
        if (error) *error = u"queue not found";
        return false;
    }
    return InstallDemoProductDataForQueue(queue.GetPrinterHandle(), CKString(), error);
}

CKString DescribeProductFacts(const CKString& queueName) {
    Printer queue;
    if (!queue.CreateHandle(queueName)) return CKString(u"queue not found\n");
    ProductData product(queue.GetPrinterHandle(), CKString(), ProductData::eModelTypeQueueModelId);
    CKString text;
    text.AppendFormat(u"validated: %s\n", product.IsValidated() ? u"yes" : u"no");
    text.AppendFormat(u"model: %s\n", product.GetModelName().c_str());
    text.AppendFormat(u"product id: %s\n", product.GetPrinterProductUniqueId().c_str());
    text.AppendFormat(u"controller family: %d\n", product.GetControllerFamily(true));
    text.AppendFormat(u"company: %d\n", product.GetCompanyName());
    text.AppendFormat(u"colour: %s\n", product.IsColorCapable() ? u"yes" : u"no");
    text.AppendFormat(u"rated speed: %d\n", product.GetRatedSpeed());
    text.AppendFormat(u"PDL flags: 0x%I64x\n", product.GetSupportedPDLS());
    text.AppendFormat(u"fax: %s\n", product.IsFaxCapable() ? u"yes" : u"no");
    CKString path;
    text.AppendFormat(u"PDL command file: %s\n", product.GetPath(ProductData::eInfoPdl, path) ? path.c_str() : u"-");
    ByteBuffer bytes;
    if (product.GetPDLCommand(CKString(u"JobStart"), CKString(u"On"), ProductData::ePdlPcl, bytes))
        text.AppendFormat(u"PDL command JobStart/On: %s\n", ByteBuffer::ConvertByteBufferToHexBinaryString(bytes).c_str());
    return text;
}

}  // namespace ProductDataDemo
