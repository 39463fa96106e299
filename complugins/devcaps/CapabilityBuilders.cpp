// MSDeviceCapabilities as a data source of a data model: the builders of
// the capability groups.

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "complugins/devcaps/MSDeviceCapabilities.h"
#include "modellib/datamodel/DataModelObserverInterfaces.h"
#include "modellib/datamodel/EventId.h"
#include "modellib/datamodel/EventNotification.h"
#include "modellib/datamodel/FeatureChangeNotification.h"
#include "modellib/datamodel/FeatureId.h"
#include "modellib/datamodel/Notification.h"
#include "modellib/datamodel/NotificationBundle.h"
#include "modellib/datamodel/FeatureRef.h"
#include "modellib/datamodel/FeatureServices.h"
#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/ListFeatureRefs.h"
#include "modellib/datamodel/PageSize.h"
#include "modellib/datamodel/Resolution.h"
#include "modellib/datamodel/ValueId.h"
#include "modellib/datamodel/handlers/MediaHandler.h"
#include "modellib/datamodel/manager/SourceDataIntegratorInterfaces.h"
#include "toolbox/core/Number.h"
#include "toolbox/env/CForms.h"
#include "toolbox/env/OperatingSystem.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/AttributeBytes.h"
#include "toolbox/persist/PersistentAttributes.h"

using namespace devcaps;

namespace {

using Enum = DataModelIds::tagValueEnum;

// Feature numbers the builders read.
constexpr int32_t kCopies = 43, kCollate = 45, kSides = 46, kResolution = 94, kMediaSize = 164, kSizeOption = 168,
                  kX = 172, kY = 173, kMediaType = 175, kPaperSourceNumber = 191, kInputTraysCol = 192,
                  kInputTray = 193, kPclSourceCol = 201, kMediaCol = 210, kColorSupported = 247, kPrinterMem = 248,
                  kPrintRate = 249, kPrintRatePpm = 250, kPrintRateUnit = 251, kStaple = 252, kEffectiveCol = 477,
                  kTrayName = 710, kFuserPosition = 855;

constexpr int32_t kUnspecified = 5001, kAutomatic = 7165, kPostFuser = 9849, kCollated = 5410, kLongEdge = 5421,
                  kShortEdge = 5422, kStaplingCapable = 7720, kMixedSizes = 6732;
constexpr int32_t kMillimetres = 7491, kInches = 7492;
// Upper limit for the records of the papers block, form-name twins and the user-defined entry
// included.
constexpr size_t kMaximumPapers = 374;

// Builds a path from the outermost feature inwards, so Path({kMediaCol, kInputTray}) means the
// tray inside the media collection. The list must hold at least one feature, because the first is
// read without a test.
FeatureIdWithContext Path(std::initializer_list<int32_t> features) {
    auto it = features.begin();
    FeatureIdWithContext path{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(*it))};
    for (++it; it != features.end(); ++it) path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(*it)));
    return path;
}

// Tells which feature numbers live inside the media collection: the listed ones and the whole
// range 174 to 185, so kMediaType (175) counts although it is not in the set. IsSupported uses the
// answer to put kMediaCol in front.
bool IsMediaColMember(int32_t f) {
    static const std::set<int32_t> members = {163, 164, 168, 193, 238, 443, 444, 483, 578, 711, 732};
    return members.count(f) || (f >= 174 && f <= 185);
}

// The caller chooses the rounding: half away from zero for paper sizes, 0.0 for the largest
// extents and 0.999999 for the smallest.
int32_t Tenths(const Dimension& d, double rounding) {
    return static_cast<int32_t>(d.GetDoubleValue(Dimension::UNITS_10THS_OF_MMS, 0, rounding));
}

// Limits a text to the room its record has. Windows, for example, reports bin names in fields of
// 24 characters and dependent files in fields of 64, the lengths passed for those two groups.
CKString Cut(const CKString& text, int chars) { return text.GetLength() > chars ? text.Left(chars) : text; }

// Product string of a value, else its display string.
CKString ValueText(const ValueId& value) {
    // An exception from the lookup becomes an empty text, so one value without a string does not
    // end the loop of the builder that asked.
    try {
        return value.GetDisplayString();
    } catch (const std::exception&) {
        return CKString();
    }
}

}  // namespace

// ===================================================================== data source

void MSDeviceCapabilities::IntegrateSourceData(SourceDataIntegratorInterfaces& integrators) {
    // Only the address is kept, so the integrators must outlive their use by the builders. The
    // feature services are dropped until UpdateCurrentSettings supplies new ones; meanwhile the
    // builders either skip the parts that need them or leave their group alone.
    m_integrators = &integrators;
    m_featureServices = nullptr;
    IntegrateForms(integrators);
}

void MSDeviceCapabilities::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observers) {
    const SettingsInstanceId capabilities(DataModelIds::SETTINGS_CAPABILITIES);
    // These two report a change of support, not of value. ProcessNotification compares the new
    // answer with m_collateSupported or m_pclSourceSupported before it rebuilds anything.
    for (int32_t feature : {kCollate, kPclSourceCol})
        observers.RegisterObserver(*this, capabilities, Path({feature}),
                                   FeatureChangeId(DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED),
                                   DataModelIds::OBSERVER_PRIORITY_FEATURE_READ_ONLY);
}

