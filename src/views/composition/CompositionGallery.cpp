// The resolution editor and the composition picker in the gallery, over
// fixture compositions of the shared document.
#include "app/AppCoordinator.h"
#include "views/composition/CompositionGalleryFixture.h"
#include "views/composition/CompositionPicker.h"
#include "views/composition/CompositionResolutionView.h"
#include "views/gallery/GalleryRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

namespace kestrin {
namespace {

// What the operator's typing does to a field.
void type(QLineEdit* field, const QString& text) {
    field->setText(text);
    Q_EMIT field->textEdited(text);
}

// A screen over its own compositions, put back when it closes.
class FixtureScreen : public QWidget {
public:
    explicit FixtureScreen(PortableSettings& document)
        : fixture_(std::make_unique<CompositionGalleryFixture>(document)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
    }
    ~FixtureScreen() override {
        // The views go before the compositions they show.
        qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        fixture_.reset();
    }
    CompositionGalleryFixture& fixture() { return *fixture_; }
    QVBoxLayout* column() { return static_cast<QVBoxLayout*>(layout()); }

private:
    std::unique_ptr<CompositionGalleryFixture> fixture_;
};

const GalleryRegistration resolutionEditor{GalleryScreen{
    QStringLiteral("composition-resolution"),
    {QStringLiteral("preset"), QStringLiteral("preset-editing"), QStringLiteral("custom-16384"),
     QStringLiteral("custom-16384-refused"), QStringLiteral("custom-scaled")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto& document = *context.coordinator().portableSettings();
        auto screen = std::make_unique<FixtureScreen>(document);
        // The widest a stored composition may be, and a custom one typed that wide.
        const bool wide = state == QLatin1String("custom-16384");
        const bool custom = state == QLatin1String("custom-scaled") || state == QLatin1String("custom-16384-refused");
        auto composition = wide ? screen->fixture().add(QStringLiteral("Wide cyclorama"), 16384, 9216)
                         : custom
                             ? screen->fixture().add(QStringLiteral("Side screen"), 1920, 1200)
                             : screen->fixture().add(QString(), 1920, 1080);
        auto* view = new CompositionResolutionView(*composition, &document, screen.get());
        screen->column()->addWidget(view);
        screen->column()->addStretch(1);
        if (state.endsWith(QLatin1String("editing")) || state == QLatin1String("custom-16384-refused") ||
            state == QLatin1String("custom-scaled"))
            view->pressMain();
        if (state == QLatin1String("custom-16384-refused")) {
            // The operator types the width over again: outside what the editor takes.
            type(view->widthField(), QStringLiteral("16384"));
        }
        if (state == QLatin1String("custom-scaled")) {
            type(view->scaleField(), QStringLiteral("50"));
            type(view->heightField(), QStringLiteral("700"));
        }
        return screen;
    },
    QSize(460, 420),
}};

const GalleryRegistration picker{GalleryScreen{
    QStringLiteral("composition-picker"),
    {QStringLiteral("none"), QStringLiteral("one"), QStringLiteral("several"), QStringLiteral("long-rtl")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto& document = *context.coordinator().portableSettings();
        auto screen = std::make_unique<FixtureScreen>(document);
        auto& fixture = screen->fixture();
        if (state == QLatin1String("one")) {
            fixture.activate(fixture.add(QString(), 1920, 1080));
        } else if (state == QLatin1String("several")) {
            fixture.add(QString(), 1280, 720);
            // Two that read alike are told apart by a letter.
            fixture.add(QStringLiteral("Main stage"), 1920, 1080);
            fixture.activate(fixture.add(QStringLiteral("Main stage"), 1920, 1080));
            fixture.add(QStringLiteral("Main stage"), 3840, 2160);
            fixture.add(QStringLiteral("Lobby screen"), 1080, 1920);
        } else if (state == QLatin1String("long-rtl")) {
            fixture.add(QStringLiteral("Main stage"), 1920, 1080);
            fixture.activate(fixture.add(galleryLongRightToLeftName(), 1920, 1080));
        }
        auto* picker = new CompositionPicker(document, std::nullopt, screen.get());
        screen->column()->addWidget(picker);
        // The rows the pop-up offers, as a reviewer would see them opened.
        auto* rows = new QListView(screen.get());
        rows->setObjectName("compositionPickerRows");
        rows->setModel(picker->comboBox()->model());
        rows->setCurrentIndex(picker->comboBox()->model()->index(picker->comboBox()->currentIndex(), 0));
        screen->column()->addWidget(rows, 1);
        return screen;
    },
    QSize(460, 260),
}};

} // namespace
} // namespace kestrin
