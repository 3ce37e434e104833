// Floods of random and mutated datagrams on the family ports of the program
// itself (build/src/kestrin started as an operator starts it: its main
// window showing the synthetic camera's 720p30 preview, on the offscreen
// platform, its support folder holding the show), with no take running.
// The operator's show holds one enabled connection each of grandMA2 and 3,
// OSC, disguise, PosiStageNet, sACN, OTP, STS, ShowMotion, DiGiCo and QLab
// and, in each composition, a widget of every kind those families feed, on
// their connections; one flood comes on their ten ports at once (sACN and
// OTP share one, each sent its own; QLab listens on none), 15 million
// datagrams at the defaults. FLOOD_BENCH_SHOW=feeds holds a connection of
// every kind instead (two of ETC Response and of STS, one of each format),
// flooded one after the other, first on the grandMA2, grandMA3, DiGiCo and
// ETC Response ports, then on the PRG, ShowMotion, PosiStageNet and STS
// ones. Each port is flooded at the rate for the given time, from a thread
// of its own, with a seed of its own family's fuzz corpus with a few bytes
// changed or, half of those, only numbered afresh (nine in ten: numbers
// that still read, so every table a handler or widget keeps per id or per
// text sees new keys) or random bytes (one in ten), from senders that keep
// changing (127/8 addresses and ports), so every table kept per sender does
// too. Reports the program's resident memory (VmRSS; its private and
// anonymous memory, the heaps by arena) before, after each flood and at the
// end of a quiet spell, first for the same run without floods, then with
// them: once with the program free to use every core, once busy, pinned to
// fewer cores than the senders have (so it falls behind them), and once
// sharing fewer cores than a flood has senders with them, as a program
// sharing its machine with what floods it does (the senders then take the
// cores from the program's threads, so that the queues between them fill).
// Goal: in every flooded run the program holds within 20 MB more resident
// memory 20 s after the last datagram than before the floods. Run inside a
// network namespace, from the source tree's top:
//   bench_FamilyFloodMemoryBench [seconds a flood, default 30] [datagrams a second a port, default 50000]
//       [quiet seconds after, default 20] [corpus folder, default fuzz/corpus]
//       [the busy program's cores, default 2; 0 leaves the busy run out]
//       [the cores the program shares with the senders, default 7; 0 leaves that run out]
//       [1 for the free run, the default; 0 leaves it out]
// FLOOD_BENCH_KEEP=1 keeps each run's folder (the program's log) and names it;
// FLOOD_BENCH_ATTACH runs a command ({} the program's process id) before the
// floods of each run and kills the program at the end, so that a
// profiler it attaches ("heaptrack -p {} -o FILE") is left what was live then;
// FLOOD_BENCH_INSPECT runs a command ({} the same, {folder} the run's folder,
// {when} "before" or "after") at the figures before and after ("gdb -p {}
// -batch -ex 'call (void) malloc_stats()'" writes the heaps into the
// program's log; stopping the program, it changes what follows);
// FLOOD_BENCH_EXECUTABLE runs another build of the program in its place;
// FLOOD_BENCH_KINDS (case names, comma-separated: "prg,sts") floods those
// families' ports alone, to find which one a growth comes from.
// CI builds this program but never runs it.
#include "BenchSupport.h"

#include "models/layout/composition/Composition.h"
#include "models/layout/widgets/Widget.h"
#include "models/layout/widgets/WidgetKind.h"
#include "models/layout/widgets/WidgetKindRegistry.h"
#include "models/layout/widgets/WidgetParts.h"
#include "models/network/ConnectionBase.h"
#include "models/network/ConnectionTypeRegistry.h"
#include "models/network/cuefeed/CueFeedConnection.h"
#include "models/settings/PortableSettings.h"
#include "models/settings/Versioning.h"

#include <fmt/format.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>