void MSDeviceCapabilities::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observers) {
    m_observers = &observers;
    // The first groups are computed and saved before the value observers are registered. Builders
    // that need current settings, such as BuildMediaReady, do their work only after
    // UpdateCurrentSettings has set the feature services.
    RecomputeCapabilities(m_initialGroups);
    SaveIfChanged();
    const FeatureChangeId valueChanged(DataModelIds::FEAT_CHANGE_VALUE_CHANGED);
    const unsigned priority = DataModelIds::OBSERVER_PRIORITY_FEATURE_READ_ONLY;
    const SettingsInstanceId capabilities(DataModelIds::SETTINGS_CAPABILITIES);
    for (const FeatureIdWithContext& path :
         {Path({kEffectiveCol, kMediaCol, kSizeOption}), Path({kMediaCol, kInputTray}),
          Path({kEffectiveCol, kMediaCol, kMediaType}), Path({kCollate}), Path({kColorSupported}), Path({kSides}),
          Path({kResolution})})
        observers.RegisterObserver(*this, capabilities, path, valueChanged, priority);
    const SettingsInstanceId current(DataModelIds::SETTINGS_CURRENT);
    observers.RegisterObserver(*this, current, Path({kStaple}), valueChanged, priority);
    // The fuser position sits inside an item of the tray list, so this path needs an item id after
    // the list feature and cannot be made with Path. A change leads to a rebuild of the bins,
    // because BuildBins leaves out post-fuser trays.
    FeatureIdWithContext fuser{FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kInputTraysCol)),
                               ListOfValuesItemId(0)};
    fuser.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kFuserPosition)));
    observers.RegisterObserver(*this, current, fuser, valueChanged, priority);
}

void MSDeviceCapabilities::UpdateCurrentSettings(FeatureServices& featureServices) {
    // Set before the recomputation, since the builders for media ready, device and staple read
    // current values through it.
    m_featureServices = &featureServices;
    uint32_t mask = 0x97FF;
    // The staple bit is added when the cache has no answer and the model does not support the
    // feature; BuildStaple then stores a plain "no". A supported staple feature is followed by its
    // observer or computed on demand in EnsureStapleGroup.
    if (LoadCachedCapability(30, false, false) != S_OK && !IsSupported(kStaple)) mask |= kStapleBit;
    RecomputeCapabilities(mask);
    SaveIfChanged();
    // m_observers is set by RegisterForCurrentSettingsChanges; without that earlier call the
    // events are not observed.
    if (m_observers)
        for (DataModelIds::EventEnum event : {DataModelIds::EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE,
                                              DataModelIds::EVENT_DRIVER_UI_MAIN_OK,
                                              DataModelIds::EVENT_DRIVER_UI_MAIN_CANCEL})
            m_observers->RegisterObserver(*this, EventId(event), DataModelIds::OBSERVER_PRIORITY_EVENT_DEFAULT);
}

bool MSDeviceCapabilities::ExportSettings(AttributeBytesNameSpacesId& nameSpaceId, AttributeBytesRawList& rawList) {
    nameSpaceId = PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId();
    AttributeBytesIndexedList list;
    ExportCapabilitiesToAttributeList(list);
    // The records are shared pointers, so they outlive the local list they are collected in.
    for (const AttributeBytesSharedPtr& record : list.Records()) rawList.AddAttributeBytes(record);
    return true;
}

