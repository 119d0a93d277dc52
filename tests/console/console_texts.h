// What the console shows, written out by hand: the result lines and the
// prompts, each with the newlines that come before it.
#ifndef QUENDA_TESTS_CONSOLE_TEXTS_H
#define QUENDA_TESTS_CONSOLE_TEXTS_H

#include <string>

namespace quenda_test::text {

// Result lines.
inline const std::string kCannotOpenFile = "\n** STATUS = Cannot open file.\n";
// Seen when the port is open and the library refuses a value. With no port, the same 31 columns
// for PDF417 give kCommunicationError instead.
inline const std::string kInvalidParameter = "\n** STATUS = Invalid parameter passed to function.\n";
inline const std::string kCommunicationError =
    "\n** STATUS = Communication error OR authentication time-out.\n";
// One line serves several operations, so a test cannot tell from it alone which of the three is
// meant. It is compared byte for byte, spelling included.
inline const std::string kSuccessOrDrawerOpen =
    "\n** STATUS = Command successfull OR Drawer opened OR Paper is not in presenter.\n";
inline const std::string kDrawerClosed = "\n** STATUS = Drawer closed OR Paper is in presenter.\n";
inline const std::string kPresenterUnknown = "\n** STATUS = Unknown error when getting presenter status.\n";
// Shows the number itself: 32 for the reply byte 02, -2 without a reply or a port.
inline std::string status_is(int status) { return "\n\nStatus is: " + std::to_string(status) + "\n"; }

// Prompts.
inline const std::string kDeviceName = "\n\nEnter device port name (ex: /dev/parport0; /dev/ttyS0; etc): ";
// Kept apart from kFormatPrompts for sessions that end or repeat a question partway.
inline const std::string kFormatText = "\n\nEnter text to be printed using FormatTX(): ";
inline const std::string kLetterType = "\nLetter type (0=condensed;1=normal;2=elite)";
inline const std::string kItalic = "\nItalic? (1=yes; 0=no)";
inline const std::string kUnderline = "\nUnderline? (1=yes; 0=no)";
inline const std::string kExpanded = "\nExpanded? (1=yes; 0=no)";
inline const std::string kEmphasized = "\nEmphasized? (1=yes; 0=no)";
// In the order asked; it must stay below its parts, which are initialized first.
inline const std::string kFormatPrompts =
    kFormatText + kLetterType + kItalic + kUnderline + kExpanded + kEmphasized;
inline const std::string kTarvosaFile = "\n\nEnter file name to be printed using TarvosaTX(): ";
inline const std::string kCommandFile = "\n\nEnter file name to be printed using CommandTX(): ";
inline const std::string kAuthenticateText = "\n\nEnter text to be printed using AuthenticateDoc(): ";
inline const std::string kDocumentTimeout = "\nTimeout for inserting document (in ms): ";
inline const std::string kPrinterModel = "\n\nEnter printer model (0=thermal; 1=dot matrix): ";
inline const std::string kSlipLines = "\n\nEnter number of lines per slip: ";
inline const std::string kLongSlip = "\n\nEnable long slip (1=yes; 0=no): ";
inline const std::string kWaitPrinting = "\n\nEnable waiting for end of printing (1=yes; 0=no): ";
inline const std::string kCuttingMode = "\n\nEnter desired cutting mode (0=partial; 1=full): ";
// Takes the full name, as in "Print_EAN8_Barcode"; the parentheses are added here.
inline std::string barcode_text(const std::string& operation) {
    return "\n\nEnter bar code text for " + operation + "(): ";
}
// Four prompts in one string. The answers 2, 3, 2, 0 are sent in that order, before the length of
// the text.
inline const std::string kPdf417Numbers =
    "\nEnter ECC level (0 - 8): "
    "\nEnter height (1 - 8): "
    "\nEnter width (1 - 4): "
    "\nEnter number of columns (0 - 575): ";
// Five prompts; the height 162 is sent as A2 and the margin 300, which is 0x12C, as 2C 01, low
// byte first.
inline const std::string kBarcodeLayout =
    "\nEnter height (1 - 255): "
    "\nEnter width (0=thin; 1=medium; 2=thick): "
    "\nEnter characters position (0=none; 1=above; 2=below; 3=both): "
    "\nEnter font (0=normal; 1=condensed): "
    "\nEnter margin (0 - 575): ";
// Starts with one newline although it is its option's first prompt; kCuttingMode starts with two.
inline const std::string kRetractable = "\nEnable retractible presenter (1=yes; 0=no): ";
inline const std::string kRetractableTimeout = "\nEnter timeout for retractible presenter (0 - 60): ";
// No result line follows this one: the menu comes next, with or without a port.
inline const std::string kBaudRate =
    "\nEnter serial baud rate (1200/2400/4800/9600/19200/38400/57600/115200): ";

}  // namespace quenda_test::text

#endif