using namespace kestrin;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// The seeds of one fuzz target (a folder of the corpus).
std::vector<std::string> corpusSeeds(const std::filesystem::path& folder) {
    std::vector<std::string> seeds;
    std::error_code ec;
    for (const auto& seed : std::filesystem::directory_iterator(folder, ec)) {
        std::ifstream file(seed.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // Commands to the application itself start and stop takes, which
        // is not what is measured here.
        if (bytes.empty() || bytes.size() > 8000 || bytes.find("record") != std::string::npos ||
            bytes.find("snapshot") != std::string::npos)
            continue;
        seeds.push_back(std::move(bytes));
    }
    return seeds;
}

// The fuzz targets whose seeds each flooded family is sent mutations of.
std::vector<std::string> seedFolders(ConnectionKind kind) {
    switch (kind) {
    case ConnectionKind::ma2: return {"ma2_datagram"};
    case ConnectionKind::ma3: return {"ma3_messages", "osc_decode"};
    case ConnectionKind::digico: return {"digico_messages", "osc_decode"};
    case ConnectionKind::etcResponse: return {"etc_response_datagram", "midi_show_control"};
    case ConnectionKind::prg: return {"prg_datagram"};
    case ConnectionKind::showMotion: return {"showmotion_datagram"};
    case ConnectionKind::psn: return {"psn_packet"};
    case ConnectionKind::sts: return {"sts_messages"};
    case ConnectionKind::customOSC: return {"osc_decode"};
    case ConnectionKind::disguise: return {"osc_decode"};
    case ConnectionKind::sACN: return {"sacn_packet"};
    case ConnectionKind::otp: return {"otp_message"};
    default: return {};
    }
}

// Whether FLOOD_BENCH_SHOW asks for the show of cue feeds in place of the
// operator's show.
bool feedsShow() {
    const char* show = std::getenv("FLOOD_BENCH_SHOW");
    return show && std::string_view(show) == "feeds";
}

// The floods, one after the other: which families each is on. The
// operator's show: one flood on the ten ports of grandMA2 and 3, OSC,
// disguise, PosiStageNet, sACN and OTP (who share one), STS, ShowMotion and
// DiGiCo, with a QLab connection beside them (which listens on no port of
// its own). The show of cue feeds: two floods, ETC Response and STS with
// two connections each, one of each format.
const std::vector<std::vector<ConnectionKind>>& floodGroups() {
    static const std::vector<std::vector<ConnectionKind>> feeds{
        {ConnectionKind::ma2, ConnectionKind::ma3, ConnectionKind::digico, ConnectionKind::etcResponse,
         ConnectionKind::etcResponse},
        {ConnectionKind::prg, ConnectionKind::showMotion, ConnectionKind::psn, ConnectionKind::sts,
         ConnectionKind::sts}};
    static const std::vector<std::vector<ConnectionKind>> operatorShow{
        {ConnectionKind::ma2, ConnectionKind::ma3, ConnectionKind::customOSC, ConnectionKind::disguise,
         ConnectionKind::psn, ConnectionKind::sACN, ConnectionKind::otp, ConnectionKind::sts,
         ConnectionKind::showMotion, ConnectionKind::digico, ConnectionKind::qLab}};
    return feedsShow() ? feeds : operatorShow;
}

// Where the program and the senders run: everywhere; the program on the
// first cores and the senders on all the others; or the program and the
// senders together on the first cores, fewer than the senders (a machine
// the program shares with what floods it).
struct Placement {
    int programCores = 0; // 0: not pinned
    bool shared = false;  // the senders on the program's cores too
    std::string programCoreList() const { return fmt::format("0-{}", programCores - 1); }
    std::vector<std::string> programPrefix() const {
        if (programCores <= 0) return {};
        return {"taskset", "-c", programCoreList()};
    }
    void pinSender() const {
        const int cores = int(std::thread::hardware_concurrency());
        if (programCores <= 0 || programCores >= cores) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (shared)
            for (int core = 0; core < programCores; ++core) CPU_SET(core, &set);
        else
            for (int core = programCores; core < cores; ++core) CPU_SET(core, &set);
        ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
    }
};

// Sends the flood on one port in slices of a millisecond at the given rate,
// from a pool of sockets of which one is bound afresh (another 127/8
// address, another port) every millisecond.
class Flood {
public:
    Flood(std::uint16_t port, std::vector<std::string> seeds, int rate, std::chrono::seconds duration,
          std::uint32_t seed, Placement placement)
        : port_(port), seeds_(std::move(seeds)), random_(seed), thread_([this, rate, duration, placement] {
              placement.pinSender();
              run(rate, duration);
          }) {}
    ~Flood() {
        stop_ = true;
        thread_.join();
    }
    bool done() const { return done_.load(); }
    std::uint64_t sent() const { return sent_.load(); }

private:
    int freshSocket() {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(0x7f000000u | (std::uint32_t(random_()) & 0x00fffffeu) | 1u);
        ::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from);
        return fd;
    }

    // Random bytes one time in ten, else one of the family's seeds with a
    // few bytes changed.
    std::string datagram() {
        std::string bytes;
        if (seeds_.empty() || random_() % 10 == 0) {
            // Now and then as large as UDP allows, as a hostile sender may.
            bytes.resize(1 + random_() % (random_() % 20 == 0 ? 65000 : 1400));
            for (std::size_t i = 0; i < bytes.size(); i += 4) {
                const auto word = std::uint32_t(random_());
                std::memcpy(bytes.data() + i, &word, std::min<std::size_t>(4, bytes.size() - i));
            }
            return bytes;
        }
        bytes = seeds_[random_() % seeds_.size()];
        // Half of them only numbered afresh, so that the datagram still
        // reads, with new sequence, executor, playback, channel or cue
        // numbers.
        if (random_() % 2 == 0) return renumbered(std::move(bytes));
        const int changes = 1 + int(random_() % 4);
        for (int i = 0; i < changes && !bytes.empty(); ++i) {
            const auto at = random_() % bytes.size();
            const auto byte = static_cast<unsigned char>(bytes[at]);
            switch (random_() % 5) {
            case 0: bytes[at] = char(random_()); break;
            case 1: bytes[at] = char(byte ^ (1 << (random_() % 8))); break;
            case 2: bytes.insert(at, 1 + random_() % 8, char(random_())); break;
            // A digit or letter in place of another: new numbers and names
            // that still read.
            case 3:
                if (std::isdigit(byte)) bytes[at] = char('0' + random_() % 10);
                else if (std::isalpha(byte)) bytes[at] = char('a' + random_() % 26);
                else bytes[at] = char(random_());
                break;
            default: bytes.resize(std::max<std::size_t>(1, at)); break;
            }
        }
        return bytes;
    }

    // A number of one to five digits.
    std::string number() {
        std::string digits(1 + random_() % 5, '0');
        for (auto& digit : digits) digit = char('0' + random_() % 10);
        return digits;
    }

    // A few runs of digits written over with other numbers: in an OSC
    // message's address, of any length (the address padded again), in text
    // (JSON, a gateway's lines) too; in other binary packets, whose fields
    // have a fixed size, digit for digit.
    std::string renumbered(std::string bytes) {
        const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        const bool osc = bytes[0] == '/';
        const bool text = std::all_of(bytes.begin(), bytes.end(), [](char c) {
            return std::isprint(static_cast<unsigned char>(c)) || c == '\r' || c == '\n';
        });
        const std::size_t end = osc ? std::min(bytes.find('\0'), bytes.size()) : bytes.size();
        std::string head = bytes.substr(0, end);
        for (int run = 1 + int(random_() % 3); run > 0 && !head.empty(); --run) {
            std::size_t at = random_() % head.size();
            while (at < head.size() && !isDigit(head[at])) ++at;
            std::size_t stop = at;
            while (stop < head.size() && isDigit(head[stop])) ++stop;
            if (at == stop) continue;
            if (osc || text) {
                head.replace(at, stop - at, number());
            } else {
                for (; at < stop; ++at) head[at] = char('0' + random_() % 10);
            }
        }
        if (!osc) return head;
        // The address ends in one to four NULs, up to a multiple of four.
        const std::size_t rest = std::min(bytes.size(), (end / 4 + 1) * 4);
        head.resize((head.size() / 4 + 1) * 4, '\0');
        return head + bytes.substr(rest);
    }

    // Sent in batches of one sendmmsg each, from a ring of datagrams of
    // which one in four is made afresh as it goes out: a busy machine's
    // sender keeps the rate so, and the bytes still keep changing.
    void run(int rate, std::chrono::seconds duration) {
        constexpr std::size_t batch = 64;
        std::vector<int> pool(rate > 0 ? 64 : 0);
        for (auto& fd : pool) fd = freshSocket();
        std::vector<std::string> ring(rate > 0 ? 1024 : 0);
        for (auto& bytes : ring) bytes = datagram();
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port_);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::array<iovec, batch> vectors{};
        std::array<mmsghdr, batch> headers{};
        const auto begin = Clock::now();
        auto next = begin;
        std::uint64_t i = 0;
        std::size_t rebound = 0;
        while (!stop_ && Clock::now() - begin < duration) {
            next += 1ms;
            if (!pool.empty()) {
                ::close(pool[rebound % pool.size()]);
                pool[rebound % pool.size()] = freshSocket();
                ++rebound;
            }
            const std::uint64_t due = std::uint64_t(rate) * std::uint64_t((next - begin) / 1us) / 1'000'000;
            while (i < due && !pool.empty()) {
                const std::size_t count = std::min<std::uint64_t>(batch, due - i);
                for (std::size_t k = 0; k < count; ++k) {
                    auto& bytes = ring[(i + k) % ring.size()];
                    if (random_() % 4 == 0) bytes = datagram();
                    vectors[k] = {bytes.data(), bytes.size()};
                    headers[k] = {};
                    headers[k].msg_hdr.msg_name = &to;
                    headers[k].msg_hdr.msg_namelen = sizeof to;
                    headers[k].msg_hdr.msg_iov = &vectors[k];
                    headers[k].msg_hdr.msg_iovlen = 1;
                }
                const int done = ::sendmmsg(pool[random_() % pool.size()], headers.data(), unsigned(count), 0);
                // A refused datagram (a full socket buffer) counts as sent: the rate is what was offered.
                i += done > 0 ? std::uint64_t(done) : count;
            }
            sent_ = i;
            std::this_thread::sleep_until(next);
        }
        for (const int fd : pool) ::close(fd);
        done_ = true;
    }

    const std::uint16_t port_;
    const std::vector<std::string> seeds_;
    std::mt19937 random_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<std::uint64_t> sent_{0};
    std::thread thread_;
};

