#pragma once
// InterimVerticalFeature: the stand-in the data-source provider keeps in the
// slot of a vertical feature whose own class is not part of the plug-in yet
// (job accounting, advanced secure print, LDAP print, smart card, print
// warning, user preference, LAN fax). It is a data source that adds nothing
// to the model and records the printer context the provider hands it, so
// the provider's order of initialisation and listing stays the one the
// real feature will see. A real feature takes over its slot by changing
// the slot's type and its creation line in the provider.

#include <cstdint>

#include "toolbox/core/CKString.h"
#include "toolbox/core/DataSource.h"
#include "toolbox/env/Printer.h"

class ProductData;
class WorkflowObject;

class InterimVerticalFeature : public DataSource {
public:
    explicit InterimVerticalFeature(const char16_t* name, int32_t controllerFamily = 0)
        : m_csName(name), m_nControllerFamily(controllerFamily) {}

    void IntegrateSourceData(SourceDataIntegratorInterfaces&) override {}
    void UpdateCurrentSettings(FeatureServices&) override {}

    // The feature's printer context: printer, product, and where the feature
    // takes them the workflow and the platform-feature answer.
    void SetPrinterContext(PrinterHandle printer, ProductData* product, WorkflowObject* workflow = nullptr,
                           bool platformAnswer = false) noexcept {
        m_hPrinter = printer;
        m_pProduct = product;
        m_pWorkflow = workflow;
        m_bPlatformAnswer = platformAnswer;
        m_nContextSequence = ++s_nContextCounter;
    }

    const CKString& GetName() const noexcept { return m_csName; }
    int32_t GetControllerFamily() const noexcept { return m_nControllerFamily; }
    PrinterHandle GetPrinter() const noexcept { return m_hPrinter; }
    ProductData* GetProductData() const noexcept { return m_pProduct; }
    WorkflowObject* GetWorkflow() const noexcept { return m_pWorkflow; }
    bool GetPlatformAnswer() const noexcept { return m_bPlatformAnswer; }
    // 0 before the first context; later contexts get larger numbers, in the
    // order they were set across all interim features of the process.
    uint64_t GetContextSequence() const noexcept { return m_nContextSequence; }

private:
    CKString m_csName;
    int32_t m_nControllerFamily = 0;
    PrinterHandle m_hPrinter = nullptr;
    ProductData* m_pProduct = nullptr;
    WorkflowObject* m_pWorkflow = nullptr;
    bool m_bPlatformAnswer = false;
    uint64_t m_nContextSequence = 0;
    static inline thread_local uint64_t s_nContextCounter = 0;
};
