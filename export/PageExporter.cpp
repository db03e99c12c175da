#include "PageExporter.h"

#include "GWorldWrapper.h"
#include "MainWindow.h"
#include "RamSoundBuffer.h"
#include "SoundAnalyzer.h"
#include "SoundFileOpener.h"
#include "WindowBufferPosition.h"

#include "FrequencyTicks.h"
#include "MusicalNotes.h"

#include <QImageWriter>
#include <QSaveFile>
#include <cmath>
#include <cstdio>

namespace {

constexpr short kTextSize = 10;
constexpr short kCaptionTextSize = 11;
constexpr int kMinLabelSpacing = 14;  // pixels between frequency labels, so that none touch
constexpr int kLabelGap = 7;          // from the end of a label to the panel's edge
// Qt's PNG quality 80 is zlib's fastest level: compression takes most of a
// batch export's time, and the stronger levels save only a fifth of the bytes.
constexpr int kPngQuality = 80;

// A take that was never opened from a file has no name of its own.
const char* const kRecordedTakeName = "Recorded take";

QString MinutesSeconds(int64_t sample) {
    const int64_t seconds = sample / RamSoundBuffer::sSampleRate;
    return QString("%1:%2").arg(seconds / 60, 2, 10, QChar('0')).arg(seconds % 60, 2, 10, QChar('0'));
}

// Gains move in factors of 4 from a power of two, so they read best as one.
QString GainText(double gain) {
    const double exponent = std::log2(gain);
    if (exponent == std::round(exponent)) return QString("2^%1").arg(int(exponent));
    return QString::number(gain, 'g', 3);
}

// The smallest label step, in kHz, that keeps the labels of a panel apart.
int LabelStepKHz(int panelSize, double topHz) {
    for (int step : {1, 2, 5, 10}) {
        if (panelSize * step * 1000.0 / topHz >= kMinLabelSpacing) return step;
    }
    return 20;
}

// What the caption says of the view beyond the classic one: the levels in
// decibels, and the scale with its band.
QString ViewText(const PageExporter::Labels& labels) {
    const ViewSettings& view = labels.view;
    const double top = 22050.0 / labels.bandwidth;
    QString text;
    if (view.levels == LevelMapping::Decibels) {
        text += QString("   %1 to %2 dBFS").arg(view.floor).arg(view.floor + view.range);
    }
    if (!ShowsWholeBandLinearly(view, top)) {
        const Band band = BandShown(view, top);
        text += QString("   %1 %2 to %3")
                    .arg(QString::fromUtf8(NameOf(view.scale).data(), qsizetype(NameOf(view.scale).size())),
                         QString::fromStdString(FrequencyLabel(band.low)),
                         QString::fromStdString(FrequencyLabel(band.high)));
    }
    return text;
}

void DrawRightAligned(const QString& text, int right, int baseline) {
    MoveTo(SInt16(right - UnicodeTextWidth(text)), SInt16(baseline));
    DrawUnicodeText(text);
}

}  // namespace

PageExporter::Labels PageExporter::LabelsFor(const SoundAnalyzer& analyzer, const QString& name,
                                             int64_t startSample, int width, bool waveform) {
    Labels labels;
    labels.name = name;
    labels.transformSize = analyzer.GetTransformSize();
    labels.overlap = analyzer.GetTransformOverlapScaler();
    labels.bandwidth = analyzer.GetBandwidth();
    labels.panelSize = analyzer.GetPanelSize();
    labels.gain = analyzer.GetSpectrumGain();
    labels.colour = analyzer.GetColorSpectrum();
    labels.waveform = waveform;
    labels.startSample = startSample;
    labels.panelRange = analyzer.GetPageGeometry(MakeRect(0, 0, 0, width)).PanelSamples();
    labels.view = analyzer.GetView();
    return labels;
}

int PageExporter::PictureWidth(int width) { return sLeftMargin + width + sRightMargin; }

int PageExporter::PictureHeight(int height, int panelSize) {
    return sCaptionHeight + (height / panelSize) * (panelSize + sTimeAxisHeight);
}

Point PageExporter::PanelOrigin(int panel, int panelSize) {
    return Point{SInt16(sCaptionHeight + panel * (panelSize + sTimeAxisHeight)), SInt16(sLeftMargin)};
}

