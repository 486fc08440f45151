// Another Wine process seen from the Unix side, through Wine's Z: drive: its
// threads with their names, CPU time, nice value and the cores they may run
// on. Wine's own calls leave out the threads a driver starts itself (Mesa's
// rasterizers) and say nothing of the Unix scheduling. The process is found
// by its program's path in its command line (other copies of the program may
// run on the machine).
#pragma once
#include <windows.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

struct UnixThread {
    std::string id, name; // the thread's Unix id and its name
    double seconds;       // CPU time so far, user and system
    int nice;             // its nice value
    int cores;            // cores it may run on
};

inline std::string ReadUnixFile(const std::string &path)
{
    char text[4096] = {};
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return "";
    size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    return std::string(text, n);
}

inline std::string FoldedPath(std::string text)
{
    for (char &c : text)
        c = c == '/' ? '\\' : (char)tolower((unsigned char)c);
    return text;
}

// The folder Z:\proc\PID of the process running program, "" when none.
inline std::string UnixProcessFolder(const std::string &program)
{
    std::string wanted = FoldedPath(program), folder;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return "";
    do {
        if (found.cFileName[0] < '0' || found.cFileName[0] > '9') continue;
        std::string dir = std::string("Z:\\proc\\") + found.cFileName;
        std::string line = ReadUnixFile(dir + "\\cmdline");
        for (char &c : line)
            if (!c) c = ' ';
        if (FoldedPath(line).find(wanted) != std::string::npos) folder = dir;
    } while (folder.empty() && FindNextFileA(search, &found));
    FindClose(search);
    return folder;
}

// CPU seconds (user and system ticks of 1/100 s, fields 14 and 15 of a
// stat file) and the nice value (field 19).
inline double UnixStatSeconds(const std::string &stat, int *nice = 0)
{
    size_t close = stat.rfind(')');
    unsigned long long user = 0, system = 0;
    long priority = 0, niceness = 0;
    if (close == std::string::npos ||
        sscanf(stat.c_str() + close + 2,
               "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu %*d %*d %ld %ld", &user, &system,
               &priority, &niceness) != 4)
        return 0;
    if (nice) *nice = (int)niceness;
    return (user + system) / 100.0;
}

// The cores of a status file's "Cpus_allowed_list:" line ("0-1,3" is 3).
inline int UnixAllowedCores(const std::string &status)
{
    const char *key = "Cpus_allowed_list:";
    size_t at = status.find(key);
    if (at == std::string::npos) return 0;
    const char *p = status.c_str() + at + strlen(key);
    int cores = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == ',')
            ++p;
        if (*p < '0' || *p > '9') break;
        char *end = 0;
        long first = strtol(p, &end, 10), last = first;
        if (*end == '-') last = strtol(end + 1, &end, 10);
        if (last >= first) cores += (int)(last - first + 1);
        p = end;
    }
    return cores;
}

// CPU seconds of the whole process, every thread included; 0 when not found.
inline double UnixProcessSeconds(const std::string &program)
{
    std::string folder = UnixProcessFolder(program);
    return folder.empty() ? 0 : UnixStatSeconds(ReadUnixFile(folder + "\\stat"));
}

// Every thread of the process; the first is its main thread.
inline std::vector<UnixThread> UnixThreads(const std::string &program)
{
    std::vector<UnixThread> threads;
    std::string folder = UnixProcessFolder(program);
    if (folder.empty()) return threads;
    std::string main = folder.substr(folder.rfind('\\') + 1);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\task\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return threads;
    do {
        if (found.cFileName[0] < '0' || found.cFileName[0] > '9') continue;
        std::string task = folder + "\\task\\" + found.cFileName;
        UnixThread t = {found.cFileName, ReadUnixFile(task + "\\comm"), 0, 0, 0};
        while (!t.name.empty() && t.name.back() == '\n')
            t.name.pop_back();
        t.seconds = UnixStatSeconds(ReadUnixFile(task + "\\stat"), &t.nice);
        t.cores = UnixAllowedCores(ReadUnixFile(task + "\\status"));
        if (t.id == main)
            threads.insert(threads.begin(), t);
        else
            threads.push_back(t);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return threads;
}
