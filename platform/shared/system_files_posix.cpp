// The files the programs write, on a POSIX system: glibc's close-on-exec
// flags, pwrite.
#include "platform/shared/system_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

// Wraps the POSIX file calls so that files opened here close themselves when a child process
// starts a new program.
FILE *SystemOpenStream(const char *path, const char *mode)
{
    return std::fopen(path, (std::string(mode) + "e").c_str());
}

int SystemCreateFile(const char *path, IfThere ifThere, int permissions)
{
    // keep adds no flag, so old bytes stay until overwritten. refuse's O_EXCL needs the O_CREAT
    // below to make an existing path fail.
    int there = ifThere == IfThere::refuse ? O_EXCL : ifThere == IfThere::empty ? O_TRUNC : 0;
    return open(path, O_WRONLY | O_CREAT | there | O_CLOEXEC, static_cast<mode_t>(permissions));
}

long long SystemWriteAt(int fd, const void *bytes, size_t size, uint64_t at)
{
    return pwrite(fd, bytes, size, static_cast<off_t>(at));
}

int SystemMakeFolder(const char *path)
{
    return mkdir(path, 0777);
}
