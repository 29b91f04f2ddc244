/*
 * Sets up a QPrinter for a job, either silently with the default printer or through the print
 * dialog. An installed handler replaces the system's default printer entirely, and its answer is
 * returned as it is; the dialog does not consult it.
 */
#include "Printing.h"

#include "Ui.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace Printing {

namespace {

DefaultPrinterHandler &defaultPrinterHandler()
{
    static DefaultPrinterHandler h;
    return h;
}

} // namespace

bool useDefaultPrinter(QPrinter &printer)
{
    // An empty handler tests false, so setting an empty one brings the system's printer back.
    if (defaultPrinterHandler())
        return defaultPrinterHandler()(printer);
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(info.printerName());
    return printer.isValid();
}

bool choosePrinter(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return Ui::execModal(&dialog) == QDialog::Accepted;
}

void setDefaultPrinterHandler(DefaultPrinterHandler handler) { defaultPrinterHandler() = std::move(handler); }

} // namespace Printing
