// The static image widget and its embedded image store: what picture files
// are taken (and which are refused before the document changes), the stored
// form with its confined file name, loading, reuse of identical copies and
// deletion of copies no widget uses, and the handler's sizing.
#include "models/layout/LayoutTestSupport.h"
#include "models/layout/TextHandlerFixture.h"

#include "models/layout/composition/CompositionModel.h"
#include "models/layout/widgets/LegacyOverlay.h"
#include "models/layout/widgets/StaticImageWidget.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrin {
namespace {

namespace fs = std::filesystem;
using test::spinUntil;

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

QImage picture(int width, int height, QColor color = QColor(200, 30, 40)) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::blue);
    return image;
}

quint32 crc32(const QByteArray& data) {
    quint32 crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char* type, const QByteArray& body) {
    QByteArray out(4, 0);
    qToBigEndian<quint32>(static_cast<quint32>(body.size()), out.data());
    const QByteArray typed = QByteArray(type, 4) + body;
    out += typed;
    QByteArray crc(4, 0);
    qToBigEndian<quint32>(crc32(typed), crc.data());
    return out + crc;
}

// A PNG whose header claims this size, followed by a tiny (wrong) body: what
// a bomb or a lying file looks like before decoding.
QByteArray pngClaiming(quint32 width, quint32 height) {
    QByteArray header(13, 0);
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8;  // bit depth
    header[9] = 6;  // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
           chunk("IDAT", QByteArray("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9)) + chunk("IEND", {});
}

// An icon file holding two images of different shapes (32-bit DIB entries).
QByteArray twoImageIcon(QSize a, QSize b) {
    QByteArray out;
    auto put16 = [&](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xffff)); put16(quint16(v >> 16)); };
    const QSize sizes[] = {a, b};
    std::vector<QByteArray> bodies;
    for (const QSize& s : sizes) {
        QByteArray body;
        QBuffer buffer(&body);
        buffer.open(QIODevice::WriteOnly);
        auto b16 = [&](quint16 v) { body.append(char(v & 0xff)).append(char(v >> 8)); };
        auto b32 = [&](quint32 v) { b16(quint16(v & 0xffff)); b16(quint16(v >> 16)); };
        b32(40); b32(quint32(s.width())); b32(quint32(s.height() * 2)); b16(1); b16(32);
        b32(0); b32(0); b32(0); b32(0); b32(0); b32(0);
        body.append(QByteArray(s.width() * s.height() * 4, char(0x7f)));
        const int maskRow = ((s.width() + 31) / 32) * 4;
        body.append(QByteArray(maskRow * s.height(), 0));
        bodies.push_back(body);
    }
    put16(0); put16(1); put16(2);
    quint32 offset = 6 + 16 * 2;
    for (int i = 0; i < 2; ++i) {
        out.append(char(sizes[i].width())).append(char(sizes[i].height())).append(char(0)).append(char(0));
        put16(1); put16(32); put32(quint32(bodies[i].size())); put32(offset);
        offset += quint32(bodies[i].size());
    }
    for (const auto& body : bodies) out += body;
    return out;
}

