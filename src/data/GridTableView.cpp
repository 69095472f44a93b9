/*
 * Finds the widget an edit command should act on, by walking up the parents or by checking the
 * focus.
 */
#include "data/GridTableView.h"

#include <QApplication>

bool invokeEdit(QWidget* widget, const char* slot, const QWidget* stop)
{
    for (QWidget* w = widget; w && w != stop; w = w->parentWidget()) {
        if (w->metaObject()->indexOfMethod(slot) >= 0) {
            // The look-up needs the full signature but invokeMethod the bare name, so "copy()"
            // loses its last two characters; only slots without arguments fit.
            const QByteArray name(slot, qsizetype(qstrlen(slot) - 2));
            return QMetaObject::invokeMethod(w, name.constData(), Qt::DirectConnection);
        }
    }
    return false;
}

QWidget* focusedTextEditor(const QWidget* frame)
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !frame->isAncestorOf(focus) || qobject_cast<QAbstractItemView*>(focus))
        return nullptr;
    return qobject_cast<QLineEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ? focus : nullptr;
}
