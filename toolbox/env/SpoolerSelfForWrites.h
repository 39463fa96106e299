#pragma once
// Inside the spooler (its service or an isolation host) the thread acts as
// the spooler itself for writes, not as the client it may be impersonating,
// for the life of the object. Elsewhere the object does nothing.

#include <unistd.h>

#include <cstdint>
#include <optional>

#include "platform/spooler/Spooler.h"
#include "platform/win/Identity.h"

class SpoolerSelfForWrites {
public:
    SpoolerSelfForWrites() {
        plat::PrintExecutionData data;
        plat::GetPrintExecutionData(data);
        if (data.context == plat::PrintExecutionContext::SpoolerService ||
            data.context == plat::PrintExecutionContext::SpoolerIsolationHost)
            m_self.emplace(static_cast<uint32_t>(geteuid()), false);
    }

private:
    std::optional<plat::ScopedThreadIdentity> m_self;
};
