#pragma once
// Catalogue reads shared by the backup tools.
#include <QString>
#include <QStringList>

class TMyConnection;

/// One column of every row of a query (raises the driver's error on failure).
QStringList QueryColumn(TMyConnection* connection, const QString& sql, int column = 0);
