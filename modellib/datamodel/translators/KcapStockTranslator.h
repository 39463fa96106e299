#pragma once
// KcapStockTranslator: the named-paper stock files as capability documents.
// It serves the named-paper services' seam over a capability-document
// translator of contents "printer stocks" or "user stocks": the stock list
// of the current settings is written as the document's current-settings
// section (laid out), and read back replacing the list held.
//
// A document that fails to read throws KpifParseException and leaves the
// stock list as it was: a document that does not parse changes nothing,
// and a failure inside the document puts the list held before back.
//
// THREADING: the thread that owns the data model.

#include <memory>

#include "modellib/datamodel/IdWithContext.h"
#include "modellib/datamodel/namedpaper/NamedPaperServices.h"

class KcapTranslator;
class Settings;

class KcapStockTranslator : public NamedPaperStockTranslator {
public:
    // translator: contents EKCAP_PRINTER_STOCKS or EKCAP_USER_STOCKS (any
    // other: ExceptionInvalidArgument); currentSettings: the settings its
    // current-settings section works on.
    KcapStockTranslator(std::unique_ptr<KcapTranslator> translator, Settings& currentSettings);
    ~KcapStockTranslator() override;

    void ImportStocks(const ByteBuffer& document) override;
    ByteBuffer ExportStocks() override;

    KcapTranslator& GetTranslator() noexcept { return *m_pTranslator; }
    const FeatureIdWithContext& GetListContext() const noexcept { return m_oList; }

private:
    std::unique_ptr<KcapTranslator> m_pTranslator;
    Settings& m_rSettings;
    FeatureIdWithContext m_oList;
};