// The UDP ports the process's own sockets are bound to, not connected to a
// peer: the namespace's socket table, kept to the inodes of its descriptors.
std::set<std::uint16_t> boundUDPPorts(pid_t pid) {
    std::set<std::string> inodes;
    const auto folder = fmt::format("/proc/{}/fd", pid);
    if (DIR* fds = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(fds)) {
            char target[64] = {};
            const auto path = folder + "/" + entry->d_name;
            const auto length = ::readlink(path.c_str(), target, sizeof target - 1);
            const std::string link(target, length > 0 ? std::size_t(length) : 0);
            if (link.rfind("socket:[", 0) == 0) inodes.insert(link.substr(8, link.size() - 9));
        }
        ::closedir(fds);
    }
    std::set<std::uint16_t> ports;
    std::ifstream table(fmt::format("/proc/{}/net/udp", pid));
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        if (!inodes.count(inode) || remote != "00000000:0000") continue;
        ports.insert(std::uint16_t(std::stoul(local.substr(local.find(':') + 1), nullptr, 16)));
    }
    return ports;
}

// A connection of the kind with its ports moved off those taken (two
// families' defaults may share one: grandMA3's and DiGiCo's), changed
// through its stored form as a document would be; the ports it listens on.
std::shared_ptr<Connection> connectionOf(ConnectionKind kind, int copy, std::set<std::int64_t>& takenPorts,
                                         std::vector<std::uint16_t>& ports) {
    auto connection = ConnectionTypeRegistry::make(kind);
    const auto type = ConnectionTypeRegistry::type(kind);
    if (!connection || !type) return nullptr;
    if (type->encode && type->decode) {
        auto stored = type->encode(*connection);
        if (kind == ConnectionKind::digico) stored["receivePort"] = 8100;
        // The second of a kind in the other format.
        if (copy > 0 && kind == ConnectionKind::etcResponse) stored["format"] = 2;
        if (copy > 0 && kind == ConnectionKind::sts) stored["method"] = 1;
        for (const char* key : {"port", "receivePort"}) {
            // QLab's is the workspace's port, which it connects to.
            if (kind == ConnectionKind::qLab) break;
            if (!stored.contains(key) || !stored[key].is_number_integer()) continue;
            auto port = stored[key].get<std::int64_t>();
            while (takenPorts.count(port)) port += 1;
            takenPorts.insert(port);
            stored[key] = port;
            ports.push_back(std::uint16_t(port));
        }
        if (auto decoded = type->decode(stored)) connection = decoded;
    }
    // A port that follows from other settings (PRG's console number).
    if (ports.empty())
        if (const auto* feed = dynamic_cast<const CueFeedConnection*>(connection.get())) {
            takenPorts.insert(feed->port());
            ports.push_back(std::uint16_t(feed->port()));
        }
    // sACN's and OTP's port, which they share.
    if (ports.empty() && (kind == ConnectionKind::sACN || kind == ConnectionKind::otp)) ports.push_back(5568);
    connection->setEnabled(true);
    return connection;
}

