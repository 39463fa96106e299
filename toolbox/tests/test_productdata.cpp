// Product data: mapping files, records, facts, "KProductData" and binding
// to queues.
#include <chrono>
#include <functional>

#include "gtest/gtest.h"
#include "toolbox/env/ProductData.h"
#include "toolbox/persist/CabCompressedBuffer.h"
#include "toolbox/tests/test_productdata_support.h"

using namespace productdata_test;

namespace {

using Entries = std::vector<std::pair<CKString, CKString>>;

// Drops the result of ParseMapText, so a case whose text ends early is judged by the entries kept
// up to that point and not by success or failure.
Entries Parse(const char* text) {
    Entries out;
    ProductData::ParseMapText(CKString(text), out);
    return out;
}

// A transient object whose records come from one mapping file; model picks
// the record (empty: none).
ProductData FromMapText(const std::string& text, const CKString& model) {
    // RescanningReplacesInsteadOfAppending spells out this same folder and the name test.map to
    // overwrite the file, so a change here has to be made there too.
    const CKString folder(u"C:\\ProgramData\\maps");
    const std::string linux = Linux(folder);
    plat::EnsureDirectory(linux, 0755);
    WriteFile(linux + "/test.map", text);
    ProductData data;
    // The null handle makes the object transient, and this has to come before the scan, which
    // files the records under the key "Transient". No model can be found yet because nothing has
    // been read, so the result is not checked.
    data.Initialize(nullptr, CKString(), ProductData::eModelTypeProductId);
    // EXPECT is used here and below because the ASSERT macros contain a plain return and do not
    // compile in a function that returns a value.
    EXPECT_TRUE(data.UpdateRegistryMappings(folder, false));
    if (!model.IsEmpty()) {
        // The second Initialize does the lookup. It can only succeed after the scan has filled the
        // static tables, and it accepts a short name: "A1" finds the record "Kovra A1".
        EXPECT_TRUE(data.Initialize(nullptr, model, ProductData::eModelTypeModelNameOnly));
    }
    return data;
}

}  // namespace

// ---------------------------------------------------------------- mapping files

TEST(ProductDataMapFile, ParsesTheCasesOfTheFormat) {
    struct Case {
        const char* name;
        const char* text;
        Entries expected;
    };
    // The key of an entry is the whole text after "Model:", object ids and inner spaces included;
    // only the outer spaces go. In the ALL_MODELS case B shares the last block with ALL_MODELS and
    // could receive K2 by both routes, yet K2=x appears once in its data. In the empty-value case
    // A stays listed with empty data, while K2 is never reached.
    const Case cases[] = {
        {"two models share a block",
         "comment; a product line\n"
         "Model: Kovra Alpha 100, 1.3.6.1.4.1.2 , 1.3.6.1.4.1.3\n"
         "Model: Kovra Beta 200\n"
         "CONTROLLERFAMILY: R\nCOLORCAPABLE: color\nFAMPATH: PT04\nPRINTERLANG: pcl6,pscript",
         {{CKString(u"Kovra Alpha 100, 1.3.6.1.4.1.2 , 1.3.6.1.4.1.3"),
           CKString(u"CONTROLLERFAMILY=R;COLORCAPABLE=color;FAMPATH=PT04;PRINTERLANG=pcl6,pscript;")},
          {CKString(u"Kovra Beta 200"),
           CKString(u"CONTROLLERFAMILY=R;COLORCAPABLE=color;FAMPATH=PT04;PRINTERLANG=pcl6,pscript;")}}},
        {"spaces around the colon and CR LF line ends",
         "Model:   M1  \r\n   KEY  :  va lue  \r\n",
         {{CKString(u"M1"), CKString(u"KEY=va lue;")}}},
        {"ALL_MODELS at the end of a block gives its data to every model once",
         "Model: A\nK1: a\nModel: B\nK1: b\nModel: B\nModel: ALL_MODELS\nK2: x\n",
         {{CKString(u"A"), CKString(u"K1=a;K2=x;")}, {CKString(u"B"), CKString(u"K1=b;K2=x;")}}},
        {"a model named in two blocks gets both",
         "Model: A\nK1: a\nModel: A\nK2: b\n",
         {{CKString(u"A"), CKString(u"K1=a;K2=b;")}}},
        {"a line without a colon ends the file; earlier blocks stay",
         "Model: A\nK1: a\nModel: B\nK1: b\nbroken line\nK2: c\nModel: C\nK1: c\n",
         {{CKString(u"A"), CKString(u"K1=a;")}, {CKString(u"B"), CKString(u"K1=b;")}}},
        {"an empty value is an invalid entry: parsing ends there",
         "Model: A\nK1:\nK2: b\n",
         {{CKString(u"A"), CKString()}}},
        {"models are listed in sorted order within a file",
         "Model: Zeta\nK: z\nModel: Alpha\nK: a\n",
         {{CKString(u"Alpha"), CKString(u"K=a;")}, {CKString(u"Zeta"), CKString(u"K=z;")}}},
        {"the last line is taken even when it is a comment",
         "Model: A\nK: a\n\ncomment; trailing",
         {{CKString(u"A"), CKString(u"K=a;")}}},
        {"an empty file", "", {}},
    };
    for (const Case& c : cases) {
        // Adds the case name to a failure message; without it a failed comparison in this loop
        // would not say which text was parsed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.text), c.expected);
    }
}

