// The per-user settings storage: named values that outlive the run, kept by
// QSettings in the desktop's standard place for this user. Tests put a
// scripted store in its place, or point QSettings at a temporary folder.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored value of key ("group/name"), or an invalid QVariant when
    // none is stored. What comes back may be text: the caller checks it.
    virtual QVariant Value(const QString& key) const = 0;
    virtual void SetValue(const QString& key, const QVariant& value) = 0;
    // Forgets every stored value.
    virtual void Clear() = 0;
    // Writes what was set out to the storage; false when it could not.
    virtual bool Sync() = 0;
};

// Makes the store the application uses: the system's, unless tests put a
// factory in place.
std::unique_ptr<SettingsStore> CreateSettingsStore();
// The per-user settings file of this program, whatever factory is in place.
std::unique_ptr<SettingsStore> CreateSystemSettingsStore();
void SetSettingsStoreFactory(std::function<std::unique_ptr<SettingsStore>()> factory);
