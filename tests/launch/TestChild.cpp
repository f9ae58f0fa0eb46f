// A program for process tests to start:
//   exit N                 ends with exit code N
//   write FILE ARG...      writes its arguments, one a line, to FILE
//   append FILE            appends one line to FILE
//   sleep MS PIDFILE       writes its pid, then sleeps MS milliseconds
//   kill                   kills itself with SIGKILL
//   signals FILE           writes whether SIGINT and SIGQUIT arrived blocked
//                          or ignored, one line each
//   fds FILE               writes the open descriptors above 2, one a line
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>

int main(int argc, char** argv) {
    if (argc < 2)
        return 100;
    const std::string mode = argv[1];
    if (mode == "exit" && argc == 3)
        return std::atoi(argv[2]);
    if (mode == "write" && argc >= 3) {
        const std::string temp = std::string(argv[2]) + ".tmp";
        {
            std::ofstream out(temp);
            for (int i = 3; i < argc; ++i)
                out << argv[i] << '\n';
        }
        return std::rename(temp.c_str(), argv[2]) == 0 ? 0 : 101;
    }
    if (mode == "append" && argc == 3) {
        std::ofstream(argv[2], std::ios::app) << "started " << getpid() << '\n';
        return 0;
    }
    if (mode == "sleep" && argc == 4) {
        const std::string temp = std::string(argv[3]) + ".tmp";
        std::ofstream(temp) << getpid();
        std::rename(temp.c_str(), argv[3]);
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    if (mode == "signals" && argc == 3) {
        sigset_t blocked;
        sigprocmask(SIG_SETMASK, nullptr, &blocked);
        const std::string temp = std::string(argv[2]) + ".tmp";
        {
            std::ofstream out(temp);
            for (const auto& [name, number] :
                 {std::pair{"INT", SIGINT}, std::pair{"QUIT", SIGQUIT}}) {
                struct sigaction action {};
                sigaction(number, nullptr, &action);
                out << name << " blocked " << sigismember(&blocked, number) << " ignored "
                    << (action.sa_handler == SIG_IGN) << '\n';
            }
        }
        return std::rename(temp.c_str(), argv[2]) == 0 ? 0 : 101;
    }
    if (mode == "fds" && argc == 3) {
        std::string open; // gathered before the file is opened
        for (int fd = 3; fd < 1024; ++fd)
            if (fcntl(fd, F_GETFD) != -1)
                open += std::to_string(fd) + '\n';
        const std::string temp = std::string(argv[2]) + ".tmp";
        std::ofstream(temp) << open;
        return std::rename(temp.c_str(), argv[2]) == 0 ? 0 : 101;
    }
    if (mode == "kill")
        raise(SIGKILL);
    return 100;
}
