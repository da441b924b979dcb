/*
 * Runs a batch of simulated players over many processes and turns their summaries into one report.
 * RunLab is the submitter: it makes or reloads a plan, splits the missing players into the tasks
 * of a new round, saves the plan, has RunLocal or RunSlurm start and follow the tasks, then writes
 * the report. RunLabTask is the other end: each task process loads that plan, plays its ranges one
 * player at a time and appends one JSON line per player to its own file. The two sides share just
 * the output folder, so the plan must be on disk before a task starts. A player counts as done
 * once a complete line for it exists, which is what resuming and requeued tasks build on.
 */
#include "tools/lab/Lab.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Files.h"
#include "engine/Json.h"
#include "tools/lab/LabReport.h"

extern char** environ;

namespace lab {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kBarWidth = 30;
// Written by ToJson and demanded by FromJson: a new number here makes existing plans unreadable,
// so a lab begun under the old one can't be resumed.
constexpr int kPlanFormat = 1;
constexpr int kSlurmMaxTasks = 1000;     // below Slurm's default MaxArraySize (1001)
constexpr int kSlurmPlayersATask = 200;  // about a minute of play on one core
constexpr int kLocalTasksAJob = 4;       // small enough ranges that the cores finish together

// The SplitMix64 step. Each operation can be undone, so two different inputs give two different
// 64-bit results, while neighbouring inputs such as player 7 and player 8 end up far apart.
uint64_t SplitMix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

std::string Number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Makes a string one word for a POSIX shell. Inside single quotes nothing is special but the quote
// itself, so each one closes the string, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// Rounds to whole seconds and treats negative times as zero: 65.4 gives "1:05" and 3725 gives
// "1:02:05".
std::string Clock(double seconds) {
    const long s = std::lround(std::max(0.0, seconds));
    char buf[32];
    if (s >= 3600)
        std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

// The progress line: a bar on a terminal, redrawn in place; elsewhere a line every tenth.
class Progress {
  public:
    // `before` is the number of players finished by earlier rounds. They count in the bar but not
    // in the speed, since this run spent no time on them.
    Progress(int64_t total, int64_t before)
        : total_(total), before_(before), tty_(isatty(STDERR_FILENO) != 0) {}

    void Show(int64_t done, int running, double elapsed) {
        if (!tty_) {
            // Whole tenths: 37 of 200 players gives 1, and nothing more is printed until 40 are
            // done. lastTenth_ starts at -1 so that the first call prints even at zero; an empty
            // total counts as complete.
            const int64_t tenth = total_ > 0 ? done * 10 / total_ : 10;
            if (tenth == lastTenth_) return;
            lastTenth_ = tenth;
            std::fprintf(stderr, "lab: %lld/%lld players done, %s elapsed\n",
                         static_cast<long long>(done), static_cast<long long>(total_),
                         Clock(elapsed).c_str());
            return;
        }
        // Integer division rounds down, so the bar is full only when the last player is done: 45
        // of 100 fills 13 of the 30 places.
        const int filled = total_ > 0 ? static_cast<int>(done * kBarWidth / total_) : kBarWidth;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.append(static_cast<size_t>(kBarWidth - filled), '.');
        // The time left is the mean time per player of this run times the players left. With 20
        // done before, 60 done now, 100 in total and 80 s elapsed, that is 80 / 40 * 40 = 80 s,
        // shown as "1:20 left". Until a first player is done there is no speed to go by.
        const int64_t now = done - before_, left = total_ - done;
        std::string rest =
            now > 0 && left > 0
                ? Clock(elapsed / static_cast<double>(now) * static_cast<double>(left)) + " left"
            : left <= 0 ? "done"
                        : "estimating";
        // The carriage return redraws over the last line, and the spaces at the end cover what a
        // longer text left behind.
        std::fprintf(stderr, "\r[%s] %lld/%lld players done, %d running, %s elapsed, %s   ",
                     bar.c_str(), static_cast<long long>(done), static_cast<long long>(total_),
                     running, Clock(elapsed).c_str(), rest.c_str());
        std::fflush(stderr);
    }
    void End() {
        if (tty_) std::fprintf(stderr, "\n");
    }

  private:
    int64_t total_, before_;
    bool tty_;
    int64_t lastTenth_ = -1;
};

// A range of players of one task; a resumed task may have several.
using Range = std::pair<int, int>;

// Ranges include both ends and stand in ascending order. first() and last() give the outer span
// for messages, so a task with 3-5 and 9-9 is shown as 3-9 although it doesn't play 6 to 8.
struct PlanTask {
    std::vector<Range> ranges;
    std::string job = "local";
    std::string state = "PENDING";
    int first() const { return ranges.empty() ? 0 : ranges.front().first; }
    int last() const { return ranges.empty() ? 0 : ranges.back().second; }
};

// One submission of tasks. A round's place in Plan::rounds is the round number in its summary and
// log file names, so rounds are appended and not reordered or removed.
struct Round {
    std::string scheduler = "local";
    std::string job;
    std::vector<PlanTask> tasks;
};

// <out>/lab.json: what every task of every round plays, with the settings, so that a task on
// any node and a later --resume play exactly the players of the first submission.
struct Plan {
    LabReport::Settings settings;
    fs::path assetsDir;
    bool renderEveryFrame = false;
    std::vector<Round> rounds;

    // The keys here and in FromJson must change together, as the reader demands each of them.
    json ToJson() const {
        json roundList = json::array();
        for (const Round& r : rounds) {
            json tasks = json::array();
            for (const PlanTask& t : r.tasks) {
                json ranges = json::array();
                // Two integers become a JSON array such as [1, 50], which FromJson reads by
                // position.
                for (auto [a, b] : t.ranges)
                    ranges.push_back({a, b});
                tasks.push_back({{"ranges", ranges}, {"job", t.job}, {"state", t.state}});
            }
            roundList.push_back({{"scheduler", r.scheduler}, {"job", r.job}, {"tasks", tasks}});
        }
        json adnet = json::array();
        for (const std::string& kv : settings.adnet)
            adnet.push_back(kv);
        return {{"format", kPlanFormat},
                {"settings",
                 {{"players", settings.players},
                  {"levels", settings.levels},
                  {"skill", settings.skill},
                  {"patience", settings.patience},
                  {"minutes", settings.minutes},
                  {"seed", settings.seed},
                  {"adnet", adnet}}},
                {"assets", assetsDir.string()},
                {"renderEveryFrame", renderEveryFrame},
                {"rounds", roundList}};
    }

    // Gives a plan or a reason in `error`. A missing key or a wrong type throws from at() or get()
    // and ends in the catch below, so a half-read plan is not returned.
    static std::optional<Plan> FromJson(const json& j, std::string& error) {
        try {
            if (j.at("format").get<int>() != kPlanFormat) {
                error = "a lab.json of another format";
                return std::nullopt;
            }
            Plan p;
            const json& s = j.at("settings");
            p.settings.players = s.at("players").get<int>();
            p.settings.levels = s.at("levels").get<int>();
            p.settings.skill = s.at("skill").get<double>();
            p.settings.patience = s.at("patience").get<double>();
            p.settings.minutes = s.at("minutes").get<double>();
            p.settings.seed = s.at("seed").get<uint32_t>();
            for (const json& kv : s.at("adnet"))
                p.settings.adnet.push_back(kv.get<std::string>());
            p.assetsDir = j.at("assets").get<std::string>();
            p.renderEveryFrame = j.at("renderEveryFrame").get<bool>();
            for (const json& r : j.at("rounds")) {
                Round round;
                round.scheduler = r.at("scheduler").get<std::string>();
                round.job = r.at("job").get<std::string>();
                for (const json& t : r.at("tasks")) {
                    PlanTask task;
                    for (const json& range : t.at("ranges")) {
                        const int a = range.at(0).get<int>(), b = range.at(1).get<int>();
                        // Players are numbered from 1 and both ends belong to the range.
                        // settings.players has to be read before this, as it is the upper bound.
                        if (a < 1 || b < a || b > p.settings.players) {
                            error = "a task's players out of range";
                            return std::nullopt;
                        }
                        task.ranges.emplace_back(a, b);
                    }
                    task.job = t.at("job").get<std::string>();
                    task.state = t.at("state").get<std::string>();
                    round.tasks.push_back(std::move(task));
                }
                p.rounds.push_back(std::move(round));
            }
            if (p.settings.players < 1 || p.settings.levels < 1) {
                error = "no players or no levels";
                return std::nullopt;
            }
            return p;
        } catch (const json::exception& e) {
            error = std::string("lab.json is not a lab's plan: ") + e.what();
            return std::nullopt;
        }
    }

    // Gives one entry for each range, not for each task: a resumed task with two ranges yields two
    // entries with the same round and task numbers, job and state.
    std::vector<LabReport::Task> ReportTasks() const {
        std::vector<LabReport::Task> out;
        for (size_t r = 0; r < rounds.size(); ++r)
            for (size_t k = 0; k < rounds[r].tasks.size(); ++k) {
                const PlanTask& t = rounds[r].tasks[k];
                for (auto [a, b] : t.ranges)
                    out.push_back({static_cast<int>(r), static_cast<int>(k), a, b, t.job, t.state});
            }
        return out;
    }
};

fs::path PlanFile(const fs::path& out) {
    return out / "lab.json";
}

// Saved several times in a round while tasks may be loading the same file, hence the atomic
// writer. Zero from it means success.
bool SavePlan(const fs::path& out, const Plan& plan, std::string& error) {
    if (engine::WriteFileAtomically(PlanFile(out), plan.ToJson().dump(1) + "\n") != 0) {
        error = "can't write " + PlanFile(out).string();
        return false;
    }
    return true;
}

std::optional<Plan> LoadPlan(const fs::path& out, std::string& error) {
    engine::JsonLimits limits;
    // The file grows with each round, and a resume with scattered gaps stores a range per gap, so
    // the size limit is set to 256 MiB here.
    limits.maxBytes = size_t{256} * 1024 * 1024;
    auto j = engine::ReadJson(PlanFile(out), error, limits);
    if (!j) return std::nullopt;
    return Plan::FromJson(*j, error);
}

// `ranges` split into `tasks` tasks of (nearly) equal numbers of players, in order.
std::vector<PlanTask> Split(const std::vector<Range>& ranges, int tasks) {
    int64_t total = 0;
    for (auto [a, b] : ranges)
        total += b - a + 1;
    // With at least as many players as tasks, no task comes out empty. The lower bound of 1 keeps
    // the divisions below valid, even for an empty list.
    tasks = static_cast<int>(std::clamp<int64_t>(tasks, 1, std::max<int64_t>(1, total)));
    std::vector<PlanTask> out(static_cast<size_t>(tasks));
    int64_t seen = 0;
    size_t k = 0;
    // A task may span several ranges and a range several tasks. Splitting 1-5 and 8-9 (7 players)
    // in two puts the first end at 7 / 2 = 3: task 0 gets 1-3, task 1 gets 4-5 and 8-9. The last
    // task's end equals the total, so k can't run past the vector.
    for (auto [a, b] : ranges)
        for (int at = a; at <= b;) {
            // Task k ends before player number (k + 1) * total / tasks of the list.
            while ((static_cast<int64_t>(k) + 1) * total / tasks <= seen)
                ++k;
            // The players task k still lacks are endOfTask - seen; the piece stops there or at the
            // end of the range, whichever comes first.
            const int64_t endOfTask = (static_cast<int64_t>(k) + 1) * total / tasks;
            const int end = static_cast<int>(std::min<int64_t>(b, at + (endOfTask - seen) - 1));
            out[k].ranges.emplace_back(at, end);
            seen += end - at + 1;
            at = end + 1;
        }
    return out;
}

// The players that have a complete summary in any task's file.
std::vector<bool> PlayersDone(const fs::path& out, int players) {
    // Indexed by player number, so there is one place more than there are players and place 0
    // stays false.
    std::vector<bool> done(static_cast<size_t>(players) + 1, false);
    std::error_code ec;
    // With the error code form, a folder that can't be read gives an empty loop instead of an
    // exception, and then no player counts as done.
    for (const auto& e : fs::directory_iterator(LabReport::SummaryDir(out), ec)) {
        if (e.path().extension() != ".jsonl") continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line))
            if (!in.eof())
                if (auto p = LabReport::PlayerOfLine(line); p && *p >= 1 && *p <= players)
                    done[static_cast<size_t>(*p)] = true;
    }
    return done;
}

