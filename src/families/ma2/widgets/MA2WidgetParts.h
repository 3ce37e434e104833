#pragma once

#include "families/ma2/model/MA2Messages.h"
#include "models/layout/widgets/DescribedCueWidgets.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cstdint>
#include <vector>

namespace kestrin {

const std::vector<WidgetMA2ObserveExecutors>& allObserveExecutors();
QString label(WidgetMA2ObserveExecutors observe);

// The executors a grandMA2 cue or elapsed widget follows, as stored:
// "observeExecutors" (1-3; StoredValueError for anything else), "executor"
// and "page" (any integer, both required).
struct MA2ExecutorChoice : WidgetMA2CueData {
    static MA2ExecutorChoice decode(const nlohmann::ordered_json& object);
    void encode(nlohmann::ordered_json& object) const;
    friend bool operator==(const MA2ExecutorChoice&, const MA2ExecutorChoice&) = default;
};

// The pieces of a grandMA2 cue widget's custom style; the raw value is stored.
enum class MA2CueCustomComponent : std::int64_t {
    cueTitle = 1, qTitle = 2, cueNumber = 3, executorTitle = 4, executor = 5, pageTitle = 6, page = 7,
    commandTitle = 8, command = 9, timedGoTitle = 10, timedGo = 11, customLabel = 12,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& ma2CueCustomComponents();

// The pieces of a grandMA2 elapsed widget's custom style; the previous-cue
// title is 53.
enum class MA2ElapsedCustomComponent : std::int64_t {
    executorTitle = 1, pageTitle = 2, elapsedTitle = 3, previousTitle = 53, executorNumber = 4, pageNumber = 5,
    ssff = 6, mmss = 7, mmssff = 8, hhmmss = 9, hhmmssff = 10, customLabel = 11,
    delimiterHyphen = 101, delimiterPeriod = 102, delimiterColon = 103, delimiterSpace = 104, delimiterSlash = 105,
};
const WidgetComponentFamily& ma2ElapsedCustomComponents();

// What a grandMA2 widget's handler is given of its widget.
using MA2HandlerSettings = CueValuesHandlerSettings<MA2ExecutorChoice>;

// The executor and page texts of a cue's executor: the main executor's
// label and no page for none.
QString ma2ExecutorText(const std::optional<MA2Executor>& executor);
QString ma2PageText(const std::optional<MA2Executor>& executor);

// An MSC time as the cue widget prints it: "*" when error-corrected, then
// hh:mm:ss.ff.
QString ma2TimedGoText(const MIDITimecode& time);

// The executors a cue or elapsed widget of class W follows, and the executor
// and page rows shown only while one executor on one page is followed.
template <class W>
std::vector<WidgetFormField> ma2ExecutorFields() {
    using O = WidgetMA2ObserveExecutors;
    auto observe = fieldforms::choice("WIDGET_MA2_EXECUTORS_LABEL", [] {
        std::vector<FieldChoice> choices;
        for (const auto choice : allObserveExecutors()) choices.push_back({static_cast<std::int64_t>(choice), label(choice)});
        return choices;
    });
    const auto onePage = static_cast<std::int64_t>(O::executorPage);
    return {widgetFormField<W, O>("observeExecutors", std::move(observe), "ma2ExecutorsPicker", &W::observeExecutors,
                                  &W::setObserveExecutors, &W::observeExecutorsChanged),
            widgetFormField<W, std::int64_t>(
                "executor",
                fieldforms::stepper("WIDGET_MA2_EXECUTOR_LABEL", "WIDGET_MA2_EXECUTOR_PLACEHOLDER", 1, 220),
                "ma2ExecutorField", &W::executor, &W::setExecutor, &W::executorChanged)
                .shownOnlyWhen("observeExecutors", onePage),
            widgetFormField<W, std::int64_t>(
                "page", fieldforms::stepper("WIDGET_MA2_PAGE_LABEL", "WIDGET_MA2_PAGE_PLACEHOLDER", 1, 10000),
                "ma2PageField", &W::page, &W::setPage, &W::pageChanged)
                .shownOnlyWhen("observeExecutors", onePage)};
}

} // namespace kestrin
