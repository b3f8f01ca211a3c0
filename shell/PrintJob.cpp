/*
 * Ends a print job; when EndDoc returns a reason, it is shown to the user after a fixed first
 * line.
 */
#include "shell/PrintJob.h"

#include "platform/Printer.h"
#include "platform/UiServices.h"

namespace kelvane::printjob {

void End(platform::Printer& printer)
{
    if (const auto failure = printer.EndDoc()) {
        platform::ui().messageBox(QStringLiteral("An error occurred printing.\r") + *failure,
                                  platform::msgbox::Exclamation, platform::applicationTitle());
    }
}

} // namespace kelvane::printjob
