/*
 * Converts bytes to base64 text and back, and checks Ed25519 signatures through OpenSSL. Both
 * conversions work on groups of 24 bits, three bytes against four digits, highest bits first.
 * Malformed text gives an empty optional and a signature that does not hold gives false, so
 * callers need no exception handling for bad input. OpenSSL objects sit in unique_ptr, which frees
 * them on the early returns too.
 */
#include <update/update_signature.h>

#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace qnd {

namespace {

constexpr std::string_view kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kPadding = '=';
constexpr int kNotADigit = -1;

int DigitValue(char c)
{
    const std::size_t at = kBase64Digits.find(c);
    return at == std::string_view::npos ? kNotADigit : static_cast<int>(at);
}

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

const unsigned char* Bytes(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

std::string Base64Encode(std::string_view bytes)
{
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            // Absent bytes count as zero, which gives the zero spare bits Base64Decode insists on.
            const auto byte = i < count ? static_cast<unsigned char>(bytes[at + i]) : 0U;
            group = (group << 8) | byte;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            const std::size_t digit = (group >> (18 - 6 * i)) & 0x3F;
            // count bytes need count + 1 digits: "M" (0x4D) makes the group 0x4D0000, whose digits
            // 19 and 16 give "TQ", then two pads follow.
            text.push_back(i <= count ? kBase64Digits[digit] : kPadding);
        }
    }
    return text;
}

// The padding bits of the last digit must be zero, so that each byte string
// has exactly one text: a signature line cannot be varied without notice.
std::optional<std::string> Base64Decode(std::string_view text)
{
    // Empty text passes and decodes to an empty string, not to a refusal.
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::string bytes;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        std::size_t padding = 0;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            // Anywhere but in the last two places of the last group, '=' falls through to
            // DigitValue and is refused as no digit.
            if (c == kPadding && last && i >= 2) {
                ++padding;
                group <<= 6;
                continue;
            }
            const int value = DigitValue(c);
            // The test of padding refuses a digit after a pad, as in "TQ=A".
            if (value == kNotADigit || padding > 0)
                return std::nullopt;
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        const std::size_t count = 3 - padding;
        // One pad leaves 8 unused low bits, two leave 16. "TQ==" gives 0x4D0000 and passes; "TR=="
        // gives 0x4D1000 and is refused for the leftover 0x1000.
        if ((padding == 1 && (group & 0xFF) != 0) || (padding == 2 && (group & 0xFFFF) != 0))
            return std::nullopt;
        for (std::size_t i = 0; i < count; ++i)
            bytes.push_back(static_cast<char>((group >> (16 - 8 * i)) & 0xFF));
    }
    return bytes;
}

bool VerifyEd25519(std::string_view publicKey, std::string_view message, std::string_view signature)
{
    if (publicKey.size() != kEd25519PublicKeyBytes || signature.size() != kEd25519SignatureBytes)
        return false;
    std::unique_ptr<EVP_PKEY, KeyFree> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, Bytes(publicKey), publicKey.size()));
    std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
    // No digest is named because Ed25519 does its own hashing; for the same reason the message
    // goes in whole, in one call, not in updates.
    if (!key || !context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // OpenSSL may return a negative value on an error, so a plain truth test would take that for a
    // valid signature.
    return EVP_DigestVerify(context.get(), Bytes(signature), signature.size(), Bytes(message),
                            message.size()) == 1;
}

} // namespace qnd