QImage PageExporter::FramePicture(GWorldWrapper& image, const Labels& labels) {
    const Rect bounds = image.GetDim();
    const int width = bounds.right, panelSize = labels.panelSize;
    const int panels = bounds.bottom / panelSize;
    GWorldWrapper frame(32, MakeRect(0, 0, PictureHeight(bounds.bottom, panelSize), PictureWidth(width)), -1);
    frame.StartUsingGWorld();
    ForeColor(blackColor);
    DrawCaption(labels);
    for (int p = 0; p < panels; ++p) {
        const Point origin = PanelOrigin(p, panelSize);
        const Rect src = MakeRect(p * panelSize, 0, (p + 1) * panelSize, width);
        const Rect dst = MakeRect(origin.v, origin.h, origin.v + panelSize, origin.h + width);
        image.CopyWorldBits(src, dst, frame.GetSrcPixMap());
        if (!labels.waveform) DrawFrequencyAxis(origin, labels);
        DrawTimeAxis(origin, width, p, labels);
    }
    frame.FinishUsingGWorld();
    return PortToImage(*frame.GetSrcPixMap(), frame.GetDim());
}

void PageExporter::DrawCaption(const Labels& labels) {
    const ColourMap map = MapShown(labels.view, labels.colour);
    const QString view = labels.waveform                                                     ? QString("waveform")
                         : map == ColourMap::kGrey                                           ? QString("grey")
                         : map == ColourMap::kFourColour                                     ? QString("colour")
                                                                                             : QString::fromUtf8(NameOf(map).data(), qsizetype(NameOf(map).size()));
    const bool decibels = !labels.waveform && labels.view.levels == LevelMapping::Decibels;
    const double deltaF = double(RamSoundBuffer::sSampleRate) / (labels.bandwidth * labels.transformSize);
    const double deltaT = 1000.0 * labels.transformSize * labels.bandwidth / RamSoundBuffer::sSampleRate;
    // The overlap is named when it is not the usual half, so that pages at
    // the usual settings keep the caption they always had.
    const QString overlap =
        labels.overlap == SoundAnalyzer::sDefaultOverlap ? QString() : QString("   overlap %1").arg(labels.overlap);
    // The name is not put through arg(): a "%1" in a file name must stay as it is.
    // In decibels the levels replace the gain, and a colour map names itself.
    const QString levels = decibels ? QString() : QString("   gain %1").arg(GainText(labels.gain));
    const QString caption = labels.name + QString("   transform %1%2   bandwidth %3 Hz%4   %5   Δf %6 Hz   Δt %7 ms")
                                              .arg(labels.transformSize)
                                .arg(overlap)
                                .arg(22050 / labels.bandwidth)
                                .arg(levels, view)
                                .arg(deltaF, 0, 'f', 1)
                                .arg(deltaT, 0, 'f', 1) +
                            (labels.waveform ? QString() : ViewText(labels));
    TextSize(kCaptionTextSize);
    MoveTo(6, SInt16(sCaptionHeight - 7));
    DrawUnicodeText(caption);
}

// Frequency rises from the panel's bottom row (0 Hz) to its top, just below
// 22050 / bandwidth Hz, as the spectrogram plotter lays the bins out. A label
// too near the panel's top would run into the axis above, so it is left out.
void PageExporter::DrawFrequencyAxis(Point origin, const Labels& labels) {
    if (!ShowsWholeBandLinearly(labels.view, 22050.0 / labels.bandwidth)) {
        DrawScaleAxis(origin, labels);
        return;
    }
    const int panelSize = labels.panelSize;
    const int bottom = origin.v + panelSize - 1;
    const int axis = origin.h - 2;
    const double topHz = 22050.0 / labels.bandwidth;
    const int step = LabelStepKHz(panelSize, topHz);
    TextSize(kTextSize);
    MoveTo(SInt16(axis), origin.v);
    LineTo(SInt16(axis), SInt16(bottom));
    for (int kHz = 0; kHz * 1000.0 < topHz; kHz += step) {
        const int y = bottom - int(std::lround(kHz * 1000.0 / topHz * panelSize));
        if (y < origin.v + 4) break;
        MoveTo(SInt16(axis - 3), SInt16(y));
        LineTo(SInt16(axis), SInt16(y));
        DrawRightAligned(QString::number(kHz), origin.h - kLabelGap, y + 4);
    }
    DrawRightAligned("kHz", origin.h - kLabelGap, bottom + sTimeAxisHeight - 4);
}