// Joins neighbouring numbers into ranges, skipping the unused place 0: with players 1 and 4 of 5
// done, the result is 2-3 and 5-5.
std::vector<Range> Missing(const std::vector<bool>& done) {
    std::vector<Range> out;
    for (size_t i = 1; i < done.size(); ++i) {
        if (done[i]) continue;
        const int p = static_cast<int>(i);
        if (!out.empty() && out.back().second == p - 1)
            out.back().second = p;
        else
            out.emplace_back(p, p);
    }
    return out;
}

// Lines (players) written so far to a round's files, read on from where the last look ended.
class LineCounter {
  public:
    // Returns the running total over all calls, not the lines new since the last one. It relies on
    // files that grow at the end, and counts newlines, so a line still being written counts once
    // it is finished.
    int64_t Count(const std::vector<fs::path>& files) {
        for (const fs::path& f : files) {
            int64_t& at = offsets_[f];
            std::ifstream in(f, std::ios::binary);
            // A task that has not started has no file yet. Its offset stays 0 and the next look
            // tries again.
            if (!in) continue;
            in.seekg(at);
            char buf[65536];
            // The last block is usually shorter than the buffer: read() then reports failure
            // although it delivered bytes, so gcount() decides whether there is something to
            // count.
            while (in.read(buf, sizeof buf) || in.gcount() > 0) {
                lines_ += std::count(buf, buf + in.gcount(), '\n');
                at += in.gcount();
            }
        }
        return lines_;
    }

