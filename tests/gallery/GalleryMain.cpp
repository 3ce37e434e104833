// The gallery: draws every registered screen offscreen in each of its states
// into DIR/<screen>-<state>.png, then checks each picture: it was drawn (not
// one flat colour) and, at the screen's minimum size, nothing in it is
// clipped (every visible control lies inside its parent and is no smaller
// than it needs). Exits 1 and names every fault when one is found.
//
//   kestrin_gallery DIR [screen ...]
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "foundation/MainQueue.h"
#include "models/network/NetworkModel.h"
#include "views/common/FileDialogPicker.h"
#include "views/gallery/GalleryRegistry.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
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

// Inside a scroll area a control may lie outside what is shown.
bool insideScrollArea(const QWidget* widget, const QWidget* window) {
    for (auto* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w)) return true;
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

// A picture is drawn when more than a sliver of it differs from its most
// common colour.
std::optional<QString> blank(const QImage& image) {
    if (image.isNull() || image.width() < 8 || image.height() < 8) return QStringLiteral("no picture");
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
}

int run(const QString& directory, const QStringList& only) {
    QDir().mkpath(directory);
    QDir().mkpath(QDir(directory).filePath(QStringLiteral("minimum")));
    QTemporaryDir root;
    Context context(root.path());
    QStringList faults;
    int drawn = 0;
    for (const auto& screen : GalleryRegistry::screens()) {
        if (!only.isEmpty() && !only.contains(screen.name)) continue;
        for (const auto& state : screen.states) {
            const QString name = screen.name + QLatin1Char('-') + state;
            auto widget = screen.make(context, state);
            widget->setAttribute(Qt::WA_DontShowOnScreen, false);
            widget->show();
            settle();
            widget->resize(screen.size.isValid() ? screen.size : widget->sizeHint().expandedTo(widget->minimumSizeHint()));
            settle();
            const QString file = QDir(directory).filePath(name + QStringLiteral(".png"));
            if (!widget->grab().save(file)) faults << QStringLiteral("%1: cannot write %2").arg(name, file);
            // Read back what was written, as a reviewer would see it.
            if (auto problem = blank(QImage(file))) faults << QStringLiteral("%1: %2").arg(name, *problem);
            QSize minimum = widget->minimumSizeHint().expandedTo(widget->minimumSize()).expandedTo(QSize(1, 1));
            // Wrapping texts need more height at the narrowest width.
            if (auto* layout = widget->layout(); layout && layout->hasHeightForWidth())
                minimum.setHeight(std::max(minimum.height(), layout->totalHeightForWidth(minimum.width())));
            widget->resize(minimum);
            settle();
            // Kept for a reviewer beside the full-size picture.
            widget->grab().save(QDir(directory).filePath(QStringLiteral("minimum/") + name + QStringLiteral(".png")));
            for (const auto& fault : clipped(*widget))
                faults << QStringLiteral("%1 at %2x%3: %4").arg(name).arg(minimum.width()).arg(minimum.height()).arg(fault);
            std::printf("%s\n", qPrintable(file));
            ++drawn;
            widget.reset();
            settle();
        }
    }
    for (const auto& fault : faults) std::fprintf(stderr, "gallery: %s\n", qPrintable(fault));
    if (drawn == 0) {
        std::fprintf(stderr, "gallery: no screen drawn\n");
        return 1;
    }
    return faults.isEmpty() ? 0 : 1;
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
    return kestrin::run(arguments.front(), arguments.mid(1));
}
