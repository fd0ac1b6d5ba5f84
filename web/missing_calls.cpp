// The two Linux calls the library makes that emscripten's C library declares but does not have,
// answered as a kernel without them answers: the block copy and the stream's own writing then
// serve, as they do on any other system.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

extern "C" ssize_t copy_file_range(int, off_t*, int, off_t*, size_t, unsigned) {
  errno = ENOSYS;
  return -1;
}

extern "C" int sync_file_range(int, off_t, off_t, unsigned) {
  errno = ENOSYS;
  return -1;
}