  private:
    std::map<fs::path, int64_t> offsets_;
    int64_t lines_ = 0;
};

// The link is resolved here because the path goes into commands that other processes run, and in
// those /proc/self/exe would stand for their own program.
std::string SelfExecutable() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("/proc/self/exe") : exe.string();
}

// The command line common to a round's tasks. It holds no task index: RunLocal adds one, while
// under Slurm RunLabTask takes it from the environment. The paths are absolute because a task may
// start in another working directory.
std::vector<std::string> TaskArguments(const fs::path& out, int round, const Plan& plan) {
    std::vector<std::string> args = {SelfExecutable(), "--lab-task", fs::absolute(out).string(),
                                     "--lab-round", std::to_string(round)};
    if (!plan.assetsDir.empty()) {
        args.emplace_back("--assets");
        args.push_back(plan.assetsDir.string());
    }
    return args;
}

// Round 1, task 7 gives r01-t00007.txt. RunSlurm builds the same name as a pattern for sbatch, so
// the two formats must stay alike or the messages will point to a log that doesn't exist.
fs::path TaskLog(const fs::path& out, int round, int task) {
    char name[48];
    std::snprintf(name, sizeof name, "r%02d-t%05d.txt", round, task);
    return out / "logs" / name;
}

// Turns a wait status into words. Success uses Slurm's "COMPLETED" because RunLab compares that
// text for both schedulers.
std::string StateOfExit(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0
                   ? "COMPLETED"
                   : "FAILED (exit " + std::to_string(WEXITSTATUS(status)) + ")";
    return "KILLED (signal " + std::to_string(WTERMSIG(status)) + ")";
}

