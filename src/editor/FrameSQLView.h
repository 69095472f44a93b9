#pragma once
// A read-only view of the CREATE text of a procedure, function or trigger.
#include <QString>
#include <QWidget>

class TframeecSQL;
class TMyConnection;

class TframeSQLView : public QWidget {
    Q_OBJECT
public:
    explicit TframeSQLView(QWidget* parent = nullptr);

    TframeecSQL* fraSQL = nullptr;

    /// The session the text is read from (the editor host's session when unset).
    void setConnection(TMyConnection* session) { m_session = session; }

    QString Ddb() const { return Fdb; }
    void setDdb(const QString& db) { Fdb = db; }
    QString DObject() const { return FObject; }
    void setDObject(const QString& name) { FObject = name; }
    QString DObjtype() const { return FObjType; }
    /// Writing the kind ("PROCEDURE", "FUNCTION", "TRIGGER") loads the text; any other kind
    /// empties it. Raises the driver's error when the text cannot be read (the text stays empty).
    void setDObjtype(const QString& kind);

private:
    TMyConnection* session() const;
    TMyConnection* m_session = nullptr;
    QString Fdb;
    QString FObject;
    QString FObjType;
};
