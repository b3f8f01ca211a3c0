/*
 * Reads and writes a macro project inside a compound file: a storage named kStorageName holds a
 * Project index stream (a "Name=" line, then one "Module=" line per module) and a Modules storage
 * with one UTF-8 stream per module. Reading sorts the root's entries into the project and the
 * entries carried beside it. Inside the project, unknown entries and the sub-storages of Modules
 * are carried too, so that writing can put them back. Writing removes the old project storage,
 * restores the carried entries the file lacks, and appends a rebuilt project storage unless
 * another program's entry of that name is present.
 */
#include "automation/macros/ProjectStorage.h"

#include "platform/CheckedSaveFile.h"
#include "platform/CompoundFile.h"
#include "platform/FileBytes.h"
#include "platform/RuntimeError.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace kelvane::projectstorage {

using platform::StorageEntry;

namespace {

const QString kProjectStream = QStringLiteral("Project");
const QString kModulesStorage = QStringLiteral("Modules");
// The keys include the "=", so line.mid(key.size()) yields the value directly.
const QString kNameKey = QStringLiteral("Name=");
const QString kModuleKey = QStringLiteral("Module=");

bool isNamed(const StorageEntry& entry, const QString& name)
{
    // Names match regardless of case, so "MODULES" counts as the Modules storage.
    return entry.name.compare(name, Qt::CaseInsensitive) == 0;
}

// The streams a knowledge-base document writes for itself.
bool isDocumentStream(const QString& name)
{
    // Matches names such as "Picture", "GUID", "GUID2", "17" or a braced 36-character GUID; when a
    // document is read, root streams with these names are not carried.
    static const QRegularExpression own(QStringLiteral("^(Picture|Background|GUID\\d*|Networks|\\d+|\\{[0-9A-F-]{36}\\})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    return own.match(name).hasMatch();
}

QStringList lines(const QByteArray& bytes)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    // CRLF, CR or LF each end a line, and empty lines are dropped, so an index with blank lines or
    // mixed breaks still reads the same.
    return QString::fromUtf8(bytes).split(lineBreak, Qt::SkipEmptyParts);
}

// A storage named "Macros" is ours when its index starts with the project's name and its
// modules, if any, are a storage.
bool isOurStorage(const StorageEntry& storage)
{
    // Refused when the entry is not a storage of that name, the index is missing or is a storage,
    // Modules is a stream, or the index's first non-empty line lacks "Name=".
    if (!storage.isStorage || !isNamed(storage, kStorageName))
        return false;
    const StorageEntry* index = storage.findChild(kProjectStream);
    const StorageEntry* modules = storage.findChild(kModulesStorage);
    if (!index || index->isStorage || (modules && !modules->isStorage))
        return false;
    const QStringList indexLines = lines(index->bytes);
    return !indexLines.isEmpty() && indexLines.first().startsWith(kNameKey);
}

// Any other entry of that name (a stream among them) is another program's.
bool isForeignStorage(const StorageEntry& entry)
{
    return isNamed(entry, kStorageName) && !isOurStorage(entry);
}

StorageEntry stream(const QString& name, const QByteArray& bytes)
{
    StorageEntry entry;
    entry.name = name;
    entry.bytes = bytes;
    return entry;
}

StorageEntry storage(const QString& name)
{
    StorageEntry entry = StorageEntry::emptyRoot();
    entry.name = name;
    return entry;
}

QString withoutLineBreaks(QString text, QChar replacement)
{
    // Each CR and each LF is replaced on its own, so "a\r\nb" with '_' becomes "a__b".
    return text.replace(u'\r', replacement).replace(u'\n', replacement);
}

// A module's name as the project keeps it: no line break (the index is a list of lines), and
// none taken already.
QString moduleNameFor(const QString& stored, const QSet<QString>& taken)
{
    constexpr qsizetype kMaxNameLength = 31;
    // An empty stored name becomes "_".
    const QString name = stored.isEmpty() ? QStringLiteral("_") : withoutLineBreaks(stored, u'_');
    QString candidate = name;
    // Names are compared case-folded: with "main" taken, "Main" becomes "Main_2", then "Main_3" if
    // that is taken too; a 31-character name is cut to 29 characters before "_2" is added.
    for (int n = 2; taken.contains(candidate.toCaseFolded()); ++n) {
        const QString suffix = u'_' + QString::number(n);
        candidate = name.left(kMaxNameLength - suffix.size()) + suffix;
    }
    return candidate;
}

StorageEntry projectStorage(const StoredProject& project)
{
    StorageEntry macros = storage(kStorageName);
    StorageEntry modules = storage(kModulesStorage);
    // Line breaks in the project name become spaces so that the name stays on its Name= line;
    // module names are written unchanged.
    QString index = kNameKey + withoutLineBreaks(project.name, u' ') + QStringLiteral("\r\n");
    for (const MacroModule& module : project.modules) {
        index += kModuleKey + module.name + QStringLiteral("\r\n");
        modules.children.push_back(stream(module.name, module.text.toUtf8()));
    }
    // A carried sub-storage goes back only where findChild finds no module of that name.
    for (const StorageEntry& carried : project.carried.insideModules) {
        if (!modules.findChild(carried.name))
            modules.children.push_back(carried);
    }
    // The index comes first, then Modules, then the carried entries that neither of these shadows.
    macros.children.push_back(stream(kProjectStream, index.toUtf8()));
    macros.children.push_back(std::move(modules));
    for (const StorageEntry& carried : project.carried.inside) {
        if (!macros.findChild(carried.name))
            macros.children.push_back(carried);
    }
    return macros;
}

void readProject(const StorageEntry& macros, StoredProject& project)
{
    // Set before parsing, so a project storage without index lines or without Modules still counts
    // as found.
    project.found = true;
    QStringList listed;
    for (const StorageEntry& entry : macros.children) {
        // Every Project stream is parsed, and a later Name= line overrides an earlier one; every
        // other entry, apart from the Modules storage, is carried inside the project.
        if (isNamed(entry, kProjectStream) && !entry.isStorage) {
            for (const QString& line : lines(entry.bytes)) {
                if (line.startsWith(kNameKey))
                    project.name = line.mid(kNameKey.size());
                else if (line.startsWith(kModuleKey))
                    listed << line.mid(kModuleKey.size());
            }
        } else if (!(isNamed(entry, kModulesStorage) && entry.isStorage)) {
            project.carried.inside.push_back(entry);
        }
    }
    const StorageEntry* modules = macros.findChild(kModulesStorage);
    // Without Modules the project keeps its name but has no modules.
    if (!modules)
        return;
    // The modules in the order the index lists them, then any it does not list; each once.
    QSet<QString> inIndex; // the names listed, folded to one case
    for (const QString& name : listed)
        inIndex.insert(name.toCaseFolded());
    // Module streams that the index does not list are appended after the listed ones, in storage
    // order; sub-storages are carried rather than read.
    for (const StorageEntry& module : modules->children) {
        if (module.isStorage)
            project.carried.insideModules.push_back(module);
        else if (!inIndex.contains(module.name.toCaseFolded()))
            listed << module.name;
    }
    QSet<QString> seen;
    QSet<QString> taken; // the names kept, and those of the storages carried beside the modules
    // The names of carried sub-storages are taken first, so no module is renamed onto one of them.
    for (const StorageEntry& carried : project.carried.insideModules)
        taken.insert(carried.name.toCaseFolded());
    for (const QString& name : listed) {
        const StorageEntry* module = modules->findChild(name);
        // Skips names that are listed but absent, storages, and any module already read (compared
        // case-folded), so "Main" listed twice yields one module.
        if (!module || module->isStorage || seen.contains(module->name.toCaseFolded()))
            continue;
        seen.insert(module->name.toCaseFolded());
        // The kept name can differ from the stored one: line breaks replaced, an empty name, or a
        // clash with a name already taken.
        const QString kept = moduleNameFor(module->name, taken);
        taken.insert(kept.toCaseFolded());
        // Decoded as UTF-8, the same encoding projectStorage writes.
        project.modules.append({kept, QString::fromUtf8(module->bytes)});
    }
}

} // namespace

bool CarriedEntries::holdsForeignStorage() const
{
    return std::any_of(beside.begin(), beside.end(), isForeignStorage);
}

bool CarriedEntries::holdsStorages() const
{
    return std::any_of(beside.begin(), beside.end(), [](const StorageEntry& entry) { return entry.isStorage; });
}

bool CarriedEntries::holdsForeignMacros() const
{
    const auto isProjectOfAnotherHost = [](const StorageEntry& entry) {
        // A VBA storage at the top level, or directly inside a top-level storage, marks another
        // host's macros; deeper levels are not searched.
        const auto isNamedVba = [](const StorageEntry& child) { return child.isStorage && isNamed(child, QStringLiteral("VBA")); };
        return isNamedVba(entry) || (entry.isStorage && std::any_of(entry.children.begin(), entry.children.end(), isNamedVba));
    };
    return std::any_of(beside.begin(), beside.end(),
                       [&](const StorageEntry& entry) { return isForeignStorage(entry) || isProjectOfAnotherHost(entry); });
}

QStringList CarriedEntries::moduleStorageNames() const
{
    QStringList names;
    for (const StorageEntry& entry : insideModules)
        names << entry.name;
    return names;
}

StoredProject read(const StorageEntry& root, bool document)
{
    StoredProject project;
    for (const StorageEntry& entry : root.children) {
        // Only the first entry that passes isOurStorage is read; a later one is a storage, so it
        // is carried beside.
        if (!project.found && isOurStorage(entry))
            readProject(entry, project);
        else if (entry.isStorage || !document || !isDocumentStream(entry.name))
            project.carried.beside.push_back(entry);
    }
    return project;
}

void write(StorageEntry& root, const StoredProject& project)
{
    auto& children = root.children;
    const bool foreignInFile = std::any_of(children.begin(), children.end(), isForeignStorage);
    const bool foreign = foreignInFile || project.carried.holdsForeignStorage();
    // Raises only when there are modules that would go over the foreign entry; without modules the
    // foreign entry stays and no project storage is added.
    if (foreign && project.found && !project.modules.isEmpty())
        raiseError(err::PathFileAccess,
                   QStringLiteral("The file holds a storage named \"%1\" that another program wrote. The macros are not "
                                  "saved over it.")
                       .arg(kStorageName));
    // Every storage that passes isOurStorage is removed first; the project storage is appended
    // afresh at the end.
    children.eraseIf(isOurStorage);
    for (const StorageEntry& carried : project.carried.beside) {
        // A carried entry is restored only where the file has no entry of that name, so the file's
        // entries take precedence.
        if (!root.findChild(carried.name))
            children.push_back(carried);
    }
    // A project that was not found writes no storage, so writing a file without macros adds none.
    if (project.found && !foreign)
        children.push_back(projectStorage(project));
}

StoredProject snapshotOf(const MacroProject& project, CarriedEntries carried)
{
    StoredProject stored;
    stored.found = true;
    stored.name = project.Name();
    stored.modules = project.modules();
    stored.carried = std::move(carried);
    return stored;
}

StoredProject carriedAlone(CarriedEntries carried, const QString& name)
{
    StoredProject stored;
    // Found only when something was carried inside the project, so a name with no carried entries
    // writes no project storage.
    stored.found = !carried.inside.empty() || !carried.insideModules.empty();
    stored.name = name;
    stored.carried = std::move(carried);
    return stored;
}

StoredProject readFile(const QString& fileName, bool document)
{
    QByteArray bytes = platform::readFileBytes(fileName);
    // With no bytes read, the result is a default project: not found, and nothing carried.
    if (bytes.isEmpty())
        return {};
    return read(platform::compoundfile::read(std::move(bytes)), document);
}

namespace {

void writeInto(const QString& fileName, StorageEntry root, const StoredProject& project)
{
    write(root, project);
    const QByteArray bytes = platform::compoundfile::write(root);
    // The result of commit decides: a false commit raises PathFileAccess with the file's error
    // text; a failed open skips the write.
    platform::CheckedSaveFile file(fileName);
    if (file.open())
        file.write(bytes);
    if (!file.commit())
        raiseError(err::PathFileAccess, file.errorString());
}

} // namespace

void writeFile(const QString& fileName, const StoredProject& project)
{
    StorageEntry root = StorageEntry::emptyRoot();
    // A file that cannot be read as a compound file holds nothing to keep.
    if (QFileInfo::exists(fileName)) {
        try {
            // Only RuntimeError is swallowed; the file is then rewritten from an empty root
            // holding only the project and its carried entries.
            QByteArray bytes = platform::readFileBytes(fileName);
            if (!bytes.isEmpty())
                root = platform::compoundfile::read(std::move(bytes));
        } catch (const RuntimeError&) {
        }
    }
    writeInto(fileName, std::move(root), project);
}

void replaceFile(const QString& fileName, const StoredProject& project)
{
    // Unlike writeFile, nothing of the existing file is kept beyond what the project carries.
    writeInto(fileName, StorageEntry::emptyRoot(), project);
}

void writeFile(const QString& fileName, const MacroProject& project)
{
    // The snapshot carries no entries, so beside the project only the entries already in the file
    // survive.
    writeFile(fileName, snapshotOf(project));
}

} // namespace kelvane::projectstorage
