#pragma once
// The directory server the LDAP-print tests check passwords with: one slapd
// per test suite, and the machine's LDAP client settings that trust its test
// certificate authority.

#include <cstdlib>
#include <memory>

#include "modellib/lanfax/tests/slapd_fixture.h"
#include "toolbox/core/CKString.h"
#include "toolbox/persist/RegistryKey.h"

namespace ldapprinttest {

class Directory {
public:
    // From SetUpTestSuite / TearDownTestSuite.
    static void Start() {
        setenv("LDAPNOINIT", "1", 1);
        Server() = std::make_unique<slapdfix::Slapd>(slapdfix::Persona{});
    }
    static void Stop() { Server().reset(); }
    static slapdfix::Slapd& Get() { return *Server(); }

    // From SetUp: the client settings under "Software\Kovra\utility\ldap".
    static void TrustIt() {
        RegistryKey key = RegistryKey::CreateRegistryKey(plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\utility\\ldap",
                                                         plat::KEY_ALL_ACCESS);
        key.SetStringValue(u"TrustedCAFile", CKString::FromUtf8(slapdfix::Certificates::Get().CaFile()));
        key.SetLongValue(u"ConnectTimeout", 30);
        key.SetLongValue(u"OperationTimeout", 30);
    }

private:
    static std::unique_ptr<slapdfix::Slapd>& Server() {
        static std::unique_ptr<slapdfix::Slapd> server;
        return server;
    }
};

}  // namespace ldapprinttest
