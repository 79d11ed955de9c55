#include <startup/thread_supply.h>

#include <QDBusConnection>
#include <QString>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

namespace qnd {

namespace {

// Qt names the thread of its D-Bus connections after the class that runs
// it, cut to the 15 characters a thread name holds.
constexpr const char* kQtBusThreadName = "QDBusConnection";
// A thread that was started runs within milliseconds; one that was refused
// never does. On a loaded two-core machine the first takes well under this.
constexpr auto kThreadStartWait = std::chrono::seconds(2);
constexpr auto kThreadStartPoll = std::chrono::milliseconds(5);

void* WaitForRelease(void* gate)
{
    pthread_mutex_lock(static_cast<pthread_mutex_t*>(gate));
    pthread_mutex_unlock(static_cast<pthread_mutex_t*>(gate));
    return nullptr;
}

// The threads of this process, and whether one of them has the name.
struct Tasks {
    std::size_t count = 0;
    bool named = false;
};

Tasks ThisProcessTasks(const char* name)
{
    Tasks tasks;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        ++tasks.count;
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            tasks.named = true;
    }
    return tasks;
}

} // namespace

int CountStartableThreads(int most)
{
    pthread_mutex_t gate = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_lock(&gate);
    std::vector<pthread_t> started;
    for (int i = 0; i < most; ++i) {
        pthread_t thread{};
        if (pthread_create(&thread, nullptr, WaitForRelease, &gate) != 0)
            break;
        started.push_back(thread);
    }
    pthread_mutex_unlock(&gate);
    for (const pthread_t thread : started)
        pthread_join(thread, nullptr);
    return static_cast<int>(started.size());
}

bool StartQtBusThread()
{
    // Nothing else starts a thread meanwhile: one more task is Qt's, should
    // a later Qt name it otherwise.
    const std::size_t before = ThisProcessTasks(kQtBusThreadName).count;
    // Looking a connection up by name makes Qt's connection manager, whose
    // constructor starts the thread; nothing is connected.
    const QDBusConnection lookup(QStringLiteral("quendle-start"));
    const auto until = std::chrono::steady_clock::now() + kThreadStartWait;
    for (;;) {
        const Tasks tasks = ThisProcessTasks(kQtBusThreadName);
        if (tasks.named || tasks.count > before)
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(kThreadStartPoll);
    }
}

} // namespace qnd
