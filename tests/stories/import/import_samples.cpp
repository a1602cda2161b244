/*
 * Loads sample files byte for byte and runs work in a forked child whose address space is capped,
 * so a test can see how it copes with scarce memory. The cap is the size measured just before the
 * fork plus the allowance, and the result comes back as the child's exit code, for which
 * refusedFor gives 0 or 1.
 */
#include "import_samples.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/source_dir.h"

namespace tessaly::testing {

std::string readFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path.string());
    std::ostringstream bytes;
    // An empty file inserts nothing and leaves the text empty, which is no error here.
    bytes << in.rdbuf();
    return bytes.str();
}

std::string readImportSample(const std::string& name)
{
    return readFileBytes(importSamplesDir() / name);
}

namespace {

// What the process's address space holds now, from /proc/self/status.
std::size_t virtualSize()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmSize:") {
            std::size_t kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    return 0;
}

}  // namespace

int refusedFor(ImportFileException::Reason reason, const std::function<void()>& read)
{
    try {
        read();
    } catch (const ImportFileException& error) {
        return error.reason() == reason ? 0 : 1;
    }
    return 1;
}

std::optional<int> exitCodeWithinMemory(std::size_t extraBytes, const std::function<int()>& body)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return std::nullopt;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
    return std::nullopt;
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    const std::size_t limit = virtualSize() + extraBytes;
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot fork");
    if (child == 0) {
        const rlimit bound{limit, limit};
        ::setrlimit(RLIMIT_AS, &bound);
        int code = 2;
        try {
            code = body();
        } catch (...) {
            // An exception cannot cross into the parent process, so it is turned into a code of
            // its own.
            code = 3;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // An exit status carries 8 bits, so codes from body have to lie between 0 and 255 to arrive
    // unchanged.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace tessaly::testing