// Runs round `round`'s tasks on this machine, `jobs` at a time.
bool RunLocal(const fs::path& out, Plan& plan, int round, int jobs, Progress& progress,
              int64_t before, const std::function<double()>& elapsed, std::string& error) {
    Round& r = plan.rounds[static_cast<size_t>(round)];
    std::map<pid_t, size_t> running;
    size_t next = 0;
    LineCounter counter;
    std::vector<fs::path> files;  // of the tasks started so far
    // Each turn fills the free places, collects at most one ended task and redraws the progress.
    // It goes on until no task is waiting and none is running.
    while (next < r.tasks.size() || !running.empty()) {
        while (static_cast<int>(running.size()) < jobs && next < r.tasks.size()) {
            std::vector<std::string> args = TaskArguments(out, round, plan);
            args.emplace_back("--lab-task-index");
            args.push_back(std::to_string(next));
            // These pointers lead into the strings of `args`, so `args` must not change between
            // here and the spawn.
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            const std::string log = TaskLog(out, round, static_cast<int>(next)).string();
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The actions run in the order they were added: stdout has to be the log already when
            // stderr is made a copy of it.
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
            pid_t pid = 0;
            const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            // posix_spawn returns the error number itself, so errno is not consulted.
            if (rc != 0) {
                error = std::string("can't start a task: ") + std::strerror(rc);
                // Asks the tasks already started to stop, then waits for each so that none is left
                // behind. A task finishes the player under way before it obeys, so this can take
                // as long as one player's run.
                for (auto& [p, k] : running)
                    kill(p, SIGTERM);
                for (auto& [p, k] : running)
                    waitpid(p, nullptr, 0);
                return false;
            }
            r.tasks[next].state = "RUNNING";
            files.push_back(LabReport::SummaryFile(out, round, static_cast<int>(next)));
            running[pid] = next++;
        }
        int status = 0;
        // Doesn't block, so the progress line keeps moving while tasks play.
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid > 0 && running.count(pid)) {
            r.tasks[running[pid]].state = StateOfExit(status);
            running.erase(pid);
        } else if (pid < 0) {
            // No child is left to wait for, so going on would poll for ever. Tasks not collected
            // keep the state RUNNING, which RunLab reports as not completed.
            break;
        } else {
            // Sleeps only when nothing has ended; tasks that end together are collected without a
            // pause between them.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        progress.Show(before + counter.Count(files), static_cast<int>(running.size()), elapsed());
    }
    // Counts once more, for the lines written between the last look and the end of the last task.
    progress.Show(before + counter.Count(files), 0, elapsed());
    return true;
}

// The output of `command` (stdout), and its exit status.
std::string Capture(const std::string& command, int& status) {
    std::string output;
    // Error output is merged in because the callers need it: RunSlurm shows sbatch's complaint and
    // searches squeue's text for a known message.
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) {
        status = -1;
        return output;
    }
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        output.append(buf, n);
    // This is a wait status, not an exit code: a command that exits with 1 gives 256 on Linux.
    // Callers only compare it with zero.
    status = pclose(p);
    return output;
}

// States in which a task will not go on. Others, such as PENDING, RUNNING and COMPLETING, keep
// RunSlurm polling.
bool Terminal(const std::string& state) {
    static const std::set<std::string> kEnded = {
        "COMPLETED", "FAILED",   "CANCELLED",     "TIMEOUT", "PREEMPTED",   "NODE_FAIL",
        "BOOT_FAIL", "DEADLINE", "OUT_OF_MEMORY", "REVOKED", "SPECIAL_EXIT"};
    return kEnded.count(state) > 0;
}

