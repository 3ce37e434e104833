// Reads every source file under a source folder and fails on a serial queue
// label that does not come from the one table, foundation/QueueLabels.h:
//   - a string literal among the arguments of SerialQueue::named, ::make or
//     ::sharingThreads;
//   - a constant whose name holds "queueLabel" initialised from a literal;
//   - a literal that spells a label of the table outside the table;
//   - in the table, a label without the "app.kestrinhq.Kestrin." prefix, or
//     a label or constant listed twice.
// Comments are not read, so a comment may quote a label.
//
// usage: kestrin_queue_label_check <source-root>
// Prints "<root>/<file>:<line>: <reason>" per fault, then a summary; exits 1
// on any fault, or when the tree makes no queue at all.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view tablePath = "foundation/QueueLabels.h";
constexpr std::string_view labelPrefix = "app.kestrinhq.Kestrin.";
constexpr std::string_view factories[] = {"SerialQueue::named", "SerialQueue::make", "SerialQueue::sharingThreads"};

struct Literal {
    std::size_t offset; // of the opening quote in the text
    std::size_t end;    // one past the closing quote
    std::size_t line;
    std::string text;
};

// The file with its comments blanked (line breaks kept) and its string
// literals, so that neither a comment nor a literal is taken for code.
struct Source {
    std::string code;
    std::vector<Literal> literals;
    std::vector<std::size_t> lineStarts;

    std::size_t lineOf(std::size_t offset) const {
        return static_cast<std::size_t>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) -
                                        lineStarts.begin());
    }
};

Source lex(const std::string& text) {
    Source source;
    source.code = text;
    source.lineStarts.push_back(0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') source.lineStarts.push_back(i + 1);
    }
    std::string& code = source.code;
    const auto blank = [&](std::size_t from, std::size_t to) {
        for (std::size_t k = from; k < to && k < code.size(); ++k) {
            if (code[k] != '\n') code[k] = ' ';
        }
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (c == '/' && next == '/') {
            const auto end = text.find('\n', i);
            blank(i, end == std::string::npos ? text.size() : end);
            i = end == std::string::npos ? text.size() : end;
        } else if (c == '/' && next == '*') {
            const auto end = text.find("*/", i + 2);
            const auto stop = end == std::string::npos ? text.size() : end + 2;
            blank(i, stop);
            i = stop;
        } else if (c == 'R' && next == '"' && (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                                                            text[i - 1] == '_'))) {
            // R"delimiter( ... )delimiter"
            const auto open = text.find('(', i + 2);
            if (open == std::string::npos) break;
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            const auto end = text.find(close, open + 1);
            const auto stop = end == std::string::npos ? text.size() : end + close.size();
            source.literals.push_back({i + 1, stop, source.lineOf(i),
                                       end == std::string::npos ? std::string() : text.substr(open + 1, end - open - 1)});
            i = stop;
        } else if (c == '"') {
            std::string value;
            std::size_t k = i + 1;
            for (; k < text.size() && text[k] != '"' && text[k] != '\n'; ++k) {
                if (text[k] == '\\' && k + 1 < text.size()) {
                    value += text[k];
                    ++k;
                }
                value += text[k];
            }
            source.literals.push_back({i, k + 1, source.lineOf(i), value});
            i = k + 1;
        } else if (c == '\'' && !(i > 0 && std::isdigit(static_cast<unsigned char>(text[i - 1])))) {
            // A character literal; a quote after a digit is a digit separator.
            std::size_t k = i + 1;
            for (; k < text.size() && text[k] != '\'' && text[k] != '\n'; ++k) {
                if (text[k] == '\\') ++k;
            }
            i = k + 1;
        } else {
            ++i;
        }
    }
    return source;
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The offset of the parenthesis that closes the one at open, skipping
// literals (their offsets are known); npos when it never closes.
std::size_t closingParenthesis(const Source& source, std::size_t open) {
    int depth = 0;
    auto literal = std::lower_bound(source.literals.begin(), source.literals.end(), open,
                                    [](const Literal& l, std::size_t offset) { return l.offset < offset; });
    for (std::size_t k = open; k < source.code.size(); ++k) {
        if (literal != source.literals.end() && literal->offset == k) {
            k = literal->end - 1;
            ++literal;
            continue;
        }
        if (source.code[k] == '(') ++depth;
        if (source.code[k] == ')' && --depth == 0) return k;
    }
    return std::string::npos;
}

struct Assignment {
    std::string name;
    char sign; // '=', '{' or '('
};

// What `before` ends in when it reads "<identifier> =", "<identifier> {" or
// "<identifier> (", spaces allowed; none otherwise.
std::optional<Assignment> assignedName(std::string_view before) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    const auto isWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (!before.empty() && isSpace(before.back())) before.remove_suffix(1);
    if (before.empty() || (before.back() != '=' && before.back() != '{' && before.back() != '(')) return std::nullopt;
    const char sign = before.back();
    before.remove_suffix(1);
    while (!before.empty() && isSpace(before.back())) before.remove_suffix(1);
    std::size_t start = before.size();
    while (start > 0 && isWord(before[start - 1])) --start;
    if (start == before.size()) return std::nullopt;
    return Assignment{std::string(before.substr(start)), sign};
}

