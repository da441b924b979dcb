#include <csignal>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    // A reader of the output that goes away (`arrow 2>&1 | head`) must not end the game before
    // it has saved: the failed write is seen as an error on that stream instead.
    std::signal(SIGPIPE, SIG_IGN);
#if defined(__GLIBC__)
    // Pictures and their scaled copies come and go with screens, bands and camera sizes. The
    // allocator's default moves its mapping threshold up past the first large block freed, so
    // later pictures are carved from the heap and their memory stays with the process after
    // they go; a fixed threshold maps each one on its own and gives it back when it is freed.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    app::Options options;
    if (auto code = app::ParseOptions(argc, argv, options)) return *code;
    return app::Run(options, argv[0]);
}
