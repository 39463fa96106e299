/*
 * Fetches the colour modes stored on the device, turns them into option changes of the data model
 * and keeps them as cache bytes. The download thread passes the document through ParseDocument and
 * stores the result in m_downloaded, while cached bytes pass through UnpackModes into m_cached.
 * Both lists reach the model through ApplyModes, and PackModes turns m_downloaded into the bytes
 * for the cache. Every access to either list holds the lock from GetLock. SetDefaultNames is a
 * separate path that uses neither list and sets fixed texts as display names.
 */
#include "modellib/deviceinterface/readers/ZandrelVCDs.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "modellib/datamodel/ICapabilitiesIntegrator.h"
#include "netio/http/KHttp.h"
#include "toolbox/core/ExecutionContext.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/env/TextResourceLoader.h"
#include "toolbox/persist/MicrosoftXmlParser.h"
#include "toolbox/persist/XmlDom.h"

using namespace DataModelIds;

namespace {

// Slot n is value kFirstCustomValue + n - 1, so slots 1 to 10 are 6021 to 6030. SetDefaultNames
// runs on past them to 6040.
constexpr int32_t kFirstCustomValue = 6021, kSlots = 10;
constexpr int kRgbFeatures[] = {143, 123, 125};
constexpr int kCmykFeatures[] = {129, 131, 293, 295};

FeatureIdWithContext Path(int feature)
{
    FeatureIdWithContext path;
    path.PushFeature(FeatureId(static_cast<tagFeatureEnum>(feature)));
    return path;
}

ValueId V(int32_t v) { return ValueId(static_cast<tagValueEnum>(v)); }

}  // namespace

ZandrelVCDs::ZandrelVCDs()
    : ThreadedBidi(EVENT_UPDATE_ZANDREL_VCDS_DATA, DATA_MODEL_CONNECTED, CKString(u"KZandrelVCDs"), kCacheSeed, -1)
{
}

// The thread's lambda captures this and writes m_downloaded, so the threads have to end here,
// before the members are destroyed.
ZandrelVCDs::~ZandrelVCDs() { ShutDownThreads(); }

// The model must already offer the first custom value under feature 143. The integrator is tested
// for null before GetOptions is called on it.
bool ZandrelVCDs::ProceedWithBidi()
{
    if (ReadProductFacts().controllerFamily != 8430 || !GetCapabilitiesIntegrator())
        return false;
    std::vector<ValueId> values;
    GetCapabilitiesIntegrator()->GetOptions(Path(143), values);
    return std::find(values.begin(), values.end(), V(kFirstCustomValue)) != values.end();
}

// False means the document is unusable and leaves the caller's list as it was. True with an empty
// list means the device has no modes, which matters because ApplyModes withdraws every slot that
// is not in the list.
bool ZandrelVCDs::ParseDocument(const ByteBuffer& document, std::vector<ColorMode>& modes)
{
    const std::string_view text(reinterpret_cast<const char*>(document.data()), document.size());
    // A plain byte search turns away pages of another kind before a parser is set up.
    if (text.find("ColorModeCount") == std::string_view::npos)
        return false;
    MicrosoftXmlParser parser(CKString(u"ZandrelVCDs"), false);
    if (!parser.parse(document))
        return false;
    const std::unique_ptr<XmlDomDocument> dom = parser.getDocument();
    const XmlDomElement root = dom->getDocumentElement();
    if (!root.isValid())
        return false;
    // MULTIRSP may be the root itself or lie deeper, so the root's own name is tested before the
    // search below it.
    XmlDomNodePtr multi = root.getNodeName() == u"MULTIRSP" ? XmlDomNodePtr(root)
                                                             : root.FindNamedChildElementNodeRecursive(CKString(u"MULTIRSP"), 0);
    modes.clear();
    if (!multi)
        return true;
    for (const XmlDomElement& instance : multi->getElementsByTagName(CKString(u"INSTANCE"))) {
        CKString cls;
        if (!instance.GetAttribute(CKString(u"CLASSNAME"), cls) || cls != u"KovraCIM_DownloadedColorMode")
            continue;
        CKString name, type, slot;
        // Properties may come in any order, and a repeated one overwrites the earlier value. Nodes
        // that are not elements, such as whitespace text, are passed over.
        for (XmlDomNode child = instance.getFirstChild(); child.isValid(); child = child.getNextSibling()) {
            if (!child.isElement())
                continue;
            CKString property;
            if (!XmlDomElement(child).GetAttribute(CKString(u"NAME"), property))
                continue;
            XmlDomNodePtr value = child.FindNamedChildElementNode(CKString(u"VALUE"));
            const CKString v = value ? value->GetTextValue().Left(255) : CKString();
            if (property == u"ColorModeName")
                name = v;
            else if (property == u"VCDType")
                type = v;
            else if (property == u"ColorModeSlotIndex")
                slot = v;
        }
        // strtol gives 0 for an empty or non-numeric index and the largest long for one that
        // overflows, so the range test below drops both. CMYK in slot 4 becomes 2 * 100 + 4 = 204.
        const long n = std::strtol(slot.ToUtf8().c_str(), nullptr, 10);
        const int32_t kind = type == u"RGB" ? kRgb : type == u"CMYK" ? kCmyk : 0;
        if (kind == 0 || n < 1 || n > kSlots || modes.size() >= kMaximumModes)
            continue;
        modes.push_back(ColorMode{name, kind * 100 + static_cast<int32_t>(n)});
    }
    return true;
}

