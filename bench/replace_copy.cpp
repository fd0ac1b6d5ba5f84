// The floor of a safe verbatim copy, for the benchmark: copies a file in the kernel into a
// temporary file beside the target and renames it over the target, as tracksnip puts its
// output in place, but reads nothing of it.
//   replace_copy FROM TO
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

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: replace_copy FROM TO\n");
    return 2;
  }
  int in = open(argv[1], O_RDONLY);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return fail(argv[1]);
  std::string temp = std::string(argv[2]) + ".replace-XXXXXX";
  int out = mkstemp(temp.data());
  if (out < 0) return fail(temp.c_str());
  for (off_t left = st.st_size; left > 0;) {
    ssize_t n = copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(left), 0);
    if (n <= 0) return fail("copy_file_range", temp);
    left -= n;
  }
  if (close(out) != 0 || rename(temp.c_str(), argv[2]) != 0) return fail(argv[2], temp);
  return 0;
}
