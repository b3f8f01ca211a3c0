/*
 * Builds the macro editor window and keeps its text box and the project's module texts in step.
 * The project is held weakly. Every button handler and every change of module first calls
 * keepText, which writes the text box back into the module named by m_shownModule, so typed text
 * is stored before the shown module, the list or the project changes. Saving and reading projects
 * are left to whoever listens to the three request signals; the editor only updates its own
 * widgets and the module texts.
 */
#include "automation/macros/frmMacroEditor.h"

#include "automation/macros/MacroProject.h"
#include "model/ErrorTrap.h"
#include "platform/UiServices.h"
#include "platform/gui/PlainText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace kelvane {

namespace {
constexpr const char* kModule = "frmMacroEditor";
}

frmMacroEditor::frmMacroEditor(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmMacroEditor"));
    resize(760, 520);
    m_lstModules = new QListWidget(this);
    m_txtCode = new QPlainTextEdit(this);
    m_txtCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_txtOutput = new QPlainTextEdit(this);
    m_txtOutput->setReadOnly(true);
    m_cmdNewModule = new QPushButton(QStringLiteral("&New Module..."), this);
    m_cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    m_cmdOpenProject = new QPushButton(QStringLiteral("&Open Project..."), this);
    m_cmdSaveProjectAs = new QPushButton(QStringLiteral("Save Project &As..."), this);

    auto* modules = new QVBoxLayout;
    modules->addWidget(m_lstModules);
    modules->addWidget(m_cmdNewModule);
    modules->addWidget(m_cmdSave);
    modules->addWidget(m_cmdOpenProject);
    modules->addWidget(m_cmdSaveProjectAs);
    auto* code = new QSplitter(Qt::Vertical, this);
    code->addWidget(m_txtCode);
    code->addWidget(m_txtOutput);
    code->setStretchFactor(0, 4);
    code->setStretchFactor(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(modules, 1);
    layout->addWidget(code, 4);

    // Choosing another module goes through showModule, whose keepText stores the text of the
    // module left before the next one is loaded.
    connect(m_lstModules, &QListWidget::currentTextChanged, this, [this] { showModule(); });
    connect(m_cmdNewModule, &QPushButton::clicked, this, &frmMacroEditor::cmdNewModule_Click);
    connect(m_cmdSave, &QPushButton::clicked, this, &frmMacroEditor::cmdSave_Click);
    connect(m_cmdOpenProject, &QPushButton::clicked, this, [this] {
        keepText();
        if (const auto project = m_project.lock())
            Q_EMIT openProjectRequested(project);
    });
    connect(m_cmdSaveProjectAs, &QPushButton::clicked, this, [this] {
        keepText();
        if (const auto project = m_project.lock())
            Q_EMIT saveProjectAsRequested(project);
    });
    // Starting with no project disables the four buttons, empties the list and the text box, and
    // titles the window just "Macros".
    setProject(nullptr);
}

void frmMacroEditor::setProject(const std::shared_ptr<MacroProject>& project)
{
    // The text must be kept before m_project changes, or the edits would be lost or written into
    // the new project.
    keepText();
    // Dropping the old project's output link keeps its later messages out of the box that now
    // shows another project's output.
    disconnect(m_outputConnection);
    m_project = project;
    // With no module shown, the keepText inside showModules writes nothing, so the old text box
    // cannot land in a module of the new project that has the same name.
    m_shownModule.clear();
    m_txtOutput->setPlainText(project ? project->output().join(u'\n') : QString());
    if (project)
        m_outputConnection = connect(project.get(), &MacroProject::outputAdded, m_txtOutput, &QPlainTextEdit::appendPlainText);
    QString title = QStringLiteral("Macros");
    if (project)
        title += QStringLiteral(" - ") + project->Name() + (project->readOnly ? QStringLiteral(" (read only)") : QString());
    platform::gui::setPlainWindowTitle(*this, title);
    m_cmdNewModule->setEnabled(project != nullptr);
    m_cmdSave->setEnabled(project != nullptr);
    m_cmdOpenProject->setEnabled(project != nullptr);
    m_cmdSaveProjectAs->setEnabled(project != nullptr);
    showModules();
}

void frmMacroEditor::refresh()
{
    // The text shown belongs to the modules that were replaced.
    m_shownModule.clear();
    setProject(m_project.lock());
}

void frmMacroEditor::showModules(const QString& selected)
{
    // The blocker stops clear and setCurrentRow from firing currentTextChanged on a half-built
    // list; showModule is called once at the end instead.
    const QSignalBlocker quiet(m_lstModules);
    m_lstModules->clear();
    const auto project = m_project.lock();
    if (project) {
        for (const MacroModule& module : project->modules())
            m_lstModules->addItem(module.name);
    }
    const QList<QListWidgetItem*> found = m_lstModules->findItems(selected, Qt::MatchExactly);
    // With no match, as for the default empty name, the first row is chosen; an empty list leaves
    // no current item, and showModule then disables the text box.
    m_lstModules->setCurrentRow(found.isEmpty() ? 0 : m_lstModules->row(found.first()));
    showModule();
}

void frmMacroEditor::showModule()
{
    keepText();
    const auto project = m_project.lock();
    const QListWidgetItem* current = m_lstModules->currentItem();
    m_shownModule = current ? current->text() : QString();
    QString text;
    if (project) {
        // The loop does not stop at a match, so if two modules shared a name the later one's text
        // would be shown.
        for (const MacroModule& module : project->modules()) {
            if (module.name == m_shownModule)
                text = module.text;
        }
    }
    m_txtCode->setPlainText(text);
    // With no module shown, keepText would have nowhere to store typed text, so the box takes
    // none.
    m_txtCode->setEnabled(!m_shownModule.isEmpty());
}

void frmMacroEditor::keepText()
{
    const auto project = m_project.lock();
    if (project && !m_shownModule.isEmpty())
        project->setModuleText(m_shownModule, m_txtCode->toPlainText());
}

void frmMacroEditor::cmdNewModule_Click()
{
    trappedVoid(kModule, "cmdNewModule_Click", [&] {
        const auto project = m_project.lock();
        if (!project)
            return;
        const auto name = platform::ui().prompt(platform::PromptKind::Text, QStringLiteral("New Module"),
                                                QStringLiteral("Name of the new module:"));
        if (!name || name->trimmed().isEmpty())
            return;
        // The text is kept before addModule and showModules replace the list it belongs to.
        keepText();
        try {
            project->addModule(name->trimmed());
        } catch (const RuntimeError& error) {
            platform::ui().messageBox(error.Description(), platform::msgbox::Exclamation,
                                      platform::gui::plainWindowTitle(*this));
            return;
        }
        // The text was kept above; clearing the shown module stops showModule from writing it
        // again before the new module is chosen.
        m_shownModule.clear();
        showModules(name->trimmed());
    });
}

void frmMacroEditor::cmdSave_Click()
{
    keepText();
    if (const auto project = m_project.lock())
        Q_EMIT saveRequested(project);
}

} // namespace kelvane
