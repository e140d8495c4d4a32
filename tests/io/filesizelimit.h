#ifndef FILESIZELIMIT_H
#define FILESIZELIMIT_H

#include <csignal>
#include <sys/resource.h>

// While alive, writes beyond the given file size fail with EFBIG (as a full disk would, and as
// permissions would not for root); the signal such a write raises is ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        d_set = getrlimit(RLIMIT_FSIZE, &d_saved) == 0;
        d_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = d_saved;
        limited.rlim_cur = bytes;
        d_set = d_set && setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &d_saved);
        std::signal(SIGXFSZ, d_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const
    {
        return d_set;
    }

private:
    rlimit d_saved {};
    void (*d_previousHandler)(int) = SIG_DFL;
    bool d_set = false;
};

#endif // FILESIZELIMIT_H
