// The static image and static text widget editors: the image row's buttons
// follow the widget's picture, the file chooser hands its file to the image
// store (a refused file changes nothing, and nothing is said of it), and the
// text row writes every selected widget.
#include "views/widgets/WidgetEditorFixture.h"

#include "views/ApplicationRun.h"

#include "views/forms/FormLabeledMultiTextView.h"
#include "views/forms/MultiTextEditor.h"
#include "views/widgets/statics/StaticWidgetEditors.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QImage>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::spinUntil;

class StaticWidgetEditorsTest : public test::WidgetEditorFixture {
protected:
    void SetUp() override {
        test::emptySupportRoot();
        fs::create_directories(portableImagesFolder());
        WidgetEditorFixture::SetUp();
    }
    void TearDown() override {
        WidgetEditorFixture::TearDown();
        test::emptySupportRoot();
    }
    fs::path pictureFile(const std::string& name, QSize size) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(20, 160, 60));
        const fs::path file = folder() / name;
        EXPECT_TRUE(image.save(QString::fromStdString(file.string()), "png"));
        return file;
    }
    // Answers the file chooser the import button opens, as an operator would:
    // types the path and accepts (or cancels when none).
    static void answerChooser(std::optional<fs::path> file) {
        // Looked for until it is up: the chooser takes a moment to build.
        auto* poll = new QTimer;
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [poll, tries, file] {
            QFileDialog* dialog = nullptr;
            for (auto* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QFileDialog*>(top); found && found->isVisible()) dialog = found;
            if (!dialog) {
                if (++*tries > 250) poll->deleteLater();
                return;
            }
            poll->deleteLater();
            poll->stop();
            if (!file) {
                dialog->reject();
                return;
            }
            // Typed into the file name field and confirmed, as an operator does.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) {
                dialog->reject();
                return;
            }
            name->setText(QString::fromStdString(file->string()));
            static_cast<QDialog*>(dialog)->accept();
        });
        poll->start(20);
    }
};

// Under an X server of its own when one starts: the chooser is a real window there.
TEST_F(StaticWidgetEditorsTest, TheImageRowImportsReplacesAndClearsThroughTheChooser) {
    if (test::ranOnVirtualDisplay()) return;
    auto widgets = added<StaticImageWidget>(2);
    settle();
    // Several static images are never edited together.
    detail = std::make_unique<SettingsWidgetsDetailEditor>(*context, WidgetSelection{widgets[0], widgets[1]});
    EXPECT_EQ(detail->kindEditor(), nullptr);

    auto* editor = open<StaticImageWidgetEditor>({widgets[0]});
    ASSERT_TRUE(editor);
    auto* row = editor->imageRow();
    EXPECT_FALSE(row->clearButton()->isVisible());
    EXPECT_EQ(row->importSymbol(), "plus.circle.fill");
    ASSERT_TRUE(row->preview()->pixmap().width() <= 187);

    // Cancelling changes nothing.
    answerChooser(std::nullopt);
    QTest::mouseClick(row->importButton(), Qt::LeftButton);
    EXPECT_FALSE(widgets[0]->imageURL());
    EXPECT_FALSE(device.needsSave());

    const auto chosen = pictureFile("Stage Logo.png", QSize(800, 200));
    answerChooser(chosen);
    QTest::mouseClick(row->importButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return widgets[0]->image().has_value(); }));
    ASSERT_TRUE(spinUntil([&] { return row->clearButton()->isVisible(); }));
    EXPECT_EQ(row->importSymbol(), "arrow.up.arrow.down.circle.fill");
    EXPECT_EQ(widgets[0]->common().listSubtitle(), "Stage Logo.png");
    // Fitted into 187 x 187, aspect kept.
    EXPECT_TRUE(spinUntil([&] {
        const QSize shown = row->preview()->pixmap().size();
        return shown.width() == 187 && std::abs(shown.height() - 187 / 4) <= 1;
    }))
        << row->preview()->pixmap().width() << "x" << row->preview()->pixmap().height();
    EXPECT_TRUE(spinUntil([&] { return device.needsSave(); }));

    // A file that is no picture is taken in like any other and shows as no
    // picture; the row says nothing of it.
    const fs::path junk = folder() / "junk.png";
    {
        QFile out(QString::fromStdString(junk.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<img src=/etc/passwd> not a picture");
    }
    const auto kept = widgets[0]->imageURL();
    bool finished = false;
    QObject::connect(widgets[0].get(), &StaticImageWidget::imageImportFinished, row, [&] { finished = true; });
    answerChooser(junk);
    QTest::mouseClick(row->importButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return finished; }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(widgets[0]->imageURL());
    EXPECT_NE(widgets[0]->imageURL(), kept);
    EXPECT_TRUE(spinUntil([&] { return !widgets[0]->image().has_value(); }));
    EXPECT_TRUE(spinUntil([&] { return !fs::exists(*kept); })) << "no widget uses the replaced copy";
    const auto junkCopy = *widgets[0]->imageURL();
    QStringList shown;
    for (auto* label : row->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty()) shown << label->text();
    EXPECT_EQ(shown, QStringList{localized("WIDGET_STATIC_IMAGE_IMAGE_LABEL")});

    // Switched off: drawn faint, the buttons still work.
    widgets[0]->common().setEnabled(false);
    ASSERT_TRUE(spinUntil([&] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(row->content()->graphicsEffect());
        return effect && qFuzzyCompare(effect->opacity(), 0.3);
    }));
    QTest::mouseClick(row->clearButton(), Qt::LeftButton);
    EXPECT_FALSE(widgets[0]->imageURL());
    ASSERT_TRUE(spinUntil([&] { return !row->clearButton()->isVisible(); }));
    EXPECT_EQ(row->importSymbol(), "plus.circle.fill");
    EXPECT_TRUE(spinUntil([&] { return !fs::exists(junkCopy); })) << "no widget uses the copy any more";
}