TEST(StaticImageReading, TakesPicturesAndRefusesUnsafeOnesByTheirHeader) {
    const QByteArray png = encoded(picture(120, 80), "png");
    const QByteArray jpeg = encoded(picture(120, 80).convertToFormat(QImage::Format_RGB32), "jpeg");
    const QByteArray bmp = encoded(picture(120, 80), "bmp");
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<StaticImageRefusal> refusal;
        QSize size;
    };
    const std::vector<Case> cases{
        {"png", png, std::nullopt, {120, 80}},
        {"jpeg", jpeg, std::nullopt, {120, 80}},
        {"bmp", bmp, std::nullopt, {120, 80}},
        // The content decides, whatever the name says.
        {"two images: the largest width and height taken apart", twoImageIcon({100, 200}, {200, 50}), std::nullopt,
         {200, 200}},
        {"20000 x 20000", pngClaiming(20000, 20000), StaticImageRefusal::tooLarge, {}},
        {"a bomb of 8000 x 8000", pngClaiming(8000, 8000), StaticImageRefusal::tooLarge, {}},
        {"a side past the limit", pngClaiming(17000, 10), StaticImageRefusal::tooLarge, {}},
        {"a header that lies about its data", pngClaiming(100, 100), StaticImageRefusal::damaged, {}},
        {"png cut short", png.left(png.size() / 2), StaticImageRefusal::damaged, {}},
        {"jpeg cut short", jpeg.left(jpeg.size() / 2), StaticImageRefusal::damaged, {}},
        {"bmp cut short", bmp.left(bmp.size() / 2), StaticImageRefusal::damaged, {}},
        {"no picture", QByteArray("just some text, not a picture"), StaticImageRefusal::unsupportedFormat, {}},
        {"empty", QByteArray(), StaticImageRefusal::damaged, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = staticimage::read(c.bytes);
        EXPECT_EQ(result.refusal, c.refusal);
        if (!c.refusal) {
            EXPECT_EQ(result.image.size(), c.size);
        } else {
            EXPECT_TRUE(result.image.isNull());
            EXPECT_FALSE(description(*c.refusal).isEmpty());
        }
    }
}

// A document of compositions, as far as the image store asks.
class ImageDocument : public test::CountingWidgetDocument {
public:
    std::vector<Composition*> list;
    std::vector<Composition*> widgetCompositions() const override { return list; }
};

class StaticImageStoreTest : public test::SupportRootTest {
protected:
    void SetUp() override {
        SupportRootTest::SetUp();
        fs::create_directories(portableImagesFolder());
        picked_ = root() / "picked";
        fs::create_directories(picked_);
        composition_ = std::make_unique<Composition>(&document_, QSizeF(1920, 1080),
                                                     std::vector<std::shared_ptr<Widget>>{}, std::set<std::int64_t>{},
                                                     std::set<Resolution>{});
        document_.list = {composition_.get()};
    }
    void TearDown() override {
        composition_.reset();
        SupportRootTest::TearDown();
    }
    std::shared_ptr<StaticImageWidget> addWidget() {
        auto widget = StaticImageWidget::make(true, QPointF(10, 20), QSizeF(400, 200), WidgetAlignment::topLeading, true);
        widget->setComposition(composition_.get());
        auto widgets = composition_->widgets();
        widgets.push_back(widget);
        composition_->setWidgets(widgets);
        return widget;
    }
    fs::path write(const std::string& name, const QByteArray& bytes) {
        const fs::path file = picked_ / name;
        QFile out(QString::fromStdString(file.string()));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return file;
    }
    static std::vector<fs::path> copies() {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(portableImagesFolder())) found.push_back(entry.path());
        return found;
    }
    // Embeds and waits until the widget has taken the file (or refused it).
    // A file that is no picture loads as none.
    static QString embed(StaticImageWidget& widget, const fs::path& file, bool picture = true) {
        std::optional<QString> failure;
        auto connection = QObject::connect(&widget, &StaticImageWidget::imageImportFinished,
                                           [&](const QString& why) { failure = why; });
        widget.embedImage(file, false);
        EXPECT_TRUE(spinUntil([&] { return failure.has_value(); }));
        QObject::disconnect(connection);
        // The loading of the new copy and the queued deletion check.
        test::spinFor(std::chrono::milliseconds(50));
        EXPECT_TRUE(spinUntil([&] { return !widget.imageURL() || widget.image().has_value() == picture; }));
        return failure.value_or(QStringLiteral("never finished"));
    }

    ImageDocument document_;
    std::unique_ptr<Composition> composition_;
    fs::path picked_;
};

