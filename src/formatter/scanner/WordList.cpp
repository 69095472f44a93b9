/*
 * Keeps name lists sorted without regard to case and fills two shared ones from embedded
 * resources. A set of upper-cased keys answers lookups, while a parallel list holds the first
 * spelling added, so both must change together. Loading builds a separate list and replaces a
 * shared one only once its resource has opened.
 */
#include "formatter/scanner/WordList.h"

#include <QFile>

#include <algorithm>

static void initFormatterResources()
{
    // Qt requires this macro to be expanded outside any namespace, hence the global function.
    Q_INIT_RESOURCE(formatter_wordlists);
}

void YWordList::add(const QString& name)
{
    const QString key = name.toUpper();
    if (fKeys.contains(key))
        return;
    fKeys.insert(key);
    const auto pos = std::lower_bound(fNames.begin(), fNames.end(), name,
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    fNames.insert(pos, name);
}

bool YWordList::contains(const QString& name) const
{
    return !fKeys.isEmpty() && fKeys.contains(name.toUpper());
}

QStringList YWordList::names() const
{
    return fNames;
}

void YWordList::clear()
{
    fKeys.clear();
    fNames.clear();
}

YWordList& PackageNameList()
{
    static YWordList list;
    return list;
}

YWordList& ExceptionNameList()
{
    static YWordList list;
    return list;
}

std::optional<YWordList> LoadWordListResource(const QString& resourceName)
{
    initFormatterResources();
    QFile file(QStringLiteral(":/formatter/") + resourceName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    YWordList list;
    qsizetype start = 0;
    while (start < data.size()) {
        // For the bytes A, NUL, B, C, NUL, NUL, the starts are 0, 2 and 5: "A" and "BC" are added,
        // then the empty name at 5 stops the loop.
        const qsizetype end = data.indexOf('\0', start);
        const qsizetype stop = end < 0 ? data.size() : end;
        if (stop == start)
            break; // the second NUL ends the list
        list.add(QString::fromLatin1(data.constData() + start, stop - start));
        start = stop + 1;
    }
    return list;
}

bool LoadFormatterWordLists()
{
    // One failed list does not stop the other from loading.
    bool ok = true;
    if (auto exceptions = LoadWordListResource(QStringLiteral("ORACLE_EXCEPTIONS")))
        ExceptionNameList() = *exceptions;
    else
        ok = false;
    if (auto packages = LoadWordListResource(QStringLiteral("ORACLE_PACKAGES")))
        PackageNameList() = *packages;
    else
        ok = false;
    return ok;
}
