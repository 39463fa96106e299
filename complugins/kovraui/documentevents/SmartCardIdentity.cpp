/*
 * Turns the certificate of a smart card into a user and a domain with OpenSSL.
 * ReadSmartCardUserIdentity finds the trust anchor, takes the first listed token, decodes its
 * certificate, checks the chain and then the card's signature, and extracts the names last.
 * CertificateIdentityNames runs the same decoding and extraction on given bytes without those two
 * checks. Failures come back as false, null or an empty value, and the OpenSSL objects that need
 * freeing sit in owning pointers, so early returns release them.
 */
#include "complugins/kovraui/documentevents/SmartCardIdentity.h"

#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "platform/smartcard/SmartCardToken.h"
#include "toolbox/core/KovraException.h"
#include "toolbox/persist/RegistryKey.h"

namespace {

constexpr size_t kUserLimit = 320, kDomainLimit = 256, kChallengeSize = 32;

// The free function is part of the type, so the deleter holds no state and a pointer cannot be
// paired with another free call at run time.
template <typename T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using X509Ptr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Freer<X509_STORE, X509_STORE_free>>;
using StoreContextPtr = std::unique_ptr<X509_STORE_CTX, Freer<X509_STORE_CTX, X509_STORE_CTX_free>>;
using DigestPtr = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX, EVP_MD_CTX_free>>;
using NamesPtr = std::unique_ptr<GENERAL_NAMES, Freer<GENERAL_NAMES, GENERAL_NAMES_free>>;

std::string TrustAnchorFile() {
    try {
        RegistryKey key;
        // A key that does not open falls through to the empty string, as an exception does;
        // ReadSmartCardUserIdentity takes that as a refusal.
        if (RegistryKey::OpenRegistryKey(key, plat::HKEY_LOCAL_MACHINE, u"Software\\Kovra\\utility\\smartcard",
                                         plat::KEY_READ))
            return key.GetStringValue(u"TrustedCAFile").ToUtf8();
    } catch (const KovraException&) {
        // No readable setting: no anchor.
    }
    return std::string();
}

bool ChainsToAnchor(X509* certificate, const std::string& anchorFile) {
    StorePtr store(X509_STORE_new());
    // The store holds what this file contains and no system default locations are added, so
    // nothing else can anchor a chain.
    if (!store || X509_STORE_load_file(store.get(), anchorFile.c_str()) != 1)
        return false;
    StoreContextPtr context(X509_STORE_CTX_new());
    // The null means no extra certificates are offered: an intermediate has to be in the anchor
    // file for a chain through it to be built.
    if (!context || X509_STORE_CTX_init(context.get(), store.get(), certificate, nullptr) != 1)
        return false;
    // The call can also return a negative value on an error, so the result is compared with 1
    // instead of being tested as a truth value.
    return X509_verify_cert(context.get()) == 1;
}

// The card proves it holds the certificate's key.
bool SignsFreshChallenge(plat::SmartCardToken& card, X509* certificate) {
    std::vector<uint8_t> challenge(kChallengeSize), signature;
    if (RAND_bytes(challenge.data(), static_cast<int>(challenge.size())) != 1)
        return false;
    if (!card.SignSha256(challenge, signature) || signature.empty())
        return false;
    // A borrowed pointer that lives as long as the certificate; it must not be freed here.
    EVP_PKEY* key = X509_get0_pubkey(certificate);
    DigestPtr digest(EVP_MD_CTX_new());
    // The raw challenge is passed and hashed with SHA-256 inside the verification, so the card's
    // signature must be over that digest of the same 32 bytes.
    return key && digest && EVP_DigestVerifyInit(digest.get(), nullptr, EVP_sha256(), nullptr, key) == 1 &&
           EVP_DigestVerify(digest.get(), signature.data(), signature.size(), challenge.data(), challenge.size()) == 1;
}

std::string Utf8Of(const ASN1_STRING* text) {
    unsigned char* out = nullptr;
    const int length = ASN1_STRING_to_UTF8(&out, text);
    if (length < 0)
        return std::string();
    // Built with the length, so a zero byte inside the text does not cut it short.
    std::string value(reinterpret_cast<char*>(out), static_cast<size_t>(length));
    OPENSSL_free(out);
    return value;
}

// The user principal name of the subject's alternative names.
CKString PrincipalName(X509* certificate) {
    // Null when the extension is missing, cannot be decoded or occurs more than once.
    NamesPtr names(static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr)));
    if (!names)
        return CKString();
    for (int i = 0; i < sk_GENERAL_NAME_num(names.get()); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names.get(), i);
        // The type is tested first because otherName is a member of a union and valid for
        // GEN_OTHERNAME alone.
        if (name->type != GEN_OTHERNAME || OBJ_obj2nid(name->d.otherName->type_id) != NID_ms_upn)
            continue;
        const ASN1_TYPE* value = name->d.otherName->value;
        if (!value || value->type != V_ASN1_UTF8STRING)
            continue;
        std::u16string text = CKString::FromUtf8(Utf8Of(value->value.utf8string)).ToU16String();
        // The limit applies before the search for the at-sign: with 330 characters and the at-sign
        // at index 325, the first 320 are returned whole.
        if (text.size() > kUserLimit)
            text.resize(kUserLimit);
        const size_t at = text.find(u'@');
        // The first UTF-8 principal name decides, even when nothing stands before its at-sign;
        // NamesOf then reports failure.
        return CKString(at == std::u16string::npos ? text : text.substr(0, at));
    }
    return CKString();
}

