/*
 * Loads an Ed25519 private key from PEM text and appends signature lines to version files. FromPem
 * keeps just the raw key bytes, and Sign builds a new OpenSSL key from them on each call, so a
 * SigningKey holds no OpenSSL object and can be copied. A PEM that does not fit gives an empty
 * optional, while a failure to sign throws, so SignedVersionFile returns no file without its
 * signature.
 */
#include <update/update_signing.h>

#include <update/update_signature.h>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

namespace qnd {

namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

std::optional<std::string> RawKey(EVP_PKEY* key,
                                  int (*get)(const EVP_PKEY*, unsigned char*, std::size_t*))
{
    // The public key's length serves for both getters, since a raw Ed25519 private key is 32 bytes
    // too.
    std::string raw(kEd25519PublicKeyBytes, '\0');
    // Goes in as the room in the buffer and comes back as the bytes written.
    std::size_t length = raw.size();
    if (get(key, reinterpret_cast<unsigned char*>(raw.data()), &length) != 1 ||
        length != raw.size())
        return std::nullopt;
    return raw;
}

} // namespace

std::optional<SigningKey> SigningKey::FromPem(std::string_view pem)
{
    std::unique_ptr<BIO, BioFree> input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (!input)
        return std::nullopt;
    // With neither callback nor passphrase given, OpenSSL asks for one on the terminal when the
    // PEM is encrypted.
    const Key key(PEM_read_bio_PrivateKey(input.get(), nullptr, nullptr, nullptr));
    if (!key || EVP_PKEY_id(key.get()) != EVP_PKEY_ED25519)
        return std::nullopt;
    auto privateKey = RawKey(key.get(), EVP_PKEY_get_raw_private_key);
    auto publicKey = RawKey(key.get(), EVP_PKEY_get_raw_public_key);
    if (!privateKey || !publicKey)
        return std::nullopt;
    SigningKey signing;
    signing.privateKey_ = std::move(*privateKey);
    signing.publicKey_ = std::move(*publicKey);
    return signing;
}

std::string SigningKey::Sign(std::string_view message) const
{
    const Key key(EVP_PKEY_new_raw_private_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(privateKey_.data()),
        privateKey_.size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    std::string signature(kEd25519SignatureBytes, '\0');
    std::size_t length = signature.size();
    if (!key || !context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(message.data()),
                       message.size()) != 1 ||
        length != signature.size())
        throw std::runtime_error("Ed25519 signing is not available");
    return signature;
}

std::string SignedVersionFile(std::string_view bytes, const SigningKey& key)
{
    // The signature covers bytes alone, not the line added here. Its 64 bytes become 88 base64
    // characters, so with the 10-character prefix and CR LF the file grows by 100 bytes.
    return std::string(bytes) + std::string(kSignatureLinePrefix) + Base64Encode(key.Sign(bytes)) +
           "\r\n";
}

} // namespace qnd
