// Writes every page of a sound file as a labelled PNG picture, from the
// command line and with no display:
//   TarvolinLive --export-pages DIR [--size WxH] [--transform N] [--overlap V]
//                [--bandwidth 1|2|4] [--panel P] [--gain-steps K] [--colour]
//                [--levels gain|db] [--db-floor DB] [--db-range DB] [--colour-map NAME]
//                [--frequency-scale linear|log|mel|erb] [--band LOW HIGH]
//                [--selections TABLE] FILE
// The file is read as Open reads it. Each page is what the main window would
// show from that page's start with those settings: the spectrogram plotter the
// window uses draws it into an offscreen image of the window area's size, and
// the page exporter frames it, with the boxes of a selection table drawn over
// it when one is named. No window is ever created.
#pragma once

#include "BatchCommand.h"
#include "PageGeometry.h"
#include "ViewSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class GWorldWrapper;
class PageOverlay;
class QCommandLineParser;
class RamSoundBuffer;
class SoundAnalyzer;
class SpectrumPlotter;

class PageBatchExporter {
public:
    // What the command line asks for.
    struct Request {
        QString folder;
        QString file;
        int width = 900;
        int height = 512;
        int transformSize = 128;
        int overlap = 2;
        int bandwidth = 2;
        int panelSize = 128;
        int gainSteps = 0;  // factors of 4 from the starting gain
        bool colour = false;
        ViewSettings view;  // levels, colour map, frequency scale and band
        QString selections;  // a table file whose boxes are drawn; empty for none
    };
    // Told the pages written so far and the number of pages.
    using Progress = std::function<void(int64_t written, int64_t pages)>;
    // Reads the table file at a path for a sound of so many seconds into what
    // draws its boxes; nothing, with the reason in failure, when it cannot.
    using TableReader =
        std::function<std::unique_ptr<PageOverlay>(const QString& path, double soundSeconds, QString* failure)>;

    static constexpr int sUsageStatus = BatchCommand::sUsageStatus;
    static constexpr int sFailureStatus = 1;

    // Whether the command line asks for a batch export.
    static bool IsCall(int argc, char** argv);
    // The export options, so the program's help lists them.
    static void AddOptions(QCommandLineParser& parser);
    // --export-pages and the options it takes.
    static BatchCommand Command();
    // The request of a command line (the program's name first), or nothing
    // with the reason in failure.
    static std::optional<Request> ParseRequest(const QStringList& arguments, QString* failure);
    // The whole batch export of a command line; returns the exit status.
    // The selections' boxes are read by readTable, from the capability that
    // owns them.
    static int Run(int argc, char** argv, const TableReader& readTable);

    explicit PageBatchExporter(const Request& request);
    ~PageBatchExporter();
    PageBatchExporter(const PageBatchExporter&) = delete;
    PageBatchExporter& operator=(const PageBatchExporter&) = delete;

    // Makes the folder if need be and checks that pages can be written there.
    bool PrepareFolder(QString* failure);
    bool ReadFile(QString* failure);
    // The request's selection table, once the file is read.
    bool ReadSelections(const TableReader& readTable, QString* failure);
    // Enough pages to hold every whole transform of the take, at least one.
    int64_t GetPageCount() const;
    int64_t GetPageStart(int64_t page) const;  // the sample at place 0
    // Draws page into the offscreen image and returns that image.
    GWorldWrapper& DrawPage(int64_t page);
    QString PagePath(int64_t page) const;
    bool WritePages(const Progress& progress, QString* failure);

private:
    PageGeometry GetPageGeometry() const;

    Request request;
    std::unique_ptr<RamSoundBuffer> buffer;
    std::unique_ptr<SoundAnalyzer> analyzer;
    std::unique_ptr<SpectrumPlotter> plotter;
    std::unique_ptr<GWorldWrapper> image;
    std::unique_ptr<PageOverlay> boxes;
};
