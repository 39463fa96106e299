#pragma once
// The cards in the machine's readers as the platform's card key-store
// provider shows them: each card's name, the certificate of its
// key-exchange key, and signatures made with that key on the card (the key
// never leaves it).
//
// This platform has no card key-store provider of its own: the process's
// token source answers ListSmartCardTokens, and without one there is no
// card. A program (or a test) installs a source with SetSmartCardTokenSource.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class SmartCardToken {
public:
    virtual ~SmartCardToken();
    virtual std::u16string Name() const = 0;
    // The DER certificate of the key-exchange key; empty when the card has none.
    virtual std::vector<uint8_t> KeyExchangeCertificate() const = 0;
    // Signs SHA-256 of `data` with the key-exchange key (PKCS #1 v1.5 for
    // RSA, DER ECDSA otherwise); false when the card refused.
    virtual bool SignSha256(const std::vector<uint8_t>& data, std::vector<uint8_t>& signature) = 0;
};

using SmartCardTokenSource = std::function<std::vector<std::unique_ptr<SmartCardToken>>()>;

// Replaces the process's source (an empty function: no cards).
void SetSmartCardTokenSource(SmartCardTokenSource source);
// The cards present now, in reader order.
std::vector<std::unique_ptr<SmartCardToken>> ListSmartCardTokens();

}  // namespace plat
