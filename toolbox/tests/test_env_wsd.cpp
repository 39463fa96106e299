// WSD function discovery: the device's address from its property store.

#include <gtest/gtest.h>

#include "test_env_support.h"
#include "toolbox/env/Printer.h"
#include "toolbox/env/WSDFunctionDiscovery.h"

namespace {

// Stands in for the discovery service and answers for a single id, written in upper case. A
// look-up with "uuid:abc-123" therefore succeeds only if the caller has converted the id first.
// The arguments are recorded before the id is compared, so a failed look-up can be inspected too.
class FakeDiscovery : public WsdDiscoveryProvider {
public:
    bool FindFirstInstance(const CKString& category, const CKString& deviceId, WsdPropertyStore& store) override {
        lastCategory = category;
        lastId = deviceId;
        if (deviceId != CKString(u"UUID:ABC-123"))
            return false;
        // The parameter hides the member of the same name; without "this->" the caller's store
        // would be assigned to itself and stay as it was.
        store = this->store;
        return true;
    }
    CKString lastCategory, lastId;
    WsdPropertyStore store;
};

WsdPropertyValue Text(const char16_t* text) {
    WsdPropertyValue v;
    v.kind = WsdPropertyValue::STRING;
    v.strings = {text};
    return v;
}

// Also accepts an empty list, which gives a value of the right kind without a single text. The
// tests treat that differently from one empty text.
WsdPropertyValue Texts(std::vector<CKString> texts) {
    WsdPropertyValue v;
    v.kind = WsdPropertyValue::STRING_VECTOR;
    v.strings = std::move(texts);
    return v;
}

WsdPropertyKey Key(uint32_t pid) { return {CWSDFunctionDiscovery::kPnpxFormat, pid}; }

// Makes a provider the current one for a scope. It holds a plain pointer's registration, so it
// must be declared after the provider: it is then destroyed first and the pointer withdrawn in
// time. Afterwards no provider is set, whatever was there before.
struct Installed {
    explicit Installed(WsdDiscoveryProvider* p) { CWSDFunctionDiscovery::SetDiscoveryProvider(p); }
    ~Installed() { CWSDFunctionDiscovery::SetDiscoveryProvider(nullptr); }
};

}  // namespace

TEST(WsdDiscovery, HostFromUrl) {
    // In the first row the brackets mark the host, so the colons inside it aren't taken for the
    // port's, and the zone index "%4" is kept at this stage. The fourth row is the second without
    // a path: with no slash after the authority, the result is empty. A share path is understood
    // as well, and brackets in the wrong order give nothing.
    const struct {
        const char16_t* url;
        const char16_t* host;
    } cases[] = {
        {u"http://[fe80::1%4]:5357/abc", u"fe80::1%4"},
        {u"http://192.168.0.5:80/wsd", u"192.168.0.5"},
        {u"http://printer.example/x", u"printer.example"},
        {u"http://192.168.0.5:80", u""},
        {u"\\\\server\\share", u"server"},
        {u"no-scheme", u""},
        {u"http://]bad[/", u""},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKString(c.host), CWSDFunctionDiscovery::GetHostFromUrl(c.url)) << CKString(c.url).ToUtf8();
}

