#pragma once
// The query builder window ("Advanced query builder"): the visual builder over the main
// connection, kept in step with its SQL memo, with execution into a grid, files, clipboard
// and the metadata filters.
#include "driver/VirtualTable.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QTabWidget;
class QToolBar;
class QToolButton;
class TMyConnection;
class TframeData;
class TframeecSQL;
namespace qb {
class TacQueryBuilder;
}

class Tfrmaq : public QWidget {
    Q_OBJECT
public:
    /// The window over `connection` (Owner, connection, database kind, registry path, option
    /// text "SSH" or "", server major version, font charset).
    Tfrmaq(QWidget* owner, TMyConnection* connection, const QString& dbType, const QString& regPath,
           const QString& dbOption, int dbVersion, int charset);
    ~Tfrmaq() override;

    static inline const QString Caption = QStringLiteral("Advanced query builder");

    QString DSQL() const { return FSQL; }
    /// Puts a text into the memo and reads it into the builder (a text the builder cannot
    /// show leaves it empty; the memo keeps the text).
    void setDSQL(const QString& sql);
    void setDSchema(const QString& schema) { fSchema = schema; }
    int DCharset() const { return fCharset; }
    void setDCharset(int charset) { fCharset = charset; }
    bool EditorChanged() const { return fEditorChanged; }
    QString FilePath() const { return filePath; }

    /// Questions asked (Yes/No); tests replace it.
    std::function<bool(const QString& question)> Confirm;
    /// File dialogs; tests replace them (empty result: cancelled).
    std::function<QString()> AskOpenFile;
    std::function<QString()> AskSaveFile;
    /// The filter builder dialog; tests replace it.
    std::function<void()> RunFilterDialog;

    void RefreshObjects();
    void ExecuteQuery();
    void ApplyEditedSQL();
    void SetSyntaxProviderByName(const QString& name);
    void SwitchSyntaxProvider(const QString& name);

    qb::TacQueryBuilder* acQueryBuilder = nullptr;
    TframeecSQL* fraSQL = nullptr;
    TframeData* cxGrid = nullptr;
    QTabWidget* pacoaqb = nullptr;
    QToolBar* TBToolbarColumns = nullptr;
    QToolButton* tbiSyntaxProvider = nullptr;
    QAction *actnew = nullptr, *actOpen = nullptr, *actSave = nullptr, *actTreeSQL = nullptr,
            *actAQBFilter = nullptr, *actExecute = nullptr, *actCopyToClipboard = nullptr,
            *actPasteToClipboard = nullptr, *actExport = nullptr, *actRefreshobjects = nullptr,
            *actLoadAllschemas = nullptr;
    QList<QAction*> syntaxItems;
    TVirtualTable filters;

signals:
    void queryFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setupActions();
    void BindSession();
    void ApplyBuilderOptions();
    void MarkSQLChanged();
    void acSQLBuilderPlainTextSQLUpdated();
    void setMemo(const QString& text);
    QString memoText() const;
    void exportRows();
    bool ask(const QString& question);

    TMyConnection* FSession = nullptr;
    int dbtype = -1;
    QString FdbType;
    int FdbVersion = 0;
    QString FRegPath;
    QString FdbOption;
    QString fSchema;
    int fCharset = 1;
    QString FSQL;
    QString filePath;
    bool fSQLChanged = false;
    bool fEditorChanged = false;
    bool FLoadAllObjects = false;
    bool m_settingMemo = false;
    QMetaObject::Connection m_focusWatch;
    QString m_syntaxName = QStringLiteral("MySQL");
};
