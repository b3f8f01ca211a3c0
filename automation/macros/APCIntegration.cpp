/*
 * Hosts the macro projects and their editor window for the program. New projects share this
 * object's run limits, run state and clock, and report stopped handlers back to it. Project files
 * are opened and saved through file dialogs, with errors shown as message boxes. Before a project
 * is unloaded, the editor's text is committed and the user is asked to save it. The editor is
 * created on first show, and while it is visible Poll keeps it on the project that m_projectSource
 * answers.
 */
#include "automation/macros/APCIntegration.h"

#include "automation/macros/EditorObject.h"
#include "automation/macros/MacroProject.h"
#include "automation/objects/ObjectModel.h"
#include "automation/macros/ProjectStorage.h"
#include "automation/macros/frmMacroEditor.h"
#include "model/basLibrary.h"
#include "platform/FileDialogs.h"
#include "platform/HostPath.h"
#include "platform/RuntimeError.h"
#include "platform/UiServices.h"

#include <QTimer>

namespace kelvane {

namespace {

const QString kProjectFilter = QStringLiteral("VBA Files (*.vba)|*.VBA|All Files (*.*)|*.*");
const QString kProjectExtension = QStringLiteral(".VBA");

void tell(const QString& text)
{
    platform::ui().messageBox(text, platform::msgbox::Exclamation, platform::applicationTitle());
}

} // namespace

APCIntegration::APCIntegration(std::chrono::milliseconds timeLimit) : m_limits {timeLimit} {}

APCIntegration::~APCIntegration()
{
    delete m_editor;
}

void APCIntegration::Initialize(const platform::automation::DispatchObject& application, QWidget* window)
{
    m_application = application;
    m_window = window;
}

QString APCIntegration::HostName() const
{
    return platform::applicationTitle();
}

platform::automation::DispatchObject APCIntegration::VBE()
{
    // Each call wraps a new EditorObject around this integration.
    return automation::dispatchOf(std::make_shared<EditorObject>(*this));
}

std::shared_ptr<MacroProject> APCIntegration::NewProject(const QString& name) const
{
    auto project = std::make_shared<MacroProject>(name, m_application, m_limits);
    // Every project gets the same run state and clock, so a refusal recorded by askLeave applies
    // to all of them.
    project->setRuns(m_runs);
    project->setClock(m_clock);
    connect(project.get(), &MacroProject::handlerStopped, this, &APCIntegration::tellStopped);
    return project;
}

bool APCIntegration::HasStorage(const std::shared_ptr<MacroProject>& project)
{
    return project && !project->storageFile.isEmpty();
}

AbstractAutomationHost::MacroLeave APCIntegration::askLeave(const QString& question)
{
    using MacroLeave = AbstractAutomationHost::MacroLeave;
    // Once the user has refused, later asks answer RefusedEarlier without showing the question
    // again.
    if (m_runs->refused())
        return MacroLeave::RefusedEarlier;
    // DefaultButton2 makes No the default answer, so pressing Enter keeps the macro running.
    const int answer = platform::ui().messageBox(
        question, platform::msgbox::YesNo | platform::msgbox::Exclamation | platform::msgbox::DefaultButton2,
        platform::applicationTitle());
    if (answer == platform::msgbox::Yes)
        return MacroLeave::Given;
    m_runs->refuse();
    return MacroLeave::Refused;
}

void APCIntegration::tellStopped(const QString& notice)
{
    // The message box is shown from the event loop once the current call has returned, not inside
    // the project that stopped.
    QTimer::singleShot(0, this, [notice] { tell(notice); });
}

std::optional<QString> APCIntegration::FileOpenSave(bool save, const QString& title, const QString& filter,
                                                    const QString& defaultExtension)
{
    platform::FileDialogRequest request;
    request.title = title;
    request.initialFolder = basLibrary::DocumentsFolder;
    request.filter = filter;
    // Only the Open dialog requires the file to exist already.
    request.flags = platform::FileDialogRequest::kHideReadOnly | (save ? 0 : platform::FileDialogRequest::kFileMustExist);
    const auto chosen = save ? platform::fileDialogs().showSave(request) : platform::fileDialogs().showOpen(request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    QString fileName = *chosen;
    // The extension is added only when the file name has no dot: "macros" becomes "macros.VBA",
    // while "macros.bak" stays as it is.
    if (!basLibrary::FileNameOfPath(fileName).contains(u'.'))
        fileName += defaultExtension;
    // The folder chosen becomes the starting folder of the next dialog.
    basLibrary::DocumentsFolder = basLibrary::FolderOfPath(fileName);
    return fileName;
}

bool APCIntegration::OpenProj(MacroProject& project)
{
    const auto fileName = FileOpenSave(false, QStringLiteral("Open Project"), kProjectFilter, kProjectExtension);
    if (!fileName)
        return false;
    try {
        const auto stored = projectstorage::readFile(platform::hostPath(*fileName), false);
        // A file without a project raises an error, which the catch below shows as a message.
        if (!stored.found)
            raiseError(err::InvalidFileFormat, QStringLiteral("%1 holds no macro project.").arg(*fileName));
        project.setModules(stored.modules);
        if (!stored.name.isEmpty())
            project.setName(stored.name);
        // Marking the project changed makes QueryUnload offer to save what was loaded.
        project.setChanged(true);
        return true;
    } catch (const RuntimeError& error) {
        tell(error.Description());
        return false;
    }
}

bool APCIntegration::SaveProj(const MacroProject& project)
{
    const auto fileName = FileOpenSave(true, QStringLiteral("Save Project As"), kProjectFilter, kProjectExtension);
    if (!fileName)
        return false;
    // Overwriting an existing file needs a Yes; any other answer leaves the file untouched and
    // answers false.
    if (basLibrary::FileExists(platform::hostPath(*fileName))) {
        const int answer = platform::ui().messageBox(
            *fileName + QStringLiteral(" already exists.\rDo you want to replace it?"),
            platform::msgbox::YesNo | platform::msgbox::Exclamation | platform::msgbox::DefaultButton2,
            platform::applicationTitle());
        if (answer != platform::msgbox::Yes)
            return false;
    }
    try {
        projectstorage::replaceFile(platform::hostPath(*fileName), projectstorage::snapshotOf(project));
        return true;
    } catch (const RuntimeError& error) {
        tell(error.Description());
        return false;
    }
}

int APCIntegration::QueryUnload(const std::shared_ptr<MacroProject>& project)
{
    if (!project)
        return platform::msgbox::No;
    // Committing first puts the editor's text into the project, so edits not yet kept also count
    // as changes.
    if (m_editor && m_editor->project() == project)
        commitEditor();
    if (!project->changed())
        return platform::msgbox::No;
    return platform::ui().messageBox(QStringLiteral("Save changes to  Macros - %1?").arg(project->Name()),
                                     platform::msgbox::YesNoCancel | platform::msgbox::Question,
                                     platform::applicationTitle());
}

void APCIntegration::CloseProject(std::shared_ptr<MacroProject>& project)
{
    // The editor is detached from the project before the project is released.
    if (m_editor && project && m_editor->project() == project)
        m_editor->setProject(nullptr);
    project.reset();
}

void APCIntegration::ShowIDE()
{
    // The editor is created and connected only once; later calls show the same window again.
    if (!m_editor) {
        m_editor = new frmMacroEditor(m_window);
        connect(m_editor, &frmMacroEditor::saveRequested, this, &APCIntegration::saveRequested);
        connect(m_editor, &frmMacroEditor::openProjectRequested, this, [this](const std::shared_ptr<MacroProject>& project) {
            if (OpenProj(*project) && m_editor)
                m_editor->refresh();
        });
        connect(m_editor, &frmMacroEditor::saveProjectAsRequested, this,
                [this](const std::shared_ptr<MacroProject>& project) { SaveProj(*project); });
    }
    // Without a project source the editor is shown with no project.
    m_editor->setProject(m_projectSource ? m_projectSource() : nullptr);
    m_editor->show();
    m_editor->raise();
    platform::ui().yield();
}

void APCIntegration::commitEditor()
{
    if (m_editor)
        m_editor->keepText();
}

bool APCIntegration::editorVisible() const
{
    return m_editor && m_editor->isVisible();
}

void APCIntegration::hideIDE()
{
    if (m_editor)
        m_editor->hide();
}

void APCIntegration::Poll()
{
    // Nothing to follow while the editor is hidden or no project source is set.
    if (!editorVisible() || !m_projectSource)
        return;
    const auto current = m_projectSource();
    if (current != m_editor->project())
        m_editor->setProject(current);
}

} // namespace kelvane
