// A private HTTP server for one test: runs support/http_test_server.py on
// 127.0.0.1 on a port the server picks, serving a folder the test fills, and
// stops it when the object goes away. The script is built into the test
// program (support/http_server_script.h) and handed to python3 -c.
#pragma once

#include <support/http_server_script.h>
#include <support/test_support.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qnd::test {

// A proxy from the environment would see the tests' requests instead of
// the local server.
inline void KeepProxiesAway()
{
    for (const char* name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        ::unsetenv(name);
    ::setenv("no_proxy", "127.0.0.1", 1);
    ::setenv("NO_PROXY", "127.0.0.1", 1);
}

// A port of 127.0.0.1 that nothing listens on: bound once, then released.
inline int ClosedPort()
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot find a free port");
    ::close(fd);
    return ntohs(address.sin_port);
}

// A certificate authority made when the test program first needs one, and
// the certificate for 127.0.0.1 it signed, which the https test servers
// present; both live in a folder removed when the program ends. No key lies
// in the tree, and nothing outside the tests trusts the authority.
struct TestTls {
    std::string authority; // the authority's certificate, PEM
    std::string certificate;
    std::string key;
};

inline constexpr const char* kMakeTestTls = R"(set -e
cd "$1"
openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
  -keyout ca.key -out ca.pem -days 2 -subj "/CN=Quendle test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign"
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
  -keyout server.key -out server.csr -subj "/CN=127.0.0.1"
printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile server.ext -out server.pem
)";

inline const TestTls& TestTlsFiles()
{
    static const TempDir dir("qnd_test_ca_");
    static const TestTls tls = [] {
        std::string script = kMakeTestTls;
        std::string folder = dir.Path().string();
        std::vector<char*> argv{const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(),
                                const_cast<char*>("sh"), folder.data(),           nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int failed = ::posix_spawnp(&pid, "sh", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (failed != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            throw std::runtime_error("cannot make the test certificate authority with openssl");
        return TestTls{dir.File("ca.pem"), dir.File("server.pem"), dir.File("server.key")};
    }();
    return tls;
}

// The certificate a client trusts to reach an https test server.
inline std::string TestCertificateFile()
{
    return TestTlsFiles().authority;
}

class HttpTestServer {
public:
    enum class Scheme { Http, Https };

    explicit HttpTestServer(std::string root, Scheme scheme = Scheme::Http)
        : root_(std::move(root))
        , scheme_(scheme)
    {
        KeepProxiesAway();
        Start();
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;
    ~HttpTestServer() { Stop(); }

    int Port() const { return port_; }
    // path begins with "/".
    std::string Url(std::string_view path) const
    {
        const char* scheme = scheme_ == Scheme::Https ? "https" : "http";
        return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
    }
    std::string BaseUrl() const { return Url("/"); }

    // The paths requested so far, in order; "TRAP" for a connection to the
    // trap port that redirects to other schemes point at.
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        std::istringstream log(ReadLog());
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }

    void Stop()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (output_ >= 0) {
            ::close(output_);
            output_ = -1;
        }
    }

private:
    static constexpr int kStartTimeoutMs = 10'000;

    void Start()
    {
        WriteFileBytes(logPath_, "");
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot create a pipe");
        output_ = pipeEnds[0];
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
        std::string script = kHttpServerScript;
        std::string certificate = TestTlsFiles().certificate;
        std::string key = TestTlsFiles().key;
        std::vector<char*> argv{const_cast<char*>("python3"),
                                const_cast<char*>("-c"),
                                script.data(),
                                const_cast<char*>("--root"),
                                root_.data(),
                                const_cast<char*>("--log"),
                                logPath_.data()};
        if (scheme_ == Scheme::Https) {
            for (char* arg : {const_cast<char*>("--tls"), certificate.data(), key.data()})
                argv.push_back(arg);
        }
        argv.push_back(nullptr);
        int failed = ::posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        if (failed != 0) {
            pid_ = -1;
            throw std::runtime_error("cannot start python3");
        }
        try {
            port_ = ReadPort();
        } catch (...) {
            Stop();
            throw;
        }
    }

    // The first line the server prints is its port.
    int ReadPort()
    {
        std::string line;
        while (line.find('\n') == std::string::npos) {
            pollfd wait{output_, POLLIN, 0};
            if (::poll(&wait, 1, kStartTimeoutMs) <= 0)
                throw std::runtime_error("the test server printed no port");
            char buffer[64];
            ssize_t got = ::read(output_, buffer, sizeof buffer);
            if (got <= 0)
                throw std::runtime_error("the test server ended before printing its port");
            line.append(buffer, static_cast<std::size_t>(got));
        }
        return std::stoi(line);
    }

    std::string ReadLog() const
    {
        std::ifstream in(logPath_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root_;
    Scheme scheme_;
    TempDir logDir_{"qnd_http_log_"};
    std::string logPath_ = logDir_.File("requests.log");
    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = 0;
};

} // namespace qnd::test