// Handles two kinds of notification and ignores others. An event refreshes the media-ready group
// if needed and saves; a bundle of feature changes is first gathered into one mask, so that a
// group touched by several changes is rebuilt once.
void MSDeviceCapabilities::ProcessNotification(const INotification& notification, unsigned) {
    if (const auto* event = dynamic_cast<const EventNotification*>(&notification)) {
        // Nothing is computed or marked while the user's registry may not be written, so
        // m_mediaReadyComputed keeps its state for a later event.
        if (!OperatingSystem::IsOkToWriteToHkcu()) return;
        // Only a completed device update makes the media-ready group stale. The OK and Cancel
        // events of the main UI reuse the group if it was already computed and merely save pending
        // changes.
        if (event->GetEventId().GetEventEnum() == DataModelIds::EVENT_DEVICE_DATA_MODEL_UPDATE_COMPLETE)
            m_mediaReadyComputed = false;
        EnsureCapabilitiesComputed();
        return;
    }
    const auto* bundle = dynamic_cast<const NotificationBundle*>(&notification);
    if (!bundle) return;
    uint32_t mask = 0;
    for (const SharedPtr<Notification>& item : bundle->GetNotificationSet()) {
        const auto* change = dynamic_cast<const FeatureChangeNotification*>(item.get());
        if (!change) continue;
        // The tests below expect the innermost feature of the path: a change registered under
        // kEffectiveCol, kMediaCol, kSizeOption is compared as kSizeOption.
        const int32_t feature = static_cast<int32_t>(
            FeatureIdWithContext(change->GetSettingIdWithContext()).GetFeatureId().GetFeatureEnum());
        const auto instance = change->GetSettingsInstanceId().GetSettingsEnum();
        const auto kind = change->GetFeatureChangeId().GetFeatureChangeEnum();
        if (instance == DataModelIds::SETTINGS_CURRENT && kind == DataModelIds::FEAT_CHANGE_VALUE_CHANGED) {
            if (feature == kStaple) mask |= kStapleBit;
            if (feature == kFuserPosition) mask |= kBinsBit;
        } else if (instance == DataModelIds::SETTINGS_CAPABILITIES &&
                   kind == DataModelIds::FEAT_CHANGE_SUPPORTED_CHANGED) {
            // IsSupported answers false without integrators, which would look like a change of
            // support here.
            if (!m_integrators) continue;
            // The flag flips only when the answer really differs, so a repeated notification costs
            // no rebuild.
            if (feature == kCollate && IsSupported(kCollate) != m_collateSupported) {
                m_collateSupported = !m_collateSupported;
                mask |= kDeviceBits;
            } else if (feature == kPclSourceCol && IsSupported(kPclSourceCol) != m_pclSourceSupported) {
                m_pclSourceSupported = !m_pclSourceSupported;
                // Also changes the groups that the next RegisterForCurrentSettingsChanges starts
                // with, not just this rebuild.
                m_initialGroups = 0x2800;
                mask |= kBinsBit;
            }
        } else if (instance == DataModelIds::SETTINGS_CAPABILITIES && kind == DataModelIds::FEAT_CHANGE_VALUE_CHANGED) {
            switch (feature) {
            case kResolution: mask |= kResolutionsBit; break;
            case kSizeOption: mask |= kPapersBit; break;
            case kMediaType: mask |= kMediaTypesBit; break;
            case kInputTray: mask |= kBinsBit; break;
            // Collate, colour and sides arrive here; their values all belong to the device group.
            default: mask |= kDeviceBits; break;
            }
        }
    }
    if (mask) {
        RecomputeCapabilities(mask);
        SaveIfChanged();
    }
}

// Runs the builder of each group named in the mask. The guard matters because most builders use
// m_integrators without testing it. Nothing is saved here: the builders only mark changed groups,
// and the callers follow with SaveIfChanged.
void MSDeviceCapabilities::RecomputeCapabilities(uint32_t mask) {
    if (!m_integrators) return;
    if (mask & kPapersBit) BuildPapers();
    if (mask & kBinsBit) BuildBins();
    if (mask & kMediaTypesBit) BuildMediaTypes();
    if (mask & kMediaReadyBit) BuildMediaReady();
    if (mask & kDependentFilesBit) BuildDependentFiles();
    if (mask & kDeviceBits) BuildDevice();
    if (mask & kResolutionsBit) BuildResolutions();
    if (mask & kStapleBit) BuildStaple();
}

bool MSDeviceCapabilities::EnsureCapabilitiesComputed() {
    // The media-ready group is built at most once until the flag is cleared again by a completed
    // device update. Saving is tried on each call, so changes left by other builders are written
    // too.
    if (!m_mediaReadyComputed) {
        BuildMediaReady();
        m_mediaReadyComputed = true;
        m_cachesReadOnly = false;
    }
    return SaveIfChanged();
}

// Makes sure the cache can answer capability 30, building the staple group only if it cannot. The
// closing load shows whether the answer is really there after the save, so true means a cached
// answer exists, not that the device staples.
bool MSDeviceCapabilities::EnsureStapleGroup(FeatureServices* settings) {
    if (!m_integrators) return false;
    if (LoadCachedCapability(30, false, false) == S_OK) return true;
    FeatureServices* const held = m_featureServices;
    // The caller's settings take the place of the held ones just for this build; a null argument
    // keeps the held ones. BuildStaple reads the member, so the exchange has to surround it.
    if (settings) m_featureServices = settings;
    BuildStaple();
    m_featureServices = held;
    SaveIfChanged();
    return LoadCachedCapability(30, false, false) == S_OK;
}

// ===================================================================== helpers

void MSDeviceCapabilities::TakeBuiltBlock(Group group, ByteBuffer block, uint32_t changedBits) {
    // An empty block means the group has no data. Slot and checksum are cleared and the group is
    // marked as changed, even if it was empty before.
    if (block.empty()) {
        Slot(group).reset();
        CrcField(group) = 0;
        m_changedGroups |= changedBits;
        return;
    }
    const uint32_t crc = StoredBlockCrc(FormatOf(group), block);
    // A rebuild with the same content leaves the change mark alone, so it gives no cause for a
    // save. An empty slot counts as changed even when the checksums agree, because there was no
    // block in memory to match.
    if (crc != CrcField(group) || !Slot(group)) {
        m_changedGroups |= changedBits;
        CrcField(group) = crc;
    }
    Slot(group) = std::make_unique<ByteBuffer>(std::move(block));
}

bool MSDeviceCapabilities::IsSupported(const FeatureIdWithContext& feature) const {
    return m_integrators && m_integrators->GetCapabilitiesIntegrator().IsSupported(feature, true, true);
}

bool MSDeviceCapabilities::IsSupported(int32_t feature) const {
    // Members of the media collection are asked for under it: 193 becomes the path 210, 193, while
    // 46 is asked for as it is.
    return IsSupported(IsMediaColMember(feature) ? Path({kMediaCol, feature}) : Path({feature}));
}

