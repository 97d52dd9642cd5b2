// Stands in for a program that Kalvex! starts: appends one line to the file
// named by $KVX_RECORD with what it was given. Plain C++, so that nothing
// opens files before the descriptors are listed.
//
// Line format, fields separated by tabs:
//   argv=<arg>\x1f<arg>... (line break, tab and backslash escaped as \n \t \\)  cwd=<folder>  fds=<n>,<n>,...  sid=<n>  pid=<n>
//   stdin=<target of fd 0>  sigblk=<hex>  sigign=<hex>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string statusField(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) != 0)
            continue;
        const std::string value = line.substr(name.size() + 1);
        const size_t start = value.find_first_not_of(" \t");
        return start == std::string::npos ? std::string() : value.substr(start);
    }
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    std::ostringstream fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
        const int own = dirfd(dir);
        bool first = true;
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
                continue;
            fds << (first ? "" : ",") << entry->d_name;
            first = false;
        }
        closedir(dir);
    }
    char cwd[PATH_MAX] = {};
    if (!getcwd(cwd, sizeof cwd))
        cwd[0] = '\0';
    char in[PATH_MAX] = {};
    if (readlink("/proc/self/fd/0", in, sizeof in - 1) < 0)
        in[0] = '\0';

    std::ostringstream line;
    line << "argv=";
    for (int i = 0; i < argc; ++i) {
        line << (i ? "\x1f" : "");
        // Line breaks and tabs in an argument must not break the record.
        for (const char* c = argv[i]; *c; ++c) {
            if (*c == '\n')
                line << "\\n";
            else if (*c == '\t')
                line << "\\t";
            else if (*c == '\\')
                line << "\\\\";
            else
                line << *c;
        }
    }
    line << "\tcwd=" << cwd << "\tfds=" << fds.str() << "\tsid=" << getsid(0) << "\tpid=" << getpid()
         << "\tstdin=" << in << "\tsigblk=" << statusField("SigBlk") << "\tsigign=" << statusField("SigIgn") << "\n";

    const char* record = std::getenv("KVX_RECORD");
    if (!record)
        return 2;
    const int out = open(record, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (out < 0)
        return 3;
    const std::string text = line.str();
    const bool ok = write(out, text.data(), text.size()) == ssize_t(text.size());
    close(out);
    return ok ? 0 : 4;
}
