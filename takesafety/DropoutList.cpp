/*
 * Keeps the input's dropouts in step with the recording and reports those that fall inside a saved
 * stretch. The input hands over its whole list each time, and only the unseen tail is appended and
 * announced. Listeners are called after the list has changed, so they can read it from inside the
 * call. Saving leaves the list as it is and works on a copy whose positions count from the file's
 * first sample.
 */
#include "DropoutList.h"

#include "PageGeometry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace {

QString Seconds(int64_t samples) { return QString::number(double(samples) / PageGeometry::sSampleRate, 'f', 3); }

}  // namespace

// A listener must not be removed from inside a callback, since the loops that notify walk this
// same vector.
void DropoutList::RemoveListener(Listener* listener) {
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void DropoutList::Clear() {
    dropouts.clear();
    for (Listener* listener : listeners) listener->DropoutsCleared(*this);
}

// With 2 held and 5 found, entries 2 to 4 are appended and first is 2. A list that is no longer
// than the held one changes nothing, so a new take needs Clear first.
void DropoutList::Update(const std::vector<SoundInputDropout>& found) {
    if (found.size() <= dropouts.size()) return;
    const std::size_t first = dropouts.size();
    dropouts.insert(dropouts.end(), found.begin() + std::ptrdiff_t(first), found.end());
    for (Listener* listener : listeners) listener->DropoutsAdded(*this, first);
}

bool DropoutList::AnyIn(int64_t first, int64_t end) const {
    return std::any_of(dropouts.begin(), dropouts.end(),
                       [&](const SoundInputDropout& d) { return d.position >= first && d.position < end; });
}

// Only the last suffix goes: "a.b.aiff" gives "a.b.dropouts.txt".
QString DropoutList::ListPath(const QString& soundPath) {
    const QFileInfo info(soundPath);
    return info.dir().filePath(info.completeBaseName() + ".dropouts.txt");
}

// A dropout at the file's first sample lies outside it, as does one after
// its last.
void DropoutList::ListForSave(const QString& path, int64_t first, int64_t count) const {
    if (path.isEmpty()) return;
    std::vector<SoundInputDropout> inside;
    for (const SoundInputDropout& d : dropouts) {
        // With first 1000 and count 500, a dropout at 1200 is listed at 200, while those at 1000
        // and 1500 are left out.
        if (d.position > first && d.position < first + count) inside.push_back({d.position - first, d.length});
    }
    const QString listPath = ListPath(path);
    if (inside.empty()) {
        QFile::remove(listPath);
        return;
    }
    QFile file(listPath);
    QStringList places;
    for (const SoundInputDropout& d : inside) {
        places << QString("at %1 s for %2 s").arg(Seconds(d.position), Seconds(d.length));
    }
    QString line = QString("TarvolinLive: %1 lacks input in %2 place%3: %4")
                       .arg(QFileInfo(path).fileName())
                       .arg(inside.size())
                       .arg(inside.size() == 1 ? "" : "s", places.join(", "));
    // A list that cannot be written only changes the end of the line; the places still reach the
    // error output.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        QTextStream out(&file);
        out << "# input lost while recording: time from the start of the file (s), length (s)\n";
        for (const SoundInputDropout& d : inside) out << Seconds(d.position) << '\t' << Seconds(d.length) << '\n';
        line += "; listed in " + QFileInfo(listPath).fileName();
    } else {
        line += "; the list could not be written: " + file.errorString();
    }
    std::fprintf(stderr, "%s\n", qPrintable(line));
}
