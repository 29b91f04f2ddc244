#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The default printer and the print dialog, with the seam through which tests print to
// files of their choosing.
namespace Printing {

// Points printer at the default printer, for a job that asks nothing. False when there is
// no default printer: QPrinter would then silently become a PDF printer with no file.
bool useDefaultPrinter(QPrinter &printer);

// Offers the print dialog modally (through Ui::execModal); true when the person chose to print.
bool choosePrinter(QPrinter &printer, QWidget *parent = nullptr);

// Test seam: while set, it stands for the default printer. It sets up the printer (for
// example a PDF file) and returns true, or returns false for "no default printer".
using DefaultPrinterHandler = std::function<bool(QPrinter &)>;
void setDefaultPrinterHandler(DefaultPrinterHandler handler);

} // namespace Printing
