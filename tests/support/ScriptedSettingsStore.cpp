/*
 * Reads and syncs go to the shared script; a missing key gives an invalid QVariant.
 */
#include "ScriptedSettingsStore.h"

QVariant ScriptedSettingsStore::Value(const QString& key) const {
    const auto found = script->values.find(key);
    return found == script->values.end() ? QVariant() : found->second;
}

bool ScriptedSettingsStore::Sync() {
    ++script->syncs;
    return true;
}
