// Another process of the app, as far as the local log goes: started with a local date
// ("2025 3 5"), it writes on that day, in the app data folder of XDG_DATA_HOME, the lines its
// standard input asks for, and answers "done" once they are in the file:
//   line <text>                   one line holding the text;
//   fill <name> <count> <size>    <count> lines "<name> <number> " and <size> dots, from 0;
//   last <name> <count> <size>    the same lines, and ends at once, without an answer;
//   hold                          takes the lock on the day's file, as a writing process does;
//   release                       gives it back;
//   full                          lets no file grow past its size, as a full disk would;
//   room                          lets files grow again.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <iostream>
#include <sstream>
#include <string>

#include <QCoreApplication>

#include "core/date_time.h"
#include "platform/files/tessaly_files.h"
#include "platform/log/local_logger.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: local_log_writer <year> <month> <day>\n";
        return 2;
    }
    const QCoreApplication app(argc, argv);
    const tessaly::DateTime day =
        tessaly::DateTime::local(std::stoi(argv[1]), std::stoi(argv[2]), std::stoi(argv[3]), 12);
    tessaly::LocalLogger::setClockForTesting([day] { return day; });
    const auto fields = day.fields();
    const std::string daysFile = "local-" + tessaly::LocalLogger::toFixedLengthString(fields.year, 4) + "-" +
                                 tessaly::LocalLogger::toFixedLengthString(fields.month, 2) + "-" +
                                 tessaly::LocalLogger::toFixedLengthString(fields.day, 2) + ".log";
    int held = -1;
    std::string request;
    while (std::getline(std::cin, request)) {
        std::istringstream words(request);
        std::string verb;
        words >> verb;
        if (verb == "line") {
            tessaly::LocalLogger::write(request.substr(request.find(' ') + 1));
        } else if (verb == "fill" || verb == "last") {
            std::string name;
            int count = 0;
            std::size_t size = 0;
            words >> name >> count >> size;
            const std::string padding(size, '.');
            for (int line = 0; line < count; ++line) {
                tessaly::LocalLogger::write(name + " " + std::to_string(line) + " " + padding);
            }
            if (verb == "last") return 0;
        } else if (verb == "hold") {
            held = ::open(tessaly::TessalyFiles::getFile(daysFile).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                          0600);
            if (held < 0 || ::flock(held, LOCK_EX) != 0) {
                std::cerr << "cannot lock " << daysFile << "\n";
                return 2;
            }
        } else if (verb == "release") {
            ::close(held);
            held = -1;
        } else if (verb == "full" || verb == "room") {
            // No file grows past the day's file as it is: a line more never fits, a few bytes elsewhere do.
            struct stat day {};
            const bool known = ::stat(tessaly::TessalyFiles::getFile(daysFile).c_str(), &day) == 0;
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = verb == "room" ? limit.rlim_max : static_cast<rlim_t>(known ? day.st_size : 0);
            std::signal(SIGXFSZ, SIG_IGN);
            if ((verb == "full" && (!known || day.st_size < 16)) || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
                std::cerr << "cannot limit the files' size\n";
                return 2;
            }
        } else {
            std::cerr << "unknown request: " << request << "\n";
            return 2;
        }
        tessaly::LocalLogger::flush();
        std::cout << "done" << std::endl;
    }
    return 0;
}
