#pragma once
// Signing version files with an Ed25519 private key in PEM, as
// `openssl genpkey -algorithm ed25519` writes it. Only the publishing tool
// and the tests link this; the program only verifies (update_signature.h).
#include <optional>
#include <string>
#include <string_view>

namespace qnd {

class SigningKey {
public:
    // The key in the PEM text; nothing when it is not an Ed25519 private key.
    static std::optional<SigningKey> FromPem(std::string_view pem);

    // The raw 32-byte public key, which the program is built with in base64.
    const std::string& PublicKey() const { return publicKey_; }
    // The 64-byte signature of message.
    std::string Sign(std::string_view message) const;

private:
    SigningKey() = default;
    std::string privateKey_; // raw 32 bytes
    std::string publicKey_;  // raw 32 bytes
};

// bytes followed by the signature line over them, ended by CR LF. bytes
// should end with a line end, or the signature continues its last line.
std::string SignedVersionFile(std::string_view bytes, const SigningKey& key);

} // namespace qnd