// Whether FLOOD_BENCH_KINDS, when set, names the kind.
bool floodsKind(ConnectionKind kind) {
    const char* kinds = std::getenv("FLOOD_BENCH_KINDS");
    if (!kinds || !*kinds) return true;
    std::stringstream list{std::string(kinds)};
    for (std::string name; std::getline(list, name, ',');)
        if (name == caseName(kind)) return true;
    return false;
}

struct Target {
    std::string name;
    std::uint16_t port;
    std::vector<std::string> seeds;
};

// A new show with one enabled connection of every kind, in the support
// folder beside the version file of its format; the flooded ports, flood by
// flood.
std::optional<std::vector<std::vector<Target>>> writeShow(const fs::path& supportRoot, const std::string& corpus) {
    std::error_code error;
    fs::create_directories(supportRoot / "Portable", error);
    const auto& current = Versioning::current();
    if (!current || current->write(supportRoot / "Portable" / Versioning::fileName)) return std::nullopt;
    std::set<ConnectionKind> flooded;
    for (const auto& group : floodGroups()) flooded.insert(group.begin(), group.end());
    std::set<std::int64_t> takenPorts;
    std::vector<EquatableConnection> connections;
    std::vector<std::vector<Target>> targets;
    for (const auto& group : floodGroups()) {
        std::map<ConnectionKind, int> copies;
        auto& groupTargets = targets.emplace_back();
        for (const auto kind : group) {
            std::vector<std::uint16_t> ports;
            const int copy = copies[kind]++;
            auto connection = connectionOf(kind, copy, takenPorts, ports);
            if (!connection) continue;
            connections.push_back({connection});
            std::vector<std::string> seeds;
            for (const auto& folder : seedFolders(kind))
                for (auto& seed : corpusSeeds(fs::path(corpus) / folder)) seeds.push_back(std::move(seed));
            if (!floodsKind(kind)) continue;
            // sACN and OTP each sent their own on the port they share.
            for (const auto port : ports)
                groupTargets.push_back({fmt::format("{}{}", caseName(kind), copy ? " (2)" : ""), port, seeds});
        }
    }
    // The show of cue feeds holds a connection of every other kind too.
    for (const auto kind : ConnectionTypeRegistry::registeredKinds()) {
        std::vector<std::uint16_t> ports;
        if (feedsShow() && !flooded.count(kind))
            if (auto connection = connectionOf(kind, 0, takenPorts, ports)) connections.push_back({connection});
    }
    auto document = PortableSettings::makeDefault();
    document->setConnections(connections);
    // Beside the starter widgets, one of every kind the flooded families
    // feed, each on the first connection of its kind, in a grid of small
    // boxes: what the floods change is drawn as it would be on air.
    std::map<ConnectionKind, QUuid> firstOfKind;
    for (const auto& connection : connections)
        firstOfKind.emplace(connection.connection->kind(), connection.connection->id());
    std::size_t added = 0;
    for (const auto& composition : document->compositions()) {
        auto widgets = composition->widgets();
        const QSizeF size(composition->width(), composition->height());
        const QSizeF box(size.width() / 6, size.height() / 6);
        std::size_t slot = 0;
        for (const auto widgetKind : allWidgetKinds()) {
            const auto kind = connectionKind(widgetKind);
            const auto* entry = WidgetKindRegistry::shared().entry(widgetKind);
            if (!kind || !flooded.count(*kind) || !firstOfKind.count(*kind) || !entry || !entry->makeNew) continue;
            const QPointF at(box.width() * double(slot % 6), box.height() * double(1 + slot / 6));
            auto widget = entry->makeNew(true, at, box, WidgetAlignment::center, false);
            if (!widget || !widget->connection()) continue;
            widget->connection()->setConnectionId(firstOfKind[*kind]);
            widgets.push_back(std::move(widget));
            ++slot;
        }
        added = std::max(added, slot);
        composition->setWidgets(std::move(widgets));
    }
    static bool told = false;
    if (!told) fmt::print("show: {} connections, {} widgets of the flooded families in each composition\n",
                          connections.size(), added);
    told = true;
    if (!PortableSettings::writeSealedSettingsFile(supportRoot, document->encode().dump())) return std::nullopt;
    return targets;
}

