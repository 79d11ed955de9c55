#include <update/download_client.h>

#include <gtest/gtest.h>
#include <support/http_server.h>
#include <support/test_support.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <net/if.h>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;
using qnd::DownloadClient;
using qnd::Fetched;
using qnd::FetchStatus;
using qnd::InterfaceAddress;
using qnd::LineList;
using qnd::test::HttpTestServer;
using qnd::test::TempDir;

constexpr auto kSilenceLimit = 300ms;
constexpr std::size_t kMaxBody = 4096;
constexpr qnd::DownloadLimits kTestLimits{500ms, kSilenceLimit, kMaxBody, 10};

// The server's numbered bodies: byte i is i % 251.
std::string Pattern(std::size_t count)
{
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i % 251);
    return bytes;
}

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

class DownloadClientTest : public ::testing::Test {
protected:
    void Serve(const std::string& name, const std::string& bytes) const
    {
        qnd::test::WriteFileBytes(root_.File(name), bytes);
    }

    TempDir root_{"qnd_http_root_"};
    HttpTestServer server_{root_.Path().string()};
    DownloadClient client_{kTestLimits};
};

struct StreamCase {
    const char* path;
    bool received;
    std::string body; // what is appended when received
};

TEST_F(DownloadClientTest, AppendsOnlyWholeSuccessfulBodies)
{
    const StreamCase cases[] = {
        {"/bytes/1024", true, Pattern(1024)},
        {"/bytes/1", true, Pattern(1)},
        {"/bytes/4096", true, Pattern(kMaxBody)}, // exactly the cap
        {"/chunked-bytes/3000", true, Pattern(3000)},
        {"/status/203", true, "status 203"},
        {"/redirect-to/bytes/16", true, Pattern(16)},
        {"/redirect-chain/10", true, "end of chain"},
        // Slower in all than the silence limit, but never silent for so long.
        {"/trickle", true, Repeat("trickle\n", 10)},

        {"/empty", false, ""},
        {"/status/404", false, ""},
        {"/status/500", false, ""},
        {"/status/300", false, ""},
        {"/no-such-file.csv", false, ""},
        {"/short", false, ""},
        {"/broken-chunked", false, ""},
        {"/cut-chunked", false, ""},
        {"/bytes/4097", false, ""},         // announced length over the cap
        {"/chunked-bytes/4097", false, ""}, // over the cap while arriving
        {"/redirect-chain/11", false, ""},
        {"/redirect-loop", false, ""},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::string stream = "kept";
        EXPECT_EQ(client_.DownloadToStream(server_.Url(c.path), stream), c.received);
        EXPECT_EQ(stream, c.received ? "kept" + c.body : "kept");
    }
}

TEST_F(DownloadClientTest, ClosedPortIsNotReceived)
{
    std::string stream = "kept";
    const std::string url = "http://127.0.0.1:" + std::to_string(qnd::test::ClosedPort()) + "/x";
    EXPECT_FALSE(client_.DownloadToStream(url, stream));
    EXPECT_EQ(stream, "kept");
}

TEST_F(DownloadClientTest, SilentServerIsAbandoned)
{
    std::string stream;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client_.DownloadToStream(server_.Url("/stall"), stream));
    // The server stays silent for 30 s; only a working silence limit ends
    // the call this early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10 * kSilenceLimit);
    EXPECT_EQ(stream, "");
}

TEST_F(DownloadClientTest, RedirectToAnotherSchemeIsNotFollowed)
{
    std::string stream;
    EXPECT_FALSE(client_.DownloadToStream(server_.Url("/redirect-ftp"), stream));
    // The ftp target is the server's trap port, which logs any connection.
    EXPECT_EQ(server_.Requests(), std::vector<std::string>{"/redirect-ftp"});
}

TEST_F(DownloadClientTest, SendsNoAgentNameAndNoCacheDirectives)
{
    std::string echoed;
    ASSERT_TRUE(client_.DownloadToStream(server_.Url("/headers"), echoed));
    std::transform(echoed.begin(), echoed.end(), echoed.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_NE(echoed.find("host: 127.0.0.1:"), std::string::npos) << echoed;
    for (const char* header : {"user-agent:", "cache-control:", "pragma:"})
        EXPECT_EQ(echoed.find(header), std::string::npos) << header << "\n" << echoed;
}

TEST_F(DownloadClientTest, EveryKindOfLineEndGivesTheSameLines)
{
    const std::pair<const char*, std::string> files[] = {
        {"crlf.csv", "a\r\n\r\n#b\r\n"},
        {"lf.csv", "a\n\n#b\n"},
        {"cr.csv", "a\r\r#b\r"},
        {"no-final-end.csv", "a\r\n\r\n#b"},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Serve(name, bytes);
        LineList lines;
        lines.Add("old");
        ASSERT_TRUE(client_.DownloadLines(server_.Url("/") + name, lines));
        // Blank and comment lines stay: the update stores what it receives.
        EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"a", "", "#b"}));
    }
}

