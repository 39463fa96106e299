#pragma once
// DataSourceProvider: the base of every object that supplies data sources to
// the workflow library, and the keeper of two registry caches of a printer's
// data model ("KDataModelInfoNuggets", "KDataModelState") with their shared
// validity stamp "KInstallableOptionsState".
//
// The caches are a DataCache of the printer, qualified by the registry form
// of the printer's port; in the spooler the machine-wide form
// (HKEY_LOCAL_MACHINE "Software\Kovra\PrinterDriver\V5.0\<printer>\<port>"),
// elsewhere the calling user's low-integrity cache. Every operation, the
// deletes included, uses that port-qualified cache.
//
// Validity stamp: the CRC-32 of the bytes of "KAutoConfig" (the device's
// auto-configuration reply, read from the same cache), seeded with the
// checksum of the device settings DeviceSettingsManager reads from storage;
// without stored device settings there is no stamp.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "toolbox/core/ByteBuffer.h"
#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/env/Printer.h"

class DataCache;

class DataSourceProvider {
public:
    static constexpr const char16_t* kInfoNuggetsValue = u"KDataModelInfoNuggets";
    static constexpr const char16_t* kDataModelStateValue = u"KDataModelState";
    static constexpr const char16_t* kAutoConfigValue = u"KAutoConfig";
    static constexpr const char16_t* kStampValue = u"KInstallableOptionsState";

    DataSourceProvider();
    virtual ~DataSourceProvider();
    DataSourceProvider(const DataSourceProvider&) = delete;
    DataSourceProvider& operator=(const DataSourceProvider&) = delete;

    virtual void GetDataSources(std::vector<std::pair<int32_t, DataSource*>>& dataSources) = 0;
    virtual void SaveInfoNuggets(PrinterHandle printer, const ByteBuffer& nuggets);
    // -1: no cache, no nuggets, no stamp or no device settings; 1: the stored
    // stamp is the current one; 0: it is not.
    virtual int32_t IsInfoNuggetsCacheValid(PrinterHandle printer);
    virtual void DeleteInfoNuggets(PrinterHandle printer);
    virtual void GetInfoNuggets(PrinterHandle printer, ByteBuffer& nuggets);
    // The machine-wide nuggets and stamp (as the spooler's provider keeps
    // them) copied into this provider's own cache.
    virtual void CopyInfoNuggetsToCurrentUser(PrinterHandle printer);
    virtual void SaveDataModelState(PrinterHandle printer, const ByteBuffer& state);
    virtual int32_t IsDataModelStateCacheValid(PrinterHandle printer);
    virtual void DeleteDataModelState(PrinterHandle printer);
    virtual void GetDataModelState(PrinterHandle printer, ByteBuffer& state);

    // The stamp of the printer now; false when it cannot be computed.
    bool ComputeStamp(PrinterHandle printer, uint32_t& stamp);

protected:
    // Whether this provider's cache is the machine-wide one (in the spooler).
    virtual bool UsesMachineWideCache() const;

private:
    DataCache& Cache(PrinterHandle printer);
    static std::unique_ptr<DataCache> OpenCache(PrinterHandle printer, bool machineWide, bool allowWrites);
    void Save(PrinterHandle printer, const char16_t* name, const ByteBuffer& bytes);
    int32_t IsValid(PrinterHandle printer, const char16_t* name);
    void Delete(PrinterHandle printer, const char16_t* name);
    void Get(PrinterHandle printer, const char16_t* name, ByteBuffer& bytes);

    std::unique_ptr<DataCache> m_pCache;
};
