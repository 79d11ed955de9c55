// The version file read by itself: the signature line, with and without a
// key, and the base64 it is written in. The update's own cases, against a
// server, are in online_update_test.cpp.
#include <update/update_signature.h>
#include <update/update_signing.h>
#include <update/version_file.h>

#include <gtest/gtest.h>
#include <support/signing_keys.h>

#include <optional>
#include <string>

namespace qnd {
namespace {

using namespace std::string_literals;

// The SHA-256 digest, in hex, of the three bytes "abc". The Vouches check on the signed file
// passes exactly that content, so the two must change together.
const std::string kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// A whole manifest entry. Cut off after the 3, without the digest, the same line counts as
// BadManifest once it is signed.
const std::string kEntry = "qnd/revlist.csv 3 " + kAbc;

// Every call has to give a different key: the "another key" case signs with one and verifies with
// another.
SigningKey NewKey()
{
    return *SigningKey::FromPem(test::NewEd25519Pem());
}

TEST(Base64Test, RoundTripsAndTakesOnlyTheOneTextOfEachByteString)
{
    // Lengths 0 to 4 cover each kind of padding. The last row yields both '/' and '+' and holds a
    // NUL, so its length is passed explicitly; without it the string would end after the first
    // byte.
    const std::pair<std::string, std::string> known[] = {
        {"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
        {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {std::string("\xff\x00\xfe", 3), "/wD+"},
    };
    for (const auto& [bytes, text] : known) {
        EXPECT_EQ(Base64Encode(bytes), text);
        // Empty text must decode to an empty string, not to nullopt, which is kept for refusals.
        EXPECT_EQ(Base64Decode(text), bytes) << text;
    }
    // "Zh==" and "Zm9=" are well padded but have a bit set that belongs to no byte. "f" leaves 'g'
    // (100000) as its second digit; 'h' (100001) would give the same byte, so one byte string
    // would have two texts.
    for (const char* wrong : {"Zg", "Zg=", "Zg===", "Zh==", "Zm9=", "Zm 9v", "Zm9v\n",
                              "Z===", "=Zm9", "Zg==Zm9v", "Zm-v"})
        EXPECT_FALSE(Base64Decode(wrong).has_value()) << wrong;
}

struct SplitCase {
    std::string bytes;
    bool hasSignatureLine;
    // The exact bytes the signature covers, including the line end before the signature line; the
    // whole input when there is no such line.
    std::string signedPart;
    // What follows "signature " without its line end, not yet checked as base64: "x y" comes
    // through as it is.
    std::string signatureText;
};

TEST(VersionFileTest, SignatureLineIsTheLastLineButNeverTheFirst)
{
    const SplitCase cases[] = {
        {"2\r\nsignature QQ==\r\n", true, "2\r\n", "QQ=="},
        {"2\nsignature QQ==", true, "2\n", "QQ=="},
        {"2\rsignature QQ==\r", true, "2\r", "QQ=="},
        {"2\r\n" + kEntry + "\r\nsignature x y\r\n", true, "2\r\n" + kEntry + "\r\n", "x y"},
        {"signature QQ==\r\n", false, "signature QQ==\r\n", ""}, // the version line
        {"2\r\nsignature QQ==\r\n\r\n", false, "2\r\nsignature QQ==\r\n\r\n", ""},
        {"2\r\nsignature QQ==\r\n" + kEntry, false, "2\r\nsignature QQ==\r\n" + kEntry, ""},
        {"2\r\nsignatureQQ==\r\n", false, "2\r\nsignatureQQ==\r\n", ""},
        {"2\r\n", false, "2\r\n", ""},
    };
    for (const SplitCase& c : cases) {
        // PrintToString escapes CR and LF, so a failure shows which line ends the case had.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        const SignatureSplit split = SplitSignatureLine(c.bytes);
        EXPECT_EQ(split.hasSignatureLine, c.hasSignatureLine);
        EXPECT_EQ(split.signedPart, c.signedPart);
        EXPECT_EQ(split.signatureText, c.signatureText);
    }
}

struct ReadCase {
    const char* what;
    std::string bytes;
    VersionFileProblem problem;
    // Empty whenever problem is not None: a refused file gives no version.
    std::string version;
};

// No key: a signature line is left unread, whatever it holds, and the rest
// is read as before the program knew signatures.
TEST(VersionFileTest, WithoutAKeyASignatureLineIsIgnored)
{
    // The "NUL first" literal is in two pieces because "\02" would be read as a single octal
    // escape; its 4 bytes are NUL, '2', CR and LF. The last case has both a NUL and a broken
    // entry, and the NUL decides the result.
    const ReadCase cases[] = {
        {"version line alone", "2", VersionFileProblem::None, "2"},
        {"signed", SignedVersionFile("2\r\n" + kEntry + "\r\n", NewKey()), VersionFileProblem::None,
         "2"},
        {"a signature that is no base64", "2\r\nsignature ???\r\n", VersionFileProblem::None, "2"},
        {"a version line beginning like a signature", "signature 2\r\n", VersionFileProblem::None,
         "signature 2"},
        // Not the last line: a note, not read.
        {"an entry after the signature line", "2\r\nsignature QQ==\r\n" + kEntry,
         VersionFileProblem::None, "2"},
        {"nothing", "", VersionFileProblem::NoLine, ""},
        {"NUL first",
         std::string("\0"
                     "2\r\n",
                     4),
         VersionFileProblem::NoLine, ""},
        {"NUL in a note", "2\r\nnote\0\r\n"s, VersionFileProblem::NoLine, ""},
        {"NUL before a damaged entry", "2\r\n\0qnd/revlist.csv 3\r\n"s, VersionFileProblem::NoLine,
         ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const VersionFileReading reading = ReadVersionFile(c.bytes, "");
        EXPECT_EQ(reading.problem, c.problem);
        EXPECT_EQ(reading.version, c.version);
    }
}

TEST(VersionFileTest, WithAKeyOnlyWhatItSignedIsRead)
{
    const SigningKey key = NewKey();
    const std::string body = "2\r\n" + kEntry + "\r\n";
    const std::string good = SignedVersionFile(body, key);
    // Relies on SignedVersionFile leaving the body unchanged and appending to it. Cases below put
    // this genuine line behind other bytes.
    const std::string signatureLine = good.substr(body.size());
    std::string flipped = good;
    // "signature " takes 10 characters, so offset 12 is the third base64 digit. Swapping in 'A' or
    // 'B' always changes it and keeps the text decodable, so the verification itself has to fail.
    flipped[body.size() + 12] = flipped[body.size() + 12] == 'A' ? 'B' : 'A';
    // The cut case drops CR LF and the last four digits: 88 digits for 64 bytes become 84 for 63,
    // still valid base64 but too short. With nothing before it, the signature line is the first
    // line and so counts as the version, which leaves the file Unsigned.
    const ReadCase cases[] = {
        {"signed", good, VersionFileProblem::None, "2"},
        {"signed, no final line end", good.substr(0, good.size() - 2), VersionFileProblem::None,
         "2"},
        {"unsigned", body, VersionFileProblem::Unsigned, ""},
        {"another key", SignedVersionFile(body, NewKey()), VersionFileProblem::BadSignature, ""},
        {"a line added before the signature", body + "\r\n" + signatureLine,
         VersionFileProblem::BadSignature, ""},
        {"LF for CR LF", "2\n" + kEntry + "\n" + signatureLine, VersionFileProblem::BadSignature,
         ""},
        {"a signature digit changed", flipped, VersionFileProblem::BadSignature, ""},
        {"the signature cut", good.substr(0, good.size() - 6) + "\r\n",
         VersionFileProblem::BadSignature, ""},
        {"a line after the signature", good + "\r\n", VersionFileProblem::Unsigned, ""},
        {"signed, bad manifest", SignedVersionFile("2\r\nqnd/revlist.csv 3\r\n", key),
         VersionFileProblem::BadManifest, ""},
        {"signed, with a note", SignedVersionFile("2\r\nnot read\r\n" + kEntry + "\r\n", key),
         VersionFileProblem::None, "2"},
        {"signed, a NUL in the signed part", SignedVersionFile("2\r\n\0\r\n"s, key),
         VersionFileProblem::NoLine, ""},
        {"signed, nothing before", SignedVersionFile("", key), VersionFileProblem::Unsigned, ""},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const VersionFileReading reading = ReadVersionFile(c.bytes, key.PublicKey());
        EXPECT_EQ(reading.problem, c.problem);
        EXPECT_EQ(reading.version, c.version);
    }
    // The table compares only problem and version; this shows that the entry reached the manifest
    // too.
    const VersionFileReading taken = ReadVersionFile(good, key.PublicKey());
    EXPECT_TRUE(taken.manifest.Vouches("qnd/revlist.csv", "abc"));
}

TEST(VersionFileTest, VerifyRefusesKeysAndSignaturesOfTheWrongLength)
{
    const SigningKey key = NewKey();
    const std::string signature = key.Sign("m");
    EXPECT_TRUE(VerifyEd25519(key.PublicKey(), "m", signature));
    EXPECT_FALSE(VerifyEd25519(key.PublicKey(), "n", signature));
    // Ed25519 has 32-byte keys and 64-byte signatures. These calls pass a 31-byte key, then
    // signatures of 63 and 65 bytes, and each must return false.
    EXPECT_FALSE(VerifyEd25519(key.PublicKey().substr(1), "m", signature));
    EXPECT_FALSE(VerifyEd25519(key.PublicKey(), "m", signature.substr(1)));
    EXPECT_FALSE(VerifyEd25519(key.PublicKey(), "m", signature + "x"));
    // An empty key verifies nothing here, whereas ReadVersionFile takes it to mean that signatures
    // are not checked.
    EXPECT_FALSE(VerifyEd25519("", "m", signature));
}

} // namespace
} // namespace qnd
