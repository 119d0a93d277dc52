#include "console.h"

#include "quenda.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

namespace {

// The console's own code for a file that cannot be opened or read.
constexpr int kCannotOpenFile = -10;

constexpr unsigned kLeaveOption = 99;
constexpr unsigned kLastOption = 34;

// ---- The menu ------------------------------------------------------------------

// Two columns, the left one padded to 31 characters. A zero number is an
// empty place.
struct MenuEntry {
    int number;
    const char* name;
};
struct MenuLine {
    MenuEntry left, right;
};
constexpr MenuLine kMenu[] = {
    {{1, "InitializePort()"}, {17, "Print_UPCA_Barcode()"}},
    {{2, "FormatTX()"}, {18, "Print_UPCE_Barcode()"}},
    {{3, "TarvosaTX()"}, {19, "Print_EAN13_Barcode()"}},
    {{4, "CommandTX()"}, {20, "Print_EAN8_Barcode()"}},
    {{5, "CheckDocInserted()"}, {21, "Print_CODE39_Barcode()"}},
    {{6, "AuthenticateDoc()"}, {22, "Print_ITF_Barcode()"}},
    {{7, "Read_Status()"}, {23, "Print_CODABAR_Barcode()"}},
    {{8, "GraphicChar()"}, {24, "Print_CODE93_Barcode()"}},
    {{9, "ClosePort()"}, {25, "Print_CODE128_Barcode()"}},
    {{10, "ConfigPrinterModel()"}, {26, "Print_ISBN_Barcode()"}},
    {{11, "ConfigSlipSize()"}, {27, "Print_MSI_Barcode()"}},
    {{12, "EnableLongSlip()"}, {28, "Print_PLESSEY_Barcode()"}},
    {{13, "EnableWaitPrinting()"}, {29, "Print_PDF417_Barcode()"}},
    {{14, "WaitPrinting()"}, {30, "ConfigureBarcode()"}},
    {{15, "ReadDrawerStatus()"}, {0, nullptr}},
    {{16, "CutPaper()"}, {31, "EnableRetractableFcn()"}},
    {{0, nullptr}, {32, "ConfigureRetractableFcn()"}},
    {{99, "Sair"}, {33, "CheckPaperInPresenter()"}},
    {{0, nullptr}, {34, "SetSerialBaudRate()"}},
};

std::string menu_text() {
    std::string menu = "\nTarvosa Quenda API - Test Application\n";
    for (const MenuLine& line : kMenu) {
        char left[32] = "";
        char right[32] = "";
        if (line.left.number != 0)
            std::snprintf(left, sizeof left, "%2d - %s", line.left.number, line.left.name);
        if (line.right.number != 0)
            std::snprintf(right, sizeof right, "%2d - %s", line.right.number, line.right.name);
        char text[80];
        std::snprintf(text, sizeof text, "\n%-31s%s", left, right);
        menu += text;
    }
    menu += "\nYour option: ";
    return menu;
}

// ---- The options served by a table row -------------------------------------------

// One value per kind of argument, kept from round to round.
struct Arguments {
    int letter_type = 0, italic = 0, underline = 0, expanded = 0, emphasized = 0;
    int timeout = 0, model = 0, slip_lines = 0, long_slip = 0, wait_printing = 0, cut_mode = 0;
    int ecc_level = 0, height = 0, width = 0, columns = 0, char_position = 0, font = 0, margin = 0;
    int presenter_flag = 0, baud_rate = 0;
};

// Options that read one number and show the result of one call.
struct SettingOption {
    unsigned option;
    const char* prompt;
    int Arguments::*value;
    int (*call)(int);
};
constexpr SettingOption kSettings[] = {
    {10, "\n\nEnter printer model (0=thermal; 1=dot matrix): ", &Arguments::model, ConfigPrinterModel},
    {11, "\n\nEnter number of lines per slip: ", &Arguments::slip_lines, ConfigSlipSize},
    {12, "\n\nEnable long slip (1=yes; 0=no): ", &Arguments::long_slip, EnableLongSlip},
    {13, "\n\nEnable waiting for end of printing (1=yes; 0=no): ", &Arguments::wait_printing,
     EnableWaitPrinting},
    {16, "\n\nEnter desired cutting mode (0=partial; 1=full): ", &Arguments::cut_mode, CutPaper},
    {31, "\nEnable retractible presenter (1=yes; 0=no): ", &Arguments::presenter_flag, EnableRetractableFcn},
    {32, "\nEnter timeout for retractible presenter (0 - 60): ", &Arguments::timeout,
     ConfigureRetractableFcn},
};

// Options that ask nothing and show the result of one call.
struct QueryOption {
    unsigned option;
    int (*call)();
};
constexpr QueryOption kQueries[] = {
    {5, CheckDocInserted},
    {9, ClosePort},
    {15, ReadDrawerStatus},
    {33, CheckPaperInPresenter},
};

// The linear barcodes: one text each.
struct BarcodeOption {
    unsigned option;
    const char* prompt;
    int (*call)(char*);
};
constexpr BarcodeOption kBarcodes[] = {
    {17, "\n\nEnter bar code text for Print_UPCA_Barcode(): ", Print_UPCA_Barcode},
    {18, "\n\nEnter bar code text for Print_UPCE_Barcode(): ", Print_UPCE_Barcode},
    {19, "\n\nEnter bar code text for Print_EAN13_Barcode(): ", Print_EAN13_Barcode},
    {20, "\n\nEnter bar code text for Print_EAN8_Barcode(): ", Print_EAN8_Barcode},
    {21, "\n\nEnter bar code text for Print_CODE39_Barcode(): ", Print_CODE39_Barcode},
    {22, "\n\nEnter bar code text for Print_ITF_Barcode(): ", Print_ITF_Barcode},
    {23, "\n\nEnter bar code text for Print_CODABAR_Barcode(): ", Print_CODABAR_Barcode},
    {24, "\n\nEnter bar code text for Print_CODE93_Barcode(): ", Print_CODE93_Barcode},
    {25, "\n\nEnter bar code text for Print_CODE128_Barcode(): ", Print_CODE128_Barcode},
    {26, "\n\nEnter bar code text for Print_ISBN_Barcode(): ", Print_ISBN_Barcode},
    {27, "\n\nEnter bar code text for Print_MSI_Barcode(): ", Print_MSI_Barcode},
    {28, "\n\nEnter bar code text for Print_PLESSEY_Barcode(): ", Print_PLESSEY_Barcode},
};

// The row of a table of options that serves this option, or null.
template <typename Row, std::size_t N>
const Row* find_row(const Row (&table)[N], unsigned wanted) {
    for (const Row& row : table) {
        if (row.option == wanted) return &row;
    }
    return nullptr;
}

// ---- A session at the console ------------------------------------------------------

// Whether nothing after this chunk of a file can matter: the reading stops
// there, so that an endless device such as /dev/zero cannot hold the console.
using EnoughTest = bool (*)(const char* chunk, std::size_t chunk_size, std::size_t total);

struct NumberPrompt {
    const char* prompt;
    int* value;
};

// The readers of the answers, the values they keep, and one handler per
// option that has its own questions. Each handler returns false at the end
// of input, which ends the session.
class Session {
public:
    explicit Session(const ConsoleStreams& streams) : streams_(streams), in_(streams.in), out_(streams.out) {}