// Prefers the handler of the current settings and falls back to that of the integrators. The
// result can be null, also when the fallback throws, so callers test it.
MediaHandler* MSDeviceCapabilities::Media() const {
    if (m_featureServices)
        if (MediaHandler* media = m_featureServices->GetMediaHandlerRef()) return media;
    try {
        return m_integrators ? &m_integrators->GetMediaHandler() : nullptr;
    } catch (const std::exception&) {
        return nullptr;
    }
}

CKString MSDeviceCapabilities::FormatDimensionsText(const Dimension& width, const Dimension& length, int32_t units,
                                                    bool englishPaperSizes) {
    // Units other than millimetres and inches, such as "unspecified", follow the regional
    // preference. Inches are written with two decimals, millimetres with one.
    if (units != kMillimetres && units != kInches) units = englishPaperSizes ? kInches : kMillimetres;
    const bool inches = units == kInches;
    const Dimension::UnitsEnum u = inches ? Dimension::UNITS_INCHES : Dimension::UNITS_MMS;
    const unsigned decimals = inches ? 2 : 1;
    return width.GetStringValue(u, decimals, Number::kdRoundHalfAwayFromZero) + u" x " +
           length.GetStringValue(u, decimals, Number::kdRoundHalfAwayFromZero) + (inches ? u" inches" : u" mm");
}

// ===================================================================== builders

void MSDeviceCapabilities::BuildPapers() {
    MediaHandler* media = Media();
    std::vector<ValueId> sizes;
    // The options are read before the support test: a cached support answer
    // of the collection narrows a later options answer of its members.
    const bool haveSizes =
        m_integrators->GetCapabilitiesIntegrator().GetOptions(Path({kEffectiveCol, kMediaCol, kSizeOption}), sizes);
    if (!media || !IsSupported(kEffectiveCol) || !haveSizes) {
        // The handler's page-size data goes together with the group, so it does not keep sizes
        // that the papers block no longer lists.
        if (media) media->ClearPageSizeData();
        TakeBuiltBlock(Group::Papers, ByteBuffer(), kPapersBit);
        return;
    }
    const size_t n = std::min(sizes.size(), kMaximumPapers);
    // Each size can yield a record and a form-name twin, and one user-defined entry may follow,
    // hence 2n + 1. With 186 sizes that is 373; with 187 the limit of 374 applies.
    const size_t capacity = 2 * n < kMaximumPapers ? 2 * n + 1 : kMaximumPapers;
    // This checksum goes into the block beside m_formsCrc, so the records stay tied to the state
    // of the forms they were built from.
    m_customFormsCrc = GetCustomFormsCRC();
    m_papersStale = false;
    // Called for its effect, not its result: m_forms is tested again at each lookup, and a record
    // gets form number 0 when there is still no forms object.
    if (!m_forms) GetFormsDatabaseCRC();
    std::vector<PaperRecord> records;
    for (size_t i = 0; i < n && records.size() < capacity; ++i) {
        // "Mixed sizes" is a choice for a job and has no single width and length to report.
        if (static_cast<int32_t>(sizes[i].GetValueEnum()) == kMixedSizes) continue;
        const PageSize size = media->GetPageSize(sizes[i]);
        if (!size.GetEntry()) continue;
        const int32_t type = static_cast<int32_t>(size.GetType());
        if (type == 25006 || type == 25007 || type == 25008) continue;
        const int32_t width = Tenths(size.GetWidth(), Number::kdRoundHalfAwayFromZero);
        const int32_t length = Tenths(size.GetLength(), Number::kdRoundHalfAwayFromZero);
        // Keeps sheets listed in portrait: 2100 by 2970 stays, 2970 by 2100 is skipped, and a
        // square passes.
        if (length < width) continue;
        const CKString formName = size.GetMsFormName();
        const CKString display = size.GetDisplayString();
        PaperRecord r;
        // For type 25005 the form name is the name users know, so it wins over the display text
        // unless it is empty.
        r.name = (type == 25005 && !formName.IsEmpty()) ? formName : display;
        const KVR_FORM_INFO* form = m_forms ? m_forms->GetFormW(r.name) : nullptr;
        r.formNumber = form ? static_cast<uint16_t>(form->number) : 0;
        r.width = width;
        r.length = length;
        r.unitsValue = static_cast<int32_t>(size.GetDisplayUnits().GetValueEnum());
        r.mediaSizeValue = static_cast<int32_t>(sizes[i].GetValueEnum());
        r.paperId = static_cast<uint16_t>(size.GetMsId());
        r.pageSizeType = type;
        records.push_back(r);
        // A size whose Windows form name differs from its display text is listed under both names.
        // The twin shares size and paper id but has type 25004 and takes the paper id as form
        // number. Capacity is tested again because the record just added may have filled the list.
        if (type != 25005 && !formName.IsEmpty() && formName != display && records.size() < capacity) {
            PaperRecord twin = r;
            twin.pageSizeType = 25004;
            twin.name = formName;
            twin.formNumber = r.paperId;
            records.push_back(twin);
        }
    }
    const bool english = OperatingSystem().UseEnglishPaperSizes();
    // 256 is the Windows paper id for a user-defined size (DMPAPER_USER). If no size brought it
    // along, an entry is added with the regional default as its starting size, provided the
    // handler knows that size and there is room.
    const bool hasUser = std::any_of(records.begin(), records.end(), [](const PaperRecord& r) { return r.paperId == 256; });
    if (!hasUser && records.size() < capacity) {
        const PageSize def = media->GetPageSize(ValueId(static_cast<Enum>(english ? 6430 : 6436)));
        if (def.GetEntry()) {
            PaperRecord r;
            r.paperId = 256;
            r.formNumber = 256;
            r.width = Tenths(def.GetWidth(), Number::kdRoundHalfAwayFromZero);
            r.length = Tenths(def.GetLength(), Number::kdRoundHalfAwayFromZero);
            r.unitsValue = static_cast<int32_t>(def.GetDisplayUnits().GetValueEnum());
            r.pageSizeType = 25008;
            r.mediaSizeValue = english ? 6430 : 6436;
            r.name = TextResourceLoader::LoadStringW(2704);
            records.push_back(r);
        }
    }
    // Ranks by position in the table, not by number: 25007 gets 3 and so comes before 25004 with
    // 4. Types outside the table follow behind, for example 25006 with 7 + 6 = 13.
    auto typeRank = [](int32_t t) {
        static const int32_t order[] = {25001, 25002, 25003, 25007, 25004, 25005, 25008};
        for (int i = 0; i < 7; ++i)
            if (order[i] == t) return i;
        return 7 + (t - 25000);
    };
    const int32_t localUnit = english ? kInches : kMillimetres;
    // Letter, Legal, A4 and A3 come first, in that order. Adding 4 keeps all other ids behind
    // them: id 2 ranks 6, and even id 0 ranks 4.
    auto idRank = [](uint16_t id) {
        switch (id) {
        case 1: return 0;
        case 5: return 1;
        case 9: return 2;
        case 8: return 3;
        default: return 4 + id;
        }
    };
    // Sorts by type, then the region's own unit before the others, then unit value, then paper id.
    // The sort is stable, so records equal in all of these keep the order of the model's options.
    std::stable_sort(records.begin(), records.end(), [&](const PaperRecord& a, const PaperRecord& b) {
        if (typeRank(a.pageSizeType) != typeRank(b.pageSizeType))
            return typeRank(a.pageSizeType) < typeRank(b.pageSizeType);
        const bool al = a.unitsValue == localUnit, bl = b.unitsValue == localUnit;
        if (al != bl) return al;
        if (a.unitsValue != b.unitsValue) return a.unitsValue < b.unitsValue;
        return idRank(a.paperId) < idRank(b.paperId);
    });
    TakeBuiltBlock(Group::Papers, MakePapersBlock(m_formsCrc, m_customFormsCrc, records), kPapersBit);
}

