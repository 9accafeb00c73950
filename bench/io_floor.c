/* io_floor: the bare I/O a scan cannot do without, for comparison with
 * sokuro-scan. It walks a folder tree with opendir/readdir, taking the entry
 * type from d_type (links are not followed; only an entry of unknown type is
 * asked about with lstat), and reads the first 20000 bytes of every regular
 * file with a single open/read/close. Nothing is examined or printed per file;
 * the number of files and of bytes read goes to standard error at the end.
 * The exit status is 1 when an entry could not be listed, opened or read.
 *
 *   io_floor FOLDER
 */
#define _DEFAULT_SOURCE /* d_type and the DT_ constants */

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBytesRead = 20000 };

static unsigned char g_buffer[kBytesRead];
static unsigned long long g_files, g_bytes, g_errors;

static void ReadHead(const char* path) {
  int fd = open(path, O_RDONLY);
  if (fd < 0) {
    ++g_errors;
    return;
  }
  ssize_t n = read(fd, g_buffer, sizeof g_buffer);
  close(fd);
  if (n < 0) {
    ++g_errors;
    return;
  }
  ++g_files;
  g_bytes += (unsigned long long)n;
}

/* `path` holds the folder's path in its first `len` bytes and has room for
 * PATH_MAX bytes; it is extended for each entry and restored on return. */
static void Walk(char* path, size_t len) {
  DIR* dir = opendir(path);
  if (!dir) {
    ++g_errors;
    return;
  }
  if (len == 0 || path[len - 1] != '/') path[len++] = '/';
  struct dirent* e;
  while ((e = readdir(dir)) != NULL) {
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    size_t nameLen = strlen(name);
    if (len + nameLen + 2 > PATH_MAX) {
      ++g_errors;
      continue;
    }
    memcpy(path + len, name, nameLen + 1);
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (lstat(path, &st) != 0) {
        ++g_errors;
        continue;
      }
      type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
    }
    if (type == DT_REG)
      ReadHead(path);
    else if (type == DT_DIR)
      Walk(path, len + nameLen);
  }
  closedir(dir);
  path[len] = '\0';
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  static char path[PATH_MAX];
  size_t len = strlen(argv[1]);
  if (len == 0 || len + 2 > PATH_MAX) {
    fprintf(stderr, "io_floor: bad folder name\n");
    return 2;
  }
  memcpy(path, argv[1], len + 1);
  Walk(path, len);
  fprintf(stderr, "io_floor: %llu files, %llu bytes read, %llu errors\n", g_files, g_bytes,
          g_errors);
  return g_errors ? 1 : 0;
}
