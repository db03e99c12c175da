// Exports the main window's page as a labelled PNG picture. The panels are
// copied pixel for pixel from the image they were drawn in; the frame around
// them adds a frequency axis in kHz left of each panel, a time axis in mm:ss
// under each panel with the panel's start and end, and a caption line with the
// take's name and the analysis settings. The batch export frames its pages
// the same way.
#pragma once

#include "Toolbox.h"
#include "ViewSettings.h"

#include <QImage>
#include <QString>

#include <cstdint>

class GWorldWrapper;
class MainWindow;
class SoundAnalyzer;
class SoundFileOpener;

class PageExporter {
public:
    // What the frame writes around the panels.
    struct Labels {
        QString name;  // the file's or the take's
        int transformSize = 0;
        int overlap = 2;
        int bandwidth = 0;
        int panelSize = 0;
        double gain = 0.0;
        bool colour = false;
        bool waveform = false;      // the waveform view has no frequency axis
        int64_t startSample = 0;    // the first sample of place 0
        int64_t panelRange = 0;     // samples one panel spans
        ViewSettings view;          // levels, colour map, frequency scale and band
    };

    static constexpr int sLeftMargin = 44;
    static constexpr int sRightMargin = 8;
    static constexpr int sCaptionHeight = 22;
    static constexpr int sTimeAxisHeight = 20;
    static constexpr int sMaxPictureSide = 32767;  // ports have 16-bit coordinates

    PageExporter() = default;
    PageExporter(const PageExporter&) = delete;
    PageExporter& operator=(const PageExporter&) = delete;

    void SetMainWindow(MainWindow* w) { mainWindow = w; }
    void SetSoundAnalyzer(SoundAnalyzer* a) { soundAnalyzer = a; }
    void SetSoundFileOpener(SoundFileOpener* o) { soundFileOpener = o; }

    // Asks for a file and saves the window's page there; a window without a
    // whole panel has no picture and is refused with a beep.
    void DoExportPictureCommand();

    // The labels of a page drawn with the analyzer's settings in an image of
    // the given width (pixels), from sample startSample on.
    static Labels LabelsFor(const SoundAnalyzer& analyzer, const QString& name, int64_t startSample, int width,
                            bool waveform);
    // The width and height of the picture that frames the whole panels of an
    // image of width × height pixels.
    static int PictureWidth(int width);
    static int PictureHeight(int height, int panelSize);
    // Where the top-left pixel of panel p lands in the picture.
    static Point PanelOrigin(int panel, int panelSize);
    // The framed picture of the image's whole panels; rows below the last
    // whole panel belong to no panel and are left out.
    static QImage FramePicture(GWorldWrapper& image, const Labels& labels);
    // Writes the picture as PNG to a file beside path and renames it over
    // path, so a failed write never damages an older file. Returns why it
    // failed, or an empty text.
    static QString WritePicture(const QImage& picture, const QString& path);

private:
    static void DrawCaption(const Labels& labels);
    static void DrawFrequencyAxis(Point origin, const Labels& labels);
    // The axis of a view other than the linear whole band: its scale's ticks.
    static void DrawScaleAxis(Point origin, const Labels& labels);
    static void DrawTimeAxis(Point origin, int width, int panel, const Labels& labels);
    static void ReportFailure(const QString& path, const QString& reason);

    MainWindow* mainWindow = nullptr;
    SoundAnalyzer* soundAnalyzer = nullptr;
    SoundFileOpener* soundFileOpener = nullptr;
};
