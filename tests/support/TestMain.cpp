// The main of every test program: a headless application, then the tests.
#include "Application.h"
#include "ChildRole.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The offscreen platform warns about window operations it cannot perform;
// those warnings say nothing about the code under test.
QtMessageHandler gStandardHandler = nullptr;

void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith("This plugin does not support")) return;
    gStandardHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv) {
    gStandardHandler = qInstallMessageHandler(QuietMessages);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    ToolboxApplication application(argc, argv);
    // No test reaches the user's own settings, even through the real store.
    QTemporaryDir settingsFolder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
    // Nor its take files; a test program started again by its own tests
    // keeps its parent's folder.
    const QByteArray childRole = qgetenv(kChildRoleVariable);
    if (!childRole.isEmpty()) return RunChildRole(childRole);
    QTemporaryDir stateFolder;
    qputenv("XDG_STATE_HOME", stateFolder.path().toUtf8());
    return RUN_ALL_TESTS();
}
