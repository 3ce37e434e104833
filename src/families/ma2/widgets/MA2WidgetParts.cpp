/*
 * Supplies what the grandMA2 cue and elapsed widgets share: the stored choice of executors, the
 * pieces of their custom styles, and the texts for executor, page and timecode. The lists of
 * pieces are built once, on first use, and handed out by reference. Their raw numbers repeat those
 * of the enums in the header and are stored, so both places must change together and a number in
 * use must keep its meaning.
 */
#include "families/ma2/widgets/MA2WidgetParts.h"

#include "foundation/LocalizedStringResource.h"
#include "foundation/StoredJson.h"

namespace kestrin {

namespace {

using Sort = WidgetCustomComponent::Sort;

WidgetCustomComponent piece(std::int64_t raw, Sort sort, const char* prefix, const char* name) {
    return WidgetComponentFamily::piece(raw, sort, prefix, name);
}

WidgetComponentFamily withDelimiters(std::string name, std::vector<WidgetCustomComponent> all) {
    return WidgetComponentFamily::withDelimiters(std::move(name), std::move(all));
}

// Pads 0 to 9 only: 7 gives "07", while 12, 100 and -3 are printed as they are.
QString twoDigits(int n) { return n <= 9 && n >= 0 ? QStringLiteral("0") + QString::number(n) : QString::number(n); }

} // namespace

const std::vector<WidgetMA2ObserveExecutors>& allObserveExecutors() {
    using O = WidgetMA2ObserveExecutors;
    static const std::vector<O> all{O::all, O::master, O::executorPage};
    return all;
}

QString label(WidgetMA2ObserveExecutors observe) {
    switch (observe) {
    case WidgetMA2ObserveExecutors::all: return localized("WIDGET_MA2_EXECUTORS_ALL_LABEL");
    case WidgetMA2ObserveExecutors::master: return localized("WIDGET_MA2_EXECUTORS_MASTER_LABEL");
    case WidgetMA2ObserveExecutors::executorPage: return localized("WIDGET_MA2_EXECUTORS_EXEC_PAGE_LABEL");
    }
    // Reached only by a value that is none of the three enumerators, which gets a null string as
    // its label.
    return {};
}

MA2ExecutorChoice MA2ExecutorChoice::decode(const nlohmann::ordered_json& object) {
    MA2ExecutorChoice choice;
    // Read over the full 64-bit range and checked before the cast, so 0 or 4 throws here and does
    // not become an enumerator that no switch handles.
    const auto raw =
        stored::toInteger(stored::require(object, "observeExecutors"), "observeExecutors", INT64_MIN, INT64_MAX);
    if (raw < 1 || raw > 3) throw StoredValueError("The value of \"observeExecutors\" is not 1, 2 or 3.");
    choice.observeExecutors = static_cast<WidgetMA2ObserveExecutors>(raw);
    // Executor and page are not held to the editor's ranges of 1-220 and 1-10000; a stored 500 is
    // kept and written back as 500.
    choice.executor = stored::toInteger(stored::require(object, "executor"), "executor", INT64_MIN, INT64_MAX);
    choice.page = stored::toInteger(stored::require(object, "page"), "page", INT64_MIN, INT64_MAX);
    return choice;
}

void MA2ExecutorChoice::encode(nlohmann::ordered_json& object) const {
    // Writes the same three keys that decode() requires; leaving one out would make the stored
    // widget unreadable.
    object["observeExecutors"] = static_cast<int>(observeExecutors);
    object["executor"] = executor;
    object["page"] = page;
}

const WidgetComponentFamily& ma2CueCustomComponents() {
    // The lambda runs once, on the first call. The delimiter values 101 to 105 of the enum are not
    // part of this list.
    static const auto family = [] {
        constexpr const char* ma2 = "WIDGET_MA2";
        return withDelimiters("MA2CueCustomComponent",
                              {piece(1, Sort::title, ma2, "CUE_TITLE"), piece(2, Sort::title, ma2, "Q_TITLE"),
                               piece(3, Sort::data, ma2, "CUE_NUMBER"), piece(4, Sort::title, ma2, "EXECUTOR_TITLE"),
                               piece(5, Sort::data, ma2, "EXECUTOR_NUMBER"), piece(6, Sort::title, ma2, "PAGE_TITLE"),
                               piece(7, Sort::data, ma2, "PAGE_NUMBER"), piece(8, Sort::title, ma2, "COMMAND_TITLE"),
                               piece(9, Sort::data, ma2, "COMMAND"), piece(10, Sort::title, ma2, "TIMED_GO_TITLE"),
                               piece(11, Sort::data, ma2, "TIMED_GO"),
                               piece(12, Sort::customLabel, "WIDGET_COMMON", "CUSTOM_LABEL")});
    }();
    return family;
}

const WidgetComponentFamily& ma2ElapsedCustomComponents() {
    static const auto family = [] {
        constexpr const char* ma2 = "WIDGET_MA2";
        constexpr const char* common = "WIDGET_COMMON";
        // A piece is identified by its number, not by its place in the list: 53 stands between 3
        // and 4. A new piece needs a number that the enum does not use yet.
        return withDelimiters(
            "MA2ElapsedCustomComponent",
            {piece(1, Sort::title, ma2, "EXECUTOR_TITLE"), piece(2, Sort::title, ma2, "PAGE_TITLE"),
             piece(3, Sort::title, common, "ELAPSED_TITLE"), piece(53, Sort::title, common, "PREVIOUS_ELAPSED_TITLE"),
             piece(4, Sort::data, ma2, "EXECUTOR_NUMBER"), piece(5, Sort::data, ma2, "PAGE_NUMBER"),
             piece(6, Sort::data, common, "TIME_FORMAT_SSFF"), piece(7, Sort::data, common, "TIME_FORMAT_MMSS"),
             piece(8, Sort::data, common, "TIME_FORMAT_MMSSFF"), piece(9, Sort::data, common, "TIME_FORMAT_HHMMSS"),
             piece(10, Sort::data, common, "TIME_FORMAT_HHMMSSFF"),
             piece(11, Sort::customLabel, common, "CUSTOM_LABEL")});
    }();
    return family;
}

QString ma2ExecutorText(const std::optional<MA2Executor>& executor) {
    // Looked up on the first call and kept for the life of the process, unlike the labels above,
    // which are looked up each time.
    static const QString master = localized("WIDGET_MA2_EXECUTOR_MASTER_LABEL");
    return executor ? QString::number(executor->executor) : master;
}

QString ma2PageText(const std::optional<MA2Executor>& executor) {
    return executor ? QString::number(executor->page) : QString();
}

QString ma2TimedGoText(const MIDITimecode& time) {
    // An error-corrected time of 1 h, 2 min, 3 s and 4 frames prints as "*01:02:03.04".
    return (time.errorCorrected ? QStringLiteral("*") : QString()) + twoDigits(time.h) + u':' + twoDigits(time.m) +
           u':' + twoDigits(time.s) + u'.' + twoDigits(time.f);
}

} // namespace kestrin
