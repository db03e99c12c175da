/*
 * Changes the analysis settings one step at a time and cuts the growing recording into transforms
 * for the live picture. A step that takes effect stores the new value first and then has the main
 * window redraw its page. GetPageGeometry builds a fresh geometry from the current settings, and
 * ProcessNewData takes its spacing from it. The collaborating objects are used without null
 * checks, so they must be set before any step or live drawing.
 */
#include "SoundAnalyzer.h"

#include "DataWindow.h"
#include "MainWindow.h"
#include "MainWindowSelection.h"
#include "RamSoundBuffer.h"

#include <algorithm>

PageGeometry SoundAnalyzer::GetPageGeometry(Rect page) const {
    PageGeometry geometry(page, panelSize, transformSize, bandwidth, overlap);
    const Band band = BandShown(view, GetTopFrequency());
    geometry.SetFrequencyAxis(view.scale, band.low, band.high);
    return geometry;
}

// In the decibel mapping the gain steps move the floor instead: a higher gain
// shows quieter sound, so the floor goes down.
void SoundAnalyzer::IncreaseGain() {
    if (view.levels == LevelMapping::Decibels) {
        StepFloor(-ViewSettings::sFloorStep);
        return;
    }
    // The limit is tested before the step, so the last step may pass it: from 1/16384 the gain
    // climbs to 65536, still below 100000, and once more to 262144, where it stays.
    if (spectrumGain >= sMaxGain) return;
    spectrumGain *= 4.0;
    mainWindow->RedrawShownPage();
}

void SoundAnalyzer::DecreaseGain() {
    if (view.levels == LevelMapping::Decibels) {
        StepFloor(ViewSettings::sFloorStep);
        return;
    }
    if (spectrumGain <= sMinGain) return;
    spectrumGain /= 4.0;
    mainWindow->RedrawShownPage();
}

void SoundAnalyzer::StepFloor(double step) {
    const double floor = std::clamp(view.floor + step, ViewSettings::sLowestFloor, ViewSettings::sHighestFloor);
    // At either end the clamp gives back the old floor, so nothing is redrawn and the listener is
    // not called.
    if (floor == view.floor) return;
    view.floor = floor;
    mainWindow->RedrawShownPage();
    if (viewListener) viewListener();
}

void SoundAnalyzer::SetView(const ViewSettings& v) {
    view = v;
    if (viewListener) viewListener();
}

void SoundAnalyzer::IncreaseTransformSize() {
    // Cleared ahead of the limit test, so even a refused step drops the selection.
    mainWindowSelection->SetNoSelection();
    if (transformSize >= sMaxNumSamplesPerPlot) return;
    transformSize *= 2;
    dataWindow->WriteTransformSize();
    mainWindow->RedrawShownPage();
}

void SoundAnalyzer::DecreaseTransformSize() {
    mainWindowSelection->SetNoSelection();
    if (transformSize <= sMinNumSamplesPerPlot) return;
    transformSize /= 2;
    dataWindow->WriteTransformSize();
    mainWindow->RedrawShownPage();
}

void SoundAnalyzer::SetOverlap(int theOverlap) {
    mainWindowSelection->SetNoSelection();
    if (!IsOverlap(theOverlap) || theOverlap == overlap) return;
    overlap = theOverlap;
    dataWindow->WriteOverlap();
    mainWindow->RedrawShownPage();
    if (overlapListener) overlapListener();
}

void SoundAnalyzer::IncreasePanelSize() {
    if (panelSize >= sMaxPanelSize) return;
    panelSize *= 2;
    // The selection is kept and scaled with the panel, before the redraw.
    mainWindowSelection->DoubleSelectionVertically();
    mainWindow->RedrawShownPage();
}

void SoundAnalyzer::DecreasePanelSize() {
    if (panelSize <= sMinPanelSize) return;
    panelSize /= 2;
    mainWindowSelection->HalveSelectionVertically();
    mainWindow->RedrawShownPage();
}

void SoundAnalyzer::ColorSpectrum() {
    colorSpectrum = !colorSpectrum;
    if (view.map != ColourMap::kGrey && view.map != ColourMap::kFourColour) view.map = ColourMap::kGrey;
    mainWindow->RedrawShownPage();
    if (viewListener) viewListener();
}

void SoundAnalyzer::IncreaseBandwidth() {
    mainWindowSelection->SetNoSelection();
    // bandwidth is a divisor of 22050 Hz, so halving it widens the band: from 2 to 1 the top rises
    // from 11025 to 22050 Hz.
    if (bandwidth > 1) {
        bandwidth /= 2;
        mainWindow->RedrawShownPage();
    }
    if (bandwidth < 1) bandwidth = 1;
    dataWindow->WriteBandwidth();
}

void SoundAnalyzer::DecreaseBandwidth() {
    mainWindowSelection->SetNoSelection();
    if (bandwidth < 4) {
        bandwidth *= 2;
        mainWindow->RedrawShownPage();
    }
    if (bandwidth > 4) bandwidth = 4;
    dataWindow->WriteBandwidth();
}

// The view and the colour flag stay as they are, and the overlap listener is called even if the
// overlap was already the default.
void SoundAnalyzer::RestoreDefaultSettings() {
    bandwidth = sDefaultBandwidth;
    panelSize = sDefaultPanelSize;
    spectrumGain = sDefaultGain;
    transformSize = sDefaultTransformSize;
    overlap = sDefaultOverlap;
    if (overlapListener) overlapListener();
}

void SoundAnalyzer::SetSettings(int theTransformSize, int theOverlap, int theBandwidth, int thePanelSize,
                                double gain, bool colour) {
    transformSize = theTransformSize;
    overlap = theOverlap;
    bandwidth = theBandwidth;
    panelSize = thePanelSize;
    spectrumGain = gain;
    colorSpectrum = colour;
}

// Every transform is placed at the same sample index a whole-window redraw
// gives it, however the chunks happen to be cut, so the live picture and a
// redraw of it agree column for column.
void SoundAnalyzer::ProcessNewData() {
    const int recorded = ramSoundBuffer->GetBufferNumRecordedShorts();
    const PageGeometry page = GetPageGeometry(MakeRect(0, 0, 0, 0));
    // Samples too few for a whole transform wait: nextTransformIndex keeps its place between
    // calls, so the next chunk completes them.
    while (nextTransformIndex + page.Reach() <= recorded) {
        mainWindow->RedrawOneTransform(nextTransformIndex, true);
        nextTransformIndex += int(page.Hop());
    }
    ramSoundBuffer->SetNewDataFalse();
}
