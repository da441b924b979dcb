#include <csignal>

#include "app/Options.h"
#include "app/Runner.h"

int main(int argc, char** argv) {
    // A reader of the output that goes away (`arrow 2>&1 | head`) must not end the game before
    // it has saved: the failed write is seen as an error on that stream instead.
    std::signal(SIGPIPE, SIG_IGN);
    app::Options options;
    if (auto code = app::ParseOptions(argc, argv, options)) return *code;
    return app::Run(options, argv[0]);
}