// Submits round `round` as one job array and follows it until its last task has ended.
bool RunSlurm(const fs::path& out, Plan& plan, int round, const std::string& partition,
              Progress& progress, int64_t before, const std::function<double()>& elapsed,
              std::string& error) {
    Round& r = plan.rounds[static_cast<size_t>(round)];
    // With exec the task takes the place of the wrapping shell, so signals to that process and its
    // exit status are the task's own.
    std::string wrap = "exec";
    for (const std::string& a : TaskArguments(out, round, plan))
        wrap += " " + Quote(a);
    char logs[64];
    // The doubled percent sign leaves one for sbatch: round 3 gives r03-t%5a.txt, where Slurm puts
    // the array index, padded to five digits.
    std::snprintf(logs, sizeof logs, "r%02d-t%%5a.txt", round);
    // The array runs from 0 to the number of tasks less one, both included, so an array index is
    // the task's index in the plan. A requeued task appends to its log and continues its own
    // summary file.
    std::string command =
        "sbatch --parsable --job-name=arrow-lab --array=0-" + std::to_string(r.tasks.size() - 1) +
        " --output=" + Quote((out / "logs" / logs).string()) + " --open-mode=append --requeue";
    if (!partition.empty()) command += " --partition=" + Quote(partition);
    // Quoted a second time: the inner quotes are for the shell that runs the wrapped command,
    // these for the shell that runs sbatch.
    command += " --wrap=" + Quote(wrap);
    int status = 0;
    std::string answer = Capture(command, status);
    while (!answer.empty() && std::isspace(static_cast<unsigned char>(answer.back())))
        answer.pop_back();
    // sbatch --parsable prints the job id, followed by a semicolon and the cluster's name where
    // there is one: "1234;alpha" gives 1234. An answer that is not purely digits is taken as a
    // refusal.
    const std::string job = answer.substr(0, answer.find(';'));
    if (status != 0 || job.empty() || job.find_first_not_of("0123456789") != std::string::npos) {
        error = "sbatch did not take the job array: " + answer;
        return false;
    }
    // The ids are saved before the wait begins, so the plan names the job even if this process is
    // stopped while following it.
    r.job = job;
    for (size_t k = 0; k < r.tasks.size(); ++k)
        r.tasks[k].job = job + "_" + std::to_string(k);
    if (!SavePlan(out, plan, error)) return false;
    std::fprintf(stderr, "lab: submitted job array %s (%zu tasks)\n", job.c_str(), r.tasks.size());

    LineCounter counter;
    std::vector<fs::path> files;
    for (size_t k = 0; k < r.tasks.size(); ++k)
        files.push_back(LabReport::SummaryFile(out, round, static_cast<int>(k)));
    bool warned = false;
    for (;;) {
        // -r lists each array element on its own line and -t all includes ended ones. Each line is
        // an array index and a state, such as "12 RUNNING".
        const std::string listing =
            Capture("squeue -h -r -t all -o '%K %T' -j " + Quote(job), status);
        bool gone = false;
        if (status != 0) {
            // Forgotten by the controller once its last task is long over.
            gone = listing.find("Invalid job id") != std::string::npos;
            // Other failures may pass, so the known states are kept and the query is repeated. The
            // warning comes once a round, to spare the terminal.
            if (!gone && !warned) {
                std::fprintf(stderr, "\nlab: squeue failed (%s); trying again\n", listing.c_str());
                warned = true;
            }
        }
        int running = 0;
        if (status == 0) {
            size_t at = 0;
            while (at < listing.size()) {
                size_t end = listing.find('\n', at);
                if (end == std::string::npos) end = listing.size();
                const std::string line = listing.substr(at, end - at);
                at = end + 1;
                char state[64] = {};
                int task = -1;
                // Lines that are not a number and a word are skipped. The width of 63 leaves room
                // for the closing zero in `state`.
                if (std::sscanf(line.c_str(), "%d %63s", &task, state) != 2) continue;
                if (task < 0 || task >= static_cast<int>(r.tasks.size())) continue;
                r.tasks[static_cast<size_t>(task)].state = state;
                if (std::string(state) == "RUNNING") ++running;
            }
        }
        // Judged over the stored states, not this listing alone: a task that has dropped out of
        // the listing keeps the state last seen.
        bool all = true;
        for (const PlanTask& t : r.tasks)
            all = all && Terminal(t.state);
        progress.Show(before + counter.Count(files), running, elapsed());
        if (all || gone) break;
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // Tasks the controller forgot before they were seen to end.
    for (PlanTask& t : r.tasks)
        if (!Terminal(t.state)) t.state = "ENDED";
    return true;
}

// A new install outside the EEA whose question was answered: no query, no consent dialog, so a
// player's run depends on its seeds alone.
bool PrepareDataDir(const fs::path& dir, std::string& error) {
    std::error_code ec;
    // Whatever an earlier run left goes first, as leftover saves would change how the player's
    // game starts.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec) {
        error = "can't make " + dir.string() + ": " + ec.message();
        return false;
    }
    std::ofstream prefs(dir / "playerprefs.json");
    prefs << R"({"format": 1, "values": {"SureEU": {"int": 1}, "EU": {"int": 0}}})"
          << "\n";
    if (!prefs) {
        error = "can't write " + (dir / "playerprefs.json").string();
        return false;
    }
    return true;
}

// What every player of the lab sees of the environment: the lab's sandbox settings (those of
// the submission, on every node and in every round), no analytics pruning or upload, headless.
void PlayerEnvironment(const Plan& plan) {
    // The names are collected first and removed afterwards, because unsetenv changes the very
    // array this loop walks.
    std::vector<std::string> drop;
    for (char** e = environ; e && *e; ++e)
        if (std::strncmp(*e, "ARROW_ADNET_", 12) == 0)
            drop.emplace_back(*e, static_cast<size_t>(std::strchr(*e, '=') - *e));
    for (const std::string& k : drop)
        unsetenv(k.c_str());
    for (const std::string& kv : plan.settings.adnet) {
        // Splits at the first equals sign, so a value may contain others. The seed set here is
        // replaced before each player by RunLabTask.
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) setenv(kv.substr(0, eq).c_str(), kv.c_str() + eq + 1, 1);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The operator's servers would answer nodes and rounds differently (and slowly): a player
    // depends on its seeds alone, so its requests stay on the node.
    setenv("ARROW_LOOPBACK_ONLY", "1", 1);
    // The report needs every event the player sent: none pruned, none posted anywhere.
    setenv("ARROW_ANALYTICS_MAX_EVENTS", "0", 1);
    unsetenv("ARROW_ANALYTICS_UPLOAD_URL");
    unsetenv("ARROW_DATA_DIR");
}

// Reads the plan, not the environment: RunLabTask overwrites that variable for each player, so the
// operator's value must be taken from here. 17 is the length of the prefix; empty means no seed
// was given.
std::string AdnetSeedOf(const Plan& plan) {
    for (const std::string& kv : plan.settings.adnet)
        if (kv.rfind("ARROW_ADNET_SEED=", 0) == 0) return kv.substr(17);
    return "";
}

