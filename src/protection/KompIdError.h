// The error of an identifier source whose value cannot be read: a hexadecimal storage serial that
// ends in half a group. The identifier's step that read it gives nothing.
#pragma once

#include <stdexcept>

class KompIdError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