TEST_F(StaticWidgetEditorsTest, TheImageButtonsDrawTheirSymbolsInThePrimaryColourAtFourFifths) {
    auto widget = added<StaticImageWidget>(1).front();
    settle();
    auto* editor = open<StaticImageWidgetEditor>({widget});
    ASSERT_TRUE(editor);
    auto* row = editor->imageRow();
    const QColor primary = row->palette().color(QPalette::WindowText);
    for (QToolButton* button : {row->importButton(), row->clearButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const QImage image = button->icon().pixmap(QSize(28, 28)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        // The most opaque pixels are the symbol's body: primary, at 0.8.
        int most = 0;
        QColor body;
        bool holes = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.alpha() > most) {
                    most = c.alpha();
                    body = c;
                }
                holes = holes || (c.alpha() == 0 && std::abs(x - 14) < 4 && std::abs(y - 14) < 4);
            }
        EXPECT_NEAR(most, 204, 2);
        EXPECT_NEAR(body.red(), primary.red(), 2);
        EXPECT_NEAR(body.green(), primary.green(), 2);
        EXPECT_NEAR(body.blue(), primary.blue(), 2);
        EXPECT_TRUE(holes) << "the sign is cut out of the filled circle";
    }
}

// The buttons are plain: each symbol fills the bar's 28 points of height,
// with no bevel around it.
TEST_F(StaticWidgetEditorsTest, TheImageButtonSymbolsFillTheBarsHeight) {
    auto widget = added<StaticImageWidget>(1).front();
    settle();
    auto* editor = open<StaticImageWidgetEditor>({widget});
    ASSERT_TRUE(editor);
    auto* button = editor->imageRow()->importButton();
    ASSERT_TRUE(spinUntil([&] { return button->isVisible(); }));
    EXPECT_EQ(button->height(), 28);
    const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor back = drawn.pixelColor(0, 0);
    int top = drawn.height(), bottom = -1;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (const QColor c = drawn.pixelColor(x, y);
                std::abs(c.alpha() - back.alpha()) > 60 || std::abs(qGray(c.rgb()) - qGray(back.rgb())) > 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const qreal ratio = drawn.devicePixelRatio();
    EXPECT_GE((bottom - top + 1) / ratio, 25) << "the symbol, scaled to the bar";
}

TEST_F(StaticWidgetEditorsTest, TheTextRowIsMultiLineAlignedAndWritesEveryWidget) {
    auto widgets = added<StaticTextWidget>(2);
    widgets[0]->setText(QStringLiteral("One"));
    widgets[1]->setText(QStringLiteral("Two"));
    widgets[0]->alignable()->setAlignment(WidgetAlignment::bottomTrailing);
    settle();
    auto* editor = open<StaticTextWidgetEditor>({widgets[0], widgets[1]});
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->customLabelRow(), nullptr);
    auto* row = editor->textRow();
    ASSERT_TRUE(row->editor());
    EXPECT_TRUE(row->label()->text().endsWith(QStringLiteral(" \u2014"))) << row->label()->text().toStdString();
    EXPECT_EQ(row->editor()->lineAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_FALSE(device.needsSave()) << "showing writes nothing";

    row->editor()->editor()->setFocus();
    QTest::keyClicks(row->editor()->editor(), QStringLiteral("Act"));
    QTest::keyClick(row->editor()->editor(), Qt::Key_Return);
    QTest::keyClicks(row->editor()->editor(), QStringLiteral("Two"));
    EXPECT_EQ(widgets[0]->text(), "Act\nTwo");
    EXPECT_EQ(widgets[1]->text(), "Act\nTwo");
    EXPECT_EQ(widgets[1]->common().listSubtitle(), "Act\nTwo");

    struct Case {
        WidgetAlignment alignment;
        Qt::Alignment horizontal;
    };
    for (const auto& c : std::vector<Case>{{WidgetAlignment::topLeading, Qt::AlignLeft},
                                          {WidgetAlignment::top, Qt::AlignHCenter},
                                          {WidgetAlignment::center, Qt::AlignHCenter},
                                          {WidgetAlignment::bottomTrailing, Qt::AlignRight}}) {
        EXPECT_EQ(horizontalAlignment(c.alignment), c.horizontal);
    }
}

} // namespace
} // namespace kestrin