TEST_F(StaticImageStoreTest, EmbedsACopyLoadsItAndNamesItAfterTheChosenFile) {
    auto widget = addWidget();
    EXPECT_EQ(widget->common().listSubtitle(), "kestrinhq");
    EXPECT_EQ(widget->canResetSize(), false);
    const auto file = write("Logo.png", encoded(picture(300, 100), "png"));
    EXPECT_EQ(embed(*widget, file), QString());
    ASSERT_TRUE(widget->imageURL());
    EXPECT_EQ(widget->imageURL()->parent_path(), portableImagesFolder());
    EXPECT_NE(widget->imageURL()->filename(), "Logo.png");
    EXPECT_EQ(widget->imageURL()->extension(), ".png");
    ASSERT_TRUE(widget->image());
    EXPECT_EQ(widget->image()->size(), QSize(300, 100));
    EXPECT_EQ(widget->common().listSubtitle(), "Logo.png");
    EXPECT_TRUE(fs::exists(file)) << "the chosen file stays where it was";
    EXPECT_GE(document_.saves, 1);
    EXPECT_FALSE(document_.applied.empty()) << "the live handler is told of the new picture";

    EXPECT_EQ(widget->canResetSize(), true);
    widget->resetSize();
    EXPECT_EQ(widget->placement().size(), QSizeF(300, 100));
    EXPECT_EQ(widget->canResetSize(), false);

    // A file without an extension gives a name ending in the full stop.
    const auto bare = write("bare", encoded(picture(20, 20, Qt::green), "png"));
    EXPECT_EQ(embed(*widget, bare), QString());
    ASSERT_TRUE(widget->imageURL());
    EXPECT_EQ(widget->imageURL()->filename().string().back(), '.');
    EXPECT_EQ(copies().size(), 1u) << "the replaced copy went, no widget used it";
}

// Whatever file is picked is copied in; one that is no picture (or too large
// to hold) then loads as none. Only a copy that fails is an import failure,
// and it leaves the widget as it was.
TEST_F(StaticImageStoreTest, APickedFileIsCopiedInAndOnlyAFailedCopyIsAnImportFailure) {
    auto widget = addWidget();
    const QByteArray jpeg = encoded(picture(64, 64).convertToFormat(QImage::Format_RGB32), "jpeg");
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, QByteArray>>{
             {"huge.png", pngClaiming(20000, 20000)},
             {"cut.jpg", jpeg.left(jpeg.size() / 2)},
             {"notes.png", QByteArray("not a picture")},
         }) {
        SCOPED_TRACE(name);
        ASSERT_EQ(embed(*widget, write("good.png", encoded(picture(64, 64), "png"))), QString());
        ASSERT_TRUE(widget->image());
        const auto lines = test::appLines().size();
        const auto saves = document_.saves;
        const auto file = write(name, bytes);
        EXPECT_EQ(embed(*widget, file, false), QString());
        ASSERT_TRUE(widget->imageURL());
        EXPECT_EQ(widget->imageURL()->extension(), fs::path(name).extension());
        EXPECT_FALSE(widget->image());
        EXPECT_EQ(widget->common().listSubtitle(), "kestrinhq");
        EXPECT_GT(document_.saves, saves);
        EXPECT_TRUE(spinUntil([&] { return copies().size() == 1u; })) << "the good copy went, no widget uses it";
        EXPECT_TRUE(test::appLinesSince(lines, "Importing an image failed").empty());
    }

    // A file that cannot be copied: the line, and the widget keeps its picture.
    ASSERT_EQ(embed(*widget, write("good.png", encoded(picture(64, 64), "png"))), QString());
    const auto before = widget->imageURL();
    const auto saves = document_.saves;
    const auto lines = test::appLines().size();
    const std::string why = std::make_error_code(std::errc::no_such_file_or_directory).message();
    EXPECT_EQ(embed(*widget, picked_ / "missing.png"), QString::fromStdString(why));
    EXPECT_EQ(test::appLinesSince(lines, "Importing an image failed because " + why).size(), 1u);
    EXPECT_EQ(widget->imageURL(), before);
    EXPECT_TRUE(widget->image());
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_EQ(document_.saves, saves);
}

