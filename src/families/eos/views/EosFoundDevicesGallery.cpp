// The found Eos consoles in the gallery: the list under an Eos connection's
// form with nothing found, with consoles, and with long, right-to-left and
// markup-looking names; the consoles submenu with the same consoles.
#include "app/AppCoordinator.h"
#include "app/ui/SceneViewModel.h"
#include "families/eos/model/EosConnection.h"
#include "families/eos/model/EosTexts.h"
#include "families/eos/views/EosConsolesList.h"
#include "families/eos/views/EosConsolesMenu.h"
#include "foundation/LocalizedStringResource.h"
#include "models/settings/PortableSettings.h"
#include "views/gallery/GalleryRegistry.h"

#include <QVBoxLayout>

namespace kestrin {
namespace {

std::vector<EosDiscovery::Console> consolesFor(const QString& state) {
    const QDateTime now = QDateTime(QDate(2026, 5, 14), QTime(19, 30), Qt::UTC);
    if (state == QLatin1String("long-rtl"))
        return {{QUuid::createUuid(), QStringLiteral("eth0"),
                 QStringLiteral("Front of house lighting console in the upper circle with a name that runs on"),
                 QStringLiteral("fe80::1a2b:3c4d:5e6f:7a8b"), QStringLiteral("3.2.1"), now},
                {QUuid::createUuid(), QStringLiteral("eth0"),
                 QStringLiteral("\u05E7\u05D5\u05E0\u05E1\u05D5\u05DC\u05EA \u05EA\u05D0\u05D5\u05E8\u05D4"),
                 QStringLiteral("10.101.90.13"), QStringLiteral("3.0.9"), now},
                {QUuid::createUuid(), QStringLiteral("eth0"), QStringLiteral("<b>Desk</b> & Co"),
                 QStringLiteral("10.101.90.14"), QString(), now}};
    return {{QUuid::createUuid(), QStringLiteral("eth0"), QStringLiteral("Main Eos"), QStringLiteral("10.101.90.12"),
             QStringLiteral("3.2.1"), now},
            {QUuid::createUuid(), QStringLiteral("eth0"), QStringLiteral("Backup Eos"),
             QStringLiteral("10.101.90.13"), QStringLiteral("3.2.1"), now}};
}

// The connection lives as long as the picture's window.
class GalleryFoundConsoles : public QWidget {
public:
    GalleryFoundConsoles(PortableSettings& document, const QString& state) : connection_(makeEosConnection()) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 16, 16, 16);
        if (state == QLatin1String("none")) {
            // The list itself, over a network that found nothing.
            layout->addWidget(new EosConsolesList(document, *connection_, this));
        } else {
            // The list's own section and rows, over consoles as the discovery records them.
            auto* section = new FoundDevicesSection(localized("CONNECTION_EOS_DISCOVERED_SECTION_TITLE"), this);
            for (const auto& console : consolesFor(state))
                section->addRow(new EosConsolesListItem(console, connection_.get()));
            layout->addWidget(section);
        }
        layout->addStretch(1);
    }

private:
    std::shared_ptr<EosConnection> connection_;
};

const GalleryRegistration list(GalleryScreen{
    QStringLiteral("eos-found-consoles"),
    {QStringLiteral("none"), QStringLiteral("found"), QStringLiteral("long-rtl")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        return std::make_unique<GalleryFoundConsoles>(*context.coordinator().portableSettings(), state);
    },
    QSize(520, 260)});

// The submenu with nothing found, and its entries for found consoles.
const GalleryRegistration menu(GalleryScreen{
    QStringLiteral("eos-found-consoles-menu"),
    {QStringLiteral("none"), QStringLiteral("found"), QStringLiteral("long-rtl")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto& document = *context.coordinator().portableSettings();
        if (state == QLatin1String("none")) return std::make_unique<EosConsolesMenu>(context.scene(), document);
        auto entries = std::make_unique<QMenu>();
        const auto consoles = consolesFor(state);
        entries->setTitle(Texts::connectionEosDiscoveredButtonTitle(std::int64_t(consoles.size())).resolved());
        for (const auto& console : consoles) entries->addAction(new EosConsolesMenuItem(console, true, entries.get()));
        return entries;
    },
    QSize()});

} // namespace
} // namespace kestrin
