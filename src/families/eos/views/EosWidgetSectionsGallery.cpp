// The shared widget inspector sections in the gallery, drawn over Eos cue and
// elapsed widgets: each over one widget, over a mixed selection of two, and
// at the extremes of its values.
#include "families/eos/widgets/EosCueWidget.h"
#include "families/eos/widgets/EosElapsedWidget.h"
#include "models/layout/widgets/WidgetEditorProxies.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetColorSection.h"
#include "views/widgets/common/WidgetCustomStyleView.h"
#include "views/forms/WidgetForm.h"
#include "views/widgets/common/WidgetFormatSection.h"

#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {
namespace {

// Each call makes a separate widget, so the two in a mixed selection can be given different
// values.
std::shared_ptr<EosCueWidget> cueWidget() {
    return EosCueWidget::make(true, QPointF(40, 40), QSizeF(480, 120), WidgetAlignment::center, true);
}

std::shared_ptr<EosElapsedWidget> elapsedWidget() {
    return EosElapsedWidget::make(true, QPointF(40, 200), QSizeF(480, 120), WidgetAlignment::topLeading, true);
}

// Cue widgets set up for the state: one, two that differ, or one at the ends
// of its ranges.
WidgetSelection selection(const QString& state) {
    auto first = cueWidget();
    // Both references reach into the first widget, which stays alive through first. Changes made
    // through style therefore affect the first widget alone; the second is changed through its own
    // customStyle().
    auto& style = *first->customStyle();
    const auto& family = style.family();
    if (state == QLatin1String("single")) {
        // Raw values of EosCueCustomComponent: 5 is the cue number, 101 the hyphen and 6 the cue
        // label.
        style.replaceComponents(WidgetCustomComponentWrapper::wrapAll(family, {5, 101, 6}));
        return {first};
    }
    if (state == QLatin1String("mixed")) {
        auto second = cueWidget();
        style.replaceComponents(WidgetCustomComponentWrapper::wrapAll(family, {5, 101, 6}));
        // The second list holds the cue number alone, so the two differ in length as well as
        // content: three pieces against one.
        second->customStyle()->replaceComponents(WidgetCustomComponentWrapper::wrapAll(family, {5}));
        // Font, size, alignment and background are set on both widgets to values that differ.
        // Underline, wrapping and text colour are set on the second only, and the first keeps what
        // it was made with.
        first->textFormat()->setFont(WidgetFont::menlo);
        second->textFormat()->setFont(WidgetFont::arial);
        first->textFormat()->setFontSize({24});
        second->textFormat()->setFontSize({36});
        second->textFormat()->setUnderline(true);
        first->alignable()->setAlignment(WidgetAlignment::topLeading);
        second->alignable()->setAlignment(WidgetAlignment::bottomTrailing);
        second->alignable()->setWrapping(WidgetWrapping::wrap);
        first->textColor()->setTextBackgroundStyle(WidgetBackground::none);
        second->textColor()->setTextBackgroundStyle(WidgetBackground::fill);
        second->textColor()->setTextColor(StoredColor{1, 0.8, 0.1, 1});
        return {first, second};
    }
    // The extremes: the smallest size on one widget, the largest on a second
    // selected with it; a half-transparent colour; every piece of the family.
    auto second = cueWidget();
    // A widget has one font size, so showing both ends of the range takes two widgets. Font,
    // colour, background and pieces are set alike on both, which leaves the size as the value made
    // to differ.
    first->textFormat()->setFontSize({WidgetFontSize::minimum});
    second->textFormat()->setFontSize({WidgetFontSize::maximum});
    first->textFormat()->setFont(WidgetFont::courierNew);
    second->textFormat()->setFont(WidgetFont::courierNew);
    for (auto* part : {first->textColor(), second->textColor()}) {
        part->setTextColor(StoredColor{0.2, 0.6, 1, 0.35});
        part->setTextBackgroundStyle(WidgetBackground::glow);
    }
    // wrapAll takes raw values, while allCases() yields component records, so the raw values are
    // collected first. Taking them from the family means that a piece added there appears here
    // without a change.
    std::vector<std::int64_t> all;
    for (const auto& component : family.allCases()) all.push_back(component.rawValue);
    style.replaceComponents(WidgetCustomComponentWrapper::wrapAll(family, all));
    // The second widget takes the list just given to the first, so both have the same pieces.
    second->customStyle()->replaceComponents(style.components());
    return {first, second};
}

// A column holding the screen's widget and keeping the selection alive.
class SectionSheet : public QWidget {
public:
    // The selection is moved into the member before make runs, and make is handed that member, so
    // the reference it receives lasts beyond the constructor. The widget make returns is a plain
    // pointer; adding it to the layout makes it a child of this sheet, which then deletes it.
    SectionSheet(WidgetSelection widgets, std::function<QWidget*(const WidgetSelection&)> make)
        : widgets_(std::move(widgets)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(8, 8, 8, 8);
        layout->addWidget(make(widgets_));
        // The stretch takes up spare height, so the section stays at the top instead of being
        // spread over the sheet.
        layout->addStretch(1);
    }
    // The width is fixed at 380 and the height is the larger of two answers. If the wrapped
    // content needs 300 at that width and the base hint is 220, the result is 380 by 300. The base
    // class must be named in the calls, since a plain sizeHint() would call this override again
    // without end.
    QSize sizeHint() const override {
        // Wrapped texts (the preview) take the height they need at this width.
        const int height = hasHeightForWidth() ? heightForWidth(380) : QWidget::sizeHint().height();
        return {380, std::max(height, QWidget::sizeHint().height())};
    }

private:
    WidgetSelection widgets_;
};

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("extremes")};

