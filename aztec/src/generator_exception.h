#pragma once

#include <exception>

namespace aztec {

// A failure the caller caused with its data: code 1 no input data, 2 too much
// input data for any allowed symbol.
class generator_exception : public std::exception {
public:
    explicit generator_exception(int code) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override;

private:
    int code_;
};

} // namespace aztec
