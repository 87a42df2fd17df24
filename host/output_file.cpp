#include "output_file.h"

#include "host_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace kvhost {

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target))
{
    std::filesystem::path directory = target_.parent_path();
    if (directory.empty())
        directory = ".";
    std::string pattern = (directory / ("." + target_.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        throw HostError("cannot write " + target_.string() + ": " + std::strerror(errno));
    // mkstemp creates the file private; give it the mode a plain new file would get.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    temporary_ = pattern;
}

OutputFile::~OutputFile()
{
    if (!committed_)
        std::remove(temporary_.c_str());
}

void OutputFile::commit()
{
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error)
        throw HostError("cannot write " + target_.string() + ": " + error.message());
    committed_ = true;
}

} // namespace kvhost
