// The views (the diagram, its overview and complete view, the report pane), the toolbar and
// status-strip toggles, link impacts, the web-support command, drawing and printing what is
// shown, and the clock.

#include "shell/frmNavigate.h"

#include "diagram/ctlPelnet.h"
#include "model/ErrorTrap.h"
#include "model/TextLabel.h"
#include "network/clsNetwork.h"
#include "platform/Clock.h"
#include "platform/Printer.h"
#include "platform/UiServices.h"
#include "shell/AbstractKnowledgeBaseHost.h"
#include "shell/DesktopPages.h"
#include "shell/KelvaneTreeview.h"
#include "shell/PrintJob.h"
#include "shell/ShellGlobals.h"
#include "shell/StatusBarControl.h"
#include "shell/ToolBands.h"

#include <QAction>
#include <QScrollBar>
#include <QToolBar>

namespace kelvane {

namespace {
// Switches between the diagram and the report tree, and draws or prints whichever one is showing.
// The flag mnuViewReportEnabled is true while the diagram shows and false while the report tree
// shows. DrawDisplay and PrintDisplay both read it to choose between m_ctlPelnet1 and the report.
// The view handlers set the flag, hide or show the tree and its scroll bar, and redraw. Captions
// are built as documentCaption plus a suffix.
constexpr const char* kModule = "frmNavigate";
// The index of the status-bar panel that shows the clock.
constexpr int kClockPanel = 3;
} // namespace

void frmNavigate::setViewCaption(const QString& suffix)
{
    setCaption(documentCaption() + suffix);
}

void frmNavigate::mnuView_Click()
{
    // The check is on only when LinkMode is 1; the toggle below turns 1 into 0 and any other
    // value, such as 2, into 1.
    mnuViewLinkImpactsChecked = basGlobal::LinkMode == 1;
}

void frmNavigate::mnuViewLinkImpacts_Click()
{
    trappedVoid(kModule, "mnuViewLinkImpacts_Click", [&] {
        basGlobal::LinkMode = basGlobal::LinkMode == 1 ? 0 : 1;
        m_ctlPelnet1->DrawNetwork();
    });
}

void frmNavigate::mnuViewReport_Click()
{
    trappedVoid(kModule, "mnuViewReport_Click", [&] {
        // False here means the report tree is shown, so DrawDisplay takes its report branch.
        mnuViewReportEnabled = false;
        m_KelvaneTreeview1->show();
        Form_Resize();
        DrawDisplay();
        platform::ui().yield();
    });
}

// Back to the diagram: the caption it had comes back with it.
void frmNavigate::mnuViewStructure_Click()
{
    trappedVoid(kModule, "mnuViewStructure_Click", [&] {
        // The caption is restored only when leaving the report; coming from the overview or
        // complete view, the caption stays as it is.
        const bool fromReport = !mnuViewReportEnabled;
        mnuViewReportEnabled = true;
        m_KelvaneTreeview1->hide();
        m_VScroll1->hide();
        if (fromReport)
            setCaption(m_diagramCaption);
        DrawDisplay();
    });
}

// Back to the diagram after the control switched to its overview or complete view.
void frmNavigate::showDiagramView(const QString& captionSuffix)
{
    mnuViewReportEnabled = true;
    m_KelvaneTreeview1->hide();
    m_VScroll1->hide();
    DrawDisplay();
    setViewCaption(captionSuffix);
}

void frmNavigate::mnuViewStatusPanel_Click()
{
    trappedVoid(kModule, "mnuViewStatusPanel_Click", [&] {
        mnuViewStatusPanelChecked = !mnuViewStatusPanelChecked;
        m_Picture1->setVisible(mnuViewStatusPanelChecked);
        if (QAction* tool = m_tools->Tool(QStringLiteral("Status &Bar")))
            tool->setChecked(mnuViewStatusPanelChecked);
        Form_Resize();
    });
}

void frmNavigate::mnuViewToolbar_Click()
{
    trappedVoid(kModule, "mnuViewToolbar_Click", [&] {
        // A nested call made while a toggle is under way returns without toggling again.
        if (m_togglingToolbar)
            return;
        m_togglingToolbar = true;
        QToolBar* band = m_tools->ToolBar();
        const bool show = band->isHidden();
        band->setVisible(show);
        if (QAction* tool = m_tools->Tool(QStringLiteral("&Toolbar")))
            tool->setChecked(show);
        m_togglingToolbar = false;
    });
}

void frmNavigate::mnuWebSupport_Click()
{
    trappedVoid(kModule, "mnuWebSupport_Click",
                [&] { desktoppages::OpenWebAddress(m_ctlPelnet1->Network()->SupportURL); });
}

void frmNavigate::DrawDisplay()
{
    trappedVoid(kModule, "DrawDisplay", [&] {
        if (mnuViewReportEnabled) {
            m_picReport->hide();
            m_ctlPelnet1->show();
            m_ctlPelnet1->DrawNetwork();
        } else {
            m_picReport->show();
            m_ctlPelnet1->hide();
            platform::ui().yield();
            DrawReportTree();
        }
    });
}

void frmNavigate::PrintDisplay()
{
    // Nested calls made while printing return at once.
    if (m_printing)
        return; // one print job at a time
    m_printing = true;
    if (mnuViewReportEnabled) {
        trappedVoid(kModule, "PrintDisplay", [&] {
            m_picReport->hide();
            m_ctlPelnet1->show();
        });
        auto& printer = platform::printer();
        // If reading the orientation fails, portrait is what gets restored at the end.
        int orientation = platform::Printer::kPortrait;
        // Each step is trapped on its own, so a failure in one still lets the following steps run:
        // the orientation is put back and the diagram is redrawn without true even if the print
        // job failed.
        trappedVoid(kModule, "PrintDisplay", [&] {
            orientation = printer.Orientation();
            printer.setOrientation(platform::Printer::kLandscape);
        });
        trappedVoid(kModule, "PrintDisplay", [&] { m_ctlPelnet1->DrawNetwork(true); });
        trappedVoid(kModule, "PrintDisplay", [&] { printjob::End(printer); });
        trappedVoid(kModule, "PrintDisplay", [&] { printer.setOrientation(orientation); });
        trappedVoid(kModule, "PrintDisplay", [&] { m_ctlPelnet1->DrawNetwork(); });
    } else {
        trappedVoid(kModule, "PrintDisplay", [&] { PrintReportTree(); });
    }
    m_printing = false;
}

void frmNavigate::Timer1_Timer()
{
    trappedVoid(kModule, "Timer1_Timer", [&] {
        // The panel style is set again on every tick, before the current local time is shown.
        m_sbStatusBar->setPanelStyle(kClockPanel, StatusBarControl::kTimeStyle);
        m_sbStatusBar->ShowTime(platform::clock().localNow().time());
        knowledgeBaseHost().PollMacroHost();
    });
}

} // namespace kelvane
