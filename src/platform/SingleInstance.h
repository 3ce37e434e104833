#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>

namespace kestrin {

// One running application per user and support folder. The first start owns
// a name on the user's session bus; a later start hands the documents it was
// asked to open to that one (or only asks it forward) and ends, so that two
// processes never share the folder's files and every document reaches the one
// main window. Only local files are taken. Without a session bus each start
// runs alone. Main thread.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.kestrinhq.Kestrin.Application")
public:
    static constexpr const char* objectPath = "/app/kestrinhq/Kestrin";
    static constexpr const char* interfaceName = "app.kestrinhq.Kestrin.Application";

    // "app.kestrinhq.Kestrin" for the default support folder; another folder
    // gets a name of its own, derived from its path.
    static QString serviceName(const std::filesystem::path& supportRoot, bool overridden);
    // The arguments that name existing local files, as absolute paths.
    static QStringList documentPaths(const QStringList& arguments);

    SingleInstance(QDBusConnection bus, QString serviceName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one that runs (it now owns the name, or
    // there is no bus); false when another one already does.
    bool claim();
    // Hands the paths to the running one, or, with none, asks it forward;
    // true when it answered.
    bool forward(const QStringList& paths);

public Q_SLOTS:
    // Called over the bus by a later start.
    Q_SCRIPTABLE void Open(const QString& path);
    Q_SCRIPTABLE void Activate();

Q_SIGNALS:
    // An existing local file to open, as an absolute path.
    void openRequested(const QString& path);
    void activateRequested();

private:
    QDBusConnection bus_;
    QString serviceName_;
    bool owned_ = false;
};

} // namespace kestrin
