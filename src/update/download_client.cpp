#include <update/download_client.h>

#include <update/content_coding.h>

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <utility>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace qnd {

namespace {

using Clock = std::chrono::steady_clock;

// Only these schemes may be fetched or redirected to: a redirect to file://
// or ftp:// must not turn an update into a read of something else. An https
// address is redirected to https only: a redirect to plain http would hand
// every file, the version file included, to anyone on the path, and the
// certificate check would protect nothing.
constexpr const char* kAllowedProtocols = "http,https";
constexpr const char* kHttpsOnly = "https";

constexpr long kFirstSuccessStatus = 200;
constexpr long kLastSuccessStatus = 299;

// How often the transfer loop looks at the stop request and the limits
// while the connection is quiet.
constexpr int kPollMilliseconds = 40;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The codings of a comma-separated header value, lower case, in order.
void AddCodings(std::string_view value, std::vector<std::string>& codings)
{
    while (!value.empty()) {
        const std::size_t comma = value.find(',');
        const std::string_view item = Trim(value.substr(0, comma));
        if (!item.empty())
            codings.push_back(Lower(item));
        if (comma == std::string_view::npos)
            break;
        value.remove_prefix(comma + 1);
    }
}

// What the headers of the last response said about its body. A redirect or
// an interim response starts a new set with its status line.
struct BodyHeaders {
    bool hasContentLength = false;
    std::vector<std::string> transferCodings;
    std::vector<std::string> contentCodings;

    void Take(std::string_view line)
    {
        if (line.starts_with("HTTP/")) {
            *this = {};
            return;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return;
        const std::string name = Lower(Trim(line.substr(0, colon)));
        const std::string_view value = line.substr(colon + 1);
        if (name == "content-length")
            hasContentLength = true;
        else if (name == "transfer-encoding")
            AddCodings(value, transferCodings);
        else if (name == "content-encoding")
            AddCodings(value, contentCodings);
    }
};

// chunked is the one transfer coding curl undoes; a body in any other would
// reach us still coded.
bool HasOnlyChunkedTransferCoding(const BodyHeaders& headers)
{
    return std::all_of(headers.transferCodings.begin(), headers.transferCodings.end(),
                       [](const std::string& c) { return c == "chunked" || c == "identity"; });
}

// What one transfer collects while curl runs it. The body goes here first
// and reaches the caller only once the transfer has succeeded.
struct Transfer {
    explicit Transfer(const DownloadLimits& given) : limits(given) {}

    const DownloadLimits& limits;
    std::string body;
    BodyHeaders headers;
    std::size_t bytesSeen = 0; // header and body bytes, for the speed rule
    // The start of the call counts as activity, so a server that accepts
    // the connection and then says nothing is abandoned as well.
    Clock::time_point lastActivity = Clock::now();
    Clock::time_point windowStart = lastActivity;
    std::size_t windowStartBytes = 0;

    void Saw(std::size_t bytes)
    {
        lastActivity = Clock::now();
        bytesSeen += bytes;
    }

    // The silence limit, and the low-speed rule checked window by window.
    bool TooSlow(Clock::time_point now)
    {
        if (now - lastActivity > limits.silenceLimit)
            return true;
        if (now - windowStart < limits.lowSpeedWindow)
            return false;
        if (bytesSeen - windowStartBytes < limits.lowSpeedBytes)
            return true;
        windowStart = now;
        windowStartBytes = bytesSeen;
        return false;
    }
};

// Returning fewer bytes than offered makes curl abort with a write error:
// that is how a body over the cap is stopped while it arrives, also when the
// server announced no length.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer.Saw(bytes);
    if (bytes > transfer.limits.maxBodyBytes - transfer.body.size())
        return 0;
    transfer.body.append(data, bytes);
    return bytes;
}

// Header bytes are signs of life too; a chain of redirects carries nothing
// else.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer.Saw(bytes);
    transfer.headers.Take(std::string_view(data, bytes));
    return bytes;
}

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

// Removes the easy handle before the multi handle goes.
class MultiTransfer {
public:
    explicit MultiTransfer(CURL* easy) : multi_(curl_multi_init()), easy_(easy)
    {
        added_ = multi_ != nullptr && curl_multi_add_handle(multi_, easy_) == CURLM_OK;
    }
    MultiTransfer(const MultiTransfer&) = delete;
    MultiTransfer& operator=(const MultiTransfer&) = delete;
    ~MultiTransfer()
    {
        if (added_)
            curl_multi_remove_handle(multi_, easy_);
        if (multi_)
            curl_multi_cleanup(multi_);
    }

    bool Ready() const { return added_; }
    CURLM* Multi() const { return multi_; }

private:
    CURLM* multi_;
    CURL* easy_;
    bool added_ = false;
};

std::string SchemeOf(const std::string& url);

template <typename Value>
bool Set(CURL* handle, CURLoption option, Value value)
{
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

// No agent name and no cache directives are set: curl sends neither unless
// asked. Proxies come from curl's usual environment variables; certificates
// are checked against the system's store, curl's default. Content codings
// are undone here, not by curl, which does not tell a coded stream that
// ended properly from one cut short.
bool Configure(CURL* handle, const std::string& url, const DownloadLimits& limits,
               Transfer& transfer)
{
    const char* redirects = SchemeOf(url) == "https" ? kHttpsOnly : kAllowedProtocols;
    return Set(handle, CURLOPT_URL, url.c_str()) &&
           Set(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) &&
           Set(handle, CURLOPT_REDIR_PROTOCOLS_STR, redirects) &&
           Set(handle, CURLOPT_FOLLOWLOCATION, 1L) &&
           Set(handle, CURLOPT_MAXREDIRS, limits.maxRedirects) &&
           Set(handle, CURLOPT_NOSIGNAL, 1L) &&
           Set(handle, CURLOPT_ACCEPT_ENCODING, kAcceptedContentCodings) &&
           Set(handle, CURLOPT_HTTP_CONTENT_DECODING, 0L) &&
           Set(handle, CURLOPT_CONNECTTIMEOUT_MS,
               static_cast<long>(limits.connectTimeout.count())) &&
           // Refuses an announced length over the cap before any body byte.
           Set(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes)) &&
           Set(handle, CURLOPT_WRITEFUNCTION, OnBody) &&
           Set(handle, CURLOPT_WRITEDATA, &transfer) &&
           Set(handle, CURLOPT_HEADERFUNCTION, OnHeader) &&
           Set(handle, CURLOPT_HEADERDATA, &transfer);
}

void Report(CURL* handle, TransferProgress* progress)
{
    if (!progress)
        return;
    curl_off_t received = 0;
    curl_off_t total = -1;
    curl_easy_getinfo(handle, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    progress->received = received;
    progress->total = total;
}

enum class Ended { Done, Cancelled, Abandoned };

// Drives the transfer in short polls, so that a stop request and the limits
// are looked at while the connection is quiet too; curl's own progress
// callback slows to once a second then.
Ended Drive(CURL* easy, CURLM* multi, Transfer& transfer, TransferProgress* progress,
            CURLcode& result)
{
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            return Ended::Abandoned;
        Report(easy, progress);
        if (running == 0)
            break;
        if (progress && progress->cancel)
            return Ended::Cancelled;
        if (transfer.TooSlow(Clock::now()))
            return Ended::Abandoned;
        if (curl_multi_poll(multi, nullptr, 0, kPollMilliseconds, nullptr) != CURLM_OK)
            return Ended::Abandoned;
    }
    int queued = 0;
    result = CURLE_RECV_ERROR;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
            result = message->data.result;
    }
    return Ended::Done;
}

