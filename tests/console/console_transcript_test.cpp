// The console with no port open, against the whole of what it shows.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "console_session.h"
#include "console_texts.h"
#include "programs.h"

namespace {

using namespace quenda_test;
using namespace quenda_test::text;

// Runs the console on `input` followed by the end of input; its whole output
// and its exit status.
struct ConsoleRun {
    std::string output;
    int status = -1;
};

ConsoleRun run_console(const std::string& input) {
    ConsoleSession console;
    ConsoleRun run;
    if (!console.started()) return run;
    console.send(input);
    console.close_input();
    run.status = console.wait_exit();
    run.output = console.output();
    return run;
}

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

TEST(ConsoleMenu, IsShownFirstAndEndOfInputEndsTheConsoleWithStatusZero) {
    ConsoleRun run = run_console("");
    EXPECT_EQ(expected_menu(), run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

TEST(ConsoleMenu, OptionNinetyNineEndsTheConsoleWithStatusZeroAndReadsNoMore) {
    // The 7 after it would show a status line if it were read.
    ConsoleRun run = run_console("99\n7\n");
    EXPECT_EQ(expected_menu(), run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

// Numbers that name no option show the menu again and call nothing.
class ConsoleNoOption : public ::testing::TestWithParam<const char*> {};

TEST_P(ConsoleNoOption, ShowsTheMenuAgain) {
    ConsoleRun run = run_console(std::string(GetParam()) + "\n");
    EXPECT_EQ(expected_menu() + expected_menu(), run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

// Numbers beyond the range of an int name no option either: they are never
// wrapped into 1 or 99.
INSTANTIATE_TEST_SUITE_P(Numbers, ConsoleNoOption,
                         ::testing::Values("0", "35", "98", "100", "-1", "-99", "4294967295", "+0",
                                           "2147483648", "4294967297", "4294967395", "-4294967197",
                                           "18446744073709551715", "99999999999999999999999"));

// Each option with no port open: its prompts in order, then what the library
// answers then (0 for nearly everything, -2 for the status).
struct OptionCase {
    const char* name;
    std::string input;     // after the menu; "{dir}" is the files' directory
    std::string expected;  // between the first menu and the next one
};

std::ostream& operator<<(std::ostream& os, const OptionCase& c) { return os << c.name; }

const OptionCase kOptionCases[] = {
    {"InitializePort", "1\nCOM1\n", kDeviceName + kCommunicationError},
    {"InitializePortUsbName", "1\n/dev/ttyUSB0\n", kDeviceName + kCommunicationError},
    {"FormatTX", "2\nHello\n1\n0\n0\n0\n0\n", kFormatPrompts + kCommunicationError},
    {"TarvosaTX", "3\n{dir}/hello.txt\n", kTarvosaFile + kCommunicationError},
    {"TarvosaTXMissingFile", "3\n{dir}/missing.txt\n", kTarvosaFile + kCannotOpenFile},
    {"TarvosaTXDirectory", "3\n{dir}\n", kTarvosaFile + kCannotOpenFile},
    {"TarvosaTXEndlessZeros", "3\n/dev/zero\n", kTarvosaFile + kCommunicationError},
    {"CommandTX", "4\n{dir}/hello.txt\n", kCommandFile + kCommunicationError},
    {"CommandTXMissingFile", "4\n{dir}/missing.txt\n", kCommandFile + kCannotOpenFile},
    {"CommandTXDirectory", "4\n{dir}\n", kCommandFile + kCannotOpenFile},
    {"CommandTXEndlessZeros", "4\n/dev/zero\n", kCommandFile + kCommunicationError},
    {"CheckDocInserted", "5\n", kCommunicationError},
    {"AuthenticateDoc", "6\nPAID\n100\n", kAuthenticateText + kDocumentTimeout + kCommunicationError},
    {"ReadStatus", "7\n", status_is(-2)},
    {"GraphicChar", "8\n", kCommunicationError + kCommunicationError + kCommunicationError},
    {"ClosePort", "9\n", kCommunicationError},
    {"ConfigPrinterModel", "10\n1\n", kPrinterModel + kCommunicationError},
    {"ConfigPrinterModelOutOfRange", "10\n5\n", kPrinterModel + kCommunicationError},
    {"ConfigSlipSize", "11\n500\n", kSlipLines + kCommunicationError},
    {"EnableLongSlip", "12\n1\n", kLongSlip + kCommunicationError},
    {"EnableWaitPrinting", "13\n7\n", kWaitPrinting + kCommunicationError},
    {"WaitPrinting", "14\n", ""},
    {"ReadDrawerStatus", "15\n", kCommunicationError},
    {"CutPaper", "16\n1\n", kCuttingMode + kCommunicationError},
    {"UPCA", "17\n01234567890\n", barcode_text("Print_UPCA_Barcode") + kCommunicationError},
    {"UPCE", "18\n012345\n", barcode_text("Print_UPCE_Barcode") + kCommunicationError},
    {"EAN13", "19\n012345678901\n", barcode_text("Print_EAN13_Barcode") + kCommunicationError},
    {"EAN8", "20\n1234567\n", barcode_text("Print_EAN8_Barcode") + kCommunicationError},
    {"CODE39", "21\nABC-12\n", barcode_text("Print_CODE39_Barcode") + kCommunicationError},
    {"ITF", "22\n1234\n", barcode_text("Print_ITF_Barcode") + kCommunicationError},
    {"CODABAR", "23\nA123B\n", barcode_text("Print_CODABAR_Barcode") + kCommunicationError},
    {"CODE93", "24\nCODE93\n", barcode_text("Print_CODE93_Barcode") + kCommunicationError},
    {"CODE128", "25\nCode128\n", barcode_text("Print_CODE128_Barcode") + kCommunicationError},
    {"ISBN", "26\n978-0-306\n", barcode_text("Print_ISBN_Barcode") + kCommunicationError},
    {"MSI", "27\n1234\n", barcode_text("Print_MSI_Barcode") + kCommunicationError},
    {"PLESSEY", "28\n12AB\n", barcode_text("Print_PLESSEY_Barcode") + kCommunicationError},
    {"PDF417", "29\nHello\n2\n3\n2\n31\n",
     barcode_text("Print_PDF417_Barcode") + kPdf417Numbers + kCommunicationError},
    {"ConfigureBarcode", "30\n162\n1\n2\n0\n300\n", kBarcodeLayout + kCommunicationError},
    {"EnableRetractableFcn", "31\n1\n", kRetractable + kCommunicationError},
    {"ConfigureRetractableFcn", "32\n60\n", kRetractableTimeout + kCommunicationError},
    {"CheckPaperInPresenter", "33\n", kCommunicationError},
    {"SetSerialBaudRate", "34\n19200\n", kBaudRate},
};

class ConsoleOptionWithoutPort : public ::testing::TestWithParam<OptionCase> {};

std::string replace_dir(std::string input, const std::string& dir) {
    for (std::size_t at; (at = input.find("{dir}")) != std::string::npos;) input.replace(at, 5, dir);
    return input;
}

TEST_P(ConsoleOptionWithoutPort, ShowsItsPromptsAndTheLibrarysAnswer) {
    ScratchDirectory files;
    ASSERT_TRUE(files.ok());
    files.write("hello.txt", "Hello\n");
    ConsoleRun run = run_console(replace_dir(GetParam().input, files.path()));
    EXPECT_EQ(expected_menu() + GetParam().expected + expected_menu(), run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

INSTANTIATE_TEST_SUITE_P(EveryOption, ConsoleOptionWithoutPort, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// An answer that is not a number: its whole line is dropped and the same
// prompt comes again; the option before it is never repeated.
const OptionCase kGarbageCases[] = {
    {"AtTheMenu", "abc\n7\n", expected_menu() + status_is(-2)},
    {"AtTheMenuAfterAnOption", "7\nxyz\n", status_is(-2) + expected_menu()},
    {"RestOfTheLineIsDropped", "abc 7\n9\n", expected_menu() + kCommunicationError},
    {"AfterANumberOnTheSameLine", "7x\n", status_is(-2) + expected_menu()},
    {"AtANumberPrompt", "10\nabc\n1\n", kPrinterModel + kPrinterModel + kCommunicationError},
    {"AtTheSecondOfSeveralNumberPrompts", "2\nHi\n1\none\n0\n0\n0\n0\n",
     kFormatText + kLetterType + kItalic + kItalic + kUnderline + kExpanded + kEmphasized +
         kCommunicationError},
    {"TwiceAtANumberPrompt", "16\n?\n-\n0\n",
     kCuttingMode + kCuttingMode + kCuttingMode + kCommunicationError},
};

class ConsoleGarbage : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ConsoleGarbage, AsksAgain) {
    ConsoleRun run = run_console(GetParam().input);
    EXPECT_EQ(expected_menu() + GetParam().expected + expected_menu(), run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

INSTANTIATE_TEST_SUITE_P(NotANumber, ConsoleGarbage, ::testing::ValuesIn(kGarbageCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

TEST(ConsoleGarbage, WithoutANewlineBeforeTheEndOfInputEndsTheConsole) {
    ConsoleRun run = run_console("abc");
    EXPECT_EQ(expected_menu(), run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

// The end of input at any prompt ends the console at once, with status 0.
const OptionCase kEndOfInputCases[] = {
    {"AtTheDeviceName", "1\n", kDeviceName},
    {"AtTheFormattedText", "2\n", kFormatText},
    {"AtTheLetterType", "2\nHello\n", kFormatText + kLetterType},
    {"AtTheLastStyle", "2\nHello\n1\n0\n0\n0\n", kFormatPrompts},
    {"AtTheFileName", "3\n", kTarvosaFile},
    {"AtTheDocumentTimeout", "6\nPAID\n", kAuthenticateText + kDocumentTimeout},
    {"AtASettingPrompt", "11\n", kSlipLines},
    {"AfterGarbageAtASettingPrompt", "11\nmany\n", kSlipLines + kSlipLines},
    {"AtABarcodeText", "22\n", barcode_text("Print_ITF_Barcode")},
    {"AtThePdf417Columns", "29\nHello\n2\n3\n2\n", barcode_text("Print_PDF417_Barcode") + kPdf417Numbers},
    {"AtTheBarcodeMargin", "30\n162\n1\n2\n0\n", kBarcodeLayout},
    {"AtTheBaudRate", "34\n", kBaudRate},
};

class ConsoleEndOfInput : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ConsoleEndOfInput, EndsTheConsoleWithStatusZero) {
    ConsoleRun run = run_console(GetParam().input);
    EXPECT_EQ(expected_menu() + GetParam().expected, run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

INSTANTIATE_TEST_SUITE_P(AtEveryKindOfPrompt, ConsoleEndOfInput, ::testing::ValuesIn(kEndOfInputCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// A word longer than its buffer is cut at the buffer's width; the rest stays
// in the input and is read as the next answer: the 7 after the word is the
// next option (7, the status) or the first number that the option asks.
struct WidthCase {
    const char* name;
    int option;
    std::size_t width;
    std::string then;      // typed after the word and its 7
    std::string expected;  // between the first menu and the last one
};

std::ostream& operator<<(std::ostream& os, const WidthCase& c) { return os << c.name; }

const WidthCase kWidthCases[] = {
    {"DeviceName", 1, 50, "", kDeviceName + kCommunicationError + expected_menu() + status_is(-2)},
    {"FileName", 3, 60, "", kTarvosaFile + kCannotOpenFile + expected_menu() + status_is(-2)},
    {"CommandFileName", 4, 60, "", kCommandFile + kCannotOpenFile + expected_menu() + status_is(-2)},
    {"BarcodeText", 25, 254, "",
     barcode_text("Print_CODE128_Barcode") + kCommunicationError + expected_menu() + status_is(-2)},
    {"FormatText", 2, 254, "0\n0\n0\n0\n", kFormatPrompts + kCommunicationError},
    {"AuthenticateText", 6, 254, "", kAuthenticateText + kDocumentTimeout + kCommunicationError},
    {"Pdf417Text", 29, 254, "3\n2\n0\n",
     barcode_text("Print_PDF417_Barcode") + kPdf417Numbers + kCommunicationError},
};

class ConsoleWordWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ConsoleWordWidth, CutsTheWordAtItsBuffer) {
    const WidthCase& c = GetParam();
    ConsoleRun run =
        run_console(std::to_string(c.option) + "\n" + std::string(c.width, 'A') + "7\n" + c.then);
    EXPECT_EQ(expected_menu() + c.expected + expected_menu(), run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

INSTANTIATE_TEST_SUITE_P(Buffers, ConsoleWordWidth, ::testing::ValuesIn(kWidthCases),
                         [](const ::testing::TestParamInfo<WidthCase>& info) { return info.param.name; });

// Typed one answer at a time: each prompt must be on the screen before the
// console waits for its answer, or a person would be left guessing.
TEST(ConsoleRounds, EachPromptIsShownBeforeItsAnswerIsRead) {
    struct Step {
        const char* typed;
        std::string shown;  // what must appear before the next answer is typed
    };
    const Step steps[] = {
        {"2\n", kFormatText},
        {"Hi\n", kLetterType},
        {"1\n", kItalic},
        {"0\n", kUnderline},
        {"0\n", kExpanded},
        {"0\n", kEmphasized},
        {"0\n", kCommunicationError + expected_menu()},
        {"x\n", expected_menu()},
    };
    ConsoleSession console;
    ASSERT_TRUE(console.started());
    ASSERT_TRUE(console.wait_for(expected_menu())) << console.output();
    for (const Step& step : steps) {
        ASSERT_TRUE(console.send(step.typed));
        ASSERT_TRUE(console.wait_for(step.shown)) << "after " << step.typed << console.output();
    }
    ASSERT_TRUE(console.send("99\n"));
    EXPECT_TRUE(exited_with(console.wait_exit(), 0));
    EXPECT_EQ(expected_menu() + kFormatPrompts + kCommunicationError + expected_menu() + expected_menu(),
              console.output());
}

TEST(ConsoleRounds, SeveralOptionsInOneSessionEachShowTheMenuAgain) {
    ConsoleRun run = run_console("7\n14\n5\n99\n");
    EXPECT_EQ(expected_menu() + status_is(-2) + expected_menu() + expected_menu() + kCommunicationError +
                  expected_menu(),
              run.output);
    EXPECT_TRUE(exited_with(run.status, 0)) << run.status;
}

}  // namespace
