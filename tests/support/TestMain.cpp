// Shared main of every test executable: a GUI application (a Widgets one for
// the view tests) on the offscreen platform and a private support root.
#include <gtest/gtest.h>

#include "foundation/MainQueue.h"
#include "foundation/QtMessageLog.h"

#ifdef KESTRIN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir supportRoot;
    if (qEnvironmentVariableIsEmpty("KESTRIN_SUPPORT_DIRECTORY")) {
        qputenv("KESTRIN_SUPPORT_DIRECTORY", supportRoot.path().toUtf8());
    }
    // After the support root is chosen: the log is made there on first use.
    kestrin::QtMessageLog::install();
    TestApplication app(argc, argv);
    kestrin::attachMainQueue();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Objects the last test handed to deleteLater go before the leak check at exit.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
