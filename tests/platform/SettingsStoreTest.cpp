/*
 * Runs the system settings store against a file on disk, so that values set through one store are
 * read by a store created later. The fixture redirects QSettings before a test body creates its
 * first store.
 */
#include "SettingsStore.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The real store, pointed at a fresh temporary folder instead of the user's.
class SystemSettingsStore : public ::testing::Test {
protected:
    // The path is process-wide and does not affect QSettings objects that already exist, so it is
    // set before any store is created.
    SystemSettingsStore() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path()); }
    QTemporaryDir folder;
};

TEST_F(SystemSettingsStore, WritesThePerUserFileAndReadsItBackInANewStore) {
    {
        auto store = CreateSystemSettingsStore();
        store->SetValue("analysis/transformSize", 512);
        store->SetValue("sound/input", QString("usb-microphone"));
        EXPECT_TRUE(store->Sync());
    }
    EXPECT_TRUE(QFile::exists(folder.filePath("TarvolinLive/TarvolinLive.conf")));
    auto store = CreateSystemSettingsStore();
    // Compared as text, which holds whether the number comes back as an int or as a string.
    EXPECT_EQ(store->Value("analysis/transformSize").toString(), "512");
    EXPECT_EQ(store->Value("sound/input").toString(), "usb-microphone");
    EXPECT_FALSE(store->Value("analysis/panelSize").isValid());
}

TEST_F(SystemSettingsStore, ClearForgetsEveryValue) {
    auto store = CreateSystemSettingsStore();
    store->SetValue("view/scalesShown", true);
    store->Clear();
    store->Sync();
    EXPECT_FALSE(CreateSystemSettingsStore()->Value("view/scalesShown").isValid());
}

}  // namespace
