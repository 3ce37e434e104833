/*
 * Shows either the running time of a list's active cue or how long the cue before it ran. In
 * running mode tick() produces the text; in previous mode update() does, and tick() returns at
 * once. update() records the start and the last duration in both modes, so these are already there
 * if configure() switches the mode. Both paths end in show(), which skips rendering when the text
 * is unchanged.
 */
#include "families/eos/widgets/EosElapsedWidgetHandler.h"

#include "foundation/LocalizedStringResource.h"
#include "families/eos/widgets/EosCueWidgetHandler.h"

#include <algorithm>

namespace kestrin {

namespace {

std::int64_t microsSinceEpoch(std::chrono::system_clock::time_point date) {
    return std::chrono::duration_cast<std::chrono::microseconds>(date.time_since_epoch()).count();
}

// Seconds from the start to the date, in whole microseconds so the
// hundredths never round up.
double secondsSince(const QDateTime& start, std::chrono::system_clock::time_point date) {
    // The start has milliseconds and is scaled up before the subtraction. A start at 1000 ms and a
    // date at 3250000 microseconds leave 2250000, which is 2.25 seconds.
    const std::int64_t micros = microsSinceEpoch(date) - start.toMSecsSinceEpoch() * 1000;
    return static_cast<double>(micros) / 1e6;
}

} // namespace

// The clock is held as a function and is read in update() when a cue ends without a successor;
// tick() is given its time instead.
EosElapsedWidgetHandler::EosElapsedWidgetHandler(const CueListWidgetHandlerSettings& settings,
                                                 const Resolution& resolution,
                                                 std::weak_ptr<WidgetHandlerHost> composition)
    : WidgetTextHandler(settings.data, resolution, std::move(composition)),
      formatter_(ElapsedTemplateFamily::eos().tokens()), clock_([] { return std::chrono::system_clock::now(); }) {
    apply(settings, resolution);
}

void EosElapsedWidgetHandler::configure(const CueListWidgetHandlerSettings& settings, const Resolution& resolution) {
    apply(settings, resolution);
}

// The recorded start and previous duration are left alone, so new settings do not restart the
// timing.
void EosElapsedWidgetHandler::apply(const CueListWidgetHandlerSettings& settings, const Resolution& resolution) {
    configureText(settings.data, resolution, settings.alignable, settings.format, settings.colors, settings.connection);
    formatter_.setFormatterText(settings.format.formatterText.value_or(QString()));
    formatter_.setFormatterCustomLabel(settings.format.customLabel);
    cueList_ = settings.cueList;
    previous_ = settings.previous;
}

const QString& EosElapsedWidgetHandler::noActiveWarning() { return EosCueWidgetHandler::noActiveWarning(); }

const QString& EosElapsedWidgetHandler::noConnectionWarning() { return EosCueWidgetHandler::noConnectionWarning(); }

const QString& EosElapsedWidgetHandler::noPreviousWarning() {
    static const QString text = localized("WIDGET_EOS_NO_PREVIOUS_WARNING");
    return text;
}

// A time of -0.4 is filled in as 0.0.
QString EosElapsedWidgetHandler::fillTemplate(double elapsed) const {
    // Only a clock set back gives a negative time; it shows as zero.
    return ElapsedTemplateFamily::eos().fill(formatter_.compiled(), std::max(elapsed, 0.0),
                                             formatter_.formatterCustomLabel());
}

void EosElapsedWidgetHandler::show(QString text) {
    text = WidgetHandlerTextFormatter::shown(std::move(text));
    // The comparison comes after shown() has processed the text, because the text held was
    // processed the same way. Comparing the raw text could find a difference on every tick and
    // render each time. The parameter hides the method text(), hence this->.
    if (text == this->text()) return;
    setText(std::move(text));
    render();
}

QString EosElapsedWidgetHandler::previousText() const {
    const auto& condition = connectionCondition();
    switch (cueListConditionClass(condition)) {
    case CueListConditionClass::placeholder: return placeholderText(condition);
    case CueListConditionClass::noConnection: return noConnectionWarning();
    case CueListConditionClass::data: break;
    }
    // The test is for presence, so a previous time of zero seconds is still shown as a time.
    return previousTime_ ? fillTemplate(*previousTime_) : noPreviousWarning();
}

QString EosElapsedWidgetHandler::placeholderText(const WidgetHandlerConnectionCondition& condition) const {
    return eosPlaceholderText(condition);
}

void EosElapsedWidgetHandler::update(std::optional<EosCue> cue, std::function<void()> completion) {
    std::optional<QDateTime> start;
    if (cue) start = cue->received;
    // Nothing is measured for the first cue, as there is no earlier start, or when the same start
    // arrives again. Starts at 10:00:00 and then 10:00:45 give a previous time of 45 seconds. If
    // the list then runs empty, the time is measured up to now, and the next cue leaves it as it
    // is because lastCue_ is empty by then.
    if (lastCue_ && start != lastCue_) {
        // To the next start, or to now when the list has no running cue any more.
        const auto end = start ? std::chrono::system_clock::time_point(std::chrono::milliseconds(start->toMSecsSinceEpoch()))
                               : clock_();
        previousTime_ = secondsSince(*lastCue_, end);
    }
    // The text is built after previousTime_ is updated, so it shows the cue that has just ended.
    // lastCue_ is replaced only once its old value has been used.
    if (previous_) show(previousText());
    lastCue_ = start;
    // The image need not be placed first: the elapsed time is not what a cue photo waits for.
    if (completion) completion();
}

// Replaces both recorded values without showing anything; the next tick() or update() brings them
// into the text.
void EosElapsedWidgetHandler::setRunningState(std::optional<QDateTime> lastCue, std::optional<double> previousTime) {
    lastCue_ = std::move(lastCue);
    previousTime_ = previousTime;
}

void EosElapsedWidgetHandler::tick(std::chrono::system_clock::time_point date) {
    if (previous_) return;
    const auto& condition = connectionCondition();
    switch (cueListConditionClass(condition)) {
    case CueListConditionClass::placeholder: show(placeholderText(condition)); break;
    case CueListConditionClass::noConnection: show(noConnectionWarning()); break;
    // No recorded start means no cue is running, so the warning takes the place of a time.
    case CueListConditionClass::data: show(lastCue_ ? fillTemplate(secondsSince(*lastCue_, date)) : noActiveWarning()); break;
    }
}

} // namespace kestrin
