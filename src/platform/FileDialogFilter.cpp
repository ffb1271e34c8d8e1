/*
 * Turns a filter of "|"-joined description and pattern pairs into Qt's form, with the filters
 * joined by ";;".
 */
#include "FileDialogFilter.h"

#include <QStringList>

namespace halvik {

QString FileDialogFilter(const QString& pairs)
{
    const QStringList parts = pairs.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken two by two, so an odd last part with no patterns is dropped: "A|*.a|B" gives
    // only "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // Several patterns joined by ";" become space-separated: "*.a;*.b" becomes "*.a *.b".
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).simplified();
        if (!description.contains(QLatin1Char('(')) || !description.contains(patterns))
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        filters << description;
    }
    // Text with no "|" makes no pair, so it is kept whole as the only filter.
    if (filters.isEmpty() && !pairs.trimmed().isEmpty())
        filters << pairs.trimmed();
    return filters.join(QStringLiteral(";;"));
}

} // namespace halvik
