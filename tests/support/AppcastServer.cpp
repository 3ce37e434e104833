#include "support/AppcastServer.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>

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
            if case == "repos" and len(parts) == 4 and parts[3] == "license":
                asked = (self.headers.get("Accept") == "application/vnd.github.raw" and
                         self.headers.get("X-GitHub-Api-Version") == "2022-11-28")
                if not asked:
                    self.send_body(400, b"wrong headers")
                elif parts[2] == "licensed":
                    self.send_body(200, ("Licence of %s/%s\n" % (parts[1], parts[2])).encode())
                else:
                    self.send_body(404, b"no licence")
            elif case in FEEDS and parts[-1] == "changelog.xml":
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
if len(sys.argv) > 1 and sys.argv[1] == "https":
    import base64, datetime, ipaddress, ssl, tempfile
    from cryptography import x509
    from cryptography.hazmat.primitives import hashes, serialization
    from cryptography.hazmat.primitives.asymmetric import ec
    from cryptography.x509.oid import NameOID
    key = ec.generate_private_key(ec.SECP256R1())
    # A subject of its own: a later server's certificate must not be looked up as an earlier one's.
    name = x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, "127.0.0.1"),
                      x509.NameAttribute(NameOID.ORGANIZATION_NAME, "test server " + os.urandom(8).hex())])
    now = datetime.datetime.utcnow()
    cert = (x509.CertificateBuilder().subject_name(name).issuer_name(name).public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(minutes=5)).not_valid_after(now + datetime.timedelta(days=1))
            .add_extension(x509.SubjectAlternativeName([x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]), False)
            .add_extension(x509.BasicConstraints(ca=True, path_length=None), True)
            .sign(key, hashes.SHA256()))
    folder = tempfile.mkdtemp()
    with open(os.path.join(folder, "cert.pem"), "wb") as out:
        out.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(os.path.join(folder, "key.pem"), "wb") as out:
        out.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                    serialization.NoEncryption()))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem"))
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("CERT " + base64.b64encode(cert.public_bytes(serialization.Encoding.PEM)).decode(), flush=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
)PY";

} // namespace

AppcastServer::AppcastServer(Transport transport)
    : child_(std::make_unique<Child>(
          std::vector<std::string>{"python3", "-c", script, transport == Transport::https ? "https" : "http"}, true)),
      transport_(transport) {
    std::string line = child_->readLine(std::chrono::seconds(20));
    if (line.rfind("CERT ", 0) == 0) {
        // Trusted by this process only, for its own requests.
        const auto certificates =
            QSslCertificate::fromData(QByteArray::fromBase64(QByteArray::fromStdString(line.substr(5))), QSsl::Pem);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificates(certificates);
        QSslConfiguration::setDefaultConfiguration(configuration);
        line = child_->readLine(std::chrono::seconds(20));
    }
    if (line.rfind("PORT ", 0) == 0) port_ = static_cast<std::uint16_t>(std::stoi(line.substr(5)));
}

QString AppcastServer::base(const QString& folder) const {
    return QStringLiteral("%1://127.0.0.1:%2/%3")
        .arg(transport_ == Transport::https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port_)
        .arg(folder);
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
