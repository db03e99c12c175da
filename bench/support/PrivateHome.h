// A home of the benchmark's own: everything the program keeps for its user
// (settings, take files, caches) goes into a temporary folder that is removed
// when the benchmark ends. A benchmark then never reads or leaves the user's
// files, and a second run meets no unfinished take of the first.
#pragma once

#include <QTemporaryDir>

class PrivateHome {
public:
    // Points HOME, the XDG folders and QSettings at the temporary folder; the
    // programs a benchmark starts inherit it. Make it before anything reads
    // those places.
    PrivateHome();

private:
    QTemporaryDir folder;
};

// The whole main of a benchmark that needs no set-up of its own: its
// registered benchmarks, run in a private home.
int RunBenchmarksInPrivateHome(int argc, char** argv);
