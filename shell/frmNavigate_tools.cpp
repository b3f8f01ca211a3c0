// The tool bands (the button band and the menus of the menu bar), the macro project's Tools
// menu, and the dispatcher that runs the command of a clicked tool.

#include "shell/frmNavigate.h"

#include "diagram/ctlPelnet.h"
#include "model/ErrorTrap.h"
#include "model/basLibrary.h"
#include "network/clsNetwork.h"
#include "platform/UiServices.h"
#include "shell/AbstractKnowledgeBaseHost.h"
#include "shell/MenuCaptions.h"
#include "shell/ShellGlobals.h"
#include "shell/ToolBands.h"
#include "shell/ToolPictures.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QToolBar>

namespace kelvane {

namespace {

// Builds the tool bands (a button band plus File, View, Help, Tools and Reports menus) through
// ToolBands, and routes each click to a command, a macro event and a report. BuildToolBands clears
// each band and refills it with actions made by AddTool from their ids. It fills the Tools menu
// from the knowledge base host's menu item names. A click reaches ToolClicked, which passes either
// a report name or an identifier on to SSActiveToolBars1_ToolClick. That fires the host's
// menu-click event, then tries runFixedCommand and, when no command matched, runs the identifier
// as a report.
constexpr const char* kModule = "frmNavigate";


// Recent-file ids count from 1: index 0 gives "MRU1" and the last slot gives "MRU" followed by
// kRecentFileCount.
QString recentFileTool(int index) { return QStringLiteral("MRU") + QString::number(index + 1); }

// Commands whose caption marks another letter than their id does, so that no two entries of
// their menu share a mnemonic ("&Toolbar" and "&Tree", "&Overview" and "&Options"). A click on
// one is still announced by its id.
const QHash<QString, QString> kMovedMnemonics {
    {QStringLiteral("&Tree"), QStringLiteral("T&ree")},
    {QStringLiteral("&Options"), QStringLiteral("O&ptions")},
};

// The tooltip of a button: its caption without "&" and without "...".
QString tooltipOf(const QString& caption)
{
    // For example, "&Open..." becomes "Open" and "Save &As..." becomes "Save As".
    QString tip = caption;
    tip.remove(u'&');
    tip.remove(QStringLiteral("..."));
    return tip;
}

} // namespace

void frmNavigate::addTool(const QString& id, const QString& caption)
{
    m_tools->AddTool(id, caption);
}

void frmNavigate::BuildToolBands()
{
    ToolBands& bands = *m_tools;
    QToolBar* buttons = bands.ToolBar();
    // The band is emptied first, so a second build does not add the four buttons again.
    buttons->clear();
    const std::pair<QString, QIcon> buttonTools[] = {
        {QStringLiteral("&New"), toolpictures::New()},
        {QStringLiteral("&Open..."), toolpictures::Open()},
        {QStringLiteral("&Save"), toolpictures::Save()},
        {QStringLiteral("&Print"), toolpictures::Print()},
    };
    for (const auto& [id, picture] : buttonTools) {
        QAction* tool = bands.AddTool(id);
        tool->setIcon(picture);
        buttons->addAction(tool);
    }
    buttons->addSeparator();

    bands.ClearMenu(ToolBands::File);
    QMenu* file = bands.Menu(ToolBands::File);
    file->addAction(bands.AddTool(QStringLiteral("&New")));
    file->addAction(bands.AddTool(QStringLiteral("&Open...")));
    file->addSeparator();
    file->addAction(bands.AddTool(QStringLiteral("&Save")));
    file->addAction(bands.AddTool(QStringLiteral("Save &As...")));
    file->addSeparator();
    file->addAction(bands.AddTool(QStringLiteral("P&roperties...")));
    file->addSeparator();
    file->addAction(bands.AddTool(QStringLiteral("&Print")));
    m_mnuFileBar4 = file->addSeparator();
    // An entry is added for every recent-file slot, whether or not the slot holds a file;
    // runFixedCommand ignores clicks that match an empty slot.
    for (int i = 0; i < basGlobal::kRecentFileCount; ++i)
        file->addAction(bands.AddTool(recentFileTool(i)));
    file->addSeparator();
    file->addAction(bands.AddTool(QStringLiteral("E&xit")));
    file->menuAction()->setVisible(true);

    bands.ClearMenu(ToolBands::View);
    QMenu* view = bands.Menu(ToolBands::View);
    QAction* toolbar = bands.AddTool(QStringLiteral("&Toolbar"));
    toolbar->setCheckable(true);
    // The Toolbar check follows whether the button band is shown now; the Status Bar check follows
    // the flag that mnuViewStatusPanel_Click toggles.
    toolbar->setChecked(!buttons->isHidden());
    view->addAction(toolbar);
    QAction* statusBar = bands.AddTool(QStringLiteral("Status &Bar"));
    statusBar->setCheckable(true);
    statusBar->setChecked(mnuViewStatusPanelChecked);
    view->addAction(statusBar);
    view->addSeparator();
    // Only "&Tree" has an entry in kMovedMnemonics and gets "T&ree" as its caption; the other
    // three ids get the empty QString that value() returns for a missing key.
    for (const char16_t* id : {u"&Overview", u"&Complete", u"&Tree", u"&Structure"})
        view->addAction(bands.AddTool(QString::fromUtf16(id), kMovedMnemonics.value(QString::fromUtf16(id))));
    view->addSeparator();
    view->addAction(bands.AddTool(QStringLiteral("&Options"), kMovedMnemonics.value(QStringLiteral("&Options"))));
    view->menuAction()->setVisible(true);

    PopulateToolsMenu();
    PopulateReportsMenu();

    bands.ClearMenu(ToolBands::Help);
    QMenu* help = bands.Menu(ToolBands::Help);
    help->addAction(bands.AddTool(QStringLiteral("&Contents")));
    // The Web Site entry appears only when the network has a SupportURL.
    if (!m_ctlPelnet1->Network()->SupportURL.isEmpty())
        help->addAction(bands.AddTool(QStringLiteral("&Web Site...")));
    help->addSeparator();
    // Its text becomes m_aboutCaption, so a click passes that text on, and runFixedCommand
    // recognises it when its first six characters equal kAboutTool.
    QAction* about = bands.AddTool(kAboutTool);
    about->setText(m_aboutCaption);
    help->addAction(about);
    help->menuAction()->setVisible(true);
    platform::ui().yield();

    // Tooltips are set only for the four button tools, looked up again by id once every band is
    // built.
    for (const auto& [id, picture] : buttonTools)
        bands.Tool(id)->setToolTip(tooltipOf(id));
    mnuFile_Click();
}

// Returns true even when the trapped body failed. HasCustomMenus records whether the host offered
// any names, and the Tools menu is hidden when it offered none.
bool frmNavigate::PopulateToolsMenu()
{
    trappedVoid(kModule, "PopulateToolsMenu", [&] {
        const QStringList items = knowledgeBaseHost().MenuItemNames();
        m_tools->ClearMenu(ToolBands::Tools);
        HasCustomMenus = !items.isEmpty();
        QMenu* tools = m_tools->Menu(ToolBands::Tools);
        for (const QString& name : items) {
            QAction* item = m_tools->AddTool(name);
            if (!tools->actions().contains(item)) // two items of one name share one entry
                tools->addAction(item);
        }
        tools->menuAction()->setVisible(HasCustomMenus);
    });
    return true;
}

// --- The dispatcher ------------------------------------------------------------------------------

void frmNavigate::SSActiveToolBars1_ToolClick(const QString& identifier)
{
    trappedVoid(kModule, "SSActiveToolBars1_ToolClick", [&] {
        platform::ui().yield();
        // A macro menu item raises its event and, bearing a command's caption, runs it too.
        knowledgeBaseHost().FireMenuClick(identifier);
        // The host's event has already fired for every identifier; any identifier that matches no
        // fixed command is treated as a report name.
        if (!runFixedCommand(identifier))
            RunReportNamed(identifier);
    });
}

void frmNavigate::ToolClicked(QAction& tool)
{
    const QString id = tool.objectName();
    // Report tools carry kReportToolPrefix in their id. Any other tool passes its text, except the
    // moved-mnemonic tools: their text ("T&ree") would not match the command table, so they pass
    // their id ("&Tree") instead.
    if (!id.startsWith(kReportToolPrefix)) {
        SSActiveToolBars1_ToolClick(kMovedMnemonics.contains(id) ? id : tool.text());
        return;
    }
    // For a report, the prefix is stripped and the name bypasses runFixedCommand, so a report
    // named like a command only runs the report.
    const QString report = id.mid(kReportToolPrefix.size());
    trappedVoid(kModule, "SSActiveToolBars1_ToolClick", [&] {
        platform::ui().yield();
        knowledgeBaseHost().FireMenuClick(report);
        RunReportNamed(report);
    });
}

QString frmNavigate::recentFileCaption(int index) const
{
    // The index must lie in [0, kRecentFileCount). For example, index 0 holding a path gives "&1 "
    // followed by the path's relative form passed through menucaptions::Literal.
    return u'&' + QString::number(index + 1) + u' '
        + menucaptions::Literal(basLibrary::RelativePath(basGlobal::RecentFiles[std::size_t(index)]));
}

bool frmNavigate::runFixedCommand(const QString& identifier)
{
    if (identifier.left(6) == kAboutTool) {
        mnuHelpAbout_Click();
        return true;
    }
    for (int i = 0; i < basGlobal::kRecentFileCount; ++i) {
        if (!basGlobal::RecentFiles[std::size_t(i)].isEmpty() && identifier == recentFileCaption(i)) {
            mnuFileMRU_Click(i);
            return true;
        }
    }
    // "&Help" is paired with nullptr: it counts as handled and runs nothing, so it is never tried
    // as a report name.
    const std::pair<const char16_t*, void (frmNavigate::*)()> commands[] = {
        {u"&File", &frmNavigate::mnuFile_Click},
        {u"&Help", nullptr},
        {u"&New", &frmNavigate::mnuFileNew_Click},
        {u"&Open...", &frmNavigate::mnuFileOpen_Click},
        {u"Print S&etup...", &frmNavigate::mnuFilePageSetup_Click},
        {u"&Print", &frmNavigate::mnuFilePrint_Click},
        {u"P&roperties...", &frmNavigate::mnuFileProperties_Click},
        {u"E&xit", &frmNavigate::mnuFileExit_Click},
        {u"&Toolbar", &frmNavigate::mnuViewToolbar_Click},
        {u"Status &Bar", &frmNavigate::mnuViewStatusPanel_Click},
        {u"&Structure", &frmNavigate::mnuViewStructure_Click},
        {u"&Options", &frmNavigate::mnuViewReportProperties_Click},
        {u"&Contents", &frmNavigate::mnuHelpContents_Click},
        {u"&Search for help on...", &frmNavigate::mnuHelpSearch_Click},
        {u"&Web Site...", &frmNavigate::mnuWebSupport_Click},
    };
    for (const auto& [caption, command] : commands) {
        if (identifier == QString::fromUtf16(caption)) {
            if (command)
                (this->*command)();
            return true;
        }
    }
    // Save and Save As sit outside the table because their handlers return bool, which does not
    // fit the table's void member-pointer type.
    if (identifier == QStringLiteral("&Save")) {
        mnuFileSave_Click();
    } else if (identifier == QStringLiteral("Save &As...")) {
        mnuFileSaveAs_Click();
    } else if (identifier == QStringLiteral("&Tree")) {
        mnuViewReport_Click();
        setViewCaption(kTreeViewCaption);
    } else if (identifier == QStringLiteral("&Overview")) {
        m_ctlPelnet1->ViewOverview();
        showDiagramView(QStringLiteral(" - Overview"));
    } else if (identifier == QStringLiteral("&Complete")) {
        m_ctlPelnet1->ViewCompleteView();
        showDiagramView(QStringLiteral(" - Complete View"));
    } else {
        // False sends the caller on to RunReportNamed.
        return false;
    }
    return true;
}

} // namespace kelvane
