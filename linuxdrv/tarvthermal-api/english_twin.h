// Defines an English twin: an exported function that forwards its arguments
// unchanged to its core operation and returns the core's result. The
// static_assert keeps both names of an operation on one signature.
#ifndef QUENDA_ENGLISH_TWIN_H
#define QUENDA_ENGLISH_TWIN_H

#include <type_traits>

#include "quenda.h"

#define QUENDA_TWIN(result, twin, core, params, args) \
    result twin params { return core args; }          \
    static_assert(std::is_same_v<decltype(&twin), decltype(&core)>, #twin " must match " #core);

#endif