TEST(ProductDataMapFile, AllModelsBlocksApplyOnceAndTheOutputIsBounded) {
    // Several ALL_MODELS lines in one block add its data once.
    EXPECT_EQ(Parse("Model: A\nK1: a\nModel: ALL_MODELS\nModel: ALL_MODELS\nModel: ALL_MODELS\nK2: x\n"),
              (Entries{{CKString(u"A"), CKString(u"K1=a;K2=x;")}}));
    // 19,999 models, then one block for all of them with a 30,000-character
    // value: about 600 M characters if every entry took it; refused at the
    // bound instead, at once.
    std::string hostile;
    // The "K: v" line closes each model's block, so the next Model line opens a new one. The final
    // ALL_MODELS block therefore reaches back over 19,999 finished entries and does not just
    // extend one shared block.
    for (int i = 0; i < 19999; ++i) hostile += "Model: M" + std::to_string(i) + "\nK: v\n";
    hostile += "Model: ALL_MODELS\nBIG: " + std::string(30000, 'x') + "\n";
    // Starts with a stale entry so that the last check proves a refused parse empties the output,
    // not merely that it added nothing.
    Entries out{{CKString(u"stale"), CKString(u"")}};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ProductData::ParseMapText(CKString::FromUtf8(hostile), out));
    // A generous limit that catches a parser which builds the huge output first and refuses it
    // afterwards, without failing on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(out.empty());
}

TEST(ProductDataMapFile, BinaryGarbageGivesNoEntriesAndNoCrash) {
    std::string garbage;
    // 131 is odd, so multiplying by it modulo 256 runs through all 256 byte values before
    // repeating; 5,000 bytes hold each value at least 19 times, line feeds, colons and zeros among
    // them.
    for (int i = 0; i < 5000; ++i) garbage.push_back(char((i * 131) & 0xFF));
    Entries out;
    // The length is passed explicitly because the first byte is already zero (0 * 131); text read
    // up to a terminator would be empty and test nothing.
    ProductData::ParseMapText(CKString(garbage.data(), int(garbage.size())), out);
    // One entry is tolerated, since the random-looking bytes may form something the parser
    // accepts; the point is that it returns and does not pile up entries.
    EXPECT_TRUE(out.size() <= 1u);
}

TEST(ProductDataMappingData, LookupsMatchingAndSplitting) {
    const MappingData record(CKString(u"Kovra Alpha  100, 1.3.6.1.4.1.2 ,1.3.9"),
                             CKString(u"CONTROLLERFAMILY_ALT=N;CONTROLLERFAMILY=R;LAST=x"));
    // The model is the text before the first comma, and its double space is kept. Object ids, in
    // contrast, lose the spaces around them, as the next check shows.
    EXPECT_EQ(record.GetModel(), CKString(u"Kovra Alpha  100"));
    // The stale element shows that GetSysObjectIds replaces the list it is given instead of
    // appending to it.
    std::vector<CKString> ids{CKString(u"stale")};
    record.GetSysObjectIds(ids);
    EXPECT_EQ(ids, (std::vector<CKString>{CKString(u"1.3.6.1.4.1.2"), CKString(u"1.3.9")}));
    // The key is found as a substring: the alternative written first wins.
    EXPECT_EQ(record.GetData(CKString(u"CONTROLLERFAMILY")), CKString(u"N"));
    // The last pair has no closing semicolon, so a value must also be able to end with the text.
    EXPECT_EQ(record.GetData(CKString(u"LAST")), CKString(u"x"));
    EXPECT_EQ(record.GetData(CKString(u"MISSING")), CKString());

    // The expected results are those of removing "Kovra " with its single space from the query,
    // wherever it stands, and then comparing exactly and with case. "Tuvrel Kovra 8244" becomes
    // "Tuvrel 8244" and matches; "Kovra  Tuvrel 8244" keeps its second space in front and does
    // not.
    struct ModelCase {
        const char16_t* query;
        bool matches;
    };
    const MappingData plain(CKString(u"Tuvrel 8244"), CKString());
    for (const ModelCase& c : {ModelCase{u"Tuvrel 8244", true}, ModelCase{u"Kovra Tuvrel 8244", true},
                               ModelCase{u"Kovra  Tuvrel 8244", false}, ModelCase{u"tuvrel 8244", false},
                               ModelCase{u"Tuvrel 8244 Plus", false}, ModelCase{u"Tuvrel Kovra 8244", true},
                               ModelCase{u"Tuvrel 8244 ", false}, ModelCase{u"Tuvrel", false}, ModelCase{u"", false}}) {
        SCOPED_TRACE(CKString(c.query).ToUtf8());
        EXPECT_EQ(plain.MatchesModel(CKString(c.query)), c.matches);
    }
    // An id matches itself and whatever lies below it, in whole dotted parts. For the record's
    // 1.3.6.1.4.1.2, the longer ...1.2.7 is a child and matches, while ...1.27 merely begins with
    // the same characters. The id must also stand at the start, so a leading "9." fails, and an
    // empty id matches nothing.
    struct OidCase {
        const char16_t* oid;
        bool matches;
    };
    const MappingData withIds(CKString(u"M, 1.3.6.1.4.1.2"), CKString());
    for (const OidCase& c : {OidCase{u"1.3.6.1.4.1.2", true}, OidCase{u"1.3.6.1.4.1.2.7", true},
                             OidCase{u"1.3.6.1.4.1.27", false}, OidCase{u"9.1.3.6.1.4.1.2", false},
                             OidCase{u"", false}}) {
        SCOPED_TRACE(CKString(c.oid).ToUtf8());
        EXPECT_EQ(withIds.MatchesSysObjectId(CKString(c.oid)), c.matches);
    }
}

