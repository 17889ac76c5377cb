#pragma once

#include <stdexcept>

namespace ravo {
namespace mixcore {

// Thrown by SimpleOutput's construction when an encoder is missing.
class OutputError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace mixcore
} // namespace ravo
