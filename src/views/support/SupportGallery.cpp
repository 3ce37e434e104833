#include "app/AppCoordinator.h"
#include "app/ui/SettingsDocumentCommands.h"
#include "views/gallery/GalleryRegistry.h"
#include "views/support/SupportHome.h"

#include "models/settings/support/SupportLogAnalysis.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fstream>

namespace kestrin {
namespace {

// A fixture log folder of its own, analysed before the picture is taken.
class SupportFixture : public SupportHome {
public:
    SupportFixture(GalleryContext& context, const QString& state)
        : SupportHome(context.coordinator(), context.commands().picker()) {
        const std::filesystem::path logs = folder_.path().toStdString();
        std::ofstream log(logs / "KestrinLog1.log");
        if (state != QLatin1String("empty")) {
            for (int day = 1; day <= (state == QLatin1String("many") ? 28 : 3); ++day) {
                log << "2024-05-" << (day < 10 ? "0" : "") << day
                    << " 09:00:00.000 [Info] [System] Device OS: Debian 12, CPU Count: 8, System Uptime: " << day
                    << " hours, 12 minutes\n";
                if (day % 2 == 0) {
                    log << "2024-05-" << (day < 10 ? "0" : "") << day
                        << " 21:30:00.000 [Error] [Recording] Recording stopped: low disk space 1.2 GB left on "
                           "/media/show/Recordings\n";
                }
            }
        }
        log.close();
        setLogsFolder(logs);
    }

private:
    QTemporaryDir folder_;
};

const GalleryRegistration support{GalleryScreen{
    QStringLiteral("support"),
    {QStringLiteral("empty"), QStringLiteral("typical"), QStringLiteral("many"), QStringLiteral("compact")},
    [](GalleryContext& context, const QString& state) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<SupportFixture>(context, state);
        if (state == QLatin1String("compact")) window->setHorizontalSizeClass(HorizontalSizeClass::compact);
        window->show();
        // The picture shows the finished analysis.
        QElapsedTimer waited;
        waited.start();
        while (window->support().analysisInProgress() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return window;
    },
    QSize(460, 600),
}};

} // namespace
} // namespace kestrin
