#include "foundation/LocalizedStringResource.h"

#include <QDebug>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include <optional>

namespace kestrin {

namespace {

// The merged table of the embedded resources, loaded once on first use.
const LocalizableTable& applicationTable() {
    static const LocalizableTable table = loadLocalizableTable(QStringLiteral(":/localizable"));
    return table;
}

QString argumentText(const LocalizedStringResource::Argument& argument) {
    if (const auto* text = std::get_if<QString>(&argument)) {
        return *text;
    }
    return QString::number(static_cast<qlonglong>(std::get<std::int64_t>(argument)));
}

// Length of the conversion at format[at] ("@", "lld", "ld", "d"), or 0.
qsizetype conversionLength(const QString& format, qsizetype at) {
    const QStringView rest = QStringView(format).mid(at);
    for (const char* conversion : {"@", "lld", "ld", "d"}) {
        if (rest.startsWith(QLatin1String(conversion))) {
            return static_cast<qsizetype>(std::char_traits<char>::length(conversion));
        }
    }
    return 0;
}

QString resolve(const LocalizedStringResource& resource) {
    const auto& table = applicationTable();
    const auto found = table.find(resource.key);
    if (found != table.end()) {
        return formatLocalized(found->second.format(resource.arguments), resource.arguments);
    }
    // A plain key has no placeholders to fall back on; its key is more useful
    // to the operator than an empty line.
    const QString fallback = resource.defaultValue.isEmpty() && resource.arguments.empty()
                                 ? QString::fromStdString(resource.key)
                                 : resource.defaultValue;
    return formatLocalized(fallback, resource.arguments);
}

} // namespace

QString formatLocalized(const QString& format, const std::vector<LocalizedStringResource::Argument>& arguments) {
    QString out;
    out.reserve(format.size() + 16);
    std::size_t nextArgument = 0;
    const qsizetype size = format.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        if (i + 1 < size && format.at(i + 1) == u'%') {
            out.append(u'%');
            i += 2;
            continue;
        }
        // Optional position "N$".
        qsizetype at = i + 1;
        std::optional<std::size_t> position;
        qsizetype digitsEnd = at;
        while (digitsEnd < size && format.at(digitsEnd).isDigit() && digitsEnd - at < 4) {
            ++digitsEnd;
        }
        if (digitsEnd > at && digitsEnd < size && format.at(digitsEnd) == u'$') {
            const int number = QStringView(format).mid(at, digitsEnd - at).toInt();
            if (number >= 1) {
                position = static_cast<std::size_t>(number - 1);
                at = digitsEnd + 1;
            }
        }
        const qsizetype length = conversionLength(format, at);
        if (length == 0) {
            // Not a conversion we know: keep the text as written.
            out.append(c);
            ++i;
            continue;
        }
        const std::size_t index = position ? *position : nextArgument++;
        if (index < arguments.size()) {
            out.append(argumentText(arguments[index]));
        }
        i = at + length;
    }
    return out;
}

const QString& LocalizableText::format(const std::vector<LocalizedStringResource::Argument>& arguments) const {
    if (!one) return other;
    const std::int64_t* count = nullptr;
    if (countArgument > 0) {
        if (countArgument <= arguments.size()) count = std::get_if<std::int64_t>(&arguments[countArgument - 1]);
    } else {
        for (const auto& argument : arguments) {
            if ((count = std::get_if<std::int64_t>(&argument))) break;
        }
    }
    return count && *count == 1 ? *one : other;
}

namespace {

// A table value: a text, or plural forms with at least "other"; none for
// anything else.
std::optional<LocalizableText> textOf(const nlohmann::json& value) {
    if (value.is_string()) return LocalizableText(QString::fromStdString(value.get<std::string>()));
    if (!value.is_object()) return std::nullopt;
    const auto other = value.find("other");
    if (other == value.end() || !other->is_string()) return std::nullopt;
    LocalizableText text(QString::fromStdString(other->get<std::string>()));
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (it.key() == "other") continue;
        if (it.key() == "one" && it->is_string()) {
            text.one = QString::fromStdString(it->get<std::string>());
        } else if (it.key() == "argument" && it->is_number_unsigned() && it->get<std::uint64_t>() >= 1 &&
                   it->get<std::uint64_t>() <= 9) {
            text.countArgument = it->get<std::size_t>();
        } else {
            return std::nullopt;
        }
    }
    return text;
}

} // namespace

LocalizableTable loadLocalizableTable(const QString& folder) {
    LocalizableTable table;
    std::unordered_map<std::string, QString> origin;
    const QDir dir(folder);
    const auto files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning().noquote() << "Localizable table" << name << "cannot be read:" << file.errorString();
            continue;
        }
        const QByteArray bytes = file.readAll();
        // The parser keeps only the last of two equal keys in one object, so
        // repeats inside a file are caught while parsing.
        std::vector<std::string> repeated;
        std::unordered_map<std::string, int> seenInFile;
        nlohmann::json parsed;
        try {
            parsed = nlohmann::json::parse(
                bytes.begin(), bytes.end(),
                [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& value) {
                    if (event == nlohmann::json::parse_event_t::key && depth == 1 && value.is_string()) {
                        if (++seenInFile[value.get<std::string>()] == 2) {
                            repeated.push_back(value.get<std::string>());
                        }
                    }
                    return true;
                });
        } catch (const nlohmann::json::exception& error) {
            qWarning().noquote() << "Localizable table" << name << "is not valid JSON:" << error.what();
            continue;
        }
        if (!parsed.is_object()) {
            qWarning().noquote() << "Localizable table" << name << "is not a JSON object";
            continue;
        }
        for (const auto& key : repeated) {
            qWarning().noquote() << "Localizable key" << QString::fromStdString(key) << "appears more than once in"
                                 << name << "; only the last one is read";
        }
        for (auto it = parsed.begin(); it != parsed.end(); ++it) {
            auto text = textOf(it.value());
            if (!text) {
                qWarning().noquote() << "Localizable key" << QString::fromStdString(it.key()) << "in" << name
                                     << "is neither a text nor plural forms; skipped";
                continue;
            }
            const auto [where, inserted] = table.try_emplace(it.key(), std::move(*text));
            if (inserted) {
                origin.emplace(it.key(), name);
            } else {
                qWarning().noquote() << "Localizable key" << QString::fromStdString(it.key()) << "in" << name
                                     << "is already defined in" << origin[it.key()] << "; the first text is kept";
            }
        }
    }
    return table;
}

QString LocalizedStringResource::resolved() const { return resolve(*this); }

QString LocalizedStringResource::resolvedEnglish() const {
    // The table holds the English texts; other languages would be looked up
    // by locale in resolved() only.
    return resolve(*this);
}

LocalizedStringResource LocalizedStringResource::plain(std::string key) {
    LocalizedStringResource resource;
    resource.key = std::move(key);
    return resource;
}

QString localized(const char* key) { return LocalizedStringResource::plain(key).resolved(); }

} // namespace kestrin
