#pragma once
// "Advanced filter builder": composes the WHERE condition of a table's grid from field,
// condition, type and value; the grid applies it as its server-side filter.
#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class TMyConnection;

class Tformadvfilterbuilder : public QDialog {
    Q_OBJECT
public:
    explicit Tformadvfilterbuilder(QWidget* parent = nullptr);

    /// The table as written in SQL (back-quoted).
    QString DTable;
    /// The order part of the grid's clause, handed back on OK.
    QString DOrder;
    /// Takes over the grid's clause line: its condition goes into the criteria, its ORDER BY
    /// part into DOrder.
    void SetDWhere(const QString& clause);
    /// Fills "Name" with the table's fields ("show fields FROM" + DTable); a failure leaves it
    /// empty.
    void LoadFields(TMyConnection* session);
    /// Values follow the session's NO_BACKSLASH_ESCAPES mode.
    void SetNoBackslashEscapes(bool on) { m_nbe = on; }

    /// The condition of the current choices.
    QString Condition() const;
    void btnAddClick();
    void btnAndClick();
    void btnOrClick();
    void btnClearClick();
    void btnOpenClick();
    void btnSaveAsClick();
    /// The server-side filter text of the criteria (lines joined with CR LF).
    QString FilterText() const;
    bool ClearGridFilters() const;

    /// Asks for a file to open or save (tests replace it).
    std::function<QString(bool save)> AskFileName;
    std::function<void(const QString& text)> ShowMessage;

    QComboBox* cxcoboFields = nullptr;
    QComboBox* cxcoboCondition = nullptr;
    QComboBox* cxcoboType = nullptr;
    QLineEdit* cxEditValue = nullptr;
    QCheckBox* cxchkFormat = nullptr;
    QComboBox* cxcoboDate = nullptr;
    QCheckBox* cxchkGridFilters = nullptr;
    QPlainTextEdit* synTxt = nullptr;

private:
    void append(int how);
    bool m_nbe = false;
};

class TframeData;
/// The grid's "Advanced filter": the builder on the frame's table; on OK its condition
/// becomes the grid's filter.
void OpenAdvancedFilter(TframeData* frame);
