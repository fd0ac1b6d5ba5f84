// The floor of a safe output, for the benchmark: copies each file in the kernel into a
// temporary file beside its target and renames it over the target, as tracksnip puts its
// outputs in place, but reads nothing of them.
//   replace_copy FROM TO [FROM TO ...]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

static int fail(const char* what, const std::string& temp = "") {
  std::perror(what);
  if (!temp.empty()) unlink(temp.c_str());
  return 1;
}

// Copies from into a temporary file and renames that over to; 0, or 1 after saying what failed.
static int replace(const char* from, const char* to) {
  int in = open(from, O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return fail(from);
  std::string temp = std::string(to) + ".replace-XXXXXX";
  int out = mkstemp(temp.data());
  if (out < 0) return fail(temp.c_str());
  for (off_t left = st.st_size; left > 0;) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    if (n <= 0) return fail("copy_file_range", temp);
    left -= n;
  }
  close(in);
  if (close(out) != 0 || rename(temp.c_str(), to) != 0) return fail(to, temp);
  return 0;
}

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: replace_copy FROM TO [FROM TO ...]\n");
    return 2;
  }
  for (int i = 1; i < argc; i += 2)
    if (replace(argv[i], argv[i + 1]) != 0) return 1;
  return 0;
}
