// The gallery: draws every registered screen offscreen in each of its states
// into DIR/<screen>-<state>.png, then checks each picture: it was drawn (not
// one flat colour) and, at the screen's minimum size, nothing in it is
// clipped (every visible control lies inside its parent and is no smaller
// than it needs). A screen that names the width of the panel holding it
// (the property "kestrinPanelWidth") is drawn and checked at that width. Exits 1 and names every fault when one is found.
//
//   kestrin_gallery DIR [screen ...]
//   kestrin_gallery --check-finds-faults DIR   (the check over known faults)
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "views/common/FileDialogPicker.h"
#include "views/common/ViewMotion.h"
#include "views/gallery/GalleryRegistry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>

namespace kestrin {
namespace {

// The application's models over a new document in a private support root.
class Context : public GalleryContext {
public:
    explicit Context(const QString& root) : root_(root) {}
    ~Context() override {
        scene_.reset();
        commands_.reset();
        if (coordinator_) {
            coordinator_->stop(true);
            QTest::qWait(20);
        }
        coordinator_.reset();
    }
    AppCoordinator& coordinator() override {
        if (!coordinator_) {
            coordinator_ = std::make_unique<AppCoordinator>();
            coordinator_->loadDeviceSettings();
        }
        return *coordinator_;
    }
    SceneViewModel& scene() override {
        if (!scene_) {
            scene_ = std::make_unique<SceneViewModel>(
                std::filesystem::path(root_.toStdString()) / "DeviceNavigation.dat", nullptr);
        }
        return *scene_;
    }
    SettingsDocumentCommands& commands() override {
        if (!commands_) commands_ = std::make_unique<SettingsDocumentCommands>(coordinator(), picker_);
        return *commands_;
    }
    NetworkModel& networkModel() override { return network_; }

private:
    QString root_;
    FileDialogPicker picker_{false};
    std::unique_ptr<AppCoordinator> coordinator_;
    std::unique_ptr<SceneViewModel> scene_;
    std::unique_ptr<SettingsDocumentCommands> commands_;
    NetworkModel network_;
};

// Inside a scroll area, or a view that pans and zooms its content, a control
// may lie outside what is shown.
bool insideScrollArea(const QWidget* widget, const QWidget* window) {
    for (auto* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w) || w->property("kestrinPansContent").toBool()) return true;
    }
    return false;
}

QString describe(const QWidget* widget) {
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty()) text += QLatin1Char('#') + widget->objectName();
    if (auto* label = qobject_cast<const QLabel*>(widget)) text += QStringLiteral(" \"%1\"").arg(label->text().left(30));
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += QStringLiteral(" \"%1\"").arg(button->text().left(30));
    return text;
}

// The clipped controls of a window laid out at its minimum size.
QStringList clipped(QWidget& window) {
    QStringList faults;
    for (auto* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&window) || widget->isWindow() || insideScrollArea(widget, &window)) continue;
        const QWidget* parent = widget->parentWidget();
        if (!widget->size().isEmpty() && !parent->rect().contains(widget->geometry()))
            faults << QStringLiteral("%1 lies outside its parent (%2,%3 %4x%5 in %6x%7)")
                          .arg(describe(widget))
                          .arg(widget->x())
                          .arg(widget->y())
                          .arg(widget->width())
                          .arg(widget->height())
                          .arg(parent->width())
                          .arg(parent->height());
        const bool measured = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                              (qobject_cast<QLabel*>(widget) && !static_cast<QLabel*>(widget)->wordWrap());
        // What a layout gives it at least: its own minimum where one is set.
        const QSize hint = widget->minimumSizeHint();
        const QSize needed(widget->minimumWidth() > 0 ? widget->minimumWidth() : hint.width(),
                           widget->minimumHeight() > 0 ? widget->minimumHeight() : hint.height());
        if (measured && needed.isValid() && (widget->width() < needed.width() || widget->height() < needed.height()))
            faults << QStringLiteral("%1 is %2x%3, smaller than its %4x%5")
                          .arg(describe(widget))
                          .arg(widget->width())
                          .arg(widget->height())
                          .arg(needed.width())
                          .arg(needed.height());
    }
    return faults;
}