// The sheet is created without a parent, so the returned pointer is its owner until the caller
// passes it on.
std::unique_ptr<QWidget> sheet(WidgetSelection widgets, std::function<QWidget*(const WidgetSelection&)> make) {
    return std::make_unique<SectionSheet>(std::move(widgets), std::move(make));
}

const GalleryRegistration format{GalleryScreen{
    QStringLiteral("widget-format"), states,
    [](GalleryContext&, const QString& state) {
        return sheet(selection(state), [](const WidgetSelection& widgets) {
            return new WidgetFormatSection(std::make_shared<WidgetFormatProxy>(widgets));
        });
    },
    {}}};

const GalleryRegistration color{GalleryScreen{
    QStringLiteral("widget-color"), states,
    [](GalleryContext&, const QString& state) {
        return sheet(selection(state), [](const WidgetSelection& widgets) {
            return new WidgetColorSection(std::make_shared<WidgetColorProxy>(widgets));
        });
    },
    {}}};

// The states are written out because this screen has one more than the shared list.
const GalleryRegistration customStyle{GalleryScreen{
    QStringLiteral("widget-custom-style"),
    {QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("extremes"), QStringLiteral("compact-list")},
    [](GalleryContext&, const QString& state) {
        // selection() has no branch for compact-list and would return the extremes, so the name is
        // turned into mixed before the call. The inner function captures the flag because the
        // state name has been replaced by then.
        const bool compact = state == QLatin1String("compact-list");
        return sheet(selection(compact ? QStringLiteral("mixed") : state), [compact](const WidgetSelection& widgets) {
            auto* view = new WidgetCustomStyleView(widgets, true);
            if (compact) {
                // The size class is set before the list is opened, so the list opens with the
                // compact layout already chosen.
                view->setHorizontalSizeClass(HorizontalSizeClass::compact);
                view->openList();
            }
            return view;
        });
    },
    {}}};

const GalleryRegistration elapsedPrevious{GalleryScreen{
    QStringLiteral("widget-elapsed-previous"),
    {QStringLiteral("single-on"), QStringLiteral("single-off"), QStringLiteral("mixed")},
    [](GalleryContext&, const QString& state) {
        auto first = elapsedWidget();
        std::vector<std::shared_ptr<EosElapsedWidget>> widgets{first};
        // Previous is on for single-on and for the first widget of mixed; single-off alone turns
        // it off.
        first->setPrevious(state != QLatin1String("single-off"));
        if (state == QLatin1String("mixed")) {
            // The second widget keeps the previous setting it was made with.
            auto second = elapsedWidget();
            widgets.push_back(second);
        }
        // A vector of elapsed widget pointers is not itself a WidgetSelection, so the selection is
        // built from its elements one by one.
        WidgetSelection selected(widgets.begin(), widgets.end());
        return sheet(selected, [](const WidgetSelection& shown) -> QWidget* {
            // The form is given one field, and front() takes the row drawn for it. The form is a
            // temporary that ends with this statement, while the row goes on to the sheet's
            // layout.
            return WidgetForm(shown, {widgetfields::elapsedPrevious()}).draw(nullptr, {}, {}).front();
        });
    },
    {}}};

} // namespace
} // namespace kestrin
