// The tracked-point preview in the gallery: no points yet; a few points with
// one selected, names, grouped numbers and a point without a system name;
// the same in a compact column; long right-to-left texts with markup.
#include "models/network/automation/AutomationConnectionInput.h"
#include "views/connections/AutoPointGrid.h"
#include "views/connections/AutoPointPreviewSection.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>
#include <QWidget>

namespace kestrin {
namespace {

class PreviewGalleryWindow : public QWidget {
public:
    explicit PreviewGalleryWindow(const QString& state) : empty_(state == QLatin1String("empty")) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        if (state != QLatin1String("empty")) store_.receivePoints(points(state), true, true);
        auto* preview = new AutoPointPreviewSection(&store_, [](const QString&) {}, this);
        if (state == QLatin1String("compact")) preview->setHorizontalSizeClass(HorizontalSizeClass::compact);
        if (state != QLatin1String("empty")) preview->grid()->setSelectedAddress(QStringLiteral("1/2/3"));
        layout->addWidget(preview);
        layout->addStretch(1);
    }

    // Wide enough for four columns; the empty preview at its own size.
    QSize sizeHint() const override {
        const QSize natural = QWidget::sizeHint();
        if (empty_) return natural;
        return {640, layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(640) : natural.height()};
    }

private:
    static std::vector<AutoPoint> points(const QString& state) {
        const bool longTexts = state == QLatin1String("long-texts");
        std::vector<AutoPoint> all;
        const auto add = [&](QString address, AutoPoint::Vector position, AutoPoint::Vector rotation,
                             std::optional<QString> name, std::optional<QString> system) {
            AutoPoint point;
            point.address = std::move(address);
            point.position = position;
            point.rotation = rotation;
            point.name = std::move(name);
            point.systemName = std::move(system);
            all.push_back(std::move(point));
        };
        const QString system = longTexts ? QStringLiteral("\u05DE\u05E2\u05E8\u05DB\u05EA \u05DE\u05E2\u05E7\u05D1 <b>not bold</b> with a long name")
                                         : QStringLiteral("Stage tracker");
        add(QStringLiteral("1/2/3"), {12345.9, -2000.4, 0.4}, {90, 0, 359.6},
            longTexts ? QStringLiteral("\u05E9\u05D7\u05E7\u05DF \u05E8\u05D0\u05E9\u05D9 <i>lead</i> and more") : QStringLiteral("Lead"),
            system);
        add(QStringLiteral("1/2/4"), {1500, 250, 1000}, {0, 45, 0}, std::nullopt, system);
        add(QStringLiteral("1/2/10"), {-987654.2, 3, 7}, {180, 180, 180}, QStringLiteral("Spot"), std::nullopt);
        add(QStringLiteral("2/1/1"), {0, 0, 0}, {0, 0, 0}, std::nullopt, system);
        add(QStringLiteral("2/1/2"), {42, 42, 42}, {1, 2, 3}, QStringLiteral("Prop"), system);
        return all;
    }

    const bool empty_;
    AutomationConnectionInput store_;
};

const GalleryRegistration preview{GalleryScreen{
    QStringLiteral("tracked-point-preview"),
    {QStringLiteral("empty"), QStringLiteral("points"), QStringLiteral("compact"), QStringLiteral("long-texts")},
    [](GalleryContext&, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<PreviewGalleryWindow>(state);
    },
    {}}};

} // namespace
} // namespace kestrin