// A picture is drawn when it is big enough to show a control and more than a
// sliver of it differs from its most common colour.
std::optional<QString> blank(const QImage& image) {
    constexpr int smallest = 16; // a line of text with its margins
    if (image.isNull()) return QStringLiteral("no picture");
    if (image.width() < smallest || image.height() < smallest)
        return QStringLiteral("a tiny picture (%1x%2)").arg(image.width()).arg(image.height());
    std::map<QRgb, qint64> counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) ++counts[line[x]];
    }
    qint64 most = 0;
    for (const auto& [colour, count] : counts) most = std::max(most, count);
    const qint64 total = qint64(rgb.width()) * rgb.height();
    if (total - most < total / 200 || counts.size() < 3) return QStringLiteral("blank");
    return std::nullopt;
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    // A picture shows where the screen's motions end.
    Motion::finishAll();
    QCoreApplication::processEvents();
}

// Draws the screens and reports every fault; the number of screens drawn.
int draw(const std::vector<GalleryScreen>& screens, const QString& directory, const QStringList& only,
         QStringList& faults) {
    QDir().mkpath(directory);
    QDir().mkpath(QDir(directory).filePath(QStringLiteral("minimum")));
    QTemporaryDir root;
    Context context(root.path());
    int drawn = 0;
    for (const auto& screen : screens) {
        if (!only.isEmpty() && !only.contains(screen.name)) continue;
        for (const auto& state : screen.states) {
            const QString name = screen.name + QLatin1Char('-') + state;
            auto widget = screen.make(context, state);
            widget->setAttribute(Qt::WA_DontShowOnScreen, false);
            // A screen shown in a panel of the application is drawn as wide
            // as the panel, however wide it asks to be: what does not fit
            // then lies outside its parent or is squeezed, as on screen.
            const int panel = widget->property("kestrinPanelWidth").toInt();
            if (panel > 0) {
                if (auto* layout = widget->layout()) layout->setSizeConstraint(QLayout::SetNoConstraint);
                widget->setMinimumSize(0, 0);
            }
            const auto heightInPanel = [&](int fallback) {
                auto* layout = widget->layout();
                return std::max(fallback, layout && layout->hasHeightForWidth() ? layout->totalHeightForWidth(panel) : 0);
            };
            widget->show();
            settle();
            if (panel > 0) widget->resize(panel, heightInPanel(widget->sizeHint().height()));
            else widget->resize(screen.size.isValid() ? screen.size : widget->sizeHint().expandedTo(widget->minimumSizeHint()));
            settle();
            const QString file = QDir(directory).filePath(name + QStringLiteral(".png"));
            if (!widget->grab().save(file)) faults << QStringLiteral("%1: cannot write %2").arg(name, file);
            // Read back what was written, as a reviewer would see it.
            if (auto problem = blank(QImage(file))) faults << QStringLiteral("%1: %2").arg(name, *problem);
            // A widget without a minimum size hint (a menu) is never shown
            // smaller than its size hint.
            const QSize hint = widget->minimumSizeHint();
            QSize minimum =
                (hint.isValid() ? hint : widget->sizeHint()).expandedTo(widget->minimumSize()).expandedTo(QSize(1, 1));
            // Wrapping texts need more height at the narrowest width.
            if (auto* layout = widget->layout(); layout && layout->hasHeightForWidth())
                minimum.setHeight(std::max(minimum.height(), layout->totalHeightForWidth(minimum.width())));
            if (panel > 0) minimum = QSize(panel, heightInPanel(widget->minimumSizeHint().height()));
            widget->resize(minimum);
            settle();
            // Kept for a reviewer beside the full-size picture, and checked as it.
            const QString minimumFile = QDir(directory).filePath(QStringLiteral("minimum/") + name + QStringLiteral(".png"));
            if (!widget->grab().save(minimumFile)) faults << QStringLiteral("%1: cannot write %2").arg(name, minimumFile);
            if (auto problem = blank(QImage(minimumFile)))
                faults << QStringLiteral("%1 at its minimum size (%2x%3): %4")
                              .arg(name)
                              .arg(minimum.width())
                              .arg(minimum.height())
                              .arg(*problem);
            for (const auto& fault : clipped(*widget))
                faults << QStringLiteral("%1 at %2x%3: %4").arg(name).arg(minimum.width()).arg(minimum.height()).arg(fault);
            std::printf("%s\n", qPrintable(file));
            ++drawn;
            widget.reset();
            settle();
        }
    }
    return drawn;
}

int run(const QString& directory, const QStringList& only) {
    QStringList faults;
    const int drawn = draw(GalleryRegistry::screens(), directory, only, faults);
    for (const auto& fault : faults) std::fprintf(stderr, "gallery: %s\n", qPrintable(fault));
    if (drawn == 0) {
        std::fprintf(stderr, "gallery: no screen drawn\n");
        return 1;
    }
    return faults.isEmpty() ? 0 : 1;
}

