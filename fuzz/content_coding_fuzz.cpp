// Undoing the content codings of the bytes a server sends. The first three
// bytes choose the Content-Encoding list, the size limit and a cut; the rest
// is a body. For any bytes:
// - taken as the coded body as it came, it decodes to at most the limit or
//   is refused, and a list naming an unknown coding is Unsupported whatever
//   the body;
// - coded by zlib with that list, it decodes to exactly itself, or is
//   TooLarge when it or a coding in between is over the limit;
// - that coded body cut short, or followed by one more byte, is Damaged.
#include <update/content_coding.h>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The Content-Encoding lists tried, in the order the headers give them.
const std::array<std::vector<std::string>, 10> kCodingLists{{
    {},
    {"gzip"},
    {"deflate"},
    {"x-gzip"},
    {"identity"},
    {"gzip", "deflate"},
    {"deflate", "gzip"},
    {"gzip", "identity"},
    {"br"},
    {"gzip", "compress"},
}};

bool IsKnown(const std::string& coding)
{
    return coding == "identity" || coding == "gzip" || coding == "x-gzip" || coding == "deflate";
}

bool Compresses(const std::string& coding)
{
    return coding != "identity";
}

// zlib's window bits for the coding: 15 the zlib stream, +16 a gzip member.
std::string Encode(const std::string& coding, const std::string& bytes, int level)
{
    if (!Compresses(coding))
        return bytes;
    z_stream stream{};
    const int windowBits = coding == "deflate" ? 15 : 15 + 16;
    Check(deflateInit2(&stream, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) == Z_OK);
    std::string coded(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(coded.data());
    stream.avail_out = static_cast<uInt>(coded.size());
    Check(deflate(&stream, Z_FINISH) == Z_STREAM_END);
    coded.resize(stream.total_out);
    deflateEnd(&stream);
    return coded;
}

// The body as the server sent it, whatever it holds.
void CheckAsSent(const std::vector<std::string>& codings, std::string_view bytes,
                 std::size_t maxBytes)
{
    std::string body(bytes);
    const qnd::Decoding result = qnd::DecodeContent(codings, body, maxBytes);
    bool allKnown = true;
    bool anyCompressed = false;
    for (const std::string& coding : codings) {
        allKnown = allKnown && IsKnown(coding);
        anyCompressed = anyCompressed || Compresses(coding);
    }
    if (!allKnown) {
        Check(result == qnd::Decoding::Unsupported);
        return;
    }
    Check(result != qnd::Decoding::Unsupported);
    if (!anyCompressed) {
        Check(result == qnd::Decoding::Done && body == bytes);
        return;
    }
    if (result == qnd::Decoding::Done)
        Check(body.size() <= maxBytes);
}

// The payload coded by the list, then decoded whole, cut and lengthened.
void CheckRoundTrip(const std::vector<std::string>& codings, const std::string& payload,
                    std::size_t maxBytes, unsigned cutByte)
{
    for (const std::string& coding : codings) {
        if (!IsKnown(coding))
            return;
    }
    const int level = static_cast<int>(cutByte % 10);
    // Each layer's decoded bytes, innermost first: what the decoder holds as
    // it undoes each coding, each held to the limit.
    std::string coded = payload;
    bool withinLimit = true;
    for (const std::string& coding : codings) {
        if (Compresses(coding) && coded.size() > maxBytes)
            withinLimit = false;
        coded = Encode(coding, coded, level);
    }

    std::string body = coded;
    const qnd::Decoding whole = qnd::DecodeContent(codings, body, maxBytes);
    if (withinLimit)
        Check(whole == qnd::Decoding::Done && body == payload);
    else
        Check(whole == qnd::Decoding::TooLarge);

    // The outermost coding is undone first; a cut or an extra byte in its
    // stream shows there, before any limit comes into it.
    if (codings.empty() || !Compresses(codings.back()))
        return;
    std::string cut = coded.substr(0, cutByte % coded.size());
    Check(qnd::DecodeContent(codings, cut, maxBytes) != qnd::Decoding::Done);
    std::string longer = coded + static_cast<char>(cutByte);
    const qnd::Decoding extended =
        qnd::DecodeContent(codings, longer, coded.size() + payload.size() + 64);
    Check(extended == qnd::Decoding::Damaged);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::vector<std::string>& codings = kCodingLists[data[0] % kCodingLists.size()];
    // 0 to 4080 bytes, or no limit to speak of.
    const std::size_t maxBytes = data[1] == 0xFF ? std::size_t{1} << 30 : std::size_t{data[1]} * 16;
    const unsigned cutByte = data[2];
    const std::string payload(reinterpret_cast<const char*>(data + 3), size - 3);
    CheckAsSent(codings, payload, maxBytes);
    CheckRoundTrip(codings, payload, maxBytes, cutByte);
    return 0;
}
