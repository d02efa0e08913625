/* Starts a program and times it, on the monotonic clock from just before its
 * exec to its exit, as map_wait times a program from just before its exec to
 * its first frame: a second start measured the way the peer it is compared
 * with is, without the shell's own forks around it. One line on standard
 * output:
 *   pid=<pid> exit_ms=<t> status=<exit status, or -signal>
 * The program's own output goes where this one's goes.
 * usage: exit_wait <program> [arguments...]
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: exit_wait <program> [arguments...]\n");
        return 2;
    }
    const double start = now_ms();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("fork");
        return 1;
    }
    if (pid == 0) {
        execvp(argv[1], argv + 1);
        perror(argv[1]);
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) {
        perror("waitpid");
        return 1;
    }
    const double end = now_ms();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    printf("pid=%d exit_ms=%.2f status=%d\n", (int)pid, end - start, code);
    return 0;
}