CKString DomainOf(X509* certificate) {
    const X509_NAME* subject = X509_get_subject_name(certificate);
    std::u16string domain;
    // Walks backwards, so the entries "net", "corp" in certificate order give "corp.net.".
    for (int i = X509_NAME_entry_count(subject) - 1; i >= 0; --i) {
        const X509_NAME_ENTRY* entry = X509_NAME_get_entry(subject, i);
        if (OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)) != NID_domainComponent)
            continue;
        domain += CKString::FromUtf8(Utf8Of(X509_NAME_ENTRY_get_data(entry))).ToU16String();
        domain += u'.';
    }
    if (domain.size() > kDomainLimit)
        domain.resize(kDomainLimit);
    return CKString(domain);
}

X509Ptr Decode(const std::vector<uint8_t>& der) {
    if (der.empty())
        return nullptr;
    const unsigned char* at = der.data();
    X509Ptr certificate(d2i_X509(nullptr, &at, static_cast<long>(der.size())));
    // d2i_X509 moves the pointer past what it consumed; bytes left over mean the input is more
    // than one certificate and is refused.
    if (certificate && at != der.data() + der.size())
        certificate.reset();
    return certificate;
}

// An empty user fails and leaves the domain as it was; an empty domain is accepted.
bool NamesOf(X509* certificate, CKString& user, CKString& domain) {
    user = PrincipalName(certificate);
    if (user.IsEmpty())
        return false;
    domain = DomainOf(certificate);
    return true;
}

}  // namespace

bool CertificateIdentityNames(const std::vector<uint8_t>& der, CKString& user, CKString& domain) {
    user = CKString();
    domain = CKString();
    const X509Ptr certificate = Decode(der);
    return certificate && NamesOf(certificate.get(), user, domain);
}

bool ReadSmartCardUserIdentity(CKString& user, CKString& domain) {
    user = CKString();
    domain = CKString();
    // Looked up first, so without an anchor no reader is touched.
    const std::string anchor = TrustAnchorFile();
    if (anchor.empty())
        return false;
    std::vector<std::unique_ptr<plat::SmartCardToken>> cards = plat::ListSmartCardTokens();
    if (cards.empty() || !cards.front())
        return false;
    plat::SmartCardToken& card = *cards.front();
    const X509Ptr certificate = Decode(card.KeyExchangeCertificate());
    // The order matters: a card is asked to sign only after its certificate has chained to the
    // anchor.
    if (!certificate || !ChainsToAnchor(certificate.get(), anchor) || !SignsFreshChallenge(card, certificate.get()))
        return false;
    if (NamesOf(certificate.get(), user, domain))
        return true;
    // NamesOf fails only with an empty user, so both outputs are empty on this path.
    domain = CKString();
    return false;
}
