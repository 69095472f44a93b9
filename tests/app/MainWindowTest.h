#pragma once
// A shown main window whose questions and file dialogs the test answers, for the document
// suites.
#include "app/Formppal.h"
#include "session/ErrorReport.h"

#include <QMdiArea>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

/// Each question goes to `questions` and is answered with `answer`; each file dialog records its
/// proposed name and filter and returns `nextFile`. Files go to `dir`; reported errors to `errors`.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.resize(1000, 700);
        w.show();
        w.AskYesNoCancel = [this](const QString& q) {
            questions << q;
            return answer;
        };
        w.AskFileName = [this](const QString& filter, const QString&, const QString& proposed, bool) {
            proposals << proposed;
            filters << filter;
            return nextFile;
        };
    }
    int documents() { return int(w.mdiArea->subWindowList().size()); }

    QTemporaryDir dir;
    ErrorReportCapture errors;
    Tformppal w;
    QStringList questions, proposals, filters;
    int answer = -1;
    QString nextFile;
};
