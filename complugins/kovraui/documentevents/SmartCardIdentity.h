#pragma once
// The user of the smart card in the first reader: the user principal name
// of the certificate of the card's key-exchange key, cut at its first
// at-sign (up to 320 characters), and the domain made of the certificate
// subject's domain components, last first, each followed by "." (256
// characters at most).
//
// A card is believed only when its certificate chains to the machine's
// trust anchor for cards (HKLM "Software\Kovra\utility\smartcard"
// "TrustedCAFile", a PEM file) and the card signs a fresh random challenge
// with the certificate's key; without a trust anchor no card is believed.

#include <cstdint>
#include <vector>

#include "toolbox/core/CKString.h"

// True when a user was read; `user` and `domain` are emptied first.
bool ReadSmartCardUserIdentity(CKString& user, CKString& domain);

// The user and domain named by a DER certificate, without any trust in it
// (the reader calls it only for a believed card); true when the whole input
// is one certificate with a principal name.
bool CertificateIdentityNames(const std::vector<uint8_t>& der, CKString& user, CKString& domain);
