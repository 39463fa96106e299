/*
 * Holds the demo product's constraint rules as one fixed XML text and writes them to, or finds
 * them at, the place where the product's data expects them. Installing and finding both resolve
 * the location through ProductRulesPath, so they agree on the file as long as the product's
 * mappings stay the same. A Windows path is worked out first and then mapped to a Linux file.
 * Failures come back as false or an empty string, and a KovraException from the product lookup
 * goes no further.
 */
#include "host/DemoRules.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "platform/paths/Paths.h"
#include "platform/win/Text.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ProductData.h"

namespace host {

namespace {

// The text starts right after the opening parenthesis because an XML declaration must be the very
// first thing in a document. A rule applies its "then" part when its "if" part holds: with a paper
// other than iso-a4 and na-letter, the second rule bars labels as the media type. That rule reads
// the size from the effective collection but limits the type in the job's media-col.
const std::string kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- The demo product's constraint rules. -->
<inter-attribute-relationships version="1.0">
  <!-- Transparencies take one side only. -->
  <inter-attribute-relationship relationship-type="restriction">
    <if>
      <attribute attribute-name="media-type"><context>media-col</context></attribute>
      <operation test-value="equal-to"><value syntax="keyword">transparency</value></operation>
    </if>
    <then>
      <attribute attribute-name="sides"/>
      <operation test-value="equal-to"><value syntax="keyword">one-sided</value></operation>
    </then>
    <relationship-options capability-removal="prevent"/>
  </inter-attribute-relationship>
  <!-- Label sheets come in A4 and Letter: other paper takes no labels. -->
  <inter-attribute-relationship relationship-type="restriction">
    <if>
      <attribute attribute-name="kdrv-media-size-option"><context>kdrv-effective-col/media-col</context></attribute>
      <operation test-value="not-equal-to">
        <value syntax="keyword">iso-a4</value>
        <value syntax="keyword">na-letter</value>
      </operation>
    </if>
    <then>
      <attribute attribute-name="media-type"><context>media-col</context></attribute>
      <operation test-value="not-equal-to"><value syntax="keyword">labels</value></operation>
    </then>
    <relationship-options capability-removal="prevent"/>
  </inter-attribute-relationship>
  <!-- Envelopes print on one side: the sides control is hidden. -->
  <inter-attribute-relationship relationship-type="ui-state-restriction">
    <if>
      <attribute attribute-name="media-type"><context>media-col</context></attribute>
      <operation test-value="equal-to"><value syntax="keyword">envelope</value></operation>
    </if>
    <then>
      <attribute attribute-name="sides"/>
      <operation test-ui-state="restricted"><ui-state>hide-controls</ui-state></operation>
    </then>
  </inter-attribute-relationship>
  <!-- Transparencies are best in colour; the user may still choose grey. -->
  <inter-attribute-relationship relationship-type="preference">
    <if>
      <attribute attribute-name="media-type"><context>media-col</context></attribute>
      <operation test-value="equal-to"><value syntax="keyword">transparency</value></operation>
    </if>
    <then>
      <attribute attribute-name="color-effects-type"/>
      <operation test-value="equal-to"><value syntax="keyword">color</value></operation>
    </then>
  </inter-attribute-relationship>
</inter-attribute-relationships>
)";

// The Windows path of the product's constraint file: the one its mappings
// name, else the demo file beside the PDL command file.
std::u16string ProductRulesPath(plat::PrinterHandle queue)
{
    try {
        ProductData product(queue, CKString(), ProductData::eModelTypeQueueModelId);
        CKString path;
        // An empty path counts as no mapping, even when the lookup succeeds, and leads on to the
        // fallback.
        if (product.GetPath(ProductData::eInfoXmlConstraint, path) && !path.IsEmpty())
            return std::u16string(path.c_str());
        if (!product.GetPath(ProductData::eInfoPdl, path))
            return std::u16string();
        const std::u16string pdl(path.c_str());
        // Keeps the folder with its trailing backslash: for "C:\data\model.xml" the last one is at
        // index 7, so the first 8 characters, "C:\data\", are kept and the demo file name is
        // appended.
        const size_t slash = pdl.rfind(u'\\');
        if (slash == std::u16string::npos)
            return std::u16string();
        return pdl.substr(0, slash + 1) + plat::Utf8ToUtf16(kDemoRulesFileName);
    } catch (const KovraException&) {
        // An empty path is the one failure signal of this function, and both callers test for it
        // before mapping.
        return std::u16string();
    }
}

}  // namespace

// Returns a reference to the text InstallDemoRules writes, so a caller can use the rules without a
// queue or a file.
const std::string& GetDemoRulesDocument()
{
    return kDocument;
}

bool InstallDemoRules(plat::PrinterHandle queue)
{
    const std::u16string path = ProductRulesPath(queue);
    std::string file;
    if (path.empty() || plat::MapWindowsPath(path, file) != plat::ERROR_SUCCESS) {
        std::fprintf(stderr, "host demo: the product's data folder is unknown; no constraint rules installed\n");
        return false;
    }
    // Truncating replaces whatever stood at that path, so a repeated run leaves a single copy of
    // the rules.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << kDocument;
    // Closing before the test flushes the buffer, so a write that fails late is noticed too. A
    // file that could not be opened also ends up in this check.
    out.close();
    if (!out) {
        std::fprintf(stderr, "host demo: the constraint rules \"%s\" cannot be written\n", file.c_str());
        return false;
    }
    ::chmod(file.c_str(), 0644);
    return true;
}

std::string FindProductRulesFile(plat::PrinterHandle queue)
{
    const std::u16string path = ProductRulesPath(queue);
    std::string file;
    struct stat info {};
    // The tests depend on their order: the mapping fills the file name that stat needs, and stat
    // fills the mode tested last. A missing file or a directory gives an empty string, without a
    // message.
    if (path.empty() || plat::MapWindowsPath(path, file) != plat::ERROR_SUCCESS || ::stat(file.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode))
        return std::string();
    return file;
}

}  // namespace host
