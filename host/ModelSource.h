#pragma once
// HostModelSource: the data source through which `host model` fills a
// queue's data model until the device interface and the product data
// sources exist. From the queue's printer data and product facts it
// integrates a small feature set with its capabilities and standard
// defaults:
//   media-size-name    the sizes of the page-size dictionary the demo
//                      products take (A4 first, the default);
//   media-type         stationery (default), transparency and the other kinds
//                      the vocabulary has of the demo list;
//   sides              one-sided (default) and the two two-sided kinds;
//   copies             1 to 999, default 1;
//   color-effects-type color and monochrome-grayscale when the queue's
//                      "kColor" is "color" (default color), else
//                      monochrome-grayscale alone.
//
// THREADING: the thread that builds the model.

#include <string>
#include <vector>

#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/DataSource.h"

namespace host {

struct QueueFacts {
    std::u16string queue;
    std::u16string color;  // the printer data "kColor"
    std::u16string model;  // the printer data "kModelId"
};

class HostModelSource : public DataSource {
public:
    explicit HostModelSource(QueueFacts facts);

    void IntegrateSourceData(SourceDataIntegratorInterfaces& integrator) override;
    // An XML constraint document imported while the source integrates
    // (through the model's constraint engine).
    void AddConstraintDocument(const ByteBuffer& document) { m_vConstraintDocuments.push_back(document); }
    void UpdateCurrentSettings(FeatureServices&) override {}

    // The features in the order `host model` lists them.
    const std::vector<FeatureId>& GetFeatures() const noexcept { return m_vFeatures; }
    const QueueFacts& GetFacts() const noexcept { return m_oFacts; }

private:
    QueueFacts m_oFacts;
    std::vector<FeatureId> m_vFeatures;
    std::vector<ByteBuffer> m_vConstraintDocuments;
};

// Reads the facts of a queue; false when the queue does not exist.
bool ReadQueueFacts(const std::u16string& queue, QueueFacts& facts);

}  // namespace host