TEST_F(DownloadClientTest, BodyBeginningWithNulGivesAnEmptyList)
{
    Serve("nul.csv", std::string("\0a\r\nb\r\n", 7));
    LineList lines;
    lines.Add("old");
    EXPECT_TRUE(client_.DownloadLines(server_.Url("/nul.csv"), lines));
    EXPECT_TRUE(lines.Empty());
}

TEST_F(DownloadClientTest, FailedFetchKeepsTheEarlierLines)
{
    const std::string urls[] = {
        server_.Url("/no-such-file.csv"),
        server_.Url("/empty"),
        server_.Url("/short"),
        "http://127.0.0.1:" + std::to_string(qnd::test::ClosedPort()) + "/x",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        LineList lines;
        lines.Add("one");
        lines.Add("two");
        EXPECT_FALSE(client_.DownloadLines(url, lines));
        EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"one", "two"}));
    }
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

struct CodingCase {
    const char* path;
    bool received;
};

// What a server sends compressed is decoded, asked for or not; a coding the
// client cannot undo is refused rather than stored as it came. A coded
// stream counts only when it ended and its check value held: each of these
// bodies is framed whole by its Content-Length.
TEST_F(DownloadClientTest, ContentCodingsAreDecodedOrRefused)
{
    const std::string content = Repeat("1,card,text\r\n", 200); // compresses well
    Serve("f.csv", content);
    // Coded, far below the body cap; decoded, above it.
    Serve("big.csv", std::string(kMaxBody + 1, 'x'));
    const CodingCase cases[] = {
        {"/gzip/f.csv", true},          // gzip sent unasked, as gzip_static always
        {"/gzip-if-asked/f.csv", true}, // gzip only because the client asked
        {"/deflate/f.csv", true},
        {"/coded/identity/f.csv", true},
        {"/gzip-cut/f.csv", false},     // a truncated .gz: no trailer, part of the data
        {"/gzip-bad-crc/f.csv", false}, // every byte of data there, the CRC-32 wrong
        {"/gzip-trailing/f.csv", false},
        {"/deflate-cut/f.csv", false},
        {"/coded/compress/f.csv", false},
        {"/coded/br/f.csv", false}, // not asked for, and not undone
        {"/coded/x-unheard-of/f.csv", false},
        {"/coded/gzip/f.csv", false}, // labelled gzip but not: undecodable
        {"/gzip/big.csv", false},
        {"/deflate/big.csv", false},
    };
    for (const CodingCase& c : cases) {
        SCOPED_TRACE(c.path);
        std::string stream;
        EXPECT_EQ(client_.DownloadToStream(server_.Url(c.path), stream), c.received);
        EXPECT_EQ(stream, c.received ? content : "");
    }
    std::string echoed;
    ASSERT_TRUE(client_.DownloadToStream(server_.Url("/headers"), echoed));
    EXPECT_NE(Lower(echoed).find("accept-encoding: gzip, deflate\n"), std::string::npos) << echoed;
}

// What the message names when a transfer fails.
TEST_F(DownloadClientTest, FailureTellsItsCauseWhenKnown)
{
    Serve("f.csv", Repeat("1,card,text\r\n", 200));
    const std::pair<std::string, qnd::FailureCause> cases[] = {
        {server_.Url("/short"), qnd::FailureCause::Cut},
        {server_.Url("/cut-chunked"), qnd::FailureCause::Cut},
        {server_.Url("/gzip-cut/f.csv"), qnd::FailureCause::Cut},
        {server_.Url("/gzip-bad-crc/f.csv"), qnd::FailureCause::Cut},
        {server_.Url("/stall"), qnd::FailureCause::NoAnswer},
        {"http://127.0.0.1:" + std::to_string(qnd::test::ClosedPort()) + "/x",
         qnd::FailureCause::NoAnswer},
        {server_.Url("/status/404"), qnd::FailureCause::Unknown},
        {server_.Url("/coded/x-unheard-of/f.csv"), qnd::FailureCause::Unknown},
    };
    for (const auto& [url, cause] : cases) {
        SCOPED_TRACE(url);
        const Fetched fetched = client_.Fetch(url);
        EXPECT_EQ(fetched.status, FetchStatus::Failed);
        EXPECT_EQ(fetched.cause, cause);
    }
}

struct FramingCase {
    const char* path;
    FetchStatus status;
    std::string body;
};

