// quenda/error.hpp: the base of every exception the C++ interface throws.
#ifndef QUENDA_ERROR_HPP
#define QUENDA_ERROR_HPP

#include <stdexcept>
#include <string>

namespace quenda {

/// Base of every exception of the C++ interface (quenda.hpp).
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quenda

#endif  // QUENDA_ERROR_HPP