    int run();

    bool open_port();
    bool format_text();
    bool print_file();
    bool send_file();
    bool authenticate_document();
    bool show_status();
    bool print_graphic_character();
    bool wait_printing();
    bool print_pdf417();
    bool configure_barcode();
    bool set_baud_rate();

private:
    bool serve(unsigned option);
    void show_result(int code) const;

    int read_number(int& value);
    bool ask_number(const char* prompt, int& value);
    bool ask_numbers(std::initializer_list<NumberPrompt> prompts);
    bool ask_word(const char* prompt, const char* format, char* buffer);
    bool read_file(const char* name, std::vector<char>& data, EnoughTest enough);

    const ConsoleStreams& streams_;
    std::FILE* const in_;
    std::FILE* const out_;
    Arguments args_;
};

// The options with questions of their own.
struct HandledOption {
    unsigned option;
    bool (Session::*handle)();
};
constexpr HandledOption kHandled[] = {
    {1, &Session::open_port},
    {2, &Session::format_text},
    {3, &Session::print_file},
    {4, &Session::send_file},
    {6, &Session::authenticate_document},
    {7, &Session::show_status},
    {8, &Session::print_graphic_character},
    {14, &Session::wait_printing},
    {29, &Session::print_pdf417},
    {30, &Session::configure_barcode},
    {34, &Session::set_baud_rate},
};

void Session::show_result(int code) const {
    struct Meaning {
        int code;
        const char* text;
    };
    static const Meaning kMeanings[] = {
        {kCannotOpenFile, "** STATUS = Cannot open file."},
        {-2, "** STATUS = Invalid parameter passed to function."},
        {0, "** STATUS = Communication error OR authentication time-out."},
        {1, "** STATUS = Command successfull OR Drawer opened OR Paper is not in presenter."},
        {2, "** STATUS = Drawer closed OR Paper is in presenter."},
        {3, "** STATUS = Unknown error when getting presenter status."},
    };
    for (const Meaning& meaning : kMeanings) {
        if (meaning.code == code) {
            std::fprintf(out_, "\n%s\n", meaning.text);
            return;
        }
    }
    std::fprintf(out_, "\n** STATUS = FUNCTION RETURNED CODE: %d\n", code);
}

// Reads a number as %d does (white space, an optional sign, digits, the first
// other character left in the input), except that a number beyond the range
// of an int is held at the nearer end of that range: %d would be undefined
// there, and glibc wraps it on 64-bit builds, so that 4294967297 at the menu
// would run option 1. 1 read, 0 not a number, EOF at the end of input.
int Session::read_number(int& value) {
    int c;
    do {
        c = std::fgetc(in_);
    } while (c == ' ' || (c >= '\t' && c <= '\r'));
    const bool negative = c == '-';
    if (c == '-' || c == '+') c = std::fgetc(in_);
    if (c == EOF) return EOF;
    if (c < '0' || c > '9') {
        std::ungetc(c, in_);
        return 0;
    }
    // The magnitude stops growing one past INT_MAX, which is INT_MIN's.
    constexpr long long kBeyond = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; c >= '0' && c <= '9'; c = std::fgetc(in_)) {
        if (magnitude < kBeyond) magnitude = magnitude * 10 + (c - '0');
    }
    if (c != EOF) std::ungetc(c, in_);
    if (magnitude > kBeyond) magnitude = kBeyond;
    if (negative) {
        value = static_cast<int>(-magnitude);
    } else {
        value = magnitude < kBeyond ? static_cast<int>(magnitude) : std::numeric_limits<int>::max();
    }
    return 1;
}

