#pragma once

namespace platform {
class Printer;
}

namespace kelvane::printjob {

// Ends the printer's job; a job that did not reach the printer or its file is told to the user
// with the reason.
void End(platform::Printer& printer);

} // namespace kelvane::printjob
