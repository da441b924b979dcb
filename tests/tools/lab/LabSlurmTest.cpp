// [App][Lab][Slurm] the lab as a Slurm job array on a one-host cluster started here: munge with
// its own key and socket, slurmctld and slurmd with a configuration written into a temporary
// folder, all in a network namespace of their own (so their ports are on its 127.0.0.1 and
// nowhere else), stopped at the end. The array's report equals the local run's for the same
// seed, and a task cancelled at a known point is named in the report and resumed into the same
// report again. Skipped, saying why, where slurm or munge is not installed or no namespace can be
// made (CI installs them and runs as root).
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Json.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Which(const std::string& program) {
    for (const char* dir :
         {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        const fs::path p = fs::path(dir) / program;
        if (access(p.c_str(), X_OK) == 0) return p.string();
    }
    return "";
}

int Shell(const std::string& command, std::string* output = nullptr);

// A network namespace of this test's own with its loopback up: the daemons' ports are reachable
// from this process and its children only. The second loopback address is there because the
// daemons look their addresses up with AI_ADDRCONFIG, which finds none where 127.0.0.1 is all.
bool OwnNetwork(std::string& why) {
    if (unshare(CLONE_NEWNET) != 0) {
        why = std::string("can't make a network namespace: ") + std::strerror(errno);
        return false;
    }
    std::string output;
    if (Shell(Which("ip") + " link set lo up && " + Which("ip") + " addr add 127.0.0.2/8 dev lo",
              &output) != 0) {
        why = "can't bring the namespace's loopback up: " + output;
        return false;
    }
    return true;
}

// Runs `command` with /bin/sh; its exit code, its output in `output`.
int Shell(const std::string& command, std::string* output) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = pclose(p);
    if (output) *output = out;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

pid_t Start(const std::string& command) {
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        // A test killed at its time-out takes its daemons with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

int ExitOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Polls `ready` ten times a second for at most `seconds`: what is waited for is a daemon coming
// up or a task reaching its hold, and the bound only ends a test that would hang.
template <class Fn>
bool Within(double seconds, Fn ready) {
    for (int k = 0; k < static_cast<int>(seconds * 10); ++k) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return ready();
}

// munged, slurmctld and slurmd for this host alone, in `dir`; stopped by the destructor.
class OneHostCluster {
  public:
    explicit OneHostCluster(const fs::path& dir) : dir_(dir) {}
    ~OneHostCluster() {
        for (auto it = pids_.rbegin(); it != pids_.rend(); ++it) {
            kill(-*it, SIGTERM);
            kill(*it, SIGTERM);
        }
        for (pid_t pid : pids_) {
            // A daemon that does not stop on SIGTERM within ten seconds is killed.
            if (!Within(10, [&] { return waitpid(pid, nullptr, WNOHANG) == pid; })) {
                kill(-pid, SIGKILL);
                kill(pid, SIGKILL);
                waitpid(pid, nullptr, 0);
            }
        }
    }

    bool Start(std::string& why) {
        const fs::path munge = dir_ / "munge";
        fs::create_directories(munge);
        fs::permissions(munge,
                        fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        {
            std::ofstream key(munge / "munge.key", std::ios::binary);
            std::ifstream random("/dev/urandom", std::ios::binary);
            std::vector<char> bytes(1024);
            random.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            key.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        fs::permissions(munge / "munge.key", fs::perms::owner_read);
        socket_ = (munge / "socket").string();
        pids_.push_back(::Start(Which("munged") + " --foreground --force --socket=" + socket_ +
                                " --key-file=" + (munge / "munge.key").string() +
                                " --pid-file=" + (munge / "pid").string() +
                                " --log-file=" + (munge / "log").string() +
                                " --seed-file=" + (munge / "seed").string() + " >>'" +
                                (munge / "log").string() + "' 2>&1"));
        if (!Within(20, [&] { return fs::exists(socket_); })) {
            why = "munged did not start: " + Log(munge / "log");
            return false;
        }
        for (const char* sub : {"state", "spool", "log"})
            fs::create_directories(dir_ / sub);
        const unsigned cpus = std::max(2U, std::thread::hardware_concurrency());
        conf_ = (dir_ / "slurm.conf").string();
        std::ofstream conf(conf_);
        conf << "ClusterName=arrowlab\n"
                "SlurmctldHost=localhost(127.0.0.1)\n"
                "SlurmctldPort=6817\nSlurmdPort=6818\n"
                "SlurmUser=root\nSlurmdUser=root\n"
                "AuthType=auth/munge\nCredType=cred/munge\n"
                "AuthInfo=socket="
             << socket_ << "\nStateSaveLocation=" << (dir_ / "state").string()
             << "\nSlurmdSpoolDir=" << (dir_ / "spool").string()
             << "\nSlurmctldPidFile=" << (dir_ / "slurmctld.pid").string()
             << "\nSlurmdPidFile=" << (dir_ / "slurmd.pid").string()
             << "\nSlurmctldLogFile=" << (dir_ / "log" / "slurmctld.log").string()
             << "\nSlurmdLogFile=" << (dir_ / "log" / "slurmd.log").string()
             << "\nProctrackType=proctrack/pgid\nTaskPlugin=task/none\n"
                "JobAcctGatherType=jobacct_gather/none\nAccountingStorageType=accounting_storage/"
                "none\nJobCompType=jobcomp/none\nSelectType=select/cons_tres\n"
                "SelectTypeParameters=CR_Core\nSchedulerType=sched/backfill\nMpiDefault=none\n"
                "MailProg=/bin/true\nReturnToService=2\n"
                "KillWait=2\nMinJobAge=600\nInactiveLimit=0\n"
                "NodeName=localhost NodeAddr=127.0.0.1 CPUs="
             << cpus
             << " State=UNKNOWN\n"
                "PartitionName=lab Nodes=localhost Default=YES MaxTime=INFINITE State=UP\n";
        conf.close();
        setenv("SLURM_CONF", conf_.c_str(), 1);
        const std::string log = " >>'" + (dir_ / "log" / "daemons.txt").string() + "' 2>&1";
        pids_.push_back(::Start(Which("slurmctld") + " -D -i -f " + conf_ + log));
        pids_.push_back(::Start(Which("slurmd") + " -D -N localhost -f " + conf_ + log));
        std::string listing;
        if (!Within(60, [&] {
                return Shell("sinfo -h -o %T", &listing) == 0 &&
                       listing.find("idle") != std::string::npos;
            })) {
            why = "the node did not come up (sinfo: " + listing +
                  "); slurmctld: " + Log(dir_ / "log" / "slurmctld.log") +
                  "; slurmd: " + Log(dir_ / "log" / "slurmd.log");
            return false;
        }
        return true;
    }

    // The file's text; its last `tail` characters for a log.
    static std::string Read(const fs::path& file, size_t tail = std::string::npos) {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return text.size() > tail ? text.substr(text.size() - tail) : text;
    }
    static std::string Log(const fs::path& file) { return Read(file, 4000); }

  private:
    fs::path dir_;
    std::string socket_, conf_;
    std::vector<pid_t> pids_;
};

// A lab that would follow a stuck array for ever ends within five minutes.
std::string Arrow(const std::string& args) {
    return std::string("timeout 300 '") + ARROW_EXECUTABLE + "' --assets '" +
           ARROW_SOURCE_ASSETS_DIR + "' " + args;
}

TEST(LabSlurm, AJobArrayGivesTheLocalReportAndACancelledTaskResumesIntoItAgain) {
    for (const char* program :
         {"munged", "slurmctld", "slurmd", "sbatch", "squeue", "scancel", "ip"})
        if (Which(program).empty())
            GTEST_SKIP() << program
                         << " is not installed (Debian: apt-get install slurm-wlm munge iproute2)";
    if (geteuid() != 0) GTEST_SKIP() << "the one-host cluster runs its daemons as root";
    std::string why;
    if (!OwnNetwork(why)) GTEST_SKIP() << why;

    testsupport::TempDir dir;
    OneHostCluster cluster(dir.path() / "cluster");
    ASSERT_TRUE(cluster.Start(why)) << why;

    const std::string lab = "--lab --players 6 --levels 4 --skill 0.5 --seed 9 --out ";
    const fs::path local = dir.path() / "local", array = dir.path() / "array",
                   cut = dir.path() / "cut";
    std::string output;
    ASSERT_EQ(Shell(Arrow(lab + "'" + local.string() + "' --tasks 2"), &output), 0) << output;
    ASSERT_EQ(Shell(Arrow(lab + "'" + array.string() + "' --scheduler slurm --tasks 3"), &output),
              0)
        << output << OneHostCluster::Log(array / "logs" / "r00-t00000.txt");
    EXPECT_NE(output.find("submitted job array"), std::string::npos) << output;
    EXPECT_EQ(OneHostCluster::Read(array / "report.json"),
              OneHostCluster::Read(local / "report.json"));
    for (int k = 0; k < 3; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "r00-t%05d.jsonl", k);
        EXPECT_TRUE(fs::exists(array / "summaries" / name)) << name;
    }

    // Task 2 (players 5 and 6) holds after one player; it is cancelled there.
    const pid_t submitter =
        Start("env ARROW_LAB_HOLD_AFTER=0:2:1 " +
              Arrow(lab + "'" + cut.string() + "' --scheduler slurm --tasks 3") + " >'" +
              (dir.path() / "cut.out").string() + "' 2>&1");
    ASSERT_TRUE(Within(120, [&] { return fs::exists(cut / "logs" / "held-r00-t00002"); }))
        << OneHostCluster::Log(dir.path() / "cut.out");
    std::string error;
    auto plan = engine::ReadJson(cut / "lab.json", error);
    ASSERT_TRUE(plan) << error;
    const std::string job = (*plan)["rounds"][0]["job"].get<std::string>();
    ASSERT_EQ(Shell("scancel " + job + "_2", &output), 0) << output;
    EXPECT_EQ(ExitOf(submitter), 1) << OneHostCluster::Log(dir.path() / "cut.out");
    auto partial = engine::ReadJson(cut / "report.json", error);
    ASSERT_TRUE(partial) << error;
    ASSERT_EQ((*partial)["failedTasks"].size(), 1U) << partial->dump(2);
    EXPECT_EQ((*partial)["failedTasks"][0]["job"], job + "_2");
    EXPECT_EQ((*partial)["failedTasks"][0]["state"], "CANCELLED");
    EXPECT_EQ((*partial)["missingPlayers"][0]["players"], json::array({6, 6}));

    ASSERT_EQ(Shell(Arrow("--resume '" + cut.string() + "' --scheduler slurm"), &output), 0)
        << output;
    EXPECT_EQ(OneHostCluster::Read(cut / "report.json"),
              OneHostCluster::Read(local / "report.json"));
}

}  // namespace
