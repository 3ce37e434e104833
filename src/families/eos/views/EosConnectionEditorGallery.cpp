// The Eos connection editor in the gallery: a new connection, an enabled
// and connected one, one with long and right-to-left texts, and the cue
// photo triggers and file-name editors on their own.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "families/eos/model/EosConnection.h"
#include "models/settings/PortableSettings.h"
#include "families/eos/views/EosConnectionEditor.h"
#include "families/eos/views/EosCuePhotoFileNameEditor.h"
#include "families/eos/views/EosCuePhotoTriggers.h"
#include "views/gallery/GalleryRegistry.h"

#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

namespace kestrin {
namespace {

// The connection lives as long as the picture's window.
class GalleryEosWindow : public QWidget {
public:
    explicit GalleryEosWindow(std::shared_ptr<EosConnection> connection) : connection_(std::move(connection)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
    }
    EosConnection& connection() { return *connection_; }
    void place(QWidget* content) { static_cast<QVBoxLayout*>(layout())->addWidget(content); }
    void stretch() { static_cast<QVBoxLayout*>(layout())->addStretch(1); }

private:
    std::shared_ptr<EosConnection> connection_;
};

QDateTime fixedDate() { return QDateTime(QDate(2026, 5, 14), QTime(19, 30, 5, 250), QTimeZone::utc()); }

std::shared_ptr<EosConnection> connectionFor(const QString& state, PortableSettings* document) {
    auto connection = makeEosConnection();
    // The preview reads the show through the connection's document.
    connection->setPortableSettings(document);
    if (state == QLatin1String("connected") || state == QLatin1String("triggers") ||
        state == QLatin1String("file-name") || state.startsWith(QLatin1String("compact"))) {
        connection->info().setName(QStringLiteral("Main Eos"));
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("10.101.90.12"));
        connection->setCueListsString(QStringLiteral("1, 2, 5"));
        connection->setCuePhotoEnabled(true);
        connection->info().setStatus(ConnectionStatus::connected());
        connection->info().setControlStatus(ConnectionStatus::connected());
        if (connection->cuePhotoCueListTriggers().size() > 1)
            connection->cuePhotoCueListTriggers()[1]->setOnExecute(true);
    } else if (state == QLatin1String("long-texts")) {
        connection->info().setName(QStringLiteral("\u05E7\u05D5\u05E0\u05E1\u05D5\u05DC\u05EA \u05D1\u05DE\u05D4 "
                                                  "<b>Stage Left</b> main lighting console with a very long name"));
        connection->setEnabled(true);
        connection->setHostname(QStringLiteral("lighting-console-stage-left.main-theatre.example.org"));
        connection->setCueListsString(QStringLiteral("1, 2, 3, 10, 200, 9999"));
        connection->info().setStatus(ConnectionStatus::disconnected(
            QStringLiteral("Connection refused by lighting-console-stage-left.main-theatre.example.org port 3036"), true));
        connection->info().setControlStatus(ConnectionStatus::connectedErrors());
        for (const auto component : {CuePhotoFileNameComponent::delimiterSpace, CuePhotoFileNameComponent::cueTitle,
                                     CuePhotoFileNameComponent::delimiterHyphen,
                                     CuePhotoFileNameComponent::connectionName})
            connection->appendCuePhotoFileNameComponent(component);
    }
    return connection;
}

std::unique_ptr<QWidget> makeEditor(GalleryContext& context, const QString& state) {
    auto* document = context.coordinator().portableSettings();
    auto window = std::make_unique<GalleryEosWindow>(connectionFor(state, document));
    auto& connection = window->connection();
    if (state == QLatin1String("triggers")) {
        auto* section = new FormSection;
        section->addRow(new EosConnectionCuePhotoTriggers(connection));
        window->place(section);
    } else if (state == QLatin1String("file-name")) {
        auto* section = new FormSection;
        auto* editor = new EosConnectionCuePhotoEditorHorizontal(connection, document);
        editor->setClock(fixedDate);
        editor->addTo(*section);
        window->place(section);
    } else if (state == QLatin1String("compact-file-name-page")) {
        auto* editor = new EosConnectionCuePhotoEditorVertical(connection, document);
        editor->setClock(fixedDate);
        window->place(editor);
    } else {
        auto* editor = new EosConnectionEditor(connection, &context.scene(), document);
        editor->fileNameEditor()->setClock(fixedDate);
        if (state.startsWith(QLatin1String("compact"))) editor->setHorizontalSizeClass(HorizontalSizeClass::compact);
        window->place(editor);
    }
    window->stretch();
    return window;
}

const GalleryRegistration editor(GalleryScreen{
    QStringLiteral("connection-editor-eos"),
    {QStringLiteral("default"), QStringLiteral("connected"), QStringLiteral("long-texts")},
    makeEditor,
    QSize(640, 900)});

const GalleryRegistration compact(GalleryScreen{
    QStringLiteral("connection-editor-eos-compact"),
    {QStringLiteral("compact"), QStringLiteral("compact-file-name-page")},
    makeEditor,
    QSize(420, 900)});

const GalleryRegistration cuePhotos(GalleryScreen{
    QStringLiteral("connection-editor-eos-cue-photo"),
    {QStringLiteral("triggers"), QStringLiteral("file-name")},
    makeEditor,
    QSize(640, 220)});

} // namespace
} // namespace kestrin