bool IsSuccessStatus(CURL* handle)
{
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return false;
    return status >= kFirstSuccessStatus && status <= kLastSuccessStatus;
}

// HTTP/2 and later frame every body; in HTTP/1 curl has checked a
// Content-Length or the last chunk by now, and a body with neither ended
// only because the connection closed, which a cut also does.
bool EndedOnlyByClose(CURL* handle, const BodyHeaders& headers)
{
    long version = CURL_HTTP_VERSION_NONE;
    curl_easy_getinfo(handle, CURLINFO_HTTP_VERSION, &version);
    if (version != CURL_HTTP_VERSION_1_0 && version != CURL_HTTP_VERSION_1_1)
        return false;
    const bool chunked =
        !headers.transferCodings.empty() && headers.transferCodings.back() == "chunked";
    return !chunked && !headers.hasContentLength;
}

struct InterfaceListFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

struct UrlCleanup {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One part of a URL, lower case; empty when the URL cannot be parsed.
std::string UrlPart(std::string_view url, CURLUPart part)
{
    std::unique_ptr<CURLU, UrlCleanup> parsed(curl_url());
    const std::string text(url);
    char* value = nullptr;
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK ||
        curl_url_get(parsed.get(), part, &value, 0) != CURLUE_OK)
        return {};
    std::string result = Lower(value);
    curl_free(value);
    return result;
}

std::string HostOf(std::string_view url)
{
    return UrlPart(url, CURLUPART_HOST);
}

std::string SchemeOf(const std::string& url)
{
    return UrlPart(url, CURLUPART_SCHEME);
}

// What the user is told of a transfer that failed. A refused redirect, an
// error status or an oversized body are told nothing more.
FailureCause CauseOf(CURLcode result)
{
    switch (result) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return FailureCause::Certificate;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_BAD_CONTENT_ENCODING:
        return FailureCause::Cut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
        return FailureCause::NoAnswer;
    default:
        return FailureCause::Unknown;
    }
}