// Only a length that was met, or a last chunk, says a body is whole; a body
// the closing connection ended is handed over as such, whole or cut.
TEST_F(DownloadClientTest, FramingDecidesWhatCountsAsWhole)
{
    const std::string content = Pattern(2555);
    Serve("f.csv", content);
    const FramingCase cases[] = {
        {"/bytes/2555", FetchStatus::Whole, content},
        {"/chunked-bytes/2555", FetchStatus::Whole, content},
        {"/gzip/f.csv", FetchStatus::Whole, content},
        {"/close/f.csv", FetchStatus::CloseDelimited, content},
        {"/close-short/f.csv", FetchStatus::CloseDelimited, content.substr(0, 1277)},
        {"/short", FetchStatus::Failed, ""},
        {"/cut-chunked", FetchStatus::Failed, ""},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.path);
        const Fetched fetched = client_.Fetch(server_.Url(c.path));
        EXPECT_EQ(fetched.status, c.status);
        EXPECT_EQ(fetched.body, c.body);
        std::string stream;
        EXPECT_EQ(client_.DownloadToStream(server_.Url(c.path), stream),
                  c.status == FetchStatus::Whole);
    }
}

// A server that sends a byte every 50 ms is never silent for the silence
// limit, yet would take hours; the low-speed rule ends it. A slow but steady
// body passes the same rule.
TEST_F(DownloadClientTest, TricklingServerIsAbandonedSteadyOneIsNot)
{
    qnd::DownloadLimits limits = kTestLimits;
    limits.lowSpeedBytes = 50;
    limits.lowSpeedWindow = 500ms;
    const DownloadClient client(limits);

    std::string stream;
    EXPECT_TRUE(client.DownloadToStream(server_.Url("/trickle"), stream)); // 160 bytes a second
    EXPECT_EQ(stream, Repeat("trickle\n", 10));

    stream.clear();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.DownloadToStream(server_.Url("/drip"), stream)); // 20 bytes a second
    // The drip goes on for 30 s; only the rule ends the call this early.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10 * limits.lowSpeedWindow);
    EXPECT_EQ(stream, "");
}

// Cancel is looked at while the connection is quiet too: a server that
// stalls for 30 s after its first bytes is left at once.
TEST_F(DownloadClientTest, CancelStopsAQuietTransferPromptly)
{
    qnd::DownloadLimits limits = kTestLimits;
    limits.silenceLimit = 60s; // only the cancel may end it
    const DownloadClient client(limits);
    qnd::TransferProgress progress;
    std::atomic<std::chrono::steady_clock::time_point> cancelledAt{};
    std::thread canceller([&] {
        std::this_thread::sleep_for(300ms);
        cancelledAt = std::chrono::steady_clock::now();
        progress.cancel = true;
    });
    const Fetched fetched = client.Fetch(server_.Url("/stall"), &progress);
    const auto returned = std::chrono::steady_clock::now();
    canceller.join();
    EXPECT_EQ(fetched.status, FetchStatus::Cancelled);
    EXPECT_EQ(fetched.body, "");
    const auto latency = returned - cancelledAt.load();
    std::cout << "cancel to return: "
              << std::chrono::duration_cast<std::chrono::milliseconds>(latency).count() << " ms\n";
    EXPECT_LT(latency, 2s);
}

