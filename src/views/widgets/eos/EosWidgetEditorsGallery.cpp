// The Eos widget editors in the gallery: over one widget, over a mixed
// selection of two, and with long texts.
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/eos/EosWidgetEditors.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("long-texts"),
                                  QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Front of house follow spot operator position two — stage left balcony, second rail, behind the truss");

// A column holding the editor and keeping its widgets alive.
template <class W>
class EditorSheet : public QWidget {
public:
    EditorSheet(std::vector<std::shared_ptr<W>> widgets, std::function<QWidget*(const std::vector<std::shared_ptr<W>>&)> make)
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

std::vector<std::shared_ptr<EosCueWidget>> cueWidgets(const QString& state) {
    auto first = made<EosCueWidget>();
    first->setStyle(EosCueWidget::Style::cueNumberLabel);
    first->setCustomLabel(QStringLiteral("Stage"));
    if (state == QLatin1String("single")) return {first};
    auto second = made<EosCueWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(EosCueWidget::Style::note);
        second->setCustomLabel(QStringLiteral("Pit"));
        second->setCueList(3);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        const auto& family = eosCueCustomComponents();
        for (const auto& widget : {first, second}) {
            widget->setStyle(EosCueWidget::Style::custom);
            widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
                family, {std::int64_t(EosCueCustomComponent::cueTitle), std::int64_t(EosCueCustomComponent::delimiterSpace),
                         std::int64_t(EosCueCustomComponent::cueNumber), std::int64_t(EosCueCustomComponent::delimiterHyphen),
                         std::int64_t(EosCueCustomComponent::cueLabel)}));
        }
        return {first, second};
    }
    // Long texts: the longest style wording and label, the largest list.
    first->setStyle(EosCueWidget::Style::qNumberLabelProgress);
    first->setCustomLabel(longLabel);
    first->setCueList(999);
    return {first};
}

std::vector<std::shared_ptr<EosElapsedWidget>> elapsedWidgets(const QString& state) {
    auto first = made<EosElapsedWidget>();
    first->setStyle(EosElapsedWidget::Style::listElapsedmmssff);
    if (state == QLatin1String("single")) return {first};
    auto second = made<EosElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        second->setStyle(EosElapsedWidget::Style::elapsedssff);
        second->setCueList(12);
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        const auto& family = eosElapsedCustomComponents();
        for (const auto& widget : {first, second}) {
            widget->setStyle(EosElapsedWidget::Style::custom);
            widget->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(
                family, {std::int64_t(EosElapsedCustomComponent::listTitle), std::int64_t(EosElapsedCustomComponent::listNumber),
                         std::int64_t(EosElapsedCustomComponent::delimiterSpace),
                         std::int64_t(EosElapsedCustomComponent::elapsedTitle),
                         std::int64_t(EosElapsedCustomComponent::delimiterColon),
                         std::int64_t(EosElapsedCustomComponent::hhmmssff)}));
            widget->setPrevious(true);
        }
        return {first, second};
    }
    first->setPrevious(true);
    first->setStyle(EosElapsedWidget::Style::listElapsedhhmmssff);
    first->setCustomLabel(longLabel);
    first->setCueList(999);
    return {first};
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("eos-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<EditorSheet<EosCueWidget>>(
            cueWidgets(state), [](const std::vector<std::shared_ptr<EosCueWidget>>& widgets) {
                return new EosCueWidgetEditor(WidgetEditorProxy<EosCueWidget>{widgets});
            });
    },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("eos-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<EditorSheet<EosElapsedWidget>>(
            elapsedWidgets(state), [](const std::vector<std::shared_ptr<EosElapsedWidget>>& widgets) {
                return new EosElapsedWidgetEditor(WidgetEditorProxy<EosElapsedWidget>{widgets});
            });
    },
    {}}};

} // namespace
} // namespace kestrin
