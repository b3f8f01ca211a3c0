#pragma once

#include <QString>
#include <vector>

// The files around an open document as its saves see them: the temporary copy a save writes
// first, the macro project's file beside a document kept as XML, and the copy that replaces
// the real file.
namespace documentfiles {

// The file that holds the macro project of a document kept as XML: the document's path with
// the extension of its file name replaced by ".vba" (added when it has none). A compound file
// keeps its macro project inside; the caller decides by the network's compound-file flag.
QString MacroSideFile(const QString& documentPath);

// Where a save writes the document first: "~" and the document's file name, in the run's
// temporary folder.
QString TemporaryCopy(const QString& documentPath);

// True when the path's last four characters, in upper case, are `extension` (".XML").
bool EndsWith(const QString& path, const QString& extension);

// True when the file exists and nobody may write it.
bool IsReadOnly(const QString& path);

struct Replacement {
    QString source;
    QString target;
};

// Replaces each target by a copy of its source, all of them or none. Every copy is written
// beside its target, and only once all are complete on the disk do they take the targets'
// places, in the order given; a failure leaves every target as it was. False then, with the
// reason in `error`.
bool ReplaceWithCopies(const std::vector<Replacement>& replacements, QString& error);

// Deletes the file when there is one; failures are ignored.
void Remove(const QString& path);

} // namespace documentfiles