TEST(WsdDiscovery, AddressOfTheDevice) {
    FakeDiscovery fake;
    Installed installed(&fake);
    CWSDFunctionDiscovery discovery;
    CKString address;

    // A transport address: its host, without the zone index.
    fake.store = {{Key(CWSDFunctionDiscovery::kPidTransportAddresses), Texts({u"http://[fe80::1%4]:5357/x", u"http://b/"})}};
    // The first of the two texts is used. The id is passed in lower case and reaches the provider
    // in upper case, as the recorded one shows.
    ASSERT_TRUE(discovery.GetDeviceHostAddress(u"uuid:abc-123", address));
    EXPECT_EQ(CKString(u"fe80::1"), address);
    EXPECT_EQ(CKString(u"UUID:ABC-123"), fake.lastId);
    EXPECT_EQ(CKString(u"Provider\\Microsoft.Base.PnP"), fake.lastCategory);

    // The IP address wins over the transport addresses; the last value of a key counts.
    fake.store = {{Key(CWSDFunctionDiscovery::kPidIpAddress), Text(u"10.1.1.1")},
                  {Key(CWSDFunctionDiscovery::kPidTransportAddresses), Text(u"http://192.168.0.5:80/x")},
                  {Key(CWSDFunctionDiscovery::kPidIpAddress), Text(u"10.2.2.2")},
                  {{CWSDFunctionDiscovery::kDeviceIdFormat, CWSDFunctionDiscovery::kPidIpAddress}, Text(u"9.9.9.9")}};
    ASSERT_TRUE(discovery.GetDeviceHostAddress(u"UUID:ABC-123", address));
    EXPECT_EQ(CKString(u"10.2.2.2"), address);

    // An unusable IP value leaves the transport address to decide.
    WsdPropertyValue other;
    // A kind that carries no text, so there is no IP address to read from it.
    other.kind = WsdPropertyValue::OTHER;
    fake.store = {{Key(CWSDFunctionDiscovery::kPidIpAddress), other},
                  {Key(CWSDFunctionDiscovery::kPidTransportAddresses), Text(u"http://192.168.0.5:80/x")}};
    ASSERT_TRUE(discovery.GetDeviceHostAddress(u"UUID:ABC-123", address));
    EXPECT_EQ(CKString(u"192.168.0.5"), address);

    // No "/" after the authority: no host, false.
    fake.store = {{Key(CWSDFunctionDiscovery::kPidTransportAddresses), Text(u"http://192.168.0.5:80")}};
    EXPECT_FALSE(discovery.GetDeviceHostAddress(u"UUID:ABC-123", address));
    EXPECT_TRUE(address.IsEmpty());
    // A transport value without texts fails like a missing one. The call after it fails earlier,
    // because the provider doesn't know the id.
    fake.store = {{Key(CWSDFunctionDiscovery::kPidTransportAddresses), Texts({})}};
    EXPECT_FALSE(discovery.GetDeviceHostAddress(u"UUID:ABC-123", address));
    EXPECT_FALSE(discovery.GetDeviceHostAddress(u"uuid:other", address));
}

// A readable IP value decides even when it is empty: the transport
// addresses are consulted only when there is no IP text at all.
TEST(WsdDiscovery, TheIpValueDecidesWhenItHasAText) {
    FakeDiscovery fake;
    Installed installed(&fake);
    CWSDFunctionDiscovery discovery;
    const WsdPropertyKey ip = Key(CWSDFunctionDiscovery::kPidIpAddress);
    const WsdPropertyKey transport = Key(CWSDFunctionDiscovery::kPidTransportAddresses);
    // The first two rows differ only in the IP value. One empty text is an answer, so the look-up
    // ends without an address although the transport entry could give one; a list without texts is
    // no answer, and the transport entry gives 192.168.0.5.
    const struct {
        const char* what;
        WsdPropertyStore store;
        const char16_t* address;  // null: no answer
    } cases[] = {
        {"empty IP text", {{ip, Text(u"")}, {transport, Text(u"http://192.168.0.5:80/x")}}, nullptr},
        {"IP without texts", {{ip, Texts({})}, {transport, Text(u"http://192.168.0.5:80/x")}}, u"192.168.0.5"},
        {"empty transport text", {{transport, Text(u"")}}, nullptr},
        {"nothing of the format", {{{CWSDFunctionDiscovery::kDeviceIdFormat, CWSDFunctionDiscovery::kPidIpAddress},
                                    Text(u"9.9.9.9")}}, nullptr},
    };
    for (const auto& c : cases) {
        fake.store = c.store;
        // Filled beforehand, so that a failed look-up is seen to clear the caller's string.
        CKString address(u"stale");
        EXPECT_EQ(c.address != nullptr, discovery.GetDeviceHostAddress(u"UUID:ABC-123", address)) << c.what;
        EXPECT_EQ(CKString(c.address ? c.address : u""), address) << c.what;
    }
}

