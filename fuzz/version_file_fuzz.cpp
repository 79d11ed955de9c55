// The version file's reading and its signature line. For any bytes: the
// split keeps the bytes in order; base64 takes back only what it writes; the
// bytes signed with a key read as they read unsigned without one (unless
// they end in a signature line of their own, which the signed form takes as
// an entry); and the signed form with any one byte changed is never taken.
#include <update/update_signature.h>
#include <update/update_signing.h>
#include <update/version_file.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Any fixed key does; PEM of the 32-byte seed 1, 2, ..., 32.
constexpr std::string_view kKeyPem =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8g\n"
    "-----END PRIVATE KEY-----\n";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

const qnd::SigningKey& Key()
{
    static const qnd::SigningKey key = [] {
        auto parsed = qnd::SigningKey::FromPem(kKeyPem);
        Check(parsed.has_value());
        return *parsed;
    }();
    return key;
}

void CheckSplit(std::string_view bytes)
{
    const qnd::SignatureSplit split = qnd::SplitSignatureLine(bytes);
    Check(bytes.starts_with(split.signedPart));
    if (!split.hasSignatureLine) {
        Check(split.signedPart.size() == bytes.size());
        return;
    }
    const std::string_view rest = bytes.substr(split.signedPart.size());
    Check(!split.signedPart.empty());
    Check(rest.starts_with(std::string(qnd::kSignatureLinePrefix) +
                           std::string(split.signatureText)));
}

void CheckBase64(std::string_view bytes)
{
    Check(qnd::Base64Decode(qnd::Base64Encode(bytes)) == std::string(bytes));
    if (const auto decoded = qnd::Base64Decode(bytes))
        Check(qnd::Base64Encode(*decoded) == bytes);
}

void CheckSigned(std::string_view bytes)
{
    const bool endsWithLine = bytes.ends_with('\n') || bytes.ends_with('\r');
    if (!endsWithLine || qnd::SplitSignatureLine(bytes).hasSignatureLine)
        return;
    const std::string signedFile = qnd::SignedVersionFile(bytes, Key());
    const qnd::VersionFileReading unsignedRead = qnd::ReadVersionFile(bytes, "");
    const qnd::VersionFileReading signedRead = qnd::ReadVersionFile(signedFile, Key().PublicKey());
    Check(signedRead.problem == unsignedRead.problem);
    Check(signedRead.version == unsignedRead.version);

    std::string altered = signedFile;
    const std::size_t at = static_cast<unsigned char>(bytes[0]) % bytes.size();
    altered[at] = static_cast<char>(altered[at] ^ 0x01);
    Check(qnd::ReadVersionFile(altered, Key().PublicKey()).problem !=
          qnd::VersionFileProblem::None);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckSplit(bytes);
    CheckBase64(bytes);
    const qnd::VersionFileReading reading = qnd::ReadVersionFile(bytes, "");
    // Nothing of a version file that is not taken is handed on.
    Check(reading.problem == qnd::VersionFileProblem::None || reading.version.empty());
    CheckSigned(bytes);
    return 0;
}