// The task's own file, from a run before (a requeued task): the players it has, and the file
// cut back to its last complete line.
std::set<int> ResumeOwnFile(const fs::path& file) {
    std::set<int> done;
    std::ifstream in(file, std::ios::binary);
    if (!in) return done;
    std::string line;
    int64_t good = 0, at = 0;
    while (std::getline(in, line)) {
        // getline drops the newline, which is added back after the end-of-file test. Two lines of
        // 10 characters and 4 loose bytes give good = 22 while at reaches 26.
        at += static_cast<int64_t>(line.size());
        if (in.eof()) break;
        ++at;
        if (auto p = LabReport::PlayerOfLine(line)) done.insert(*p);
        good = at;
    }
    in.close();
    std::error_code ec;
    // Without the cut, the next summary appended would join the broken line and both would be
    // unreadable.
    if (static_cast<int64_t>(fs::file_size(file, ec)) != good) fs::resize_file(file, good, ec);
    return done;
}

// ARROW_LAB_HOLD_AFTER="<round>:<task>:<players>": that task stops after writing that many
// summaries and waits to be killed, as a pre-empted task would be at that point (tests).
std::optional<int> HoldAfter(int round, int task) {
    const char* v = std::getenv("ARROW_LAB_HOLD_AFTER");
    int r = 0, t = 0, n = 0;
    if (v && std::sscanf(v, "%d:%d:%d", &r, &t, &n) == 3 && r == round && t == task) return n;
    return std::nullopt;
}

// SIGTERM or SIGINT (a cancelled or pre-empted task): the player under way plays to its end and
// is written, then the task stops. Installed before the players' engines start, so that the
// window layer leaves these signals to it instead of ending the player's run half-way.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

// Does nothing but store the number, as little else is allowed in a signal handler. The loop in
// RunLabTask looks at it between players.
void OnStop(int signal) {
    stopSignal.store(signal);
}

void CatchStop() {
    struct sigaction now {};
    now.sa_handler = OnStop;
    sigemptyset(&now.sa_mask);
    // Lets restartable system calls of the player under way carry on after the signal instead of
    // failing with EINTR.
    now.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &now, nullptr);
    sigaction(SIGINT, &now, nullptr);
}

// Ends the task the way the signal would have: its submitter sees which one.
[[noreturn]] void StopBySignal(int signal) {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    // The default action has to be back before raise(), or OnStop would merely store the signal
    // again. The parent then sees a death by signal; should raise() return, the exit code follows
    // the shell's custom, 128 + 15 = 143 for SIGTERM.
    sigaction(signal, &dfl, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace

// The lab's seed fills the upper half and the index the lower: seed 1, player 3 mixes 0x100000003.
// The task plays no part, so a player gets the same seed however the work is split or resumed.
uint32_t LabPlayerSeed(uint32_t seed, int index) {
    return static_cast<uint32_t>(SplitMix((uint64_t{seed} << 32) ^ static_cast<uint64_t>(index)));
}

// When the operator gave a seed, the lab's own has no influence: two labs with different seeds but
// the same operator seed give player 5 the same value.
uint64_t LabAdnetSeed(uint32_t seed, int index, const std::string& adnetSeed) {
    // The operator's seed changes every player's draws but still gives each player its own.
    const uint64_t base = adnetSeed.empty() ? SplitMix(seed ^ 0xADADADADULL)
                                            : SplitMix(std::hash<std::string>{}(adnetSeed));
    // Positive as a signed 64-bit number: the settings read it as one.
    return SplitMix(base ^ static_cast<uint64_t>(index)) >> 1;
}

int RunLabTask(const fs::path& out, int round, std::optional<int> task, const PlayPlayer& play) {
    // RunLocal passes the index as an argument; in a Slurm array the scheduler puts it in the
    // environment. An explicit index wins.
    if (!task) {
        const char* id = std::getenv("SLURM_ARRAY_TASK_ID");
        if (id && *id) task = std::atoi(id);
    }
    std::string error;
    auto plan = LoadPlan(out, error);
    if (!plan) {
        std::fprintf(stderr, "arrow: --lab-task: %s\n", error.c_str());
        return 1;
    }
    if (!task || round < 0 || round >= static_cast<int>(plan->rounds.size()) || *task < 0 ||
        *task >= static_cast<int>(plan->rounds[static_cast<size_t>(round)].tasks.size())) {
        std::fprintf(stderr, "arrow: --lab-task: no such task in %s\n", out.c_str());
        return 1;
    }
    const PlanTask& mine =
        plan->rounds[static_cast<size_t>(round)].tasks[static_cast<size_t>(*task)];
    // Must come before the first player, whose engine and sandbox read these variables.
    PlayerEnvironment(*plan);
    const std::string adnetSeed = AdnetSeedOf(*plan);

    std::error_code ec;
    fs::create_directories(LabReport::SummaryDir(out), ec);
    const fs::path file = LabReport::SummaryFile(out, round, *task);
    // The order matters: the file is read and trimmed first, then opened for appending, so new
    // lines start after the last complete one.
    const std::set<int> done = ResumeOwnFile(file);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "arrow: can't write %s: %s\n", file.c_str(), std::strerror(errno));
        return 1;
    }
    // The players' data folders stay on this node: only their summaries go to the shared folder.
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    // mkdtemp writes the chosen name over the X's in this string, so `pattern` holds the real path
    // afterwards.
    std::string pattern = (tmp / "arrow-lab-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "arrow: can't make a folder in %s\n", tmp.c_str());
        ::close(fd);
        return 1;
    }
    const fs::path scratch = pattern;
    const auto hold = HoldAfter(round, *task);
    CatchStop();
    // Doesn't return. The summaries are flushed and the scratch folder deleted first, because
    // death by signal runs no destructors.
    auto stop = [&] {
        ::fdatasync(fd);
        ::close(fd);
        fs::remove_all(scratch, ec);
        std::fprintf(stderr, "lab: task %d stopped by signal %d\n", *task, stopSignal.load());
        StopBySignal(stopSignal.load());
    };
    int written = 0, failed = 0;
    for (auto [first, last] : mine.ranges)
        for (int index = first; index <= last; ++index) {
            if (done.count(index)) continue;
            // Checked between players only, so the one under way gets its summary written before
            // the task stops.
            if (stopSignal.load() != 0) stop();
            if (hold && written >= *hold) {
                std::fprintf(stderr, "lab: task %d holds after %d players\n", *task, written);
                std::fflush(stderr);
                // Leaves the process id in a marker file, so that whoever waits for the hold knows
                // it has been reached and which process to signal.
                std::ofstream(out / "logs" / ("held-" + file.stem().string())) << getpid() << "\n";
                while (stopSignal.load() == 0)
                    pause();
                stop();
            }
            const fs::path dir = scratch / ("p" + std::to_string(index));
            PlayerRun run;
            run.dataDir = dir;
            run.assetsDir = plan->assetsDir;
            run.seed = LabPlayerSeed(plan->settings.seed, index);
            run.levels = plan->settings.levels;
            run.skill = static_cast<float>(plan->settings.skill);
            run.patience = plan->settings.patience;
            run.minutes = plan->settings.minutes;
            run.renderEveryFrame = plan->renderEveryFrame;
            // Set anew for each player, since the seed reaches the sandbox through the
            // environment. It depends on the index, so skipped players don't shift the seeds of
            // later ones.
            setenv("ARROW_ADNET_SEED",
                   std::to_string(LabAdnetSeed(plan->settings.seed, index, adnetSeed)).c_str(), 1);
            // Starts as a failure, so a player whose folder can't be made is counted as failed
            // without having been played.
            int code = 1;
            if (PrepareDataDir(dir, error))
                code = play(run);
            else
                std::fprintf(stderr, "arrow: %s\n", error.c_str());
            // Tried even after a non-zero exit code: if the data gives a summary it is kept, with
            // the code added as exitCode.
            auto summary = LabReport::Summarise(dir, index, run.seed, plan->settings.levels, error);
            // A run that ended before the bot did (the engine told to quit) is no player's whole
            // game: it is played again by a resume.
            if (summary && (*summary)["stop"] == "running") {
                error = "its run ended before the bot was done";
                summary.reset();
            }
            if (summary) {
                if (code != 0) (*summary)["exitCode"] = code;
                const std::string line = summary->dump() + "\n";
                // The line goes out in one write to a file opened for appending, so a kill can
                // leave at most an unfinished tail, which ResumeOwnFile cuts off.
                if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
                    std::fprintf(stderr, "arrow: can't write %s: %s\n", file.c_str(),
                                 std::strerror(errno));
                    ++failed;
                } else {
                    ++written;
                }
            } else {
                std::fprintf(stderr, "lab: player %d has no summary: %s\n", index, error.c_str());
                ++failed;
            }
            // A player with both a summary and an exit code makes the task fail but still counts
            // as done, so a resume won't play it again. One with neither summary nor success adds
            // two to `failed`; only zero or not matters.
            if (code != 0) {
                std::fprintf(stderr, "lab: player %d ended with exit code %d\n", index, code);
                ++failed;
            }
            // Deleted after each player, so the scratch folder needs room for one player's data
            // and not for the whole range.
            fs::remove_all(dir, ec);
        }
    ::fdatasync(fd);
    ::close(fd);
    fs::remove_all(scratch, ec);
    return failed == 0 ? 0 : 1;
}

