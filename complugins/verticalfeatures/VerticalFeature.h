#pragma once
// The contract every vertical feature of the plug-in follows: how the
// data-source provider lists them, the shared bodies of the data-source
// operations the features do not need, the per-job items they share, and the
// gate every start-document step passes first.
//
// Registration points for new features:
// - a feature that is a data source gets a kind tag below and a member of
//   VerticalDataSources; ListVerticalDataSources puts it into the provider's
//   list at its fixed place (the order of the kind tags table below);
// - its initialiser is called from the provider's InitializeVerticalFeatures
//   at its fixed step and again from the start-document runner
//   (StartDocumentRunner.h), whose slots hold each feature's
//   start-document work.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ValueId.h"
#include "toolbox/core/DataSource.h"

class INotification;
class VirtualizedPDevJobDataMgr;

namespace vertical {

// Kind tags of the provider's list of data sources.
enum KindTag : int32_t {
    kTagWatermark = 0,
    kTagMsFeatureManager = 1,
    kTagLayout = 2,
    kTagJobAccounting = 3,
    kTagDeviceCapabilities = 4,
    kTagUserPreference = 5,
    kTagLanFax = 6,
    kTagSavedSettings = 7,
    kTagFinishing = 9,
    kTagAdvSecurePrint = 10,
    kTagLdapPrint = 11,
};

// The data-source parts of the provider's features; null for one that does
// not exist. The three marked optional are listed only when they exist; the
// others are created by the provider on first use and must be present.
struct VerticalDataSources {
    DataSource* deviceCapabilities = nullptr;
    DataSource* msFeatureManager = nullptr;  // optional
    DataSource* layout = nullptr;
    DataSource* jobAccounting = nullptr;
    DataSource* advSecurePrint = nullptr;
    DataSource* userPreference = nullptr;  // optional
    DataSource* ldapPrint = nullptr;
    DataSource* finishing = nullptr;
    DataSource* savedSettings = nullptr;  // optional
    DataSource* watermark = nullptr;
    DataSource* lanFax = nullptr;
};

// Appends (kind tag, data source) for every present source in the list's
// fixed order: device capabilities 4, feature manager 1, layout 2, job
// accounting 3, advanced secure print 10, user preference 5, LDAP print 11,
// finishing 9, saved settings 7, watermark 0, LAN fax 6. Absent sources
// leave no gap.
void ListVerticalDataSources(const VerticalDataSources& sources,
                             std::vector<std::pair<int32_t, DataSource*>>& list);

// The shared bodies of the data-source operations a feature does not need.
// A feature's override calls one of them, so each exists once.
namespace bodies {
// Registers and unregisters nothing.
inline void NoOp(DataModelObserverInterfaces&) {}
// The feature keeps the reference for its later notifications.
template <typename T>
inline void Keep(T*& slot, T& reference) {
    slot = &reference;
}
// Exports nothing.
inline bool ExportNothing(AttributeBytesNameSpacesId&, AttributeBytesRawList&) { return false; }
// The features write no debug output.
inline void EmptyDump(bool) {}
}  // namespace bodies

// Names of the model's features and values by number, for the features'
// own code: a feature in the contexts listed before it, a feature, a value.
FeatureIdWithContext Path(std::initializer_list<int32_t> features);
FeatureId Feature(int32_t feature);
ValueId Value(int32_t value);
// The feature whose current value a notification entry reports changed; 0
// for any other entry.
int32_t ChangedCurrentValue(const INotification& entry);

// Items of the per-job store the features and the start-document work share.
namespace item {
inline constexpr uint32_t kDocumentDevmode = 1;      // public then private devmode bytes
inline constexpr uint32_t kPreparationText = 3;      // string
inline constexpr uint32_t kEmfJobDeleted = 4;        // 1 when an EMF job was deleted
inline constexpr uint32_t kOutputDiscarded = 5;      // 1 when the output goes nowhere
inline constexpr uint32_t kOutputRedirection = 6;    // "NUL" when discarded
inline constexpr uint32_t kJobName = 7;              // string
inline constexpr uint32_t kInternalJob = 11;         // 0 application job, 2 fax cover sheet
inline constexpr uint32_t kWatermarkMarker = 12;     // document markers below
inline constexpr uint32_t kJobId = 16;
inline constexpr uint32_t kLanFaxMarker = 19;
}  // namespace item

inline constexpr uint32_t kDocumentStartMarker = 0x514D5721;
inline constexpr uint32_t kDocumentEndMarker = ~kDocumentStartMarker;  // 0xAEB2A8DE

// The gate of a start-document step, from item 11 of the job.
// Prompting steps (accounting, LDAP print, smart card, print warning,
// secure print) work only on a read that succeeded with 0; a read without
// an answer (the render side did not answer the escape) skips them.
bool MayRunPromptingStep(VirtualizedPDevJobDataMgr& jobData);
// Document steps (watermark, LAN fax) skip only a job that the read shows
// to be internal; without an answer they treat it as an application's job.
bool MayRunDocumentStep(VirtualizedPDevJobDataMgr& jobData);

// The printer's PDL flags (driver capability 1984); 0 when they cannot be read.
uint64_t ReadPdlFlags(void* printer);
// The same, with the driver's failure (ExceptionPrintDriverFailure) passed on.
// Both answer from the open start-document scope of the printer
// (ClientJobDataVerticalFeature.h) when there is one.
uint64_t PdlFlagsOrThrow(void* printer);

}  // namespace vertical
