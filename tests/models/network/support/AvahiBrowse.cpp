/*
 * Runs avahi-browse as a child process and turns its parsable text into Browsed records. browse
 * starts a Child with its standard output on a pipe, reads until the program ends or ten seconds
 * are up, and splits each resolved line into fields. Names and TXT entries pass through
 * unescapeLabel. The Child owns both the process and the read end of the pipe, and its destructor
 * gives up both.
 */
#include "models/network/support/AvahiBrowse.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>

// POSIX leaves this declaration to the program. It is passed on so that the child inherits the
// environment.
extern "C" char** environ;

namespace kestrin::test {

using namespace std::chrono_literals;

Child::Child(const std::vector<std::string>& args, bool captureOutput) {
    // Without capture both stay -1, so out_ is -1 too and output returns an empty string at once.
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (captureOutput && pipe(fds) == 0) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    std::vector<char*> argv;
    // posix_spawnp wants non-const pointers. They point into args, which outlives the call.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end, or read would not see the end of the output
    // after the child exits.
    if (fds[1] >= 0) close(fds[1]);
    out_ = fds[0];
}

Child::~Child() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Collects the exit status, without which the ended child would remain as a zombie.
        waitpid(pid_, nullptr, 0);
    }
}

std::string Child::output(std::chrono::milliseconds timeout) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out_ >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{out_, POLLIN, 0};
        // 0 means the time is up and -1 an error; either way the text read so far is returned.
        if (poll(&p, 1, int(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

std::string unescapeLabel(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "\032" is read as decimal 32 and becomes a space. The index moves on by 3 here and by 1
        // in the loop header, past all four characters. A character of several UTF-8 bytes comes
        // as one such group per byte.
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
        // Lines that begin with "=" are resolved services; the "+" lines merely announce a name
        // and have no port.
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
            // Split at the first '=', so "a=b=c" gives key "a" and value "b=c". An entry without
            // '=' becomes a key with an empty value, and a repeated key keeps its last value.
            b.txt[entry.substr(0, equals)] = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
        }
        found.push_back(std::move(b));
    }
    return found;
}

} // namespace kestrin::test
