/*
 * Presents the main window through the knowledge base's window interface, holding it by a QPointer
 * that turns null once the window is destroyed. ctlPelnet1() and widget() go through window() and
 * raise ObjectNotSet when the window is gone. Every other member checks the pointer and then does
 * nothing or gives an empty text, null or false, except unloaded(), which gives true.
 */
#include "automation/macros/MainWindowAdapter.h"

#include "answercontrols/Twips.h"
#include "diagram/ctlPelnet.h"
#include "platform/RuntimeError.h"
#include "shell/StatusBarControl.h"
#include "shell/frmNavigate.h"

#include <QLabel>

namespace kelvane {

MainWindowAdapter::MainWindowAdapter(frmNavigate& window) : m_window(&window) {}

frmNavigate& MainWindowAdapter::window() const
{
    if (!m_window)
        raiseError(err::ObjectNotSet);
    return *m_window;
}

ctlPelnet& MainWindowAdapter::ctlPelnet1() { return window().ctlPelnet1(); }

AbstractProgressBar* MainWindowAdapter::ProgressBar1() { return m_window ? m_window->ProgressBar1() : nullptr; }

QWidget& MainWindowAdapter::widget() { return window(); }

QString MainWindowAdapter::StatusText()
{
    // The status text lives in panel 1 of the status bar; with no window it reads as an empty
    // string.
    return m_window ? m_window->sbStatusBar()->Panel(1)->text() : QString();
}

void MainWindowAdapter::setStatusText(const QString& text)
{
    if (m_window)
        m_window->sbStatusBar()->Panel(1)->setText(text);
}

void MainWindowAdapter::showDocumentCaption()
{
    if (m_window)
        m_window->showDocumentCaption();
}

void MainWindowAdapter::showAt(const QRect& twips)
{
    if (!m_window)
        return;
    // The window leaves a maximized or minimized state before the geometry is set, and each twip
    // value is converted to pixels on its own.
    m_window->showNormal();
    m_window->setGeometry(twips::toPixels(twips.left()), twips::toPixels(twips.top()), twips::toPixels(twips.width()),
                          twips::toPixels(twips.height()));
    m_window->show();
}

void MainWindowAdapter::hide()
{
    if (m_window)
        m_window->hide();
}

void MainWindowAdapter::PopulateToolsMenu()
{
    if (m_window)
        m_window->PopulateToolsMenu();
}

void MainWindowAdapter::PopulateReportsMenu()
{
    if (m_window)
        m_window->PopulateReportsMenu();
}

void MainWindowAdapter::Unload()
{
    if (m_window)
        m_window->close();
}

bool MainWindowAdapter::loading() const
{
    return m_window && m_window->Loading();
}

bool MainWindowAdapter::unloaded() const
{
    return !m_window || m_window->Unloaded();
}

bool MainWindowAdapter::SaveDocument()
{
    // Saving runs the File Save menu handler and passes on its result; false when there is no
    // window.
    return m_window && m_window->mnuFileSave_Click();
}

bool MainWindowAdapter::SaveDocumentAs(const QString& fileName)
{
    return m_window && m_window->SaveDocumentAs(fileName);
}

} // namespace kelvane
