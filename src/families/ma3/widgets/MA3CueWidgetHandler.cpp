#include "families/ma3/widgets/MA3CueWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "models/layout/widgets/CueListTextWidget.h"

namespace kestrin {

const QString& MA3CueWidgetHandler::noActiveWarning() {
    static const QString text = localized("WIDGET_MA3_NO_ACTIVE_WARNING");
    return text;
}

void MA3CueWidgetHandler::update(std::int64_t dataPool, std::int64_t sequence,
                                 const std::optional<MA3Sequence>& state) {
    showCue(MA3SequencePush{dataPool, sequence, state});
}

std::optional<QString> MA3CueWidgetHandler::componentValue(int rawValue, const MA3SequencePush& push) const {
    using C = MA3CueCustomComponent;
    const auto& s = push.state;
    const auto text = [](const std::optional<QString>& t) { return t ? boundedConsoleText(*t) : QString(); };
    const auto parts = [&]() -> std::optional<MA3CueInfoParts> {
        if (!s || !s->cueInfo) return std::nullopt;
        return MA3CueInfoParts::split(boundedConsoleText(*s->cueInfo));
    };
    switch (static_cast<C>(rawValue)) {
    case C::dataPoolNumber: return QString::number(push.dataPool);
    case C::sequenceNumber: return QString::number(push.sequence);
    case C::sequenceName: return s ? parts().value_or(MA3CueInfoParts{}).sequenceName : QString();
    case C::cueNumber: return s ? parts().value_or(MA3CueInfoParts{}).cueNumber : QString();
    case C::cueLabel: return s ? parts().value_or(MA3CueInfoParts{}).cueLabel : QString();
    case C::cueInfo:
        if (!s) return noActiveWarning();
        return s->cueInfo ? boundedConsoleText(*s->cueInfo).replace(u';', u' ') : QString();
    case C::keyFunction: return s ? text(s->keyFunction) : QString();
    case C::keyStatus: return s && s->keyStatus ? label(*s->keyStatus) : QString();
    case C::faderFunction: return s ? text(s->faderFunction) : QString();
    case C::faderSource: return s && s->faderSource ? label(*s->faderSource) : QString();
    case C::faderPosition: return s && s->faderPosition ? ma3NumberText(*s->faderPosition) : QString();
    case C::rotatoryKnobPosition:
        return s && s->rotaryKnobPosition ? ma3NumberText(static_cast<double>(*s->rotaryKnobPosition)) : QString();
    case C::value: {
        const auto master = values().selectedMaster;
        if (!s) return QString();
        const auto it = s->values.find(master);
        return it == s->values.end() ? QString() : valueText(master, it->second);
    }
    case C::customLabel: return formatter().formatterCustomLabel();
    default: return std::nullopt;
    }
}

} // namespace kestrin
