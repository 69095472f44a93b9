/*
 * Joins the directives that are set into one text with a blank after each: NotFinal and
 * Instantiable give "NOT FINAL INSTANTIABLE ".
 */
#include "sync/engine/TypeDirective.h"

QString TTypeDirective::Def() const
{
    QString s;
    if (Overriding) s += QStringLiteral("OVERRIDING ");
    if (NotInstantiable) s += QStringLiteral("NOT INSTANTIABLE ");
    if (NotFinal) s += QStringLiteral("NOT FINAL ");
    if (Instantiable) s += QStringLiteral("INSTANTIABLE ");
    if (Final) s += QStringLiteral("FINAL ");
    return s;
}
