#ifndef MAINWINDOWAPPLICATION_H
#define MAINWINDOWAPPLICATION_H

#include <functional>

class MainWindow;

// The life of the program around its window: the application and its names, the window shown
// until the window system closes it, and an end in bounded time.
namespace MainWindowApplication {

// Runs the program and ends the process with the event loop's exit code. shown, when given, is
// called once the window is shown, before the event loop starts.
[[noreturn]] void run(int &argc, char **argv, const std::function<void(MainWindow &)> &shown = {});

// Ends the process once the window is gone and its settings are written. Library threads a
// failed command left behind (OpenBLAS's server threads caught in its allocator, a job of the
// thread pool that never returns) would hold the ordinary exit, which waits for them, forever;
// nothing is left for it to do that the program needs.
[[noreturn]] void endProcess(int exitCode);

} // namespace MainWindowApplication

#endif // MAINWINDOWAPPLICATION_H
