/*
 * A thread_local flag holds the mark. Each mark saves the old value and puts it back when
 * destroyed, so nested marks unwind in reverse order.
 */
#include "VexoKit/System/VexoMainThreadMark.h"

#include <cstdio>
#include <cstdlib>

namespace vexo {

namespace {

thread_local bool markedMainThread = false;

} // namespace

VexoMainThreadMark::VexoMainThreadMark(bool marked)
    : previous_(markedMainThread)
{
    markedMainThread = marked;
}

VexoMainThreadMark::~VexoMainThreadMark() { markedMainThread = previous_; }

bool isMarkedMainThread() { return markedMainThread; }

void failDiskAccessOnMainThread(const char* what)
{
    // The flush happens before abort so the message reaches stderr even though no normal shutdown
    // follows.
    std::fprintf(stderr, "VexoKit: %s touches the file system on the main thread; run it on a background lane\n",
                 what);
    std::fflush(stderr);
    std::abort();
}

} // namespace vexo
