#pragma once
// The results grid on a throwaway database of the test server: a frame on the suite's session,
// a wait for its runs, and a table shown as a table window's grid shows it.
#include "QtTestSupport.h"
#include "ServerTestSupport.h"
#include "data/FrameData.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

template <class Suite>
class GridFrameSuite : public ScratchSuite<Suite> {
protected:
    void SetUpSession() override
    {
        frame = std::make_unique<TframeData>();
        frame->setConnection(this->session.get());
        frame->resize(800, 600);
    }
    void TearDown() override
    {
        frame.reset();
        this->session.reset();
    }
    /// Waits for the run to end; false when it failed (message in lastError).
    bool waitRun(const std::function<void()>& start)
    {
        QSignalSpy done(frame.get(), &TframeData::finished);
        QSignalSpy failed(frame.get(), &TframeData::failed);
        start();
        for (int i = 0; i < 200 && done.isEmpty() && failed.isEmpty(); ++i)
            done.wait(50);
        if (!failed.isEmpty())
            lastError = failed.first().at(1).toString();
        return !done.isEmpty();
    }
    /// A table of the suite's database as SQL text.
    QString table(const QString& name) const
    {
        return QStringLiteral("`%1`.`%2`").arg(this->db->name(), QString(name).replace(QLatin1Char('`'), QLatin1String("``")));
    }
    /// Runs "select * from" the table as a table window does (with record-limit paging when
    /// `limit`), then turns on its columns, sorting and filtering.
    void showTable(const QString& name, bool limit)
    {
        frame->setDSQL(QStringLiteral("select * from ") + table(name));
        frame->setDTABLENAME(table(name));
        if (limit)
            frame->EnableLimit();
        ASSERT_TRUE(waitRun([&] { frame->ExecSQL(); })) << lastError.toStdString();
        frame->setDIsTableView(true);
        frame->GetDefaultColumns();
        frame->EnableCxGridSort();
        frame->EnableFilter();
    }

    std::unique_ptr<TframeData> frame;
    QString lastError;
};

} // namespace testsupport
