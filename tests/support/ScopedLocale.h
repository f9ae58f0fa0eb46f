#pragma once

#include <clocale>
#include <string>

// Sets the C library's locale (LC_ALL) for one scope and restores the one
// before when the scope ends, also when a failed assertion ends it early.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) : FOld(std::setlocale(LC_ALL, nullptr)) {
        FActive = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, FOld.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // Whether the locale asked for is set (it may not exist on this machine).
    bool Active() const { return FActive; }

private:
    std::string FOld;
    bool FActive = false;
};
