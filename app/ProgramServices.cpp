/*
 * Installs the program's services in the order they are declared, with the system information
 * found from the folder the command line chose or else the program's own folder, then registers
 * the program's classes for other programs.
 */
#include "app/ProgramServices.h"

#include "automation/macros/ProgramClasses.h"
#include "platform/gui/QtUiServices.h"

#include <QCoreApplication>

namespace kelvane {

ProgramServices::ProgramServices(const QString& programFolder)
    : m_systemInfo(LocateProgramFolder(programFolder, QCoreApplication::applicationDirPath()))
    , m_uiServices(std::make_unique<platform::gui::QtUiServices>())
{
    // A failed registration does not stop the start: the failure's description follows the notice
    // after a carriage return, and the whole text joins the notices shown as the program starts.
    if (const auto failure = automation::registerProgramClasses(QCoreApplication::applicationFilePath()))
        m_startNotices << QStringLiteral("The program's classes could not be registered, so other programs cannot "
                                         "create its objects.\r")
                + *failure;
}

} // namespace kelvane
