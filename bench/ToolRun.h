// Runs the maintenance tool as a child process for the benchmarks that measure it as a whole: its
// exit code, CPU and wall time, peak resident memory (from wait4) and standard output.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct ToolRun {
    int exitCode = -1;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    long peakKb = 0;
    QByteArray output;
};

inline ToolRun runTool(const QString& tool, const QStringList& args, const QString& outFile) {
    ToolRun r;
    QList<QByteArray> store{tool.toLocal8Bit()};
    for (const QString& a : args)
        store.append(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : store)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    timespec t0{}, t1{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = ::open(outFile.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0)
            dup2(fd, STDOUT_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.cpuSeconds =
        double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    r.wallSeconds = double(t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) / 1e9;
    r.peakKb = use.ru_maxrss;
    QFile f(outFile);
    if (f.open(QIODevice::ReadOnly))
        r.output = f.readAll();
    return r;
}