// Where the program's anonymous memory lies, in MB: the main heap, the
// threads' heaps (their mappings start on a 64 MB boundary) and the rest;
// and its resident and private memory in all.
struct Memory {
    double resident = 0;
    double privateMemory = 0;
    double anonymous = 0;
    double mainHeap = 0;
    double threadHeaps = 0;
    int threadHeapCount = 0;
    double other = 0;
};

Memory memoryOf(pid_t pid) {
    Memory memory;
    memory.resident = double(bench::statusKilobytes(std::to_string(pid), "VmRSS")) / 1024;
    std::ifstream smaps(fmt::format("/proc/{}/smaps", pid));
    enum { none, main, thread, other } kind = none;
    for (std::string line; std::getline(smaps, line);) {
        unsigned long from = 0, to = 0;
        long kilobytes = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &from, &to) == 2 && line.find(' ') < 40) {
            // Range, permissions, offset, device, inode, then the name if any.
            std::istringstream fields(line);
            std::string range, permissions, offset, device, inode, path;
            fields >> range >> permissions >> offset >> device >> inode >> path;
            if (path == "[heap]") kind = main;
            else if (!path.empty()) kind = none;
            else if (from % (64ul << 20) == 0) kind = thread;
            else kind = other;
        } else if ((std::sscanf(line.c_str(), "Private_Clean: %ld kB", &kilobytes) == 1 ||
                    std::sscanf(line.c_str(), "Private_Dirty: %ld kB", &kilobytes) == 1)) {
            memory.privateMemory += double(kilobytes) / 1024;
        } else if (std::sscanf(line.c_str(), "Anonymous: %ld kB", &kilobytes) == 1 && kind != none) {
            const double megabytes = double(kilobytes) / 1024;
            memory.anonymous += megabytes;
            if (kind == main) memory.mainHeap += megabytes;
            if (kind == thread && kilobytes > 0) {
                memory.threadHeaps += megabytes;
                ++memory.threadHeapCount;
            }
            if (kind == other) memory.other += megabytes;
        }
    }
    return memory;
}

