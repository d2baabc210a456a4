// The recorder's dealings with Windows.
#include "record/system.h"

#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/machine.h"

void InputFromNothing(void)
{
    int null = _open("NUL", _O_RDONLY | _O_NOINHERIT);
    if (null >= 0) {
        _dup2(null, 0);
        _close(null);
    }
}

void SetVariable(const char *name, const char *value)
{
    _putenv_s(name, value);
}

void UnsetVariable(const char *name)
{
    // An empty value removes the variable on Windows.
    _putenv_s(name, "");
}

// The stop (a console control event) reaches the stand-in, never the C
// library, so the stand-in's is the one there is.
int HeldStopSignal(void)
{
    return MachineStopSignal();
}

FileLook LookAtFile(const std::string &path)
{
    struct _stat64 st;
    if (_stat64(path.c_str(), &st) != 0) return {};
    return {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
            static_cast<uint64_t>(st.st_size), static_cast<int64_t>(st.st_mtime), 0};
}
