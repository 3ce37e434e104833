/*
 * Turns the build's text constants into optional entries and, from the version and channel among
 * them, the version text shown to users. Both shared objects are function-local statics, so the
 * record's first use also builds the running build's info. The integer parser reads the channel's
 * number.
 */
#include "foundation/BundleInfo.h"

#include "BuildInfo.h"

#include <limits>

namespace kestrin {

namespace {
std::optional<QString> entry(const char* text) {
    // A null or empty constant becomes an absent entry, so callers test one case.
    if (!text || *text == '\0') return std::nullopt;
    return QString::fromUtf8(text);
}
} // namespace

const BundleInfo& BundleInfo::running() {
    static const BundleInfo info{entry(buildinfo::shortVersion), entry(buildinfo::buildNumber),
                                 entry(buildinfo::buildChannelText), entry(buildinfo::buildDate)};
    return info;
}

std::optional<std::int64_t> parseBuildInteger(const QString& text) {
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    if (at == text.size()) return std::nullopt;
    // Gathered as a negative number, whose range is the larger one.
    std::int64_t value = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c < '0' || c > '9') return std::nullopt;
        const int digit = c.unicode() - '0';
        // Tests before multiplying, since signed overflow is undefined. At -922337203685477580 a
        // further 8 just reaches the minimum, while a 9 makes the bound -922337203685477579 and is
        // refused.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The minimum has no positive counterpart in 64 bits, so it is accepted only with a minus
        // sign.
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

AppVersionRecord::AppVersionRecord(QString marketingVersion, std::optional<QString> buildChannel)
    : marketingVersion_(std::move(marketingVersion)), buildChannel_(std::move(buildChannel)) {}

const AppVersionRecord& AppVersionRecord::shared() {
    static const AppVersionRecord record(BundleInfo::running().shortVersion.value_or(QString()),
                                         BundleInfo::running().buildChannel);
    return record;
}

QString AppVersionRecord::appVersionDisplayText() const {
    const QString channel = buildChannel_.value_or(QString());
    const qsizetype dot = channel.indexOf('.');
    QString first = dot < 0 ? channel : channel.left(dot);
    QString second = dot < 0 ? QString() : channel.mid(dot + 1);
    // A channel with nothing before its point uses the rest as its name: ".7" shows as "7 0".
    if (first.isEmpty()) {
        first = second;
        second.clear();
    }
    if (first.isEmpty()) return marketingVersion_ + QStringLiteral(" Development");
    // A missing or unreadable number counts as 0: both "beta" and "beta.7.1" give " Beta 0".
    const std::int64_t number = parseBuildInteger(second).value_or(0);
    const QString lowered = first.toLower();
    if (lowered == QLatin1String("release")) return marketingVersion_;
    if (lowered == QLatin1String("beta")) return marketingVersion_ + QStringLiteral(" Beta ") + QString::number(number);
    return marketingVersion_ + ' ' + first + ' ' + QString::number(number);
}

} // namespace kestrin