ByteBuffer ZandrelVCDs::PackModes(const std::vector<ColorMode>& modes)
{
    ByteBuffer out;
    out.appendDword(static_cast<uint32_t>(modes.size()));
    for (const ColorMode& m : modes) {
        // At most 255 UTF-16 units make 510 bytes, which fits the two-byte length in front of the
        // name.
        ByteBuffer(m.name.Left(255)).persistToByteStream(out);
        out.appendDword(static_cast<uint32_t>(m.number));
    }
    return out;
}

// Every false return leaves modes empty, so a damaged cache never yields part of a list.
bool ZandrelVCDs::UnpackModes(const ByteBuffer& bytes, std::vector<ColorMode>& modes)
{
    modes.clear();
    if (bytes.size() < 4)
        return false;
    const uint32_t count = static_cast<uint32_t>(bytes.getAsLongValue());
    // Even an empty name takes two length bytes and four number bytes. With 16 bytes there is room
    // for (16 - 4) / 6 = 2 modes, and a count of 3 is refused before the loop starts.
    if (count > kMaximumModes || count > (bytes.size() - 4) / 6)
        return false;
    const uint8_t* p = bytes.data() + 4;
    const uint8_t* end = bytes.data() + bytes.size();
    try {
        for (uint32_t i = 0; i < count; ++i) {
            ByteBuffer name;
            name.initializeFromByteStream(p, end);
            // An odd length cannot be UTF-16, and four bytes must remain before p[0] to p[3] are
            // read.
            if (name.size() % 2 || end - p < 4) {
                modes.clear();
                return false;
            }
            const int32_t number = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
            p += 4;
            modes.push_back(ColorMode{name.getAsStringValue(), number});
        }
    } catch (const ExceptionIndexOutOfBounds&) {
        modes.clear();
        return false;
    }
    return true;
}

// Compares the wanted slots with the options of each feature and sends only the differences.
void ZandrelVCDs::ApplyModes(const std::vector<ColorMode>& modes, ICapabilitiesIntegrator& capabilities)
{
    auto apply = [&](int32_t kind, const int* features, size_t count) {
        for (size_t f = 0; f < count; ++f) {
            const FeatureIdWithContext path = Path(features[f]);
            std::vector<ValueId> values;
            capabilities.GetOptions(path, values);
            std::vector<ValueId> withdrawn, offered;
            for (int32_t slot = 1; slot <= kSlots; ++slot) {
                const ValueId value = V(kFirstCustomValue + slot - 1);
                // RGB slot 3 is looked up as number 103 and stands for value 6023. If two modes
                // share a number, the first in the list wins.
                const auto mode = std::find_if(modes.begin(), modes.end(),
                                               [&](const ColorMode& m) { return m.number == kind * 100 + slot; });
                const bool present = std::find(values.begin(), values.end(), value) != values.end();
                if (mode == modes.end()) {
                    if (present)
                        withdrawn.push_back(value);
                    continue;
                }
                if (!present)
                    offered.push_back(value);
                // The name is set for values already offered too, since the device may hold a
                // different mode in that slot by now.
                capabilities.ChangeValueDisplayString(value, mode->name);
            }
            if (!withdrawn.empty())
                capabilities.RemoveOptionsCapability(path, withdrawn);
            if (!offered.empty())
                capabilities.AddOptionsCapability(path, offered, true);
        }
    };
    apply(kRgb, kRgbFeatures, std::size(kRgbFeatures));
    apply(kCmyk, kCmykFeatures, std::size(kCmykFeatures));
}

