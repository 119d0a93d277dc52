// quenda.hpp: the C++ interface of libquenda (namespace quenda), over quenda.h.
//
// Header-only: link the CMake target quenda::cxx, or pkg-config's quenda.
// quenda.hpp(3) is its manual.
#ifndef QUENDA_HPP
#define QUENDA_HPP

#include "quenda.h"
#include "quenda/code_page.hpp"
#include "quenda/enums.hpp"
#include "quenda/error.hpp"
#include "quenda/layout.hpp"
#include "quenda/printer.hpp"
#include "quenda/receipt.hpp"
#include "quenda/result_error.hpp"
#include "quenda/status.hpp"

#endif  // QUENDA_HPP
