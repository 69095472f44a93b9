/*
 * Reads back table definitions and query rows as plain text and opens a table window ready for
 * checks. The window's questions and messages go to lists the caller owns, so a test can compare
 * them without a dialog appearing. The window works on the caller's session, which must therefore
 * stay alive as long as the window does.
 */
#include "DesignerTestSupport.h"

#include "ServerTestSupport.h"

#include "data/FrameData.h"
#include "designers/FormData.h"
#include "driver/Field.h"
#include "driver/MyConnection.h"
#include "driver/MyQuery.h"
#include "driver/MySQLText.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace designertest {

QString showCreate(TMyConnection* session, const QString& table)
{
    return testsupport::showCreate(session, table);
}

QStringList rows(TMyConnection* session, const QString& sql)
{
    TMyQuery q(session);
    q.SetParamCheck(false);
    q.SetSQL(sql);
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList fields;
        for (int i = 0; i < q.Fields().Count(); ++i)
            fields << (q.Fields()[i].IsNull() ? QStringLiteral("<null>") : q.Fields()[i].AsString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

std::unique_ptr<TformData> openWindow(TMyConnection* session, const QString& database, const QString& name, bool view,
                                      QStringList* questions, const bool* answer, QStringList* errors)
{
    auto w = std::make_unique<TformData>(session, view, database, name);
    w->resize(1000, 700);
    // The handlers keep the pointers, so `questions`, `answer` and `errors` must outlive the
    // window. `*answer` is read at each question, so a test can change it between actions.
    w->Confirm = [questions, answer](const QString& q) {
        *questions << q;
        return *answer;
    };
    w->ShowError = [errors](const QString& m) { *errors << m; };
    // The spies are set up before `Open`, so an early signal is not missed.
    QSignalSpy done(w->FraData, &TframeData::finished);
    QSignalSpy failed(w->FraData, &TframeData::failed);
    w->show();
    w->Open();
    // Waits in steps of 50 ms, about ten seconds in all, and stops early on failure too.
    for (int i = 0; i < 200 && done.isEmpty() && failed.isEmpty(); ++i)
        done.wait(50);
    EXPECT_FALSE(done.isEmpty()) << name.toStdString();
    return w;
}

} // namespace designertest
