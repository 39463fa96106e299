// libFuzzer target for the remembered accounting ids: arbitrary bytes as the
// printer's cached "Last*" values and "AcctTimeStamp", read back by the
// accounting feature. A value may hold anything (foreign, damaged, or sound
// ciphertext around any plain bytes); reading takes what decrypts and never
// reads past a value or stops the job with an error.
//
// Input: one byte whose bit i asks for value i to be stored as the
// encryption of its bytes (else as they come), then per value one length
// byte and that many bytes, in the order of the names below.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "complugins/verticalfeatures/JobAccountingVerticalFeature.h"
#include "platform/spooler/Spooler.h"
#include "platform/testing/ScopedKovraRoot.h"
#include "platform/win/Text.h"
#include "toolbox/core/DataEncrypter.h"
#include "toolbox/env/Printer.h"
#include "toolbox/persist/DataCache.h"

namespace {

constexpr const char16_t* kNames[] = {u"LastUserId",   u"LastAcctId",   u"LastTallimetType", u"LastBillId",
                                      u"LastUserPass", u"LastBillPass", u"AcctTimeStamp"};

// A queue of the spooler stand-in in a scratch root, made once.
PrinterHandle MakeQueue() {
    static plat::ScopedKovraRoot root;
    plat::ResetSpoolerForTests();
    plat::SetSpoolerAdministratorOverride(true);
    const std::string staging = root.Path() + "/staging";
    std::filesystem::create_directories(staging);
    for (const char* f : {"unidrv.dll", "unidrvui.dll", "KVRTEST.GPD"})
        std::ofstream(staging + "/" + f) << f;
    const std::u16string s = plat::Utf8ToUtf16(staging) + u"/";
    plat::DriverInfo d;
    d.name = u"Kovra Fuzz Accounting";
    d.driverPath = s + u"unidrv.dll";
    d.configFile = s + u"unidrvui.dll";
    d.dataFile = s + u"KVRTEST.GPD";
    plat::PrinterInfo q;
    q.printerName = u"Fuzz";
    q.driverName = d.name;
    q.portName = u"LPT1:";
    plat::PrinterHandle h = nullptr;
    if (plat::AddPrinterDriverEx(u"", 3, d, plat::APD_COPY_ALL_FILES) != plat::ERROR_SUCCESS ||
        plat::AddPrinter(q, &h) != plat::ERROR_SUCCESS)
        std::abort();
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PrinterHandle queue = MakeQueue();
    if (size == 0)
        return 0;
    DataCache cache(CKString(u"Fuzz"), 0xFFFFFFFFu, true);
    const uint8_t encrypted = data[0];
    size_t at = 1;
    for (size_t i = 0; i < std::size(kNames); ++i) {
        size_t length = at < size ? data[at++] : 0;
        if (length > size - at)
            length = size - at;
        ByteBuffer bytes(data + at, length);
        at += length;
        if (length && (encrypted >> i & 1))
            bytes = DataEncrypter::EncryptBytes(bytes);
        if (bytes.size() == 0)
            cache.DeleteCache(CKString(kNames[i]));
        else
            cache.SetCachedValue(CKString(kNames[i]), bytes, true);
    }
    JobAccountingVerticalFeature feature;
    feature.SetPrinterContext(queue, nullptr, nullptr);
    CKString user, account, billing, userPass, billPass;
    int32_t type = 0;
    feature.ReadLastUsedIds(user, account, type, billing, userPass, billPass);
    // Nothing longer than the bytes it came from.
    for (const CKString* text : {&user, &account, &billing, &userPass, &billPass})
        if (static_cast<size_t>(text->GetLength()) * 2 > size)
            std::abort();
    (void)feature.GetAccountingTimeStamp();
    return 0;
}
