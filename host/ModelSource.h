#pragma once
// HostModelSource: the data source through which `host model` fills a
// queue's data model until the device interface and the product data
// sources exist. From the queue's printer data and product facts it
// integrates a small feature set with its capabilities and standard
// defaults:
//   media-size-name    the paper: the size the job prints on, the output
//                      collection's size option (kdrv-effective-col/
//                      media-col/kdrv-media-size-option), with the sizes of
//                      the page-size dictionary the demo products take (A4
//                      the default, stated on the job's media collection);
//                      the job's media collection (media-col) takes the same
//                      size options, as a device lists them, and the size's
//                      dimensions (media-size, as a job ticket carries it,
//                      3 x 5 in to 13 in x 1.2 m), so that the media
//                      handlers match the application's page or a ticket's
//                      size to one of them;
//   media-type         in media-col, where the product keeps it (its key is
//                      media-col/media-type): stationery (default),
//                      transparency and the other kinds the vocabulary has
//                      of the demo list;
//   sides              one-sided (default) and the two two-sided kinds;
//   copies             1 to 999, default 1;
//   color-effects-type color and monochrome-grayscale when the queue's
//                      "kColor" is "color" (default color), else
//                      monochrome-grayscale alone;
//   installable options for a product with installable-option rules: in
//                      installable-options-actual-col, each option feature
//                      the rules set, with the values the rules can give;
//                      its default is the device's last answer, else the
//                      rule's default.
//
// It imports the product's XML constraint file and any further documents
// through the model's constraint engine, each under its file name.
//
// THREADING: the thread that builds the model.

#include <string>
#include <utility>
#include <vector>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/DataSource.h"

namespace host {

struct QueueFacts {
    std::u16string queue;
    std::u16string color;  // the printer data "kColor"
    std::u16string model;  // the printer data "kModelId"
    std::string rulesFile;  // the product's XML constraint file ("" none)
    // The product's installable-option rules (its "AUTO" file; empty: none)
    // and the answers the device last gave them (feature, value), as the
    // auto-configuration reader cached them for the queue's device.
    ByteBuffer autoRules;
    std::vector<std::pair<CKString, CKString>> lastAnswers;
};

// One feature as `host model` shows it: the user-facing name (the
// feature's own name) and the setting's key in the model.
struct HostFeature {
    FeatureId feature;
    FeatureIdWithContext key;
    std::string name;
    // The key's names joined by "." ("media-col.media-type"); -o takes it
    // as well as the name.
    std::string path;
};

class HostModelSource : public DataSource {
public:
    explicit HostModelSource(QueueFacts facts);

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    // An XML constraint document imported while the source integrates
    // (through the model's constraint engine).
    void AddConstraintDocument(const ByteBuffer& document, const std::string& name)
    {
        m_vConstraintDocuments.push_back({document, name});
    }
    void UpdateCurrentSettings(FeatureServices&) override {}

    // The features in the order `host model` lists them.
    const std::vector<HostFeature>& GetFeatures() const noexcept { return m_vFeatures; }
    const QueueFacts& GetFacts() const noexcept { return m_oFacts; }
    // Whether the product's installable-option rules gave any feature.
    bool HasInstallableOptions() const noexcept { return !m_vInstallable.empty(); }

private:
    FeatureIdWithContext KeyOf(DataModelIds::tagFeatureEnum feature) const;

    QueueFacts m_oFacts;
    std::vector<HostFeature> m_vFeatures;
    // The installable options: their keys, the values offered, the default.
    struct InstallableOption {
        FeatureId feature;
        FeatureIdWithContext key;
        std::vector<ValueId> values;
        ValueId defaultValue;
    };
    std::vector<InstallableOption> m_vInstallable;
    struct Document {
        ByteBuffer bytes;
        std::string name;
    };
    std::vector<Document> m_vConstraintDocuments;
};

// Reads the facts of a queue; false when the queue does not exist.
bool ReadQueueFacts(const std::u16string& queue, QueueFacts& facts);

}  // namespace host
