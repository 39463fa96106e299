/*
 * Keeps two blobs of a printer's data model in a registry cache and tells whether they still match
 * the printer's present settings. The public methods choose a value name and pass it to Save,
 * IsValid, Delete or Get, which work on the one DataCache that Cache opens on first use. Save
 * writes a stamp beside the blob, and IsValid compares that stamp with a freshly computed one.
 * Both blobs share the stamp, so deleting either makes the validity check of the other answer -1
 * until a later Save writes a stamp again.
 */
#include "complugins/DataSourceProvider.h"

#include "platform/registry/Registry.h"
#include "toolbox/core/Crc32.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/core/KovraUtilities.h"
#include "toolbox/env/DeviceSettingsManager.h"
#include "toolbox/env/DriverLoadedContext.h"
#include "toolbox/persist/DataCache.h"

DataSourceProvider::DataSourceProvider() = default;

DataSourceProvider::~DataSourceProvider() = default;

bool DataSourceProvider::UsesMachineWideCache() const { return DriverLoadedContext().IsSpoolerContext(); }

// Throws ExceptionPrinterFailure when the printer's name or port cannot be read, so a provider's
// first cache access can throw out of the public method that made it.
std::unique_ptr<DataCache> DataSourceProvider::OpenCache(PrinterHandle printer, bool machineWide, bool allowWrites) {
    CKString name, port;
    if (!Printer::GetPrinterName(printer, name) || !Printer::GetPrinterPort(printer, port))
        KOVRA_THROW(ExceptionPrinterFailure, "");
    const CKString portKey = KovraUtilities::ConvertPortNameToRegistryKey(port);
    if (machineWide)
        return std::make_unique<DataCache>(name, plat::HKEY_LOCAL_MACHINE, portKey, 0u, allowWrites);
    return std::make_unique<DataCache>(name, portKey, 0u, true);
}

// The handle counts only on the first successful call; later calls get the same cache whatever
// printer they name, so one provider must serve one printer.
DataCache& DataSourceProvider::Cache(PrinterHandle printer) {
    if (!m_pCache)
        m_pCache = OpenCache(printer, UsesMachineWideCache(), true);
    return *m_pCache;
}

bool DataSourceProvider::ComputeStamp(PrinterHandle printer, uint32_t& stamp) {
    Printer queue(printer);
    ByteBuffer settings;
    uint32_t checksum = 0;
    if (!DeviceSettingsManager(queue).GetDeviceSettingsDataFromStorage(settings, checksum) || settings.empty())
        return false;
    ByteBuffer autoConfig;
    // A missing reply is not a failure: the stamp then rests on the settings checksum alone.
    Cache(printer).GetCachedBytesValue(CKString(kAutoConfigValue), autoConfig);
    stamp = Crc32::GetCrc(autoConfig.data(), autoConfig.size(), checksum);
    return true;
}

void DataSourceProvider::Save(PrinterHandle printer, const char16_t* name, const ByteBuffer& bytes) {
    DataCache& cache = Cache(printer);
    cache.SetCachedValue(CKString(name), bytes);
    uint32_t stamp = 0;
    if (ComputeStamp(printer, stamp))
        cache.SetCachedValue(CKString(kStampValue), static_cast<int32_t>(stamp));
}

int32_t DataSourceProvider::IsValid(PrinterHandle printer, const char16_t* name) {
    DataCache& cache = Cache(printer);
    ByteBuffer bytes;
    if (!cache.GetCachedBytesValue(CKString(name), bytes) || bytes.empty())
        return -1;
    const int32_t stored = cache.GetCachedLongValue(CKString(kStampValue), -1);
    if (stored == -1)
        return -1;
    uint32_t stamp = 0;
    if (!ComputeStamp(printer, stamp))
        return -1;
    // The cast undoes the one in Save: a stamp of 0x80000001 is stored as -2147483647 and turns
    // back into 2147483649 before the comparison.
    return static_cast<uint32_t>(stored) == stamp ? 1 : 0;
}

void DataSourceProvider::Delete(PrinterHandle printer, const char16_t* name) {
    DataCache& cache = Cache(printer);
    cache.DeleteCache(CKString(name));
    cache.DeleteCache(CKString(kStampValue));
}

void DataSourceProvider::Get(PrinterHandle printer, const char16_t* name, ByteBuffer& bytes) {
    bytes.clear();
    Cache(printer).GetCachedBytesValue(CKString(name), bytes);
}

void DataSourceProvider::SaveInfoNuggets(PrinterHandle printer, const ByteBuffer& nuggets) {
    Save(printer, kInfoNuggetsValue, nuggets);
}
int32_t DataSourceProvider::IsInfoNuggetsCacheValid(PrinterHandle printer) {
    return IsValid(printer, kInfoNuggetsValue);
}
void DataSourceProvider::DeleteInfoNuggets(PrinterHandle printer) { Delete(printer, kInfoNuggetsValue); }
void DataSourceProvider::GetInfoNuggets(PrinterHandle printer, ByteBuffer& nuggets) {
    Get(printer, kInfoNuggetsValue, nuggets);
}
void DataSourceProvider::SaveDataModelState(PrinterHandle printer, const ByteBuffer& state) {
    Save(printer, kDataModelStateValue, state);
}
int32_t DataSourceProvider::IsDataModelStateCacheValid(PrinterHandle printer) {
    return IsValid(printer, kDataModelStateValue);
}
void DataSourceProvider::DeleteDataModelState(PrinterHandle printer) { Delete(printer, kDataModelStateValue); }
void DataSourceProvider::GetDataModelState(PrinterHandle printer, ByteBuffer& state) {
    Get(printer, kDataModelStateValue, state);
}

void DataSourceProvider::CopyInfoNuggetsToCurrentUser(PrinterHandle printer) {
    DataCache& own = Cache(printer);
    const std::unique_ptr<DataCache> machine = OpenCache(printer, true, false);
    // Both parts are compared because the same key path can exist under two registry roots.
    if (machine->GetKeyPath() == own.GetKeyPath() && machine->GetHKEY() == own.GetHKEY())
        return;  // this provider's cache is the machine-wide one
    ByteBuffer nuggets;
    if (machine->GetCachedBytesValue(CKString(kInfoNuggetsValue), nuggets))
        own.SetCachedValue(CKString(kInfoNuggetsValue), nuggets);
    // The stamp is copied, not recomputed, since a fresh one would make out-of-date nuggets look
    // current.
    const int32_t stamp = machine->GetCachedLongValue(CKString(kStampValue), -1);
    if (stamp != -1)
        own.SetCachedValue(CKString(kStampValue), stamp);
}
