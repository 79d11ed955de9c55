#include <update/download_client.h>

#include <curl/curl.h>

#include <memory>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace qnd {

namespace {

using Clock = std::chrono::steady_clock;

// Only these schemes may be fetched or redirected to: a redirect to file://
// or ftp:// must not turn an update into a read of something else.
constexpr const char* kAllowedProtocols = "http,https";

constexpr long kFirstSuccessStatus = 200;
constexpr long kLastSuccessStatus = 299;

// What one transfer collects while curl runs it. The body goes here first
// and reaches the caller's stream only once the transfer has succeeded.
struct Transfer {
    explicit Transfer(const DownloadLimits& limits)
        : maxBodyBytes(limits.maxBodyBytes), silenceLimit(limits.silenceLimit)
    {
    }

    std::string body;
    std::size_t maxBodyBytes;
    Clock::duration silenceLimit;
    // The start of the call counts as activity, so a server that accepts
    // the connection and then says nothing is abandoned as well.
    Clock::time_point lastActivity = Clock::now();
};

// Returning fewer bytes than offered makes curl abort with a write error:
// that is how a body over the cap is stopped while it arrives, also when the
// server announced no length.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    transfer.lastActivity = Clock::now();
    if (bytes > transfer.maxBodyBytes - transfer.body.size())
        return 0;
    transfer.body.append(data, bytes);
    return bytes;
}

// Header bytes are signs of life too; a chain of redirects carries nothing
// else.
std::size_t OnHeader(char*, std::size_t size, std::size_t count, void* user)
{
    static_cast<Transfer*>(user)->lastActivity = Clock::now();
    return size * count;
}

// curl calls this many times a second while a transfer runs, also while
// nothing arrives; a non-zero result aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto& transfer = *static_cast<const Transfer*>(user);
    return Clock::now() - transfer.lastActivity > transfer.silenceLimit ? 1 : 0;
}

struct EasyCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyCleanup>;

template <typename Value>
bool Set(CURL* handle, CURLoption option, Value value)
{
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
}

// No agent name and no cache directives are set: curl sends neither unless
// asked. Proxies come from curl's usual environment variables.
bool Configure(CURL* handle, const std::string& url, const DownloadLimits& limits,
               Transfer& transfer)
{
    return Set(handle, CURLOPT_URL, url.c_str()) &&
           Set(handle, CURLOPT_PROTOCOLS_STR, kAllowedProtocols) &&
           Set(handle, CURLOPT_REDIR_PROTOCOLS_STR, kAllowedProtocols) &&
           Set(handle, CURLOPT_FOLLOWLOCATION, 1L) &&
           Set(handle, CURLOPT_MAXREDIRS, limits.maxRedirects) &&
           Set(handle, CURLOPT_NOSIGNAL, 1L) &&
           Set(handle, CURLOPT_CONNECTTIMEOUT_MS,
               static_cast<long>(limits.connectTimeout.count())) &&
           // Refuses an announced length over the cap before any body byte.
           Set(handle, CURLOPT_MAXFILESIZE_LARGE,
               static_cast<curl_off_t>(limits.maxBodyBytes)) &&
           Set(handle, CURLOPT_WRITEFUNCTION, OnBody) &&
           Set(handle, CURLOPT_WRITEDATA, &transfer) &&
           Set(handle, CURLOPT_HEADERFUNCTION, OnHeader) &&
           Set(handle, CURLOPT_HEADERDATA, &transfer) &&
           Set(handle, CURLOPT_XFERINFOFUNCTION, OnProgress) &&
           Set(handle, CURLOPT_XFERINFODATA, &transfer) &&
           Set(handle, CURLOPT_NOPROGRESS, 0L);
}

bool IsSuccessStatus(CURL* handle)
{
    long status = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return false;
    return status >= kFirstSuccessStatus && status <= kLastSuccessStatus;
}

struct InterfaceListFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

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

DownloadClient::DownloadClient(DownloadLimits limits) : limits_(limits) {}

bool DownloadClient::IsOnline() const
{
    return HasOnlineInterface(ReadInterfaceAddresses());
}

// curl_easy_init initialises the library itself on first use; the program
// makes its transfers from one thread only, so that lazy set-up is safe.
bool DownloadClient::DownloadToStream(const std::string& url, std::string& stream) const
{
    EasyHandle handle(curl_easy_init());
    if (!handle)
        return false;
    Transfer transfer(limits_);
    if (!Configure(handle.get(), url, limits_, transfer))
        return false;
    // Any error counts, a body cut short (CURLE_PARTIAL_FILE) or a broken
    // chunk included: the update stores what it receives as a data file.
    if (curl_easy_perform(handle.get()) != CURLE_OK)
        return false;
    if (!IsSuccessStatus(handle.get()) || transfer.body.empty())
        return false;
    stream.append(transfer.body);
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
