// Renders sheets of widget text into the build folder ("widget-gallery") for
// a person to look at: every alignment for each wrapping and background, at
// 1080 and 2160 lines, plus fonts and a custom style. Each sheet also checks
// that bounded text stays inside its box.
#include "models/layout/LayoutTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kestrin;
using namespace kestrin::test;

namespace {

// The folder sits beside the test program. mkpath also succeeds when the folder is already there,
// so repeated calls and repeated runs are fine.
QString galleryFolder() {
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/widget-gallery");
    QDir().mkpath(folder);
    return folder;
}

// One text to draw. The box is in pixels of the sheet, so callers scale it for the resolution
// before they store it here.
struct Sample {
    QRectF box;
    WidgetAlignableData alignable;
    WidgetTextFormatData format;
    WidgetPlatformColors colors;
    QString text;
};

// Runs a text handler directly, with no host: it is configured first, then given the text, and
// only then asked for the layer. The handler ends with this function, while the returned layer is
// shared and lives on.
std::shared_ptr<const CompositionLayer> layerOf(const Sample& s, const Resolution& resolution) {
    const WidgetData data{QUuid::createUuid(), s.box.topLeft(), s.box.size()};
    TestTextWidgetHandler handler(data, resolution, {});
    handler.configureText(data, resolution, s.alignable, s.format, s.colors);
    handler.showData(s.text);
    return handler.makeLayer();
}

// Draws the samples over a dark backdrop with their boxes outlined; returns
// whether every bounded text stayed inside its box.
bool drawSheet(const QString& name, const Resolution& resolution, const std::vector<Sample>& samples) {
    QImage frame(resolution.dimensions(), QImage::Format_RGBA8888_Premultiplied);
    QPainter painter(&frame);
    QLinearGradient backdrop(0, 0, 0, resolution.height());
    backdrop.setColorAt(0, QColor(40, 60, 90));
    backdrop.setColorAt(1, QColor(120, 110, 100));
    // A new QImage has undefined pixels, so the backdrop must cover the whole frame before
    // anything else is drawn.
    painter.fillRect(frame.rect(), backdrop);
    bool inside = true;
    for (const auto& s : samples) {
        const auto layer = layerOf(s, resolution);
        painter.setPen(QPen(QColor(255, 200, 0, 160), 1, Qt::DashLine));
        // The outline goes down before the text, so text that reaches the edge stays visible on
        // top of it.
        painter.drawRect(s.box);
        painter.drawImage(layer->frame.topLeft(), layer->image);
        // Overflowing text may leave its box by design, so it is drawn but not checked.
        if (s.alignable.wrapping != WidgetWrapping::overflow) {
            // Half a pixel of slack on each side tolerates layer frames that don't fall exactly on
            // the box. The result is gathered instead of returned at once, so the sheet is still
            // drawn in full and saved when a text sticks out.
            inside &= s.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(layer->frame);
        }
    }
    // Painting has to be finished before the image is saved.
    painter.end();
    EXPECT_TRUE(frame.save(galleryFolder() + QLatin1Char('/') + name + QStringLiteral(".png")));
    return inside;
}

// Fields that aren't set here keep the defaults of WidgetTextFormatData.
WidgetTextFormatData format(double size, WidgetFont font = WidgetFont::arial, bool bold = false, bool italic = false) {
    WidgetTextFormatData f;
    f.fontSize = {size};
    f.font = font;
    f.bold = bold;
    f.italic = italic;
    return f;
}

// Shared by the alignment sheets, so that they differ in layout and background and not in wording.
const QString cueText = QStringLiteral("Cue 12.5 Blackout and preset focus for the second act");

// Two resolutions, three wrappings and three backgrounds make 18 sheets, each showing the
// alignments side by side.
TEST(WidgetGallery, AlignmentsByWrappingAndBackground) {
    const std::pair<WidgetWrapping, const char*> wrappings[] = {
        {WidgetWrapping::overflow, "overflow"}, {WidgetWrapping::truncate, "truncate"}, {WidgetWrapping::wrap, "wrap"}};
    const std::pair<WidgetBackground, const char*> backgrounds[] = {
        {WidgetBackground::none, "none"}, {WidgetBackground::glow, "glow"}, {WidgetBackground::fill, "fill"}};
    for (const int lines : {1080, 2160}) {
        // Multiplying first keeps the integer arithmetic exact: 1080 * 16 / 9 is 1920, while 16 /
        // 9 on its own would be 1.
        const Resolution resolution(lines * 16 / 9, lines);
        // Boxes are laid out for 1080 lines and multiplied by this factor, which is 1 or 2.
        const double s = lines / 1080.0;
        for (const auto& [wrapping, wrapName] : wrappings) {
            for (const auto& [background, backName] : backgrounds) {
                std::vector<Sample> samples;
                for (auto alignment : allWidgetAlignments()) {
                    // Turns the alignment's number, counted from 1, into a cell of a grid three
                    // wide. For i = 4 that is column 1, row 1, with the box at (720, 430) on the
                    // smaller sheet.
                    const int i = static_cast<int>(alignment) - 1;
                    const QRectF box(QPointF((120 + (i % 3) * 600) * s, (100 + (i / 3) * 330) * s),
                                     QSizeF(480 * s, 240 * s));
                    // The font size isn't multiplied by s as the box is; the handler receives the
                    // resolution separately.
                    samples.push_back({box, {alignment, wrapping}, format(27),
                                       WidgetPlatformColors::make({1, 1, 1, 1}, background, {0.05, 0.05, 0.1, 0.85}),
                                       cueText});
                }
                // The two names are filled in together and the line count last, giving for example
                // "align-wrap-glow-2160".
                const QString name = QStringLiteral("align-%1-%2-%3").arg(wrapName, backName).arg(lines);
                EXPECT_TRUE(drawSheet(name, resolution, samples)) << name.toStdString();
            }
        }
    }
}

TEST(WidgetGallery, FontsFacesAndGlowSizes) {
    for (const int lines : {1080, 2160}) {
        const Resolution resolution(lines * 16 / 9, lines);
        const double s = lines / 1080.0;
        std::vector<Sample> samples;
        int row = 0;
        // One row per font, 120 apart. Six rows end at 40 + 5 * 120 + 100 = 740, clear of the glow
        // samples at 800; a seventh would run into them.
        for (auto font : sortedCases()) {
            int col = 0;
            // The columns are plain, bold, italic and both. Naming the type of the first pair lets
            // the others be written as bare braces.
            for (const auto& [bold, italic] : {std::pair(false, false), {true, false}, {false, true}, {true, true}}) {
                const QRectF box(QPointF((40 + col * 460) * s, (40 + row * 120) * s), QSizeF(440 * s, 100 * s));
                samples.push_back({box, {WidgetAlignment::leading, WidgetWrapping::truncate},
                                   format(36, font, bold, italic),
                                   WidgetPlatformColors::make({1, 0.95, 0.7, 1}, WidgetBackground::glow, {0, 0, 0, 1}),
                                   name(font) + QStringLiteral(" 0123 Qg")});
                ++col;
            }
            ++row;
        }
        for (int i = 0; i < 4; ++i) {
            // Gives 13.5, 27, 40.5 and 54 points, to compare the glow at growing text sizes.
            const double size = 13.5 * (i + 1);
            const QRectF box(QPointF((40 + i * 460) * s, 800 * s), QSizeF(440 * s, 200 * s));
            samples.push_back({box, {WidgetAlignment::center, WidgetWrapping::wrap}, format(size, WidgetFont::helvetica),
                               WidgetPlatformColors::make({1, 1, 1, 1}, WidgetBackground::glow, {0.9, 0.1, 0.1, 1}),
                               QStringLiteral("Glow %1 pt").arg(size)});
        }
        EXPECT_TRUE(drawSheet(QStringLiteral("fonts-%1").arg(lines), resolution, samples));
    }
}

TEST(WidgetGallery, CustomStyleTemplate) {
    // A custom style's template as a handler would show it before any fill.
    auto widget = TestTextWidget::make(true, QPointF(100, 100), QSizeF(900, 200), WidgetAlignment::center);
    // The ids are joined in the order given, repeats included: 2 becomes %02 in both places and
    // 104 the space in both, which gives the template checked below.
    widget->customStyle()->replaceComponents(
        WidgetCustomComponentWrapper::wrapAll(testComponents(), {1, 104, 2, 103, 104, 3, 105, 2}));
    const auto text = *widget->textFormatData()->formatterText;
    EXPECT_EQ(text, QStringLiteral("Glow %02: %03/%02"));
    // The sample has the widget's box, but a format and colours of its own; only the text is taken
    // from the widget.
    std::vector<Sample> samples{{QRectF(100, 100, 900, 200), {WidgetAlignment::center, WidgetWrapping::wrap},
                                 format(48, WidgetFont::avenir),
                                 WidgetPlatformColors::make({0.2, 1, 0.4, 1}, WidgetBackground::fill, {0, 0, 0, 0.6}),
                                 text}};
    EXPECT_TRUE(drawSheet(QStringLiteral("custom-style-1080"), Resolution(1920, 1080), samples));
}

} // namespace
