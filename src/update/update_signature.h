#pragma once
// The signature of a version file: an Ed25519 signature (OpenSSL's
// libcrypto) over every byte before its last line, written on that line as
//
//     signature <64-byte signature in base64>
//
// The program holds the publisher's public key from its build; a version file
// the key does not verify is not taken. This side only verifies; signing is
// update_signing.h, which only the publishing tool and the tests link.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

inline constexpr std::size_t kEd25519PublicKeyBytes = 32;
inline constexpr std::size_t kEd25519SignatureBytes = 64;
// The word that begins the signature line, with the one blank after it.
inline constexpr std::string_view kSignatureLinePrefix = "signature ";

// Standard base64 with padding. Decode takes exactly what Encode writes:
// nothing else, no blanks, no line breaks, no missing or extra padding.
std::string Base64Encode(std::string_view bytes);
std::optional<std::string> Base64Decode(std::string_view text);

// True when signature is a valid Ed25519 signature of message by the raw
// 32-byte publicKey. False for a key or signature of the wrong length.
bool VerifyEd25519(std::string_view publicKey, std::string_view message,
                   std::string_view signature);

} // namespace qnd