bool containsQueueLabel(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find("queuelabel") != std::string::npos;
}

struct TableRow {
    std::string name;
    std::string label;
    std::size_t line;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: kestrin_queue_label_check <source-root>\n";
        return 2;
    }
    std::error_code error;
    const fs::path root = fs::canonical(argv[1], error);
    if (error || !fs::is_directory(root)) {
        std::cerr << "queue label check: " << argv[1] << " is not a folder\n";
        return 2;
    }
    const std::string shown = root.filename().string();
    // Faults by file and line, printed in that order.
    std::map<std::pair<std::string, std::size_t>, std::vector<std::string>> found;
    std::size_t faults = 0;
    const auto report = [&](const std::string& relative, std::size_t line, const std::string& reason) {
        found[{relative, line}].push_back(reason);
        ++faults;
    };

    // The table.
    std::vector<TableRow> table;
    std::map<std::string, std::string> nameOfLabel;
    if (const auto text = readFile(root / tablePath)) {
        const Source source = lex(*text);
        std::set<std::string> names;
        for (const auto& literal : source.literals) {
            // The code before the literal on its line: "inline constexpr const char* name = ".
            const auto lineStart = source.lineStarts[literal.line - 1];
            const std::string before = source.code.substr(lineStart, literal.offset - lineStart);
            const auto row = assignedName(before);
            if (!row || row->sign != '=' || before.find("constexpr") == std::string::npos) {
                report(std::string(tablePath), literal.line, "a literal outside a row of the table");
                continue;
            }
            const TableRow entry{row->name, literal.text, literal.line};
            if (!entry.label.starts_with(labelPrefix) || entry.label.size() == labelPrefix.size()) {
                report(std::string(tablePath), entry.line,
                       "\"" + entry.label + "\" does not start with \"" + std::string(labelPrefix) + "\"");
            }
            if (!names.insert(entry.name).second) {
                report(std::string(tablePath), entry.line, entry.name + " is listed twice");
            }
            if (!nameOfLabel.emplace(entry.label, entry.name).second) {
                report(std::string(tablePath), entry.line, "\"" + entry.label + "\" is listed twice");
            }
            table.push_back(entry);
        }
        if (table.empty()) report(std::string(tablePath), 1, "the table lists no label");
    } else {
        std::cout << "queue label check: no table " << shown << '/' << tablePath << '\n';
        return 1;
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());

    std::size_t made = 0;
    for (const auto& file : files) {
        const std::string relative = file.lexically_relative(root).generic_string();
        if (relative == tablePath) continue;
        const auto text = readFile(file);
        if (!text) continue;
        const Source source = lex(*text);

        for (const auto factory : factories) {
            for (auto at = source.code.find(factory); at != std::string::npos;
                 at = source.code.find(factory, at + factory.size())) {
                const auto after = at + factory.size();
                // A longer name (SerialQueue::makeSomething) is another function.
                if (after < source.code.size() &&
                    (std::isalnum(static_cast<unsigned char>(source.code[after])) || source.code[after] == '_')) {
                    continue;
                }
                const auto open = source.code.find_first_not_of(" \t\r\n", after);
                if (open == std::string::npos || source.code[open] != '(') continue;
                ++made;
                const auto close = closingParenthesis(source, open);
                for (const auto& literal : source.literals) {
                    if (literal.offset > open && literal.offset < close) {
                        report(relative, literal.line,
                               std::string(factory) + " is given the literal \"" + literal.text +
                                   "\"; take its label from " + std::string(tablePath));
                        break;
                    }
                }
            }
        }

        for (const auto& literal : source.literals) {
            const auto lineStart = source.lineStarts[literal.line - 1];
            const std::string before = source.code.substr(lineStart, literal.offset - lineStart);
            if (const auto assigned = assignedName(before); assigned && containsQueueLabel(assigned->name)) {
                report(relative, literal.line,
                       assigned->name + " is the literal \"" + literal.text + "\"; take it from " + std::string(tablePath));
            } else if (const auto found = nameOfLabel.find(literal.text); found != nameOfLabel.end()) {
                report(relative, literal.line,
                       "\"" + literal.text + "\" spells a label of the table; use QueueLabels::" + found->second);
            }
        }
    }

    for (const auto& [where, reasons] : found) {
        for (const auto& reason : reasons) std::cout << shown << '/' << where.first << ':' << where.second << ": " << reason << '\n';
    }
    std::cout << "queue label check: " << table.size() << " labels, " << made << " queues made in " << files.size()
              << " files, " << faults << (faults == 1 ? " fault" : " faults") << '\n';
    if (made == 0) {
        std::cout << "queue label check: no queue is made under " << root.string() << '\n';
        return 1;
    }
    return faults == 0 ? 0 : 1;
}
