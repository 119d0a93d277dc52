/*
 * Scans the received bytes as they arrive and queues a reply for each status request, so a later
 * setting changes only the replies not yet queued.
 */
#include "scripted_printer.h"

#include <cstdlib>

namespace quenda_test {

void ScriptedPrinter::receive(const std::uint8_t* data, std::size_t count) {
    received.append(reinterpret_cast<const char*>(data), count);
    // A request may arrive split over two reads.
    while (scanned_ + 1 < received.size()) {
        if (received[scanned_] == '\x05' && received[scanned_ + 1] == '\0') {
            owed_.push_back(static_cast<char>(reply));
            scanned_ += 2;
        } else {
            // One byte at a time: in 05 05 00 the second 05 still starts a request.
            ++scanned_;
        }
    }
}

std::string ScriptedPrinter::take_serial_replies() {
    std::string out;
    out.swap(owed_);
    return out;
}

bool ScriptedPrinter::apply(std::string_view assignment, std::string* error) {
    std::string text(assignment);
    // Kept before the check, so refused settings are listed too.
    applied.push_back(text);
    for (const char* key : {"reply=", "lines="}) {
        if (text.rfind(key, 0) != 0) continue;
        // Both keys are six characters long; base 0 reads 0x18 and 24 alike.
        unsigned long value = std::strtoul(text.c_str() + 6, nullptr, 0);
        (text[0] == 'r' ? reply : lines) = static_cast<unsigned char>(value);
        return true;
    }
    if (error) *error = "not a setting of this printer";
    return false;
}

bool ScriptedPrinter::finish_and_render(const std::string& out_dir, std::string* error) {
    // Noted even when the rendering is set to fail.
    rendered_to = out_dir;
    if (render_fails && error) *error = "cannot render";
    return !render_fails;
}

}  // namespace quenda_test
