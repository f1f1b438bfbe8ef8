// Counts the copies of a text in a process's memory, as another process that
// may read it (root, here) finds them through /proc/PID/mem:
//   memscan PID TEXT
// prints "utf16 N utf8 M" (the text as the toolkit holds it, and as a file
// or a key event does). Reading an undumpable process takes root.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {
size_t count(const std::string& memory, const std::string& needle) {
    size_t n = 0;
    for (size_t at = memory.find(needle); at != std::string::npos; at = memory.find(needle, at + 1))
        ++n;
    return n;
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: memscan PID TEXT\n");
        return 2;
    }
    const std::string pid = argv[1], text = argv[2];
    std::string utf16;
    for (char c : text) { // ASCII text: each character a 16-bit unit
        utf16 += c;
        utf16 += '\0';
    }
    std::ifstream maps("/proc/" + pid + "/maps");
    const int mem = open(("/proc/" + pid + "/mem").c_str(), O_RDONLY);
    if (!maps || mem < 0) {
        std::fprintf(stderr, "memscan: cannot read the memory of %s\n", pid.c_str());
        return 1;
    }
    size_t found16 = 0, found8 = 0;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, dev, inode, name;
        fields >> range >> perms >> offset >> dev >> inode >> name;
        if (perms.empty() || perms[0] != 'r' || name == "[vvar]" || name == "[vsyscall]") continue;
        const unsigned long from = std::stoul(range.substr(0, range.find('-')), nullptr, 16);
        const unsigned long to = std::stoul(range.substr(range.find('-') + 1), nullptr, 16);
        std::string memory(to - from, '\0');
        const ssize_t got = pread(mem, memory.data(), memory.size(), off_t(from));
        if (got <= 0) continue;
        memory.resize(size_t(got));
        found16 += count(memory, utf16);
        found8 += count(memory, text);
    }
    close(mem);
    std::printf("utf16 %zu utf8 %zu\n", found16, found8);
    return 0;
}