void MSDeviceCapabilities::BuildBins() {
    MediaHandler* media = Media();
    std::vector<ValueId> trays;
    std::map<int32_t, int32_t> fuser;
    ICapabilitiesIntegrator& caps = m_integrators->GetCapabilitiesIntegrator();
    // The bins come from the PCL source list or from the trays of the media collection. Only the
    // second way fills the fuser map, so post-fuser trays are filtered out there and not for PCL
    // sources.
    if (!(DriverCapabilities() & 0x200) && IsSupported(kPclSourceCol)) {
        caps.GetOptions(Path({kPclSourceCol, kPaperSourceNumber}), trays);
    } else if (IsSupported(kInputTray)) {
        caps.GetOptions(Path({kMediaCol, kInputTray}), trays);
        if (m_featureServices) {
            try {
                ListOfValuesRef list = m_featureServices->GetListOfValues(Path({kInputTraysCol}));
                for (unsigned i = 0; i < list.GetNumItems(); ++i) {
                    ListOfFeaturesRef item = list.GetListOfFeatures(i);
                    const ValueId name = item.GetOptionFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kTrayName))).GetValue();
                    const ValueId pos =
                        item.GetOptionFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(kFuserPosition))).GetValue();
                    // Keyed by tray name value, the same value the options in trays carry, so the
                    // loop below can look up a tray's position directly.
                    fuser[static_cast<int32_t>(name.GetValueEnum())] = static_cast<int32_t>(pos.GetValueEnum());
                }
            } catch (const std::exception&) {
                // No tray list in this model.
            }
        }
    }
    std::vector<BinRecord> records;
    const bool hasAutomatic = std::any_of(trays.begin(), trays.end(),
                                          [](const ValueId& v) { return static_cast<int32_t>(v.GetValueEnum()) == kAutomatic; });
    // Applications need a way to leave the tray to the printer, so an automatic entry is added
    // when there are trays but none of them is automatic. Bin 15 is the Windows value
    // DMBIN_FORMSOURCE. Without trays nothing is added and the group ends up empty.
    if (!hasAutomatic && !trays.empty())
        records.push_back({15, kAutomatic, Cut(TextResourceLoader::LoadStringW(1514), 24)});
    // Windows leaves bin numbers from 256 (DMBIN_USER) to the driver. The counter is raised before
    // use, so the first number handed out is 257.
    int32_t next = 256;
    for (auto it = trays.rbegin(); it != trays.rend(); ++it) {
        const int32_t value = static_cast<int32_t>(it->GetValueEnum());
        const auto f = fuser.find(value);
        if (f != fuser.end() && f->second == kPostFuser) continue;
        // A number the handler already has for the tray wins, which keeps bin numbers stable
        // across rebuilds. The fixed numbers in the switch are used only when it has none.
        uint32_t bin = media ? media->GetMsTrayId(*it, true) : 0;
        if (bin == 0) {
            switch (value) {
            case kUnspecified: case kAutomatic: bin = 15; break;
            case 7122: bin = 6; break;
            case 7123: bin = 2; break;
            case 7124: bin = 11; break;
            case 7125: bin = 5; break;
            case 7147: bin = 1; break;
            case 7148: bin = 7; break;
            case 7149: bin = 3; break;
            case 7151: bin = 4; break;
            case 7163: bin = 10; break;
            case 7164: bin = 9; break;
            default:
                if (media && media->IsTrayMediaType(*it)) {
                    // Trays that stand for a media type use their own value as bin number and do
                    // not draw on the counter.
                    bin = static_cast<uint32_t>(value);
                } else {
                    do {
                        // Skips numbers the handler already ties to a tray: if 257 is taken, 258
                        // is tried. As next is not reset, two trays in one run cannot draw the
                        // same number from it.
                        ++next;
                    } while (media && static_cast<int32_t>(media->GetTrayEnum(static_cast<unsigned>(next)).GetValueEnum()) !=
                                          kUnspecified);
                    bin = static_cast<uint32_t>(next);
                }
            }
        }
        CKString name = Cut(media ? media->GetTrayName(*it, true) : ValueText(*it), 24);
        // Registered inside the loop, so that the search for a free number sees the trays handled
        // before this one.
        if (media) media->SetMsTrayId(*it, bin, name);
        records.push_back({static_cast<uint16_t>(bin), value, name});
    }
    // Unique names: the lower bin keeps a name, later ones get "~n" in
    // place of as many trailing characters as the suffix has.
    std::stable_sort(records.begin(), records.end(), [](const BinRecord& a, const BinRecord& b) { return a.bin < b.bin; });
    std::set<std::u16string> used;
    std::map<std::u16string, int> counters;
    // With three bins named "Tray" the lowest keeps the name and the others become "Tr~1" and
    // "Tr~2". A base shorter than its suffix is replaced whole, so "A" becomes "~1". Empty names
    // are left alone. The counter goes on until the candidate is unused, as a real tray may
    // already bear such a name.
    for (BinRecord& r : records) {
        if (r.name.IsEmpty()) continue;
        const std::u16string base(r.name.c_str());
        if (used.insert(base).second) continue;
        int& counter = counters[base];
        std::u16string candidate;
        do {
            const std::u16string suffix = CKString::FromUtf8("~" + std::to_string(++counter)).c_str();
            const size_t keep = base.size() > suffix.size() ? base.size() - suffix.size() : 0;
            candidate = (base.substr(0, keep) + suffix).substr(0, 24);
        } while (used.count(candidate));
        used.insert(candidate);
        r.name = CKString(candidate.c_str());
    }
    // Final order: bin 15 first, so the automatic choice heads the list, then rising bin numbers.
    // The earlier sort only decided who keeps a name.
    std::stable_sort(records.begin(), records.end(), [](const BinRecord& a, const BinRecord& b) {
        if ((a.bin == 15) != (b.bin == 15)) return a.bin == 15;
        return a.bin < b.bin;
    });
    TakeBuiltBlock(Group::Bins, records.empty() ? ByteBuffer() : MakeBinsBlock(records), kBinsBit);
}

