#include "support/AppcastServer.h"

#include <QCoreApplication>
#include <QJsonDocument>

#include <string>

namespace kestrin::test {

namespace {

const char* const script = R"PY(
import http.server, json, os, sys, threading, time

# Never holds the test's error output open, and ends with the test.
os.dup2(os.open(os.devnull, os.O_WRONLY), 2)
parent = os.getppid()
def watch():
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)
threading.Thread(target=watch, daemon=True).start()

NS = "https://kestrinhq.app/xml-namespaces/update"

def item(version, short, notes="", channel=""):
    ch = "<u:channel>%s</u:channel>" % channel if channel else ""
    return ("<item><title>Kestrin %s</title>%s<description><![CDATA[%s]]></description>"
            "<pubDate>Mon, 04 Mar 2030 10:00:00 +0000</pubDate>"
            "<enclosure url=\"https://downloads.example.org/kestrin-%s.deb\" length=\"1024\" "
            "type=\"application/octet-stream\" u:version=\"%s\" u:shortVersionString=\"%s\"/></item>"
            % (short, ch, notes, version, version, short))

def feed(items):
    return ("<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\" xmlns:u=\"%s\">"
            "<channel><title>Kestrin</title>%s</channel></rss>" % (NS, "".join(items))).encode()

FEEDS = {
    "newer": feed([item("412", "4.1.2"), item("413", "4.1.3", "<ul><li>Faster start</li></ul>"),
                   item("500", "5.0", "beta only", "beta")]),
    "same": feed([item("412", "4.1.2")]),
    "malformed": b"<?xml version=\"1.0\"?><rss><channel><item><title>broken</channel></rss>",
    "not-rss": b"<html><body>Hello</body></html>",
}

class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_body(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/xml")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        parts = self.path.strip("/").split("/")
        case = parts[0] if parts else ""
        try:
            if case in FEEDS and parts[-1] == "changelog.xml":
                self.send_body(200, FEEDS[case])
            elif case == "huge":
                self.send_response(200)
                self.send_header("Content-Type", "application/xml")
                self.end_headers()
                self.wfile.write(b"<?xml version=\"1.0\"?><rss><channel>")
                chunk = b"<item><title>" + b"x" * 65000 + b"</title></item>"
                while True:
                    self.wfile.write(chunk)
            elif case == "announced":
                self.send_body(200, b"<rss>", 10 * 1000 * 1000 * 1000)
                time.sleep(30)
            elif case == "loop":
                self.send_response(302)
                self.send_header("Location", self.path)
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif case == "slow":
                self.send_response(200)
                self.send_header("Content-Length", "100000")
                self.end_headers()
                for _ in range(200):
                    self.wfile.write(b" ")
                    self.wfile.flush()
                    time.sleep(0.3)
            else:
                self.send_body(404, b"not here")
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        record = {"path": self.path, "authorization": self.headers.get("Authorization", ""),
                  "contentType": self.headers.get("Content-Type", ""), "body": body}
        print("POST " + json.dumps(record), flush=True)
        self.send_body(400 if self.path.startswith("/reject/") else 201, b"{}")

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
)PY";

} // namespace

AppcastServer::AppcastServer() : child_(std::make_unique<Child>(std::vector<std::string>{"python3", "-c", script}, true)) {
    const std::string line = child_->readLine(std::chrono::seconds(20));
    if (line.rfind("PORT ", 0) == 0) port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
}

QString AppcastServer::base(const QString& folder) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port_).arg(folder);
}

QJsonObject AppcastServer::nextPost(std::chrono::milliseconds timeout) {
    // The request is sent by the event loop this thread runs, so it turns
    // while the line is awaited.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    while (line.empty() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        line = child_->readLine(std::chrono::milliseconds(20));
    }
    if (line.rfind("POST ", 0) != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(line.substr(5))).object();
}

} // namespace kestrin::test
