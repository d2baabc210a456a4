// The files the programs write, on Windows: the C library's no-inherit
// flags, binary modes, and a write at an offset as a seek and a write.
#include "platform/shared/system_files.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <sys/stat.h>

FILE *SystemOpenStream(const char *path, const char *mode)
{
    return std::fopen(path, (std::string(mode) + "N").c_str());
}

int SystemCreateFile(const char *path, IfThere ifThere, int permissions)
{
    int there = ifThere == IfThere::refuse ? _O_EXCL : ifThere == IfThere::empty ? _O_TRUNC : 0;
    // Windows keeps only whether the owner may write.
    return _open(path, _O_WRONLY | _O_CREAT | there | _O_BINARY | _O_NOINHERIT,
                 (permissions & 0200) ? _S_IREAD | _S_IWRITE : _S_IREAD);
}

long long SystemWriteAt(int fd, const void *bytes, size_t size, uint64_t at)
{
    if (_lseeki64(fd, static_cast<long long>(at), SEEK_SET) < 0) return -1;
    return _write(fd, bytes, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}

int SystemMakeFolder(const char *path)
{
    return _mkdir(path);
}