TEST(WsdDiscovery, WithoutTheServiceAndAsComObject) {
    // No provider is installed here, so creating the service reports that the class isn't
    // available, and the look-up fails with the old address cleared.
    CWSDFunctionDiscovery discovery;
    CKString address = u"stale";
    EXPECT_EQ(CLASS_E_CLASSNOTAVAILABLE, discovery.CreateFunctionDiscovery());
    EXPECT_FALSE(discovery.GetDeviceHostAddress(u"uuid:abc-123", address));
    EXPECT_TRUE(address.IsEmpty());

    // Made with new because the last Release deletes it. The count starts at 1 and the successful
    // QueryInterface raises it to 2; the two refused ones leave it alone, so the releases must
    // return 1 and then 0.
    auto* object = new CWSDFunctionDiscovery();
    void* out = nullptr;
    EXPECT_EQ(S_OK, object->QueryInterface(CWSDFunctionDiscovery::kIidFunctionDiscoveryNotification, &out));
    EXPECT_EQ(static_cast<IFunctionDiscoveryNotification*>(object), out);
    // The id of a property format is no interface id, so it is refused, and the pointer left by
    // the successful call must be reset to null.
    EXPECT_EQ(E_NOINTERFACE, object->QueryInterface(CWSDFunctionDiscovery::kPnpxFormat, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(E_POINTER, object->QueryInterface(CWSDFunctionDiscovery::kIidUnknown, nullptr));
    EXPECT_EQ(1u, object->Release());
    // Called between the two releases, while one reference still keeps the object alive.
    EXPECT_EQ(S_OK, object->OnEvent(0, 0, nullptr));
    EXPECT_EQ(0u, object->Release());  // deleted
}

// A queue on a WSD port: the printer's address comes from the WSD look-up
// of the port's "DeviceID" when the port monitor names no host.
TEST(WsdDiscovery, PrinterOnAWsdPortAsksTheLookUp) {
    // Supplies the spooler and the driver that the second queue below names; its own queue stays
    // on LPT1:.
    envtest::SpoolerQueue spooler;
    ASSERT_EQ(plat::ERROR_SUCCESS, plat::AddWsdPort(u"WSD-6c1e-77", u"uuid:abc-123"));
    // A second port of the same name is refused and the first one's id is kept, as the next
    // look-up shows. That look-up spells the name in other letter case and must still find the
    // port.
    EXPECT_EQ(plat::ERROR_ALREADY_EXISTS, plat::AddWsdPort(u"WSD-6c1e-77", u"uuid:other"));
    std::u16string id;
    ASSERT_EQ(plat::ERROR_SUCCESS, plat::GetPortDeviceId(u"wsd-6C1E-77", id));
    EXPECT_EQ(id, u"uuid:abc-123");
    EXPECT_EQ(plat::ERROR_FILE_NOT_FOUND, plat::GetPortDeviceId(u"LPT1:", id));

    plat::PrinterInfo q;
    q.printerName = u"On WSD";
    q.driverName = u"Kovra Test Driver";
    q.portName = u"WSD-6c1e-77";
    plat::PrinterHandle handle = nullptr;
    ASSERT_EQ(plat::ERROR_SUCCESS, plat::AddPrinter(q, &handle));

    CKString address, kind;
    // Without the discovery service: nothing found.
    EXPECT_FALSE(Printer::GetPrinterIPOrHostFromPort(handle, address, kind));
    // Declared before the object that installs it, so that it is destroyed after the provider has
    // been withdrawn.
    FakeDiscovery discovery;
    discovery.store = {{Key(CWSDFunctionDiscovery::kPidTransportAddresses), Texts({u"http://[fe80::1%4]:5357/wsd"})}};
    Installed installed(&discovery);
    // The same call that failed before the provider was there. The port's id goes out in upper
    // case, and the host comes back without brackets, port or zone index.
    ASSERT_TRUE(Printer::GetPrinterIPOrHostFromPort(handle, address, kind));
    EXPECT_EQ(address, CKString(u"fe80::1"));
    EXPECT_EQ(kind, CKString(plat::kWsdPortMonitor));
    EXPECT_EQ(discovery.lastId, CKString(u"UUID:ABC-123"));
    EXPECT_EQ(Printer::GetCurrentPrinterIPOrHost(handle), CKString(u"fe80::1"));
    // The helper closes just the handle of its own queue, so this one is closed here, before the
    // helper resets the spooler.
    plat::ClosePrinter(handle);
}
