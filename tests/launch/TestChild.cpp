// A program for process tests to start:
//   exit N                 ends with exit code N
//   write FILE ARG...      writes its arguments, one a line, to FILE
//   append FILE            appends one line to FILE
//   sleep MS PIDFILE       writes its pid, then sleeps MS milliseconds
//   kill                   kills itself with SIGKILL
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>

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
    if (mode == "kill")
        raise(SIGKILL);
    return 100;
}