// Shows the prompt and reads a number. An answer that is not a number is
// dropped with the rest of its line and the prompt is shown again.
bool Session::ask_number(const char* prompt, int& value) {
    for (;;) {
        std::fputs(prompt, out_);
        std::fflush(out_);
        int got = read_number(value);
        if (got == 1) return true;
        if (got == EOF) return false;
        int c;
        do {
            c = std::fgetc(in_);
        } while (c != '\n' && c != EOF);
        if (c == EOF) return false;
    }
}

bool Session::ask_numbers(std::initializer_list<NumberPrompt> prompts) {
    for (const NumberPrompt& p : prompts) {
        if (!ask_number(p.prompt, *p.value)) return false;
    }
    return true;
}

// Shows the prompt and reads one word with the given width-limited format.
bool Session::ask_word(const char* prompt, const char* format, char* buffer) {
    std::fputs(prompt, out_);
    std::fflush(out_);
    return std::fscanf(in_, format, buffer) == 1;
}

// Reads the whole file, 256 bytes at a time, until its end or until `enough`
// says so after a chunk. False when it cannot be opened or read.
bool Session::read_file(const char* name, std::vector<char>& data, EnoughTest enough) {
    std::FILE* file = streams_.open_file(name);
    if (file == nullptr) return false;
    constexpr std::size_t kChunk = 256;
    std::size_t qtty = 0;
    for (;;) {
        data.resize(qtty + kChunk);
        char* chunk = data.data() + qtty;
        std::size_t got = std::fread(chunk, 1, kChunk, file);
        qtty += got;
        if (got < kChunk || enough(chunk, got, qtty)) break;
    }
    data.resize(qtty);
    bool read_ok = std::ferror(file) == 0;
    std::fclose(file);
    return read_ok;
}

