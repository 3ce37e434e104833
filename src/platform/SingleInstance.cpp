#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

namespace kestrin {

namespace {
constexpr const char* baseName = "app.kestrinhq.Kestrin";
// A hung owner must not hold a start back for long.
constexpr int answerTimeoutMs = 5000;
} // namespace

QString SingleInstance::serviceName(const std::filesystem::path& supportRoot, bool overridden) {
    if (!overridden) return QString::fromLatin1(baseName);
    std::error_code error;
    std::filesystem::path folder = std::filesystem::weakly_canonical(supportRoot, error);
    if (error) folder = supportRoot;
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(folder.string()),
                                                       QCryptographicHash::Sha256)
                                  .toHex()
                                  .left(16);
    // A bus name's element may not start with a digit.
    return QString::fromLatin1(baseName) + QStringLiteral(".r") + QString::fromLatin1(digest);
}

QStringList SingleInstance::documentPaths(const QStringList& arguments) {
    QStringList paths;
    for (const QString& argument : arguments) {
        const QFileInfo file(argument);
        if (argument.startsWith('-') || !file.isFile()) continue;
        paths << file.absoluteFilePath();
    }
    return paths;
}

SingleInstance::SingleInstance(QDBusConnection bus, QString serviceName, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), serviceName_(std::move(serviceName)) {}

SingleInstance::~SingleInstance() {
    if (!owned_) return;
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    bus_.unregisterService(serviceName_);
}

bool SingleInstance::claim() {
    if (!bus_.isConnected() || !bus_.interface()) return true;
    if (!bus_.registerObject(QString::fromLatin1(objectPath), this, QDBusConnection::ExportScriptableSlots)) {
        return true;
    }
    const auto reply = bus_.interface()->registerService(serviceName_, QDBusConnectionInterface::DontQueueService,
                                                         QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        owned_ = true;
        return true;
    }
    bus_.unregisterObject(QString::fromLatin1(objectPath));
    if (reply.isValid()) return false;
    // A bus that refused the request itself: this start runs alone unless
    // the name is seen taken.
    return !bus_.interface()->isServiceRegistered(serviceName_).value();
}

bool SingleInstance::forward(const QStringList& paths) {
    if (!bus_.isConnected()) return false;
    const auto call = [this](const char* method, const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(serviceName_, QString::fromLatin1(objectPath),
                                                              QString::fromLatin1(interfaceName),
                                                              QString::fromLatin1(method));
        message.setArguments(arguments);
        return bus_.call(message, QDBus::BlockWithGui, answerTimeoutMs).type() == QDBusMessage::ReplyMessage;
    };
    if (paths.isEmpty()) return call("Activate", {});
    for (const QString& path : paths) {
        if (!call("Open", {path})) return false;
    }
    return true;
}

void SingleInstance::Open(const QString& path) {
    // Only a local document, named whole: nothing of another start's
    // working folder is guessed.
    const QFileInfo file(path);
    if (!file.isAbsolute() || !file.isFile()) return;
    Q_EMIT openRequested(file.absoluteFilePath());
}

void SingleInstance::Activate() { Q_EMIT activateRequested(); }

} // namespace kestrin
