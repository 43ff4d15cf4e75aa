// A stand-in for the kitchen companion program: when started it writes "started" beside its own
// executable, holding the folder it runs in and then its arguments, one a line.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
    char exe[PATH_MAX] = {};
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return 1;
    std::string mark(exe);
    mark = mark.substr(0, mark.rfind('/')) + "/started";
    char cwd[PATH_MAX] = {};
    if (!::getcwd(cwd, sizeof cwd)) return 1;
    std::FILE* f = std::fopen(mark.c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%s\n", cwd);
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return 0;
}
