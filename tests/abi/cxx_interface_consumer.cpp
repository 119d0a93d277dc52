// A program of the C++ interface, quenda.hpp, written with string literals as
// a user writes it; built with every warning as an error (and more than -Wall
// -Wextra asks: the header must not warn in strict programs). It opens no
// port: "COM1" names no link, so the open is refused before anything opens.
#include <quenda.hpp>

#include <string>

int main() {
    quenda::Result why;
    if (quenda::Printer::try_open("COM1", {}, &why)) return 1;
    if (why.call != "InitializePort" || why.outcome != quenda::Outcome::port_failure) return 2;
    try {
        quenda::Printer printer("COM1", {.baud_rate = 9600, .model = quenda::PrinterModel::thermal});
        return 3;
    } catch (const quenda::PortFailure& error) {
        if (std::string(error.what()).find("/dev/ttyS") == std::string::npos) return 4;
    }

    quenda::Receipt receipt(quenda::Unmappable::transliterate);
    receipt
        .center("CAFÉ QUENDA",
                {quenda::LetterType::normal, quenda::Style::expanded | quenda::Style::emphasized})
        .row({"2", "Pão", "3,70 €"}, {{3, quenda::Align::right}, {30}, {10, quenda::Align::right}})
        .left_right("Total", "3,70 €", {}, '.')
        .rule('=')
        .barcode(quenda::Symbology::code128, "0001")
        .cut();
    if (receipt.lines().size() != 4 || receipt.lines()[0] != "      CAFÉ QUENDA") return 5;
    if (quenda::encode("Olá").bytes != "Ol\xA0") return 6;
    if (quenda::Status(QUENDA_STATUS_PARALLEL_READY).ready() !=
        quenda::Status(QUENDA_STATUS_SERIAL_READY).ready())
        return 7;
    return 0;
}
