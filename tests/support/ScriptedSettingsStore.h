// A settings store for tests: keeps its values in a map that outlives the
// store, so one run's values can be read by the next run of the application
// and by the test itself.
#pragma once

#include "SettingsStore.h"

#include <map>

struct SettingsScript {
    std::map<QString, QVariant> values;
    int syncs = 0;
};

class ScriptedSettingsStore : public SettingsStore {
public:
    explicit ScriptedSettingsStore(std::shared_ptr<SettingsScript> script) : script(std::move(script)) {}

    QVariant Value(const QString& key) const override;
    void SetValue(const QString& key, const QVariant& value) override { script->values[key] = value; }
    void Clear() override { script->values.clear(); }
    bool Sync() override;

private:
    std::shared_ptr<SettingsScript> script;
};
