// The provider's render-side operations (the job ticket of a print job and
// its LAN-fax data file) and the render side's exports.

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "complugins/ptpcprovider/KovraPtProvider.h"
#include "complugins/ptpcprovider/PtPcVocabulary.h"
#include "complugins/ptpcprovider/renderside/RenderSideJobTicket.h"
#include "modellib/datamodel/FeatureServices.h"
#include "platform/os/Files.h"
#include "platform/paths/Paths.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/ClientJobDataReaderWriter.h"
#include "toolbox/env/RevertToPrinterSelfWrapper.h"
#include "toolbox/persist/SimpleFile.h"

namespace {

constexpr uint32_t kFieldLanFaxJobData = 44;
constexpr uint64_t kDriverCapability6144 = 6144;

// Makes a new file for the spooler only, under an unguessable name with
// the prefix "TFD" and the job id, in the spooler's temporary folder, and
// writes the bytes; the file's name, or empty when none could be made (a
// file made but not written whole is removed).
CKString WriteNewFaxDataFile(uint32_t jobId, const ByteBuffer& bytes) {
    // Up to eight random names are tried. Job 300 gives "TFD12C_" and 16 more hex digits, since
    // the id is printed in hexadecimal and each of the 8 random bytes takes two digits. The caller
    // must test the result for empty, the one sign of failure.
    const std::u16string folder = plat::GetTempPath();
    for (int attempt = 0; attempt < 8; ++attempt) {
        uint8_t random[8] = {};
        if (getrandom(random, sizeof random, 0) != ssize_t(sizeof random))
            return CKString();
        CKString name;
        name.Format(u"%sTFD%X_%02x%02x%02x%02x%02x%02x%02x%02x.tmp", CKString(folder).c_str(), jobId, random[0],
                    random[1], random[2], random[3], random[4], random[5], random[6], random[7]);
        std::string linux;
        if (SimpleFile::ConvertToLinuxPath(name, linux) != 0)
            return CKString();
        // O_EXCL makes the open fail when the name is taken, so a file that already exists is not
        // written into. That case alone (EEXIST) earns another name; any other error ends the
        // search. Mode 0600 leaves the file to its owner, the identity this thread acts under now.
        const int fd = ::open(linux.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return CKString();
        }
        const size_t written = plat::WriteToDescriptor(fd, bytes.data(), bytes.size());
        // A write error can surface as late as close, so its result counts as much as the number
        // of bytes written.
        const bool closed = ::close(fd) == 0;
        const bool whole = written == bytes.size() && closed;
        if (!whole) {
            ::unlink(linux.c_str());
            return CKString();
        }
        return name;
    }
    return CKString();
}

// Runs body(provider, whole devmode size) on a provider bound to the
// printer, for a whole devmode (dmSize + dmDriverExtra inside size).
template <class F>
HRESULT WithBoundProvider(void* printer, const uint8_t* devmode, uint32_t size, F&& body) {
    const plat::DevModeView view(const_cast<uint8_t*>(devmode), devmode ? size : 0);
    // The length comes from the devmode's own header, not from the caller's size: dmSize 220 with
    // dmDriverExtra 1000 gives 1220 even when size is 4096. Zero stands for a null or incomplete
    // devmode and is refused below before a provider is made.
    const size_t total = devmode && view.IsFullSize() ? size_t(view.Size()) + view.DriverExtra() : 0;
    if (!printer || total == 0)
        return E_INVALIDARG;
    // The callers are extern "C" exports, so exceptions are turned into HRESULTs here. provider.hr
    // has to be tested before provider.p is used.
    try {
        BoundKovraPtProvider provider(printer);
        return FAILED(provider.hr) ? provider.hr : body(*provider.p, total);
    } catch (const KovraComException& e) {
        return e.GetHresult();
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace

// True also covers a job without a fax entry, which leaves the store as it was. On false the store
// is untouched too.
bool KovraPtProvider::GetLanFaxDataFileFromClientJobData(uint32_t jobId, const ClientJobDataReaderWriter& data,
                                                         KOemPdevXps& store) {
    CKString text;
    if (!renderside::FindClientJobDataEntry(data.GetParameterList(), u'S', kFieldLanFaxJobData, text))
        return true;
    ByteBuffer original;
    if (!renderside::DecodeLanFaxJobData(text, original))
        return false;
    // The render side reads the file as the spooler.
    RevertToPrinterSelfWrapper self;
    // This has to come before the file is made: with mode 0600, the identity that creates the file
    // is the one that can open it later.
    self.RemoveImpersonationToken();
    const CKString file = WriteNewFaxDataFile(jobId, original);
    if (file.IsEmpty())
        return false;
    store.SetFaxDataFile(file);
    return true;
}

HRESULT KovraPtProvider::GetKovraKpifJobTicket(uint32_t jobId, KDevmode& devmode, ByteBuffer& out) {
    out.clear();
    const plat::DevModeView view = devmode.GetPublicDevmode();
    if (view.IsNull())
        return E_INVALIDARG;
    // Held until the ticket is written, because services belongs to the provider's model, which
    // another call could reinitialize meanwhile.
    std::lock_guard<std::recursive_mutex> lock(m_oLock);
    try {
        FeatureServices* services = InitializeOrReInitializeDataModel(view.Bytes(), view.Length());
        RenKpifForXps writer(m_pCoreHelper, *this);
        writer.GetApplicationFeatureServices(m_hPrinter, view);
        KOemPdevXps store;
        const ClientJobDataReaderWriter data(m_hPrinter, jobId);
        // The client's entries go in first so that the spooler's facts win: an L16 or S7 entry is
        // replaced below by the real job id and document name. With job id 0 both client values
        // stand, and S7 also stands when the spooler has no document name.
        renderside::CopyClientJobData(data.GetParameterList(), store);
        if (jobId != 0) {
            store.SetLongValue(KOemPdevXps::kLongJobId, static_cast<int32_t>(jobId));
            plat::JobInfo info;
            if (plat::GetJob(m_hPrinter, jobId, 1, info) == plat::ERROR_SUCCESS && !info.document.empty())
                store.SetStringValue(KOemPdevXps::kStringJobName,
                                     RenBase::GetJobNameWithJobIndex(CKString(info.document), view, m_hPrinter));
        }
        // The ticket does not depend on this result; without a fax file it is still generated.
        GetLanFaxDataFileFromClientJobData(jobId, data, store);
        const uint64_t capability = GetDriverCapability(kDriverCapability6144);
        return RenBase::GenerateKpif(store, m_hPrinter, view, out, m_uPdlFlags, capability, GetProductData(), services)
                   ? S_OK
                   : S_FALSE;
    } catch (const KovraComException& e) {
        out.clear();
        return e.GetHresult();
    }
}

extern "C" HRESULT GenerateKpifFromXpsFilter(void* printer, uint32_t jobId, const uint8_t* devmode, uint32_t size,
                                             uint8_t** ticket, uint32_t* ticketSize) {
    if (!ticket || !ticketSize)
        return E_POINTER;
    *ticket = nullptr;
    *ticketSize = 0;
    return WithBoundProvider(printer, devmode, size, [&](KovraPtProvider& provider, size_t total) -> HRESULT {
        // The caller's devmode is const, so KDevmode works on a private copy of its whole length.
        // The copy is declared first and so outlives kdm.
        std::vector<uint8_t> copy(devmode, devmode + total);
        KDevmode kdm(copy.data(), copy.size(), false);
        ByteBuffer out;
        const HRESULT hr = provider.GetKovraKpifJobTicket(jobId, kdm, out);
        return hr != S_OK ? hr : HandOutCoTaskMemBytes(out.data(), out.size(), ticket, ticketSize);
    });
}

extern "C" HRESULT GetMediaTypeFromXpsFilter(void* printer, const uint8_t* devmode, uint32_t size,
                                             int32_t* mediaType) {
    if (!mediaType)
        return E_POINTER;
    *mediaType = 0;
    return WithBoundProvider(printer, devmode, size, [&](KovraPtProvider& provider, size_t total) -> HRESULT {
        FeatureServices* services = provider.InitializeOrReInitializeDataModel(devmode, total);
        FeatureIdWithContext path;
        // The path runs from the outside in, so the media type is looked up inside the media
        // collection and not as a feature of its own at the top level.
        for (int32_t f : {ptpc::kFeatureEffectiveCol, ptpc::kFeatureMediaCol, ptpc::kFeatureMediaType})
            path.PushFeature(FeatureId(static_cast<DataModelIds::tagFeatureEnum>(f)));
        *mediaType = static_cast<int32_t>(services->GetOptionFeature(path).GetValue().GetValueEnum());
        return S_OK;
    });
}
