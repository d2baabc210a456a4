// DOS file presence tests and data files on the host's file system.
#include "platform/files.h"

#include "platform/timeline_internal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FILE *FileOpenForReading(const char *name)
{
    // O_NONBLOCK: a FIFO with no writer, or a device, must not hold the open
    // up; what is not a regular file is then refused before any read.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE *file = fdopen(fd, "rb");
    if (!file) close(fd);
    else TimelineFileOpened(name);
    return file;
}

int FileCanOpen(const char *name)
{
    FILE *file = FileOpenForReading(name);
    if (!file) return 0;
    std::fclose(file);
    return 1;
}
