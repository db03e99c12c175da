// Writes the recording as an uncompressed mono 16-bit AIFF file at 44.1 or
// 22.05 kHz, and holds the choice between the two rates. The save dialog also
// offers WAV and FLAC, which SoundFileWriter writes with the same samples; the
// handler holds the format last chosen, so the next dialog starts with it. A
// save that fails leaves any older file of the name as it was and says why in
// an alert.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class AIFFfileHandler {
public:
    enum SaveFormat { kSaveAIFF, kSaveWAV, kSaveFLAC };
    // The rate a save writes: every sample, or every other one.
    enum SaveRate { kSaveAt44100Hz, kSaveAt22050Hz };

    AIFFfileHandler() = default;

    void ChangeSaveRate() { saveRate = saveRate == kSaveAt44100Hz ? kSaveAt22050Hz : kSaveAt44100Hz; }
    bool GetSaveRate() const { return saveRate == kSaveAt22050Hz; }  // true: 22.05 kHz
    SaveFormat GetSaveFormat() const { return saveFormat; }
    // The format's name as the user reads it: "AIFF", "WAV" or "FLAC".
    static const char* FormatName(SaveFormat format);
    void SetSaveFormat(SaveFormat format);
    // Told whenever the format changes, by the dialog or by SetSaveFormat.
    void SetSaveFormatListener(std::function<void()> listener) { formatListener = std::move(listener); }
    static bool systemUsesBigEndian();
    // Asks for a file and writes numFrames samples from data into it, in the
    // format the file's extension names or else the dialog's filter; true
    // when the whole file was written. caption titles the dialog.
    bool WriteAIFFfile(const char* data, int32_t numFrames, int32_t numChannels, int32_t sampleSize,
                       uint32_t sampleRate, const QString& caption = "Save Take");
    // The file the last save wrote whole; empty when it was cancelled or failed.
    QString GetSavedPath() const { return savedPath; }

private:
    SaveFormat ChooseFormat(const QString& path, const QString& filter) const;

    SaveRate saveRate = kSaveAt44100Hz;
    SaveFormat saveFormat = kSaveAIFF;
    std::function<void()> formatListener;
    QString savedPath;
};
