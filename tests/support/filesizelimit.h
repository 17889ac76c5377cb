#pragma once

#include <sys/resource.h>

// Files written by this process may grow no further than `bytes` while it
// lives (a full disk as a writer meets it: the write fails); the signal
// such a write raises is ignored.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_before {};
    bool m_set = false;
    void (*m_previousHandler)(int) = nullptr;
};
