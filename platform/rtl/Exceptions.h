#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace lurvika {

// Common base of the platform's errors: each carries the message that the
// application's error box shows.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

    // Where the error arose (a skin element's path, a location), for the
    // diagnostics; the message that the error box shows stays as it is. The
    // innermost handler that knows sets it: an outer one keeps it.
    const std::string& Where() const noexcept { return FWhere; }
    void SetWhere(std::string where) {
        if (FWhere.empty())
            FWhere = std::move(where);
    }

private:
    std::string FMessage;
    std::string FWhere;
};

// A text that is not a number of the form asked for.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that exists but cannot be opened, read, created, written or closed.
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode)
        : Exception(std::move(message)), FErrorCode(errorCode) {}
    int ErrorCode() const noexcept { return FErrorCode; }

private:
    int FErrorCode;
};

// A call into the operating system that failed, with the system's error code.
class EOSError : public Exception {
public:
    EOSError(std::string message, std::uint32_t errorCode)
        : Exception(std::move(message)), FErrorCode(errorCode) {}
    std::uint32_t ErrorCode() const noexcept { return FErrorCode; }

private:
    std::uint32_t FErrorCode;
};

// A picture that its reader rejects, or a file name whose extension names no
// picture format.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

} // namespace lurvika
