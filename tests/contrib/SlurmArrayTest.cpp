#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/core/AddressShard.h"
#include "support/HttpServer.h"
#include "support/TempDir.h"

// Submits contrib/slurm/capture-array.sh to a one-node Slurm of the test's own (munged,
// slurmctld and slurmd on loopback ports of their own, with their configuration, state and logs
// in a temporary folder), as a 4-task array over a list of pages from the test's loopback
// server, and holds what the tasks wrote against the list.
namespace orbisk::test {
namespace {

namespace fs = std::filesystem;

constexpr int kPages = 40;
constexpr int kTasks = 4;
constexpr int kStartMs = 30000;
constexpr int kArrayMs = 180000;

std::string UserName() {
    const passwd* user = ::getpwuid(::geteuid());
    return user != nullptr ? user->pw_name : std::to_string(::geteuid());
}

// A port of loopback that was free a moment ago.
int FreePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::string Program(const char* name) {
    const QString found = QStandardPaths::findExecutable(
        name, {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"});
    return found.toStdString();
}

struct CommandRun {
    int status;  // -1 when it could not start or did not end in time
    std::string out;
};

class OneNodeSlurm {
public:
    explicit OneNodeSlurm(const fs::path& folder) : folder_(folder) {
        environment_ = QProcessEnvironment::systemEnvironment();
        // A test run inside a Slurm job must not talk to that job's cluster.
        for (const QString& name : environment_.keys()) {
            if (name.startsWith("SLURM_") || name.startsWith("SBATCH_") ||
                name.startsWith("SQUEUE_")) {
                environment_.remove(name);
            }
        }
        environment_.insert("SLURM_CONF", QString::fromStdString(Path("slurm.conf")));
    }

    ~OneNodeSlurm() {
        if (!jobs_.isEmpty()) {
            Command("scancel", jobs_, 10000);
        }
        // The last started first: slurmd, then slurmctld, then munged.
        for (auto it = daemons_.rbegin(); it != daemons_.rend(); ++it) {
            QProcess& daemon = **it;
            daemon.terminate();
            if (!daemon.waitForFinished(10000)) {
                daemon.kill();
                daemon.waitForFinished(5000);
            }
        }
    }

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // Starts munged, slurmctld and slurmd and waits until the node takes jobs; empty once it
    // does, else what went wrong with the daemons' own words.
    std::string Start() {
        for (const char* dir : {"state", "spool", "log"}) {
            fs::create_directories(folder_ / dir);
        }
        if (std::string failure = StartMunge(); !failure.empty()) {
            return failure;
        }
        WriteConfiguration();
        if (!StartDaemon("slurmctld", {"-D", "-i"})) {
            return "slurmctld did not start: " + Log("slurmctld");
        }
        if (!QTest::qWaitFor([&] { return Command("scontrol", {"ping"}).status == 0; }, kStartMs)) {
            return "slurmctld did not answer: " + Log("slurmctld");
        }
        if (!StartDaemon("slurmd", {"-D", "-N", "localhost"})) {
            return "slurmd did not start: " + Log("slurmd");
        }
        if (!QTest::qWaitFor(
                [&] {
                    const CommandRun state = Command("sinfo", {"-h", "-o", "%T"});
                    return state.status == 0 && state.out.starts_with("idle");
                },
                kStartMs)) {
            return "the node did not come up: " + Command("sinfo", {}).out + Log("slurmd") +
                   Log("slurmctld");
        }
        return {};
    }

    // Whether slurmd ended on its own, as it does when it may not run as this user.
    bool SlurmdEnded() const {
        return daemons_.size() >= 3 && daemons_[2]->state() == QProcess::NotRunning;
    }

    CommandRun Command(const char* name, const QStringList& arguments, int timeoutMs = 30000,
                       const QProcessEnvironment& extra = {}) {
        QProcess program;
        QProcessEnvironment environment = environment_;
        environment.insert(extra);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setWorkingDirectory(QString::fromStdString(folder_.string()));
        program.start(QString::fromStdString(Program(name)), arguments);
        // The event loop turns meanwhile, so that the loopback server answers the tasks.
        const bool ended =
            QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, timeoutMs);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        const bool exited = ended && program.exitStatus() == QProcess::NormalExit &&
                            program.error() != QProcess::FailedToStart;
        return {exited ? program.exitCode() : -1, program.readAll().toStdString()};
    }

    // Submits the script as a job and keeps its id, so that the job is cancelled should the
    // test end before it.
    CommandRun Submit(const QStringList& arguments, const QProcessEnvironment& extra) {
        CommandRun run = Command("sbatch", QStringList{"--parsable"} + arguments, 30000, extra);
        if (run.status == 0) {
            jobs_ << QString::fromStdString(run.out.substr(0, run.out.find_first_of(";\n")));
        }
        return run;
    }

    // Waits until no job is left in the queue.
    bool WaitForEmptyQueue(int timeoutMs) {
        return QTest::qWaitFor(
            [&] {
                const CommandRun queue = Command("squeue", {"-h", "-o", "%i %T"});
                return queue.status == 0 && queue.out.empty();
            },
            timeoutMs);
    }

    std::string Log(const std::string& daemon) const {
        return "\n--- " + daemon + " ---\n" + ReadBytes(Path("log/" + daemon + ".log")) +
               ReadBytes(Path("log/" + daemon + ".out"));
    }

private:
    std::string StartMunge() {
        // A key of this cluster's own; munged wants it readable by its owner alone.
        const std::string key = Path("munge.key");
        {
            std::ifstream random("/dev/urandom", std::ios::binary);
            std::string bytes(1024, '\0');
            random.read(bytes.data(), std::streamsize(bytes.size()));
            WriteBytes(key, bytes);
        }
        fs::permissions(key, fs::perms::owner_read);
        if (!StartDaemon("munged",
                         {"--foreground", "--force", "--key-file=" + QString::fromStdString(key),
                          "--socket=" + QString::fromStdString(Path("munge.socket")),
                          "--pid-file=" + QString::fromStdString(Path("munged.pid")),
                          "--seed-file=" + QString::fromStdString(Path("munged.seed")),
                          "--log-file=" + QString::fromStdString(Path("log/munged.log"))})) {
            return "munged did not start: " + Log("munged");
        }
        if (!QTest::qWaitFor([&] { return fs::exists(Path("munge.socket")); }, kStartMs)) {
            return "munged made no socket: " + Log("munged");
        }
        return {};
    }

    void WriteConfiguration() {
        const std::string user = UserName();
        std::ostringstream conf;
        conf << "ClusterName=orbisktest\n"
             // With its address, so that no resolver is asked (a fresh chroot has no /etc/hosts).
             << "SlurmctldHost=localhost(127.0.0.1)\n"
             << "SlurmctldPort=" << FreePort() << "\n"
             << "SlurmdPort=" << FreePort() << "\n"
             << "SlurmUser=" << user << "\n"
             << "SlurmdUser=" << user << "\n"
             << "AuthType=auth/munge\n"
             << "AuthInfo=socket=" << Path("munge.socket") << "\n"
             << "CredType=cred/munge\n"
             << "ProctrackType=proctrack/linuxproc\n"
             << "TaskPlugin=task/none\n"
             << "SwitchType=switch/none\n"
             << "MpiDefault=none\n"
             << "MailProg=/bin/true\n"
             << "JobAcctGatherType=jobacct_gather/none\n"
             << "AccountingStorageType=accounting_storage/none\n"
             << "SchedulerType=sched/builtin\n"
             << "SelectType=select/cons_tres\n"
             << "SelectTypeParameters=CR_Core\n"
             << "ReturnToService=2\n"
             << "StateSaveLocation=" << Path("state") << "\n"
             << "SlurmdSpoolDir=" << Path("spool") << "\n"
             << "SlurmctldPidFile=" << Path("slurmctld.pid") << "\n"
             << "SlurmdPidFile=" << Path("slurmd.pid") << "\n"
             << "SlurmctldLogFile=" << Path("log/slurmctld.log") << "\n"
             << "SlurmdLogFile=" << Path("log/slurmd.log")
             << "\n"
             // The node is said to have the cores the array asks for, whatever this machine has.
             << "SlurmdParameters=config_overrides\n"
             << "NodeName=localhost NodeAddr=127.0.0.1 CPUs=" << kTasks * 4
             << " RealMemory=1000 State=UNKNOWN\n"
             << "PartitionName=orbisk Nodes=localhost Default=YES MaxTime=INFINITE State=UP\n";
        WriteBytes(Path("slurm.conf"), conf.str());
    }

    bool StartDaemon(const char* name, const QStringList& arguments) {
        auto daemon = std::make_unique<QProcess>();
        daemon->setProcessEnvironment(environment_);
        daemon->setProcessChannelMode(QProcess::MergedChannels);
        daemon->setStandardOutputFile(
            QString::fromStdString(Path("log/" + std::string(name) + ".out")));
        // Should the test itself be killed, its daemons go with it.
        daemon->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        daemon->start(QString::fromStdString(Program(name)), arguments);
        const bool started = daemon->waitForStarted(10000);
        daemons_.push_back(std::move(daemon));
        return started;
    }

    fs::path folder_;
    QProcessEnvironment environment_;
    std::vector<std::unique_ptr<QProcess>> daemons_;
    QStringList jobs_;  // the ids of the jobs submitted, for scancel
};

QColor ColourOf(int page) {
    return QColor::fromHsv((page * 37) % 360, 200, 200);
}

std::string Html(int page) {
    const std::string title = "Page " + std::to_string(page);
    return "<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
           "</title><style>body{margin:0}</style></head><body><div style=\"height:" +
           std::to_string(1200 + page * 10) +
           "px;background:" + ColourOf(page).name().toStdString() + "\"></div></body></html>";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

TEST(SlurmCaptureArray, CapturesEveryPageOfTheListOnceBetweenItsTasks) {
    for (const char* name : {"munged", "slurmctld", "slurmd", "sbatch", "squeue", "scontrol"}) {
        ASSERT_FALSE(Program(name).empty())
            << name << " is missing: scripts/setup --test installs slurm-wlm and munge";
    }
    TempDir dir;
    // The daemons, running as this user, need only reach their own folder.
    OneNodeSlurm slurm(dir.Path());
    if (const std::string failure = slurm.Start(); !failure.empty()) {
        if (::geteuid() != 0 && slurm.SlurmdEnded()) {
            GTEST_SKIP() << "slurmd does not run for a user other than root here, so the "
                            "array cannot be run: "
                         << failure;
        }
        FAIL() << failure;
    }

    HttpServer server;
    std::map<std::string, int> pageOf;
    std::string list = "# the pages of the array\n\n";
    for (int page = 1; page <= kPages; ++page) {
        const QString path = QString("/page-%1.html").arg(page);
        server.ServeHtml(path, QByteArray::fromStdString(Html(page)));
        const std::string address = server.Url(path).toStdString();
        pageOf[address] = page;
        list += address + "\n";
    }
    const std::string listFile = dir.File("list.txt");
    WriteBytes(listFile, list);
    const fs::path out = dir.Path() / "captures";

    QProcessEnvironment jobEnvironment;
    jobEnvironment.insert("ORBISK", ORBISK_EXECUTABLE);
    // The engine's sandbox does not start for root; the tasks run as the user who submits them.
    if (::geteuid() == 0) {
        jobEnvironment.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    const QString script = ORBISK_SOURCE_DIR "/contrib/slurm/capture-array.sh";
    const CommandRun array = slurm.Submit(
        {"--export=ALL", "--array=0-" + QString::number(kTasks - 1),
         "--output=" + QString::fromStdString(slurm.Path("task-%a.out")), script,
         QString::fromStdString(listFile), QString::fromStdString(out.string()), "--timeout", "60"},
        jobEnvironment);
    ASSERT_EQ(array.status, 0) << array.out;
    const std::string job = array.out.substr(0, array.out.find_first_of(";\n"));
    const CommandRun join =
        slurm.Submit({"--export=ALL", "--dependency=afterany:" + QString::fromStdString(job),
                      "--output=" + QString::fromStdString(slurm.Path("join.out")),
                      ORBISK_SOURCE_DIR "/contrib/slurm/join-reports.sh",
                      QString::fromStdString(out.string()), QString::number(kTasks)},
                     jobEnvironment);
    ASSERT_EQ(join.status, 0) << join.out;
    ASSERT_TRUE(slurm.WaitForEmptyQueue(kArrayMs))
        << slurm.Command("squeue", {}).out << slurm.Log("slurmd");

    std::string taskOutputs;
    for (int task = 0; task < kTasks; ++task) {
        taskOutputs += "\n--- task " + std::to_string(task) + " ---\n" +
                       ReadBytes(slurm.Path("task-" + std::to_string(task) + ".out"));
    }
    SCOPED_TRACE(taskOutputs);
    // Finished jobs stay in slurmctld's memory for a few minutes, so their ends can be read.
    const CommandRun states =
        slurm.Command("scontrol", {"-o", "show", "job", QString::fromStdString(job)});
    int completed = 0;
    for (const std::string& line : Lines(states.out)) {
        EXPECT_NE(line.find("JobState=COMPLETED"), std::string::npos) << line;
        EXPECT_NE(line.find("ExitCode=0:0"), std::string::npos) << line;
        completed += line.find("JobState=COMPLETED") != std::string::npos;
    }
    EXPECT_EQ(completed, kTasks) << states.out;

    std::map<std::string, int> reported;  // the times each address was reported
    size_t files = 0;
    for (int task = 0; task < kTasks; ++task) {
        const fs::path folder = out / ("task-" + std::to_string(task));
        const cli::AddressShard shard{uint32_t(task), uint32_t(kTasks)};
        std::set<std::string> named;
        for (const std::string& line : Lines(ReadBytes((folder / "report.jsonl").string()))) {
            const QJsonObject report =
                QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
            const std::string address = report["address"].toString().toStdString();
            ++reported[address];
            EXPECT_EQ(report["status"].toString(), "written") << line;
            EXPECT_TRUE(shard.Holds(address)) << address << " captured by task " << task;
            const std::string file = report["file"].toString().toStdString();
            EXPECT_EQ(fs::path(file).parent_path(), folder) << line;
            named.insert(fs::path(file).filename().string());
            // The page itself, on its pixels: its own colour, at its own height.
            const QImage image(QString::fromStdString(file));
            ASSERT_FALSE(image.isNull()) << file;
            const int page = pageOf[address];
            EXPECT_EQ(image.height(), 1200 + page * 10) << file;
            const QColor pixel = image.pixelColor(image.width() / 2, image.height() / 2);
            const QColor expected = ColourOf(page);
            EXPECT_LE(std::abs(pixel.red() - expected.red()) +
                          std::abs(pixel.green() - expected.green()) +
                          std::abs(pixel.blue() - expected.blue()),
                      24)
                << file << " " << pixel.name().toStdString() << " for "
                << expected.name().toStdString();
        }
        // The task's summary, in Slurm's output file, counts the pages the others took.
        const std::string summary =
            "(shard " + std::to_string(task) + "/" + std::to_string(kTasks) + "; " +
            std::to_string(kPages - int(named.size())) + " addresses of the list in other shards)";
        EXPECT_NE(ReadBytes(slurm.Path("task-" + std::to_string(task) + ".out")).find(summary),
                  std::string::npos)
            << summary;
        std::set<std::string> onDisk;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name != "report.jsonl" && name != ".orbisk-batch" && name != ".orbisk-writing") {
                onDisk.insert(name);
            }
        }
        EXPECT_EQ(onDisk, named) << folder;
        files += onDisk.size();
    }
    EXPECT_EQ(files, size_t(kPages));
    std::map<std::string, int> once;
    for (const auto& [address, page] : pageOf) {
        once[address] = 1;
    }
    EXPECT_EQ(reported, once);

    // The joining job, started once the array ended, holds every task's lines.
    EXPECT_EQ(Lines(ReadBytes((out / "report.jsonl").string())).size(), size_t(kPages));
    EXPECT_NE(ReadBytes(slurm.Path("join.out")).find("40 written, 0 skipped, 0 failed"),
              std::string::npos)
        << ReadBytes(slurm.Path("join.out"));
}

}  // namespace
}  // namespace orbisk::test

int main(int argc, char* argv[]) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