// A control held wider than its window lets it be.
class Overflowing : public QWidget {
public:
    Overflowing() {
        auto* button = new QPushButton(QStringLiteral("A button far too wide for its window"), this);
        button->setGeometry(10, 10, 400, 30);
        setMinimumSize(120, 60);
    }
};

// Drawn well at its size, but it lets itself shrink to almost nothing.
class Shrinking : public QLabel {
public:
    Shrinking() : QLabel(QStringLiteral("Drawn at full size")) {}
    QSize minimumSizeHint() const override { return {2, 2}; }
};

// A form in a panel of the given width: a row of buttons that fits or not.
class InPanel : public QWidget {
public:
    InPanel(int panel, int buttons) {
        setProperty("kestrinPanelWidth", panel);
        auto* layout = new QVBoxLayout(this);
        auto* form = new QWidget(this);
        auto* line = new QHBoxLayout(form);
        for (int i = 0; i < buttons; ++i) line->addWidget(new QPushButton(QStringLiteral("Add Blank %1").arg(i), form));
        layout->addWidget(form);
    }
};

// The check itself over screens with known faults: a blank one, a clipped
// one, one that is tiny at its minimum size and one wider than its panel must
// be named, sound ones must not.
int checkFindsFaults(const QString& directory) {
    std::vector<GalleryScreen> screens{
        {QStringLiteral("blank"), {QStringLiteral("plain")},
         [](GalleryContext&, const QString&) { return std::make_unique<QWidget>(); }, QSize(200, 100)},
        {QStringLiteral("clipped"), {QStringLiteral("narrow")},
         [](GalleryContext&, const QString&) -> std::unique_ptr<QWidget> { return std::make_unique<Overflowing>(); },
         QSize(500, 60)},
        {QStringLiteral("shrinking"), {QStringLiteral("tiny")},
         [](GalleryContext&, const QString&) -> std::unique_ptr<QWidget> { return std::make_unique<Shrinking>(); },
         QSize(200, 60)},
        {QStringLiteral("wide-in-panel"), {QStringLiteral("buttons")},
         [](GalleryContext&, const QString&) -> std::unique_ptr<QWidget> { return std::make_unique<InPanel>(260, 4); },
         {}},
        {QStringLiteral("fits-in-panel"), {QStringLiteral("buttons")},
         [](GalleryContext&, const QString&) -> std::unique_ptr<QWidget> { return std::make_unique<InPanel>(260, 1); },
         {}},
        {QStringLiteral("sound"), {QStringLiteral("label")},
         [](GalleryContext&, const QString&) -> std::unique_ptr<QWidget> {
             auto widget = std::make_unique<QWidget>();
             auto* layout = new QVBoxLayout(widget.get());
             layout->addWidget(new QLabel(QStringLiteral("Drawn and laid out")));
             layout->addWidget(new QPushButton(QStringLiteral("Fits")));
             return widget;
         },
         {}},
    };
    QStringList faults;
    draw(screens, directory, {}, faults);
    const auto named = [&](const QString& prefix) {
        return std::any_of(faults.begin(), faults.end(), [&](const QString& f) { return f.startsWith(prefix); });
    };
    int status = 0;
    for (const auto& [prefix, expected] : std::vector<std::pair<QString, bool>>{
             {QStringLiteral("blank-plain: blank"), true},
             {QStringLiteral("clipped-narrow at"), true},
             {QStringLiteral("shrinking-tiny at its minimum size (2x2): a tiny picture"), true},
             {QStringLiteral("shrinking-tiny: "), false},
             {QStringLiteral("wide-in-panel-buttons at 260x"), true},
             {QStringLiteral("fits-in-panel-"), false},
             {QStringLiteral("sound-"), false}}) {
        if (named(prefix) != expected) {
            std::fprintf(stderr, "gallery check: %s was %s\n", qPrintable(prefix), expected ? "missed" : "reported");
            status = 1;
        }
    }
    for (const auto& fault : faults) std::printf("found: %s\n", qPrintable(fault));
    return status;
}

} // namespace
} // namespace kestrin

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir supportRoot;
    if (qEnvironmentVariableIsEmpty("KESTRIN_SUPPORT_DIRECTORY")) qputenv("KESTRIN_SUPPORT_DIRECTORY", supportRoot.path().toUtf8());
    QApplication app(argc, argv);
    kestrin::attachMainQueue();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: kestrin_gallery DIR [screen ...]\n");
        return 2;
    }
    if (arguments.front() == QLatin1String("--check-finds-faults") && arguments.size() == 2)
        return kestrin::checkFindsFaults(arguments[1]);
    return kestrin::run(arguments.front(), arguments.mid(1));
}