void MSDeviceCapabilities::BuildMediaTypes() {
    std::vector<ValueId> values;
    // Either no support or no options empties the group, so a list from an earlier model does not
    // remain.
    if (!IsSupported(kMediaType) ||
        !m_integrators->GetCapabilitiesIntegrator().GetOptions(Path({kEffectiveCol, kMediaCol, kMediaType}), values)) {
        TakeBuiltBlock(Group::MediaTypes, ByteBuffer(), kMediaTypesBit);
        return;
    }
    std::vector<MediaTypeRecord> records;
    // Where the model does not require a media type, an "unspecified" entry leads the list, so
    // that making no choice is possible. Without feature services it is left out.
    if (m_featureServices &&
        !m_integrators->GetCapabilitiesIntegrator().IsFeatureRequired(Path({kEffectiveCol, kMediaCol, kMediaType}), true))
        records.push_back({kUnspecified, TextResourceLoader::LoadStringW(1860)});
    for (const ValueId& v : values) records.push_back({static_cast<int32_t>(v.GetValueEnum()), ValueText(v)});
    TakeBuiltBlock(Group::MediaTypes, MakeMediaTypesBlock(records), kMediaTypesBit);
}

void MSDeviceCapabilities::BuildMediaReady() {
    // Returns without touching the group, so the block from an earlier run stays until there are
    // settings to read the trays from.
    if (!m_featureServices) return;
    MediaHandler* media = Media();
    std::vector<MediaReadyRecord> entries;
    // Two trays with the same size and type give one entry, names being compared without regard to
    // case. The same size with another type stays a separate entry, and the order of the trays is
    // kept.
    auto add = [&](const CKString& size, const CKString& type) {
        for (const MediaReadyRecord& e : entries)
            if (e.sizeName.CompareNoCase(size) == 0 && e.mediaName.CompareNoCase(type) == 0) return;
        entries.push_back({size, type});
    };
    if (media && IsSupported(kInputTraysCol)) {
        try {
            ListOfValuesRef list = m_featureServices->GetListOfValues(Path({kInputTraysCol}));
            for (unsigned i = 0; i < list.GetNumItems(); ++i) {
                ListOfFeaturesRef item = list.GetListOfFeatures(i);
                const ValueId size = item.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kSizeOption})).GetValue();
                // A tray without a known size is passed over, while an unknown media type only
                // leaves the type text empty.
                if (static_cast<int32_t>(size.GetValueEnum()) == kUnspecified) continue;
                const ValueId type = item.GetOptionFeature(Path({kEffectiveCol, kMediaCol, kMediaType})).GetValue();
                const CKString typeText =
                    static_cast<int32_t>(type.GetValueEnum()) == kUnspecified ? CKString() : ValueText(type);
                const PageSize page = media->GetPageSize(size);
                if (page.GetEntry()) add(page.GetDisplayString(), typeText);
            }
        } catch (const std::exception&) {
            // No tray list in this model.
        }
    }
    // With no usable tray the regional default size is reported as loaded, so the list is empty
    // only if there is no handler or it does not know that size.
    if (entries.empty() && media) {
        const bool english = OperatingSystem().UseEnglishPaperSizes();
        const PageSize def = media->GetPageSize(ValueId(static_cast<Enum>(english ? 6430 : 6436)));
        if (def.GetEntry()) add(def.GetDisplayString(), CKString());
    }
    TakeBuiltBlock(Group::MediaReady, MakeMediaReadyBlock(entries), kMediaReadyBit);
}

