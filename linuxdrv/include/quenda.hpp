// quenda.hpp: the C++ interface of libquenda (namespace quenda), over quenda.h.
//
// Header-only; link the target quenda::cxx (CMake) or quenda (pkg-config).
// See quenda.hpp(3).
#ifndef QUENDA_HPP
#define QUENDA_HPP

#include "quenda/code_page.hpp"
#include "quenda/error.hpp"

#endif  // QUENDA_HPP