TEST_F(StaticImageStoreTest, IdenticalPicturesShareOneCopyUntilTheLastWidgetLetsGo) {
    auto first = addWidget();
    auto second = addWidget();
    const QByteArray bytes = encoded(picture(50, 40), "png");
    ASSERT_EQ(embed(*first, write("a.png", bytes)), QString());
    // The same picture under another name, for another widget and again for the first.
    ASSERT_EQ(embed(*second, write("b.png", bytes)), QString());
    const auto saves = document_.saves;
    ASSERT_EQ(embed(*first, write("c.png", bytes)), QString());
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_GT(document_.saves, saves) << "the newly picked file is saved with the same copy";
    EXPECT_EQ(first->imageURL(), second->imageURL());
    EXPECT_EQ(first->common().listSubtitle(), "c.png");

    const auto copy = *first->imageURL();
    first->clearImage();
    test::spinFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(fs::exists(copy)) << "the second widget still uses it";
    EXPECT_EQ(first->common().listSubtitle(), "kestrinhq");
    second->clearImage();
    EXPECT_TRUE(spinUntil([&] { return !fs::exists(copy); }));

    // A different picture whose chosen file has a name seen before gets a copy of its own.
    ASSERT_EQ(embed(*first, write("a.png", encoded(picture(50, 40, Qt::yellow), "png"))), QString());
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_NE(*first->imageURL(), copy);
}

// The folder is filled by imported documents: a FIFO there would block the
// comparison forever, and a link would make a copy of a file outside.
TEST_F(StaticImageStoreTest, OnlyRegularFilesOfTheFolderAreComparedOrUsed) {
    auto widget = addWidget();
    const QByteArray bytes = encoded(picture(40, 40), "png");
    const fs::path outside = write("outside.png", bytes);
    fs::create_symlink(outside, portableImagesFolder() / "link.png");
    ASSERT_EQ(::mkfifo((portableImagesFolder() / "pipe.png").c_str(), 0600), 0);
    ASSERT_EQ(embed(*widget, write("chosen.png", bytes)), QString());
    ASSERT_TRUE(widget->imageURL());
    EXPECT_NE(widget->imageURL()->filename(), "link.png");
    EXPECT_NE(widget->imageURL()->filename(), "pipe.png");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(*widget->imageURL())));

    // A stored name that is a link is no picture, and clearing it removes nothing.
    auto stored = widget->encode();
    stored["imageURL"] = "link.png";
    const auto linked = StaticImageWidget::decode(stored, {}, std::nullopt);
    linked->setComposition(composition_.get());
    linked->reloadImage();
    test::spinFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(linked->image());
    linked->clearImage();
    test::spinFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(fs::exists(fs::symlink_status(portableImagesFolder() / "link.png")));
    EXPECT_TRUE(fs::exists(outside));
    linked->setComposition(nullptr);
}

