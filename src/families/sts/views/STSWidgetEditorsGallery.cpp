// The STS widget editors in the gallery: over one widget on a JSON
// connection, over a mixed selection of two, on a plain-text connection (the
// note shows, the playback rows are disabled), with long texts, and with a
// custom style.
#include "families/sts/model/STSConnection.h"
#include "families/sts/views/STSWidgetEditors.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/widgets/common/WidgetEditorSheet.h"

namespace kestrin {
namespace {

const std::vector<QString> states{QStringLiteral("single"), QStringLiteral("mixed"), QStringLiteral("plain-text"),
                                  QStringLiteral("long-texts"), QStringLiteral("custom")};

const QString longLabel = QStringLiteral(
    "Revolve and fly system automation, upstage wagon three — stage right, second gallery, behind the cyclorama");

// A document of the gallery's own, never saved, with one STS connection of
// each message format; the application's document stays as it is.
PortableSettings& galleryDocument() {
    static const auto document = [] {
        auto made = PortableSettings::decode(PortableSettings::makeDefault()->encode(), /*suppressPersistence=*/true);
        auto json = makeSTSConnection();
        auto text = makeSTSConnection();
        text->setMethod(STSConnection::Method::ascii);
        made->setConnections({{json}, {text}});
        return made;
    }();
    return *document;
}

// The STS connection sending in the state's method.
QUuid connectionFor(const QString& state) {
    const auto wanted = state == QLatin1String("plain-text") ? STSConnection::Method::ascii : STSConnection::Method::json;
    for (const auto& entry : galleryDocument().connections())
        if (const auto* sts = dynamic_cast<const STSConnection*>(entry.connection.get()); sts && sts->method() == wanted)
            return sts->id();
    return {};
}

template <class W>
void bindTo(const std::vector<std::shared_ptr<W>>& widgets, const QUuid& connection) {
    for (const auto& widget : widgets)
        if (auto* part = widget->connection()) part->setConnectionId(connection);
}

std::vector<std::shared_ptr<STSCueWidget>> cueWidgets(const QString& state) {
    using C = STSCueCustomComponent;
    auto first = sheetWidget<STSCueWidget>();
    first->setStyle(STSCueWidget::Style::cueNumberLabel);
    if (state == QLatin1String("single") || state == QLatin1String("plain-text")) return {first};
    auto second = sheetWidget<STSCueWidget>();
    if (state == QLatin1String("mixed")) {
        second->setStyle(STSCueWidget::Style::state);
        second->setObservePlaybacks(WidgetSTSObservePlaybacks::all);
        second->setCustomLabel(QStringLiteral("Revolve"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        second->setPlayback(QStringLiteral("2"));
        setCustomPieces<STSCueWidget>({first, second}, stsCueCustomComponents(),
                                      {std::int64_t(C::playbackTitle), std::int64_t(C::delimiterSpace),
                                       std::int64_t(C::playbackNumber), std::int64_t(C::delimiterColon),
                                       std::int64_t(C::delimiterSpace), std::int64_t(C::qTitle),
                                       std::int64_t(C::cueNumber), std::int64_t(C::delimiterHyphen),
                                       std::int64_t(C::cueState)});
        return {first, second};
    }
    first->setStyle(STSCueWidget::Style::playbackQNumberStateLabel);
    first->setCustomLabel(longLabel);
    first->setPlayback(QStringLiteral("Upstage wagon three, revolve outer ring"));
    return {first};
}

std::vector<std::shared_ptr<STSElapsedWidget>> elapsedWidgets(const QString& state) {
    using C = STSElapsedCustomComponent;
    auto first = sheetWidget<STSElapsedWidget>();
    first->setStyle(STSElapsedWidget::Style::playbackElapsedmmssff);
    if (state == QLatin1String("single") || state == QLatin1String("plain-text")) return {first};
    auto second = sheetWidget<STSElapsedWidget>();
    if (state == QLatin1String("mixed")) {
        second->setPrevious(true);
        second->setPlayback(QStringLiteral("2"));
        return {first, second};
    }
    if (state == QLatin1String("custom")) {
        setCustomPieces<STSElapsedWidget>({first, second}, stsElapsedCustomComponents(),
                                          {std::int64_t(C::playbackTitle), std::int64_t(C::playbackNumber),
                                           std::int64_t(C::delimiterSpace), std::int64_t(C::elapsedTitle),
                                           std::int64_t(C::delimiterColon), std::int64_t(C::hhmmssff)});
        for (const auto& widget : {first, second}) widget->setPrevious(true);
        return {first, second};
    }
    first->setPrevious(true);
    first->setStyle(STSElapsedWidget::Style::playbackElapsedhhmmssff);
    first->setCustomLabel(longLabel);
    first->setObservePlaybacks(WidgetSTSObservePlaybacks::all);
    return {first};
}

template <class Editor, class W>
std::unique_ptr<QWidget> sheet(const QString& state, std::vector<std::shared_ptr<W>> widgets) {
    bindTo(widgets, connectionFor(state));
    auto* editor = new Editor(WidgetEditorProxy<W>{widgets}, &galleryDocument());
    return std::make_unique<WidgetEditorSheet<W>>(std::move(widgets), editor);
}

const GalleryRegistration cueEditor{GalleryScreen{
    QStringLiteral("sts-cue-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return sheet<STSCueWidgetEditor>(state, cueWidgets(state));
    },
    {}}};

const GalleryRegistration elapsedEditor{GalleryScreen{
    QStringLiteral("sts-elapsed-widget-editor"), states,
    [](GalleryContext&, const QString& state) {
        return sheet<STSElapsedWidgetEditor>(state, elapsedWidgets(state));
    },
    {}}};

} // namespace
} // namespace kestrin
