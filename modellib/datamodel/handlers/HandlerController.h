#pragma once
// HandlerController: owns the twenty-five feature handlers that the
// data-model manager does not make itself, creates them in one fixed order
// the first time the model asks its data sources for further data sources,
// and hands each of them to the model as a data source (every later call
// hands the same objects in the same order). It also answers which objects
// are the media-size-range, media-size-type and tray media-type registries
// of the constraint conditions.
//
// Rows whose handler is not part of this build leave their slot empty and
// are skipped (row 21, the named-paper import handler). Without application
// feature services the toner-saver handler is made with null product data
// and does nothing. The slots are released in reverse order.
//
// THREADING: the thread that owns the data model.

#include <array>
#include <memory>

#include "toolbox/core/DataSource.h"
#include "toolbox/core/Observer.h"

class ApplicationFeatureServicesBase;
class MediaSizeRangeConditionHandler;
class MediaSizeTypeConditionHandler;
class ProductStringLoader;
class TrayMediaTypeHandler;

class HandlerController : public IObserver, public DataSource {
public:
    static constexpr int kRows = 25;

    HandlerController(ProductStringLoader* loader, ApplicationFeatureServicesBase* applicationFeatureServices)
        : m_pLoader(loader), m_pApplicationFeatureServices(applicationFeatureServices)
    {
    }
    ~HandlerController() override;
    HandlerController(const HandlerController&) = delete;
    HandlerController& operator=(const HandlerController&) = delete;

    // IObserver: registers for nothing.
    void ProcessNotification(const INotification&, unsigned) override {}
    CKString GetObserverClassNameHeirarchy() const override { return CKString(u"HandlerController"); }

    // DataSource.
    void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& dataSources) override;
    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}

    // Rows 12, 13 and 14; ExceptionApplicationFailure before the first
    // ProvideAdditionalDataSourceObjects.
    virtual MediaSizeRangeConditionHandler& GetMediaSizeRangeConditionHandler();
    virtual MediaSizeTypeConditionHandler& GetMediaSizeTypeConditionHandler();
    virtual TrayMediaTypeHandler& GetTrayMediaTypeHandler();

    // The handler of a row (1 to 25), null while it is not made or not built.
    DataSource* GetRow(int row) const noexcept;

private:
    std::array<std::unique_ptr<DataSource>, kRows> m_aSlots;
    MediaSizeRangeConditionHandler* m_pRange = nullptr;
    MediaSizeTypeConditionHandler* m_pType = nullptr;
    TrayMediaTypeHandler* m_pTray = nullptr;
    ProductStringLoader* m_pLoader;
    ApplicationFeatureServicesBase* m_pApplicationFeatureServices;
};

// The manager's way of making its one controller.
std::unique_ptr<HandlerController> CreateHandlerController(ProductStringLoader* loader,
                                                           ApplicationFeatureServicesBase* applicationFeatureServices);
