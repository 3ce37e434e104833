// The Hudson widget editors in the gallery: over one widget, over a mixed
// selection of two, with long texts, and with a custom style.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/hudson/HudsonWidgetEditors.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Revolve and fly system automation, upstage wagon three — stage right, second gallery, behind the cyclorama");

// A column holding the editor and keeping its widgets alive.
template <class W>
class EditorSheet : public QWidget {
public:
    EditorSheet(std::vector<std::shared_ptr<W>> widgets,
                std::function<QWidget*(const std::vector<std::shared_ptr<W>>&)> make)
        : widgets_(std::move(widgets)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(make(widgets_));
        layout->addStretch(1);
    }
    QSize sizeHint() const override {
        const int height = hasHeightForWidth() ? heightForWidth(420) : QWidget::sizeHint().height();
        return {420, std::max(height, QWidget::sizeHint().height())};
    }

private:
    std::vector<std::shared_ptr<W>> widgets_;
};

template <class W>
std::shared_ptr<W> made() {
    return W::make(true, QPointF(40, 40), QSizeF(480, 120), WidgetAlignment::center, true);
}

template <class W>
void customPieces(const std::vector<std::shared_ptr<W>>& widgets, const WidgetComponentFamily& family,
                  const std::vector<std::int64_t>& pieces) {
    for (const auto& widget : widgets) {
        widget->setStyle(W::Style::custom);
        widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(family, pieces));
    }
}

std::vector<std::shared_ptr<HudsonCueWidget>> cueWidgets(const QString& state) {
    using C = HudsonCueCustomComponent;
    auto first = made<HudsonCueWidget>();
    first->setStyle(HudsonCueWidget::Style::cueNumberLabel);
    if (state == QLatin1String("single")) return {first};
    auto second = made<HudsonCueWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(HudsonCueWidget::Style::state);
        second->setObservePlaybacks(WidgetHudsonObservePlaybacks::all);
        second->setCustomLabel(QStringLiteral("Revolve"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        second->setPlayback(QStringLiteral("2"));
        customPieces<HudsonCueWidget>({first, second}, hudsonCueCustomComponents(),
                                      {std::int64_t(C::playbackTitle), std::int64_t(C::delimiterSpace),
                                       std::int64_t(C::playbackNumber), std::int64_t(C::delimiterColon),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::qTitle),
                                       std::int64_t(C::cueNumber), std::int64_t(C::delimiterHyphen),
                                       std::int64_t(C::cueState)});
        return {first, second};
    }
    first->setStyle(HudsonCueWidget::Style::playbackQNumberStateLabel);
    first->setCustomLabel(longLabel);
    first->setPlayback(QStringLiteral("Upstage wagon three, revolve outer ring"));
    return {first};
}

std::vector<std::shared_ptr<HudsonElapsedWidget>> elapsedWidgets(const QString& state) {
    using C = HudsonElapsedCustomComponent;
    auto first = made<HudsonElapsedWidget>();
    first->setStyle(HudsonElapsedWidget::Style::playbackElapsedmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = made<HudsonElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        second->setPlayback(QStringLiteral("2"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        customPieces<HudsonElapsedWidget>({first, second}, hudsonElapsedCustomComponents(),
                                          {std::int64_t(C::playbackTitle), std::int64_t(C::playbackNumber),
                                           std::int64_t(C::delimiterSpace), std::int64_t(C::elapsedTitle),
                                           std::int64_t(C::delimiterColon), std::int64_t(C::hhmmssff)});
        for (const auto& widget : {first, second}) widget->setPrevious(true);
        return {first, second};
    }
    first->setPrevious(true);
    first->setStyle(HudsonElapsedWidget::Style::playbackElapsedhhmmssff);
    first->setCustomLabel(longLabel);
    first->setObservePlaybacks(WidgetHudsonObservePlaybacks::all);
    return {first};
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("hudson-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<EditorSheet<HudsonCueWidget>>(
            cueWidgets(state), [](const std::vector<std::shared_ptr<HudsonCueWidget>>& widgets) {
                return new HudsonCueWidgetEditor(WidgetEditorProxy<HudsonCueWidget>{widgets});
            });
    },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("hudson-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<EditorSheet<HudsonElapsedWidget>>(
            elapsedWidgets(state), [](const std::vector<std::shared_ptr<HudsonElapsedWidget>>& widgets) {
                return new HudsonElapsedWidgetEditor(WidgetEditorProxy<HudsonElapsedWidget>{widgets});
            });
    },
    {}}};

} // namespace
} // namespace kestrin
