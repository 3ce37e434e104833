#include "models/network/cuephoto/CuePhotoFileName.h"

#include "foundation/Formatters.h"
#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {

struct Keys {
    const char* suffix;
    bool common; // the delimiters share the common component texts
};

Keys keys(CuePhotoFileNameComponent component) {
    using C = CuePhotoFileNameComponent;
    switch (component) {
    case C::showName: return {"SHOW_NAME", false};
    case C::dateTime: return {"DATETIME", false};
    case C::showNumber: return {"SHOW_NUMBER", false};
    case C::listNumber: return {"LIST_NUMBER", false};
    case C::cueNumber: return {"CUE_NUMBER", false};
    case C::action: return {"TRIGGER", false};
    case C::delimiterHyphen: return {"HYPHEN", true};
    case C::delimiterPeriod: return {"PERIOD", true};
    case C::delimiterComma: return {"COMMA", true};
    case C::delimiterSpace: return {"SPACE", true};
    case C::listTitle: return {"LIST_TITLE", false};
    case C::cueTitle: return {"CUE_TITLE", false};
    case C::qTitle: return {"Q_TITLE", false};
    case C::connectionName: return {"CONNECTION_NAME", false};
    }
    return {"", true};
}

QString text(CuePhotoFileNameComponent component, bool full) {
    const Keys k = keys(component);
    std::string key = k.common ? (full ? "COMMON_COMPONENT_FULL_" : "COMMON_COMPONENT_BRIEF_")
                               : (full ? "CONNECTION_COMMON_CUE_PHOTO_COMPONENT_FULL_"
                                       : "CONNECTION_COMMON_CUE_PHOTO_COMPONENT_BRIEF_");
    return LocalizedStringResource::plain(key + k.suffix).resolved();
}

bool isForbidden(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char(':') || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

} // namespace

std::optional<CuePhotoFileNameComponent> cuePhotoFileNameComponentFromRaw(std::int64_t raw) {
    if (raw < 1 || raw > 14) return std::nullopt;
    return static_cast<CuePhotoFileNameComponent>(raw);
}

const std::vector<CuePhotoFileNameComponent>& allCuePhotoFileNameComponents() {
    static const std::vector<CuePhotoFileNameComponent> all = [] {
        std::vector<CuePhotoFileNameComponent> cases;
        for (std::int64_t raw = 1; raw <= 14; ++raw) cases.push_back(static_cast<CuePhotoFileNameComponent>(raw));
        return cases;
    }();
    return all;
}

QString label(CuePhotoFileNameComponent component) { return text(component, true); }
QString briefLabel(CuePhotoFileNameComponent component) { return text(component, false); }

std::vector<CuePhotoFileNameComponent> defaultCuePhotoFileNameComponents() {
    using C = CuePhotoFileNameComponent;
    return {C::showName, C::delimiterSpace, C::listNumber, C::delimiterHyphen, C::cueNumber,
            C::delimiterSpace, C::action, C::delimiterSpace, C::dateTime};
}

QString cuePhotoFileName(const std::vector<CuePhotoFileNameComponent>& components, const CuePhotoNameSource& source,
                         std::int64_t listNumber, const QString& cueNumber, CuePhotoCueListTrigger::Action action,
                         const QDateTime& date, const QTimeZone& zone) {
    using C = CuePhotoFileNameComponent;
    QString joined;
    for (const auto component : components) {
        switch (component) {
        case C::showName: joined += source.showName; break;
        case C::dateTime: joined += Date::fileNameTimestamp(date, zone); break;
        case C::showNumber: joined += source.showNumberText.value_or(QString()); break;
        case C::listNumber: joined += QString::number(listNumber); break;
        case C::cueNumber: joined += cueNumber; break;
        case C::action: joined += label(action); break;
        case C::delimiterHyphen: joined += QLatin1Char('-'); break;
        case C::delimiterPeriod: joined += QLatin1Char('.'); break;
        case C::delimiterComma: joined += QLatin1Char(','); break;
        case C::delimiterSpace: joined += QLatin1Char(' '); break;
        case C::listTitle:
        case C::cueTitle:
        case C::qTitle: joined += label(component); break;
        case C::connectionName: joined += source.connectionName; break;
        }
    }
    QString name;
    for (const QChar c : joined) {
        if (!isForbidden(c)) name += c;
    }
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    while (name.endsWith(QLatin1Char('.'))) name.chop(1);
    return name;
}

} // namespace kestrin
