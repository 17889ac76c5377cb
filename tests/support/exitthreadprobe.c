/* Preloaded (LD_PRELOAD) into a program a test starts. Its destructor runs
 * as the process's last exit step, after every exit handler and the
 * destructors of the program and its libraries: it writes the system names
 * of the threads still running then, one a line, to
 * "$TOVANE_EXIT_THREAD_PROBE/<process id>.threads". Plain C without the
 * sanitizers, so that it loads into any process the program starts. */
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((destructor)) static void writeThreadsLeft(void)
{
    const char *folder = getenv("TOVANE_EXIT_THREAD_PROBE");
    if (!folder || !*folder)
        return;
    char path[4096];
    snprintf(path, sizeof path, "%s/%ld.threads", folder, (long)getpid());
    FILE *out = fopen(path, "w");
    DIR *tasks = opendir("/proc/self/task");
    if (!out || !tasks) {
        if (out)
            fclose(out);
        if (tasks)
            closedir(tasks);
        return;
    }
    const struct dirent *task;
    while ((task = readdir(tasks)) != NULL) {
        if (task->d_name[0] == '.')
            continue;
        char commPath[512];
        snprintf(commPath, sizeof commPath, "/proc/self/task/%s/comm", task->d_name);
        const int comm = open(commPath, O_RDONLY);
        if (comm < 0)
            continue;
        char name[64];
        const ssize_t read = pread(comm, name, sizeof name - 1, 0);
        close(comm);
        if (read > 0) {
            name[read] = '\0';
            fputs(name, out); /* the system ends it with a line feed */
        }
    }
    closedir(tasks);
    fclose(out);
}
