// Test helper: runs the real tessaly binary headless in a scratch folder
// holding a copy of data/, with a chosen environment and standard input.
#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TessalyRun {
    int exitCode = -1;
    std::string out;     // standard output
    std::string trace;   // the trace file
};

// A fresh folder under the system's temporary folder, holding a copy of
// every file of data/.
inline std::string ScratchDataFolder(void)
{
    char pattern[] = "/tmp/tessaly-test-XXXXXX";
    const char *made = mkdtemp(pattern);
    if (!made) return "";
    std::string dir = made;
    for (const auto &entry : std::filesystem::directory_iterator(TESSALY_DATA_DIR)) {
        if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
        }
    }
    return dir;
}

inline std::string ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteWholeFile(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline void WriteWholeFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
}

// Starts tessaly in `dir` with `args` (the count is what matters), the
// environment `env` ("NAME=value" items) on top of a bare one (PATH, and
// TESSALY_DISPLAY=none, SDL_AUDIODRIVER=dummy unless `env` names them), and
// `input` as standard input. The trace is always written, to dir/.trace.
// `addressSpaceBytes`, when not 0, caps the run's memory (RLIMIT_AS).
// Returns the child's process id.
inline pid_t StartTessaly(const std::string &dir, const std::vector<std::string> &env,
                          const std::string &input = "", const std::vector<std::string> &args = {},
                          size_t addressSpaceBytes = 0)
{
    std::string inPath = dir + "/.stdin", outPath = dir + "/.stdout", tracePath = dir + "/.trace";
    WriteWholeFile(inPath, input);
    WriteWholeFile(tracePath, "");
    std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TESSALY_TRACE=" + tracePath};
    bool display = false, audio = false;
    for (const std::string &e : env) {
        if (e.rfind("TESSALY_DISPLAY=", 0) == 0) display = true;
        if (e.rfind("SDL_AUDIODRIVER=", 0) == 0) audio = true;
        environment.push_back(e);
    }
    if (!display) environment.push_back("TESSALY_DISPLAY=none");
    if (!audio) environment.push_back("SDL_AUDIODRIVER=dummy");

    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        if (addressSpaceBytes) {
            rlimit limit;
            limit.rlim_cur = limit.rlim_max = addressSpaceBytes;
            setrlimit(RLIMIT_AS, &limit);
        }
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> argv = {const_cast<char *>(TESSALY_BINARY)};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(TESSALY_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    return child;
}

// Waits for the run started in `dir` to end; its exit code is 128 + the
// signal's number when a signal ended it.
inline TessalyRun FinishTessaly(const std::string &dir, pid_t child)
{
    TessalyRun run;
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadWholeFile(dir + "/.stdout");
    run.trace = ReadWholeFile(dir + "/.trace");
    return run;
}

// StartTessaly, then FinishTessaly.
inline TessalyRun RunTessaly(const std::string &dir, const std::vector<std::string> &env,
                             const std::string &input = "", const std::vector<std::string> &args = {})
{
    return FinishTessaly(dir, StartTessaly(dir, env, input, args));
}

// The trace's engine lines, in order.
inline std::vector<std::string> EngineLines(const std::string &trace)
{
    std::vector<std::string> lines;
    std::istringstream in(trace);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("engine ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

inline void RemoveFolder(const std::string &dir)
{
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
