#pragma once
// PtPcDataModelSource: where the print-ticket provider gets the printer's
// data model from. The provider asks for a new source whenever it (re)creates
// its workflow (at binding, and when a conversion arrives on a thread other
// than the one that built the model) and keeps it until the next one.
//
// The provider's own source is the plug-in's reusable-model workflow object
// (WorkflowDataModelSource.h); a host (a test) may install another with
// KovraPtProvider::SetDataModelSourceFactory.

#include <functional>
#include <memory>

#include "complugins/KDevmode.h"
#include "modellib/datamodel/FeatureServices.h"
#include "toolbox/core/ByteBuffer.h"
#include "toolbox/env/Printer.h"

class ApplicationFeatureServicesBase;
class ProductData;

class PtPcDataModelSource {
public:
    virtual ~PtPcDataModelSource() = default;
    // Loads the workflow for the printer; false when there is none.
    virtual bool LoadWorkflowForPrinter(PrinterHandle printer) = 0;
    virtual bool IsWorkflowLoaded() const = 0;
    // The printer's product data (null before loading).
    virtual ProductData* GetProductData() = 0;
    // Builds the data model from the devmode (public and private part) and
    // answers its feature services.
    virtual FeatureServices* BuildDataModel(const ByteBuffer& devmode) = 0;
    // Brings the existing model up to date with a changed devmode.
    virtual void ReinitializeDataModel(const ByteBuffer& devmode) = 0;
    // Writes the model into the wrapper's devmode (public and private part).
    virtual bool UpdateDevmodeWithDataModelData() = 0;
    // The wrapper's devmode; its bytes after UpdateDevmodeWithDataModelData.
    virtual KDevmode& GetKDevmode() = 0;
    virtual ByteBuffer GetDevmodeBytes() = 0;
    // The application feature services of the last model built (null: none).
    virtual ApplicationFeatureServicesBase* GetApplicationFeatureServices() { return nullptr; }
};

using PtPcDataModelSourceFactory = std::function<std::unique_ptr<PtPcDataModelSource>()>;
