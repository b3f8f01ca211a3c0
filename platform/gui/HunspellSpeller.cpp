/*
 * Finds an en_US Hunspell dictionary and wraps its engine so that words can be checked and
 * corrected as Qt strings. open tries the folders in order and builds the speller from the first
 * folder whose .aff and .dic files are both readable and not refused by refusalOf. The constructor
 * records whether the dictionary is UTF-8. encode and decode use that flag for every word going to
 * and coming back from the engine, and fall back to Latin-1 when it is not set.
 */
#include "platform/gui/HunspellSpeller.h"

#include "platform/RegularFileReader.h"

#include <QDir>
#include <QFileInfo>
#include <hunspell.hxx>

namespace platform::gui {

namespace {
const QString kDictionary = QStringLiteral("en_US");
} // namespace

HunspellSpeller::HunspellSpeller(std::unique_ptr<Hunspell> engine)
    : m_engine(std::move(engine))
{
    // The comparison ignores case, so "utf-8" also counts; any other encoding is handled as
    // Latin-1.
    m_utf8 = QString::fromStdString(m_engine->get_dict_encoding()).compare(QStringLiteral("UTF-8"), Qt::CaseInsensitive) == 0;
}

HunspellSpeller::~HunspellSpeller() = default;

QStringList HunspellSpeller::standardFolders()
{
    // DICPATH folders come first, split on colons with empty parts dropped, so "a::b" gives two
    // folders; the fixed system folders follow and are searched last.
    QStringList folders = qEnvironmentVariable("DICPATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders << QStringLiteral("/usr/share/hunspell") << QStringLiteral("/usr/local/share/hunspell")
            << QStringLiteral("/usr/share/myspell");
    return folders;
}

std::unique_ptr<HunspellSpeller> HunspellSpeller::open(const QStringList& folders)
{
    // The first usable folder wins; nullptr comes back when no folder passes.
    for (const QString& folder : folders) {
        const QString affix = QDir(folder).filePath(kDictionary + QStringLiteral(".aff"));
        const QString words = QDir(folder).filePath(kDictionary + QStringLiteral(".dic"));
        // Hunspell opens the files itself: a pipe or a device there would hold it for ever.
        if (!QFileInfo(affix).isReadable() || !QFileInfo(words).isReadable() || platform::refusalOf(affix)
            || platform::refusalOf(words))
            continue;
        auto engine = std::make_unique<Hunspell>(QFile::encodeName(affix).constData(), QFile::encodeName(words).constData());
        return std::unique_ptr<HunspellSpeller>(new HunspellSpeller(std::move(engine)));
    }
    return nullptr;
}

bool HunspellSpeller::encode(const QString& word, std::string& encoded) const
{
    if (m_utf8) {
        encoded = word.toStdString();
        return true;
    }
    // In Latin-1 mode any character above U+00FF, such as U+20AC, makes the word unencodable, and
    // encoded is left as it was.
    for (const QChar c : word) {
        if (c.unicode() > 0xFF)
            return false;
    }
    encoded = word.toLatin1().toStdString();
    return true;
}

QString HunspellSpeller::decode(const std::string& encoded) const
{
    // Suggestions arrive in the dictionary's encoding, so the same flag decides how they are read
    // back.
    return m_utf8 ? QString::fromStdString(encoded) : QString::fromLatin1(encoded.data(), qsizetype(encoded.size()));
}

// A word the dictionary's encoding cannot hold cannot be judged: it passes.
bool HunspellSpeller::isCorrect(const QString& word)
{
    std::string encoded;
    return !encode(word, encoded) || m_engine->spell(encoded);
}

QStringList HunspellSpeller::suggestions(const QString& word)
{
    std::string encoded;
    QStringList found;
    // A word that cannot be encoded gets an empty list rather than a guess.
    if (!encode(word, encoded))
        return found;
    for (const std::string& suggestion : m_engine->suggest(encoded))
        found << decode(suggestion);
    return found;
}

} // namespace platform::gui