// ---------------------------------------------------------------- facts

TEST(ProductDataFacts, AnswersFromTheRecord) {
    // Not used by name in this test; it is declared first so that its constructor runs before any
    // product data is touched and its destructor after all of it is gone.
    ProductDataRoot root;
    struct Case {
        const char* name;
        const char* data;  // data lines of the one model "M"
        std::function<void(ProductData&)> check;
    };
    // Families are tried in steps: a known code is translated, an unknown one (Q) gives way to
    // CONTROLLERFAMILY_ALT, and without that the default kValueHalvorine is used. Only a record
    // with no family key at all gives kValueUnspecified. An unknown company code such as ZZ
    // likewise becomes the default company. In the PDL case five languages are listed and 0x7C0
    // has five bits set.
    const Case cases[] = {
        {"controller family and its fallbacks", "CONTROLLERFAMILY: J\n",
         [](ProductData& p) { EXPECT_EQ(p.GetControllerFamily(true), ProductData::kValueVonta); }},
        {"unknown family without alternative", "CONTROLLERFAMILY: Q\n",
         [](ProductData& p) { EXPECT_EQ(p.GetControllerFamily(true), ProductData::kValueHalvorine); }},
        {"unknown family with an alternative", "CONTROLLERFAMILY: Q\nCONTROLLERFAMILY_ALT: O\n",
         [](ProductData& p) { EXPECT_EQ(p.GetControllerFamily(true), ProductData::kValueLumtar); }},
        {"alternative written first is found for the main key", "CONTROLLERFAMILY_ALT: N\nCONTROLLERFAMILY: R\n",
         [](ProductData& p) { EXPECT_EQ(p.GetControllerFamily(true), ProductData::kValueWintrell); }},
        {"no family", "COLORCAPABLE: Color\n",
         [](ProductData& p) {
             // This record holds nothing but COLORCAPABLE, so the checks below fix the answers for
             // absent keys: numbers are 0, device fonts and smart USB printing count as supported,
             // fax and KCPT do not.
             EXPECT_EQ(p.GetControllerFamily(true), ProductData::kValueUnspecified);
             EXPECT_TRUE(p.IsColorCapable());
             EXPECT_EQ(p.GetCompanyName(), ProductData::kValueUnspecified);
             EXPECT_EQ(p.GetRatedSpeed(), 0);
             EXPECT_EQ(p.GetPlatformVersion(), 0.0);
             EXPECT_TRUE(p.SupportsDeviceFonts());
             EXPECT_TRUE(p.SupportsSmartUsbPrinting());
             EXPECT_FALSE(p.IsFaxCapable());
             EXPECT_FALSE(p.IsKCPTSupported());
             // Even a minimum of 0.0 is refused when KCPT_SUPPORT is absent, so this is not a bare
             // comparison of levels, which 0.0 would pass.
             EXPECT_FALSE(p.IsAcceptableMinimumKCPTLevel(0.0));
         }},
        {"companies", "COMPANYNAME: ZZ\n",
         [](ProductData& p) { EXPECT_EQ(p.GetCompanyName(), ProductData::kValueCompanyKovra); }},
        {"company code", "COMPANYNAME: OV\n",
         [](ProductData& p) { EXPECT_EQ(p.GetCompanyName(), ProductData::kValueCompanyOlvo); }},
        {"numbers", "RATEDSPEED: 45ppm\nPLATFORMVERSION: 3.25\nKCPT_SUPPORT: 1.5\n",
         [](ProductData& p) {
             // Only the leading digits count; the unit in "45ppm" is ignored.
             EXPECT_EQ(p.GetRatedSpeed(), 45);
             EXPECT_DOUBLE_EQ(p.GetPlatformVersion(), 3.25);
             EXPECT_TRUE(p.IsKCPTSupported());
             // The minimum is inclusive: a record with 1.5 satisfies 1.5 and fails 1.6.
             EXPECT_TRUE(p.IsAcceptableMinimumKCPTLevel(1.5));
             EXPECT_FALSE(p.IsAcceptableMinimumKCPTLevel(1.6));
             // The key ALLOWMEDIATYPEINTRAYS is absent here and the answer is still yes; the last
             // case of the table shows that "No" switches it off.
             EXPECT_TRUE(p.IsMediaTypeInTraysAllowed());
         }},
        {"PDL flags", "PRINTERLANG: PCL6,PCL5,KRaster,PScript,XPS\n",
         [](ProductData& p) { EXPECT_EQ(p.GetSupportedPDLS(), 0x7C0u); }},
        {"yes flags", "DEVICEFONTS: no\nLANFAX: Yes\nSMARTUSB: y\nCLOUDPRINTING: nope\nSEFPRODUCT: yes\n",
         [](ProductData& p) {
             // Device fonts are on when the key is missing, so it takes an explicit "no" to reach
             // false. "nope" does not switch cloud printing on, and LANFAX accepts "Yes" as well
             // as the "yes" used in the next case.
             EXPECT_FALSE(p.SupportsDeviceFonts());
             EXPECT_TRUE(p.IsFaxCapable());
             EXPECT_TRUE(p.SupportsSmartUsbPrinting());
             EXPECT_FALSE(p.SupportsCloudPrinting());
             EXPECT_FALSE(p.IsSEFOnlyProduct());  // "YES" exactly
         }},
        {"accounting prompts", "LANFAX: yes\nCOLORCAPABLE: color\nACCOUNTINGPROMPTS: Color,FAX,ksa\n",
         [](ProductData& p) {
             // The words of the list are compared without regard to case: "FAX" and "ksa" both
             // count. The record also declares fax and colour support, so the device itself gives
             // no reason to refuse either prompt.
             EXPECT_TRUE(p.IsFaxAccountingPromptAllowed());
             EXPECT_TRUE(p.IsColorAccountingPromptAllowed());
             EXPECT_TRUE(p.IsKSACode9Allowed());
             EXPECT_FALSE(p.IsKNACode9Allowed());
             // One of the two code 9 prompts is enough: ksa is listed, kna is not. In the next
             // case "none" in the list overrules the ksa beside it.
             EXPECT_TRUE(p.IsAnyCode9Allowed());
         }},
        {"accounting prompts switched off", "ACCOUNTINGPROMPTS: none,ksa\n",
         [](ProductData& p) { EXPECT_FALSE(p.IsKSACode9Allowed()); }},
        {"colour change on documents", "COLORCAPABLE: Monochrome\nALLOWCOLORCHANGEONDOC: yes\n",
         [](ProductData& p) { EXPECT_FALSE(p.AllowColorChangeOnDoc()); }},
        {"colour change by family", "CONTROLLERFAMILY: J\n",
         [](ProductData& p) { EXPECT_FALSE(p.AllowColorChangeOnDoc()); }},
        {"colour change allowed", "CONTROLLERFAMILY: R\nALLOWCOLORCHANGEONDOC: Yes\n",
         [](ProductData& p) { EXPECT_TRUE(p.AllowColorChangeOnDoc()); }},
        {"custom halftoning", "PRINTERLANG: pcl5\nCUSTOMHALFTONING: monochrome\n",
         [](ProductData& p) { EXPECT_TRUE(p.DoesDriverSupportPCL5CustomHalftoning()); }},
        {"custom halftoning needs pcl5", "PRINTERLANG: pcl6\nCUSTOMHALFTONING: yes\n",
         [](ProductData& p) { EXPECT_FALSE(p.DoesDriverSupportPCL5CustomHalftoning()); }},
        {"media type in trays", "ALLOWMEDIATYPEINTRAYS: No\n",
         [](ProductData& p) { EXPECT_FALSE(p.IsMediaTypeInTraysAllowed()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mapping tables are static and outlive each ProductData. Every case uses the same
        // model name "M", so records left from the case before could answer in place of the new
        // ones.
        ProductData::ResetProcessTablesForTests();
        ProductData p = FromMapText(std::string("Model: M\n") + c.data, CKString(u"M"));
        c.check(p);
    }
    // These names are matched without regard to case as well, and text that is not recognised
    // gives eKcptOther instead of an error.
    EXPECT_EQ(ProductData::GetPrintKcptAttributesType(CKString(u"Covers-Inserts-Exceptions")),
              ProductData::eKcptCoversInsertsExceptions);
    EXPECT_EQ(ProductData::GetPrintKcptAttributesType(CKString(u"full-support")), ProductData::eKcptFullSupport);
    EXPECT_EQ(ProductData::GetPrintKcptAttributesType(CKString(u"other")), ProductData::eKcptOther);
}

TEST(ProductDataFacts, InfoTypesPathsAndModelQueries) {
    ProductDataRoot root;
    // Three models that differ on purpose: A1 has every key used below, B2 has another family,
    // colour mode and language, and Orbital 5 has neither a family nor an object id.
    ProductData p = FromMapText(
        "Model: Kovra A1, 1.3.6.1.4.1.9.1\nCONTROLLERFAMILY: R\nCOLORCAPABLE: color\nPRINTERLANG: pcl6\n"
        "FAMPATH: PA01\nKCAP: PA01\\cap.xml\nUSB_PRODUCT_ID: 77\n"
        "Model: Kovra B2, 1.3.6.1.4.1.9.2\nCONTROLLERFAMILY: N\nCOLORCAPABLE: mono\nPRINTERLANG: pscript\n"
        "Model: Kovra Orbital 5\nPRINTERLANG: pcl6\n",
        CKString(u"A1"));
    CKString out(u"unchanged");
    EXPECT_TRUE(p.GetInfo(ProductData::eInfoModel, out));
    EXPECT_EQ(out, CKString(u"Kovra A1"));
    EXPECT_TRUE(p.GetInfo(ProductData::eInfoControllerFamily, out));
    EXPECT_EQ(out, CKString(u"R"));
    // The record has no toner type, and a missing value is reported as false, not as success with
    // empty text.
    EXPECT_FALSE(p.GetInfo(ProductData::eInfoTonerType, out));
    // The earlier calls have written to out, so it is set again; otherwise the check that a
    // refused type leaves it alone would prove nothing.
    out = CKString(u"unchanged");
    EXPECT_FALSE(p.GetInfo(ProductData::eInfoAuto, out));  // a path type
    EXPECT_EQ(out, CKString(u"unchanged"));
    // The unique id is the value of FAMPATH.
    EXPECT_EQ(p.GetPrinterProductUniqueId(), CKString(u"PA01"));

    // A transient object's paths lie below the transient folder + "V5.0".
    EXPECT_TRUE(p.GetPath(ProductData::eInfoKcap, out));
    EXPECT_EQ(out, CKString(u"V5.0\\PA01\\cap.xml"));
    // The record has no halftones entry, so no path is put together from the folder alone.
    EXPECT_FALSE(p.GetPath(ProductData::eInfoHalftones, out));

    // The id asked for is a child of B2's ...9.2, so the whole-part matching of MatchesSysObjectId
    // applies here too.
    EXPECT_EQ(p.GetModelFromSysObjectId(CKString(u"1.3.6.1.4.1.9.2.5")), CKString(u"Kovra B2"));
    EXPECT_EQ(p.GetModelFromSysObjectId(CKString(u"nodots")), CKString());
    EXPECT_EQ(p.GetPrinterControllerFromSysObjectId(CKString(u"1.3.6.1.4.1.9.2")), ProductData::kValueWintrell);
    EXPECT_EQ(p.GetPrinterColorModeSupportedFromModel(CKString(u"B2")), ProductData::kValueMonochromeGrayscale);
    EXPECT_EQ(p.GetPrinterColorModeSupportedFromModel(CKString(u"Kovra A1")), ProductData::kValueColor);
    EXPECT_EQ(p.GetPrinterPDLsSupportedFromModel(CKString(u"B2")), ProductData::kPdlPostScript);
    EXPECT_EQ(p.GetPrinterControllerFromModel(CKString(u"nothing")), ProductData::kValueUnspecified);
    // A record without any family key counts as the default family here.
    EXPECT_EQ(p.GetPrinterControllerFromModel(CKString(u"Orbital 5")), ProductData::kValueHalvorine);
    // The short name "A1" finds "Kovra A1" and only the ids come back, without the model text. A
    // query of blanks is refused and does not match every record.
    std::vector<CKString> ids;
    EXPECT_TRUE(p.GetSysObjectIdsFromModel(CKString(u"A1"), ids));
    EXPECT_EQ(ids, std::vector<CKString>{CKString(u"1.3.6.1.4.1.9.1")});
    EXPECT_FALSE(p.GetSysObjectIdsFromModel(CKString(u"  "), ids));
    std::vector<CKString> models;
    // Family code R stands for kValueZandrel, which only A1 carries. Asking for kValueUnspecified
    // finds nothing, although Orbital 5 has no family key, because such a record counts as the
    // default family.
    EXPECT_TRUE(p.GetSupportedModelsFromController(ProductData::kValueZandrel, models));
    EXPECT_EQ(models, std::vector<CKString>{CKString(u"Kovra A1")});
    EXPECT_FALSE(p.GetSupportedModelsFromController(ProductData::kValueUnspecified, models));
    // The name put in beforehand must be gone afterwards. B2 drops out because it lists only
    // pscript. Orbital 5 is left out although its record lists pcl6, so the language is not the
    // only condition.
    std::set<CKString> installed{CKString(u"Pocket Transit 1")};
    p.EnumerateInstalledDriverModels(installed, ProductData::kPdlPcl6);
    EXPECT_EQ(installed, std::set<CKString>{CKString(u"Kovra A1")});

    // The objects below never scan a folder. They find their records in the static tables that
    // FromMapText filled, which is why they must stay after the creation of p.
    ProductData usb;
    EXPECT_TRUE(usb.Initialize(nullptr, CKString(u"77"), ProductData::eModelTypeUsbProductId));
    EXPECT_EQ(usb.GetModelName(), CKString(u"Kovra A1"));
    ProductData byOid;
    EXPECT_TRUE(byOid.Initialize(nullptr, CKString(u"1.3.6.1.4.1.9.2.1"), ProductData::eModelTypeSysObjectIdOnly));
    EXPECT_EQ(byOid.GetModelName(), CKString(u"Kovra B2"));
    // The fourth argument is a second model text, used when the first finds no record; PA01 shows
    // that the record of Kovra A1 was taken.
    ProductData alternative;
    EXPECT_TRUE(alternative.Initialize(nullptr, CKString(u"no such"), ProductData::eModelTypeModelName,
                                       CKString(u"Kovra A1")));
    EXPECT_EQ(alternative.GetPrinterProductUniqueId(), CKString(u"PA01"));
    ProductData none;
    // An empty model text and a type without a lookup both return false, and a failed Initialize
    // can be followed by another on the same object.
    EXPECT_FALSE(none.Initialize(nullptr, CKString(), ProductData::eModelTypeModelNameOnly));
    EXPECT_FALSE(none.Initialize(nullptr, CKString(u"x"), ProductData::eModelTypeUnused3));
}

TEST(ProductDataMapFile, RescanningReplacesInsteadOfAppending) {
    ProductDataRoot root;
    ProductData p = FromMapText("Model: A\nK: 1\nModel: B\nK: 2\n", CKString());
    // Scans the unchanged folder a second time. Two records must remain; four would mean that the
    // scan appended to the list.
    EXPECT_TRUE(p.UpdateRegistryMappings(CKString(u"C:\\ProgramData\\maps"), false));
    ASSERT_EQ(ProductData::m_oProductMappings[CKString(u"Transient")].size(), 2u);
    // A changed file replaces the records and the table's entries.
    WriteFile(Linux(CKString(u"C:\\ProgramData\\maps")) + "/test.map", "Model: A\nK: 3\n");
    EXPECT_TRUE(p.UpdateRegistryMappings(CKString(u"C:\\ProgramData\\maps"), false));
    const auto& list = ProductData::m_oProductMappings[CKString(u"Transient")];
    // ASSERT, because list[0] below must not be read from an empty list. One record also proves
    // that B, no longer in the file, was removed.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].GetMapData(), CKString(u"K=3;"));
    // Two tables are kept in step: m_oProductMappings holds record lists by owner, here
    // "Transient", and m_productMappings holds the data text by model.
    EXPECT_EQ(ProductData::m_productMappings[CKString(u"A")], CKString(u"K=3;"));
    // Subfolders are scanned and listed in the DCP map; the first file naming a model wins.
    const std::string sub = Linux(CKString(u"C:\\ProgramData\\maps")) + "/zz";
    plat::EnsureDirectory(sub, 0755);
    WriteFile(sub + "/other.map", "Model: A\nK: 9\nModel: C\nK: 4\n");
    EXPECT_TRUE(p.UpdateRegistryMappings(CKString(u"C:\\ProgramData\\maps"), false));
    // A from test.map and C from zz/other.map make two; the second A adds no record, and its K=9
    // does not replace K=3 in the table by model.
    EXPECT_EQ(ProductData::m_oProductMappings[CKString(u"Transient")].size(), 2u);
    EXPECT_EQ(ProductData::m_productMappings[CKString(u"A")], CKString(u"K=3;"));
    EXPECT_EQ(p.GetDCPMap().count(CKString(u"zz")), 1u);
}

// ---------------------------------------------------------------- "KProductData"

TEST(ProductDataStoredMappings, GoldenBytesAndRoundTrip) {
    const std::map<CKString, CKString> table{{CKString(u"A,1.2"), CKString(u"K=v;")}};
    ByteBuffer bytes;
    ASSERT_TRUE(ProductData::SerializeMappings(table, bytes));
    // The layout is a 32-bit little-endian count, then for each entry the key and the value, each
    // with a 16-bit length in bytes before its UTF-16 text and no terminator. "A,1.2" has 5
    // characters, hence 10; "K=v;" has 4, hence 8. Stored values depend on this layout, so a
    // change here breaks reading them.
    const std::vector<uint8_t> golden{1, 0, 0, 0,  10, 0, 'A', 0, ',', 0, '1', 0, '.', 0, '2', 0,
                                      8, 0, 'K', 0, '=', 0, 'v', 0, ';', 0};
    EXPECT_EQ(bytes.bytes(), golden);
    std::vector<std::pair<CKString, CKString>> back;
    ASSERT_TRUE(ProductData::DeserializeMappings(bytes, back));
    // Stops the test before back[0] if the list came back empty.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].first, CKString(u"A,1.2"));
    EXPECT_EQ(back[0].second, CKString(u"K=v;"));

    // A text longer than the 16-bit length can say is refused, not cut.
    const std::map<CKString, CKString> tooLong{{CKString(u"A"), CKString(u'x', 40000)}};
    // 40,000 characters take 80,000 bytes, more than the 65,535 a 16-bit length can hold; the
    // limit counts bytes, so it is reached at half as many characters.
    EXPECT_FALSE(ProductData::SerializeMappings(tooLong, bytes));
}

TEST(ProductDataStoredMappings, DamagedBytesAreRejected) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each row breaks one rule. The large count claims 2,147,483,647 entries with four bytes left.
    // In the odd-length row the sizes add up exactly: count 1, a one-byte key, a zero-length
    // value, so only the check for whole UTF-16 units can refuse it. The last row is a valid empty
    // pair followed by one byte too many.
    const Case cases[] = {
        {"empty", {}},
        {"count only partly there", {1, 0}},
        {"count larger than the bytes", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}},
        {"length past the end", {1, 0, 0, 0, 20, 0, 'A', 0}},
        {"odd byte length", {1, 0, 0, 0, 1, 0, 'A', 0, 0}},
        {"bytes after the last entry", {1, 0, 0, 0, 0, 0, 0, 0, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts filled, so the test also shows that a rejected value leaves no old
        // pair behind for a caller to mistake for data.
        std::vector<std::pair<CKString, CKString>> out{{CKString(u"x"), CKString(u"y")}};
        EXPECT_FALSE(ProductData::DeserializeMappings(ByteBuffer(c.bytes), out));
        EXPECT_TRUE(out.empty());
    }
}

// ---------------------------------------------------------------- binding to a queue

TEST(ProductDataQueue, InitializeByModelTypeFromStoredMappings) {
    ProductDataRoot root;
    root.InstallDriver();
    // This queue has the product id DM01 and the model Kovra Demo 20, the values the cases below
    // fall back to; the second queue has neither.
    plat::PrinterHandle queue = root.AddQueue(u"Office", u"DM01", u"Kovra Demo 20");
    plat::PrinterHandle bare = root.AddQueue(u"Bare", u"", u"");

    // The queue's stored mappings, as the spooler wrote them.
    const std::map<CKString, CKString> table{
        {CKString(u"Kovra Demo 20, 1.3.6.1.4.1.5.20"), CKString(u"FAMPATH=DM01;CONTROLLERFAMILY=J;USB_PRODUCT_ID=20;")},
        {CKString(u"Kovra Demo 30"), CKString(u"FAMPATH=DM03;CONTROLLERFAMILY=R;")}};
    // The value is stored in two layers: the table is serialized first and the bytes are then
    // compressed. Reading has to undo them in the opposite order.
    ByteBuffer raw, compressed;
    ASSERT_TRUE(ProductData::SerializeMappings(table, raw));
    CabCompressedBuffer::CompressBuffer(raw.data(), raw.size(), compressed);
    ASSERT_EQ(plat::SetPrinterData(queue, u"KProductData", plat::REG_BINARY, compressed.data(), compressed.getDword()),
              0u);
    // The product folder exists, so the stored value is read without unpacking.
    ProductData folderProbe(queue, CKString(), ProductData::eModelTypeQueueProductId);
    // The folder name is derived from the queue, so a probe object is needed to learn the path
    // before the directory can be created. This must happen before the cases run.
    ASSERT_TRUE(plat::EnsureDirectory(Linux(folderProbe.GetPublicDCPFolderPath(true)), 0755));

    // validated is the result of Initialize; productId and model are what the object holds
    // afterwards, which may be filled in even when the result is false.
    struct Case {
        ProductData::_ModelType type;
        const char16_t* text;
        bool validated;
        const char16_t* productId;
        const char16_t* model;
    };
    // eModelTypeModelName falls back to the queue's own model when the text is unknown, whereas
    // eModelTypeModelNameOnly gives up with both fields empty. A product id is taken as given:
    // ZZ99 succeeds without a record and so has no model name. eModelTypeQueueProductId returns
    // false yet still sets DM01. The id ...5.21 is a sibling of the stored ...5.20, not a child,
    // so it finds nothing.
    const Case cases[] = {
        {ProductData::eModelTypeProductId, u"ZZ99", true, u"ZZ99", u""},
        {ProductData::eModelTypeModelName, u"Demo 30", true, u"DM03", u"Kovra Demo 30"},
        {ProductData::eModelTypeModelName, u"unknown", true, u"DM01", u"Kovra Demo 20"},  // the queue's model id
        {ProductData::eModelTypeSysObjectId, u"1.3.6.1.4.1.5.20.1", true, u"DM01", u"Kovra Demo 20"},
        {ProductData::eModelTypeQueueModelId, u"", true, u"DM01", u"Kovra Demo 20"},
        {ProductData::eModelTypeQueueProductId, u"", false, u"DM01", u""},
        {ProductData::eModelTypeModelNameOnly, u"unknown", false, u"", u""},
        {ProductData::eModelTypeSysObjectIdOnly, u"1.3.6.1.4.1.5.21", false, u"", u""},
        {ProductData::eModelTypeUsbProductId, u"20", true, u"DM01", u"Kovra Demo 20"},
        {ProductData::eModelTypeUnused3, u"x", false, u"", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        ProductData p;
        EXPECT_EQ(p.Initialize(queue, CKString(c.text), c.type), c.validated);
        // Holds for the failing cases too: the object counts as initialized once it is bound to
        // the queue, whether or not a model was found.
        EXPECT_TRUE(p.IsInitialized());
        EXPECT_FALSE(p.IsTransient());
        EXPECT_EQ(p.GetPrinterProductUniqueId(), CKString(c.productId));
        EXPECT_EQ(p.GetModelName(), CKString(c.model));
        // The folder follows the queue's own product id, not the model just chosen: it contains
        // DM01 even in the cases that select ZZ99 or DM03.
        EXPECT_EQ(p.GetProductFolderName(), CKString(u"q5DM01VL"));
    }

    ProductData p(queue, CKString(), ProductData::eModelTypeQueueModelId);
    EXPECT_EQ(p.GetPrinterName(), CKString(u"Office"));
    EXPECT_TRUE(p.GetIsPrinterLocal());
    EXPECT_EQ(p.GetControllerFamily(true), ProductData::kValueVonta);
    const CKString pub = p.GetPublicDCPFolderPath(true);
    EXPECT_EQ(pub, CKString(std::u16string_view(VersionFolder())) + u"\\Kovra\\Product Data\\Public\\DCPs\\q5DM01VL\\V5.0");
    // The model's folder is the public folder plus the value of FAMPATH, here DM01.
    EXPECT_EQ(p.GetPrinterModelProductDataFolder(), pub + u"\\DM01");
    ProductData copy(p);
    EXPECT_EQ(copy.GetModelName(), CKString(u"Kovra Demo 20"));
    // A plain copy shares the handle of its source, in contrast to the CopyFromAnother call below,
    // which ends up with a different handle to the same queue.
    EXPECT_EQ(copy.GetAssociatedPrinterHandle(), queue);
    ProductData reopened;
    reopened.CopyFromAnother(p, true, true);
    EXPECT_NE(reopened.GetAssociatedPrinterHandle(), queue);
    EXPECT_EQ(reopened.GetPrinterName(), CKString(u"Office"));

    // A queue without "kProdUID": false, no product folder, so no paths.
    ProductData noId;
    // The model name is one that has a record on the other queue; it does not help here, because
    // this queue has no product id to start from.
    EXPECT_FALSE(noId.Initialize(bare, CKString(u"Kovra Demo 20"), ProductData::eModelTypeModelName));
    EXPECT_EQ(noId.GetProductFolderName(), CKString());
    CKString out;
    EXPECT_FALSE(noId.GetPath(ProductData::eInfoKcap, out));
    plat::ClosePrinter(queue);
    plat::ClosePrinter(bare);
}

TEST(ProductDataQueue, DamagedStoredValueAndDeadHandlesFailQuietly) {
    ProductDataRoot root;
    root.InstallDriver();
    plat::PrinterHandle queue = root.AddQueue(u"Damaged");
    // Sixteen bytes that do not begin with the "MSCF" signature of a cabinet, so decompression has
    // to fail before any table can be read.
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(plat::SetPrinterData(queue, u"KProductData", plat::REG_BINARY, junk, sizeof junk), 0u);
    ProductData probe(queue, CKString(), ProductData::eModelTypeQueueProductId);
    // As in the test above, the folder must exist so that the lookup goes to the stored value,
    // which is the damaged part under test.
    ASSERT_TRUE(plat::EnsureDirectory(Linux(probe.GetPublicDCPFolderPath(true)), 0755));
    ProductData p;
    EXPECT_FALSE(p.Initialize(queue, CKString(u"Kovra Demo 4020"), ProductData::eModelTypeModelNameOnly));
    // The failed lookup leaves no record behind, so the facts give their answer for missing data.
    EXPECT_EQ(p.GetControllerFamily(true), ProductData::kValueUnspecified);

    // A handle the spooler never gave is transient; one of a deleted queue fails.
    ProductData invalid;
    EXPECT_FALSE(invalid.Initialize(reinterpret_cast<void*>(intptr_t(0x1234)), CKString(u"x"),
                                    ProductData::eModelTypeModelNameOnly));
    EXPECT_TRUE(invalid.IsTransient());
    EXPECT_FALSE(invalid.UnpackProductCabFile(0));
    // The queue is deleted while its handle is still open, which is the state the next two calls
    // need.
    ASSERT_EQ(plat::DeletePrinter(queue), 0u);
    ProductData deleted;
    EXPECT_FALSE(deleted.Initialize(queue, CKString(u"x"), ProductData::eModelTypeModelName));
    EXPECT_FALSE(deleted.UnpackProductCabFile(0));
    // Deleting the queue did not close the handle, so it is still released here.
    plat::ClosePrinter(queue);
}
