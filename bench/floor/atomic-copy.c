// The least a copy of a tree can do while no target is ever seen half-written and each keeps its source's
// permission bits and times: every file is written into an unnamed file of its target folder and then
// linked under its name. No checks, no reports, no error recovery: a measure of the floor for plmbatch's
// copy, run beside cp and rsync by bench/run.sh.
//
//   atomic-copy SOURCE TARGET     copies SOURCE into TARGET/<last part of SOURCE>
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <libgen.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char target_root[4096];
static size_t source_prefix;

static int fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "atomic-copy: %s failed\n", what);
  return 1;
}

static int visit(const char* path, const struct stat* st, int type, struct FTW* ftw) {
  (void)ftw;
  char target[8192];
  snprintf(target, sizeof target, "%s%s", target_root, path + source_prefix);
  if (type == FTW_D) return mkdir(target, 0755) == 0 || errno == EEXIST ? 0 : fail("mkdir", target);
  if (type != FTW_F || !S_ISREG(st->st_mode)) return 0;
  const int in = open(path, O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail("open", path);
  struct stat source;
  if (fstat(in, &source) != 0) return fail("fstat", path);
  char dir[8192];
  snprintf(dir, sizeof dir, "%s", target);
  const int out = open(dirname(dir), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (out < 0) return fail("open O_TMPFILE", target);
  off_t done = 0;
  while (done < source.st_size) {
    const ssize_t n = copy_file_range(in, NULL, out, NULL, (size_t)(source.st_size - done), 0);
    if (n <= 0) return fail("copy_file_range", target);
    done += n;
  }
  const struct timespec times[2] = {source.st_atim, source.st_mtim};
  if (fchmod(out, source.st_mode & 0777) != 0 || futimens(out, times) != 0) return fail("mode/time", target);
  // By the descriptor where the kernel allows it, else through /proc's name for it.
  if (linkat(out, "", AT_FDCWD, target, AT_EMPTY_PATH) != 0) {
    char self[64];
    snprintf(self, sizeof self, "/proc/self/fd/%d", out);
    if ((errno != ENOENT && errno != EPERM && errno != EACCES) ||
        linkat(AT_FDCWD, self, AT_FDCWD, target, AT_SYMLINK_FOLLOW) != 0)
      return fail("linkat", target);
  }
  close(out);
  close(in);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: atomic-copy SOURCE TARGET\n");
    return 64;
  }
  char source[4096];
  snprintf(source, sizeof source, "%s", argv[1]);
  const size_t length = strlen(source);
  if (length > 1 && source[length - 1] == '/') source[length - 1] = '\0';
  char base[4096];
  snprintf(base, sizeof base, "%s", source);
  snprintf(target_root, sizeof target_root, "%s/%s", argv[2], basename(base));
  source_prefix = strlen(source);
  return nftw(source, visit, 64, FTW_PHYS) == 0 ? 0 : 1;
}