Fetched FailedFor(FailureCause cause)
{
    Fetched failed;
    failed.cause = cause;
    return failed;
}

// curl_global_init is not safe against a transfer running at the same time
// on another thread; the client is made on the user-interface thread before
// any transfer starts.
void InitialiseCurlOnce()
{
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)initialised;
}

} // namespace

std::vector<InterfaceAddress> ReadInterfaceAddresses()
{
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0)
        return {};
    std::unique_ptr<ifaddrs, InterfaceListFree> list(raw);
    std::vector<InterfaceAddress> addresses;
    for (const ifaddrs* entry = raw; entry != nullptr; entry = entry->ifa_next) {
        const int family = entry->ifa_addr != nullptr ? entry->ifa_addr->sa_family : AF_UNSPEC;
        addresses.push_back({entry->ifa_flags, family});
    }
    return addresses;
}

bool HasOnlineInterface(const std::vector<InterfaceAddress>& addresses)
{
    constexpr unsigned kActive = IFF_UP | IFF_RUNNING;
    for (const InterfaceAddress& address : addresses) {
        const bool active = (address.flags & kActive) == kActive;
        const bool loopback = (address.flags & IFF_LOOPBACK) != 0;
        const bool hasAddress = address.family == AF_INET || address.family == AF_INET6;
        if (active && !loopback && hasAddress)
            return true;
    }
    return false;
}

bool IsLoopbackUrl(std::string_view url)
{
    std::string host = HostOf(url);
    if (host.empty())
        return false;
    if (host == "localhost" || host.ends_with(".localhost"))
        return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        in6_addr v6{};
        host = host.substr(1, host.size() - 2);
        return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
    }
    in_addr v4{};
    return inet_pton(AF_INET, host.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

DownloadClient::DownloadClient(DownloadLimits limits, std::string trustedCertificates)
    : limits_(limits)
    , trustedCertificates_(std::move(trustedCertificates))
{
    InitialiseCurlOnce();
}

bool DownloadClient::IsOnline(std::string_view url) const
{
    return IsLoopbackUrl(url) || HasOnlineInterface(ReadInterfaceAddresses());
}

Fetched DownloadClient::Fetch(const std::string& url, TransferProgress* progress) const
{
    if (progress) {
        progress->received = 0;
        progress->total = -1;
    }
    EasyHandle handle(curl_easy_init());
    if (!handle)
        return {};
    Transfer transfer(limits_);
    if (!Configure(handle.get(), url, limits_, transfer))
        return {};
    if (!trustedCertificates_.empty() &&
        !(Set(handle.get(), CURLOPT_CAINFO, trustedCertificates_.c_str()) &&
          Set(handle.get(), CURLOPT_CAPATH, static_cast<const char*>(nullptr))))
        return {};
    MultiTransfer multi(handle.get());
    if (!multi.Ready())
        return {};
    CURLcode result = CURLE_OK;
    switch (Drive(handle.get(), multi.Multi(), transfer, progress, result)) {
    case Ended::Cancelled:
        return {FetchStatus::Cancelled, {}, FailureCause::Unknown};
    case Ended::Abandoned:
        return FailedFor(FailureCause::NoAnswer);
    case Ended::Done:
        break;
    }
    // Any error counts, a body cut short (CURLE_PARTIAL_FILE) or a broken
    // chunk included: the update stores what it receives as a data file.
    if (result != CURLE_OK)
        return FailedFor(CauseOf(result));
    if (!IsSuccessStatus(handle.get()) || transfer.body.empty() ||
        !HasOnlyChunkedTransferCoding(transfer.headers))
        return {};
    // A coding the server sent unasked (a pre-compressed file served as it
    // lies) is undone as well; one this client cannot undo is refused.
    switch (DecodeContent(transfer.headers.contentCodings, transfer.body, limits_.maxBodyBytes)) {
    case Decoding::Done:
        break;
    case Decoding::Damaged:
        return FailedFor(FailureCause::Cut);
    case Decoding::Unsupported:
    case Decoding::TooLarge:
        return {};
    }
    if (transfer.body.empty())
        return {};
    const FetchStatus status = EndedOnlyByClose(handle.get(), transfer.headers)
                                   ? FetchStatus::CloseDelimited
                                   : FetchStatus::Whole;
    return {status, std::move(transfer.body), FailureCause::Unknown};
}

bool DownloadClient::DownloadToStream(const std::string& url, std::string& stream) const
{
    Fetched fetched = Fetch(url);
    if (fetched.status != FetchStatus::Whole)
        return false;
    stream.append(fetched.body);
    return true;
}

bool DownloadClient::DownloadLines(const std::string& url, LineList& lines) const
{
    std::string stream;
    if (!DownloadToStream(url, stream))
        return false;
    lines.LoadFromBytes(stream);
    return true;
}

} // namespace qnd
