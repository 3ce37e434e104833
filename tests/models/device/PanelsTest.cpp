#include "foundation/EmailAddress.h"
#include "models/device/FilePicker.h"
#include "foundation/ImageHelpers.h"
#include "support/ScriptedFilePicker.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>

namespace kestrin {
namespace {

using PanelCall = std::function<void(FilePicker&, Panels::Completion)>;

struct PanelCase {
    const char* name;
    PanelCall call;
    const char* error;
};

std::vector<PanelCase> panelCases() {
    return {
        {"recordDirectory", Panels::recordDirectory, Panels::directoryError},
        {"logsDirectory", Panels::logsDirectory, Panels::directoryError},
        {"imageFile", Panels::imageFile, Panels::fileError},
        {"settingsOpenFile", Panels::settingsOpenFile, Panels::directoryError},
        {"settingsSaveFile",
         [](FilePicker& picker, Panels::Completion done) {
             Panels::settingsSaveFile(picker, "PortableSettings.kestrin", std::move(done));
         },
         Panels::destinationError},
    };
}

// Calls the panel and collects every resumption.
std::vector<PanelResult> run(const PanelCall& call, ScriptedFilePicker& picker) {
    std::vector<PanelResult> results;
    call(picker, [&results](PanelResult result) { results.push_back(std::move(result)); });
    return results;
}

TEST(PanelsTest, EachPanelResumesOnceWithTheFirstURLOrItsOwnError) {
    const QUrl first = QUrl::fromLocalFile("/srv/show/a");
    const QUrl second = QUrl::fromLocalFile("/srv/show/b");
    for (const auto& c : panelCases()) {
        SCOPED_TRACE(c.name);
        const PanelError error{QString(), 0, QString::fromLatin1(c.error)};
        const bool save = std::string(c.name) == "settingsSaveFile";
        struct Answer {
            const char* name;
            PanelResponse response;
            std::optional<QUrl> chosen;
        };
        const Answer answers[] = {
            {"confirmed", ScriptedFilePicker::confirm({first}), first},
            {"confirmed without selection", ScriptedFilePicker::confirm({}), std::nullopt},
            {"cancelled with a selection", PanelResponse{false, {first}}, std::nullopt},
            {"cancelled", ScriptedFilePicker::cancel(), std::nullopt},
            // An open panel takes the first of the list; a save panel needs exactly one.
            {"two URLs", ScriptedFilePicker::confirm({first, second}), save ? std::nullopt : std::optional(first)},
        };
        for (const auto& answer : answers) {
            SCOPED_TRACE(answer.name);
            ScriptedFilePicker picker;
            picker.responses.push_back(answer.response);
            const auto results = run(c.call, picker);
            ASSERT_EQ(results.size(), 1u);
            if (answer.chosen) {
                EXPECT_EQ(Panels::chosenURL(results[0]), answer.chosen);
            } else {
                ASSERT_TRUE(std::holds_alternative<PanelError>(results[0]));
                EXPECT_EQ(std::get<PanelError>(results[0]), error);
            }
        }
        // A picker that lets go of the request (window gone) still resumes the caller, once.
        ScriptedFilePicker dropping;
        dropping.holding = true;
        std::vector<PanelResult> results;
        c.call(dropping, [&results](PanelResult result) { results.push_back(std::move(result)); });
        EXPECT_TRUE(results.empty());
        dropping.dropPending();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(std::get<PanelError>(results[0]), error);
    }
}

TEST(PanelsTest, RequestsChooseTheRightKindOfItemOneAtATime) {
    const auto record = Panels::recordDirectoryRequest();
    EXPECT_EQ(record.mode, PanelRequest::Mode::openFolder);
    EXPECT_TRUE(record.prompt.isEmpty());
    EXPECT_EQ(Panels::logsDirectoryRequest().prompt, "Export");
    const auto settings = Panels::settingsOpenFileRequest();
    EXPECT_EQ(settings.mode, PanelRequest::Mode::openFile);
    EXPECT_EQ(settings.mimeTypeFilters, QStringList{"application/x-kestrin"});
    const auto image = Panels::imageFileRequest();
    EXPECT_EQ(image.mode, PanelRequest::Mode::openFile);
    EXPECT_TRUE(image.mimeTypeFilters.contains("image/png"));
    for (const QString& type : image.mimeTypeFilters) {
        EXPECT_TRUE(type.startsWith("image/")) << type.toStdString();
    }
    for (const auto& request : {record, settings, image, Panels::settingsSaveFileRequest("x.kestrin")}) {
        EXPECT_FALSE(request.allowsMultipleSelection);
    }
}

TEST(PanelsTest, EmailCheckMatchesTheWholeTrimmedText) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"ops@example.org", true},
        {"  first.last+tag@mail.example.co.uk \n", true},
        {"o'neil@theatre-house.de", true},
        {"name@", false},
        {"@example.org", false},
        {"name@example", false},
        {"name@@example.org", false},
        {"first..last@example.org", false},
        {".first@example.org", false},
        {"name@-example.org", false},
        {"name@example.org.", false},
        {"write to ops@example.org today", false},
        {"ops@example.org and more", false},
        {"mailto:ops@example.org", false},
        {"ops@example.org\nBcc: x@example.org", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isValidEmailAddress(QString::fromUtf8(c.text)), c.valid) << c.text;
    }
    EXPECT_FALSE(isValidEmailAddress(QString(300, 'a') + "@example.org"));
}

QImage picture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

TEST(PanelsTest, ResizeFitsOrStretchesAndLeavesEmptyInputAlone) {
    struct Case {
        const char* name;
        QSize source;
        QSizeF target;
        bool fit;
        QSize expected;
    };
    const Case cases[] = {
        {"fit wide", {400, 200}, {100, 100}, true, {100, 50}},
        {"stretch", {400, 200}, {100, 100}, false, {100, 100}},
        {"fit tall", {200, 400}, {100, 100}, true, {50, 100}},
        {"fit grows", {40, 20}, {100, 100}, true, {100, 50}},
        {"thin line keeps a row", {1000, 1}, {100, 100}, true, {100, 1}},
        {"zero target", {400, 200}, {0, 100}, true, {400, 200}},
        {"negative target", {400, 200}, {-5, -5}, false, {400, 200}},
        {"not finite target", {400, 200}, {std::numeric_limits<double>::quiet_NaN(), 10}, true, {400, 200}},
        {"infinite target", {400, 200}, {std::numeric_limits<double>::infinity(), 10}, false, {400, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImageHelpers::resized(picture(c.source.width(), c.source.height()), c.target, c.fit).size(),
                  c.expected);
    }
    EXPECT_TRUE(ImageHelpers::resized(QImage(), {100, 100}, true).isNull());
}

TEST(PanelsTest, CompositingImageIsPremultipliedOrNone) {
    EXPECT_FALSE(ImageHelpers::compositingImage(QImage()).has_value());
    QImage translucent(4, 4, QImage::Format_ARGB32);
    translucent.fill(QColor(255, 0, 0, 128));
    const auto converted = ImageHelpers::compositingImage(translucent);
    ASSERT_TRUE(converted.has_value());
    EXPECT_EQ(converted->format(), QImage::Format_ARGB32_Premultiplied);
    // The same colour, stored premultiplied.
    const QColor colour = converted->pixelColor(0, 0);
    EXPECT_EQ(colour.alpha(), 128);
    EXPECT_NEAR(colour.red(), 255, 2);
    EXPECT_NEAR(qRed(reinterpret_cast<const QRgb*>(converted->constBits())[0]), 128, 1);
}

} // namespace
} // namespace kestrin
