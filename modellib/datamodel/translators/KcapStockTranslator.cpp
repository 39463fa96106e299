/*
 * Imports and exports a named-paper stock list by handing the document to a capability-document
 * translator. The constructor accepts only the two stock contents and picks the matching list
 * context, which the import then uses to save and restore the list.
 */
#include "modellib/datamodel/translators/KcapStockTranslator.h"

#include "modellib/datamodel/AttributeValue.h"
#include "modellib/datamodel/Settings.h"
#include "modellib/datamodel/namedpaper/NamedPaperItem.h"
#include "modellib/datamodel/translators/KcapTranslator.h"
#include "toolbox/core/KovraException.h"

KcapStockTranslator::KcapStockTranslator(std::unique_ptr<KcapTranslator> translator, Settings& currentSettings)
    : m_pTranslator(std::move(translator)), m_rSettings(currentSettings)
{
    // Tested first because the next statement already calls the translator.
    if (!m_pTranslator)
        KOVRA_THROW(ExceptionInvalidArgumentNullPointer, "");
    const KcapContentsOfInterestEnum contents = m_pTranslator->GetContentsOfInterest();
    if (contents != EKCAP_PRINTER_STOCKS && contents != EKCAP_USER_STOCKS)
        KOVRA_THROW(ExceptionInvalidArgument, "");
    m_oList = NamedPaperItem::GetListContext(contents == EKCAP_USER_STOCKS);
}

KcapStockTranslator::~KcapStockTranslator() = default;

void KcapStockTranslator::ImportStocks(const ByteBuffer& document)
{
    // The copy has to be taken before the import, which replaces the list while it reads.
    int code = Settings::E_ABSENT;
    std::unique_ptr<AttributeValue> before = m_rSettings.GetAttributeValueCopy(m_oList, code);
    try {
        m_pTranslator->ImportFromBuffer(document, AttributeTranslator::E_EXTERNAL_DATA_MAY_BE_OLD_VERSION,
                                        AttributeTranslator::E_ACTION_REPLACE);
    } catch (const KovraException&) {
        // A stock file is the user's own data: a broken one must not cost
        // the papers held.
        if (before)
            m_rSettings.SetValueFromCopy(m_oList, *before);
        // The caller still learns of the failure; the restore does not swallow it.
        throw;
    }
}

ByteBuffer KcapStockTranslator::ExportStocks()
{
    ByteBuffer out;
    m_pTranslator->ExportToBuffer(out, AttributeTranslatorForXml::E_RAW_XML_OUTPUT, true);
    return out;
}