// Ticks at round frequencies (or at notes, on a log scale named by notes),
// each labelled in Hz or kHz; those too near the panel's top are left out.
void PageExporter::DrawScaleAxis(Point origin, const Labels& labels) {
    const int panelSize = labels.panelSize;
    const int bottom = origin.v + panelSize - 1;
    const int axis = origin.h - 2;
    const ViewSettings& view = labels.view;
    const Band band = BandShown(view, 22050.0 / labels.bandwidth);
    const std::vector<Tick> ticks = view.noteNames && view.scale == FrequencyScale::Log
                                        ? NoteTicks(band.low, band.high, panelSize, kMinLabelSpacing, view.a4)
                                        : FrequencyTicks(view.scale, band.low, band.high, panelSize, kMinLabelSpacing);
    TextSize(kTextSize - 2);
    MoveTo(SInt16(axis), origin.v);
    LineTo(SInt16(axis), SInt16(bottom));
    for (const Tick& tick : ticks) {
        const int y = bottom - int(std::lround(tick.position));
        if (y < origin.v + 4) continue;
        MoveTo(SInt16(axis - 3), SInt16(y));
        LineTo(SInt16(axis), SInt16(y));
        DrawRightAligned(QString::fromStdString(tick.label), origin.h - kLabelGap + 2, y + 3);
    }
}

// The panel's start at its left edge and its end at its right edge; a panel
// too narrow for both texts shows the start alone.
void PageExporter::DrawTimeAxis(Point origin, int width, int panel, const Labels& labels) {
    const int y = origin.v + labels.panelSize + 1;
    const int right = origin.h + width - 1;
    const int baseline = y + sTimeAxisHeight - 5;
    const int64_t start = labels.startSample + panel * labels.panelRange;
    TextSize(kTextSize);
    MoveTo(origin.h, SInt16(y));
    LineTo(SInt16(right), SInt16(y));
    MoveTo(origin.h, SInt16(y));
    Line(0, 3);
    MoveTo(SInt16(right), SInt16(y));
    Line(0, 3);
    const QString startText = MinutesSeconds(start), endText = MinutesSeconds(start + labels.panelRange);
    MoveTo(origin.h, SInt16(baseline));
    DrawUnicodeText(startText);
    if (UnicodeTextWidth(startText) + UnicodeTextWidth(endText) + 6 <= width) {
        DrawRightAligned(endText, right + 1, baseline);
    }
}

// A picture without colour (grey, or the waveform) is written as grey: the
// same pixels in a third of the bytes to compress.
QString PageExporter::WritePicture(const QImage& picture, const QString& path) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return out.errorString();
    QImageWriter writer(&out, "png");
    writer.setQuality(kPngQuality);
    if (!writer.write(picture.allGray() ? picture.convertToFormat(QImage::Format_Grayscale8) : picture)) {
        return out.error() != QFileDevice::NoError ? out.errorString() : writer.errorString();
    }
    if (!out.commit()) return out.errorString();
    return {};
}

void PageExporter::DoExportPictureCommand() {
    if (mainWindow->GetNumberOfPanels() == 0) {
        SysBeep(1);
        return;
    }
    const std::optional<QString> path = AskSaveFileName("Export Picture", "PNG picture (*.png)");
    if (!path) return;
    GWorldWrapper& image = *mainWindow->GetGWorld();
    const QString fileName = soundFileOpener->GetFileName();
    const Labels labels =
        LabelsFor(*soundAnalyzer, fileName.isEmpty() ? QString(kRecordedTakeName) : fileName,
                  mainWindow->GetWindowBufferPosition()->GetWindowPositionInBuffer(), image.GetDim().right,
                  mainWindow->GetPlotType() == MainWindow::kWaveForm);
    const QString failure = WritePicture(FramePicture(image, labels), *path);
    if (!failure.isEmpty()) ReportFailure(*path, failure);
}

// As a failed save: the user would not see the error output.
void PageExporter::ReportFailure(const QString& path, const QString& reason) {
    std::fprintf(stderr, "TarvolinLive: could not export \"%s\": %s\n", qPrintable(path), qPrintable(reason));
    SysBeep(1);
    StandardAlert(kAlertStopAlert, QString("The picture could not be saved as \"%1\".").arg(path),
                  reason + ". Any older file of that name is unchanged.", nullptr);
}