// The bytes so far and the announced length, while the body arrives.
TEST_F(DownloadClientTest, ProgressShowsTheBytesAsTheyArrive)
{
    const std::string content = Pattern(40'000);
    Serve("slow.bin", content);
    qnd::DownloadLimits limits = kTestLimits;
    limits.maxBodyBytes = content.size();
    const DownloadClient client(limits);
    qnd::TransferProgress progress;
    std::atomic<bool> done{false};
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    std::thread watcher([&] {
        while (!done) {
            seen.emplace_back(progress.received.load(), progress.total.load());
            std::this_thread::sleep_for(20ms);
        }
    });
    const Fetched fetched = client.Fetch(server_.Url("/slow/800/slow.bin"), &progress);
    done = true;
    watcher.join();
    EXPECT_EQ(fetched.status, FetchStatus::Whole);
    EXPECT_EQ(fetched.body, content);
    const auto size = static_cast<std::int64_t>(content.size());
    const bool partSeen = std::any_of(seen.begin(), seen.end(), [&](const auto& s) {
        return s.first > 0 && s.first < size && s.second == size;
    });
    EXPECT_TRUE(partSeen);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    EXPECT_EQ(progress.received, size);
}

// https: the certificate is checked, against the system's store unless the
// client is told to trust another; a redirect from http to https is followed.
TEST(HttpsTest, FetchesOnlyFromAServerItCanTrust)
{
    TempDir root("qnd_https_root_");
    qnd::test::WriteFileBytes(root.File("f.csv"), "1,card\r\n");
    const HttpTestServer https(root.Path().string(), HttpTestServer::Scheme::Https);
    const HttpTestServer http(root.Path().string());

    std::string stream;
    EXPECT_FALSE(DownloadClient(kTestLimits).DownloadToStream(https.Url("/f.csv"), stream));
    EXPECT_EQ(stream, "");

    const DownloadClient trusting(kTestLimits, qnd::test::TestCertificateFile());
    EXPECT_TRUE(trusting.DownloadToStream(https.Url("/f.csv"), stream));
    EXPECT_EQ(stream, "1,card\r\n");
    const Fetched redirected =
        trusting.Fetch(http.Url("/redirect-url/") + https.Url("/gzip/f.csv"));
    EXPECT_EQ(redirected.status, FetchStatus::Whole);
    EXPECT_EQ(redirected.body, "1,card\r\n");

    const Fetched untrusted = DownloadClient(kTestLimits).Fetch(https.Url("/f.csv"));
    EXPECT_EQ(untrusted.cause, qnd::FailureCause::Certificate);
}

// An https address must not be led to plain http, where anyone on the path
// could serve the version file and its hashes; https to https is followed.
TEST(HttpsTest, RedirectFromHttpsToHttpIsRefused)
{
    TempDir root("qnd_https_root_");
    qnd::test::WriteFileBytes(root.File("f.csv"), "1,card\r\n");
    const HttpTestServer https(root.Path().string(), HttpTestServer::Scheme::Https);
    const HttpTestServer http(root.Path().string());
    const DownloadClient trusting(kTestLimits, qnd::test::TestCertificateFile());

    const Fetched downgraded = trusting.Fetch(https.Url("/redirect-url/") + http.Url("/f.csv"));
    EXPECT_EQ(downgraded.status, FetchStatus::Failed);
    EXPECT_EQ(downgraded.body, "");
    EXPECT_TRUE(http.Requests().empty()) << "the http server was asked";

    const Fetched relative = trusting.Fetch(https.Url("/redirect-to/f.csv"));
    EXPECT_EQ(relative.status, FetchStatus::Whole);
    EXPECT_EQ(relative.body, "1,card\r\n");
}

struct OnlineCase {
    const char* what;
    std::vector<InterfaceAddress> addresses;
    bool online;
};

TEST(OnlineRuleTest, NeedsAnActiveNonLoopbackInterfaceWithAnAddress)
{
    constexpr unsigned kActive = IFF_UP | IFF_RUNNING;
    const OnlineCase cases[] = {
        {"no interfaces", {}, false},
        {"IPv4", {{kActive, AF_INET}}, true},
        {"IPv6", {{kActive, AF_INET6}}, true},
        {"loopback only",
         {{kActive | IFF_LOOPBACK, AF_INET}, {kActive | IFF_LOOPBACK, AF_INET6}},
         false},
        {"up, not running", {{IFF_UP, AF_INET}}, false},
        {"running, not up", {{IFF_RUNNING, AF_INET}}, false},
        {"link-level entry only", {{kActive, AF_PACKET}}, false},
        {"no address", {{kActive, AF_UNSPEC}}, false},
        {"one good among others",
         {{kActive | IFF_LOOPBACK, AF_INET},
          {IFF_UP, AF_INET},
          {kActive, AF_PACKET},
          {kActive, AF_INET6}},
         true},
    };
    for (const OnlineCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qnd::HasOnlineInterface(c.addresses), c.online);
    }
}

TEST(OnlineRuleTest, AnAddressOnThisMachineIsAlwaysReachable)
{
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:8932/", true},
        {"http://127.1.2.3/x/", true},
        {"http://localhost/", true},
        {"https://LocalHost:443/q/", true},
        {"http://update.localhost/", true},
        {"http://[::1]:8080/", true},
        {"http://user@127.0.0.1/", true},
        {"http://128.0.0.1/", false},
        {"http://10.0.0.1/", false},
        {"http://localhost.example/", false},
        {"http://[::2]/", false},
        {"http://quendle.example/update/", false},
        {"not a url", false},
    };
    for (const auto& [url, loopback] : cases) {
        SCOPED_TRACE(url);
        EXPECT_EQ(qnd::IsLoopbackUrl(url), loopback);
    }
    // Whatever the machine's interfaces, its own update server is reachable.
    EXPECT_TRUE(DownloadClient().IsOnline("http://127.0.0.1:8932/"));
}

TEST(OnlineRuleTest, ReadsTheSystemsInterfaces)
{
    // The tests' own server listens on 127.0.0.1, so every machine that runs
    // them has an active loopback interface with an IPv4 address.
    const std::vector<InterfaceAddress> addresses = qnd::ReadInterfaceAddresses();
    const bool loopbackSeen = std::any_of(addresses.begin(), addresses.end(), [](const auto& a) {
        return (a.flags & (IFF_LOOPBACK | IFF_UP)) == (IFF_LOOPBACK | IFF_UP) &&
               a.family == AF_INET;
    });
    EXPECT_TRUE(loopbackSeen);
}

} // namespace
