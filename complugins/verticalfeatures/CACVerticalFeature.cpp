/*
 * Holds back a job when the smart-card service or a reader is missing and the caller wants this
 * reported. CheckReaderAtStartDoc first asks whether the job may run a prompting step, then takes
 * the service's code from CheckReaders and turns it into one of two messages. SetPrinterContext
 * has to run before it, because the driver flags are read from that printer.
 */
#include "complugins/verticalfeatures/CACVerticalFeature.h"

#include <string>

#include "complugins/VirtualizedPDevJobDataMgr.h"
#include "complugins/prompts/PrintTimePrompts.h"
#include "complugins/verticalfeatures/VerticalFeature.h"
#include "platform/smartcard/SmartCard.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/PrintDriver.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/env/UiPrompts.h"

CACVerticalFeature::~CACVerticalFeature() = default;

void CACVerticalFeature::SetPrinterContext(PrinterHandle printer, const ProductData& product) {
    m_hPrinter = printer;
    m_oProduct = product;
}

// The code returned is that of establishing the context or, if this worked, of listing the
// readers; the result of the release is left out so that it cannot hide either.
int32_t CACVerticalFeature::CheckReaders() {
    plat::SCardContext context = 0;
    int32_t rc = plat::SCardEstablishContext(plat::SCARD_SCOPE_USER, &context);
    if (rc == plat::SCARD_S_SUCCESS) {
        plat::SCardIsValidContext(context);
        std::u16string readers;
        rc = plat::SCardListReadersW(context, readers);
    }
    plat::SCardReleaseContext(context);
    return rc;
}

bool CACVerticalFeature::CheckReaderAtStartDoc(HDC dc, void*, bool report) {
    const uint64_t pdlFlags = vertical::ReadPdlFlags(m_hPrinter);
    VirtualizedPDevJobDataMgr jobData(dc, m_hPrinter, pdlFlags, 0);
    if (!vertical::MayRunPromptingStep(jobData))
        return true;
    const int32_t rc = CheckReaders();
    // Without `report` a failed check does not stop the job.
    if (rc == plat::SCARD_S_SUCCESS || !report)
        return true;
    // Service missing or stopped picks one pair of texts; every other failure is shown as a
    // missing reader.
    const bool noService = rc == plat::SCARD_E_NO_SERVICE || rc == plat::SCARD_E_SERVICE_STOPPED;
    uint32_t style = UiPrompts::kOk | UiPrompts::kIconWarning;
    if (TextResourceLoader::IsRightToLeftLanguage())
        style |= UiPrompts::kRightToLeftReading;
    RunSmartCardMessageThread(TextResourceLoader::LoadStringW(noService ? kNoServiceText : kNoReaderText),
                              TextResourceLoader::LoadStringW(noService ? kNoServiceCaption : kNoReaderCaption), style);
    return false;
}