TEST_F(StaticImageStoreTest, TheStoredNameNeverReachesOutsideTheImagesFolder) {
    auto widget = addWidget();
    ASSERT_EQ(embed(*widget, write("x.png", encoded(picture(8, 8), "png"))), QString());
    auto stored = widget->encode();
    const std::string name = widget->imageURL()->filename().string();
    EXPECT_EQ(stored.at("imageURL"), name);
    EXPECT_TRUE(stored.at("imageImportURL").get<std::string>().starts_with("file:///"));
    const auto back = StaticImageWidget::decode(stored, {}, std::nullopt);
    EXPECT_EQ(back->imageURL(), portableImagesFolder() / name);
    EXPECT_FALSE(back->image()) << "decoding loads nothing";

    const fs::path outside = root() / "victim.txt";
    write("../victim.txt", "keep me");
    ASSERT_TRUE(fs::exists(outside));
    for (const char* hostile : {"../victim.txt", "/etc/passwd", "..", "a\\b.png", ""}) {
        SCOPED_TRACE(hostile);
        stored["imageURL"] = hostile;
        const auto decoded = StaticImageWidget::decode(stored, {}, std::nullopt);
        EXPECT_FALSE(decoded->imageURL());
    }
    // A plain name with a space or a percent sign is a plain name.
    stored["imageURL"] = "My Logo 100%.png";
    EXPECT_EQ(StaticImageWidget::decode(stored, {}, std::nullopt)->imageURL(),
              portableImagesFolder() / "My Logo 100%.png");

    stored.erase("imageURL");
    stored.erase("imageImportURL");
    const auto plain = StaticImageWidget::decode(stored, {}, std::nullopt);
    EXPECT_FALSE(plain->encode().contains("imageURL"));
    EXPECT_FALSE(plain->encode().contains("imageImportURL"));
    stored.erase("size");
    EXPECT_ANY_THROW(StaticImageWidget::decode(stored, {}, std::nullopt));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(StaticImageStoreTest, PresetSizesComeFromTheFileHeaderOrTheDefaultBox) {
    const fs::path copy = portableImagesFolder() / "ABC.png";
    {
        QFile out(QString::fromStdString(copy.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(encoded(picture(400, 100), "png"));
    }
    nlohmann::ordered_json stored{{"id", "6C4C5B4E-0A4A-4D43-9F43-8F3E8E3C2A11"}, {"name", "Logo"},
                                  {"enabled", true},  {"location", {0, 0}},
                                  {"size", 200},       {"row", 0},
                                  {"column", 0},       {"alignment", 1},
                                  {"imageURL", "ABC.png"}};
    EXPECT_EQ(StaticImageWidget::decode(stored, {}, ResolutionPreset::hd1080p)->placement().size(), QSizeF(480, 120));
    stored["imageURL"] = "missing.png";
    EXPECT_EQ(StaticImageWidget::decode(stored, {}, ResolutionPreset::hd1080p)->placement().size(),
              QSizeF(652.5, 123));
    stored.erase("alignment");
    EXPECT_ANY_THROW(StaticImageWidget::decode(stored, {}, ResolutionPreset::hd1080p));
}

TEST_F(StaticImageStoreTest, AFileGoneOrBrokenLoadsAsNoPictureAndTheNewestLoadWins) {
    auto widget = addWidget();
    const fs::path broken = portableImagesFolder() / "broken.png";
    {
        QFile out(QString::fromStdString(broken.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("garbage");
    }
    const fs::path good = portableImagesFolder() / "good.png";
    {
        QFile out(QString::fromStdString(good.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(encoded(picture(30, 30), "png"));
    }
    widget->setImageURL(good);
    widget->setImageURL(broken);
    test::spinFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(widget->image()) << "the stale load of the good file must not win";
    EXPECT_EQ(widget->imagePreview().cacheKey(), StaticImageWidget::defaultImage().cacheKey());
    EXPECT_EQ(widget->common().listSubtitle(), "kestrinhq");
    widget->setImageURL(good);
    EXPECT_TRUE(spinUntil([&] { return widget->image().has_value(); }));
    const int saves = document_.saves;
    widget->setImageURL(good);
    EXPECT_EQ(document_.saves, saves) << "the same file again is no change";
    EXPECT_EQ(widget->common().listSubtitle(), QString()) << "a picture without a chosen file";
}

// A picture refused for its size shows the default image, and the log says
// which file and why; a file that is no picture, cut short or gone shows the
// default image with nothing logged.
TEST_F(StaticImageStoreTest, OnlyAPictureRefusedForItsSizeIsLogged) {
    auto widget = addWidget();
    const QByteArray png = encoded(picture(48, 48), "png");
    const QByteArray jpeg = encoded(picture(64, 64).convertToFormat(QImage::Format_RGB32), "jpeg");
    // A 200 MB bitmap of 7300 x 7300 pixels, most of it a hole in the file.
    QByteArray bmpHeader(54, 0);
    const quint32 side = 7300, body = side * side * 4;
    bmpHeader[0] = 'B';
    bmpHeader[1] = 'M';
    qToLittleEndian<quint32>(54 + body, bmpHeader.data() + 2);
    qToLittleEndian<quint32>(54, bmpHeader.data() + 10);
    qToLittleEndian<quint32>(40, bmpHeader.data() + 14);
    qToLittleEndian<quint32>(side, bmpHeader.data() + 18);
    qToLittleEndian<quint32>(side, bmpHeader.data() + 22);
    qToLittleEndian<quint16>(1, bmpHeader.data() + 26);
    qToLittleEndian<quint16>(32, bmpHeader.data() + 28);
    struct Case {
        std::string name;
        std::optional<QByteArray> bytes; // none: no file at all
        std::size_t size;                // the file's whole size; 0: the bytes alone
        bool logged;
    };
    const Case cases[] = {
        {"huge.png", pngClaiming(30000, 30000), 0, true},
        {"large.bmp", bmpHeader, 54 + std::size_t(body), true},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), 0, false},
        {"notes.png", QByteArray("not a picture"), 0, false},
        {"gone.png", std::nullopt, 0, false},
    };
    const fs::path good = portableImagesFolder() / "good.png";
    {
        QFile out(QString::fromStdString(good.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(png);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From a loaded picture, so that the end of the load shows.
        widget->setImageURL(good);
        ASSERT_TRUE(spinUntil([&] { return widget->image().has_value(); }));
        const fs::path file = portableImagesFolder() / c.name;
        if (c.bytes) {
            QFile out(QString::fromStdString(file.string()));
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(*c.bytes);
            if (c.size > 0) {
                ASSERT_TRUE(out.resize(static_cast<qint64>(c.size)));
            }
        }
        const auto before = test::appLines().size();
        widget->setImageURL(file);
        ASSERT_TRUE(spinUntil([&] { return !widget->image().has_value(); }));
        EXPECT_EQ(widget->imagePreview().cacheKey(), StaticImageWidget::defaultImage().cacheKey());
        const auto lines = test::appLinesSince(before, "Not showing the image");
        if (c.logged) {
            const std::string expected =
                "Not showing the image " + file.string() + ": " + description(StaticImageRefusal::tooLarge).toStdString();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines.front().find(expected), std::string::npos) << lines.front();
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
        }
        fs::remove(file);
    }
}

TEST(StaticImageWidget, DuplicatesShareTheCopyAndConversionsStartEmpty) {
    const auto widget = StaticImageWidget::make(true, QPointF(200, 100), QSizeF(400, 200), WidgetAlignment::center, true);
    widget->setImageURL(portableImagesFolder() / "shared.png");
    const auto copy = StaticImageWidget::duplicating(*widget, true, QSizeF(0.5, 0.5));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->id(), widget->id());
    EXPECT_EQ(copy->placement().location(), QPointF(100, 50));
    EXPECT_EQ(copy->placement().size(), QSizeF(200, 100));
    EXPECT_EQ(copy->imageURL(), widget->imageURL());
    const auto unscaled = StaticImageWidget::duplicating(*widget, false, std::nullopt);
    EXPECT_EQ(unscaled->placement().location(), QPointF(0, 0));
    EXPECT_EQ(unscaled->placement().size(), QSizeF(400, 200));
    const auto converted = StaticImageWidget::converting(*widget);
    EXPECT_FALSE(converted->imageURL());
    EXPECT_FALSE(converted->enabled());
    widget->setImageURL(std::nullopt);
}

TEST(StaticImageWidgetHandler, StretchesItsPictureAndFitsTheDefaultImage) {
    const auto host = std::make_shared<test::ConditionHost>();
    const WidgetData data{QUuid::createUuid(), QPointF(30, 40), QSizeF(200, 200)};
    auto handler = std::make_shared<StaticImageWidgetHandler>(data, Resolution(1920, 1080), host, picture(400, 100));
    host->sink->setCompositionHandlerOffsets({{data.id, 0}}, false);
    widgetHandlerQueue()->sync([&] { handler->refreshConnectionCondition(); });
    test::drainWidgetQueue();
    ASSERT_EQ(host->sink->count(), 1u);
    const auto layer = host->sink->entries().back().layer;
    EXPECT_EQ(layer->image.size(), QSize(200, 200));
    EXPECT_EQ(layer->frame, QRectF(30, 40, 200, 200));
    EXPECT_EQ(layer->image.format(), QImage::Format_ARGB32_Premultiplied);

    widgetHandlerQueue()->sync([&] { handler->configure(data, Resolution(1920, 1080), std::nullopt); });
    test::drainWidgetQueue();
    ASSERT_EQ(host->sink->count(), 2u);
    const auto fitted = host->sink->entries().back().layer;
    // 435 x 82 fitted into 200 x 200 keeps its shape.
    EXPECT_EQ(fitted->image.width(), 200);
    EXPECT_NEAR(fitted->image.height(), 200 * 82 / 435.0, 1);
}

} // namespace
} // namespace kestrin