bool Session::open_port() {
    std::vector<char> name(51);
    if (!ask_word("\n\nEnter device port name (ex: /dev/parport0; /dev/ttyS0; etc): ", "%50s", name.data()))
        return false;
    show_result(InitializePort(name.data()));
    return true;
}

bool Session::format_text() {
    // Room for 254 typed bytes, the newline that ends the printed line, and
    // the terminating zero.
    std::vector<char> text(256);
    if (!ask_word("\n\nEnter text to be printed using FormatTX(): ", "%254s", text.data())) return false;
    std::strcat(text.data(), "\n");
    if (!ask_numbers({{"\nLetter type (0=condensed;1=normal;2=elite)", &args_.letter_type},
                      {"\nItalic? (1=yes; 0=no)", &args_.italic},
                      {"\nUnderline? (1=yes; 0=no)", &args_.underline},
                      {"\nExpanded? (1=yes; 0=no)", &args_.expanded},
                      {"\nEmphasized? (1=yes; 0=no)", &args_.emphasized}}))
        return false;
    show_result(FormatTX(text.data(), static_cast<short>(args_.letter_type), static_cast<short>(args_.italic),
                         static_cast<short>(args_.underline), static_cast<short>(args_.expanded),
                         static_cast<short>(args_.emphasized)));
    return true;
}

bool Session::print_file() {
    std::vector<char> name(61);
    if (!ask_word("\n\nEnter file name to be printed using TarvosaTX(): ", "%60s", name.data())) return false;
    // The text ends at the first zero byte: nothing after it is sent.
    std::vector<char> data;
    if (!read_file(name.data(), data, [](const char* chunk, std::size_t chunk_size, std::size_t) {
            return std::memchr(chunk, 0, chunk_size) != nullptr;
        })) {
        show_result(kCannotOpenFile);
        return true;
    }
    data.push_back('\0');
    show_result(TarvosaTX(data.data()));
    return true;
}

bool Session::send_file() {
    std::vector<char> name(61);
    if (!ask_word("\n\nEnter file name to be printed using CommandTX(): ", "%60s", name.data())) return false;
    constexpr std::size_t kLargestBlock = std::numeric_limits<short>::max();
    std::vector<char> data;
    if (!read_file(name.data(), data,
                   [](const char*, std::size_t, std::size_t total) { return total > kLargestBlock; })) {
        show_result(kCannotOpenFile);
        return true;
    }
    // A count too large for the block's 16 bits is never wrapped into a
    // smaller one: the library refuses a negative count.
    short count = data.size() <= kLargestBlock ? static_cast<short>(data.size()) : short{-1};
    data.reserve(1);  // a real buffer, even for an empty file
    show_result(CommandTX(data.data(), count));
    return true;
}

bool Session::authenticate_document() {
    std::vector<char> text(256);
    if (!ask_word("\n\nEnter text to be printed using AuthenticateDoc(): ", "%254s", text.data()))
        return false;
    if (!ask_number("\nTimeout for inserting document (in ms): ", args_.timeout)) return false;
    show_result(AuthenticateDoc(text.data(), args_.timeout));
    return true;
}

bool Session::show_status() {
    // The status is unsigned in the library; its -2 (no port, or no status
    // read) must show as -2.
    std::fprintf(out_, "\n\nStatus is: %d\n", static_cast<int>(Read_Status()));
    return true;
}