void MSDeviceCapabilities::BuildDependentFiles() {
    std::vector<CKString> files;
    try {
        PrintDriver driver;
        for (const CKString& f : driver.GetDriverDependentFiles(m_printer)) files.push_back(Cut(f, 64));
    } catch (const ExceptionPrintDriverFailure&) {
        // Drops what was read before the failure, so the group holds the complete list or nothing.
        // Exceptions of other types pass on to the caller.
        files.clear();
    }
    TakeBuiltBlock(Group::DependentFiles, files.empty() ? ByteBuffer() : MakeDependentFilesBlock(files),
                   kDependentFilesBit);
}

void MSDeviceCapabilities::BuildDevice() {
    ICapabilitiesIntegrator& caps = m_integrators->GetCapabilitiesIntegrator();
    // Each validity bit says that its field was really determined, which lets a reader tell a
    // reported 0 from an unknown value.
    DeviceRecord d;
    MediaHandler* media = Media();
    if (media && media->IsTrayMappingEnabled()) d.validity |= kDevTrayMapping;
    auto hasOption = [&](int32_t feature, std::initializer_list<int32_t> wanted) {
        std::vector<ValueId> values;
        caps.GetOptions(Path({feature}), values);
        return std::any_of(values.begin(), values.end(), [&](const ValueId& v) {
            return std::find(wanted.begin(), wanted.end(), static_cast<int32_t>(v.GetValueEnum())) != wanted.end();
        });
    };
    // Kept in step here as well, since ProcessNotification compares later support changes with
    // this member.
    m_collateSupported = IsSupported(kCollate);
    if (m_collateSupported) {
        d.validity |= kDevCollate;
        // A device that supports the feature without the collated option is reported as a valid 0.
        d.collate = hasOption(kCollate, {kCollated}) ? 1 : 0;
    }
    if (m_featureServices && IsSupported(kColorSupported)) {
        d.validity |= kDevColor;
        bool color = false;
        m_featureServices->GetBooleanFeature(Path({kColorSupported})).GetValue(color);
        d.color = color ? 1 : 0;
    }
    if (IsSupported(kCopies)) {
        int32_t lower = 0, upper = 0;
        caps.GetIntegerRange(Path({kCopies}), lower, upper);
        d.validity |= kDevCopies;
        // Clamped before the cast: an upper limit of 32767 is reported as 9999, and a negative one
        // as 0 instead of a huge unsigned number.
        d.maxCopies = static_cast<uint32_t>(std::clamp(upper, 0, 9999));
    }
    // One-sided alone is not enough. Without a long-edge or short-edge option the duplex bit stays
    // clear, unlike collate, which reports a valid 0.
    if (IsSupported(kSides) && hasOption(kSides, {kLongEdge, kShortEdge})) {
        d.validity |= kDevDuplex;
        d.duplex = 1;
    }
    if (m_featureServices) {
        // Reads one integer feature into its field. An unsupported feature sets neither field nor
        // bit; a supported one sets the bit, with 0 if the read leaves v as it is.
        auto integer = [&](int32_t feature, uint32_t bit, uint32_t& out) {
            if (!IsSupported(feature)) return;
            int32_t v = 0;
            m_featureServices->GetIntegerFeature(Path({feature})).GetValue(v);
            d.validity |= bit;
            out = static_cast<uint32_t>(v);
        };
        integer(kPrinterMem, kDevMemory, d.memory);
        integer(kPrintRate, kDevPrintRate, d.printRate);
        integer(kPrintRatePpm, kDevPagesPerMinute, d.pagesPerMinute);
        if (IsSupported(kPrintRateUnit)) {
            d.validity |= kDevPrintRateUnit;
            d.printRateUnit =
                static_cast<uint32_t>(m_featureServices->GetOptionFeature(Path({kPrintRateUnit})).GetValue().GetValueEnum());
        }
    }
    if (IsSupported(kEffectiveCol)) {
        Dimension minW, maxW, minL, maxL;
        const bool w = caps.GetDimensionRange(Path({kEffectiveCol, kMediaCol, kMediaSize, kX}), minW, maxW);
        const bool l = caps.GetDimensionRange(Path({kEffectiveCol, kMediaCol, kMediaSize, kY}), minL, maxL);
        // One of the two ranges is enough to report extents; the other side then comes from a
        // default-constructed Dimension.
        if (w || l) {
            d.validity |= kDevExtents;
            d.maxWidth = static_cast<uint16_t>(Tenths(maxW, 0.0));
            d.maxLength = static_cast<uint16_t>(Tenths(maxL, 0.0));
            if (m_productData.GetControllerFamily() == 8432) {
                // For this controller family a fixed minimum replaces the range of the model for
                // both sides: 0.99167 inches are about 251.88 tenths of a millimetre before
                // rounding.
                const Dimension least(0.9916666666666667, Dimension::UNITS_INCHES);
                d.minWidth = d.minLength = static_cast<uint16_t>(Tenths(least, 0.999999));
            } else {
                d.minWidth = static_cast<uint16_t>(Tenths(minW, 0.999999));
                d.minLength = static_cast<uint16_t>(Tenths(minL, 0.999999));
            }
        }
    }
    TakeBuiltBlock(Group::Device, MakeDeviceBlock(d), kDeviceBits);
}

