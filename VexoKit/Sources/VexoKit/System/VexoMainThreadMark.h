// Which thread is the program's main thread, so work that reads or writes the file system can refuse to
// run there: a hung network mount or a huge folder must never freeze the window. The main executor marks
// its thread; the file-system entry points of the kit and the engines check the mark in debug builds.
#pragma once

namespace vexo {

// Marks the calling thread as the main thread (or, with `marked` false, as not the main thread) while it
// lives, then restores what was there. Marks nest; each belongs to the thread that made it.
class VexoMainThreadMark {
public:
    explicit VexoMainThreadMark(bool marked = true);
    ~VexoMainThreadMark();
    VexoMainThreadMark(const VexoMainThreadMark&) = delete;
    VexoMainThreadMark& operator=(const VexoMainThreadMark&) = delete;

private:
    bool previous_;
};

// Whether the calling thread carries the main thread's mark.
bool isMarkedMainThread();

// Ends the program with a message naming `what`, which touched the file system on the main thread.
[[noreturn]] void failDiskAccessOnMainThread(const char* what);

// Called first by every entry point that touches the file system; costs nothing in release builds.
inline void assertNotOnMainThread([[maybe_unused]] const char* what)
{
#ifndef NDEBUG
    if (isMarkedMainThread()) {
        failDiskAccessOnMainThread(what);
    }
#endif
}

} // namespace vexo
