// A shop's receipt through the C++ interface, quenda.hpp: the text in UTF-8,
// laid out by quenda::Receipt for the 80 mm paper.
//
//   receipt-cpp [DEVICE]        DEVICE defaults to /dev/ttyS0
//
// A centred header, the items in columns with their prices right-aligned, the
// total, a Code 128 and a partial cut; then the printer's status. Exits with 0
// when everything printed, 1 when the printer could not be opened or a print
// failed. examples/receipt_layout.py prints the same through the Python package.
#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "quenda.hpp"

namespace {

struct Item {
    std::string_view quantity, name, price, total;
};

constexpr Item items[] = {
    {"2", "Pão de forma", "1,85", "3,70"},       {"1", "Leite meio-gordo 1L", "0,89", "0,89"},
    {"3", "Iogurte natural", "0,45", "1,35"},    {"1", "Café moído 250g", "3,49", "3,49"},
    {"1", "Açúcar amarelo 1kg", "1,29", "1,29"},
};

}  // namespace

int main(int argc, char** argv) {
    using quenda::Align;
    using quenda::LetterType;
    using quenda::Style;
    const char* device = argc > 1 ? argv[1] : "/dev/ttyS0";
    const std::initializer_list<quenda::Column> columns = {
        {3, Align::right}, {24, Align::left}, {9, Align::right}, {9, Align::right}};
    try {
        quenda::Printer printer(device);

        quenda::Receipt receipt;
        receipt.center("MERCADO QUENDA", {LetterType::normal, Style::expanded | Style::emphasized})
            .center("Rua das Flores 12 - Lisboa")
            .center("NIF 501 234 567")
            .rule()
            .row({"Qtd", "Artigo", "Preço", "Total"}, columns, {LetterType::normal, Style::emphasized});
        for (const Item& item : items)
            receipt.row({item.quantity, item.name, item.price, item.total}, columns);
        receipt.rule()
            .left_right("TOTAL", "10,72", {LetterType::normal, Style::emphasized})
            .left_right("Multibanco", "10,72")
            .left_right("IVA incluído (6%)", "0,61", {LetterType::condensed})
            .feed()
            .center("Obrigado pela preferência!", {LetterType::normal, Style::italic})
            .barcode(quenda::Symbology::code128, "QUENDA-0001")
            .cut(quenda::CutMode::partial);
        receipt.print(printer);

        const quenda::Status status = printer.read_status();
        std::printf("Printer: %s\n", status.ready() ? "ready" : std::string(status.name()).c_str());
    } catch (const quenda::Error& error) {
        std::fprintf(stderr, "receipt-cpp: %s\n", error.what());
        return 1;
    }
    return 0;
}
