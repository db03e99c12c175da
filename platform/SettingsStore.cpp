/*
 * Keeps the settings in a per-user QSettings object behind the SettingsStore interface. Stores for
 * the application come from a factory that starts out as the system one and can be replaced; a
 * replacement does not alter stores already made.
 */
#include "SettingsStore.h"

#include "SystemFactory.h"

#include <QSettings>

namespace {

// The native format is an INI file under the user's configuration folder
// ($XDG_CONFIG_HOME or ~/.config), TarvolinLive/TarvolinLive.conf.
class SystemSettingsStore : public SettingsStore {
public:
    SystemSettingsStore() : settings(QSettings::NativeFormat, QSettings::UserScope, "TarvolinLive", "TarvolinLive") {}
    QVariant Value(const QString& key) const override { return settings.value(key); }
    void SetValue(const QString& key, const QVariant& value) override { settings.setValue(key, value); }
    void Clear() override { settings.clear(); }
    // QSettings may hold new values in memory for a while, so the status is read only after sync()
    // has tried to write them.
    bool Sync() override {
        settings.sync();
        return settings.status() == QSettings::NoError;
    }

private:
    QSettings settings;
};

}  // namespace

std::unique_ptr<SettingsStore> CreateSystemSettingsStore() { return std::make_unique<SystemSettingsStore>(); }

namespace {

SystemFactory<std::unique_ptr<SettingsStore>()> gFactory(&CreateSystemSettingsStore);

}  // namespace

std::unique_ptr<SettingsStore> CreateSettingsStore() { return gFactory.Make(); }

void SetSettingsStoreFactory(std::function<std::unique_ptr<SettingsStore>()> factory) {
    gFactory.Replace(std::move(factory));
}
