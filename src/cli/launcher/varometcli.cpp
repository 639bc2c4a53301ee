// varomet-cli as users and scripts start it: answers --version itself, and hands every command to
// varomet-cli-run with the same arguments (execv: its output, errors and exit status are the
// command's). It links nothing but the C library, so a script that asks for the version, or starts
// it to see whether it is there, does not wait for Qt and its libraries to be loaded.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::string ProgramDirectory(const char *argv0) {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  std::string self = n > 0 ? std::string(path.data(), std::size_t(n)) : std::string(argv0);
  const std::size_t slash = self.rfind('/');
  return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}
}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-v") == 0)) {
    std::printf("varomet-cli %s\n", VAROMET_VERSION);
    return 0;
  }
  // Beside this program in the build tree, in <prefix>/libexec/varomet when installed.
  const std::string dir = ProgramDirectory(argv[0]);
  std::string program = dir + "/varomet-cli-run";
  if (access(program.c_str(), X_OK) != 0) program = dir + "/../libexec/varomet/varomet-cli-run";
  std::vector<char *> args{argv[0]};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execv(program.c_str(), args.data());
  std::fprintf(stderr, "varomet-cli: the program varomet-cli-run cannot be started (%s): %s\n",
               program.c_str(), std::strerror(errno));
  return 1;
}
