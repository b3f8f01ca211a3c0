/*
 * Turns a network's last-modified text into a QDateTime. It tries ISO 8601 first, then older
 * numeric date forms with optional times, and writes dates back in one fixed form.
 */
#include "automation/objects/LastModifiedDate.h"

#include <QLocale>

namespace kelvane::lastmodified {

namespace {

QDateTime parseWith(const QString& text, const QStringList& dateForms)
{
    static const QStringList timeForms = {QStringLiteral("h:mm:ss AP"), QStringLiteral("h:mm AP"), QStringLiteral("H:mm:ss"),
                                          QStringLiteral("H:mm")};
    const QLocale c = QLocale::c();
    // Each date form is tried alone before it is tried with times, and the first form that parses
    // wins, so "3/4/2020" reads as March 4 and never as April 3.
    for (const QString& date : dateForms) {
        if (const QDate day = c.toDate(text, date); day.isValid())
            return QDateTime(day, QTime(0, 0));
        for (const QString& time : timeForms) {
            if (const QDateTime moment = c.toDateTime(text, date + u' ' + time); moment.isValid())
                return moment;
        }
    }
    return {};
}

} // namespace

QDateTime parse(const QString& text)
{
    const QString trimmed = text.simplified();
    if (trimmed.isEmpty())
        return {};
    // The space becomes a "T" so that "2024-03-01 14:05:17" parses as ISO.
    QDateTime iso = QDateTime::fromString(QString(trimmed).replace(u' ', u'T'), Qt::ISODate);
    if (iso.isValid())
        return iso;
    return parseWith(trimmed, {QStringLiteral("M/d/yyyy"), QStringLiteral("d/M/yyyy"), QStringLiteral("d.M.yyyy")});
}

QString format(const QDateTime& dateTime)
{
    return dateTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace kelvane::lastmodified