void MSDeviceCapabilities::BuildResolutions() {
    Resolution def(600, 600, Resolution::UNITS_DPI);
    std::vector<Resolution> list;
    if (IsSupported(kResolution)) {
        m_integrators->GetCapabilitiesIntegrator().GetResolutions(Path({kResolution}), list, nullptr);
        try {
            Resolution value;
            if (m_integrators->GetDefaultSettings().GetResolutionFeature(Path({kResolution})).GetValue(value))
                def = value;
        } catch (const std::exception&) {
            // No default: 600 x 600 stands.
        }
    }
    std::vector<ResolutionRecord> records;
    // The default is found in three steps: the model's default setting, else an entry with 600 by
    // 600, else the first one. With 300 and 1200 only and a default of 600, index 0 is taken. An
    // empty list leaves -1.
    int defaultAt = -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == def) {
            defaultAt = static_cast<int>(i);
            break;
        }
    if (defaultAt < 0)
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].GetCrossFeedValue() == 600 && list[i].GetFeedValue() == 600) {
                defaultAt = static_cast<int>(i);
                break;
            }
    if (defaultAt < 0 && !list.empty()) defaultAt = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Resolution& r = list[i];
        ResolutionRecord rec;
        rec.horizontal = r.GetCrossFeedValue();
        rec.vertical = r.GetFeedValue();
        // The kind is mainly a sort key: the default gets 0, 200 by 200 gets 2 and the rest 1.
        // With 200, 600 and 1200 and a default of 600 the order becomes 600, 1200, 200. If 200 by
        // 200 is itself the default, it leads.
        rec.kind = static_cast<int>(i) == defaultAt ? 0 : (rec.horizontal == 200 && rec.vertical == 200 ? 2 : 1);
        CKString text;
        // The resource text is the format string, so a translated one must take two integers,
        // horizontal before vertical.
        text.Format(TextResourceLoader::LoadStringW(r.GetUnits() == Resolution::UNITS_DPI ? 3715 : 1027).c_str(),
                    rec.horizontal, rec.vertical);
        rec.text = Cut(text, 31);
        records.push_back(rec);
    }
    std::stable_sort(records.begin(), records.end(), [](const ResolutionRecord& a, const ResolutionRecord& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.horizontal != b.horizontal) return a.horizontal < b.horizontal;
        return a.vertical < b.vertical;
    });
    // Remembered so that the handler's resolution mapping is cleared when this build sets the bit,
    // not for a change that was already pending.
    const uint32_t before = m_changedGroups;
    TakeBuiltBlock(Group::Resolutions, MakeResolutionsBlock(records), kResolutionsBit);
    if ((m_changedGroups & kResolutionsBit) && !(before & kResolutionsBit))
        if (MediaHandler* media = Media()) media->ClearResolutionMapping();
}

// Makes a block in either case: without settings or support the answer is "no", not a missing
// group. EnsureStapleGroup relies on that when it loads the capability again after the build.
void MSDeviceCapabilities::BuildStaple() {
    bool staple = false;
    if (m_featureServices && IsSupported(kStaple))
        staple = static_cast<int32_t>(m_featureServices->GetOptionFeature(Path({kStaple})).GetValue().GetValueEnum()) ==
                 kStaplingCapable;
    TakeBuiltBlock(Group::Staple, MakeStapleBlock(staple), kStapleBit);
}
