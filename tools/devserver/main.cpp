// devserver: the operator's servers on 127.0.0.1 (see DevServer.h). Prints its address on
// start; SIGUSR1 bumps the self-ads catalogue's version; SIGINT or SIGTERM stops it.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <pthread.h>
#include <unistd.h>

#include "tools/devserver/DevServer.h"

int main(int argc, char** argv) {
    // The values set here are the defaults. CLI11 writes to a bound variable when its option is
    // given, so they have to be in place before the command line is parsed.
    devserver::Config config;
    config.pictures = ARROW_DEVSERVER_PICTURES;
    config.store = std::filesystem::temp_directory_path() / "arrow-devserver-uploads";
    std::string settings, eea = "false";
    CLI::App cli{"devserver: the operator's servers for arrow, on 127.0.0.1 only"};
    cli.add_option("--port", config.port, "Port to listen on (default: one the system picks)");
    cli.add_option("--eea", eea, "Answer of the EEA status endpoint: true or false")
        ->check(CLI::IsMember({"true", "false"}));
    cli.add_option("--fault", config.fault, "Fault mode of the answers")
        ->check(
            CLI::IsMember({"refuse", "404", "500", "slow", "truncated", "garbage", "oversized"}));
    cli.add_option("--fault-path", config.faultPath,
                   "Only paths beginning with this take the fault (default: every path)");
    cli.add_option("--slow-seconds", config.slowSeconds, "Delay of the slow fault (default 40)");
    cli.add_option("--oversize-mib", config.oversizeMiB, "Body size of the oversized fault (16)");
    cli.add_flag("--rc-string", config.rcAsString,
                 "Send the WL reply's \"rc\" as the string \"0\"");
    bool noFull = false;
    cli.add_flag("--no-wl-full", noFull, "Leave the full-screen promotion out of the WL catalogue");
    cli.add_option("--wl-version", config.wlVersion, "Version (id) of the WL catalogue (3)");
    cli.add_option("--selfads-version", config.selfAdsVersion,
                   "First version of the self-ads catalogue (2)");
    cli.add_option("--sign", config.sign,
                   "Signature value in the WL catalogue (default: random each run)");
    cli.add_option("--pictures", config.pictures, "Folder of the pictures served");
    cli.add_option("--store", config.store, "Folder for the analytics uploads received");
    cli.add_option("--site", config.site,
                   "Serve this folder at / too (the browser build: build-web/site)")
        ->check(CLI::ExistingDirectory);
    cli.add_option("--cors-origin", config.corsOrigins,
                   "An origin whose pages may read the answers, besides the loopback ones "
                   "(repeatable)");
    cli.add_option(
        "--settings", settings,
        "Write a settings.json for the game (its data folder) that points at this server");
    // On a bad option or --help this macro returns from main, so no signal is blocked and no port
    // is taken yet.
    CLI11_PARSE(cli, argc, argv);
    config.eea = eea == "true";
    config.wlFull = !noFull;

    // Signals go to one waiting thread; the server's threads never see them.
    sigset_t signals;
    // The mask is set before the server is constructed because a new thread inherits the mask of
    // the thread that creates it. A thread started earlier could take SIGINT with its default
    // action and end the process without Stop().
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // With SIGPIPE ignored, writing to a connection the client has closed returns an error instead
    // of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    devserver::DevServer server(config);
    // Binding comes before the settings file and the printed address because, without --port, the
    // port is not known until the system has picked one.
    if (!server.Bind()) {
        std::fprintf(stderr, "devserver: cannot listen on 127.0.0.1:%d\n", config.port);
        return 1;
    }
    if (!settings.empty()) {
        std::filesystem::path file(settings);
        // A bare file name such as settings.json has no parent path, so there is no folder to
        // create.
        if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // written out before the address is printed.
        std::ofstream(file) << server.GameSettings().dump(2) << "\n";
    }
    std::printf("devserver: listening on %s%s\n", server.base().c_str(),
                config.fault.empty() ? "" : (" (fault " + config.fault + ")").c_str());
    // Output to a pipe is buffered in blocks; without the flush, a script waiting for the address
    // would not see it while the server runs.
    std::fflush(stdout);

    // The thread uses signals and server by reference, so it must be joined before main returns.
    std::thread waiter([&] {
        while (true) {
            int sig = 0;
            sigwait(&signals, &sig);
            if (sig == SIGUSR1) {
                server.BumpSelfAds();
                continue;
            }
            server.Stop();
            return;
        }
    });
    server.Run();
    // Run ended without a signal (the listener failed): let the waiter go. Every thread blocks
    // these signals, so the one sent to the process reaches the waiter.
    ::kill(::getpid(), SIGINT);
    // After an ordinary stop the waiter has already returned, and the extra SIGINT just stays
    // pending because this thread blocks it too.
    waiter.join();
    return 0;
}
