// The program as the fuzz targets that need its windows run it: headless, on
// scripted sound devices, with every alert, progress box and question
// answered by script instead of shown, and with its settings and take files
// in folders of its own, so that a fuzz run never reaches the user's.
#pragma once

#include "MainObject.h"
#include "RecoveryQuestion.h"
#include "Require.h"
#include "Toolbox.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fuzzing {

// What an alert would have shown.
struct ShownAlert {
    AlertType type;
    QString error;
    QString explanation;
};

// Starts the headless application and puts the scripts in place; once per
// process, from LLVMFuzzerInitialize.
void StartApplication(int* argc, char*** argv);

// The alerts shown since the last call, which forgets them.
std::vector<ShownAlert> TakeAlerts();

// A folder of this process's own, for the files a target writes.
QString ScratchFolder();
// The state folder's first take file, which a start-up takes over.
QString FirstTakeFilePath();
// Points the settings at a folder no earlier start has read (the settings
// library keeps what it read of a file), and returns the settings file there.
QString FreshSettingsFile();

// Writes the bytes to path, or stops the run: a fuzz run that cannot write
// its inputs tests nothing.
void WriteFileOrDie(const QString& path, const uint8_t* data, std::size_t size);

// One run of the program, from its start (settings restored, an unfinished
// take offered) to its quit (settings stored).
class ProgramRun {
public:
    explicit ProgramRun(RecoveryAnswer recoveryAnswer = RecoveryAnswer::kRecover);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    MainObject& App() { return *mainObject; }
    // Whether start-up asked about an unfinished take.
    bool AskedToRecover() const { return askedToRecover; }

private:
    std::unique_ptr<MainObject> mainObject;
    bool askedToRecover = false;
};

}  // namespace fuzzing