int RunLab(const LabOptions& options) {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    std::error_code ec;
    for (const char* sub : {"summaries", "logs"})
        fs::create_directories(options.out / sub, ec);
    if (ec) {
        std::fprintf(stderr, "arrow: can't make %s: %s\n", options.out.c_str(),
                     ec.message().c_str());
        return 1;
    }
    // hardware_concurrency() may return 0 when the number is unknown; 1 keeps the job count and
    // the speed per core usable.
    const unsigned cores = std::max(1U, std::thread::hardware_concurrency());
    const int jobs = options.jobs > 0 ? options.jobs : static_cast<int>(cores);
    const bool slurm = options.scheduler == "slurm";
    std::string error;

    Plan plan;
    std::vector<Range> todo;
    int64_t before = 0;
    if (options.resume) {
        auto loaded = LoadPlan(options.out, error);
        if (!loaded) {
            std::fprintf(stderr, "arrow: --resume %s: %s\n", options.out.c_str(), error.c_str());
            return 1;
        }
        // The settings come from the plan, not the command line, so the missing players are played
        // as first submitted. Scheduler, jobs, partition and number of tasks still come from the
        // options and may differ from round to round.
        plan = std::move(*loaded);
        const std::vector<bool> done = PlayersDone(options.out, plan.settings.players);
        todo = Missing(done);
        before = std::count(done.begin() + 1, done.end(), true);
    } else {
        // A plan with summaries must not be overwritten, as results of two labs would mix. A plan
        // without any summary, from a lab that never got going, may be replaced.
        if (fs::exists(PlanFile(options.out), ec) && !fs::is_empty(options.out / "summaries", ec)) {
            std::fprintf(stderr,
                         "arrow: %s holds a lab already; give another --out, or --resume it\n",
                         options.out.c_str());
            return 2;
        }
        plan.settings.players = options.players;
        plan.settings.levels = options.levels;
        plan.settings.skill = options.skill;
        plan.settings.patience = options.patience;
        plan.settings.minutes = options.minutes;
        plan.settings.seed = options.seed.value_or(1);
        for (char** e = environ; e && *e; ++e)
            if (std::strncmp(*e, "ARROW_ADNET_", 12) == 0) plan.settings.adnet.emplace_back(*e);
        // Sorted so that the saved settings don't depend on the order of the environment.
        std::sort(plan.settings.adnet.begin(), plan.settings.adnet.end());
        // Made absolute for tasks that start elsewhere. An empty path stays empty, as
        // TaskArguments takes it to mean that no --assets is passed.
        plan.assetsDir = options.assetsDir.empty() ? fs::path() : fs::absolute(options.assetsDir);
        plan.renderEveryFrame = options.renderEveryFrame;
        todo = {{1, options.players}};
    }
    const LabReport::Settings& settings = plan.settings;
    int64_t count = 0;
    for (auto [a, b] : todo)
        count += b - a + 1;

    bool ran = true;
    // A resume with no player missing adds no round and goes straight on to rewrite the report.
    if (count > 0) {
        // Under Slurm the division rounds up: 1,000 players give 5 tasks, while 500,000 would give
        // 2,500 and are held to 1,000. On this machine 8 jobs give 32 tasks.
        const int64_t chosen =
            slurm ? std::min<int64_t>(kSlurmMaxTasks,
                                      (count + kSlurmPlayersATask - 1) / kSlurmPlayersATask)
                  : int64_t{jobs} * kLocalTasksAJob;
        // A number given by the user replaces the computed one, cap included, but there are never
        // more tasks than players.
        const int tasks =
            static_cast<int>(std::min<int64_t>(count, options.tasks > 0 ? options.tasks : chosen));
        Round round;
        round.scheduler = options.scheduler;
        round.tasks = Split(todo, tasks);
        plan.rounds.push_back(std::move(round));
        const int r = static_cast<int>(plan.rounds.size()) - 1;
        // Has to succeed before a task starts, since the tasks learn their players from this file.
        if (!SavePlan(options.out, plan, error)) {
            std::fprintf(stderr, "arrow: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "lab: %lld players%s, %d levels, skill %s, %d tasks %s, into %s\n",
                     static_cast<long long>(count), options.resume ? " missing" : "",
                     settings.levels, Number(settings.skill).c_str(), tasks,
                     slurm ? "as a Slurm job array"
                           : ("on this machine, " + std::to_string(jobs) + " at a time").c_str(),
                     options.out.c_str());
        Progress progress(settings.players, before);
        ran = slurm ? RunSlurm(options.out, plan, r, options.partition, progress, before, elapsed,
                               error)
                    : RunLocal(options.out, plan, r, jobs, progress, before, elapsed, error);
        progress.End();
        if (!ran) std::fprintf(stderr, "arrow: %s\n", error.c_str());
        // Saved again with the final states, after a failed run too, so that the plan shows how
        // far each task got.
        if (!SavePlan(options.out, plan, error)) std::fprintf(stderr, "arrow: %s\n", error.c_str());
        for (size_t k = 0; k < plan.rounds[static_cast<size_t>(r)].tasks.size(); ++k) {
            const PlanTask& t = plan.rounds[static_cast<size_t>(r)].tasks[k];
            if (t.state != "COMPLETED")
                std::fprintf(stderr, "lab: task %zu (players %d-%d, %s) ended %s; see %s\n", k,
                             t.first(), t.last(), t.job.c_str(), t.state.c_str(),
                             TaskLog(options.out, r, static_cast<int>(k)).c_str());
        }
    }
    // Taken before the report is written, so the speed covers the playing alone.
    const double wall = elapsed();

    // Passes the tasks of all rounds, so after a resume the report covers the whole lab and not
    // just the players added now.
    auto written = LabReport::Write(options.out, settings, plan.ReportTasks(), error);
    if (!written) {
        std::fprintf(stderr, "arrow: %s\n", error.c_str());
        return 1;
    }
    bool allCompleted = ran;
    // Only the newest round counts here. Failures of earlier rounds no longer matter once their
    // players have summaries.
    if (count > 0)
        for (const PlanTask& t : plan.rounds.back().tasks)
            allCompleted = allCompleted && t.state == "COMPLETED";
    if (written->missing > 0)
        std::fprintf(stderr,
                     "lab: %lld players have no summary (see \"failedTasks\" in the report); "
                     "arrow --resume %s plays them\n",
                     static_cast<long long>(written->missing), options.out.c_str());
    // The players this run played (a killed task's missing ones not among them).
    const int64_t played = written->players - before;
    if (count > 0 && wall > 0 && played > 0)
        std::fprintf(stderr,
                     "lab: %lld players in %.1f s wall time (%.2f players a second, %.3f a "
                     "second a core over %u cores); report %s\n",
                     static_cast<long long>(played), wall, static_cast<double>(played) / wall,
                     static_cast<double>(played) / wall / cores, cores,
                     (options.out / "report.html").c_str());
    // Success needs both: a summary for each player, and a newest round whose tasks all completed.
    // A task that failed over one player's exit code gives 1 even with nothing missing.
    return written->missing == 0 && allCompleted ? 0 : 1;
}

}  // namespace lab
