// Range checks of an operation's numeric arguments, made in the order given.
#ifndef QUENDA_ARGUMENT_RANGES_H
#define QUENDA_ARGUMENT_RANGES_H

#include <initializer_list>

namespace quenda {

// One argument and its accepted range, both bounds inclusive.
struct ArgumentRange {
    int value;
    int lowest;
    int highest;
};

// True when every argument lies in its range; the first that does not ends
// the walk, so the checks keep their order.
inline bool all_in_range(std::initializer_list<ArgumentRange> arguments) {
    for (const ArgumentRange& a : arguments) {
        if (a.value < a.lowest || a.value > a.highest) return false;
    }
    return true;
}

}  // namespace quenda

#endif