// The thread returns 0 even when the download or the parsing fails; only SetBidiSuccess tells a
// good run from that, and m_downloaded keeps its earlier content.
bool ZandrelVCDs::RunDownloadThread(plat::Thread& thread)
{
    return thread.Start([this]() -> uint32_t {
        ExecutionContextLifetime context(new BasicExecutionContext(ECIE_THREAD_ZANDREL_VCDS, __FILE__,
                                                                   u"RunVCDDownload", __LINE__, false, CKString()));
        try {
            if (!ApplyThreadToken(u"RunVCDDownload"))
                return 1;
            KHttp http(GetStopEvent(), GetOwnerWaitMilliseconds(), KHttp::ProgressCallback());
            http.SetMaximumResponseSize(4u * 1024u * 1024u);
            ByteBuffer document;
            std::vector<ColorMode> modes;
            if (!http.DownloadHttpContent(GetPort(), CKString(u"downloadedvcds.html"), document, true, nullptr,
                                          nullptr) ||
                !ParseDocument(document, modes))
                return 0;
            {
                // Parsing filled a local list, so the lock is held just for the move, and other
                // threads see either the old list or the new one whole.
                OwnedCriticalResource hold(GetLock());
                m_downloaded = std::move(modes);
            }
            // Set after the list is stored, so that whoever acts on the success finds the new
            // modes.
            SetBidiSuccess(true);
            return 0;
        } catch (const std::exception& e) {
            ReportDownloadException(&e, u"RunVCDDownload");
        } catch (...) {
            ReportDownloadException(nullptr, u"RunVCDDownload");
        }
        return 1;
    });
}

bool ZandrelVCDs::UpdateDataModelWithBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    if (!GetCapabilitiesIntegrator())
        return false;
    ApplyModes(m_downloaded, *GetCapabilitiesIntegrator());
    return true;
}

bool ZandrelVCDs::UpdateDataModelWithCachedBidiInfo()
{
    OwnedCriticalResource hold(GetLock());
    if (!GetCapabilitiesIntegrator())
        return false;
    ApplyModes(m_cached, *GetCapabilitiesIntegrator());
    return true;
}

bool ZandrelVCDs::ProvideCacheDataBytes(ByteBuffer& bytes)
{
    {
        // The lock covers only the packing; the invalidation below runs without it.
        OwnedCriticalResource hold(GetLock());
        bytes = PackModes(m_downloaded);
    }
    InvalidateProviderCachesIfChanged(bytes);
    return true;
}

bool ZandrelVCDs::UnpackCachedDataBytes(ByteBuffer& bytes)
{
    // Unpacked into a local list first, so bad bytes leave m_cached untouched.
    std::vector<ColorMode> modes;
    if (!UnpackModes(bytes, modes))
        return false;
    OwnedCriticalResource hold(GetLock());
    m_cached = std::move(modes);
    return true;
}

void ZandrelVCDs::SetDefaultNames(const ProductData* product, ICapabilitiesIntegrator* capabilities)
{
    if (product)
        GetProductData().CopyFromAnother(*product, false, false);
    if (!capabilities)
        return;
    // ProceedWithBidi asks the base class for the integrator, so the initialisation has to come
    // before it.
    InitializeWithCapabilities(TERMINATION_MODE_1, CKString(), nullptr, capabilities);
    if (!ProceedWithBidi())
        return;
    // Ten texts serve twenty values: i = 12 gives value 6033 the text at index 2, the same as
    // value 6023.
    static const uint32_t kTexts[10] = {3746, 4343, 935, 3646, 1695, 2158, 3041, 3874, 2157, 624};
    for (int32_t i = 0; i < 20; ++i)
        capabilities->ChangeValueDisplayString(V(kFirstCustomValue + i), TextResourceLoader::LoadStringW(kTexts[i % 10]));
}