std::string memoryText(const Memory& memory) {
    return fmt::format("{:.1f} MB resident, {:.1f} MB private, {:.1f} MB anonymous: main heap {:.1f} MB, {} thread "
                       "heaps {:.1f} MB, other {:.1f} MB",
                       memory.resident, memory.privateMemory, memory.anonymous, memory.mainHeap,
                       memory.threadHeapCount, memory.threadHeaps, memory.other);
}

std::string memoryText(pid_t pid) { return memoryText(memoryOf(pid)); }

// The least of each figure over three seconds: the preview's spare
// pictures (a 720p one is 3.5 MB) come and go on their own.
Memory settledMemory(pid_t pid) {
    Memory least = memoryOf(pid);
    for (int i = 0; i < 12; ++i) {
        std::this_thread::sleep_for(250ms);
        const auto now = memoryOf(pid);
        least.resident = std::min(least.resident, now.resident);
        least.privateMemory = std::min(least.privateMemory, now.privateMemory);
        if (now.anonymous < least.anonymous) {
            const auto resident = least.resident;
            const auto privateMemory = least.privateMemory;
            least = now;
            least.resident = resident;
            least.privateMemory = privateMemory;
        }
    }
    return least;
}

// User and system CPU of a running process so far, every thread.
double cpuSecondsOf(pid_t pid) {
    std::ifstream stat(fmt::format("/proc/{}/stat", pid));
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // Fields 3 on; utime and stime are fields 14 and 15.
    for (int index = 3; fields >> field && index <= 15; ++index)
        if (index >= 14) ticks += std::stod(field);
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

std::string programExecutable() {
    const char* other = std::getenv("FLOOD_BENCH_EXECUTABLE");
    return other && *other ? other : KESTRIN_EXECUTABLE;
}

struct Figures {
    Memory before;
    Memory after;
    double residentGrowth() const { return after.resident - before.resident; }
    double privateGrowth() const { return after.privateMemory - before.privateMemory; }
    double anonymousGrowth() const { return after.anonymous - before.anonymous; }
};

// One run of the program: its show written, started, the floods (none at
// rate 0) once its ports listen, and the quiet spell after.
std::optional<Figures> programRun(int seconds, int rate, int quietSeconds, const std::string& corpus,
                                  Placement placement = {}) {
    QTemporaryDir folder;
    const bool keep = std::getenv("FLOOD_BENCH_KEEP") != nullptr;
    folder.setAutoRemove(!keep);
    const fs::path root = folder.path().toStdString();
    fs::create_directories(root / "Desktop");
    fs::create_directories(root / "config");
    const auto targets = writeShow(root, corpus);
    if (!targets) {
        fmt::print("the show could not be written\n");
        return std::nullopt;
    }
    // taskset and env each run the next in their own process: the pid is the program's.
    auto command = placement.programPrefix();
    for (auto& arg : std::vector<std::string>{"env", "QT_QPA_PLATFORM=offscreen",
                                              "KESTRIN_SUPPORT_DIRECTORY=" + root.string(), "HOME=" + root.string(),
                                              "XDG_CONFIG_HOME=" + (root / "config").string(),
                                              "XDG_RUNTIME_DIR=" + root.string(),
                                              "KESTRIN_SYNTHETIC_CAMERA=testsrc2=size=1280x720:rate=30,format=nv12",
                                              programExecutable()})
        command.push_back(std::move(arg));
    const pid_t pid = bench::spawnLogged(command, (root / "program.log").string());
    if (pid <= 0) return std::nullopt;
    pid_t attached = -1;
    const auto finish = [&] {
        // A profiler attached is left what was live at the last figure.
        ::kill(pid, attached > 0 ? SIGKILL : SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (attached > 0) ::waitpid(attached, &status, 0);
        if (keep) fmt::print("  the run's folder: {}\n", root.string());
    };
    std::set<std::uint16_t> wanted;
    for (const auto& group : *targets)
        for (const auto& target : group) wanted.insert(target.port);
    const auto giveUp = Clock::now() + 30s;
    std::set<std::uint16_t> bound;
    while (Clock::now() < giveUp) {
        bound = boundUDPPorts(pid);
        if (std::includes(bound.begin(), bound.end(), wanted.begin(), wanted.end())) break;
        std::this_thread::sleep_for(200ms);
    }
    for (const auto port : wanted)
        if (!bound.count(port)) fmt::print("  port {} is not listening\n", port);
    static bool toldPorts = false;
    if (!std::exchange(toldPorts, true)) fmt::print("  the program listens on UDP ports {}\n", fmt::join(bound, ", "));
    // The preview and every handler settled.
    std::this_thread::sleep_for(8s);
    Figures figures;
    const auto withPid = [&](const char* variable) {
        const char* value = std::getenv(variable);
        std::string command = value ? value : "";
        for (auto at = command.find("{}"); at != std::string::npos; at = command.find("{}"))
            command.replace(at, 2, std::to_string(pid));
        for (auto at = command.find("{folder}"); at != std::string::npos; at = command.find("{folder}"))
            command.replace(at, 8, root.string());
        return command;
    };
    if (const auto attach = withPid("FLOOD_BENCH_ATTACH"); !attach.empty()) {
        attached = bench::spawnLogged({"sh", "-c", attach}, (root / "attach.log").string());
        std::this_thread::sleep_for(15s);
    }
    const auto inspect = [&](const char* when) {
        auto command = withPid("FLOOD_BENCH_INSPECT");
        for (auto at = command.find("{when}"); at != std::string::npos; at = command.find("{when}"))
            command.replace(at, 6, when);
        if (command.empty()) return;
        const pid_t inspector = bench::spawnLogged({"sh", "-c", command}, "/dev/null");
        int status = 0;
        if (inspector > 0) ::waitpid(inspector, &status, 0);
    };
    figures.before = settledMemory(pid);
    inspect("before");
    fmt::print("  before: {}\n", memoryText(figures.before));
    std::uint64_t sent = 0;
    std::uint32_t seed = 80;
    const double cpuBefore = cpuSecondsOf(pid);
    for (const auto& group : *targets) {
        if (group.empty()) continue;
        std::vector<std::unique_ptr<Flood>> floods;
        std::vector<std::string> names;
        for (const auto& target : group) {
            floods.push_back(std::make_unique<Flood>(target.port, target.seeds, rate, std::chrono::seconds(seconds),
                                                     seed++, placement));
            names.push_back(fmt::format("{} {}", target.name, target.port));
        }
        while (!std::all_of(floods.begin(), floods.end(), [](const auto& flood) { return flood->done(); }))
            std::this_thread::sleep_for(100ms);
        std::uint64_t groupSent = 0;
        for (const auto& flood : floods) groupSent += flood->sent();
        sent += groupSent;
        fmt::print("  after {} s on {}: {}; {} sent; the program's CPU since before: {:.1f} s\n", seconds,
                   fmt::join(names, ", "), memoryText(pid), groupSent, cpuSecondsOf(pid) - cpuBefore);
    }
    std::this_thread::sleep_for(std::chrono::seconds(quietSeconds) - 3s);
    figures.after = settledMemory(pid);
    inspect("after");
    fmt::print("  {} s after the last: {}; {} sent in all\n", quietSeconds, memoryText(figures.after), sent);
    finish();
    return figures;
}

// An argument that may be 0; the fallback when it is missing or no number.
int countArgument(int argc, char** argv, int index, int fallback) {
    if (argc <= index) return fallback;
    int value = fallback;
    const std::string_view text(argv[index]);
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && value >= 0 ? value : fallback;
}

} // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    const int seconds = bench::argument(argc, argv, 1, 30);
    const int rate = bench::argument(argc, argv, 2, 50'000);
    const int quietSeconds = std::max(3, bench::argument(argc, argv, 3, 20));
    const std::string corpus = argc > 4 ? argv[4] : "fuzz/corpus";
    const int cores = int(std::thread::hardware_concurrency());
    const int busyCores = std::min(countArgument(argc, argv, 5, 2), cores - 1);
    const int sharedCores = std::min(countArgument(argc, argv, 6, 7), cores - 1);
    fmt::print("the program without floods:\n");
    const auto without = programRun(seconds, 0, quietSeconds, corpus);
    const bool freeRun = countArgument(argc, argv, 7, 1) > 0;
    std::optional<Figures> with;
    if (freeRun) {
        fmt::print("the program with floods of {} datagrams a second a port, {} s each:\n", rate, seconds);
        with = programRun(seconds, rate, quietSeconds, corpus);
    }
    std::optional<Figures> busy;
    if (busyCores > 0) {
        fmt::print("the same floods, the program on {} cores and the senders on the other {}:\n", busyCores,
                   cores - busyCores);
        busy = programRun(seconds, rate, quietSeconds, corpus, Placement{busyCores, false});
    }
    std::optional<Figures> shared;
    if (sharedCores > 0) {
        fmt::print("the same floods, the program and its senders sharing {} cores:\n", sharedCores);
        shared = programRun(seconds, rate, quietSeconds, corpus, Placement{sharedCores, true});
    }
    if (!without || (freeRun && !with) || (busyCores > 0 && !busy) || (sharedCores > 0 && !shared)) return 1;
    const auto tell = [&](const char* run, const Figures& figures) {
        fmt::print("{}: {} s after the last datagram the program holds {:+.1f} MB resident since before the floods "
                   "(goal: within 20 MB; {:+.1f} MB without floods); private {:+.1f} MB ({:+.1f} MB), anonymous "
                   "{:+.1f} MB ({:+.1f} MB)\n",
                   run, quietSeconds, figures.residentGrowth(), without->residentGrowth(), figures.privateGrowth(),
                   without->privateGrowth(), figures.anonymousGrowth(), without->anonymousGrowth());
    };
    if (with) tell("free", *with);
    if (busy) tell("busy", *busy);
    if (shared) tell("shared", *shared);
    return 0;
}