bool Session::print_graphic_character() {
    // A user-defined graphic character: select it, send its 36 bytes of
    // dots, then end the line.
    static const unsigned char kSelect[] = {0x1B, 0x5E, 0x12, 0x00};
    static const unsigned char kDots[36] = {0xFF, 0x00, 0x00, 0x00, 0x7F, 0x00, 0x00, 0x00, 0x3F,
                                            0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x0F, 0x00,
                                            0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00,
                                            0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00};
    static const unsigned char kEndOfLine[] = {0x0D, 0x0A};
    char buffer[36];
    std::memcpy(buffer, kSelect, sizeof kSelect);
    show_result(CommandTX(buffer, static_cast<short>(sizeof kSelect)));
    std::memcpy(buffer, kDots, sizeof kDots);
    show_result(GraphicChar(buffer, static_cast<int>(sizeof kDots)));
    std::memcpy(buffer, kEndOfLine, sizeof kEndOfLine);
    show_result(CommandTX(buffer, static_cast<short>(sizeof kEndOfLine)));
    return true;
}

bool Session::wait_printing() {
    WaitPrinting();
    return true;
}

bool Session::print_pdf417() {
    std::vector<char> text(256);
    if (!ask_word("\n\nEnter bar code text for Print_PDF417_Barcode(): ", "%254s", text.data())) return false;
    if (!ask_numbers({{"\nEnter ECC level (0 - 8): ", &args_.ecc_level},
                      {"\nEnter height (1 - 8): ", &args_.height},
                      {"\nEnter width (1 - 4): ", &args_.width},
                      {"\nEnter number of columns (0 - 575): ", &args_.columns}}))
        return false;
    show_result(Print_PDF417_Barcode(args_.ecc_level, args_.height, args_.width, args_.columns, text.data()));
    return true;
}

bool Session::configure_barcode() {
    if (!ask_numbers(
            {{"\nEnter height (1 - 255): ", &args_.height},
             {"\nEnter width (0=thin; 1=medium; 2=thick): ", &args_.width},
             {"\nEnter characters position (0=none; 1=above; 2=below; 3=both): ", &args_.char_position},
             {"\nEnter font (0=normal; 1=condensed): ", &args_.font},
             {"\nEnter margin (0 - 575): ", &args_.margin}}))
        return false;
    show_result(ConfigureBarcode(args_.height, args_.width, args_.char_position, args_.font, args_.margin));
    return true;
}

bool Session::set_baud_rate() {
    if (!ask_number("\nEnter serial baud rate (1200/2400/4800/9600/19200/38400/57600/115200): ",
                    args_.baud_rate))
        return false;
    SetSerialBaudRate(static_cast<unsigned>(args_.baud_rate));
    return true;
}

// Serves one option from 1 to kLastOption; false at the end of input.
bool Session::serve(unsigned option) {
    if (const SettingOption* s = find_row(kSettings, option)) {
        int& value = args_.*(s->value);
        if (!ask_number(s->prompt, value)) return false;
        show_result(s->call(value));
        return true;
    }
    if (const QueryOption* q = find_row(kQueries, option)) {
        show_result(q->call());
        return true;
    }
    if (const BarcodeOption* b = find_row(kBarcodes, option)) {
        std::vector<char> text(256);
        if (!ask_word(b->prompt, "%254s", text.data())) return false;
        show_result(b->call(text.data()));
        return true;
    }
    if (const HandledOption* h = find_row(kHandled, option)) return (this->*(h->handle))();
    return true;
}

int Session::run() {
    const std::string menu = menu_text();
    unsigned option = 0;
    while (option != kLeaveOption) {
        int answer = 0;
        if (!ask_number(menu.c_str(), answer)) return 0;
        option = static_cast<unsigned>(answer);  // negative numbers count as large ones
        if (option == kLeaveOption || option == 0 || option > kLastOption) continue;
        if (!serve(option)) return 0;
    }
    return 0;
}

}  // namespace

int run_console(const ConsoleStreams& streams) { return Session(streams).run(); }
