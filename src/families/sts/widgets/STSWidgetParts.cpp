#include "families/sts/widgets/STSWidgetParts.h"

#include "foundation/LocalizedStringResource.h"

namespace kestrin {

namespace {
using F = WidgetComponentFamily;
} // namespace

QString label(WidgetSTSObservePlaybacks observe) {
    return localized(observe == WidgetSTSObservePlaybacks::all ? "WIDGET_STS_PLAYBACKS_LATEST_LABEL"
                                                               : "WIDGET_STS_PLAYBACKS_SINGLE_LABEL");
}

const WidgetComponentFamily& stsCueCustomComponents() {
    static const auto f = F::withDelimiters("STSCueCustomComponent",
                                 {F::titlePiece(5, "WIDGET_STS", "PLAYBACK_TITLE"), F::titlePiece(1, "WIDGET_STS", "CUE_TITLE"),
                                  F::titlePiece(2, "WIDGET_STS", "Q_TITLE"), F::dataPiece(6, "WIDGET_STS", "PLAYBACK_NUMBER"),
                                  F::dataPiece(7, "WIDGET_STS", "CUE_NUMBER"), F::dataPiece(3, "WIDGET_STS", "CUE_LABEL"),
                                  F::dataPiece(8, "WIDGET_STS", "CUE_STATE"), F::customLabelPiece(4)});
    return f;
}

const WidgetComponentFamily& stsElapsedCustomComponents() {
    static const auto f = F::withDelimiters(
        "STSElapsedCustomComponent",
        {F::titlePiece(8, "WIDGET_STS", "PLAYBACK_TITLE"), F::titlePiece(1, "WIDGET_COMMON", "ELAPSED_TITLE"),
         F::titlePiece(51, "WIDGET_COMMON", "PREVIOUS_ELAPSED_TITLE"), F::dataPiece(9, "WIDGET_STS", "PLAYBACK_NUMBER"),
         F::dataPiece(2, "WIDGET_COMMON", "TIME_FORMAT_SSFF"), F::dataPiece(3, "WIDGET_COMMON", "TIME_FORMAT_MMSS"),
         F::dataPiece(4, "WIDGET_COMMON", "TIME_FORMAT_MMSSFF"), F::dataPiece(5, "WIDGET_COMMON", "TIME_FORMAT_HHMMSS"),
         F::dataPiece(6, "WIDGET_COMMON", "TIME_FORMAT_HHMMSSFF"), F::customLabelPiece(7)});
    return f;
}

} // namespace kestrin
