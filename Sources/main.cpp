#include "MainObject.h"
#include "SoundInputHelper.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Each take's sound is read by this program started again as a helper.
    if (IsSoundInputHelperCall(argc, argv)) return RunSoundInputHelper(argc, argv);
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "TarvolinLive needs a graphical display: none was found (DISPLAY and WAYLAND_DISPLAY are not set).\n");
        return 1;
    }
    ToolboxApplication application(argc, argv);
    const QStringList missing = MainObject::MissingInterfaceEntries();
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "TarvolinLive cannot start: the interface file \"main\" has no entry %s.\n",
                     qPrintable("\"" + missing.join("\", \"") + "\""));
        return 1;
    }
    // Start-up that fails must not look like a clean run.
    try {
        MoreMasterPointers(1000);
        MainObject* mainObject = new MainObject();
        mainObject->Run();
        delete mainObject;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "TarvolinLive stopped: %s\n", failure.what());
        return 1;
    }
    return 0;
}
