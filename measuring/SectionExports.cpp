// Asks for the file, writes it through a file renamed over the target, and
// tells any failure.
#include "SectionExports.h"

#include "GWorldWrapper.h"
#include "PageExporter.h"
#include "SelectionTable.h"
#include "Toolbox.h"

#include <cstdio>

namespace {

constexpr int kCaptionLineHeight = 15;
constexpr short kCaptionTextSize = 11;

// The message says that an older file is unchanged, so a writer given to Export must leave the
// target alone until its own writing has succeeded.
void ReportFailure(const QString& path, const QString& reason) {
    std::fprintf(stderr, "TarvolinLive: could not export \"%s\": %s\n", qPrintable(path), qPrintable(reason));
    SysBeep(1);
    StandardAlert(kAlertStopAlert, QString("The section could not be exported to \"%1\".").arg(path),
                  reason + ". Any older file of that name is unchanged.", nullptr);
}

// Writes through write(path); reports and returns false when it failed.
bool Export(const std::optional<QString>& path, const std::function<QString(const QString&)>& write) {
    if (!path) return true;
    // The writer returns an empty string for success and otherwise the reason, without a full
    // stop, as ReportFailure adds one.
    const QString failure = write(*path);
    if (failure.isEmpty()) return true;
    ReportFailure(*path, failure);
    return false;
}

}  // namespace

// The height given is the plot's alone; the caption is added above it. Two status lines make four
// caption lines, 4 × 15 + 6 = 66 pixels, so a plot 300 high gives a picture 366 high.
QImage AnalysisPicture(const AnalysisContent& content, const QString& source, int width, int height) {
    std::vector<QString> caption = {content.title + "   " + source};
    caption.insert(caption.end(), content.status.begin(), content.status.end());
    caption.push_back("Level: " + content.plot.levelUnit);
    const int captionHeight = int(caption.size()) * kCaptionLineHeight + 6;
    GWorldWrapper frame(32, MakeRect(0, 0, captionHeight + height, width), -1);
    frame.StartUsingGWorld();
    const Rect bounds = frame.GetDim();
    // Clears the frame before drawing, as text and plot do not cover every pixel.
    EraseRect(&bounds);
    ForeColor(blackColor);
    TextSize(kCaptionTextSize);
    // Text is placed by its baseline: four lines stand at 15, 30, 45 and 60, and the 6 spare
    // pixels keep the last line's descenders clear of the plot.
    int baseline = kCaptionLineHeight;
    for (const QString& line : caption) {
        MoveTo(6, SInt16(baseline));
        DrawUnicodeText(line);
        baseline += kCaptionLineHeight;
    }
    DrawPlot(content.plot, MakeRect(captionHeight, 0, captionHeight + height, width));
    frame.FinishUsingGWorld();
    return PortToImage(*frame.GetSrcPixMap(), frame.GetDim());
}

bool ExportPicture(const QImage& picture, const QString& caption) {
    // Export calls the writer before it returns, so capturing the picture by reference is enough.
    return Export(AskSaveFileName(caption, "PNG picture (*.png)"),
                  [&](const QString& path) { return PageExporter::WritePicture(picture, path); });
}

bool ExportText(const std::string& text, const QString& caption) {
    return Export(AskSaveFileName(caption, "Tab-separated text (*.txt)"),
                  [&](const QString& path) { return WriteTextFile(text, path); });
}

bool ExportTableRow(const std::function<QString(const QString&)>& append) {
    return Export(AskAppendFileName("Add to Selection Table", "Selection table (*.txt)"), append);
}
