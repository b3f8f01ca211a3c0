#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

namespace platform {

// The text of a settings file holding `entries`, each under its name "section/key" (further
// "/" go into the key; a name without one lies in no section), in the INI form the settings
// reader (QSettings) reads: every name and text comes back as it was, whatever characters it
// holds. Names are written in the reader's own escapes, texts quoted and escaped where the
// reader would take a character for more than itself. Made in one pass over the entries.
QByteArray iniText(const QMap<QString, QString>& entries);

} // namespace platform
