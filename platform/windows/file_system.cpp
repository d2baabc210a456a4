// The data files' side of a Windows file system: regular files only (never
// a folder, a device such as NUL or COM1, or a pipe) and the current folder.
#include "platform/file_system.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace {
// `path` opened with `access` when it is a file on a disk that is not a
// folder; INVALID_HANDLE_VALUE otherwise. The handle is not inherited.
HANDLE OpenRegular(const char *path, DWORD access)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open at all.
    HANDLE h = CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return h;
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}
}  // namespace

FILE *FileSystemOpenRegular(const char *path)
{
    HANDLE h = OpenRegular(path, GENERIC_READ);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE *file = _fdopen(fd, "rb");
    if (!file) _close(fd);
    return file;
}

bool FileSystemIsRegular(const char *path)
{
    HANDLE h = OpenRegular(path, 0);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

std::string FileSystemCurrentFolder(void)
{
    DWORD size = GetCurrentDirectoryA(0, nullptr);
    if (size == 0) return ".";
    std::string here(size, '\0');
    DWORD n = GetCurrentDirectoryA(size, here.data());
    if (n == 0 || n >= size) return ".";
    here.resize(n);
    for (char &c : here) {
        if (c == '\\') c = '/';
    }
    return here;
}

std::vector<std::string> FileSystemDataFolders(const std::string &)
{
    return {};
}
