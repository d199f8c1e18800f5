// The least a conversion of a folder of small WAVs has to do, with nothing else: for each file,
// read it (the readers look at its first bytes and at every byte of its last 112 KiB, so a small
// file is read whole), look for a 4-byte text in those last 112 KiB, write the bytes under a
// temporary name in the destination folder and rename the file into place (never a half-written
// file under its own name); at the end, flush the destination's file system. bench/run builds it
// and measures it beside cp -r and the conversion: what the conversion costs above it is the
// program's own work.
//
// Linux only. Usage: least_work SOURCE_FOLDER DESTINATION_FOLDER

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: least_work SOURCE_FOLDER DESTINATION_FOLDER\n");
    return 2;
  }
  const std::string source = argv[1];
  const std::string destination = argv[2];
  if (::mkdir(destination.c_str(), 0777) != 0) {
    std::perror(destination.c_str());
    return 1;
  }
  DIR* folder = ::opendir(source.c_str());
  if (!folder) {
    std::perror(source.c_str());
    return 1;
  }
  constexpr std::size_t kTail = 112 * 1024;
  std::vector<char> bytes;
  long marks = 0;
  const std::string temporary = destination + "/.least-work.tmp";
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const std::string from = source + "/" + entry->d_name;
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0) {
      std::perror(from.c_str());
      return 1;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    bytes.resize(size);
    if (::pread(in, bytes.data(), size, 0) != static_cast<ssize_t>(size)) {
      std::perror(from.c_str());
      return 1;
    }
    const std::string_view view(bytes.data(), size);
    if (view.substr(size > kTail ? size - kTail : 0).find("AIR1") != std::string_view::npos) ++marks;
    const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0 || ::write(out, bytes.data(), size) != static_cast<ssize_t>(size) || ::close(out) != 0) {
      std::perror(temporary.c_str());
      return 1;
    }
    ::close(in);
    const std::string to = destination + "/" + entry->d_name;
    if (::rename(temporary.c_str(), to.c_str()) != 0) {
      std::perror(to.c_str());
      return 1;
    }
  }
  ::closedir(folder);
  const int flush = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (flush < 0 || ::syncfs(flush) != 0) {
    std::perror(destination.c_str());
    return 1;
  }
  ::close(flush);
  // The count is printed so that the search is not left out by the compiler.
  std::printf("%ld files with the text\n", marks);
  return 0;
}
