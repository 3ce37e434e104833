#include "support/AvahiBrowse.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>


#include <cctype>

namespace kestrin::test {

using namespace std::chrono_literals;

std::string unescapeLabel(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            out += char(std::stoi(text.substr(i + 1, 3)));
            i += 3;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<Browsed> browse(const std::string& type) {
    Child process({"avahi-browse", "-rptk", type}, true);
    const QByteArray output = QByteArray::fromStdString(process.output(10s));
    std::vector<Browsed> found;
    static const QRegularExpression txtEntry(QStringLiteral("\"([^\"]*)\""));
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("=;")) continue;
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 9) continue;
        Browsed b;
        b.interface = fields[1].toStdString();
        b.name = unescapeLabel(fields[3].toStdString());
        b.port = std::uint16_t(fields[8].toUInt());
        // The TXT field may itself hold ';'.
        const QString txt = QString::fromUtf8(fields.mid(9).join(';'));
        for (auto it = txtEntry.globalMatch(txt); it.hasNext();) {
            const std::string entry = unescapeLabel(it.next().captured(1).toStdString()); // bytes escaped alike
            const std::size_t equals = entry.find('=');
            b.txt[entry.substr(0, equals)] = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
        }
        found.push_back(std::move(b));
    }
    return found;
}

} // namespace kestrin::test
