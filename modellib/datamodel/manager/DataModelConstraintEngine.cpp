/*
 * Keeps the process-wide engine factory in one atomic pointer, null until set, so installing and
 * reading it need no separate lock.
 */
#include "modellib/datamodel/manager/DataModelConstraintEngine.h"

#include <atomic>

namespace {
std::atomic<DataModelConstraintEngineFactory> g_factory{nullptr};
}  // namespace

DataModelConstraintEngineFactory SetDataModelConstraintEngineFactory(DataModelConstraintEngineFactory factory) noexcept
{
    return g_factory.exchange(factory);
}

DataModelConstraintEngineFactory GetDataModelConstraintEngineFactory() noexcept
{
    return g_factory.load();
}
