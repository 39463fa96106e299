#pragma once
// DriverVersionAttributes: the version record of driver data (which driver
// version wrote a devmode, saved settings or a job ticket).
//
// INTERIM: the kind of driver data only, until the data-model manager's
// record with its members (driver and printer identity, versions, time of
// creation) and its readers is built.

#include <cstdint>

namespace DataModelIds {
// 1 any kind, 2 attribute bytes with printer and user identity, 3 job
// ticket, 4 context-based restrictions, 5 capability and status documents,
// 6 attribute-bytes list.
enum KindOfDriverDataEnum : int32_t {
    KIND_OF_DRIVER_DATA_ANY = 1,
    KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES = 2,
    KIND_OF_DRIVER_DATA_KPIF = 3,
    KIND_OF_DRIVER_DATA_CBRS = 4,
    KIND_OF_DRIVER_DATA_KSDF = 5,
    KIND_OF_DRIVER_DATA_ATTRIBUTE_BYTES_LIST = 6,
};
} // namespace DataModelIds

class DriverVersionAttributes {
public:
    explicit DriverVersionAttributes(DataModelIds::KindOfDriverDataEnum kind) noexcept : m_eKind(kind) {}
    DriverVersionAttributes(const DriverVersionAttributes&) = default;
    DriverVersionAttributes& operator=(const DriverVersionAttributes&) = default;
    virtual ~DriverVersionAttributes() = default;

    DataModelIds::KindOfDriverDataEnum GetKindOfDriverData() const noexcept { return m_eKind; }

private:
    DataModelIds::KindOfDriverDataEnum m_eKind;
};
