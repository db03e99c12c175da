// The whole application headless, with a spare spectrogram plotter wired to
// its analyzer and buffer, for drawing reference columns to compare with.
#pragma once

#include "AppHarness.h"
#include "GWorldWrapper.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SpectrumPlotter.h"

#include <gtest/gtest.h>

class SpectrogramFixture : public ::testing::Test {
protected:
    SpectrogramFixture() {
        plotter.SetSoundAnalyzer(&Analyzer());
        plotter.SetRamSoundBuffer(&Buffer());
    }

    MainWindow& Main() { return *harness.App().GetMainWindow(); }
    SoundAnalyzer& Analyzer() { return *harness.App().GetSoundAnalyzer(); }
    RamSoundBuffer& Buffer() { return *harness.App().GetRamSoundBuffer(); }
    QImage MainImage() { return ImagePixels(Main().GetGWorld()); }
    QImage MainWindowContent() { return WindowPixels(Main().GetMainWindow()); }
    // The column the transform starting at sample s gets under the current
    // settings, drawn on its own.
    QImage ColumnOf(int s) {
        const int panelSize = Analyzer().GetPanelSize();
        GWorldWrapper column(32, MakeRect(0, 0, panelSize, 1), -1);
        column.StartUsingGWorld();
        plotter.RedrawOneTransform(Buffer().GetStart() + s, Analyzer().GetTransformSize(), Analyzer().GetBandwidth(),
                                   0, 0, panelSize);
        column.FinishUsingGWorld();
        return ImagePixels(&column);
    }

    AppHarness harness;
    SpectrumPlotter plotter;
};
