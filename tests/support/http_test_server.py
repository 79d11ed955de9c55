#!/usr/bin/env python3
"""HTTP server for the download and update tests, on 127.0.0.1 only.

Serves the files of a folder (a missing file is a 404) and a set of special
paths that misbehave in the ways a real server or network can. Prints its
port on the first line of stdout once it accepts connections. Every request
path is appended to a log file before the response is sent, so that a test
can read the log as soon as its request has returned.

A second socket, the trap, accepts connections and closes them at once; a
connection to it is logged as "TRAP". Redirects to other schemes point at it,
so a client that follows one shows up in the log.
"""

import argparse
import gzip
import http.server
import os
import socket
import ssl
import threading
import time
import zlib

STALL_SECONDS = 30          # far past any test's silence limit
TRICKLE_PIECES = 10
TRICKLE_GAP_SECONDS = 0.05  # well inside the tests' silence limit
CHUNK = 1024
SLOW_PIECES = 40
DRIP_GAP_SECONDS = 0.05     # one byte this often: never silent, always slow


def pattern(count):
    """A body whose every byte tells its position, so a lost or repeated
    chunk shows up in the comparison."""
    return bytes(i % 251 for i in range(count))


def two_thirds(coded):
    """A coded stream cut short, its trailer and some of its data gone."""
    return coded[:len(coded) * 2 // 3]


class Log:
    def __init__(self, path):
        self._path = path
        self._lock = threading.Lock()

    def add(self, line):
        with self._lock, open(self._path, "a", encoding="utf-8") as out:
            out.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    # HTTP/1.1 for chunked bodies; every response still closes the connection.
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass  # requests go to the log file, not to the test's output

    def do_GET(self):
        self.server.log.add(self.path)
        self.close_connection = True
        for prefix, action in self.ROUTES:
            if self.path == prefix or (prefix.endswith("/") and self.path.startswith(prefix)):
                try:
                    action(self, self.path[len(prefix):])
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the client gave up, as the test wanted
                return
        self.send_file()

    # --- responses -------------------------------------------------------

    def send_body(self, body, status=200, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def read_file(self, relative):
        """The bytes of a served file, or None when there is none."""
        relative = relative.split("?", 1)[0].lstrip("/")
        root = os.path.realpath(self.server.root)
        path = os.path.realpath(os.path.join(root, relative))
        if not path.startswith(root + os.sep) or not os.path.isfile(path):
            return None
        with open(path, "rb") as source:
            return source.read()

    def send_file(self, relative=None, headers=(), coder=None):
        if relative is None and self.server.slow_ms is not None:
            self.slow("%d%s" % (self.server.slow_ms, self.path))
            return
        body = self.read_file(self.path if relative is None else relative)
        if body is None:
            self.send_body(b"not found", status=404)
            return
        self.send_body(coder(body) if coder else body, headers=headers)

    def asked_for(self, coding):
        offered = self.headers.get("Accept-Encoding", "")
        return coding in [item.split(";")[0].strip() for item in offered.split(",")]

    def start_chunked(self):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()

    def write_chunk(self, data):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))

    def redirect(self, location):
        self.send_body(b"moved", status=302, headers=[("Location", location)])

    # --- special paths ---------------------------------------------------

    def status(self, code):
        self.send_body(b"status " + code.encode(), status=int(code))

    def empty(self, _):
        self.send_body(b"")

    def fixed_bytes(self, count):
        self.send_body(pattern(int(count)))

    def chunked_bytes(self, count):
        body = pattern(int(count))
        self.start_chunked()
        for start in range(0, len(body), CHUNK):
            self.write_chunk(body[start:start + CHUNK])
        self.wfile.write(b"0\r\n\r\n")

    def short(self, _):
        # Announces more than it sends, then closes.
        self.send_response(200)
        self.send_header("Content-Length", "100")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(b"only ten b")

    def broken_chunked(self, _):
        # A chunk size line that is not hexadecimal.
        self.start_chunked()
        self.write_chunk(b"hello")
        self.wfile.write(b"zz\r\nworld\r\n0\r\n\r\n")

    def cut_chunked(self, _):
        # Closes in the middle of a chunk, without the final empty chunk.
        self.start_chunked()
        self.write_chunk(b"hello")
        self.wfile.write(b"10\r\nonly part")

    def redirect_to(self, target):
        self.redirect("/" + target)

    def redirect_url(self, target):
        self.redirect(target)

    def redirect_chain(self, hops):
        remaining = int(hops)
        if remaining == 0:
            self.send_body(b"end of chain")
        else:
            self.redirect("/redirect-chain/%d" % (remaining - 1))

    def redirect_loop(self, _):
        self.redirect("/redirect-loop")

    def redirect_ftp(self, _):
        self.redirect("ftp://127.0.0.1:%d/qnd/newest.dat" % self.server.trap_port)

    def stall(self, _):
        self.send_response(200)
        self.send_header("Content-Length", "100")
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(b"first")
        self.wfile.flush()
        time.sleep(STALL_SECONDS)

    def trickle(self, _):
        # Takes longer in all than a silence limit, but is never silent for
        # that long.
        piece = b"trickle\n"
        self.send_response(200)
        self.send_header("Content-Length", str(len(piece) * TRICKLE_PIECES))
        self.send_header("Connection", "close")
        self.end_headers()
        for _ in range(TRICKLE_PIECES):
            self.wfile.write(piece)
            self.wfile.flush()
            time.sleep(TRICKLE_GAP_SECONDS)

    def headers_echo(self, _):
        self.send_body(bytes(self.headers))

    # --- folders served in other ways ------------------------------------
    # Each takes the rest of the path as a file of the root, so a test can
    # point a base URL at it: http://127.0.0.1:port/gzip/ serves the whole
    # update folder gzip-coded.

    def gzip_always(self, relative):
        # A pre-compressed file served as it lies, whatever was asked
        # (nginx's gzip_static always).
        self.send_file(relative, [("Content-Encoding", "gzip")],
                       lambda body: gzip.compress(body, mtime=0))

    def gzip_if_asked(self, relative):
        if self.asked_for("gzip"):
            self.gzip_always(relative)
        else:
            self.send_file(relative)

    def gzip_cut(self, relative):
        # The coded stream cut a third short, yet framed whole by its
        # Content-Length: a truncated .gz served by gzip_static.
        self.send_file(relative, [("Content-Encoding", "gzip")],
                       lambda body: two_thirds(gzip.compress(body, mtime=0)))

    def gzip_bad_crc(self, relative):
        def coder(body):
            coded = bytearray(gzip.compress(body, mtime=0))
            coded[-8] ^= 0x01  # the first byte of the CRC-32 in the trailer
            return bytes(coded)
        self.send_file(relative, [("Content-Encoding", "gzip")], coder)

    def gzip_trailing(self, relative):
        # A whole member with a byte after it.
        self.send_file(relative, [("Content-Encoding", "gzip")],
                       lambda body: gzip.compress(body, mtime=0) + b"x")

    def deflate(self, relative):
        # HTTP's deflate: the zlib stream, with its Adler-32.
        self.send_file(relative, [("Content-Encoding", "deflate")], zlib.compress)

    def deflate_cut(self, relative):
        self.send_file(relative, [("Content-Encoding", "deflate")],
                       lambda body: two_thirds(zlib.compress(body)))

    def coded(self, rest):
        # /coded/CODING/FILE: the file's bytes as they are, labelled CODING.
        coding, _, relative = rest.partition("/")
        self.send_file(relative, [("Content-Encoding", coding)])

    def send_close_delimited(self, body):
        # HTTP/1.0 style: no length, no chunks; the closing connection ends it.
        self.protocol_version = "HTTP/1.0"
        self.send_response(200)
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def close_delimited(self, relative):
        body = self.read_file(relative)
        if body is None:
            self.send_body(b"not found", status=404)
        else:
            self.send_close_delimited(body)

    def close_delimited_short(self, relative):
        # Cut off halfway, as a broken connection leaves it; nothing tells.
        body = self.read_file(relative)
        if body is None:
            self.send_body(b"not found", status=404)
        else:
            self.send_close_delimited(body[:len(body) // 2])

    def close_delimited_data(self, relative):
        # An update folder whose data files come close-delimited, while its
        # version file keeps its length.
        if relative.endswith("newest.dat"):
            self.send_file(relative)
        else:
            self.close_delimited(relative)

    def close_delimited_short_data(self, relative):
        if relative.endswith("newest.dat"):
            self.send_file(relative)
        else:
            self.close_delimited_short(relative)

    def slow(self, rest):
        # /slow/MILLISECONDS/FILE: the file with its length, spread evenly
        # over that long.
        milliseconds, _, relative = rest.partition("/")
        body = self.read_file(relative)
        if body is None:
            self.send_body(b"not found", status=404)
            return
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        piece = max(1, -(-len(body) // SLOW_PIECES))
        gap = int(milliseconds) / 1000 / -(-len(body) // piece)
        for start in range(0, len(body), piece):
            self.wfile.write(body[start:start + piece])
            self.wfile.flush()
            time.sleep(gap)

    def drip(self, _):
        # A byte now and then, for far longer than any test waits.
        self.send_response(200)
        self.send_header("Content-Length", "100000")
        self.send_header("Connection", "close")
        self.end_headers()
        for _ in range(int(STALL_SECONDS / DRIP_GAP_SECONDS)):
            self.wfile.write(b"d")
            self.wfile.flush()
            time.sleep(DRIP_GAP_SECONDS)

    ROUTES = [
        ("/status/", status),
        ("/empty", empty),
        ("/bytes/", fixed_bytes),
        ("/chunked-bytes/", chunked_bytes),
        ("/short", short),
        ("/broken-chunked", broken_chunked),
        ("/cut-chunked", cut_chunked),
        ("/redirect-to/", redirect_to),
        ("/redirect-url/", redirect_url),
        ("/redirect-chain/", redirect_chain),
        ("/redirect-loop", redirect_loop),
        ("/redirect-ftp", redirect_ftp),
        ("/stall", stall),
        ("/trickle", trickle),
        ("/headers", headers_echo),
        ("/gzip/", gzip_always),
        ("/gzip-if-asked/", gzip_if_asked),
        ("/coded/", coded),
        ("/gzip-cut/", gzip_cut),
        ("/gzip-bad-crc/", gzip_bad_crc),
        ("/gzip-trailing/", gzip_trailing),
        ("/deflate/", deflate),
        ("/deflate-cut/", deflate_cut),
        ("/close/", close_delimited),
        ("/close-short/", close_delimited_short),
        ("/close-data/", close_delimited_data),
        ("/close-short-data/", close_delimited_short_data),
        ("/slow/", slow),
        ("/drip", drip),
    ]


class Server(http.server.ThreadingHTTPServer):
    # A stalled handler must not hold the process when it is told to stop.
    daemon_threads = True
    allow_reuse_address = False


def run_trap(sock, log):
    while True:
        connection, _ = sock.accept()
        log.add("TRAP")
        connection.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="folder of the served files")
    parser.add_argument("--log", required=True, help="file the request paths are appended to")
    parser.add_argument("--port", type=int, default=0, help="port to listen on; 0: any free one")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"),
                        help="serve https with this certificate and key")
    parser.add_argument("--serve-slowly", type=int, metavar="MS",
                        help="spread every plain file over MS milliseconds, as /slow/MS/ does")
    args = parser.parse_args()

    log = Log(args.log)
    trap = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    trap.bind(("127.0.0.1", 0))
    trap.listen()
    threading.Thread(target=run_trap, args=(trap, log), daemon=True).start()

    server = Server(("127.0.0.1", args.port), Handler)
    server.root = args.root
    server.slow_ms = args.serve_slowly
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*args.tls)
        # The handshake happens in the request's thread, so a client that
        # refuses the certificate cannot hold the accepting loop.
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
    server.log = log
    server.trap_port = trap.getsockname()[1]
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
