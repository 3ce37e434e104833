// Shared main of every test executable: a GUI application on the offscreen
// platform and a private support root for the whole process.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir supportRoot;
    if (qEnvironmentVariableIsEmpty("KESTRIN_SUPPORT_DIRECTORY")) {
        qputenv("KESTRIN_SUPPORT_DIRECTORY", supportRoot.path().toUtf8());
    }
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
