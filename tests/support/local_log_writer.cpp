// Another process of the app, as far as the local log goes: started with a local date
// ("2025 3 5"), it writes on that day, in the app data folder of XDG_DATA_HOME, the lines its
// standard input asks for, and answers "done" after each request:
//   line <text>                   one line holding the text;
//   fill <name> <count> <size>    <count> lines "<name> <number> " and <size> dots, from 0.
#include <iostream>
#include <sstream>
#include <string>

#include <QCoreApplication>

#include "core/date_time.h"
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
    std::string request;
    while (std::getline(std::cin, request)) {
        std::istringstream words(request);
        std::string verb;
        words >> verb;
        if (verb == "line") {
            tessaly::LocalLogger::write(request.substr(request.find(' ') + 1));
        } else if (verb == "fill") {
            std::string name;
            int count = 0;
            std::size_t size = 0;
            words >> name >> count >> size;
            const std::string padding(size, '.');
            for (int line = 0; line < count; ++line) {
                tessaly::LocalLogger::write(name + " " + std::to_string(line) + " " + padding);
            }
        } else {
            std::cerr << "unknown request: " << request << "\n";
            return 2;
        }
        std::cout << "done" << std::endl;
    }
    return 0;
}
